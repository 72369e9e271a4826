# Shared by build.sh and test.sh: installs what is missing, builds a tree.
# Safe to run again: installed packages and configured trees are reused.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# How many jobs a build or a tree's tests run at once: PALETRIX_JOBS, or
# every core.
jobs=${PALETRIX_JOBS:-$(nproc 2>/dev/null || echo 2)}

die() {
    echo "error: $*" >&2
    exit 1
}

[[ "$jobs" =~ ^[1-9][0-9]*$ ]] || die "PALETRIX_JOBS is a number of jobs, 1 or more, not '$jobs'"

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        die "run as root or install sudo, to install: ${*: -1}"
    fi
}

package_installed() {
    [ "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null)" = "install ok installed" ]
}

# install_packages PACKAGE...: apt-get installs those not yet installed.
install_packages() {
    local missing=() package
    for package in "$@"; do
        package_installed "$package" || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    command -v apt-get >/dev/null 2>&1 ||
        die "missing ${missing[*]}, and this is not a Debian system: install them by hand"
    if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
        as_root dpkg --add-architecture i386
    fi
    echo "installing: ${missing[*]}"
    as_root apt-get update -qq || die "apt-get update failed"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" ||
        die "could not install ${missing[*]}"
}

install_build_packages() {
    install_packages cmake make g++ pkg-config googletest libmpfr-dev \
        gcc-mingw-w64-i686 g++-mingw-w64-i686 gcc-mingw-w64-x86-64 g++-mingw-w64-x86-64 \
        wine wine32:i386 wine64 g++-aarch64-linux-gnu
}

# qemu's user mode: another implementation of the x86-64 processor for the
# native suite, and the AArch64 processor for the aarch64 tree.
install_emulator_packages() {
    install_packages qemu-user
}

install_fuzz_packages() {
    install_packages clang libclang-rt-14-dev
}

# The hosts of the bindings' tests: Mono, Free Pascal with its sources (for
# the win32 cross compiler), LuaJIT, Python with cffi, numpy, dask (the
# array functions' example) and scipy (whose photograph the README's
# figures are measured on), distributed, zarr, xarray and Pillow (paletrix.dask,
# its reader and the frames example on a cluster), and pip and venv, which install its wheel
# offline (the package's own backend builds it, with no setuptools or wheel).
# The README's line to copy names the same packages.
install_binding_packages() {
    install_packages mono-mcs mono-runtime fp-compiler fpc-source luajit python3 python3-cffi \
        python3-numpy python3-dask python3-scipy python3-distributed python3-zarr python3-xarray python3-pil \
        python3-pip python3-venv
}

# The WebAssembly module: clang and lld for wasm32-wasi, binaryen's
# wasm-opt, and Node with npm to run it (Debian's if none is installed).
install_wasm_packages() {
    install_packages clang lld wasi-libc libc++-14-dev-wasm32 libclang-rt-14-dev-wasm32 binaryen
    if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
        install_packages nodejs npm
    fi
}

# The npm package's development dependencies (the browser driver and the
# JavaScript peers of the benchmark), as package-lock.json pins them; never
# a browser download: the tests drive Debian's Chromium.
install_js_packages() {
    local dir="$root/bindings/js"
    install_packages chromium
    [ "$dir/node_modules/.package-lock.json" -nt "$dir/package-lock.json" ] && return 0
    echo "installing the npm package's development dependencies"
    (cd "$dir" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error) ||
        die "npm ci in bindings/js failed"
}

# test_group_options VALUE: PALETRIX_TEST_<GROUP>=VALUE for every group of
# tests that cmake/test_groups.cmake names.
test_group_options() {
    local group
    for group in $(sed -n 's/^set(PALETRIX_TEST_GROUPS \(.*\))$/\1/p' "$root/cmake/test_groups.cmake"); do
        echo "-DPALETRIX_TEST_$group=$1"
    done
}

# Options every tree is configured with, also a tree configured before:
# warnings as errors and every group of tests asked for (a missing tool is
# then a configure error, never a skipped group) only where test.sh asks,
# never cached for build.sh.
mapfile -t tree_options < <(echo -DPALETRIX_WERROR=OFF; test_group_options AUTO)

