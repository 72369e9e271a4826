// The batch library's work with a given kernel: what its exports do with
// best_kernel(), and what the tests run with each kernel of the table.
#ifndef PALETRIX_BATCH_BATCH_H
#define PALETRIX_BATCH_BATCH_H

#include "batch/functions.h"
#include "batch/kernels.h"
#include "paletrix_batch.h"

#include <cstddef>

namespace paletrix::batch {

// Each function of functions.h with the kernel to run: rgb_to_hsb_array,
// image_to_hsb, hsb_to_image and so on.
#define PALETRIX_ARRAY_WORK(Name, loop, In, Out) \
    void loop##_array(const Kernel &kernel, const In *in, Out *out, std::size_t count);
#define PALETRIX_FROM_IMAGE_WORK(Name, work, loop, Out)                                                    \
    void work(const Kernel &kernel, const unsigned char *pixels, std::ptrdiff_t stride, std::size_t width, \
              std::size_t height, int layout, Out *out);
#define PALETRIX_TO_IMAGE_WORK(Name, work, loop, In)                                                               \
    void work(const Kernel &kernel, const In *in, unsigned char *pixels, std::ptrdiff_t stride, std::size_t width, \
              std::size_t height, int layout, int alpha);
PALETRIX_BATCH_FUNCTIONS(PALETRIX_ARRAY_WORK, PALETRIX_FROM_IMAGE_WORK, PALETRIX_TO_IMAGE_WORK)
#undef PALETRIX_ARRAY_WORK
#undef PALETRIX_FROM_IMAGE_WORK
#undef PALETRIX_TO_IMAGE_WORK

} // namespace paletrix::batch

#endif
