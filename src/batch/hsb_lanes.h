// HSB both ways on N records at a time, one record per 32-bit lane, in the
// compiler's generic vectors: SSE2 or AVX2 on x86 (the caller's target),
// NEON on AArch64. Every function is inlined into its kernel's loop, which
// gives it that kernel's instruction set.
//
// The hue's, the saturation's and the sector's quotients are float
// divisions, exact here in every rounding mode: numerator and divisor are
// integers below 2^24 (exact as floats), the quotients lie below 2^11, so
// a float's error is below 2^-12, while a quotient that is not an integer
// lies at least 1/510 from the next one (a multiple of 1 / divisor with
// divisor <= 510); truncation then gives the floor. No divisor is zero (no
// flag beyond inexact is raised). The way back's chroma and ramp take
// shifts and a multiplication, exact over their ranges.
#ifndef PALETRIX_BATCH_HSB_LANES_H
#define PALETRIX_BATCH_HSB_LANES_H

#include "paletrix.h"

#include "hsb.h"

#include <cstddef>
#include <cstdint>

namespace paletrix::batch::hsb_lanes {

// (GCC takes vector_size only on a type that depends on no parameter.)
template <int N>
struct Lanes;

template <>
struct Lanes<4> {
    typedef std::int32_t Int __attribute__((vector_size(16)));
    typedef float Float __attribute__((vector_size(16)));
    typedef std::uint32_t Unsigned __attribute__((vector_size(16)));
    typedef std::uint64_t Wide __attribute__((vector_size(32)));
};

template <>
struct Lanes<8> {
    typedef std::int32_t Int __attribute__((vector_size(32)));
    typedef float Float __attribute__((vector_size(32)));
    typedef std::uint32_t Unsigned __attribute__((vector_size(32)));
    typedef std::uint64_t Wide __attribute__((vector_size(64)));
};

#define PALETRIX_LANES [[gnu::always_inline]] inline

constexpr std::int32_t kUndefinedHue = HUE_UNDEFINED;

template <int N, typename Int = typename Lanes<N>::Int>
PALETRIX_LANES Int quotient(Int numerator, Int divisor)
{
    using Float = typename Lanes<N>::Float;
    return __builtin_convertvector(__builtin_convertvector(numerator, Float) / __builtin_convertvector(divisor, Float),
                                   Int);
}

template <typename Int>
PALETRIX_LANES Int larger(Int a, Int b)
{
    return a > b ? a : b;
}

template <typename Int>
PALETRIX_LANES Int smaller(Int a, Int b)
{
    return a < b ? a : b;
}

// Little-endian loads and stores of lanes' words at a byte address.
template <typename Word>
PALETRIX_LANES Word load(const unsigned char *at)
{
    Word w;
    __builtin_memcpy(&w, at, sizeof w);
    return w;
}

template <typename Word>
PALETRIX_LANES void store(unsigned char *at, Word w)
{
    __builtin_memcpy(at, &w, sizeof w);
}

// Lane k: the 32-bit word at bytes + k * step.
template <int N>
PALETRIX_LANES typename Lanes<N>::Int gather(const unsigned char *bytes, std::size_t step)
{
    typename Lanes<N>::Int v;
    for (int k = 0; k < N; ++k)
        v[k] = static_cast<std::int32_t>(load<std::uint32_t>(bytes + static_cast<std::size_t>(k) * step));
    return v;
}

// N records; each lane reads a byte past its record, and each but the last
// writes two bytes past its own into the next one's, which the next lane
// then writes: the caller keeps one more record after the N.
template <int N>
PALETRIX_LANES void rgb_to_hsb(const RgbColor *rgb, HsbColor *hsb)
{
    using Int = typename Lanes<N>::Int;
    const Int word = gather<N>(reinterpret_cast<const unsigned char *>(rgb), sizeof(RgbColor));
    const Int r = word & 0xFF, g = (word >> 8) & 0xFF, b = (word >> 16) & 0xFF;
    const Int max = larger(larger(r, g), b);
    const Int spread = max - smaller(smaller(r, g), b);
    const Int grey = spread == 0;

    // The largest channel as the scalar code ranks ties: red, then blue,
    // then green. Each row's next - previous and its 240 k - 120.
    const Int red = (r >= g) & (r >= b), blue = ~red & (b >= g);
    const Int difference = red ? g - b : blue ? r - g : b - r;
    const Int row = red ? Int{} - 120 : blue ? Int{} + 360 : Int{} + 120;
    const Int half_degrees = row + quotient<N>((difference + spread) * 120, spread - grey);
    Int hue = (half_degrees + 1) >> 1; // floor((a + 1) / 2)
    hue = half_degrees < 0 ? hue + 360 : hue;
    hue = grey ? Int{} + kUndefinedHue : smaller(hue, Int{} + 359);
    const Int saturation = quotient<N>(spread * 510 + max, max * 2 - (max == 0));

    auto *out = reinterpret_cast<unsigned char *>(hsb);
    // Each record's three fields in one 64-bit word, stored whole.
    using Unsigned = typename Lanes<N>::Unsigned;
    using Wide = typename Lanes<N>::Wide;
    const Wide fields = __builtin_convertvector(__builtin_convertvector(hue | saturation << 16, Unsigned), Wide) |
                        __builtin_convertvector(__builtin_convertvector(max, Unsigned), Wide) << 32;
    for (int k = 0; k < N; ++k)
        store(out + static_cast<std::size_t>(k) * sizeof(HsbColor), static_cast<std::uint64_t>(fields[k]));
}

// N records of fields up to 255 (false, writing nothing, where one has a
// larger saturation or brightness). Each lane reads two bytes past its
// record and writes up to four past the N records: the caller keeps two
// more records after the N, on both sides.
template <int N>
PALETRIX_LANES bool hsb_to_rgb(const HsbColor *hsb, RgbColor *rgb)
{
    using Int = typename Lanes<N>::Int;
    const auto *in = reinterpret_cast<const unsigned char *>(hsb);
    Int hue_and_saturation, brightness_and_next;
    if constexpr (N == 8) {
        // Two records to each 16 bytes loaded, 16 bytes a step, and a byte
        // shuffle within each 128-bit half to the lanes: records 0 to 3 in
        // the low half, 4 to 7 in the high one. The last load reaches four
        // bytes past the eight records.
        typedef unsigned char Half __attribute__((vector_size(16)));
        typedef unsigned char Bytes __attribute__((vector_size(32)));
        const auto both = [in](std::size_t low, std::size_t high) {
            return __builtin_shufflevector(load<Half>(in + low), load<Half>(in + high), 0, 1, 2, 3, 4, 5, 6, 7, 8, 9,
                                           10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27,
                                           28, 29, 30, 31);
        };
        const Bytes first = both(0, 4 * sizeof(HsbColor)), second = both(2 * sizeof(HsbColor), 6 * sizeof(HsbColor));
        const Bytes fields = __builtin_shufflevector(first, second, 0, 1, 2, 3, 6, 7, 8, 9, 32, 33, 34, 35, 38, 39, 40,
                                                     41, 16, 17, 18, 19, 22, 23, 24, 25, 48, 49, 50, 51, 54, 55, 56, 57);
        const Bytes brightness = __builtin_shufflevector(first, second, 4, 5, 6, 7, 10, 11, 12, 13, 36, 37, 38, 39, 42,
                                                         43, 44, 45, 20, 21, 22, 23, 26, 27, 28, 29, 52, 53, 54, 55,
                                                         58, 59, 60, 61);
        __builtin_memcpy(&hue_and_saturation, &fields, sizeof fields);
        __builtin_memcpy(&brightness_and_next, &brightness, sizeof brightness);
    } else {
        hue_and_saturation = gather<N>(in, sizeof(HsbColor));
        brightness_and_next = gather<N>(in + offsetof(HsbColor, brightness), sizeof(HsbColor));
    }
    const Int hue = hue_and_saturation & 0xFFFF, s = (hue_and_saturation >> 16) & 0xFFFF,
              v = brightness_and_next & 0xFFFF;
    const Int unusual = (s | v) > 255;
    bool any_unusual = false;
    for (int k = 0; k < N; ++k)
        any_unusual |= unusual[k] != 0;
    if (any_unusual)
        return false;

    const Int h = hue > 360 ? hue - 360 : hue;
    Int sector = quotient<N>(h, Int{} + 60);
    const Int remainder = h - sector * 60;
    sector = sector < 6 ? sector : Int{};
    // x / 255 for x up to 65152 and x / 60 for x up to 15075 without a
    // division, exact over those ranges (as the exhaustive tests show).
    const Int product = v * s + 127;
    const Int chroma = hue == kUndefinedHue ? Int{} : (product + 1 + (product >> 8)) >> 8;
    const Int ramp = ((chroma * remainder + 30) * 17477) >> 20;

    // The four values a channel takes (hsb.h), by sector: red brightness,
    // falling, base, base, rising, brightness; green and blue the same
    // four and two sectors later.
    const Int base = v - chroma, falling = v - ramp, rising = base + ramp;
    const Int s1 = sector == 1, s2 = sector == 2, s3 = sector == 3, s4 = sector == 4, s5 = sector == 5;
    const Int red = s1 ? falling : (s2 | s3) ? base : s4 ? rising : v;
    const Int green = (s1 | s2) ? v : s3 ? falling : (s4 | s5) ? base : rising;
    const Int blue = (s3 | s4) ? v : s5 ? falling : s2 ? rising : base;
    const Int channels = (red & 0xFF) | (green & 0xFF) << 8 | (blue & 0xFF) << 16;

    auto *out = reinterpret_cast<unsigned char *>(rgb);
    if constexpr (N == 8) {
        // Each half's four records packed into its low 12 bytes (a byte
        // shuffle within each 128-bit half), stored as 16 bytes: the second
        // store overwrites the first one's spare bytes, and its own reach
        // four bytes past the eight records.
        typedef unsigned char Bytes __attribute__((vector_size(32)));
        Bytes bytes;
        __builtin_memcpy(&bytes, &channels, sizeof bytes);
        const Bytes packed = __builtin_shufflevector(bytes, bytes, 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 0, 0, 0, 0,
                                                     16, 17, 18, 20, 21, 22, 24, 25, 26, 28, 29, 30, 16, 16, 16, 16);
        store(out, __builtin_shufflevector(packed, packed, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
        store(out + 4 * sizeof(RgbColor),
              __builtin_shufflevector(packed, packed, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31));
    } else {
        for (int k = 0; k < N; ++k)
            store(out + static_cast<std::size_t>(k) * sizeof(RgbColor), static_cast<std::uint32_t>(channels[k]));
    }
    return true;
}

#undef PALETRIX_LANES

// The loops: N records at a time while the records after them that the
// lanes reach follow, the rest (and a group with unusual fields) through the
// scalar code.
template <int N>
[[gnu::always_inline]] inline void rgb_to_hsb_loop(const RgbColor *rgb, HsbColor *hsb, std::size_t count)
{
    std::size_t k = 0;
    for (; k + N < count; k += N)
        rgb_to_hsb<N>(rgb + k, hsb + k);
    for (; k < count; ++k)
        hsb::rgb_to_hsb(rgb + k, hsb + k);
}

template <int N>
[[gnu::always_inline]] inline void hsb_to_rgb_loop(const HsbColor *hsb, RgbColor *rgb, std::size_t count)
{
    std::size_t k = 0;
    for (; k + N + 1 < count; k += N)
        if (!hsb_to_rgb<N>(hsb + k, rgb + k))
            for (std::size_t j = k; j < k + N; ++j)
                hsb::hsb_to_rgb(hsb + j, rgb + j);
    for (; k < count; ++k)
        hsb::hsb_to_rgb(hsb + k, rgb + k);
}

} // namespace paletrix::batch::hsb_lanes

#endif