# build_tree NAME: configures (again, with tree_options) and builds
# build/NAME.
build_tree() {
    local name=$1 dir="$root/build/$1" options=() compilers=()
    case "$name" in
        native) ;;
        native-sanitize) options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DPALETRIX_SANITIZE=address) ;;
        native-tsan) options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DPALETRIX_SANITIZE=thread -DPALETRIX_EXAMPLES=OFF) ;;
        win32 | win64 | aarch64 | wasm) options=(-DCMAKE_TOOLCHAIN_FILE="$(toolchain_of "$name")") ;;
        bench-native) options=(-DPALETRIX_BENCH=ON -DPALETRIX_TESTS=OFF -DPALETRIX_EXAMPLES=OFF) ;;
        bench-win32 | bench-win64) options=(-DCMAKE_TOOLCHAIN_FILE="$(toolchain_of "${name#bench-}")"
                                    -DPALETRIX_BENCH=ON -DPALETRIX_TESTS=OFF -DPALETRIX_EXAMPLES=OFF) ;;
        fuzz) options=(-DPALETRIX_FUZZ=ON -DPALETRIX_TESTS=OFF -DPALETRIX_EXAMPLES=OFF)
              compilers=(CC=clang CXX=clang++) ;;
        *) die "unknown build tree $name" ;;
    esac
    env "${compilers[@]}" cmake -S "$root" -B "$dir" "${options[@]}" "${tree_options[@]}" ||
        die "configuring build/$name failed"
    cmake --build "$dir" --parallel "$jobs" || die "building build/$name failed"
}

# check_wine [TREE...]: Wine must start in each Windows tree's own prefix
# (64-bit for a win64 tree; build/win32 and build/win64 unless named), or
# every Windows test would fail for that reason.
check_wine() {
    local tree side bits package
    [ $# -gt 0 ] || set -- win32 win64
    for tree in "$@"; do
        side=() bits=32 package="wine wine32:i386"
        [[ $tree != *win64 ]] || side=(--win64) bits=64 package=wine64
        PALETRIX_WINE_TREE="$root/build/$tree" "$root/cmake/wine-run.sh" "${side[@]}" cmd /c exit 0 ||
            die "Wine cannot run $bits-bit programs in build/$tree: apt-get install $package"
    done
}

# toolchain_of TREE: the toolchain file a tree is built with, if any.
toolchain_of() {
    case "$1" in
        win32) echo "$root/cmake/i686-w64-mingw32.cmake" ;;
        win64) echo "$root/cmake/x86_64-w64-mingw32.cmake" ;;
        aarch64) echo "$root/cmake/aarch64-linux-gnu.cmake" ;;
        wasm) echo "$root/cmake/wasm32-wasi.cmake" ;;
    esac
}

# run_in TREE PROGRAM [ARGUMENTS...]: runs a program built in build/TREE where
# it runs: under Wine, under qemu-aarch64, or directly.
run_in() {
    local tree=$1
    shift
    case "$tree" in
        win32 | win64) PALETRIX_WINE_TREE="$root/build/$tree" "$root/cmake/wine-run.sh" "$@" | tr -d '\r' ;;
        aarch64) QEMU_LD_PREFIX=/usr/aarch64-linux-gnu qemu-aarch64 "$@" ;;
        *) "$@" ;;
    esac
}

