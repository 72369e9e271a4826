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
HMODULE module()
{
    static const HMODULE handle = [] {
        HMODULE h = LoadLibraryA("paletrix.dll");
        if (!h)
            fail("cannot load", "paletrix.dll");
        return h;
    }();
    return handle;
}

void *as_pointer(FARPROC proc)
{
    void *address;
    static_assert(sizeof address == sizeof proc);
    std::memcpy(&address, &proc, sizeof address);
    return address;
}
#else
void *module()
{
    static void *const handle = [] {
        void *h = dlopen(PALETRIX_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!h)
            fail("cannot load", dlerror());
        return h;
    }();
    return handle;
}
#endif

// Binds one function; on Windows the name and the ordinal must lead to the
// same address.
template <typename Proc>
Proc bind(const char *name)
{
    void *address = find_export(name);
    if (!address)
        fail("missing export", name);
#if defined(_WIN32)
    for (int k = 0; k < kExportCount; ++k)
        if (std::strcmp(kExports[k].name, name) == 0 && find_export(kExports[k].ordinal) != address)
            fail("ordinal does not lead to", name);
#endif
    Proc proc;
    static_assert(sizeof proc == sizeof address);
    std::memcpy(&proc, &address, sizeof proc);
    return proc;
}

} // namespace

#if defined(_WIN32)
void *find_export(const char *name) { return as_pointer(GetProcAddress(module(), name)); }

void *find_export(int ordinal)
{
    return as_pointer(GetProcAddress(module(), MAKEINTRESOURCEA(ordinal)));
}
#else
void *find_export(const char *name) { return dlsym(module(), name); }

void *find_export(int) { return nullptr; }
#endif

const Paletrix &paletrix()
{
    static const Paletrix bound = {
        bind<ClrHSIToRgbProc>("ClrHSIToRgb"), bind<ClrHsbToRgbProc>("ClrHsbToRgb"),
        bind<ClrRgbToHSIProc>("ClrRgbToHSI"), bind<ClrRgbToHsbProc>("ClrRgbToHsb"),
        bind<ClrRgbToYIQProc>("ClrRgbToYIQ"), bind<ClrYIQToRgbProc>("ClrYIQToRgb"),
    };
    return bound;
}
