// RGB <-> HSB in integer arithmetic only: the per-record code of
// ClrRgbToHsb and ClrHsbToRgb, which the batch kernels run too.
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
#ifndef PALETRIX_HSB_H
#define PALETRIX_HSB_H

#include "paletrix.h"
#include "record_io.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace paletrix::hsb {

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

// The two quotients by a channel value d in 1..255 are multiplications by
// a 256-entry table of ceil(scale 2^22 / d), entry 0 being 0, as
// (n * entry + c) >> 22 in 32 bits:
// - the saturation, floor(255 spread / brightness + 1/2), with n = spread
//   and c = 2^21;
// - the hue in half degrees, floor(120 t / spread), with t in 0..2 spread
//   (below).
// An entry exceeds scale 2^22 / d by less than 1, so the product overshoots
// n scale / d by less than n / 2^22 <= 2^-13. Each quotient's fraction
// lies at least 1/510 below the next integer (a multiple of 1/(2d), or of
// 1/d), so the overshoot never reaches it. The products stay below 2^31.
constexpr unsigned kScaleShift = 22;

constexpr std::array<std::uint32_t, 256> reciprocals_times(std::uint32_t scale)
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t d = 1; d < 256; ++d)
        table[d] = ((scale << kScaleShift) + d - 1) / d;
    return table;
}

// The hue table has one row per largest channel k (red 0, green 1, blue
// 2): 120 k + 60 (next - previous) / spread, the channels taken in the
// order red, green, blue, red, rounded as floor(x + 1/2) also where the
// difference is negative; a negative red hue adds 360, and 360 is stored as
// 359.
//
// With t = next - previous + spread in 0..2 spread and w = floor(120 t /
// spread), the hue is 120 k - 60 + floor((w + 1) / 2), computed in half
// degrees as a = 240 k - 120 + w and stored by a table indexed by a modulo
// 1024. For red, w < 120 exactly where blue lies above green: the negative
// half degrees -120..-1 are that row's hues 300..360, kept apart from the
// rest (0..600) by the modulus.
struct HueRow {
    std::uint32_t bias; // (240 k - 120) 2^22 modulo 2^32
    std::uint8_t next;  // offset in RgbColor
};

constexpr std::uint32_t kHalfDegreesModulus = 1024;

constexpr std::uint32_t at_half_degrees(std::int32_t half_degrees)
{
    return static_cast<std::uint32_t>(half_degrees) << kScaleShift;
}

// 240 k - 120: where the row of the largest channel k starts.
constexpr std::int32_t row_half_degrees(std::int32_t k) { return 240 * k - 120; }

constexpr std::uint8_t kRed = offsetof(RgbColor, red), kGreen = offsetof(RgbColor, green),
                       kBlue = offsetof(RgbColor, blue);

// The largest channel's rank (below), chosen so that it is also the offset
// of the channel before it: one value less to look up.
constexpr std::uint32_t kGreenRank = kRed, kBlueRank = kGreen, kRedRank = kBlue;

// A grey has spread 0, so t = w = 0, and takes the red row; its own term
// moves it to half degrees no colour reaches.
constexpr std::int32_t kGreyHalfDegrees = 800;

// The stored hue by the half degrees modulo 1024.
constexpr std::array<std::uint16_t, kHalfDegreesModulus> stored_hues()
{
    std::array<std::uint16_t, kHalfDegreesModulus> table{};
    for (std::int32_t a = row_half_degrees(0); a <= row_half_degrees(2) + 240; ++a) {
        const std::int32_t hue = (a + 1 + 720) / 2 - 360 + (a < 0 ? 360 : 0); // floor((a + 1) / 2)
        table[static_cast<std::uint32_t>(a) % kHalfDegreesModulus] = static_cast<std::uint16_t>(hue > 359 ? 359 : hue);
    }
    table[kGreyHalfDegrees + row_half_degrees(0)] = HUE_UNDEFINED;
    return table;
}

// One object, so that position-independent code finds every table from one
// address. Rows by the largest channel's rank (below).
struct ForwardTables {
    HueRow hue_rows[3];
    std::array<std::uint32_t, 256> scale_255_over_brightness, scale_120_over_spread, grey_term;
    std::array<std::uint16_t, kHalfDegreesModulus> stored_hue;
};

inline constexpr ForwardTables kForward = {
    {{at_half_degrees(row_half_degrees(1)), kBlue},   // green
     {at_half_degrees(row_half_degrees(2)), kRed},    // blue
     {at_half_degrees(row_half_degrees(0)), kGreen}}, // red
    reciprocals_times(255),
    reciprocals_times(120),
    {at_half_degrees(kGreyHalfDegrees)},
    stored_hues(),
};

// The way back: each channel is one of brightness, brightness - ramp,
// base + ramp or base, where base = brightness - chroma; over the sectors
// red takes them in the order brightness, falling, base, base, rising,
// brightness, green the same four sectors later, blue two sectors later
// (sectors from 6 up act as 0). As only the low 8 bits of a channel are
// kept, each is (brightness - c chroma + r ramp) mod 256 with c in {0, 1}
// and r in {-1, 0, 1}, on bytes of the three values. The three channels
// are computed side by side in 10-bit lanes of one 32-bit word, each lane
// offset by 256 so that it stays in 1..766: no lane ever borrows from or
// carries into the next, and each channel is its lane's low byte.
constexpr unsigned kLaneBits = 10;
constexpr std::uint32_t kLanes = 1u | 1u << kLaneBits | 1u << 2 * kLaneBits; // red, green, blue

