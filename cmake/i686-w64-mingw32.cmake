# Cross build of paletrix.dll for 32-bit x86 Windows with mingw-w64; the
# Windows programs it builds run under Wine through cmake/wine-run.sh.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(_triplet i686-w64-mingw32)
# The posix thread model: std::thread and std::mutex for the test hosts.
find_program(CMAKE_C_COMPILER ${_triplet}-gcc-posix)
find_program(CMAKE_CXX_COMPILER ${_triplet}-g++-posix)
find_program(CMAKE_RC_COMPILER ${_triplet}-windres)
if(NOT CMAKE_C_COMPILER OR NOT CMAKE_CXX_COMPILER)
    message(FATAL_ERROR "The mingw-w64 i686 cross compiler is missing: "
                        "apt-get install gcc-mingw-w64-i686 g++-mingw-w64-i686")
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine-run.sh")
