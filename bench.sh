#!/usr/bin/env bash
# Builds the benchmarks with their peers and runs them: natively (Google
# Benchmark, against MagickCore and OpenCV; the Python module's single
# calls against colorsys, its array functions against OpenCV) and for the 32-bit and the 64-bit DLL under Wine
# (against the shell's HLS functions), each on random and on gradient
# inputs; the frames pipeline on a local dask cluster; then the WebAssembly
# package in Node against culori and chroma-js and the native library; then
# the native build and both DLLs again on their portable paths, with
# PALETRIX_DISABLE_CPU_FEATURES=avx2,fma (PALETRIX_BENCH_DISABLED gives
# another list). Each prints a summary table.
#     ./bench.sh [--brief] [--benchmark_filter=REGEX]
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/scripts/common.sh"

install_build_packages
install_binding_packages
install_packages libbenchmark-dev libmagickcore-6.q16-dev libopencv-imgproc-dev pkg-config python3-opencv
build_tree bench-native
build_tree bench-win32
build_tree bench-win64
install_wasm_packages
install_js_packages
build_tree wasm
check_wine bench-win32 bench-win64

# on_cpus LIST COMMAND...: runs the command on those CPUs where taskset is
# at hand, which keeps the ratios steady on a shared machine.
on_cpus() {
    local list=$1
    shift
    if command -v taskset >/dev/null 2>&1; then
        taskset -c "$list" "$@"
    else
        "$@"
    fi
}
pin=(on_cpus "${PALETRIX_BENCH_CPU:-0}")
brief=()
[[ " $* " != *" --brief "* ]] || brief=(--brief)
libraries=(PALETRIX_LIBRARY="$root/build/bench-native/bin/libpaletrix.so.0"
           PALETRIX_BATCH_LIBRARY="$root/build/bench-native/bin/libpaletrix_batch.so.0")
"${pin[@]}" "$root/build/bench-native/bin/paletrix_bench" "$@"
# The Python module's single calls, beside colorsys and a bare ctypes call.
"${pin[@]}" env "${libraries[@]}" python3 "$root/bench/python_calls.py" "${brief[@]}"
# The array functions on a frame, beside OpenCV, on four CPUs (their threads).
on_cpus "${PALETRIX_BENCH_CPUS:-0-3}" env "${libraries[@]}" /usr/bin/python3 "$root/bench/python_arrays.py" "${brief[@]}"
# The frames pipeline on a local dask cluster of 1, 2 and 4 workers, on
# five CPUs (the workers and the scheduler).
on_cpus "${PALETRIX_BENCH_CLUSTER_CPUS:-0-4}" env "${libraries[@]}" \
    /usr/bin/python3 "$root/bench/dask_cluster.py" "${brief[@]}"
for tree in bench-win32 bench-win64; do
    "${pin[@]}" env PALETRIX_WINE_TREE="$root/build/$tree" "$root/cmake/wine-run.sh" \
        "$root/build/$tree/bin/paletrix_bench.exe" "$@" | tr -d '\r'
done
# The portable paths: each build again with the processor features its
# dispatch takes turned off, its headings naming the setting.
portable=${PALETRIX_BENCH_DISABLED:-avx2,fma}
"${pin[@]}" env PALETRIX_DISABLE_CPU_FEATURES="$portable" "$root/build/bench-native/bin/paletrix_bench" "$@"
for tree in bench-win32 bench-win64; do
    "${pin[@]}" env PALETRIX_DISABLE_CPU_FEATURES="$portable" PALETRIX_WINE_TREE="$root/build/$tree" \
        "$root/cmake/wine-run.sh" "$root/build/$tree/bin/paletrix_bench.exe" "$@" | tr -d '\r'
done
# The WebAssembly package: the native figures from the native benchmark,
# run between its rounds.
"${pin[@]}" node "$root/bindings/js/bench/bench.mjs" "${brief[@]}" \
    --package "$root/build/wasm/js" --native "$root/build/bench-native/bin/paletrix_bench"
