#!/usr/bin/env bash
# Builds a win32 Free Pascal cross compiler and its units (system, objpas,
# sysutils, windows and what they use) from Debian's fpc-source, which is
# what Debian lacks for win32 programs:
#     build-win32-fpc.sh DIR
# gives DIR/ppcross386 and the units in DIR/rtl; a program is then built
# with  DIR/ppcross386 -Twin32 -FuDIR/rtl ...  Runs again only when the
# installed Free Pascal's version changes.
set -euo pipefail

cross=$1
mkdir -p "$cross"
cross=$(cd "$cross" && pwd)
version=$(fpc -iV)
source=/usr/share/fpcsrc/$version
log=$cross/build.log

[ -f "$cross/rtl/sysutils.ppu" ] && [ "$(cat "$cross/version" 2>/dev/null)" = "$version" ] && exit 0
[ -d "$source/compiler" ] || { echo "build-win32-fpc: no $source: apt-get install fpc-source-$version" >&2; exit 1; }

# quietly COMMAND...: runs COMMAND with its output in the log, shown on failure.
quietly() {
    if ! "$@" >>"$log" 2>&1; then
        tail -n 30 "$log" >&2
        echo "build-win32-fpc: failed: $*" >&2
        exit 1
    fi
}

echo "building the win32 Free Pascal $version cross compiler in $cross" >&2
rm -rf "$cross/units" "$cross/rtl" "$cross/version" "$log"
mkdir -p "$cross/units" "$cross/rtl"
# The compiler's message tables are generated from the shipped messages.
messages=$(dirname "$(readlink -f "$(command -v ppcx64)")")/msg/errore.msg
quietly fpc -v0 -FE"$cross" -FU"$cross/units" "$source/compiler/utils/msg2inc.pp"
(cd "$cross" && quietly ./msg2inc "$messages" msg msg)
c=$source/compiler r=$source/rtl
quietly fpc -v0 -O2 -di386 -dGDB -dBROWSERLOG -Fi"$cross" \
    -Fu"$c/i386" -Fu"$c/x86" -Fu"$c/systems" -Fu"$c" -Fi"$c/i386" -Fi"$c/x86" -Fi"$c" \
    -FU"$cross/units" -FE"$cross" -oppcross386 "$c/pp.pas"

# The units, with the include and unit paths of the RTL's own win32 build;
# sysutils brings windows, sysconst and windirs along.
rtl=(-Twin32 -v0 -FU"$cross/rtl" -Fu"$cross/rtl" -Fi"$r/inc" -Fi"$r/i386" -Fi"$r/win" -Fi"$r/win32")
(cd "$r/win32" && quietly "$cross/ppcross386" "${rtl[@]}" -Us -Sg -Fu"$r/inc" system.pp)
quietly "$cross/ppcross386" "${rtl[@]}" -Fi"$r/objpas" "$r/objpas/objpas.pp"
quietly "$cross/ppcross386" "${rtl[@]}" "$r/win32/sysinitpas.pp"
quietly "$cross/ppcross386" "${rtl[@]}" "$r/inc/fpintres.pp"
(cd "$r/win32" && quietly "$cross/ppcross386" "${rtl[@]}" -Fi"$r/objpas" -Fi"$r/objpas/sysutils" \
    -Fi"$r/win/wininc" -Fu"$r/win/wininc" -Fu"$r/win" -Fu"$r/inc" -Fu"$r/objpas" -Fu"$r/i386" \
    "$r/win/sysutils.pp")
echo "$version" >"$cross/version"