# check_installed_package TREE: installs build/TREE into build/TREE-install,
# builds examples/linked against that package (find_package with the prefix
# as CMAKE_PREFIX_PATH, the import library on Windows; cross-built with the
# toolchain file the package carries) and runs its hosts, the batch one
# linked with paletrix::batch alone; on Linux also with pkg-config:
# natively with the README's commands as they are, and the batch host with
# paletrix_batch.pc alone.
check_installed_package() {
    local tree=$1 prefix="$root/build/$1-install" consumer="$root/build/linked-$1" options=()
    local toolchain
    toolchain=$(toolchain_of "$tree")
    echo "== installed package: build/$tree"
    rm -rf "$prefix" "$consumer"
    # Stripped, as the release archives hold it.
    cmake --install "$root/build/$tree" --prefix "$prefix" --strip >/dev/null || die "installing build/$tree failed"
    if [ -n "$toolchain" ]; then
        toolchain="$prefix/share/paletrix/toolchain/$(basename "$toolchain")"
        [ -f "$toolchain" ] || { echo "error: the installed build/$tree has no ${toolchain#"$prefix/"}" >&2; return 1; }
        options=(-DCMAKE_TOOLCHAIN_FILE="$toolchain")
    fi
    cmake -S "$root/examples/linked" -B "$consumer" "${options[@]}" \
        -DCMAKE_PREFIX_PATH="$prefix" >/dev/null || die "the consumer of build/$tree does not configure"
    cmake --build "$consumer" >/dev/null || die "the consumer of build/$tree does not build"
    case "$tree" in
        win32 | win64)
            run_in "$tree" "$consumer/paletrix-linked.exe" && run_in "$tree" "$consumer/paletrix-linked-batch.exe"
            ;;
        *)
            run_in "$tree" "$consumer/paletrix-linked" && run_in "$tree" "$consumer/paletrix-linked-batch" &&
                linked_from_pc "$tree" "$prefix" batch.c paletrix_batch || return 1
            if [ "$tree" = native ]; then
                readme_commands "$root/README.md" "pkg-config --cflags --libs paletrix" "$consumer/pkg-config" \
                    "DIR/=$prefix/"
            else
                linked_from_pc "$tree" "$prefix" main.c paletrix
            fi
            ;;
    esac
}

# linked_from_pc TREE PREFIX SOURCE PACKAGE: builds examples/linked/SOURCE
# from the installed PACKAGE.pc alone (by the tree's compiler, natively cc)
# and runs it.
linked_from_pc() {
    local tree=$1 prefix=$2 source=$3 package=$4 flags compiler=cc program
    program="$root/build/linked-$tree/${source%.c}-pc"
    [ "$tree" = native ] || compiler=aarch64-linux-gnu-gcc
    flags=$(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs "$package") ||
        die "pkg-config does not find the installed $package.pc"
    # shellcheck disable=SC2086
    "$compiler" "$root/examples/linked/$source" $flags -Wl,-rpath,"$prefix/lib" -o "$program" &&
        run_in "$tree" "$program"
}

# check_fresh_machine: the commands of docs/tests.md's fresh machine in
# build/fresh, as on a machine with CMake and a compiler alone: PATH holds
# only those and the shell's tools, nothing is found in the system's
# folders, GoogleTest's sources are elsewhere. Every group of tests is then
# skipped, and the rest runs.
check_fresh_machine() {
    local dir="$root/build/fresh" tools="$root/build/fresh-tools" tool
    echo "== a fresh machine: build/fresh"
    rm -rf "$dir" "$tools"
    mkdir -p "$tools"
    for tool in cmake ctest cc c++ gcc g++ make as ld objdump sh bash env cat sed grep mkdir rm cp mv tr uname; do
        ln -s "$(command -v "$tool")" "$tools/$tool" || die "no $tool for the fresh machine's build"
    done
    (cd "$root" && env -i HOME="$dir" PATH="$tools" sh -c 'cmake -B "$1" -DPALETRIX_GTEST_SOURCE_DIR=/nonexistent \
            "-DCMAKE_IGNORE_PATH=/usr/bin;/bin;/usr/local/bin;/usr/include;/usr/lib;/usr/lib/x86_64-linux-gnu" \
            -DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON &&
        cmake --build "$1" --parallel "$2" && ctest --test-dir "$1"' sh "$dir" "$jobs") >"$dir.log" 2>&1 ||
        { tail -n 40 "$dir.log" >&2; return 1; }
    grep -E '^-- Tests skipped|tests passed' "$dir.log"
}

# check_subproject: builds examples/subproject, a project that takes paletrix
# in with add_subdirectory and links paletrix::paletrix, and runs its host.
check_subproject() {
    local dir="$root/build/subproject"
    echo "== paletrix as a subproject: build/subproject"
    cmake -S "$root/examples/subproject" -B "$dir" -DPALETRIX_SOURCE_DIR="$root" >/dev/null ||
        die "the subproject consumer does not configure"
    cmake --build "$dir" --parallel "$jobs" >/dev/null || die "the subproject consumer does not build"
    "$dir/paletrix-subproject"
}

# check_bitness_errors: each Windows example host given the other bitness's
# DLL says which DLL it needs, after the loader's own reason; so does the
# README's host, built by the tree's compiler, in the words the README shows.
check_bitness_errors() {
    local own other compiler emulator
    echo "== the example hosts given the DLL of the other bitness"
    for own in 32 64; do
        other=$((96 - own))
        emulator="env;PALETRIX_WINE_TREE=$root/build/win$own;$root/cmake/wine-run.sh"
        compiler=$(sed -n 's/^CMAKE_C_COMPILER:[A-Z]*=//p' "$root/build/win$own/CMakeCache.txt")
        cmake -DCOMPILER="$compiler" -DEMULATOR="$emulator" -DCASES=other -DBITS="$own" \
            -DLIBRARY="$root/build/win$other/bin/paletrix.dll" -DWORK="$root/build/win$own/readme-host-other" \
            -P "$root/examples/check-readme-host.cmake" || return 1
        cmake -DPROGRAM="$root/build/win$own/bin/paletrix-convert.exe" -DEMULATOR="$emulator" \
            -DLIBRARY="$root/build/win$other/bin/paletrix.dll" -DWORK="$root/build/win$own/bitness-error" \
            -DEXPECT="^cannot load paletrix\\.dll: error 193: [^
]+
[^
]*paletrix\\.dll is a $other-bit DLL; this program is $own-bit and needs the $own-bit paletrix\\.dll" \
            -P "$root/examples/check-load-error.cmake" || return 1
    done
}

