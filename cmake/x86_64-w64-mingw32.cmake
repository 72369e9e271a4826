# Cross build of paletrix.dll for 64-bit x86 Windows with mingw-w64.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(PALETRIX_MINGW_TRIPLET x86_64-w64-mingw32)
set(PALETRIX_MINGW_PACKAGES "gcc-mingw-w64-x86-64 g++-mingw-w64-x86-64")
include("${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake")
