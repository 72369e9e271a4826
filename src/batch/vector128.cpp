// The 128-bit kernel: HSB four records at a time in 32-bit lanes, YIQ two
// at a time in doubles (SSE2 on every x86 build, NEON on AArch64, scalar
// code where the target has no vectors); HSI as the scalar kernel. In
// WebAssembly, which is built without SIMD128, the HSB lanes would be scalar
// code three times slower than the scalar kernel's, so HSB is that kernel's.
#include "batch/kernels.h"

#include "batch/hsb_lanes.h"
#include "batch/yiq_lanes.h"

namespace paletrix::batch {

namespace {

#if !defined(__wasm__)
void rgb_to_hsb(const RgbColor *rgb, HsbColor *hsb, std::size_t count)
{
    hsb_lanes::rgb_to_hsb_loop<4>(rgb, hsb, count);
}

void hsb_to_rgb(const HsbColor *hsb, RgbColor *rgb, std::size_t count)
{
    hsb_lanes::hsb_to_rgb_loop<4>(hsb, rgb, count);
}
#endif

void rgb_to_yiq(const RgbColor *rgb, YiqColor *yiq, std::size_t count) { yiq_lanes::rgb_to_yiq_loop<2>(rgb, yiq, count); }

void yiq_to_rgb(const YiqColor *yiq, RgbColor *rgb, std::size_t count) { yiq_lanes::yiq_to_rgb_loop<2>(yiq, rgb, count); }

} // namespace

const Kernel kVector128Kernel = {"vector128", everywhere,
#if defined(__wasm__)
                                 kScalarLoops.rgb_to_hsb, kScalarLoops.hsb_to_rgb,
#else
                                 rgb_to_hsb, hsb_to_rgb,
#endif
                                 rgb_to_yiq, yiq_to_rgb, kScalarLoops.rgb_to_hsi, kScalarLoops.hsi_to_rgb};

} // namespace paletrix::batch
