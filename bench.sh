#!/usr/bin/env bash
# Builds the benchmarks with their peers and runs them: natively (Google
# Benchmark, against MagickCore and OpenCV) and for the DLL under Wine
# (against the shell's HLS functions). Each prints a summary table.
#     ./bench.sh [--brief]
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/scripts/common.sh"

install_build_packages
install_packages libbenchmark-dev libmagickcore-6.q16-dev libopencv-imgproc-dev pkg-config
build_tree bench-native
build_tree bench-win32
check_wine

# One CPU for the whole run keeps the ratios steady on a shared machine.
pin=()
if command -v taskset >/dev/null 2>&1; then
    pin=(taskset -c "${PALETRIX_BENCH_CPU:-0}")
fi
"${pin[@]}" "$root/build/bench-native/bin/paletrix_bench" "$@"
"${pin[@]}" "$root/cmake/wine-run.sh" "$root/build/bench-win32/bin/paletrix_bench.exe" "$@" | tr -d '\r'
