// The batch library as the tests call it: the product library loaded as
// hosts load it (dlopen, LoadLibrary), or each kernel of its table forced
// through the same work, from the library's objects linked in.
#ifndef PALETRIX_TESTS_BATCH_UNDER_TEST_H
#define PALETRIX_TESTS_BATCH_UNDER_TEST_H

#include "batch/functions.h"
#include "paletrix_batch.h"

#include <ostream>
#include <string>
#include <vector>

// The twelve functions, one field each (batch/functions.h).
#define PALETRIX_ARRAY_FIELD(Name, loop, In, Out) Name##Proc loop;
#define PALETRIX_IMAGE_FIELD(Name, work, loop, Record) Name##Proc work;
struct PaletrixBatch {
    PALETRIX_BATCH_FUNCTIONS(PALETRIX_ARRAY_FIELD, PALETRIX_IMAGE_FIELD, PALETRIX_IMAGE_FIELD)
};
#undef PALETRIX_ARRAY_FIELD
#undef PALETRIX_IMAGE_FIELD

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
