#!/usr/bin/env bash
# Builds every tree and runs every test: native, native under ASan and
# UBSan, the threads test under TSan, the 32-bit and the 64-bit DLL under
# Wine, the AArch64 library under qemu-aarch64; installs each product and
# builds a host against the installed package; builds and lists the release
# archives; then runs each fuzz target for PALETRIX_FUZZ_SECONDS (default 60).
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/scripts/common.sh"

install_build_packages
install_fuzz_packages
build_tree native
build_tree native-sanitize
build_tree native-tsan
build_tree win32
build_tree win64
build_tree aarch64
build_tree fuzz
check_wine

status=0
for tree in native native-sanitize native-tsan win32 win64 aarch64; do
    echo "== tests: build/$tree"
    ctest --test-dir "$root/build/$tree" --output-on-failure --parallel "$jobs" || status=1
done
for tree in native win32 win64 aarch64; do
    check_installed_package "$tree" || status=1
    package_tree "$tree" || status=1
done
for target in fuzz_forward fuzz_back; do
    run_fuzzer "$target" "${PALETRIX_FUZZ_SECONDS:-60}" || status=1
done
[ $status -eq 0 ] && echo "all tests passed" || echo "some tests FAILED" >&2
exit $status
