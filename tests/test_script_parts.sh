#!/usr/bin/env bash
# ./test.sh's options and parts: a copy of it runs in WORK beside a stand-in
# scripts/common.sh whose helpers only log their calls, and each case's
# calls must be the listed ones, in order (the installs left out).
#     test_script_parts.sh TEST_SH WORK
set -euo pipefail

test_sh=$1 work=$2
rm -rf "$work"
mkdir -p "$work/scripts"
cp "$test_sh" "$work/test.sh"
cat >"$work/scripts/common.sh" <<'EOF'
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${PALETRIX_JOBS:-7}
die() { echo "error: $*" >&2; exit 1; }
log() { echo "$*" >>"$root/calls"; }
for helper in install_build_packages install_fuzz_packages install_binding_packages install_emulator_packages \
        install_wasm_packages install_js_packages; do
    eval "$helper() { :; }"
done
for helper in build_tree check_wine check_bitness_errors check_subproject check_fresh_machine \
        check_installed_package package_tree run_fuzzer; do
    eval "$helper() { log $helper \"\$@\"; }"
done
ctest() { log ctest "$@"; }
qemu-x86_64() { log qemu-x86_64 "$@"; }
test_group_options() { :; }
EOF

failed=0
# check ARGUMENTS EXPECTED: test.sh's calls given ARGUMENTS (a string, split
# on spaces), "build/" standing for the stand-in's build folder.
check() {
    local arguments=$1 expected=$2 calls
    rm -f "$work/calls"
    # shellcheck disable=SC2086
    (cd "$work" && ./test.sh $arguments >/dev/null 2>&1) || true
    calls=$(sed "s|$work/||g" "$work/calls" 2>/dev/null || true)
    if [ "$calls" != "$expected" ]; then
        printf 'test.sh %s called:\n%s\nnot:\n%s\n\n' "$arguments" "$calls" "$expected" >&2
        failed=1
    fi
}

check "-j 3 aarch64" "build_tree aarch64
ctest --test-dir build/aarch64 --output-on-failure --parallel 3
check_installed_package aarch64
package_tree aarch64"
check "-R paletrix_python native" "build_tree native
ctest --test-dir build/native --output-on-failure --parallel 7 --tests-regex paletrix_python"
check "win64 win32" "build_tree win32
build_tree win64
check_wine
ctest --test-dir build/win32 --output-on-failure --parallel 7
ctest --test-dir build/win64 --output-on-failure --parallel 7
check_bitness_errors
check_installed_package win32
package_tree win32
check_installed_package win64
package_tree win64"
check "win32" "build_tree win32
check_wine
ctest --test-dir build/win32 --output-on-failure --parallel 7
check_installed_package win32
package_tree win32"
check "native fresh" "build_tree native
ctest --test-dir build/native --output-on-failure --parallel 7
qemu-x86_64 build/native/bin/paletrix_tests --gtest_brief=1
check_fresh_machine
check_installed_package native
package_tree native"
check "fuzz" "build_tree fuzz
run_fuzzer fuzz_forward 60
run_fuzzer fuzz_back 60"
check "-R x fuzz" ""
check "-j 0 native" ""
check "nonesuch" ""
# PALETRIX_JOBS, and every part in order when none is named.
PALETRIX_JOBS=2 check "" "$(for tree in native native-sanitize native-tsan win32 win64 aarch64 wasm fuzz; do
        echo "build_tree $tree"
    done
    echo check_wine
    for tree in native native-sanitize native-tsan win32 win64 aarch64 wasm; do
        echo "ctest --test-dir build/$tree --output-on-failure --parallel 2"
    done
    echo "qemu-x86_64 build/native/bin/paletrix_tests --gtest_brief=1"
    printf '%s\n' check_bitness_errors check_subproject check_fresh_machine
    for tree in native win32 win64 aarch64; do
        printf '%s\n' "check_installed_package $tree" "package_tree $tree"
    done
    printf '%s\n' "run_fuzzer fuzz_forward 60" "run_fuzzer fuzz_back 60")"
[ "$failed" -eq 0 ] && echo "test.sh runs what its options and parts name, in order"
exit "$failed"
