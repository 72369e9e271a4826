#!/usr/bin/env bash
# Builds every tree, warnings as errors, and runs every test: native (with
# the .NET, Pascal, Python and LuaJIT hosts), native under ASan and UBSan,
# the threads test under TSan, the native suite once more under qemu-x86_64
# (another implementation of the processor), the 32-bit DLL (with a Pascal
# host) and the 64-bit DLL under Wine, the AArch64 library under
# qemu-aarch64, the WebAssembly module and its npm package in Node and in
# headless Chromium; builds a host that takes paletrix in with
# add_subdirectory; installs each product and builds a host against the
# installed package; builds, lists and checks the release archives (their
# README's commands run against each); then runs each
# fuzz target for PALETRIX_FUZZ_SECONDS (default 60).
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/scripts/common.sh"

tree_options=(-DPALETRIX_WERROR=ON)
install_build_packages
install_fuzz_packages
install_binding_packages
install_emulator_packages
install_wasm_packages
install_js_packages
build_tree native
build_tree native-sanitize
build_tree native-tsan
build_tree win32
build_tree win64
build_tree aarch64
build_tree wasm
build_tree fuzz
check_wine

status=0
for tree in native native-sanitize native-tsan win32 win64 aarch64 wasm; do
    echo "== tests: build/$tree"
    ctest --test-dir "$root/build/$tree" --output-on-failure --parallel "$jobs" || status=1
done
echo "== tests: build/native under qemu-x86_64"
qemu-x86_64 "$root/build/native/bin/paletrix_tests" --gtest_brief=1 || status=1
check_bitness_errors || status=1
check_subproject || status=1
for tree in native win32 win64 aarch64; do
    check_installed_package "$tree" || status=1
    package_tree "$tree" || status=1
done
for target in fuzz_forward fuzz_back; do
    run_fuzzer "$target" "${PALETRIX_FUZZ_SECONDS:-60}" || status=1
done
[ $status -eq 0 ] && echo "all tests passed" || echo "some tests FAILED" >&2
exit $status
