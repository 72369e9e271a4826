// The libraries as the benchmark hosts load them: through the loader, like
// any host (the tests' loader), paletrix and the floor library beside it.
#ifndef PALETRIX_BENCH_LOADED_H
#define PALETRIX_BENCH_LOADED_H

#include "library_under_test.h"
#include "subjects.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

template <typename Proc>
void bind_floor(void *library, const char *name, Proc &proc)
{
    void *address = library_symbol(library, name);
    if (!address) {
        std::fprintf(stderr, "the floor library has no %s\n", name);
        std::exit(2);
    }
    std::memcpy(&proc, &address, sizeof proc);
}

inline LoadedLibraries load_libraries(const char *floor_library_file)
{
    LoadedLibraries loaded = {paletrix(), {}, {}, {}, {}, {}, {}, {}};
    void *floors = load_library(floor_library_file);
    bind_floor(floors, "FloorEmptyCall", loaded.empty);
    bind_floor(floors, "FloorRgbToHsv", loaded.floor_rgb_to_hsv);
    bind_floor(floors, "FloorHsvToRgb", loaded.floor_hsv_to_rgb);
    bind_floor(floors, "FloorMatrixForward", loaded.floor_matrix_forward);
    bind_floor(floors, "FloorMatrixBack", loaded.floor_matrix_back);
    bind_floor(floors, "FloorFpatan", loaded.floor_fpatan);
    bind_floor(floors, "FloorFsincos", loaded.floor_fsincos);
    return loaded;
}

#endif
