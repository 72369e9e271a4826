/*
 * Loads the conversion library once at run time and hands out a table of its functions, ending the
 * program with exit status 2 when the library or a function to bind is missing. The first use of
 * paletrix() or find_export() loads it through module(), and later uses share that handle. Binding
 * goes by name; plain lookups with find_export() give a null pointer instead of exiting, so tests
 * can ask for absent names.
 */
#include "library_under_test.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <dlfcn.h>
#endif

const ExportEntry kExports[] = {
    {"ClrHSIToRgb", 1}, {"ClrHsbToRgb", 2}, {"ClrRgbToHSI", 3},
    {"ClrRgbToHsb", 4}, {"ClrRgbToYIQ", 5}, {"ClrYIQToRgb", 6},
};
const int kExportCount = sizeof kExports / sizeof kExports[0];

namespace {

[[noreturn]] void fail(const char *what, const char *name)
{
    std::fprintf(stderr, "library under test: %s %s\n", what, name);
    std::exit(2);
}

#if defined(_WIN32)
void *as_pointer(FARPROC proc)
{
    // Copies the bytes because a function pointer has no portable cast to void *; a null result of
    // GetProcAddress stays null here.
    void *address;
    static_assert(sizeof address == sizeof proc);
    std::memcpy(&address, &proc, sizeof address);
    return address;
}

// Windows finds the DLL beside the program; natively the build gives the
// path.
constexpr const char *kLibraryFile = "paletrix.dll";
#else
constexpr const char *kLibraryFile = PALETRIX_LIBRARY_PATH;
#endif

void *module()
{
    // A static local is initialised once even when threads race to the first call, so load_library
    // runs a single time.
    static void *const handle = load_library(kLibraryFile);
    return handle;
}

// Binds one function; on Windows the name and the ordinal must lead to the
// same address.
template <typename Proc>
Proc bind(const char *name)
{
    const Proc proc = bind_function<Proc>(module(), name);
#if defined(_WIN32)
    // An ordinal the DLL lacks gives null, which differs from the name's address and so fails as
    // well.
    for (int k = 0; k < kExportCount; ++k)
        if (std::strcmp(kExports[k].name, name) == 0 && find_export(kExports[k].ordinal) != find_export(name))
            fail("ordinal does not lead to", name);
#endif
    return proc;
}

} // namespace

#if defined(_WIN32)
void *load_library(const char *file)
{
    HMODULE library = LoadLibraryA(file);
    if (!library)
        fail("cannot load", file);
    return library;
}

void *library_symbol(void *library, const char *name)
{
    return as_pointer(GetProcAddress(static_cast<HMODULE>(library), name));
}

void *find_export(int ordinal)
{
    return as_pointer(GetProcAddress(static_cast<HMODULE>(module()), MAKEINTRESOURCEA(ordinal)));
}
#else
void *load_library(const char *file)
{
    // RTLD_NOW makes an unresolved function symbol fail here, not at its first call; RTLD_LOCAL
    // keeps the library's symbols out of later lookups by other libraries.
    void *library = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        fail("cannot load", dlerror());
    return library;
}

void *library_symbol(void *library, const char *name) { return dlsym(library, name); }

void *find_export(int) { return nullptr; }
#endif

void *find_export(const char *name) { return library_symbol(module(), name); }

void missing_function(const char *name) { fail("missing function", name); }

const Paletrix &paletrix()
{
    static const Paletrix bound = {
        bind<ClrHSIToRgbProc>("ClrHSIToRgb"), bind<ClrHsbToRgbProc>("ClrHsbToRgb"),
        bind<ClrRgbToHSIProc>("ClrRgbToHSI"), bind<ClrRgbToHsbProc>("ClrRgbToHsb"),
        bind<ClrRgbToYIQProc>("ClrRgbToYIQ"), bind<ClrYIQToRgbProc>("ClrYIQToRgb"),
    };
    return bound;
}
