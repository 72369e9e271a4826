// Module entry and start-up of the Windows DLL.
//
// The runtime's start-up runs the constructor below on process attach,
// before the loader's notification reaches DllMain. The main thread of a
// host built with mingw-w64 starts with a 64-bit x87 significand (threads
// from CreateThread start with 53 bits); the loading thread leaves here
// with 53 bits and every other control setting as it was. No result
// depends on it: ClrRgbToYIQ, the one conversion that adds on the x87,
// does so only where the caller's control word already sets 53 bits (and
// takes SSE2 otherwise), so this lets the loading thread take that path.
#include "platform/x87_control.h"

#include <windows.h>

namespace {

__attribute__((constructor)) void set_double_precision()
{
    paletrix::set_x87_control(paletrix::with_double_precision(paletrix::x87_control()));
}

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID);

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}
