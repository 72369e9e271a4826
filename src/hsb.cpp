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

// Divisions truncate toward zero; the working values are signed 32-bit, or
// unsigned where they cannot be negative.
template <typename Int>
constexpr Int rounded_quotient(Int dividend, Int divisor)
{
    return (dividend + divisor / 2) / divisor;
}

// The low 32 bits of a + b * c, read as two's complement: how a 32-bit
// multiply-add wraps, without signed overflow.
constexpr std::int32_t wrapping_multiply_add(std::uint32_t b, std::uint32_t c, std::uint32_t a)
{
    return static_cast<std::int32_t>(b * c + a);
}

// if_set where flag holds, otherwise otherwise, by a mask.
constexpr std::int32_t pick(bool flag, std::int32_t if_set, std::int32_t otherwise)
{
    return otherwise ^ ((if_set ^ otherwise) & -static_cast<std::int32_t>(flag));
}

} // namespace

extern "C" void PALETRIX_CALL ClrRgbToHsb(const RgbColor *rgb, HsbColor *hsb)
{
    const std::int32_t r = load_field<std::uint8_t>(rgb, offsetof(RgbColor, red));
    const std::int32_t g = load_field<std::uint8_t>(rgb, offsetof(RgbColor, green));
    const std::int32_t b = load_field<std::uint8_t>(rgb, offsetof(RgbColor, blue));

    // Red ranks above blue on a tie; green is the largest only above both.
    const bool blue_above_red = b > r;
    const std::int32_t high = blue_above_red ? b : r, low = blue_above_red ? r : b;
    const bool green_largest = g > high;
    const std::int32_t max = green_largest ? g : high;
    const std::int32_t min = g < low ? g : low;
    const std::int32_t spread = max - min;

    std::uint16_t hue = HUE_UNDEFINED, saturation = 0;
    if (spread != 0) {
        saturation = static_cast<std::uint16_t>(
            rounded_quotient(static_cast<std::uint32_t>(255 * spread), static_cast<std::uint32_t>(max)));

        // The six rows of the hue table come to one per largest channel k
        // (red 0, green 1, blue 2): 120 k plus 60 (next - previous) / spread,
        // the channels taken in the order red, green, blue, red, rounded as
        // floor(x + 1/2) also where the difference is negative; red with
        // blue above green adds 360. The dividend is made non-negative by
        // adding 60 spread, which the offset takes back. Masks, not
        // branches, choose the row: random colours would mispredict them.
        const std::int32_t offset = pick(green_largest, 60, pick(blue_above_red, 180, g < b ? 300 : -60));
        const std::int32_t difference = pick(green_largest, b - r, pick(blue_above_red, r - g, g - b));
        const std::int32_t degrees =
            offset + static_cast<std::int32_t>(rounded_quotient(static_cast<std::uint32_t>(60 * (difference + spread)),
                                                                static_cast<std::uint32_t>(spread)));
        hue = static_cast<std::uint16_t>(degrees > 359 ? 359 : degrees);
    }

    store_field<std::uint16_t>(hsb, offsetof(HsbColor, hue), hue);
    store_field<std::uint16_t>(hsb, offsetof(HsbColor, saturation), saturation);
    store_field<std::uint16_t>(hsb, offsetof(HsbColor, brightness), static_cast<std::uint16_t>(max));
}

extern "C" void PALETRIX_CALL ClrHsbToRgb(const HsbColor *hsb, RgbColor *rgb)
{
    const std::uint32_t hue = load_field<std::uint16_t>(hsb, offsetof(HsbColor, hue));
    const std::uint32_t s = load_field<std::uint16_t>(hsb, offsetof(HsbColor, saturation));
    const std::uint32_t v = load_field<std::uint16_t>(hsb, offsetof(HsbColor, brightness));

    // No branch on the sector, so that random hues cost no mispredictions.
    // A grey gets chroma 0 (saturation 0 gives it by itself), so that every
    // candidate below is the low byte of the brightness. A 16-bit hue
    // divides by 60 with a 32-bit multiplication.
    const std::uint16_t h = static_cast<std::uint16_t>(hue > 360 ? hue - 360 : hue);
    const std::uint32_t sector = h / 60u, remainder = h - 60 * sector;
    const std::uint32_t chroma =
        static_cast<std::uint16_t>(wrapping_multiply_add(v, s, 127) / 255) & (0u - (hue != HUE_UNDEFINED));
    const std::uint32_t ramp = rounded_quotient(chroma * remainder, 60u);
    // Only its low 8 bits reach a channel, so the base's 16-bit truncation
    // never shows.
    const std::uint32_t base = v - chroma;

    // The four values a channel can take, one byte each (a channel keeps
    // the low 8 bits): 0 base, 1 base + ramp, 2 brightness - ramp,
    // 3 brightness. Over the sectors red takes 3 2 0 0 1 3, green the same
    // four sectors later, blue two sectors later: one pattern of 2-bit
    // codes, read from the sector on (sectors from 6 up act as 0).
    const std::uint32_t candidates = (base & 0xFFu) | ((base + ramp) & 0xFFu) << 8 |
                                     ((v - ramp) & 0xFFu) << 16 | v << 24;
    constexpr std::uint32_t kPattern = 3u | 2u << 2 | 0u << 4 | 0u << 6 | 1u << 8 | 3u << 10 |
                                       3u << 12 | 2u << 14 | 0u << 16 | 0u << 18;
    const std::uint32_t codes = kPattern >> (2 * (sector < 6 ? sector : 0));
    const auto channel = [candidates, codes](std::uint32_t sectors_later) {
        return static_cast<std::uint8_t>(candidates >> (8 * ((codes >> (2 * sectors_later)) & 3u)));
    };

    store_field<std::uint8_t>(rgb, offsetof(RgbColor, red), channel(0));
    store_field<std::uint8_t>(rgb, offsetof(RgbColor, green), channel(4));
    store_field<std::uint8_t>(rgb, offsetof(RgbColor, blue), channel(2));
}
