#!/usr/bin/env bash
# Builds every tree, warnings as errors, and runs every test: native (with
# the .NET, Pascal, Python and LuaJIT hosts), native under ASan and UBSan,
# the threads test under TSan, the native suite once more under qemu-x86_64
# (another implementation of the processor), the 32-bit DLL (with a Pascal
# host) and the 64-bit DLL under Wine, the AArch64 library under
# qemu-aarch64, the WebAssembly module and its npm package in Node and in
# headless Chromium; builds a host that takes paletrix in with
# add_subdirectory; builds and tests as on a fresh machine, with CMake and a
# compiler alone; installs each product and builds a host against the
# installed package; builds, lists and checks the release archives (their
# README's commands run against each); then runs each
# fuzz target for PALETRIX_FUZZ_SECONDS (default 60).
# Every step runs, whatever failed before it; the run ends with the list of
# the steps that failed.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/scripts/common.sh"

mapfile -t tree_options < <(echo -DPALETRIX_WERROR=ON; test_group_options ON)
failed=()

# step NAME COMMAND...: runs the command in a subshell (so that a helper's
# die ends only this step) and notes NAME if it fails.
step() {
    local name=$1
    shift
    if ! ("$@"); then
        echo "== FAILED: $name" >&2
        failed+=("$name")
    fi
}

install_build_packages
install_fuzz_packages
install_binding_packages
install_emulator_packages
install_wasm_packages
install_js_packages
for tree in native native-sanitize native-tsan win32 win64 aarch64 wasm fuzz; do
    step "build build/$tree" build_tree "$tree"
done
check_wine

for tree in native native-sanitize native-tsan win32 win64 aarch64 wasm; do
    echo "== tests: build/$tree"
    step "tests of build/$tree" ctest --test-dir "$root/build/$tree" --output-on-failure --parallel "$jobs"
done
echo "== tests: build/native under qemu-x86_64"
step "build/native under qemu-x86_64" qemu-x86_64 "$root/build/native/bin/paletrix_tests" --gtest_brief=1
step "the example host given the other bitness's DLL" check_bitness_errors
step "paletrix as a subproject" check_subproject
step "a fresh machine's build and tests" check_fresh_machine
for tree in native win32 win64 aarch64; do
    step "installed package of build/$tree" check_installed_package "$tree"
    step "release archive of build/$tree" package_tree "$tree"
done
for target in fuzz_forward fuzz_back; do
    step "$target" run_fuzzer "$target" "${PALETRIX_FUZZ_SECONDS:-60}"
done
if [ ${#failed[@]} -eq 0 ]; then
    echo "all tests passed"
    exit 0
fi
echo "some tests FAILED, in ${#failed[@]} steps:" >&2
printf '  %s\n' "${failed[@]}" >&2
exit 1
