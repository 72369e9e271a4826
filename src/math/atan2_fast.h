// The hue's fast path: atan2(u, w) in double-double arithmetic, and the
// test that decides from it the hue, atan2 rounded to a 64-bit significand
// and then to double, both in the caller's rounding mode.
//
// Everything here computes to nearest (the caller switches to it where its
// mode is another) and is inline, so that the conversion carries no call.
//
// Method. With a <= b the smaller and the larger of |u| and |w|, c = j/256
// near a/b and t = (a - c b) / (b + c a), phi = atan(a/b) = atan(c) +
// atan(t), |t| <= kLargestReduced; the angle is phi, pi/2 -+ phi or pi -
// phi by the octant, with the sign of u.
//   - j from q = a/b: round(q (256 - 2^-12)), so that j = 1 only where a
//     exceeds b/512 by some 2^-20 relative: a - c b_hi is then exact
//     (Sterbenz) for every j > 0, and |a/b - c| <= 2^-9 (1 + 2^-11).
//   - The numerator a - c b is exact as n_hi + n_lo (b split into 45 bits
//     and 8, each times c of 8 bits exact, 256 c being an integer up to
//     256); the denominator b + c a, split alike, is within 2^-98 relative
//     as d_hi + d_lo. One division gives rho =
//     1/d_hi; t_hi = n_hi rho cut to 26 bits, whose products with the
//     halves of d_hi are exact, so the residual n - t_hi d is formed with
//     small errors and t_lo = residual rho.
//   - atan(t) = t + tail, tail = t^3 (-1/3 + t^2/5 - t^4/7): truncation
//     below t^9/9, 2^-75.2 |t|; the rounding of t_hi + t_lo and of the tail
//     near 2^-71 |t| at the ends of the domain.
//   - The table atan(j/256) and the octants' pi/2 and pi are double-doubles
//     (2^-106); the sums that take in t_hi are exact, the rest of the terms
//     (below 2^-28 of the angle) are added in double.
// Each bound below is what the analysis allows, with some margin; the
// oracle measures each against MPFR over its whole domain (every table
// step at its ends) and every pair the channels give, and fails where one
// is exceeded.
#ifndef PALETRIX_ATAN2_FAST_H
#define PALETRIX_ATAN2_FAST_H

#include "math/atan_table.h"
#include "math/double_double.h"
#include "math/rounding.h"
#include "math/transcendental.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace paletrix::atan2_fast {

using dd::DoubleDouble;

// |t| for every a/b in [0, 1]: 2^-9 (1 + 2^-11), the rounding of a/b and
// the conversion of j included.
inline constexpr double kLargestReduced = 0x1.0021p-9;

// The bounds, each relative to the quantity named: what the analysis above
// allows (what the oracle measures: docs/abi.md, "Measured figures").
// The table's double-doubles: 2^-106 by construction.
inline constexpr double kTableError = 0x1p-104; // to atan(j/256)
// The reduction: the roundings of d_lo, of the residual and of t_lo, each
// some 2^-53 of a term below 2^-26 c or 2^-26 t.
inline constexpr double kReductionError = 0x1p-76; // |t_hi + t_lo - t|, to atan(a/b)
// The polynomial: truncation 2^-75.2 |t| and some 7 roundings of 2^-53
// in the tail, t^2/3 of |t| (2^-69.8 at the ends).
inline constexpr double kPolynomialError = 0x1.6ap-70; // 2^-69.5: |t + tail - atan(t)|, to |t|
// The sums after the exact ones: some three roundings of 2^-53 of the
// tail, which is below 2^-18.5 of the angle (2^-71.5).
inline constexpr double kAssemblyError = 0x1p-70; // to the angle
// The whole: |hi + lo - atan2(u, w)| <= kAngleError |atan2(u, w)|, as |t|
// is at most phi (1 + 2^-17) and an octant's offset only adds to phi.
inline constexpr double kAngleError = 0x1p-68;
static_assert(kTableError + kReductionError + kPolynomialError * (1.0 + 0x1p-17) + kAssemblyError <= kAngleError);

struct Reduced {
    int step;          // j
    double t_hi, t_lo; // t_hi of 26 bits
};

// For 0 <= a <= b, b normal and a zero or at least 2^-60 b.
inline Reduced reduce(double a, double b)
{
    constexpr double kToInteger = 0x1.8p52; // adding it rounds to an integer in the low bits
    const double shifted = (a / b) * (256.0 - 0x1p-12) + kToInteger;
    const double c = (shifted - kToInteger) * 0x1p-8;
    // hi of 45 bits and lo of 8, so that c = j/256 times either is exact.
    const DoubleDouble a_parts = dd::split<8>(a), b_parts = dd::split<8>(b);
    const double n_hi = a - c * b_parts.hi; // exact: Sterbenz, or a for j = 0
    const double n_lo = -(c * b_parts.lo);  // exact
    const DoubleDouble d = dd::fast_two_sum(b, c * a_parts.hi);
    const double d_lo = d.lo + c * a_parts.lo;
    const double rho = 1.0 / d.hi;
    const double t_hi = dd::split(n_hi * rho).hi;
    const DoubleDouble d_halves = dd::split(d.hi);
    // n - t_hi d: the first difference exact (Sterbenz), the rest small.
    const double residual = ((n_hi - t_hi * d_halves.hi) - t_hi * d_halves.lo) + (n_lo - t_hi * d_lo);
    return {static_cast<int>(static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(shifted))), t_hi,
            residual * rho};
}

