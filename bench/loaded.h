// The libraries as the benchmark hosts load them: through the loader, like
// any host (the tests' loader), paletrix and the floor library beside it.
#ifndef PALETRIX_BENCH_LOADED_H
#define PALETRIX_BENCH_LOADED_H

#include "library_under_test.h"
#include "subjects.h"

#include <type_traits>

inline LoadedLibraries load_libraries(const char *floor_library_file)
{
    LoadedLibraries loaded = {paletrix(), {}, {}, {}, {}, {}, {}, {}, {}, {}, {}};
    void *floors = load_library(floor_library_file);
    const auto bind = [floors](auto &proc, const char *name) {
        proc = bind_function<std::remove_reference_t<decltype(proc)>>(floors, name);
    };
    bind(loaded.empty, "FloorEmptyCall");
    bind(loaded.floor_rgb_to_hsv, "FloorRgbToHsv");
    bind(loaded.floor_hsv_to_rgb, "FloorHsvToRgb");
    bind(loaded.floor_matrix_forward, "FloorMatrixForward");
    bind(loaded.floor_matrix_back, "FloorMatrixBack");
    bind(loaded.floor_fpatan, "FloorFpatan");
    bind(loaded.floor_fsincos, "FloorFsincos");
    bind(loaded.part_atan2, "PartAtan2");
    bind(loaded.part_scaled_sincos, "PartScaledSinCos");
    bind(loaded.part_fast_scaled_sincos, "PartFastScaledSinCos");
    return loaded;
}

#endif
