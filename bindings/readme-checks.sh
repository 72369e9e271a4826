# Sourced by the checks of the README's programs, which set readme.
# block LANGUAGE KEY: the README's first LANGUAGE block that holds KEY.
block() {
    awk -v fence="\`\`\`$1" -v key="$2" '
        $0 == fence { inside = 1; text = ""; next }
        inside && /^```$/ { inside = 0; if (index(text, key)) { printf "%s", text; found = 1; exit } next }
        inside { text = text $0 "\n" }
        END { exit !found }' "$readme"
}

# outside_build DIR: the paths under DIR but outside DIR/build, sorted, to
# tell what a README's commands left among a checkout's sources.
outside_build() {
    (cd "$1" && find . -path ./build -prune -o -print | sort)
}
