# Cross build of paletrix.dll for 32-bit x86 Windows with mingw-w64.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(PALETRIX_MINGW_TRIPLET i686-w64-mingw32)
set(PALETRIX_MINGW_PACKAGES "gcc-mingw-w64-i686 g++-mingw-w64-i686")
include("${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake")
