// YIQ both ways two records at a time, each lane of a vector of two
// doubles one record, through the same templates as the scalar code
// (yiq.h), so that every lane performs the scalar operations in their order
// and rounds in the caller's mode as the scalar ones do (MXCSR on x86, FPCR
// on AArch64; the computing state has entered it). An odd last record goes
// through the scalar code. Inlined into each kernel's loop.
#ifndef PALETRIX_BATCH_YIQ_PAIRS_H
#define PALETRIX_BATCH_YIQ_PAIRS_H

#include "paletrix.h"

#include "../yiq.h"

#include <cstddef>
#include <cstdint>

namespace paletrix::batch::yiq_pairs {

using Pair = yiq::DoublePair;
using IntPair = std::int32_t __attribute__((vector_size(8)));

// Two records' worth of a field, unaligned.
[[gnu::always_inline]] inline Pair load_pair(const void *at)
{
    Pair v;
    __builtin_memcpy(&v, at, sizeof v);
    return v;
}

[[gnu::always_inline]] inline void store_pair(void *at, Pair v) { __builtin_memcpy(at, &v, sizeof v); }

// Two records' channel at offset `field`, as doubles (exact).
[[gnu::always_inline]] inline Pair channel_pair(const unsigned char *bytes, std::size_t field)
{
    return Pair{static_cast<double>(bytes[field]), static_cast<double>(bytes[sizeof(RgbColor) + field])};
}

[[gnu::always_inline]] inline void rgb_to_yiq_loop(const RgbColor *rgb, YiqColor *yiq, std::size_t count)
{
    static_assert(sizeof(YiqColor) == 3 * sizeof(double));
    std::size_t k = 0;
    for (; k + 2 <= count; k += 2) {
        const auto *bytes = reinterpret_cast<const unsigned char *>(rgb + k);
        const Pair red = channel_pair(bytes, offsetof(RgbColor, red));
        const Pair green = channel_pair(bytes, offsetof(RgbColor, green));
        const Pair blue = channel_pair(bytes, offsetof(RgbColor, blue));
        const Pair y = yiq::luma_of(red * yiq::kLumaRed, green * yiq::kLumaGreen, blue * yiq::kLumaBlue);
        const Pair i =
            yiq::in_phase_of(red * yiq::kInPhaseRed, green * yiq::kInPhaseGreen, blue * yiq::kInPhaseBlue);
        const Pair q = yiq::quadrature_of(red * yiq::kQuadratureRed, green * yiq::kQuadratureGreen,
                                          blue * yiq::kQuadratureBlue);
        // Two records are y0 i0 | q0 y1 | i1 q1.
        auto *out = reinterpret_cast<unsigned char *>(yiq + k);
        store_pair(out, __builtin_shufflevector(y, i, 0, 2));
        store_pair(out + sizeof(Pair), __builtin_shufflevector(q, y, 0, 3));
        store_pair(out + 2 * sizeof(Pair), __builtin_shufflevector(i, q, 1, 3));
    }
    if (k < count)
        yiq::rgb_to_yiq(rgb + k, yiq + k);
}

// ChannelToByte lane by lane: 0 for NaN and from 0 down, 255 from 255 up,
// else truncated (in the forms of x86's maxpd and minpd).
[[gnu::always_inline]] inline IntPair channel_bytes(Pair v)
{
    const Pair top = {255.0, 255.0}, zero = {0.0, 0.0};
    const Pair above_zero = v > zero ? v : zero;
    return __builtin_convertvector(above_zero < top ? above_zero : top, IntPair);
}

[[gnu::always_inline]] inline void yiq_to_rgb_loop(const YiqColor *yiq, RgbColor *rgb, std::size_t count)
{
    std::size_t k = 0;
    for (; k + 2 <= count; k += 2) {
        const auto *in = reinterpret_cast<const unsigned char *>(yiq + k);
        const Pair first = load_pair(in), second = load_pair(in + sizeof(Pair)),
                   third = load_pair(in + 2 * sizeof(Pair));
        const Pair y = __builtin_shufflevector(first, second, 0, 3);
        const Pair i = __builtin_shufflevector(first, third, 1, 2);
        const Pair q = __builtin_shufflevector(second, third, 0, 3);
        const IntPair red = channel_bytes(yiq::red_of(y, i, q));
        const IntPair green = channel_bytes(yiq::green_of(y, i, q));
        const IntPair blue = channel_bytes(yiq::blue_of(y, i, q));
        // Both records' bytes in one word: six bytes, red first.
        const IntPair channels = red | green << 8 | blue << 16;
        const std::uint64_t bytes = static_cast<std::uint32_t>(channels[0]) |
                                    static_cast<std::uint64_t>(static_cast<std::uint32_t>(channels[1])) << 24;
        __builtin_memcpy(rgb + k, &bytes, 2 * sizeof(RgbColor));
    }
    if (k < count)
        yiq::yiq_to_rgb(yiq + k, rgb + k);
}

} // namespace paletrix::batch::yiq_pairs

#endif
