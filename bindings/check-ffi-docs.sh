#!/usr/bin/env bash
# Runs the README's LuaJIT and cffi programs as a user copies them: in a
# directory laid out as the project's (the header preprocessed by the
# README's command, the library where a build puts it), saved in
# build/demo/, each printing what its last comment says; nothing they or
# the command write lies outside build/.
#     check-ffi-docs.sh README HEADER LIBRARY WORK PYTHON
set -euo pipefail

readme=$1 header=$2 library=$3 work=$4 python=$5
rm -rf "$work"
mkdir -p "$work/build/native/bin" "$work/build/demo"
ln -s "$(cd "$(dirname "$library")" && pwd)/$(basename "$library")" "$work/build/native/bin/libpaletrix.so.0"
mkdir -p "$work/include"
cp "$header" "$work/include/paletrix.h"

# shellcheck source=readme-checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/readme-checks.sh"

block sh "cc -E -P include/paletrix.h" >"$work/build/demo/preprocess.sh" || { echo "the README has no preprocessing command" >&2; exit 1; }
sources=$(outside_build "$work")
(cd "$work" && sh build/demo/preprocess.sh)

status=0
for host in lua:luajit:-- python:"$python":'#'; do
    IFS=: read -r language program comment <<<"$host"
    block "$language" "paletrix_ffi.h" >"$work/build/demo/program.$language" || { echo "the README has no $language FFI program" >&2; exit 1; }
    expected=$(tail -n 1 "$work/build/demo/program.$language" | sed "s/.*$comment //")
    printed=$(cd "$work" && "$program" "build/demo/program.$language" | tr -s ' \t' ' ')
    if [ "$printed" = "$expected" ]; then
        echo "the README's $language program prints $printed"
    else
        echo "the README's $language program printed '$printed', not '$expected'" >&2
        status=1
    fi
done
left=$(comm -13 <(echo "$sources") <(outside_build "$work"))
if [ -n "$left" ]; then
    echo "the README's FFI programs leave files outside build/:" >&2
    printf '%s\n' "$left" >&2
    status=1
fi
exit $status
