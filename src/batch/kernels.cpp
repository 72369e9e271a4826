#include "kernels.h"

namespace paletrix::batch {

namespace {

constexpr const Kernel *kKernels[] = {&kPairsKernel, &kScalarKernel};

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
