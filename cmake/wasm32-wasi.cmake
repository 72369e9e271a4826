# WebAssembly build of the conversions with Debian's clang and lld for
# wasm32-wasi (clang lld wasi-libc libc++-14-dev-wasm32
# libclang-rt-14-dev-wasm32): a module for JavaScript hosts, with no
# imports. wasm-opt (binaryen) shrinks it; Node runs its tests.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)

find_program(CMAKE_C_COMPILER clang)
find_program(CMAKE_CXX_COMPILER clang++)
if(NOT CMAKE_C_COMPILER OR NOT CMAKE_CXX_COMPILER)
    message(FATAL_ERROR "clang is missing: apt-get install clang lld wasi-libc libc++-14-dev-wasm32 libclang-rt-14-dev-wasm32")
endif()
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
# The compilers' checks read their findings from what they compile; a
# linked module would have dropped them.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_EXECUTABLE_SUFFIX ".wasm")

find_program(PALETRIX_WASM_OPT wasm-opt)
find_program(PALETRIX_NODE node)
if(NOT PALETRIX_WASM_OPT)
    message(FATAL_ERROR "wasm-opt is missing: apt-get install binaryen")
endif()

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