struct SectorTerms {
    std::uint32_t chroma, ramp; // c and r of each lane, modulo 2^32
};

constexpr std::uint32_t lanes(std::int32_t red, std::int32_t green, std::int32_t blue)
{
    return static_cast<std::uint32_t>(red) + (static_cast<std::uint32_t>(green) << kLaneBits) +
           (static_cast<std::uint32_t>(blue) << 2 * kLaneBits);
}

// brightness (c 0, r 0), falling (0, -1), rising (-1, 1), base (-1, 0).
inline constexpr SectorTerms kSectorTerms[6] = {
    {lanes(0, -1, -1), lanes(0, 1, 0)},  {lanes(0, 0, -1), lanes(-1, 0, 0)},
    {lanes(-1, 0, -1), lanes(0, 0, 1)},  {lanes(-1, 0, 0), lanes(0, -1, 0)},
    {lanes(-1, -1, 0), lanes(1, 0, 0)},  {lanes(0, -1, 0), lanes(0, 0, -1)},
};


// ClrRgbToHsb of one record.
inline void rgb_to_hsb(const RgbColor *rgb, HsbColor *hsb)
{
    const std::uint32_t r = load_field<std::uint8_t>(rgb, offsetof(RgbColor, red));
    const std::uint32_t g = load_field<std::uint8_t>(rgb, offsetof(RgbColor, green));
    const std::uint32_t b = load_field<std::uint8_t>(rgb, offsetof(RgbColor, blue));

    // Each channel as 4 value + rank, so that one maximum finds the largest
    // channel and which it is: red ranks above blue on a tie, and green is
    // the largest only above both.
    const std::uint32_t red_key = 4 * r + kRedRank, green_key = 4 * g + kGreenRank, blue_key = 4 * b + kBlueRank;
    const std::uint32_t red_or_blue_key = red_key > blue_key ? red_key : blue_key;
    const std::uint32_t largest_key = red_or_blue_key > green_key ? red_or_blue_key : green_key;
    const std::uint32_t max = largest_key / 4;
    const std::uint32_t red_or_blue_min = r < b ? r : b;
    const std::uint32_t spread = max - (g < red_or_blue_min ? g : red_or_blue_min);

    // The largest channel's row; the channels after and before it are read
    // again from the record, which nothing has written yet.
    const std::uint32_t rank = largest_key % 4;
    const HueRow row = kForward.hue_rows[rank];
    const std::uint32_t t = load_field<std::uint8_t>(rgb, row.next) + spread - load_field<std::uint8_t>(rgb, rank);
    const std::uint32_t half_degrees =
        (t * kForward.scale_120_over_spread[spread] + kForward.grey_term[spread] + row.bias) >> kScaleShift;
    const std::uint32_t saturation =
        (spread * kForward.scale_255_over_brightness[max] + (1u << (kScaleShift - 1))) >> kScaleShift;

    store_field<std::uint16_t>(hsb, offsetof(HsbColor, hue), kForward.stored_hue[half_degrees]);
    store_field<std::uint16_t>(hsb, offsetof(HsbColor, saturation), static_cast<std::uint16_t>(saturation));
    store_field<std::uint16_t>(hsb, offsetof(HsbColor, brightness), static_cast<std::uint16_t>(max));
}

// ClrHsbToRgb of one record.
inline void hsb_to_rgb(const HsbColor *hsb, RgbColor *rgb)
{
    const std::uint32_t hue = load_field<std::uint16_t>(hsb, offsetof(HsbColor, hue));
    const std::uint32_t s = load_field<std::uint16_t>(hsb, offsetof(HsbColor, saturation));
    const std::uint32_t v = load_field<std::uint16_t>(hsb, offsetof(HsbColor, brightness));

    // No branch on the sector, so that random hues cost no mispredictions.
    // A grey gets chroma 0 (saturation 0 gives it by itself), so that every
    // channel is the low byte of the brightness. A 16-bit hue divides by 60
    // with a 32-bit multiplication.
    const std::uint16_t h = static_cast<std::uint16_t>(hue > 360 ? hue - 360 : hue);
    const std::uint32_t sector = h / 60u, remainder = h - 60 * sector;
    const std::int32_t product = wrapping_multiply_add(v, s, 127);
    // Fields up to 255 never wrap; the unsigned quotient is the same and
    // cheaper there.
    const std::uint32_t quotient = product >= 0 ? static_cast<std::uint32_t>(product) / 255
                                                : static_cast<std::uint32_t>(product / 255);
    const std::uint32_t chroma = hue == HUE_UNDEFINED ? 0 : static_cast<std::uint16_t>(quotient);
    const std::uint32_t ramp = rounded_quotient(chroma * remainder, 60u);
    const SectorTerms &terms = kSectorTerms[sector < 6 ? sector : 0];
    const std::uint32_t channels = ((v & 0xFFu) + 256) * kLanes + (chroma & 0xFFu) * terms.chroma +
                                   (ramp & 0xFFu) * terms.ramp;

    store_field<std::uint8_t>(rgb, offsetof(RgbColor, red), static_cast<std::uint8_t>(channels));
    store_field<std::uint8_t>(rgb, offsetof(RgbColor, green), static_cast<std::uint8_t>(channels >> kLaneBits));
    store_field<std::uint8_t>(rgb, offsetof(RgbColor, blue), static_cast<std::uint8_t>(channels >> 2 * kLaneBits));
}

} // namespace paletrix::hsb

#endif
