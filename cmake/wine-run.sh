#!/usr/bin/env bash
# Runs a Windows program under Wine in the project's own prefix, so that no
# state from the user's home is used and the prefix is created only once.
# The program's exit code is Wine's exit code.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export WINEPREFIX="${WINEPREFIX:-$here/../build/wine-prefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

if ! command -v wine >/dev/null 2>&1; then
    echo "wine-run: wine is not installed (apt-get install wine wine32:i386)" >&2
    exit 127
fi

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    (
        flock 9
        if [ ! -f "$WINEPREFIX/system.reg" ]; then
            if ! wine wineboot --init >/dev/null 2>&1 || ! wineserver --wait; then
                echo "wine-run: Wine cannot create its prefix in $WINEPREFIX" >&2
                exit 1
            fi
        fi
    ) 9>"$WINEPREFIX.lock"
fi

exec wine "$@"
