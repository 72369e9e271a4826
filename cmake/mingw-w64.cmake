# Shared by the mingw-w64 toolchain files, which set PALETRIX_MINGW_TRIPLET
# and CMAKE_SYSTEM_PROCESSOR first. The Windows programs built run under
# Wine through cmake/wine-run.sh.
set(CMAKE_SYSTEM_NAME Windows)

# The posix thread model: std::thread and std::mutex for the test hosts.
find_program(CMAKE_C_COMPILER ${PALETRIX_MINGW_TRIPLET}-gcc-posix)
find_program(CMAKE_CXX_COMPILER ${PALETRIX_MINGW_TRIPLET}-g++-posix)
find_program(CMAKE_RC_COMPILER ${PALETRIX_MINGW_TRIPLET}-windres)
if(NOT CMAKE_C_COMPILER OR NOT CMAKE_CXX_COMPILER OR NOT CMAKE_RC_COMPILER)
    message(FATAL_ERROR "The mingw-w64 ${CMAKE_SYSTEM_PROCESSOR} cross compiler is missing: "
                        "apt-get install ${PALETRIX_MINGW_PACKAGES}")
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${PALETRIX_MINGW_TRIPLET})
# The prefixes given as -DCMAKE_PREFIX_PATH (a release archive, an install
# tree) hold the target's files too: searched as they are, not under the root.
list(APPEND CMAKE_FIND_ROOT_PATH ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Each build tree runs its programs in a Wine prefix of its own.
set(CMAKE_CROSSCOMPILING_EMULATOR env "PALETRIX_WINE_TREE=${CMAKE_BINARY_DIR}" "${CMAKE_CURRENT_LIST_DIR}/wine-run.sh")
