// The constants that follow from the generated ones of math_constants.h,
// computed at compile time so that no value is committed twice: narrower
// copies rounded to nearest, and double-doubles.
#ifndef PALETRIX_DERIVED_CONSTANTS_H
#define PALETRIX_DERIVED_CONSTANTS_H

#include "math/double_double.h"
#include "math/fixed_point.h"
#include "math/math_constants.h"
#include "math/rounding.h"

#include <bit>
#include <cstddef>
#include <cstdint>

namespace paletrix::derive {

using fixed::Fixed;

// A C array in a struct, so that a constexpr function can return it.
template <typename Array>
struct Table {
    Array values;
};

// x to a multiple of 2^bit, to nearest (ties to even); false where that
// carries out of the top, leaving x = 0.
template <int N>
constexpr bool round_at(Fixed<N> &x, int bit)
{
    if (bit == 0)
        return true;
    const Fixed<N> kept = fixed::shift_left(fixed::shift_right(x, bit), bit);
    const Fixed<N> dropped = fixed::sub(x, kept);
    const bool odd = ((kept.limb[bit / 64] >> (bit % 64)) & 1) != 0;
    x = kept;
    if (!rounds_up(Direction::kToNearest, odd, fixed::compare(dropped, fixed::power_of_two<N>(bit - 1)),
                   fixed::is_zero(dropped)))
        return true;
    x = fixed::add(kept, fixed::power_of_two<N>(bit));
    return !fixed::is_zero(x);
}

// The top N of x's limbs, to nearest; all ones where that would be 1, as
// the tables hold 1.
template <int N, std::size_t M>
constexpr Fixed<N> top_to_nearest(const std::uint64_t (&limbs)[M])
{
    Fixed<static_cast<int>(M)> x = fixed::from_limbs(limbs);
    if (!round_at(x, 64 * (static_cast<int>(M) - N)))
        return fixed::almost_one<N>();
    return fixed::top_of<N>(x);
}

constexpr double power_of_two_double(int exponent)
{
    return std::bit_cast<double>(static_cast<std::uint64_t>(exponent + 1023) << 52); // normal
}

// x's limbs as an integer, times 2^scale; x has at most 53 significant bits.
template <int N>
constexpr double exact_double(const Fixed<N> &x, int scale)
{
    const int low = 64 * N - 53 - fixed::leading_zeros(x);
    if (low <= 0) // also x = 0
        return static_cast<double>(x.limb[0]) * power_of_two_double(scale);
    return static_cast<double>(fixed::shift_right(x, low).limb[0]) * power_of_two_double(low + scale);
}

// x to 53 significant bits, to nearest; x below 2^(64 N) - 2^(64 N - 54).
template <int N>
constexpr Fixed<N> to_53_bits(Fixed<N> x)
{
    const int low = 64 * N - 53 - fixed::leading_zeros(x);
    if (low > 0)
        round_at(x, low);
    return x;
}

// x times 2^scale as hi + lo: hi to nearest, lo the rest to nearest.
template <std::size_t M>
constexpr dd::DoubleDouble double_double_of(const std::uint64_t (&limbs)[M], int scale)
{
    const Fixed<static_cast<int>(M)> x = fixed::from_limbs(limbs);
    const Fixed<static_cast<int>(M)> hi = to_53_bits(x);
    const bool below = fixed::less(x, hi);
    const double rest = exact_double(to_53_bits(below ? fixed::sub(hi, x) : fixed::sub(x, hi)), scale);
    return {exact_double(hi, scale), below ? -rest : rest};
}

} // namespace paletrix::derive

namespace paletrix::constants {

// pi/4, 128 bits, to nearest, for atan2's octants
inline constexpr auto kQuarterPi128Limbs = derive::top_to_nearest<2>(kQuarterPi);
inline constexpr const auto &kQuarterPi128 = kQuarterPi128Limbs.limb;

// sin and cos of (j/512) pi/2, j = 0..256, 128 bits
inline constexpr auto kSinCosOfStepTable = [] {
    derive::Table<std::uint64_t[257][2][2]> t = {};
    for (std::size_t j = 0; j < 257; ++j)
        for (std::size_t k = 0; k < 2; ++k) {
            const auto v = derive::top_to_nearest<2>(kSinCosOfStep256[j][k]);
            t.values[j][k][0] = v.limb[0];
            t.values[j][k][1] = v.limb[1];
        }
    return t;
}();
inline constexpr const auto &kSinCosOfStep = kSinCosOfStepTable.values;

} // namespace paletrix::constants

#endif
