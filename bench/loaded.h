// The libraries as the benchmark hosts load them: through the loader, like
// any host (the tests' loader), plus the empty-call library beside them.
#ifndef PALETRIX_BENCH_LOADED_H
#define PALETRIX_BENCH_LOADED_H

#include "library_under_test.h"
#include "subjects.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

inline LoadedLibraries load_libraries(const char *empty_library_file)
{
    const Paletrix &lib = paletrix();
    void *address = library_symbol(load_library(empty_library_file), "PaletrixEmptyCall");
    if (!address) {
        std::fprintf(stderr, "%s has no PaletrixEmptyCall\n", empty_library_file);
        std::exit(2);
    }
    ClrRgbToHsbProc empty;
    std::memcpy(&empty, &address, sizeof empty);
    return {lib.hsi_to_rgb, lib.hsb_to_rgb, lib.rgb_to_hsi, lib.rgb_to_hsb, lib.rgb_to_yiq, lib.yiq_to_rgb, empty};
}

#endif
