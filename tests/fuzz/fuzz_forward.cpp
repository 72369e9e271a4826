// libFuzzer target: arbitrary bytes as the RgbColor of the three forward
// conversions. Checks what holds for every colour: the output is the same
// whatever the output held before, and the records' invariants.
#include "fuzz_support.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto in = record_from<RgbColor>(data, size, 0);
    const int r = in.red, g = in.green, b = in.blue;
    const int max = std::max({r, g, b}), min = std::min({r, g, b});
    const bool grey = max == min;

    const auto hsb = converted_twice<HsbColor>(ClrRgbToHsb, in);
    require(hsb.brightness == max);
    require((hsb.saturation == 0) == grey && (hsb.hue == HUE_UNDEFINED) == grey);
    require(grey || (hsb.hue <= 359 && hsb.saturation <= 255));

    const auto yiq = converted_twice<YiqColor>(ClrRgbToYIQ, in);
    require(yiq.y >= 0.0 && yiq.y <= 255.0);
    require(std::fabs(yiq.i) <= 151.72500000000002 && std::fabs(yiq.q) <= 133.11);

    const auto hsi = converted_twice<HsiColor>(ClrRgbToHSI, in);
    require(same_bits(hsi.intensity, ((double(b) + double(r)) + double(g)) / 3.0));
    if (grey) {
        require(std::bit_cast<std::uint64_t>(hsi.hue) == 0xFFF8000000000000u);
        require(same_bits(hsi.saturation, 0.0));
    } else {
        require(hsi.hue > -3.1415926535897932 && hsi.hue <= 3.141592653589793);
        require(hsi.saturation > 0.0 && hsi.saturation < 208.21);
    }
    return 0;
}
