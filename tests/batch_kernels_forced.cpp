// Each kernel of the batch library's table through the library's own work
// (its objects linked in): the functions of a variant that forces it.
#include "batch_under_test.h"

#include "batch/batch.h"

namespace {

namespace batch = paletrix::batch;

// Null until force_kernel() first succeeds, so no function below may run before then. It is one
// plain pointer behind every copy of kForced: forcing another kernel also redirects tables handed
// out earlier, and it must be set before threads start calling.
const batch::Kernel *forced = nullptr;

// Each function as the forced kernel's work (batch/functions.h).
#define PALETRIX_ARRAY_FORCED(Name, loop, In, Out) \
    void PALETRIX_CALL loop(const In *in, Out *out, size_t n) { batch::loop##_array(*forced, in, out, n); }
#define PALETRIX_FROM_IMAGE_FORCED(Name, work, loop, Out)                                             \
    void PALETRIX_CALL work(const unsigned char *p, ptrdiff_t s, size_t w, size_t h, int l, Out *out) \
    {                                                                                                 \
        batch::work(*forced, p, s, w, h, l, out);                                                     \
    }
#define PALETRIX_TO_IMAGE_FORCED(Name, work, loop, In)                                                     \
    void PALETRIX_CALL work(const In *in, unsigned char *p, ptrdiff_t s, size_t w, size_t h, int l, int a) \
    {                                                                                                      \
        batch::work(*forced, in, p, s, w, h, l, a);                                                        \
    }
// Each definition takes the name of its field, and kForced initialises its fields by position from
// the same list.
PALETRIX_BATCH_FUNCTIONS(PALETRIX_ARRAY_FORCED, PALETRIX_FROM_IMAGE_FORCED, PALETRIX_TO_IMAGE_FORCED)
#undef PALETRIX_ARRAY_FORCED
#undef PALETRIX_FROM_IMAGE_FORCED
#undef PALETRIX_TO_IMAGE_FORCED

#define PALETRIX_ARRAY_FIELD(Name, loop, In, Out) loop,
#define PALETRIX_IMAGE_FIELD(Name, work, loop, Record) work,
constexpr PaletrixBatch kForced = {
    PALETRIX_BATCH_FUNCTIONS(PALETRIX_ARRAY_FIELD, PALETRIX_IMAGE_FIELD, PALETRIX_IMAGE_FIELD)};
#undef PALETRIX_ARRAY_FIELD
#undef PALETRIX_IMAGE_FIELD

} // namespace

// A name's position here is the index force_kernel() takes, since both walk batch::kernels().
std::vector<std::string> kernel_names()
{
    std::vector<std::string> names;
    for (const batch::Kernel *kernel : batch::kernels())
        names.push_back(kernel->name);
    return names;
}

// The index is not range-checked. On false, functions and the forced kernel stay as they were and
// only why_not is written.
bool force_kernel(int index, PaletrixBatch &functions, std::string &why_not)
{
    const batch::Kernel *kernel = batch::kernels()[static_cast<std::size_t>(index)];
    // Checked before anything changes: a kernel's instructions would trap on a processor without
    // them.
    if (!kernel->available()) {
        why_not = std::string("this processor does not run the ") + kernel->name + " kernel";
        return false;
    }
    forced = kernel;
    functions = kForced;
    return true;
}
