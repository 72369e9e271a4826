// RGB <-> HSB in integer arithmetic only.
//
// ClrRgbToHsb
//   grey (all channels equal)  -> hue HUE_UNDEFINED, saturation 0
//   computed hue 360           -> stored as 359 (red largest, blue middle,
//                                 blue - green = k >= 1, 120 k <= red - green)
//   red largest, green == blue -> hue 0, never 359
// ClrHsbToRgb (every 16-bit value of every field is accepted)
//   hue HUE_UNDEFINED or saturation 0 -> grey of the low 8 bits of brightness
//   hue > 360                         -> hue - 360, once; sectors >= 6 act as 0
//   brightness * saturation + 127     -> wraps as 32-bit two's complement
//   chroma, base                      -> low 16 bits; channels -> low 8 bits
#include "paletrix.h"
#include "record_io.h"

#include <cstdint>

namespace {

using paletrix::load_field;
using paletrix::store_field;

// The working values are signed 32-bit, divisions truncate toward zero.
constexpr std::int32_t rounded_quotient(std::int32_t dividend, std::int32_t divisor)
{
    return (dividend + divisor / 2) / divisor;
}

// The low 32 bits of a + b * c, read as two's complement: how a 32-bit
// multiply-add wraps, without signed overflow.
constexpr std::int32_t wrapping_multiply_add(std::uint32_t b, std::uint32_t c, std::uint32_t a)
{
    return static_cast<std::int32_t>(b * c + a);
}

enum Channel { kRed, kGreen, kBlue };

} // namespace

extern "C" void PALETRIX_CALL ClrRgbToHsb(const RgbColor *rgb, HsbColor *hsb)
{
    const std::int32_t r = load_field<std::uint8_t>(rgb, offsetof(RgbColor, red));
    const std::int32_t g = load_field<std::uint8_t>(rgb, offsetof(RgbColor, green));
    const std::int32_t b = load_field<std::uint8_t>(rgb, offsetof(RgbColor, blue));

    // Red ranks above blue on a tie; green is the middle whenever it ties.
    Channel largest = kRed, middle = kGreen, smallest = kBlue;
    std::int32_t max = r, min = b;
    if (b > r) {
        largest = kBlue;
        smallest = kRed;
        max = b;
        min = r;
    }
    if (g < min) {
        middle = smallest;
        smallest = kGreen;
        min = g;
    } else if (g > max) {
        middle = largest;
        largest = kGreen;
        max = g;
    }

    const std::int32_t spread = max - min;
    std::uint16_t hue = HUE_UNDEFINED;
    std::uint16_t saturation = 0;
    if (spread != 0) {
        saturation = static_cast<std::uint16_t>(rounded_quotient(255 * spread, max));

        // Each sector starts at its offset; the ramp is the distance into it.
        std::int32_t offset = 0, ramp = 0;
        switch (largest) {
        case kRed:
            if (middle == kGreen) { offset = 0;   ramp = g - b; }
            else                  { offset = 300; ramp = r - b; }
            break;
        case kGreen:
            if (middle == kRed)   { offset = 60;  ramp = g - r; }
            else                  { offset = 120; ramp = b - r; }
            break;
        case kBlue:
            if (middle == kGreen) { offset = 180; ramp = b - g; }
            else                  { offset = 240; ramp = r - g; }
            break;
        }
        const std::int32_t degrees = offset + rounded_quotient(60 * ramp, spread);
        hue = static_cast<std::uint16_t>(degrees > 359 ? 359 : degrees);
    }

    store_field<std::uint16_t>(hsb, offsetof(HsbColor, hue), hue);
    store_field<std::uint16_t>(hsb, offsetof(HsbColor, saturation), saturation);
    store_field<std::uint16_t>(hsb, offsetof(HsbColor, brightness), static_cast<std::uint16_t>(max));
}

extern "C" void PALETRIX_CALL ClrHsbToRgb(const HsbColor *hsb, RgbColor *rgb)
{
    std::int32_t h = load_field<std::uint16_t>(hsb, offsetof(HsbColor, hue));
    const std::int32_t s = load_field<std::uint16_t>(hsb, offsetof(HsbColor, saturation));
    const std::int32_t v = load_field<std::uint16_t>(hsb, offsetof(HsbColor, brightness));

    std::int32_t red, green, blue;
    if (h == HUE_UNDEFINED || s == 0) {
        red = green = blue = v;
    } else {
        if (h > 360)
            h -= 360;
        const std::int32_t sector = h / 60;
        const std::int32_t remainder = h % 60;
        const std::int32_t chroma = static_cast<std::uint16_t>(
            wrapping_multiply_add(static_cast<std::uint32_t>(v), static_cast<std::uint32_t>(s), 127) / 255);
        const std::int32_t base = static_cast<std::uint16_t>(v - chroma);
        const std::int32_t ramp = rounded_quotient(chroma * remainder, 60);
        switch (sector) {
        case 1:  red = v - ramp;    green = v;           blue = base;        break;
        case 2:  red = base;        green = v;           blue = base + ramp; break;
        case 3:  red = base;        green = v - ramp;    blue = v;           break;
        case 4:  red = base + ramp; green = base;        blue = v;           break;
        case 5:  red = v;           green = base;        blue = v - ramp;    break;
        default: red = v;           green = base + ramp; blue = base;        break;
        }
    }

    // Keeping the low 8 bits is the conversion to an unsigned byte.
    store_field<std::uint8_t>(rgb, offsetof(RgbColor, red), static_cast<std::uint8_t>(red));
    store_field<std::uint8_t>(rgb, offsetof(RgbColor, green), static_cast<std::uint8_t>(green));
    store_field<std::uint8_t>(rgb, offsetof(RgbColor, blue), static_cast<std::uint8_t>(blue));
}
