// The scalar kernel: the scalar loops of kernels.h as they are.
#include "batch/kernels.h"

namespace paletrix::batch {

const Kernel kScalarKernel = kScalarLoops;

} // namespace paletrix::batch
