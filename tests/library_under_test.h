// The library as a host sees it: loaded at run time, every function bound
// through the loader (dlopen/dlsym natively, LoadLibrary/GetProcAddress on
// Windows), never linked.
#ifndef PALETRIX_TESTS_LIBRARY_UNDER_TEST_H
#define PALETRIX_TESTS_LIBRARY_UNDER_TEST_H

#include "paletrix.h"

#include <cstring>

struct Paletrix {
    ClrHSIToRgbProc hsi_to_rgb;
    ClrHsbToRgbProc hsb_to_rgb;
    ClrRgbToHSIProc rgb_to_hsi;
    ClrRgbToHsbProc rgb_to_hsb;
    ClrRgbToYIQProc rgb_to_yiq;
    ClrYIQToRgbProc yiq_to_rgb;
};

// The exports every build must carry; the ordinal is Windows-only.
struct ExportEntry {
    const char *name;
    int ordinal;
};
extern const ExportEntry kExports[];
extern const int kExportCount;

// The loaded library, bound once; a test fails (and the run stops) if the
// library or one of its functions cannot be found.
const Paletrix &paletrix();

// Loads any library as hosts do (on Windows by file name, beside the
// program); exits with a message where it cannot.
void *load_library(const char *file);
void *library_symbol(void *library, const char *name);

// Reports a library that lacks a function, and exits.
[[noreturn]] void missing_function(const char *name);

// The function `name` of a loaded library, as a pointer of type Proc; exits
// with a message where the library lacks it.
template <typename Proc>
Proc bind_function(void *library, const char *name)
{
    void *address = library_symbol(library, name);
    if (!address)
        missing_function(name);
    Proc proc;
    static_assert(sizeof proc == sizeof address);
    std::memcpy(&proc, &address, sizeof proc);
    return proc;
}

// Looks a name or an ordinal up in the loaded library: nullptr if absent.
void *find_export(const char *name);
void *find_export(int ordinal);

#endif
