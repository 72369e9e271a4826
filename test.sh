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
# Every step runs, whatever failed before it; the run ends with each step's
# time and the list of the steps that failed.
#     ./test.sh [-j JOBS] [-R REGEX] [PART...]
# -j (or PALETRIX_JOBS) sets how many jobs build a tree and run its tests at
# once (default: every core). PARTs run alone what they name, in the usual
# order: a tree (native native-sanitize native-tsan win32 win64 aarch64 wasm
# fuzz) is built and tested, with the checks that need only it (native: the
# suite under qemu-x86_64; native, win32, win64, aarch64: the installed
# package and the archive; win32 with win64: the other bitness's DLL; fuzz:
# the fuzz targets); `subproject` and `fresh` are the two checks of their
# own. -R REGEX runs only the trees' ctest tests whose names match, and no
# other check.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/scripts/common.sh"

trees=(native native-sanitize native-tsan win32 win64 aarch64 wasm fuzz)
parts=("${trees[@]}" subproject fresh)
usage() {
    echo "usage: ./test.sh [-j JOBS] [-R REGEX] [PART...], a PART one of: ${parts[*]}" >&2
    exit 2
}
regex=""
while getopts "j:R:h" option; do
    case "$option" in
        j) jobs=$OPTARG ;;
        R) regex=$OPTARG ;;
        *) usage ;;
    esac
done
shift $((OPTIND - 1))
[[ "$jobs" =~ ^[1-9][0-9]*$ ]] || die "-j takes a number of jobs, 1 or more, not '$jobs'"
selected=("$@")
[ $# -gt 0 ] || selected=("${parts[@]}")
for part in "${selected[@]}"; do
    [[ " ${parts[*]} " == *" $part "* ]] || { echo "error: no part $part" >&2; usage; }
done
# wanted PART...: whether every PART was asked for; with -R, only the trees
# and their ctest tests are.
wanted() {
    local part
    for part in "$@"; do
        [[ " ${selected[*]} " == *" $part "* ]] || return 1
    done
}
checks() {
    [ -z "$regex" ] && wanted "$@"
}

mapfile -t tree_options < <(echo -DPALETRIX_WERROR=ON; test_group_options ON)
failed=()
times=()

# step NAME COMMAND...: runs the command in a subshell (so that a helper's
# die ends only this step), notes its time, and notes NAME if it fails.
step() {
    local name=$1 start=$SECONDS
    shift
    if ! ("$@"); then
        echo "== FAILED: $name" >&2
        failed+=("$name")
    fi
    times+=("$(printf '%6d s  %s' $((SECONDS - start)) "$name")")
}

install_build_packages
install_fuzz_packages
install_binding_packages
install_emulator_packages
install_wasm_packages
install_js_packages
for tree in "${trees[@]}"; do
    wanted "$tree" || continue
    [ "$tree" != fuzz ] || checks fuzz || continue
    step "build build/$tree" build_tree "$tree"
done
if wanted win32 || wanted win64; then
    check_wine
fi

for tree in "${trees[@]}"; do
    [ "$tree" != fuzz ] || continue
    wanted "$tree" || continue
    echo "== tests: build/$tree"
    step "tests of build/$tree" ctest --test-dir "$root/build/$tree" --output-on-failure --parallel "$jobs" \
        ${regex:+--tests-regex "$regex"}
done
if checks native; then
    echo "== tests: build/native under qemu-x86_64"
    step "build/native under qemu-x86_64" qemu-x86_64 "$root/build/native/bin/paletrix_tests" --gtest_brief=1
fi
checks win32 win64 && step "the example host given the other bitness's DLL" check_bitness_errors
checks subproject && step "paletrix as a subproject" check_subproject
checks fresh && step "a fresh machine's build and tests" check_fresh_machine
for tree in native win32 win64 aarch64; do
    checks "$tree" || continue
    step "installed package of build/$tree" check_installed_package "$tree"
    step "release archive of build/$tree" package_tree "$tree"
done
if checks fuzz; then
    for target in fuzz_forward fuzz_back; do
        step "$target" run_fuzzer "$target" "${PALETRIX_FUZZ_SECONDS:-60}"
    done
fi
echo "== each step's time, $((SECONDS / 60)) min in all, $jobs jobs at once:"
printf '%s\n' "${times[@]}"
if [ ${#failed[@]} -eq 0 ]; then
    echo "all tests passed"
    exit 0
fi
echo "some tests FAILED, in ${#failed[@]} steps:" >&2
printf '  %s\n' "${failed[@]}" >&2
exit 1
