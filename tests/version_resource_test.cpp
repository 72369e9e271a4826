// Each DLL's version resource (paletrix.dll's and paletrix_batch.dll's)
// carries the header's version and names the file and the product.
#include "library_under_test.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

// Runs once per DLL: the fixture loads the module, finds its path on disk and reads its version
// block into one buffer, which the test then queries for the binary fixed part and the named
// strings. A fatal failure in SetUp keeps the test body from running on an unfilled buffer.
struct Module {
    const char *file, *name;
};

class VersionResource : public ::testing::TestWithParam<Module> {
protected:
    void SetUp() override
    {
        load_library(GetParam().file);
        char path[MAX_PATH];
        // GetModuleHandleA finds only modules already in the process, so the load has to come
        // first.
        ASSERT_GT(GetModuleFileNameA(GetModuleHandleA(GetParam().file), path, MAX_PATH), 0u);
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeA(path, &ignored);
        ASSERT_GT(size, 0u) << "no version resource in " << path;
        data_.resize(size);
        ASSERT_TRUE(GetFileVersionInfoA(path, 0, size, data_.data()));
    }

    // The key fixes language and code page, so a string filed under another pair reads as
    // "(missing)", as does an empty one.
    std::string text(const char *name)
    {
        void *value = nullptr;
        UINT length = 0;
        const std::string key = std::string("\\StringFileInfo\\040904B0\\") + name;
        if (!VerQueryValueA(data_.data(), key.c_str(), &value, &length) || length == 0)
            return "(missing)";
        return static_cast<const char *>(value);
    }

    // VerQueryValueA returns pointers into this buffer, so it must keep its size while they are in
    // use.
    std::vector<char> data_;
};

TEST_P(VersionResource, CarriesTheHeadersVersionAndNames)
{
    void *value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(data_.data(), "\\", &value, &length));
    const auto *fixed = static_cast<const VS_FIXEDFILEINFO *>(value);
    // Major fills the high word and minor the low: 1.2 gives 0x00010002.
    EXPECT_EQ(fixed->dwFileVersionMS, static_cast<DWORD>(PALETRIX_VERSION_MAJOR << 16 | PALETRIX_VERSION_MINOR));
    EXPECT_EQ(fixed->dwFileVersionLS, static_cast<DWORD>(PALETRIX_VERSION_PATCH << 16));
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
    EXPECT_EQ(text("FileVersion"), PALETRIX_VERSION);
    EXPECT_EQ(text("ProductVersion"), PALETRIX_VERSION);
    EXPECT_EQ(text("ProductName"), "paletrix");
    EXPECT_EQ(text("OriginalFilename"), GetParam().file);
    EXPECT_EQ(text("InternalName"), GetParam().name);
    EXPECT_NE(text("FileDescription"), "(missing)");
}

// Test names cannot contain a dot, hence name, not file.
INSTANTIATE_TEST_SUITE_P(, VersionResource,
                         ::testing::Values(Module{"paletrix.dll", "paletrix"},
                                           Module{"paletrix_batch.dll", "paletrix_batch"}),
                         [](const ::testing::TestParamInfo<Module> &module) { return std::string(module.param.name); });

} // namespace
