// What the loader sees of the built module: the export directory and the
// imports of paletrix.dll, read from its mapped image, or the dynamic
// symbols of libpaletrix.so, read from its file.
#include "library_under_test.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <elf.h>
#  include <fstream>
#  include <iterator>
#  include <vector>
#endif

namespace {

std::set<std::string> expected_names()
{
    std::set<std::string> names;
    for (int k = 0; k < kExportCount; ++k)
        names.insert(kExports[k].name);
    return names;
}

TEST(Module, EveryExportResolvesByName)
{
    // These expectations let the loop go on, so every missing name is reported before paletrix()
    // below would exit at the first one.
    for (int k = 0; k < kExportCount; ++k)
        EXPECT_NE(find_export(kExports[k].name), nullptr) << kExports[k].name;
    paletrix(); // binds every function, by ordinal too where there are ordinals
    // Lookup is exact and case-sensitive: ClrRgbToHSB must be absent although ClrRgbToHsb is
    // exported, and so must names with a leading underscore or an @ suffix.
    for (const char *absent : {"DllMain", "DllMain@12", "_ClrRgbToHsb", "ClrRgbToHSB", "clrrgbtohsb"})
        EXPECT_EQ(find_export(absent), nullptr) << absent;
}

#if defined(_WIN32)

// Reads the headers of the DLL as the loader mapped it, so an RVA is simply added to the base
// address, with no translation to file offsets. SetUp must succeed before directory() is used,
// since that reads nt_.
class DllImage : public ::testing::Test {
protected:
    void SetUp() override
    {
        base_ = reinterpret_cast<const unsigned char *>(GetModuleHandleA("paletrix.dll"));
        // GetModuleHandleA finds only modules already loaded. When a test of this fixture runs
        // first or alone, paletrix() does the loading and the second query finds the DLL.
        if (!base_) {
            paletrix();
            base_ = reinterpret_cast<const unsigned char *>(GetModuleHandleA("paletrix.dll"));
        }
        ASSERT_NE(base_, nullptr);
        const auto *dos = at<IMAGE_DOS_HEADER>(0);
        // e_lfanew is the offset of the NT headers. The signature is checked before the magic
        // number, which must match the bitness of this build because IMAGE_NT_HEADERS has a
        // different layout for 32 and 64 bits. A failed assertion here keeps the test body from
        // running.
        nt_ = at<IMAGE_NT_HEADERS>(static_cast<DWORD>(dos->e_lfanew));
        ASSERT_EQ(nt_->Signature, IMAGE_NT_SIGNATURE);
        ASSERT_EQ(nt_->OptionalHeader.Magic, IMAGE_NT_OPTIONAL_HDR_MAGIC);
    }

    template <typename T>
    const T *at(DWORD rva) const { return reinterpret_cast<const T *>(base_ + rva); }
    const IMAGE_DATA_DIRECTORY &directory(int index) const
    {
        return nt_->OptionalHeader.DataDirectory[index];
    }

