# Cross build of libpaletrix.so for 64-bit Arm Linux with Debian's
# g++-aarch64-linux-gnu. The programs built (tests, example host) run under
# qemu-aarch64 (Debian's qemu-user), which finds the target's loader and
# libraries under /usr/aarch64-linux-gnu.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

find_program(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
find_program(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
if(NOT CMAKE_C_COMPILER OR NOT CMAKE_CXX_COMPILER)
    message(FATAL_ERROR "The AArch64 cross compiler is missing: apt-get install g++-aarch64-linux-gnu")
endif()
find_program(PALETRIX_QEMU qemu-aarch64)
if(NOT PALETRIX_QEMU)
    message(FATAL_ERROR "qemu-aarch64 is missing: apt-get install qemu-user")
endif()

set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
# The prefixes given as -DCMAKE_PREFIX_PATH (a release archive, an install
# tree) hold the target's files too: searched as they are, not under the root.
list(APPEND CMAKE_FIND_ROOT_PATH ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# As a Neoverse N1, a server core without SVE: as qemu's default processor,
# which has every feature, the single-colour suite runs some 10 % slower
# (the C library's SVE paths).
set(CMAKE_CROSSCOMPILING_EMULATOR env QEMU_LD_PREFIX=/usr/aarch64-linux-gnu "${PALETRIX_QEMU}" -cpu neoverse-n1)
