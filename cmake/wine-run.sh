#!/usr/bin/env bash
# Runs a Windows program under Wine in the project's own prefix, so that no
# state from the user's home is used and the prefix is created only once:
# wine-prefix for 32-bit programs, wine64-prefix (created by the 64-bit
# loader, so that it is a 64-bit prefix) for 64-bit ones, in the build tree
# PALETRIX_WINE_TREE names (each tree's emulator sets it), else in WINEPREFIX
# if set, else in the checkout's build/. `--win64` first picks the 64-bit
# side for a program named without its file.
#     [PALETRIX_WINE_TREE=DIR] wine-run.sh [--win64] PROGRAM [ARGUMENTS...]
# The program's exit code is Wine's, except where Wine reports an unhandled
# exception: its exit code is then not to be trusted (it has been 0), so the
# run fails with 134 whatever Wine returned.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# The machine field of a PE image: 8664 for x86-64.
pe_machine() {
    local offset
    offset=$(od -An -tu4 -j60 -N4 "$1" 2>/dev/null | tr -d ' ') || return 0
    [ -n "$offset" ] && od -An -tx2 -j$((offset + 4)) -N2 "$1" 2>/dev/null | tr -d ' '
}

bits=32
if [ "${1:-}" = "--win64" ]; then
    bits=64
    shift
elif [ -f "${1:-}" ] && [ "$(pe_machine "$1")" = "8664" ]; then
    bits=64
fi

if [ $bits = 64 ]; then
    # Debian installs the 64-bit loader outside PATH.
    loader=$(command -v wine64 || echo /usr/lib/wine/wine64)
    package="wine64" prefix=wine64-prefix
else
    loader=wine package="wine wine32:i386" prefix=wine-prefix
fi
if [ -n "${PALETRIX_WINE_TREE:-}" ]; then
    WINEPREFIX=$PALETRIX_WINE_TREE/$prefix
else
    WINEPREFIX=${WINEPREFIX:-$here/../build/$prefix}
fi
# Wine takes an absolute path only.
case "$WINEPREFIX" in
    /*) ;;
    *) WINEPREFIX=$PWD/$WINEPREFIX ;;
esac
export WINEPREFIX
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

if ! command -v "$loader" >/dev/null 2>&1; then
    echo "wine-run: $loader is not installed (apt-get install $package)" >&2
    exit 127
fi

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    (
        flock 9
        if [ ! -f "$WINEPREFIX/system.reg" ]; then
            if ! "$loader" wineboot --init >/dev/null 2>&1 || ! wineserver --wait; then
                echo "wine-run: Wine cannot create its prefix in $WINEPREFIX" >&2
                exit 1
            fi
        fi
    ) 9>"$WINEPREFIX.lock"
fi

# Wine reports a crash on standard error ("wine: Unhandled page fault on
# write access to ...", or another reason, then ", starting debugger..."),
# and its debugger on standard output ("Unhandled exception: page fault
# ..."). Both streams are kept in files to be read once the program has
# ended: its output is passed on unchanged as it comes, its errors at its
# end.
output=$(mktemp)
errors=$(mktemp)
trap 'rm -f "$output" "$errors"' EXIT
status=0
"$loader" "$@" 2>"$errors" | tee "$output" || status=${PIPESTATUS[0]}
cat "$errors" >&2
if grep -qE '^wine: (Unhandled |.*, starting debugger\.\.\.)|^Unhandled exception: ' "$output" "$errors"; then
    echo "wine-run: $1 crashed (an unhandled exception; Wine's exit code was $status)" >&2
    exit 134
fi
exit "$status"
