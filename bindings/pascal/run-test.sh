#!/usr/bin/env bash
# Compiles test_paletrix.pas with Free Pascal and runs it on the shared table:
#     run-test.sh native WORK LIBRARY_DIR CASES   against libpaletrix.so
#     run-test.sh win32 WORK DLL_DIR CASES        against paletrix.dll, under Wine
# Debian ships no win32 cross compiler for Free Pascal, so the win32 run
# builds one, and the units it needs, from fpc-source into WORK/fpc-win32
# once; later runs reuse it.
set -euo pipefail

target=$1 work=$2 library_dir=$3 cases=$4
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
mkdir -p "$work"

# quietly LOG COMMAND...: runs COMMAND with its output in LOG, shown on failure.
quietly() {
    local log=$1
    shift
    if ! "$@" >"$log" 2>&1; then
        tail -n 30 "$log" >&2
        echo "run-test: failed: $*" >&2
        exit 1
    fi
}

cross_compiler() {
    local version source messages cross=$work/fpc-win32
    version=$(fpc -iV)
    source=/usr/share/fpcsrc/$version
    messages=$(dirname "$(readlink -f "$(command -v ppcx64)")")/msg/errore.msg
    [ -f "$cross/rtl/system.ppu" ] && [ "$(cat "$cross/version" 2>/dev/null)" = "$version" ] && return 0
    [ -d "$source/compiler" ] || { echo "run-test: no $source: apt-get install fpc-source-$version" >&2; exit 1; }
    echo "building the win32 Free Pascal $version cross compiler in $cross" >&2
    rm -rf "$cross"
    mkdir -p "$cross/units" "$cross/rtl"
    # The compiler's message tables are generated from the shipped messages.
    quietly "$cross/build.log" fpc -v0 -FE"$cross" -FU"$cross/units" "$source/compiler/utils/msg2inc.pp"
    (cd "$cross" && quietly "$cross/build.log" ./msg2inc "$messages" msg msg)
    local c=$source/compiler r=$source/rtl
    quietly "$cross/build.log" fpc -v0 -O2 -di386 -dGDB -dBROWSERLOG -Fi"$cross" \
        -Fu"$c/i386" -Fu"$c/x86" -Fu"$c/systems" -Fu"$c" -Fi"$c/i386" -Fi"$c/x86" -Fi"$c" \
        -FU"$cross/units" -FE"$cross" -oppcross386 "$c/pp.pas"
    # The units a program of the system unit alone needs.
    local rtl=(-Twin32 -v0 -FU"$cross/rtl" -Fu"$cross/rtl" -Fi"$r/inc" -Fi"$r/i386" -Fi"$r/win" -Fi"$r/win32")
    (cd "$r/win32" && quietly "$cross/build.log" "$cross/ppcross386" "${rtl[@]}" -Us -Sg -Fu"$r/inc" system.pp)
    quietly "$cross/build.log" "$cross/ppcross386" "${rtl[@]}" -Fi"$r/objpas" "$r/objpas/objpas.pp"
    quietly "$cross/build.log" "$cross/ppcross386" "${rtl[@]}" "$r/win32/sysinitpas.pp"
    quietly "$cross/build.log" "$cross/ppcross386" "${rtl[@]}" "$r/inc/fpintres.pp"
    echo "$version" >"$cross/version"
}

case "$target" in
    native)
        quietly "$work/compile.log" fpc -vw -Sew -Fu"$here" -FU"$work" -FE"$work" -Fl"$library_dir" \
            "$here/test_paletrix.pas"
        LD_LIBRARY_PATH="$library_dir" "$work/test_paletrix" "$cases"
        ;;
    win32)
        cross_compiler
        # Beside paletrix.dll, where the loader looks first.
        quietly "$work/compile.log" "$work/fpc-win32/ppcross386" -Twin32 -vw -Sew \
            -Fu"$work/fpc-win32/rtl" -Fu"$here" -FU"$work" -FE"$library_dir" "$here/test_paletrix.pas"
        "$here/../../cmake/wine-run.sh" "$library_dir/test_paletrix.exe" "$cases" | tr -d '\r'
        ;;
    *)
        echo "usage: run-test.sh native|win32 WORK LIBRARY_DIR CASES" >&2
        exit 2
        ;;
esac
