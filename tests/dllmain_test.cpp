// Each DLL's module entry as the loader calls it, in a process that has not
// loaded the DLL before. Process attach: LoadLibrary gives a module only
// where the entry answers TRUE. Thread attach: a thread started while the
// module is loaded gets the notification, converts, and gets TRUE from the
// entry called again as the loader calls it (the loader ignores that
// answer). Detach, of a thread ending and of FreeLibrary: the loader
// ignores the answer, and the runtime's entry gives its own; what a detach
// can get wrong is a fault, which ends the process before the test's end.
// After FreeLibrary the module is gone.
#include "library_under_test.h"
#include "paletrix_batch.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>

namespace {

using ModuleEntry = BOOL(WINAPI *)(HINSTANCE, DWORD, LPVOID);

ModuleEntry entry_point(HMODULE module)
{
    const auto *base = reinterpret_cast<const unsigned char *>(module);
    const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
    const auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
    const void *address = base + nt->OptionalHeader.AddressOfEntryPoint;
    ModuleEntry entry;
    std::memcpy(&entry, &address, sizeof entry);
    return entry;
}

// One function of each DLL on one colour, {16, 32, 58}: true where it gives
// hsb(217, 185, 58).
bool converts(HMODULE module, bool batch)
{
    const RgbColor in = {16, 32, 58};
    HsbColor out = {};
    if (batch)
        bind_function<ClrRgbToHsbArrayProc>(module, "ClrRgbToHsbArray")(&in, &out, 1);
    else
        bind_function<ClrRgbToHsbProc>(module, "ClrRgbToHsb")(&in, &out);
    return out.hue == 217 && out.saturation == 185 && out.brightness == 58;
}

struct Loaded {
    HMODULE module;
    bool batch;
};

// A thread of the loaded module's life: 1 where it converts and the entry
// answers TRUE to the notifications a thread brings, and to codes the
// loader never sends.
DWORD WINAPI thread_of_the_module(LPVOID parameter)
{
    const Loaded &loaded = *static_cast<const Loaded *>(parameter);
    const ModuleEntry entry = entry_point(loaded.module);
    bool ok = converts(loaded.module, loaded.batch);
    for (DWORD reason : {DWORD{DLL_THREAD_ATTACH}, DWORD{DLL_THREAD_DETACH}, DWORD{4}, DWORD{0x7FFFFFFF}})
        ok = ok && entry(loaded.module, reason, nullptr) == TRUE;
    return ok ? 1 : 0;
}

const struct {
    const char *file;
    bool batch;
} kDlls[] = {{"paletrix.dll", false}, {"paletrix_batch.dll", true}};

TEST(DllMain, EveryNotificationSucceedsForEachDll)
{
    for (const auto &dll : kDlls) {
        SCOPED_TRACE(dll.file);
        ASSERT_EQ(GetModuleHandleA(dll.file), nullptr) << "loaded before the test";
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(::testing::Message() << "round " << round);
            const HMODULE module = LoadLibraryA(dll.file);
            ASSERT_NE(module, nullptr) << "process attach failed, error " << GetLastError();
            Loaded loaded = {module, dll.batch};
            HANDLE threads[4];
            for (HANDLE &thread : threads) {
                thread = CreateThread(nullptr, 0, thread_of_the_module, &loaded, 0, nullptr);
                ASSERT_NE(thread, nullptr);
            }
            // A thread's end (its detach notifications included) signals it.
            EXPECT_EQ(WaitForMultipleObjects(4, threads, TRUE, 60000), WAIT_OBJECT_0);
            for (HANDLE thread : threads) {
                DWORD code = 0;
                EXPECT_TRUE(GetExitCodeThread(thread, &code));
                EXPECT_EQ(code, 1u);
                CloseHandle(thread);
            }
            EXPECT_TRUE(converts(module, dll.batch));
            EXPECT_TRUE(FreeLibrary(module));
            EXPECT_EQ(GetModuleHandleA(dll.file), nullptr) << "still loaded after FreeLibrary";
        }
    }
}

} // namespace
