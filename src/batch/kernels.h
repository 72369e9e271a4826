// The batch library's kernels: each converts whole arrays of records under
// the computing state (fp_env.h), which its caller has entered, giving
// every element exactly the single call's bits. A kernel is one file
// defining one Kernel, declared here and listed in kernels.cpp's table.
#ifndef PALETRIX_BATCH_KERNELS_H
#define PALETRIX_BATCH_KERNELS_H

#include "paletrix.h"

#include <cstddef>
#include <span>

namespace paletrix::batch {

template <typename In, typename Out>
using Loop = void (*)(const In *in, Out *out, std::size_t count);

struct Kernel {
    const char *name;
    // Whether this processor runs it.
    bool (*available)();
    Loop<RgbColor, HsbColor> rgb_to_hsb;
    Loop<HsbColor, RgbColor> hsb_to_rgb;
    Loop<RgbColor, YiqColor> rgb_to_yiq;
    Loop<YiqColor, RgbColor> yiq_to_rgb;
    Loop<RgbColor, HsiColor> rgb_to_hsi;
    Loop<HsiColor, RgbColor> hsi_to_rgb;
};

// The per-record code of the single calls, element after element; runs
// everywhere.
extern const Kernel kScalarKernel;

// Every kernel, the fastest first; the last is the scalar one.
std::span<const Kernel *const> kernels();

// The first kernel of the table that this processor runs.
const Kernel &best_kernel();

} // namespace paletrix::batch

#endif
