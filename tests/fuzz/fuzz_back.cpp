// libFuzzer target: arbitrary bytes as the HsbColor, YiqColor and HsiColor
// of the three ways back. Checks, for every input: the output is the same
// whatever the output held before; the HSB way back equals a model of its
// wrap rules in 64-bit arithmetic; YIQ channels are exactly the bytes that
// the channel rule gives their values; HSI follows its special cases.
#include "fuzz_support.h"
#include "../hsb_model.h"

#include <cmath>
#include <cstdint>

namespace {

// The channel rule, written independently of the library's.
int byte_of(double v)
{
    if (std::isnan(v) || v <= 0.0)
        return 0;
    if (v >= 255.0)
        return 255;
    return static_cast<int>(std::trunc(v));
}

RgbColor yiq_model(const YiqColor &c)
{
    return rgb(byte_of((c.i * 0.9562 + c.q * 0.621) + c.y), byte_of((c.y - c.i * 0.2717) - c.q * 0.6485),
               byte_of((c.y - c.i * 1.1053) + c.q * 1.702));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto hsb = record_from<HsbColor>(data, size, 0);
    require(same_rgb(converted_twice<RgbColor>(ClrHsbToRgb, hsb), hsb_back_model(hsb)));

    const auto yiq = record_from<YiqColor>(data, size, sizeof(HsbColor));
    require(same_rgb(converted_twice<RgbColor>(ClrYIQToRgb, yiq), yiq_model(yiq)));

    const auto hsi = record_from<HsiColor>(data, size, sizeof(HsbColor) + sizeof(YiqColor));
    const RgbColor back = converted_twice<RgbColor>(ClrHSIToRgb, hsi);
    const int grey = byte_of(hsi.intensity);
    if (std::isnan(hsi.hue) || hsi.hue == 32767.0)
        require(same_rgb(back, rgb(grey, grey, grey)));
    else if (!(std::fabs(hsi.hue) < 9223372036854775808.0) || std::isnan(hsi.saturation) ||
             std::isnan(hsi.intensity))
        require(same_rgb(back, rgb(0, 0, 0)));
    else if (hsi.saturation == 0.0)
        require(same_rgb(back, rgb(grey, grey, grey)));
    return 0;
}
