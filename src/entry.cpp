// Module entry and start-up of the Windows DLL.
//
// The runtime's start-up runs the constructor below on process attach,
// before the loader's notification reaches DllMain.  Hosts built with
// mingw-w64 start their threads with a 64-bit x87 significand; the loading
// thread leaves here with 53 bits and every other control setting as it was.
// No conversion relies on it: they compute in SSE2 and set what they need.
#include <windows.h>

namespace {

constexpr unsigned short kPrecisionControlMask = 0x0300;
constexpr unsigned short kPrecisionDouble = 0x0200;

__attribute__((constructor)) void set_double_precision()
{
    unsigned short control;
    __asm__ volatile("fnstcw %0" : "=m"(control));
    control = static_cast<unsigned short>((control & ~kPrecisionControlMask) | kPrecisionDouble);
    __asm__ volatile("fldcw %0" : : "m"(control));
}

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID);

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}