    const unsigned char *base_ = nullptr;
    const IMAGE_NT_HEADERS *nt_ = nullptr;
};

TEST_F(DllImage, ExportDirectoryIsTheFrozenTable)
{
    const IMAGE_DATA_DIRECTORY &dir = directory(IMAGE_DIRECTORY_ENTRY_EXPORT);
    ASSERT_NE(dir.VirtualAddress, 0u);
    const auto *exports = at<IMAGE_EXPORT_DIRECTORY>(dir.VirtualAddress);
    EXPECT_STREQ(at<char>(exports->Name), "paletrix.dll");
    EXPECT_EQ(exports->Base, 1u);

    // Every exported address has a name; no entry is reachable by ordinal alone.
    EXPECT_EQ(exports->NumberOfNames, static_cast<DWORD>(kExportCount));
    const auto *functions = at<DWORD>(exports->AddressOfFunctions);
    // The address table has a slot for each ordinal from the base up, and a gap holds zero.
    // Ordinals 1 and 3 alone would give three slots, two of them used, so only nonzero slots are
    // counted.
    DWORD used_slots = 0;
    for (DWORD k = 0; k < exports->NumberOfFunctions; ++k)
        used_slots += functions[k] != 0;
    EXPECT_EQ(used_slots, static_cast<DWORD>(kExportCount));

    const auto *names = at<DWORD>(exports->AddressOfNames);
    const auto *name_ordinals = at<WORD>(exports->AddressOfNameOrdinals);
    std::set<std::string> seen;
    for (DWORD k = 0; k < exports->NumberOfNames; ++k) {
        const std::string name = at<char>(names[k]);
        // The name-ordinal table holds indexes into the address table, not ordinals. With base 1,
        // index 3 is ordinal 4, the one listed for ClrRgbToHsb; the plain index also picks the
        // address below.
        const int ordinal = static_cast<int>(exports->Base + name_ordinals[k]);
        seen.insert(name);
        bool listed = false;
        for (int e = 0; e < kExportCount; ++e)
            if (name == kExports[e].name) {
                listed = true;
                EXPECT_EQ(ordinal, kExports[e].ordinal) << name;
            }
        EXPECT_TRUE(listed) << "unexpected export " << name;
        // An address inside the export directory would be a forwarder.
        const DWORD rva = functions[name_ordinals[k]];
        EXPECT_FALSE(rva >= dir.VirtualAddress && rva < dir.VirtualAddress + dir.Size) << name;
    }
    // The loop catches unexpected names; this comparison also catches missing ones.
    EXPECT_EQ(seen, expected_names());
}

TEST_F(DllImage, ImportsOnlySystemDlls)
{
    const IMAGE_DATA_DIRECTORY &dir = directory(IMAGE_DIRECTORY_ENTRY_IMPORT);
    ASSERT_NE(dir.VirtualAddress, 0u);
    std::set<std::string> imported;
    // The import table carries no count here; a descriptor whose Name is zero ends it.
    for (const auto *entry = at<IMAGE_IMPORT_DESCRIPTOR>(dir.VirtualAddress); entry->Name; ++entry) {
        std::string name = at<char>(entry->Name);
        // Windows ignores case in DLL names, so KERNEL32.dll must equal kernel32.dll. The cast to
        // unsigned char keeps std::tolower defined for negative char values.
        for (char &ch : name)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        imported.insert(name);
    }
    for (const std::string &name : imported)
        EXPECT_TRUE(name == "kernel32.dll" || name == "msvcrt.dll") << "imports " << name;
    // The loop above would pass on an empty set, so this line makes kernel32.dll required, while
    // msvcrt.dll stays optional.
    EXPECT_EQ(imported.count("kernel32.dll"), 1u);
}

TEST_F(DllImage, HardeningFlags)
{
    const WORD flags = nt_->OptionalHeader.DllCharacteristics;
    EXPECT_TRUE(flags & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE);
    EXPECT_TRUE(flags & IMAGE_DLLCHARACTERISTICS_NX_COMPAT);
#if defined(__i386__)
    // 32-bit only: 64-bit images have table-based exception handling.
    EXPECT_TRUE(flags & IMAGE_DLLCHARACTERISTICS_NO_SEH);
#endif
}

#else

// Names of the defined global symbols in the .dynsym of an ELF file.
std::set<std::string> defined_dynamic_symbols(const char *path)
{
    std::ifstream file(path, std::ios::binary);
    // The extra parentheses round the first iterator stop the line from being parsed as a function
    // declaration. A file that cannot be opened gives an empty image, hence an empty set that
    // fails the comparison in the test.
    const std::vector<char> image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::set<std::string> names;
    if (image.size() < sizeof(Elf64_Ehdr))
        return names;
    const auto *header = reinterpret_cast<const Elf64_Ehdr *>(image.data());
    const auto *sections = reinterpret_cast<const Elf64_Shdr *>(image.data() + header->e_shoff);
    for (int s = 0; s < header->e_shnum; ++s) {
        if (sections[s].sh_type != SHT_DYNSYM)
            continue;
        // The sh_link of a symbol table is the index of its string table, and each st_name is an
        // offset into those strings.
        const char *strings = image.data() + sections[sections[s].sh_link].sh_offset;
        const auto *symbols = reinterpret_cast<const Elf64_Sym *>(image.data() + sections[s].sh_offset);
        const std::size_t count = sections[s].sh_size / sizeof(Elf64_Sym);
        // Entry 0 of an ELF symbol table is the reserved undefined symbol, so counting starts at
        // 1.
        for (std::size_t k = 1; k < count; ++k) {
            const unsigned bind = ELF64_ST_BIND(symbols[k].st_info);
            // SHN_UNDEF marks symbols the library imports. Weak definitions count with the global
            // ones because dlsym can find both.
            if (symbols[k].st_shndx != SHN_UNDEF && (bind == STB_GLOBAL || bind == STB_WEAK))
                names.insert(strings + symbols[k].st_name);
        }
    }
    return names;
}

TEST(SharedObject, DefinesExactlyTheConversionFunctions)
{
    static_assert(sizeof(void *) == 8, "the reader below is for 64-bit ELF");
    // Set equality works both ways: a helper function left visible fails the test just as a
    // missing conversion does.
    EXPECT_EQ(defined_dynamic_symbols(PALETRIX_LIBRARY_PATH), expected_names());
}

#endif

} // namespace
