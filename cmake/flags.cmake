# Compiler settings shared by the library, its tests and its hosts.

add_library(paletrix_warnings INTERFACE)
target_compile_options(paletrix_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow
    -Wcast-align -Wcast-qual -Wformat=2 -Wundef -Wdouble-promotion
    -Wmissing-declarations
    $<$<COMPILE_LANGUAGE:C>:-Wstrict-prototypes -Wmissing-prototypes>
    $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast -Wnon-virtual-dtor>
    $<$<COMPILE_LANG_AND_ID:CXX,GNU>:-Wuseless-cast>
    $<$<BOOL:${PALETRIX_WERROR}>:-Werror>)

# Floating point: every double operation is one IEEE operation in SSE2
# registers (also on i686, where GCC would default to the x87), never fused,
# never folded at compile time across the caller's rounding mode, and sqrt
# is the instruction, not a library call that may set errno. (Not
# -fno-fast-math: it is the default and would turn math-errno back on.)
# WebAssembly has one rounding mode, so folding is exact there and clang
# warns of -frounding-math as unsupported.
add_library(paletrix_float INTERFACE)
target_compile_options(paletrix_float INTERFACE
    -ffp-contract=off -fno-math-errno
    $<$<NOT:$<STREQUAL:${CMAKE_SYSTEM_PROCESSOR},wasm32>>:-frounding-math>
    $<$<STREQUAL:${CMAKE_SYSTEM_PROCESSOR},i686>:-msse2 -mfpmath=sse>)

# The fuzzers run under ASan and UBSan, with the library's objects
# instrumented for the fuzzer's coverage.
add_library(paletrix_sanitize INTERFACE)
if(PALETRIX_FUZZ)
    if(PALETRIX_SANITIZE AND NOT PALETRIX_SANITIZE STREQUAL "address")
        message(FATAL_ERROR "PALETRIX_FUZZ runs under the 'address' sanitizers, not '${PALETRIX_SANITIZE}'")
    endif()
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "PALETRIX_FUZZ needs clang (CXX=clang++)")
    endif()
    set(PALETRIX_SANITIZE address)
    target_compile_options(paletrix_sanitize INTERFACE -fsanitize=fuzzer-no-link)
endif()
if(PALETRIX_SANITIZE)
    if(WIN32)
        message(FATAL_ERROR "PALETRIX_SANITIZE is for the native build only")
    endif()
    if(PALETRIX_SANITIZE STREQUAL "address")
        set(_sanitizers -fsanitize=address,undefined,float-cast-overflow,float-divide-by-zero
                        -fno-sanitize-recover=all)
    elseif(PALETRIX_SANITIZE STREQUAL "thread")
        set(_sanitizers -fsanitize=thread)
    else()
        message(FATAL_ERROR "PALETRIX_SANITIZE is 'address' or 'thread', not '${PALETRIX_SANITIZE}'")
    endif()
    target_compile_options(paletrix_sanitize INTERFACE ${_sanitizers} -fno-omit-frame-pointer)
    target_link_options(paletrix_sanitize INTERFACE ${_sanitizers})
endif()

# Windows programs carry their own libgcc and libstdc++: nothing to ship
# beside them but paletrix.dll.
if(WIN32)
    set(PALETRIX_STATIC_RUNTIME -static-libgcc -static-libstdc++)
endif()