# package_tree TREE: builds the release archive of build/TREE, lists it and
# checks it.
package_tree() {
    local archive
    echo "== release archive: build/$1"
    rm -f "$root/build/$1"/paletrix-*.zip "$root/build/$1"/paletrix-*.tar.gz
    (cd "$root/build/$1" && cpack >/dev/null) || die "packaging build/$1 failed"
    for archive in "$root/build/$1"/paletrix-*.zip "$root/build/$1"/paletrix-*.tar.gz; do
        [ -f "$archive" ] || continue
        echo "${archive#"$root/"}:"
        cmake -E tar tf "$archive" | sed 's/^/  /'
        check_archive "$1" "$archive" || return 1
    done
}

# readme_commands DOCUMENT KEY WORK PLACEHOLDER=VALUE: runs the commands of the
# document's sh block that holds KEY in WORK, a copy of examples/linked with
# its main.c also as my_host.c, the placeholder put in.
readme_commands() {
    echo "  $(basename "$1")'s commands with $2, in ${3#"$root/"}:"
    cmake -DDOCUMENT="$1" -DKEY="$2" -DWORK="$3" -DSUBSTITUTE="$4" \
        -P "$root/examples/check-doc-commands.cmake" 2>&1 | sed 's/^/    /'
    [ "${PIPESTATUS[0]}" -eq 0 ]
}

