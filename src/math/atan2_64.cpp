// atan2(u, w) rounded to a 64-bit significand in the caller's mode: the
// hue's accurate path, where the double-double fast path (atan2_fast.h)
// leaves the rounding open.
//
// Special cases (the caller's): u = +-0 with w = +-0 or w > 0.
// Here:
//   w = +-0              +-pi/2, with the sign of u
//   u = +-0, w < 0       +-pi, with the sign of u
//   otherwise            the octant of (w, u) from phi = atan(small/large)
//
// Method. With a <= b the smaller and the larger of |u| and |w|, take
// c = j/256 nearest a/b and t = (256 a - j b) / (256 b + j a), an exact
// numerator and denominator in 128-bit fixed point, |t| <= 2^-9 (1 + 2^-34);
// phi = atan(c) + atan(t), atan(c) from a table (to nearest, 2^-129) and
// atan(t) = t (1 - t^2/3 + ... - t^10/11), whose truncation is below
// 2^-111.7 |t|. The quotient t comes from a double reciprocal of the
// denominator's top 53 bits (relative error below 2^-51 in any rounding
// mode) and one residual correction, which squares that error: |t| 2^-102
// plus some 20 units of 2^-128. The terms from t^5 on, below 2^-38 t, are
// formed from 64-bit z = t^2 and coefficients, and the product with 1/3
// from the whole of z: the series is within 2^-97.5 t + 2^-127
// (atan_of_small, kAtanOfSmallError, which the oracle checks over its
// domain). So |phi - atan(a/b)| < 2^-106.4, and the angle, formed at
// 2^-126 with pi/4 to nearest at 2^-128, is within 2^-106 (2^20 units of
// 2^-126): relative 2^-97 for every pair of channels, whose angles are at
// least 2^-9. The test suite checks against MPFR that this bound decides
// the 64-bit rounding of every pair that the 16,777,216 colours give in
// each rounding mode, so no slower path is needed behind this one.
#include "math/derived_constants.h"
#include "math/transcendental.h"

#include <bit>
#include <cmath>

namespace paletrix {

namespace {

using fixed::Fixed;

constexpr std::uint64_t kErrorUnits = std::uint64_t{1} << 20;
constexpr std::uint64_t kFraction = (std::uint64_t{1} << 52) - 1; // a double's fraction field

constexpr Fixed<2> inverse_of(std::uint32_t n) { return fixed::div_small(fixed::almost_one<2>(), n); }

constexpr Fixed<2> kInverseOdd[] = {inverse_of(3), inverse_of(5), inverse_of(7), inverse_of(9), inverse_of(11)};

} // namespace

// atan(t) = t (1 - z (1/3 - z (1/5 - ...))), z = t^2 < 2^-18. The inner
// terms, from 1/5 on, are formed from z's top limb and 64-bit coefficients
// (z's top limb keeps only 46 bits, so they are off by some 2^-64 there, a
// small error after the factor z t); the product with 1/3 takes the whole
// of z, whose truncation would otherwise cost 2^-64 z t.
Fixed<2> atan_of_small(const Fixed<2> &t)
{
    const Fixed<2> z = fixed::mul(t, t);
    std::uint64_t rest = kInverseOdd[4].limb[1];
    for (int k = 3; k >= 1; --k)
        rest = kInverseOdd[k].limb[1] - fixed::mul_high(z.limb[1], rest);
    const Fixed<2> first = fixed::sub(kInverseOdd[0], fixed::mul(z, Fixed<2>{{0, rest}}));
    return fixed::mul(t, fixed::sub(fixed::almost_one<2>(), fixed::mul(z, first)));
}

namespace {

// n / d for 0 <= n < 2^-8.9 d, d >= 2^127 (both as integers), at 2^-128.
Fixed<2> quotient(const Fixed<2> &n, const Fixed<2> &d)
{
    // g ~ 2^127 / d at 2^-127: d's top 53 bits, divided exactly rounded in
    // whatever mode the caller has. Both conversions go through the bits,
    // exact and without a conversion instruction (i686 has none for 64-bit
    // integers outside the x87).
    const std::uint64_t top = d.limb[1] >> 11; // in [2^52, 2^53)
    const double g0 = 4503599627370496.0 / std::bit_cast<double>((std::uint64_t{1075} << 52) | (top & kFraction));
    const std::uint64_t g0_bits = std::bit_cast<std::uint64_t>(g0); // 2^52 / top, in (1/2, 1]
    const std::uint64_t g62 = ((g0_bits & kFraction) | (kFraction + 1)) << ((g0_bits >> 52) - 1013); // g0 2^62
    const Fixed<2> g = {{0, g62 << 1}};
    const Fixed<2> t0 = fixed::shift_left(fixed::mul(n, g), 2);
    const Fixed<2> product = fixed::mul(d, t0);
    if (fixed::less(product, n))
        return fixed::add(t0, fixed::shift_left(fixed::mul(fixed::sub(n, product), g), 2));
    return fixed::sub(t0, fixed::shift_left(fixed::mul(fixed::sub(product, n), g), 2));
}

} // namespace

bool atan2_64(double u, double w, Rounding mode, Extended &out)
{
    const Fixed<2> quarter_pi = fixed::from_limbs(constants::kQuarterPi128); // also pi at 2^-126
    const Fixed<2> half_pi = fixed::shift_right(quarter_pi, 1);      // at 2^-126
    Fixed<2> angle;                                                   // at 2^-126
    if (w == 0.0) {
        angle = half_pi;
    } else if (u == 0.0) {
        angle = quarter_pi; // w < 0
    } else {
        const double abs_u = std::abs(u), abs_w = std::abs(w); // not fabs: x87 code in mingw's i686 headers
        const bool steep = abs_u > abs_w;
        const double small = steep ? abs_w : abs_u, large = steep ? abs_u : abs_w;
        const Decomposed s = decompose(small), l = decompose(large);
        const Fixed<2> b = {{0, l.significand}};
        const Fixed<2> a = fixed::shift_right(Fixed<2>{{0, s.significand}}, l.exponent - s.exponent);

        const int j = static_cast<int>(small / large * 256.0 + 0.5);
        const Fixed<2> a256 = fixed::shift_left(a, 8), jb = fixed::scale(b, static_cast<std::uint64_t>(j));
        const bool t_negative = fixed::less(a256, jb);
        const Fixed<2> numerator = t_negative ? fixed::sub(jb, a256) : fixed::sub(a256, jb);
        const Fixed<2> denominator = fixed::add(fixed::shift_left(b, 8), fixed::scale(a, static_cast<std::uint64_t>(j)));
        const int normalise = fixed::leading_zeros(denominator);
        const Fixed<2> atan_t = atan_of_small(
            quotient(fixed::shift_left(numerator, normalise), fixed::shift_left(denominator, normalise)));
        const Fixed<2> atan_c = fixed::from_limbs(constants::kAtanOfStep[j]);
        const Fixed<2> phi = fixed::shift_right(t_negative ? fixed::sub(atan_c, atan_t) : fixed::add(atan_c, atan_t), 2);
        angle = steep ? fixed::sub(half_pi, phi) : phi;
        if (w < 0.0)
            angle = fixed::sub(quarter_pi, angle);
    }
    return round_fixed_to_extended(angle, -126, std::signbit(u), kErrorUnits, mode, out);
}

} // namespace paletrix
