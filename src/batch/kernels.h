// The batch library's kernels: each converts whole arrays of records under
// the computing state (fp_env.h), which its caller has entered, giving
// every element exactly the single call's bits. A kernel is one file
// defining one Kernel, declared here and listed in kernels.cpp's table.
// Arrays are at any byte address and never overlap.
#ifndef PALETRIX_BATCH_KERNELS_H
#define PALETRIX_BATCH_KERNELS_H

#include "paletrix.h"

#include "hsb.h"
#include "yiq.h"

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

// A loop of the per-record code of the single calls.
template <typename In, typename Out, void (*Record)(const In *, Out *)>
void each(const In *in, Out *out, std::size_t count)
{
    for (std::size_t k = 0; k < count; ++k)
        Record(in + k, out + k);
}

// HSI records go through the exported single calls themselves, whose own
// entry finds the kernel's state already loaded and writes no control
// register.
inline void rgb_to_hsi(const RgbColor *rgb, HsiColor *hsi) { ClrRgbToHSI(rgb, hsi); }

inline void hsi_to_rgb(const HsiColor *hsi, RgbColor *rgb) { ClrHSIToRgb(hsi, rgb); }

inline bool everywhere() { return true; }

// The per-record code of the single calls (hsb.h, yiq.h, the HSI calls)
// under the state the caller entered, element after element; runs
// everywhere. A kernel starts from it and replaces the loops it does
// faster.
inline constexpr Kernel kScalarLoops = {
    "scalar",
    everywhere,
    each<RgbColor, HsbColor, hsb::rgb_to_hsb>,
    each<HsbColor, RgbColor, hsb::hsb_to_rgb>,
    each<RgbColor, YiqColor, yiq::rgb_to_yiq>,
    each<YiqColor, RgbColor, yiq::yiq_to_rgb>,
    each<RgbColor, HsiColor, rgb_to_hsi>,
    each<HsiColor, RgbColor, hsi_to_rgb>,
};

// kScalarLoops itself.
extern const Kernel kScalarKernel;

// HSB in four 32-bit lanes, YIQ in two doubles (vector128.cpp); runs
// everywhere.
extern const Kernel kVector128Kernel;

#if defined(__i386__) || defined(__x86_64__)
// HSB in eight lanes of AVX2, YIQ in two doubles (avx2.cpp); where the
// processor and the system support AVX2.
extern const Kernel kAvx2Kernel;
#endif

// Every kernel, the fastest first; the last is the scalar one.
std::span<const Kernel *const> kernels();

// The first kernel of the table that this processor runs.
const Kernel &best_kernel();

} // namespace paletrix::batch

#endif
