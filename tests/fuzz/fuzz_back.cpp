// libFuzzer target: arbitrary bytes as the HsbColor, YiqColor and HsiColor
// of the three ways back. Checks, for every input: the output is the same
// whatever the output held before; the HSB way back equals a model of its
// wrap rules in 64-bit arithmetic; YIQ channels are exactly the bytes that
// the channel rule gives their values; HSI follows its special cases.
#include "fuzz_support.h"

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

RgbColor hsb_model(const HsbColor &c)
{
    const std::int64_t v = c.brightness, s = c.saturation;
    std::int64_t h = c.hue;
    if (h == HUE_UNDEFINED || s == 0)
        return rgb(v & 0xFF, v & 0xFF, v & 0xFF);
    if (h > 360)
        h -= 360;
    std::int64_t dividend = (v * s + 127) & 0xFFFFFFFF; // 32-bit two's complement
    if (dividend >= 0x80000000)
        dividend -= 0x100000000;
    const std::int64_t p = (dividend / 255) & 0xFFFF; // truncating division
    const std::int64_t m = (v - p) & 0xFFFF;
    const std::int64_t f = (p * (h % 60) + 30) / 60;
    switch (h / 60) {
    case 1: return rgb(v - f, v, m);
    case 2: return rgb(m, v, m + f);
    case 3: return rgb(m, v - f, v);
    case 4: return rgb(m + f, m, v);
    case 5: return rgb(v, m, v - f);
    default: return rgb(v, m + f, m);
    }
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
    require(same_rgb(converted_twice<RgbColor>(ClrHsbToRgb, hsb), hsb_model(hsb)));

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
