#!/usr/bin/env bash
# Builds libpaletrix.so (native and AArch64), paletrix.dll (32-bit, the
# product, and 64-bit) and the WebAssembly module with its npm package, then
# converts a colour through each of them with the example host (under Wine
# for the DLLs, under qemu-aarch64 for AArch64, in Node for WebAssembly).
#     ./build.sh [RED GREEN BLUE]
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/scripts/common.sh"

install_build_packages
install_emulator_packages
install_wasm_packages
build_tree native
build_tree win32
build_tree win64
build_tree aarch64
build_tree wasm
check_wine

[ $# -gt 0 ] || set -- 16 32 58

echo "== native: build/native/bin/libpaletrix.so"
"$root/build/native/bin/paletrix-convert" "$@"
echo "== win32: build/win32/bin/paletrix.dll, under Wine"
run_in win32 "$root/build/win32/bin/paletrix-convert.exe" "$@"
echo "== win64: build/win64/bin/paletrix.dll, under 64-bit Wine"
run_in win64 "$root/build/win64/bin/paletrix-convert.exe" "$@"
echo "== aarch64: build/aarch64/bin/libpaletrix.so, under qemu-aarch64"
run_in aarch64 "$root/build/aarch64/bin/paletrix-convert" "$@"
echo "== wasm: build/wasm/js/paletrix.wasm, in Node"
node "$root/build/wasm/js/bin/paletrix-convert.js" "$@"
