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

"$root/build/bench-native/bin/paletrix_bench" "$@"
"$root/cmake/wine-run.sh" "$root/build/bench-win32/bin/paletrix_bench.exe" "$@" | tr -d '\r'