# check_archive TREE ARCHIVE: the archive holds the libraries (the batch
# library too), the headers, the bindings, the Python wheel for its platform and its README at the top; its
# binaries (the wheel's two libraries too) carry no debug information; its
# README's CMake commands build examples/linked against it (with the
# toolchain file it carries for a cross build), which runs; natively, so
# do its pkg-config commands, and its Python module, wheel and package's
# sources load the libraries they should (scripts/check_archive_python.py).
check_archive() {
    local tree=$1 archive=$2 work="$root/build/$1/archive-check" top file binaries=() extras=() sections host
    local platform library batch wheels
    rm -rf "$work"
    mkdir -p "$work/wheel"
    (cd "$work" && cmake -E tar xf "$archive") || die "cannot unpack $archive"
    top=$(echo "$work"/paletrix-*)
    for file in README.md LICENSE include/paletrix.h include/paletrix_batch.h share/doc/paletrix/abi.md \
            share/doc/paletrix/models.md share/paletrix/bindings/python/paletrix/__init__.py share/paletrix/bindings/python/paletrix/_location.py \
            share/paletrix/bindings/python/paletrix/_arrays.py share/paletrix/bindings/python/paletrix/dask.py \
            share/paletrix/bindings/python/pyproject.toml share/paletrix/bindings/python/backend/paletrix_backend.py \
            share/paletrix/bindings/python/README.md \
            share/paletrix/bindings/dotnet/Paletrix.cs share/paletrix/bindings/pascal/paletrix.pas \
            share/paletrix/bindings/pascal/build-win32-fpc.sh; do
        [ -f "$top/$file" ] || { echo "error: $archive has no $file" >&2; return 1; }
    done
    case "$tree" in
        win32) platform=win32 library=paletrix.dll batch=paletrix_batch.dll ;;
        win64) platform=win_amd64 library=paletrix.dll batch=paletrix_batch.dll ;;
        aarch64) platform=linux_aarch64 library=libpaletrix.so.0 batch=libpaletrix_batch.so.0 ;;
        *) platform=linux_$(uname -m) library=libpaletrix.so.0 batch=libpaletrix_batch.so.0 ;;
    esac
    wheels=("$top"/share/paletrix/wheel/paletrix-*-py3-none-"$platform".whl)
    [ ${#wheels[@]} -eq 1 ] && [ -f "${wheels[0]}" ] ||
        { echo "error: $archive has no wheel share/paletrix/wheel/paletrix-*-py3-none-$platform.whl" >&2; return 1; }
    (cd "$work/wheel" && cmake -E tar xf "${wheels[0]}") || die "cannot unpack ${wheels[0]}"
    for file in "$library" "$batch"; do
        [ -f "$work/wheel/paletrix/$file" ] || { echo "error: ${wheels[0]} carries no paletrix/$file" >&2; return 1; }
    done
    echo "  ${wheels[0]#"$top/"}"
    # The batch library beside the single-colour one, with its export table
    # or pkg-config file.
    case "$tree" in
        win32 | win64) binaries=("$top/bin/paletrix.dll" "$top/bin/paletrix_batch.dll")
                       extras=(lib/paletrix_batch.def lib/libpaletrix_batch.dll.a) ;;
        *) binaries=("$top"/lib/libpaletrix.so.*.*.* "$top"/lib/libpaletrix_batch.so.*.*.*)
           extras=(lib/pkgconfig/paletrix_batch.pc lib/libpaletrix_batch.so.0) ;;
    esac
    case "$tree" in
        win32 | win64 | aarch64)
            extras+=("share/paletrix/toolchain/$(basename "$(toolchain_of "$tree")")") ;;
    esac
    for file in "${extras[@]}"; do
        [ -e "$top/$file" ] || { echo "error: $archive has no $file" >&2; return 1; }
    done
    binaries+=("$work/wheel/paletrix/$library" "$work/wheel/paletrix/$batch")
    for file in "${binaries[@]}"; do
        [ -f "$file" ] || { echo "error: $archive has no library" >&2; return 1; }
        case "$tree" in
            win32 | win64) sections=$(objdump -h "$file") ;;
            *) sections=$(readelf -SW "$file") ;;
        esac || { echo "error: cannot read the sections of $file" >&2; return 1; }
        if grep -q '\.debug_' <<<"$sections"; then
            echo "error: ${file#"$work/"} in $archive carries debug sections" >&2
            return 1
        fi
        echo "  ${file#"$work/"}: $(wc -c <"$file") bytes, no debug sections"
    done
    host=paletrix-linked
    case "$tree" in win32 | win64) host=paletrix-linked.exe ;; esac
    readme_commands "$top/README.md" "cmake --build build" "$work/cmake-host" "<this folder>=$top" ||
        return 1
    run_in "$tree" "$work/cmake-host/build/$host" || return 1
    [ "$tree" = native ] || return 0
    readme_commands "$top/README.md" "pkg-config --cflags --libs paletrix" "$work/pkg-config-host" \
        "<this folder>=$top" || return 1
    python3 "$root/scripts/check_archive_python.py" "$top" "${wheels[0]}" "$work"
}

# run_fuzzer TARGET SECONDS: runs a fuzz target from the seed corpus in
# tests/fuzz/corpus; what it learns stays in build/fuzz, never in the tree.
run_fuzzer() {
    local target=$1 seconds=$2 work="$root/build/fuzz/corpus-${1#fuzz_}" log="$root/build/fuzz/$1.log"
    mkdir -p "$work"
    echo "fuzzing $target for ${seconds}s"
    if ! (cd "$root/build/fuzz" && "./bin/$target" -max_total_time="$seconds" -print_final_stats=1 \
            "$work" "$root/tests/fuzz/corpus/${target#fuzz_}") >"$log" 2>&1; then
        tail -n 40 "$log" >&2
        echo "error: $target found a failing input (kept in build/fuzz, log $log)" >&2
        return 1
    fi
    grep -E '^stat::number_of_executed_units' "$log" || true
}
