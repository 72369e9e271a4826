// The DLL's start-up, as the loader runs it on process attach: the loading
// thread leaves LoadLibrary with a 53-bit x87 significand and every other
// control setting (rounding, masks, SSE) as it was.
#include <gtest/gtest.h>

#include "dll_copy.h"
#include "fp_control.h"

#include <windows.h>

namespace {

TEST(StartUp, LoadingThreadGetsDoublePrecisionAndNothingElse)
{
    struct Case {
        std::uint16_t before, after;
    };
    const Case cases[] = {
        {0x037F, 0x027F}, // mingw-w64 host default: 64-bit significand
        {0x007F, 0x027F}, // 24-bit significand
        {0x027F, 0x027F},
        {0x077F, 0x067F}, // round down stays round down
        {0x0F7F, 0x0E7F}, // round toward zero stays toward zero
        {0x1372, 0x1272}, // unmasked exceptions and the infinity bit stay
    };
    DllCopy copy("paletrix-startup-copy.dll");
    ASSERT_TRUE(copy.copied());
    const std::uint16_t host_control = x87_control();
    for (const Case &c : cases) {
        const std::uint32_t sse_before = sse_control();
        set_x87_control(c.before);
        HMODULE module = LoadLibraryA(copy.path());
        const std::uint16_t after = x87_control();
        const std::uint32_t sse_after = sse_control();
        set_x87_control(host_control);
        ASSERT_NE(module, nullptr);
        FreeLibrary(module);
        EXPECT_EQ(after, c.after) << std::hex << "before 0x" << c.before;
        EXPECT_EQ(sse_after, sse_before);
    }
}

} // namespace
