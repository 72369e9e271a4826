/*
 * Turns a variant into a table of batch functions: the negative index gets a copy of the table
 * bound once from the loaded library, and any other index is passed on to have that kernel forced.
 */
#include "batch_under_test.h"

#include "library_under_test.h"

namespace {

#if defined(_WIN32)
constexpr const char *kBatchFile = "paletrix_batch.dll";
#else
constexpr const char *kBatchFile = PALETRIX_BATCH_LIBRARY_PATH;
#endif

const PaletrixBatch &loaded()
{
    static void *const library = batch_library();
    static const PaletrixBatch bound = bind_batch(library);
    return bound;
}

} // namespace

void *batch_library()
{
    static void *const library = load_library(kBatchFile);
    return library;
}

std::vector<BatchVariant> batch_variants()
{
    std::vector<BatchVariant> variants = {{"library", -1}};
    const std::vector<std::string> names = kernel_names();
    // The position in this list is the index later given to force_kernel, so the names must keep
    // the table's order.
    for (std::size_t k = 0; k < names.size(); ++k)
        variants.push_back({"kernel_" + names[k], static_cast<int>(k)});
    return variants;
}

bool bind_variant(const BatchVariant &variant, PaletrixBatch &functions, std::string &why_not)
{
    if (variant.kernel < 0) {
        functions = loaded();
        return true;
    }
    return force_kernel(variant.kernel, functions, why_not);
}
