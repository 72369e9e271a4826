// The DLL's start-up, as the loader runs it on process attach: the loading
// thread leaves LoadLibrary with a 53-bit x87 significand and every other
// control setting (rounding, masks, SSE) as it was.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

unsigned short x87_control()
{
    unsigned short control;
    __asm__ volatile("fnstcw %0" : "=m"(control));
    return control;
}

void set_x87_control(unsigned short control) { __asm__ volatile("fldcw %0" : : "m"(control)); }

unsigned sse_control()
{
    unsigned control;
    __asm__ volatile("stmxcsr %0" : "=m"(control));
    return control;
}

// A private copy of the DLL, so that its process attach runs now even though
// the other tests keep paletrix.dll loaded.
class FreshCopy {
public:
    FreshCopy()
    {
        char exe[MAX_PATH];
        const DWORD length = GetModuleFileNameA(nullptr, exe, MAX_PATH);
        const std::string dir = std::string(exe, length).substr(0, std::string(exe, length).find_last_of("\\/") + 1);
        path_ = dir + "paletrix-startup-copy.dll";
        copied_ = CopyFileA((dir + "paletrix.dll").c_str(), path_.c_str(), FALSE) != 0;
    }
    ~FreshCopy() { DeleteFileA(path_.c_str()); }
    FreshCopy(const FreshCopy &) = delete;
    FreshCopy &operator=(const FreshCopy &) = delete;

    bool copied() const { return copied_; }
    const char *path() const { return path_.c_str(); }

private:
    std::string path_;
    bool copied_ = false;
};

TEST(StartUp, LoadingThreadGetsDoublePrecisionAndNothingElse)
{
    struct Case {
        unsigned short before, after;
    };
    const Case cases[] = {
        {0x037F, 0x027F}, // mingw-w64 host default: 64-bit significand
        {0x007F, 0x027F}, // 24-bit significand
        {0x027F, 0x027F},
        {0x077F, 0x067F}, // round down stays round down
        {0x0F7F, 0x0E7F}, // round toward zero stays toward zero
        {0x1372, 0x1272}, // unmasked exceptions and the infinity bit stay
    };
    FreshCopy copy;
    ASSERT_TRUE(copy.copied());
    const unsigned short host_control = x87_control();
    for (const Case &c : cases) {
        const unsigned sse_before = sse_control();
        set_x87_control(c.before);
        HMODULE module = LoadLibraryA(copy.path());
        const unsigned short after = x87_control();
        const unsigned sse_after = sse_control();
        set_x87_control(host_control);
        ASSERT_NE(module, nullptr);
        FreeLibrary(module);
        EXPECT_EQ(after, c.after) << std::hex << "before 0x" << c.before;
        EXPECT_EQ(sse_after, sse_before);
    }
}

} // namespace
