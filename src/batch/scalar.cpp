// The scalar kernel: each element through the per-record code of the
// single calls (hsb.h, yiq.h), under the state its caller entered. HSI
// elements go through the exported single calls themselves, whose own
// entry finds that state already loaded and writes no control register.
#include "kernels.h"

#include "../hsb.h"
#include "../yiq.h"

namespace paletrix::batch {

namespace {

template <typename In, typename Out, void (*Record)(const In *, Out *)>
void each(const In *in, Out *out, std::size_t count)
{
    for (std::size_t k = 0; k < count; ++k)
        Record(in + k, out + k);
}

void rgb_to_hsi(const RgbColor *rgb, HsiColor *hsi) { ClrRgbToHSI(rgb, hsi); }

void hsi_to_rgb(const HsiColor *hsi, RgbColor *rgb) { ClrHSIToRgb(hsi, rgb); }

bool everywhere() { return true; }

} // namespace

const Kernel kScalarKernel = {
    "scalar",
    everywhere,
    each<RgbColor, HsbColor, hsb::rgb_to_hsb>,
    each<HsbColor, RgbColor, hsb::hsb_to_rgb>,
    each<RgbColor, YiqColor, yiq::rgb_to_yiq>,
    each<YiqColor, RgbColor, yiq::yiq_to_rgb>,
    each<RgbColor, HsiColor, rgb_to_hsi>,
    each<HsiColor, RgbColor, hsi_to_rgb>,
};

} // namespace paletrix::batch
