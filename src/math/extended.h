// Values with a 64-bit significand and how they become doubles.
//
// The library's atan2, sine and cosine deliver the exact value rounded to
// a 64-bit significand (unbounded exponent) in the caller's rounding mode;
// these helpers make that rounding from an approximation with a known
// error bound, and round such a value, or its exact product with a double,
// once to double in the same mode, with IEEE overflow and gradual
// underflow. Integer arithmetic only.
#ifndef PALETRIX_EXTENDED_H
#define PALETRIX_EXTENDED_H

#include "math/fixed_point.h"
#include "math/rounding.h"

#include <bit>
#include <cstdint>

namespace paletrix {

// |x| = significand * 2^exponent with significand in [2^52, 2^53), for
// finite non-zero x (subnormals normalised).
struct Decomposed {
    std::uint64_t significand;
    int exponent;
};

inline Decomposed decompose(double x)
{
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & 0x000FFFFFFFFFFFFFu;
    if (biased == 0) {
        const int shift = fixed::leading_zeros(fraction) - 11;
        return {fraction << shift, -1074 - shift};
    }
    return {fraction | (std::uint64_t{1} << 52), biased - 1075};
}

// (-1)^negative * significand * 2^(exponent - 63); significand >= 2^63.
struct Extended {
    std::uint64_t significand;
    int exponent;
    bool negative;
};

// Rounds an approximation to a 64-bit significand. `significand` is
// normalised (top bit set) and stands for significand * 2^(exponent + 1 -
// 64 N); the exact value lies within `error` units of its last limb and
// is never a rounding boundary itself. Returns whether that interval is
// free of boundaries of `mode`, that is whether `out` is the exact value's
// rounding and not only the approximation's.
template <int N>
inline bool round_to_extended(const fixed::Fixed<N> &significand, int exponent, bool negative,
                              std::uint64_t error, Rounding mode, Extended &out)
{
    static_assert(N >= 2);
    // The bits below the 64 kept, against the boundary they must not
    // reach: half of the last kept unit to nearest, zero otherwise.
    fixed::Fixed<N - 1> rest;
    for (int k = 0; k < N - 1; ++k)
        rest.limb[k] = significand.limb[k];
    fixed::Fixed<N - 1> margin = {};
    margin.limb[0] = error;
    bool up, decided;
    if (mode == Rounding::kToNearest) {
        const fixed::Fixed<N - 1> half = fixed::power_of_two<N - 1>(64 * (N - 1) - 1);
        up = !fixed::less(rest, half);
        decided = fixed::less(margin, up ? fixed::sub(rest, half) : fixed::sub(half, rest));
    } else {
        up = rounds_magnitude_up(mode, negative) && !fixed::is_zero(rest);
        const fixed::Fixed<N - 1> to_top = fixed::sub(fixed::Fixed<N - 1>{}, rest); // 2^(64 (N-1)) - rest
        decided = fixed::less(margin, rest) && fixed::less(margin, to_top);
    }
    out = {significand.limb[N - 1], exponent, negative};
    if (up && ++out.significand == 0) {
        out.significand = std::uint64_t{1} << 63;
        ++out.exponent;
    }
    return decided;
}

// Normalises an approximation of N limbs, value = magnitude * 2^lsb_exponent
// within `error` of its last unit, and rounds it as above.
template <int N>
inline bool round_fixed_to_extended(const fixed::Fixed<N> &magnitude, int lsb_exponent, bool negative,
                                    std::uint64_t error, Rounding mode, Extended &out)
{
    const int shift = fixed::leading_zeros(magnitude);
    return round_to_extended(fixed::shift_left(magnitude, shift), lsb_exponent - shift + 64 * N - 1, negative,
                             error << shift, mode, out);
}

double to_double(const Extended &x, Rounding mode);

// x * scale, the exact product rounded once to double in `mode`.
double scaled_to_double(const Extended &x, double scale, Rounding mode);

} // namespace paletrix

#endif
