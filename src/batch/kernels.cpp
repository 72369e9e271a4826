/*
 * Keeps the kernels in order of preference and picks the first whose available() agrees, so a new
 * kernel's place in the table decides its priority.
 */
#include "batch/kernels.h"

namespace paletrix::batch {

namespace {

constexpr const Kernel *kKernels[] = {
#if defined(__i386__) || defined(__x86_64__)
    &kAvx2Kernel,
#endif
    &kVector128Kernel, &kScalarKernel};

} // namespace

std::span<const Kernel *const> kernels() { return kKernels; }

const Kernel &best_kernel()
{
    for (const Kernel *kernel : kKernels)
        if (kernel->available())
            return *kernel;
    return kScalarKernel;
}

} // namespace paletrix::batch
