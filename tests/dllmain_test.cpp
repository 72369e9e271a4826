// DllMain itself, linked from the library's source: it returns TRUE for
// every reason code, the four the loader sends and any other.
#include <gtest/gtest.h>

#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID);

namespace {

TEST(DllMain, ReturnsTrueForEveryReason)
{
    for (DWORD reason : {DWORD{DLL_PROCESS_DETACH}, DWORD{DLL_PROCESS_ATTACH}, DWORD{DLL_THREAD_ATTACH},
                         DWORD{DLL_THREAD_DETACH}, DWORD{4}, DWORD{0xFFFFFFFF}}) {
        EXPECT_EQ(DllMain(nullptr, reason, nullptr), TRUE) << "reason " << reason;
        EXPECT_EQ(DllMain(reinterpret_cast<HINSTANCE>(0x10000000), reason, reinterpret_cast<LPVOID>(1)), TRUE);
    }
}

} // namespace
