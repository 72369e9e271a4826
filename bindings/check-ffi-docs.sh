#!/usr/bin/env bash
# Runs the README's LuaJIT and cffi programs as a user copies them: in a
# directory laid out as the project's (the header preprocessed by the
# README's command, the library where a build puts it), each printing what
# its last comment says.
#     check-ffi-docs.sh README HEADER LIBRARY WORK PYTHON
set -euo pipefail

readme=$1 header=$2 library=$3 work=$4 python=$5
rm -rf "$work"
mkdir -p "$work/build/native/bin"
ln -s "$(cd "$(dirname "$library")" && pwd)/$(basename "$library")" "$work/build/native/bin/libpaletrix.so.0"
mkdir -p "$work/include"
cp "$header" "$work/include/paletrix.h"

# block LANGUAGE KEY: the README's first LANGUAGE block that holds KEY.
block() {
    awk -v fence="\`\`\`$1" -v key="$2" '
        $0 == fence { inside = 1; text = ""; next }
        inside && /^```$/ { inside = 0; if (index(text, key)) { printf "%s", text; found = 1; exit } next }
        inside { text = text $0 "\n" }
        END { exit !found }' "$readme"
}

block sh "cc -E -P include/paletrix.h" >"$work/preprocess.sh" || { echo "the README has no preprocessing command" >&2; exit 1; }
(cd "$work" && sh ./preprocess.sh)

status=0
for host in lua:luajit:-- python:"$python":'#'; do
    IFS=: read -r language program comment <<<"$host"
    block "$language" "paletrix_ffi.h" >"$work/program.$language" || { echo "the README has no $language FFI program" >&2; exit 1; }
    expected=$(tail -n 1 "$work/program.$language" | sed "s/.*$comment //")
    printed=$(cd "$work" && "$program" "program.$language" | tr -s ' \t' ' ')
    if [ "$printed" = "$expected" ]; then
        echo "the README's $language program prints $printed"
    else
        echo "the README's $language program printed '$printed', not '$expected'" >&2
        status=1
    fi
done
exit $status
