// The DLL's boundary as a Windows host meets it: what resolves, who removes
// the arguments, and loading and unloading with host threads coming and
// going (the module entry's answers: dllmain_test.cpp).
#include "conversions.h"
#include "dll_copy.h"
#include "library_under_test.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

TEST(Boundary, OnlyTheSixOrdinalsResolve)
{
    for (int k = 0; k < kExportCount; ++k)
        EXPECT_EQ(find_export(kExports[k].ordinal), find_export(kExports[k].name)) << kExports[k].name;
    for (int ordinal : {0, 7, 8, 16, 255, 256, 65535})
        EXPECT_EQ(find_export(ordinal), nullptr) << "ordinal " << ordinal;
}

#if defined(__i386__)
// Pushes the two arguments, calls, and reads the stack pointer before
// popping them: a caller-cleans function returns with it 8 bytes below
// where the caller stood.
std::uint32_t stack_drop_across_call(void *function, const void *in, void *out)
{
    std::uint32_t before, after;
    __asm__ volatile(
        "movl %%esp, %[before]\n\t"
        "pushl %[out]\n\t"
        "pushl %[in]\n\t"
        "call *%[function]\n\t"
        "movl %%esp, %[after]\n\t"
        "movl %[before], %%esp"
        : [before] "=&b"(before), [after] "=&S"(after)
        : [function] "a"(function), [in] "c"(in), [out] "d"(out)
        : "edi", "memory", "cc", "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7");
    return before - after;
}

TEST(Boundary, CallerRemovesTheArguments)
{
    for (const Conversion &f : conversions()) {
        unsigned char out[32];
        EXPECT_EQ(stack_drop_across_call(find_export(f.name), f.inputs.front().data(), out), 8u) << f.name;
    }
}
#endif // 64-bit Windows has one calling convention, with no arguments on the stack to remove

TEST(Boundary, LoadsAndUnloadsRepeatedlyWhileThreadsComeAndGo)
{
    DllCopy copy("paletrix-load-copy.dll");
    ASSERT_TRUE(copy.copied());
    for (int round = 0; round < 20; ++round) {
        HMODULE module = LoadLibraryA(copy.path());
        ASSERT_NE(module, nullptr) << "round " << round;
        const auto rgb_to_hsb = bind_function<ClrRgbToHsbProc>(module, "ClrRgbToHsb");

        std::atomic<int> wrong{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([rgb_to_hsb, &wrong] {
                const RgbColor in = {16, 32, 58};
                for (int k = 0; k < 1000; ++k) {
                    HsbColor out;
                    rgb_to_hsb(&in, &out);
                    wrong += out.hue != 217 || out.saturation != 185 || out.brightness != 58;
                }
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        EXPECT_EQ(wrong, 0);
        EXPECT_TRUE(FreeLibrary(module));
        EXPECT_EQ(GetModuleHandleA(copy.path()), nullptr) << "still loaded after round " << round;
    }
}

} // namespace
