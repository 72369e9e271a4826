// The batch library as the tests call it: the product library loaded as
// hosts load it (dlopen, LoadLibrary), or each kernel of its table forced
// through the same work, from the library's objects linked in.
#ifndef PALETRIX_TESTS_BATCH_UNDER_TEST_H
#define PALETRIX_TESTS_BATCH_UNDER_TEST_H

#include "paletrix_batch.h"

#include <ostream>
#include <string>
#include <vector>

struct PaletrixBatch {
    ClrRgbToHsbArrayProc rgb_to_hsb;
    ClrHsbToRgbArrayProc hsb_to_rgb;
    ClrRgbToYIQArrayProc rgb_to_yiq;
    ClrYIQToRgbArrayProc yiq_to_rgb;
    ClrRgbToHSIArrayProc rgb_to_hsi;
    ClrHSIToRgbArrayProc hsi_to_rgb;
    ClrImageToHsbProc image_to_hsb;
    ClrHsbToImageProc hsb_to_image;
    ClrImageToYIQProc image_to_yiq;
    ClrYIQToImageProc yiq_to_image;
    ClrImageToHSIProc image_to_hsi;
    ClrHSIToImageProc hsi_to_image;
};

// The functions of a loaded batch library (batch_bind.cpp).
PaletrixBatch bind_batch(void *library);

// One way of reaching the functions: the loaded library, or a kernel.
struct BatchVariant {
    std::string name;
    int kernel; // -1: the loaded library; otherwise the kernel's index in the table
};

inline void PrintTo(const BatchVariant &variant, std::ostream *os) { *os << variant.name; }

// The loaded library first, then every kernel of the table.
std::vector<BatchVariant> batch_variants();

// The functions of a variant; false (with the reason) where this processor
// cannot run its kernel. Forcing a kernel holds until the next call.
bool bind_variant(const BatchVariant &variant, PaletrixBatch &functions, std::string &why_not);

// The batch library's file, loaded as hosts load it.
void *batch_library();

// The kernels of the table, by name, and the functions that force one
// (batch_kernels_forced.cpp); false where this processor cannot run it.
std::vector<std::string> kernel_names();
bool force_kernel(int index, PaletrixBatch &functions, std::string &why_not);

#endif
