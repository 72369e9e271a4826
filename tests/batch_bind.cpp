/*
 * Builds a PaletrixBatch from a loaded library with one bind_function call per list entry, keyed
 * by its stringized name, in field order.
 */
#include "batch_under_test.h"

#include "library_under_test.h"

PaletrixBatch bind_batch(void *library)
{
#define PALETRIX_ARRAY_BIND(Name, loop, In, Out) bind_function<Name##Proc>(library, #Name),
#define PALETRIX_IMAGE_BIND(Name, work, loop, Record) bind_function<Name##Proc>(library, #Name),
    return {PALETRIX_BATCH_FUNCTIONS(PALETRIX_ARRAY_BIND, PALETRIX_IMAGE_BIND, PALETRIX_IMAGE_BIND)};
#undef PALETRIX_ARRAY_BIND
#undef PALETRIX_IMAGE_BIND
}
