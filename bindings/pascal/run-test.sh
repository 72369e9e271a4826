#!/usr/bin/env bash
# Compiles test_paletrix.pas with Free Pascal and runs it on the shared table,
# then builds the documents' Pascal programs (demo.pas, hsi.pas) and checks
# that they print what their comments say:
#     run-test.sh native WORK LIBRARY_DIR CASES DOCUMENT...   against libpaletrix.so
#     run-test.sh win32 WORK DLL_DIR CASES DOCUMENT...        against paletrix.dll, under Wine
# The win32 run builds a cross compiler (build-win32-fpc.sh) into
# WORK/fpc-win32 once; later runs reuse it.
set -euo pipefail

target=$1 work=$2 library_dir=$3 cases=$4
shift 4
documents=("$@")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
mkdir -p "$work"

# build SOURCE: compiles a program for the target, failing with the
# compiler's output.
build() {
    local command
    case "$target" in
        native) command=(fpc -vw -Sew -Fu"$here" -FU"$work" -FE"$work" -Fl"$library_dir") ;;
        # Beside paletrix.dll, where the loader looks first.
        win32) command=("$work/fpc-win32/ppcross386" -Twin32 -vw -Sew -Fu"$work/fpc-win32/rtl" -Fu"$here"
                        -FU"$work" -FE"$library_dir") ;;
    esac
    if ! "${command[@]}" "$1" >"$work/compile.log" 2>&1; then
        tail -n 30 "$work/compile.log" >&2
        echo "run-test: $1 does not compile" >&2
        exit 1
    fi
}

# run NAME ARGUMENTS...: runs a program that build made.
run() {
    local name=$1
    shift
    case "$target" in
        native) LD_LIBRARY_PATH="$library_dir" "$work/$name" "$@" ;;
        win32) "$here/../../cmake/wine-run.sh" "$library_dir/$name.exe" "$@" | tr -d '\r' ;;
    esac
}

# snippet KEY: the documents' first pascal block that holds KEY.
snippet() {
    awk -v key="$1" '
        /^```pascal$/ { inside = 1; block = ""; next }
        inside && /^```$/ { inside = 0; if (index(block, key)) { printf "%s", block; found = 1; exit } next }
        inside { block = block $0 "\n" }
        END { exit !found }' "${documents[@]}"
}

case "$target" in
    native) ;;
    win32) "$here/build-win32-fpc.sh" "$work/fpc-win32" ;;
    *)
        echo "usage: run-test.sh native|win32 WORK LIBRARY_DIR CASES DOCUMENT..." >&2
        exit 2
        ;;
esac

build "$here/test_paletrix.pas"
run test_paletrix "$cases"

for name in demo hsi; do
    snippet "program $name;" >"$work/$name.pas" || { echo "run-test: no document has a program $name" >&2; exit 1; }
    build "$work/$name.pas"
    if ! diff <(sed -n 's/^ *WriteLn.*{ \(.*\) }$/\1/p' "$work/$name.pas") <(run "$name"); then
        echo "run-test: the documents' $name.pas does not print what its comments say" >&2
        exit 1
    fi
    echo "the documents' $name.pas prints what its comments say"
done
