// The scalar kernel: the scalar loops of kernels.h as they are.
#include "kernels.h"

namespace paletrix::batch {

const Kernel kScalarKernel = kScalarLoops;

} // namespace paletrix::batch