// atan(t) - t for t = t_hi + t_lo, |t| <= kLargestReduced.
inline double atan_tail(double t_hi, double t_lo)
{
    const double t = t_hi + t_lo;
    const double z = t * t;
    return t * z * (-0x1.5555555555555p-2 + z * (0x1.999999999999ap-3 + z * -0x1.2492492492492p-3));
}

struct Octant {
    double offset_hi, offset_lo, sign;
};

// By 4 (u < 0) + 2 steep + (w < 0): phi, pi - phi, pi/2 - phi, pi/2 + phi,
// then the same negated.
inline constexpr Octant kOctants[8] = {
    {0.0, 0.0, 1.0},
    {atan_table::kPi.hi, atan_table::kPi.lo, -1.0},
    {atan_table::kHalfPi.hi, atan_table::kHalfPi.lo, -1.0},
    {atan_table::kHalfPi.hi, atan_table::kHalfPi.lo, 1.0},
    {-0.0, -0.0, -1.0},
    {-atan_table::kPi.hi, -atan_table::kPi.lo, 1.0},
    {-atan_table::kHalfPi.hi, -atan_table::kHalfPi.lo, 1.0},
    {-atan_table::kHalfPi.hi, -atan_table::kHalfPi.lo, -1.0},
};

// atan2(u, w) as hi + lo, |lo| at most half a unit of hi, within
// kAngleError of the angle, for the pairs atan2_64 takes (finite, not u = 0
// with w >= 0, the smaller magnitude zero or at least 2^-20 times the
// larger); w = +-0 gives +-pi/2, u = +-0 with w < 0 gives +-pi. Without a
// branch: the octant picks the row of offsets and signs.
inline DoubleDouble approximate(double u, double w)
{
    const double abs_u = std::abs(u), abs_w = std::abs(w); // not fabs: x87 code in mingw's i686 headers
    const Reduced r = reduce(std::min(abs_u, abs_w), std::max(abs_u, abs_w));
    const Octant &o = kOctants[4 * int{std::signbit(u)} + 2 * int{abs_u > abs_w} + int{w < 0.0}];
    const DoubleDouble &step = atan_table::kAtanOfStep[r.step];
    // |offset| >= |atan c| (or offset 0), and |offset + sign atan c| >=
    // |t_hi| (or 0, for j = 0 without an offset): both sums are exact.
    const DoubleDouble base = dd::fast_two_sum(o.offset_hi, o.sign * step.hi);
    const DoubleDouble head = dd::fast_two_sum(base.hi, o.sign * r.t_hi);
    const double rest =
        ((o.offset_lo + base.lo) + head.lo) + o.sign * ((step.lo + r.t_lo) + atan_tail(r.t_hi, r.t_lo));
    return dd::fast_two_sum(head.hi, rest);
}

// How far the rounding test looks either side of hi + lo, relative to |hi|:
// the error bound (|hi| is within 2^-52 of the angle), and to nearest also
// half a unit of the 64th bit (at most 2^-64 relative), where the 64-bit
// rounding would fall on a midpoint between doubles. The factor covers the
// roundings of the test's own two operations.
inline constexpr double kDirectedReach = kAngleError * (1.0 + 0x1p-40);
inline constexpr double kNearestReach = (kAngleError + 0x1p-64) * (1.0 + 0x1p-40);

// Whether `angle` (from approximate(), to nearest) decides the hue in
// `mode`, and the hue where it does. In a directed mode rounding to 64
// bits and then to double in the same direction is rounding to double:
// decided where no double lies within reach. To nearest the two roundings
// differ only where the 64-bit value is a midpoint between doubles:
// decided where no midpoint lies within reach.
inline bool decide_hue(const DoubleDouble &angle, Rounding mode, double &hue)
{
    const double magnitude = std::abs(angle.hi);
    hue = angle.hi;
    if (mode == Rounding::kToNearest) {
        // hi + lo moved away from hi by the reach rounds to hi.
        const double reach = __builtin_copysign(magnitude * kNearestReach, angle.lo);
        return angle.hi + (angle.lo + reach) == angle.hi;
    }
    if (!(std::abs(angle.lo) > magnitude * kDirectedReach))
        return false;
    // hi, or its neighbour on lo's side where the mode rounds that way
    // (one unit up or down in the bits, whatever the sign), without a
    // branch on the data.
    const bool negative = std::signbit(angle.hi);
    const bool beyond = std::signbit(angle.lo) == negative; // lo takes the magnitude up
    const int step = directed_step(direction_of(mode, negative), beyond);
    hue = std::bit_cast<double>(std::bit_cast<std::uint64_t>(angle.hi) + static_cast<std::uint64_t>(step));
    return true;
}

// The hue from approximate()'s angle: decided by the test, or else by the
// exact 64-bit rounding (which the tests show decided for every pair the
// channels give).
inline double hue_from(const DoubleDouble &angle, double u, double w, Rounding mode)
{
    double hue;
    if (decide_hue(angle, mode, hue))
        return hue;
    Extended exact;
    static_cast<void>(atan2_64(u, w, mode, exact));
    return to_double(exact, mode);
}

} // namespace paletrix::atan2_fast

#endif
