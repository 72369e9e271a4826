// The AVX2 kernel (x86 only): HSB eight records at a time, YIQ two, in
// functions compiled for AVX2 by their target attribute (the rest of the
// library stays SSE2), run only where the processor has AVX2, the system
// saves its registers and PALETRIX_DISABLE_CPU_FEATURES leaves it on
// (platform/cpu_features.h).
// HSB's 256-bit vectors never pass between functions: every function that
// takes one is inlined into an AVX2 function, whose ABI is not at issue.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "batch/kernels.h"

#if defined(__i386__) || defined(__x86_64__)

#  include "batch/hsb_lanes.h"
#  include "batch/yiq_lanes.h"

#  include "platform/cpu_features.h"

namespace paletrix::batch {

namespace {

#  define PALETRIX_AVX2 __attribute__((target("avx2")))

PALETRIX_AVX2 void rgb_to_hsb(const RgbColor *rgb, HsbColor *hsb, std::size_t count)
{
    hsb_lanes::rgb_to_hsb_loop<8>(rgb, hsb, count);
}

PALETRIX_AVX2 void hsb_to_rgb(const HsbColor *hsb, RgbColor *rgb, std::size_t count)
{
    hsb_lanes::hsb_to_rgb_loop<8>(hsb, rgb, count);
}

PALETRIX_AVX2 void rgb_to_yiq(const RgbColor *rgb, YiqColor *yiq, std::size_t count)
{
    yiq_lanes::rgb_to_yiq_loop<2>(rgb, yiq, count);
}

PALETRIX_AVX2 void yiq_to_rgb(const YiqColor *yiq, RgbColor *rgb, std::size_t count)
{
    yiq_lanes::yiq_to_rgb_loop<2>(yiq, rgb, count);
}

#  undef PALETRIX_AVX2

bool has_avx2() { return cpu::has(cpu::kAvx2); }

} // namespace

const Kernel kAvx2Kernel = {"avx2", has_avx2, rgb_to_hsb, hsb_to_rgb, rgb_to_yiq, yiq_to_rgb,
                                 kScalarLoops.rgb_to_hsi, kScalarLoops.hsi_to_rgb};

} // namespace paletrix::batch

#endif
