// The sine and cosine's fast path: sin and cos of the hue in double-double
// arithmetic, and the test that decides from them the 64-bit roundings in
// the caller's mode (the same values sincos_64 gives, which stays behind
// this path for everything it leaves open).
//
// Everything here computes to nearest (the caller switches to it where its
// mode is another) and is inline, so that the conversion carries no call.
//
// Domain: kSmallestAngle <= |x| < kLargestAngle.
//
// Method. k = round(x 512/pi), r = x - k pi/512, |r| <= pi/1024 (1 + 2^-34)
// (x 512/pi rounded, 2^-36 of a step at the domain's end);
// the angle is (k >> 8) pi/2 + i pi/512 + r with i = k mod 256, and the
// quadrant swaps and negates sin and cos of a = i pi/512 + r.
//   - pi/512 is kStep[0..3] (36, 36, 36, 53 bits, |k| < 2^16): the
//     products with the first three pieces are exact, x - k kStep[0] is
//     exact (Sterbenz, or x itself for k = 0), the next two differences are
//     exact two-sums, and r_lo = (their errors) - k kStep[3]. The piece left
//     out (2^-176 k), the roundings of k kStep[3] and of the two sums in r_lo:
//     |r_hi + r_lo - r| <= kReductionRelative |r| + kReductionAbsolute.
//     Below kLargestAngle no double lies within 2^-61 of a multiple of pi/2
//     (the oracle checks every multiple), so for i = 0, where the sine is
//     about r, that error stays relative.
//   - With A = (s_i, c_i), B = (c_i, -s_i) from the table (hi + lo, within
//     2^-53 |lo|), z = r_hi^2 = z_hi + z_lo (exact, Dekker) and h = z_hi/2:
//       (sin a, cos a) = A + A (cos r - 1) + B sin r
//         = A - A h (exact: p_hi + p_lo, the table's hi pre-split)
//           + B r_hi (exact: q_hi + q_lo)
//           - A z_lo/2 - A_lo h + B_lo r_hi + r_lo (B - A r_hi)
//           + A z^2 (1/24 - z/720 + z^2/40320) + B r_hi z (-1/6 + ...),
//     the last two in plain double (the series' truncations below 2^-72 of
//     A z^2 and 2^-92 of B r z); r_lo enters through the derivative
//     B cos r - A sin r at first order.
//   - a_hi - p_hi is a fast two-sum, + q_hi a two-sum, the rest is added to
//     their low parts and a last fast two-sum gives hi + lo, |lo| at most
//     half a unit of hi.
// Error count per lane (each |term| as the lane computes it, so that the
// bound follows the terms that make the error: a cosine next to 1 has no
// low parts and keeps an error far below its 64th bit):
//   kLowError (|a_lo| + |u_lo| + |v_lo| + |q_lo|): the table's 2^-53 of
//     a_lo, and ten roundings of the tail's sum, each under 2^-53 of the
//     sum of the magnitudes it adds;
//   kStepError |r_lo| (z + 2^-48): the derivative's neglected terms
//     (|r_lo| (|B| h + |A r| z/6) < |r_lo| z), its roundings and its share
//     of the tail's;
//   kCosineTermError |p_hi| z: some five roundings of A z^2/24 and z_hi for
//     z (2^-50.7 of it, 2^-54.3 of p_hi z), their share of the tail's sum,
//     and A's part of the derivative's neglected terms;
//   kSineTermError |q_hi| z: some six roundings and cuts of B r z/6 (B_lo,
//     q_lo, z_lo left out: 2^-50.4 of it), and the tail's share;
//   kProductError (|p_hi| + |q_hi|): the reduction's relative error through
//     the slopes, B_lo's 2^-53 times r, the roundings of the tail's small
//     products;
//   kAbsoluteError: the reduction's absolute error through slopes below 2.
// Each bound below rounds that count up to a power of two; the
// oracle measures the whole against MPFR over the domain (every table row
// at both ends, the neighbours of multiples of pi/2, the domain's ends)
// and fails where the measured error reaches the bound.
#ifndef PALETRIX_SINCOS_FAST_H
#define PALETRIX_SINCOS_FAST_H

#include "double_double.h"
#include "extended.h"
#include "rounding.h"
#include "sincos_table.h"
#include "transcendental.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace paletrix::sincos_fast {

using dd::DoubleDouble;

inline constexpr double kSmallestAngle = 0x1p-26;
inline constexpr double kLargestAngle = 400.0;

inline constexpr double kReductionRelative = 0x1p-103;
inline constexpr double kReductionAbsolute = 0x1p-158;

inline constexpr double kLowError = 0x1p-49;
inline constexpr double kStepError = 0x1.02p0;
inline constexpr double kStepFloor = 0x1p-48; // added to z in the step's term
inline constexpr double kCosineTermError = 0x1p-52;
inline constexpr double kSineTermError = 0x1p-51;
inline constexpr double kProductError = 0x1p-100;
inline constexpr double kAbsoluteError = 0x1p-156;
// The count's own parts, each at most the bound it goes into.
static_assert(0x1p-53 + 10 * 0x1p-53 * (1.0 + 0x1p-40) <= kLowError);
static_assert(1.0 + 0x1p-8 + 0x1p-40 <= kStepError && 0x1p-51 + 10 * 0x1p-53 * 1.01 <= kStepFloor);
static_assert(0x1.9fp-55 + 10 * 0x1p-53 / 12 + 0x1p-52 / 3 <= kCosineTermError);
static_assert(0x1p-53 + 10 * 0x1p-53 / 6 <= kSineTermError);
static_assert(kReductionRelative * 2 + 0x1p-106 + 10 * 0x1p-106 <= kProductError);
static_assert(2 * kReductionAbsolute <= kAbsoluteError);
// The bound is computed in double, some 12 roundings: the factor covers them.
inline constexpr double kBoundRounding = 1.0 + 0x1p-48;

struct Reduced {
    int k;
    double r_hi, r_lo;
};

// x - k pi/512 for kSmallestAngle <= |x| < kLargestAngle.
inline Reduced reduce(double x)
{
    namespace t = sincos_table;
    constexpr double kToInteger = 0x1.8p52; // adding it rounds to an integer in the low bits
    const double k = (x * t::kInverseStep + kToInteger) - kToInteger;
    const double first = x - k * t::kStep[0]; // exact: Sterbenz, or x for k = 0
    const DoubleDouble second = dd::two_sum(first, -(k * t::kStep[1]));
    const DoubleDouble third = dd::two_sum(second.hi, -(k * t::kStep[2]));
    return {static_cast<int>(k), third.hi, (second.lo + third.lo) - k * t::kStep[3]};
}

// One lane: a value hi + lo and a bound on its error.
struct Lane {
    double hi, lo, bound;
};
struct Approximation {
    Lane sin, cos;
};

// What both lanes share: r's pieces, z and the series.
struct Shared {
    double r_hi, r_lo, r_head, r_tail, half_z, h_head, h_tail, half_z_lo, cosine_term, sine_term;
};

// A lane's (a, b): a_hi + a_lo and b_hi + b_lo, the high parts as head + tail.
struct Coefficients {
    double a_hi, a_lo, a_head, a_tail, b_hi, b_lo, b_head, b_tail;
};

// a b exactly as hi + lo (Dekker), from the halves of both.
inline DoubleDouble exact_product(double a, double a_head, double a_tail, double b, double b_head, double b_tail)
{
    const double hi = a * b;
    return {hi, (((a_head * b_head - hi) + a_head * b_tail) + a_tail * b_head) + a_tail * b_tail};
}

inline Lane lane_of(const Coefficients &c, const Shared &s)
{
    const DoubleDouble p = exact_product(c.a_hi, c.a_head, c.a_tail, s.half_z, s.h_head, s.h_tail);
    const DoubleDouble q = exact_product(c.b_hi, c.b_head, c.b_tail, s.r_hi, s.r_head, s.r_tail);
    const DoubleDouble u = dd::fast_two_sum(c.a_hi, -p.hi);
    const DoubleDouble v = dd::two_sum(u.hi, q.hi);
    const double step = s.r_lo * (c.b_hi - c.a_hi * s.r_hi);
    const double small = ((((((c.a_lo - p.lo) - c.a_lo * s.half_z) - c.a_hi * s.half_z_lo) + q.lo) + c.b_lo * s.r_hi) +
                          step) +
                         (c.a_hi * s.cosine_term + q.hi * s.sine_term);
    const DoubleDouble sum = dd::fast_two_sum(v.hi, v.lo + (u.lo + small));
    const double z = 2.0 * s.half_z;
    const double bound = (kLowError * (((std::abs(c.a_lo) + std::abs(u.lo)) + std::abs(v.lo)) + std::abs(q.lo)) +
                          kStepError * std::abs(s.r_lo) * (z + kStepFloor) +
                          (kCosineTermError * z + kProductError) * std::abs(p.hi) +
                          (kSineTermError * z + kProductError) * std::abs(q.hi) + kAbsoluteError) *
                         kBoundRounding;
    return {sum.hi, sum.lo, bound};
}

// sin and cos of x before the quadrant, as lanes, with k.
inline Approximation approximate(double x, unsigned &quadrant)
{
    namespace t = sincos_table;
    const Reduced r = reduce(x);
    const unsigned k = static_cast<unsigned>(r.k);
    quadrant = (k >> 8) & 3;
    const t::Row &row = t::kRows[k & 255];
    Shared s;
    s.r_hi = r.r_hi;
    s.r_lo = r.r_lo;
    const DoubleDouble r_parts = dd::split(r.r_hi);
    s.r_head = r_parts.hi;
    s.r_tail = r_parts.lo;
    const double z_hi = r.r_hi * r.r_hi;
    const double z_lo = (((r_parts.hi * r_parts.hi - z_hi) + 2.0 * r_parts.hi * r_parts.lo) + r_parts.lo * r_parts.lo);
    s.half_z = 0.5 * z_hi;
    s.half_z_lo = 0.5 * z_lo;
    const DoubleDouble h_parts = dd::split(s.half_z);
    s.h_head = h_parts.hi;
    s.h_tail = h_parts.lo;
    const double z2 = z_hi * z_hi;
    s.cosine_term = z2 * (t::kCosine[0] + z_hi * (t::kCosine[1] + z_hi * t::kCosine[2]));
    s.sine_term = z_hi * (t::kSine[0] + z_hi * (t::kSine[1] + z_hi * (t::kSine[2] + z_hi * t::kSine[3])));
    const Coefficients sine = {row.sin_hi, row.sin_lo, row.sin_head, row.sin_tail,
                               row.cos_hi, row.cos_lo, row.cos_head, row.cos_tail};
    const Coefficients cosine = {row.cos_hi,   row.cos_lo,   row.cos_head,   row.cos_tail,
                                 -row.sin_hi, -row.sin_lo, -row.sin_head, -row.sin_tail};
    return {lane_of(sine, s), lane_of(cosine, s)};
}

// A lane's 64-bit candidate: hi + m, m the lo rounded to the grid of the
// 64th bit of |hi| (g), d = lo - m exact, and the reach |d| + bound; in
// magnitude (lo and m negated where hi is negative). At a power of two the
// binade below has half the grid, which a lo <= 0 (in magnitude) reaches.
// These are the lane's only rounded operations: to nearest, like the rest.
struct Candidate {
    double hi, m, d, bound, reach;
    bool negate; // the quadrant's sign
};
struct Candidates {
    Candidate sin, cos;
};

// 2^(e - 63) for |hi| in [2^e, 2^(e+1)) (halved below a power of two), and
// whether it is halved.
inline double grid_of(double hi, double lo, bool &below)
{
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(hi) & 0x7FFFFFFFFFFFFFFFu;
    below = (bits & 0x000FFFFFFFFFFFFFu) == 0 && !(lo > 0.0);
    return std::bit_cast<double>((bits & 0x7FF0000000000000u) - (std::uint64_t{63} << 52)) * (below ? 0.5 : 1.0);
}

inline Candidate candidate_of(const Lane &lane, bool negate)
{
    const double lo = std::signbit(lane.hi) ? -lane.lo : lane.lo;
    bool below;
    const double to_grid = grid_of(lane.hi, lo, below) * 0x1.8p52; // adding it rounds to the grid
    const double m = (lo + to_grid) - to_grid;
    const double d = lo - m;
    return {lane.hi, m, d, lane.bound, std::abs(d) + lane.bound, negate};
}

// sin and cos of x as candidates, the quadrant applied: (sin a, cos a),
// (cos a, -sin a), (-sin a, -cos a), (-cos a, sin a).
inline Candidates approximate(double x)
{
    unsigned quadrant;
    const Approximation a = approximate(x, quadrant);
    const bool odd = (quadrant & 1) != 0;
    return {candidate_of(odd ? a.cos : a.sin, (quadrant & 2) != 0),
            candidate_of(odd ? a.sin : a.cos, ((quadrant + 1) & 2) != 0)};
}

// Whether a candidate's bound decides its 64-bit rounding in `mode`, and
// that rounding. The exact value is within `bound` of hi + m + d and never
// a rounding boundary. To nearest it rounds to hi + m where the reach is
// below half the grid (from a power of two up a quarter, as the exact
// value may lie in the binade below); in a directed mode to hi + m or the grid point beyond
// it on d's side, where |d| > bound. Exact operations only: any mode.
inline bool decide(const Candidate &c, Rounding mode, Extended &out)
{
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(c.hi);
    const bool negative = (bits >> 63 != 0) != c.negate;
    const std::uint64_t fraction = bits & 0x000FFFFFFFFFFFFFu;
    const int exponent = static_cast<int>((bits >> 52) & 0x7FF) - 1023;
    bool below;
    const double grid = grid_of(c.hi, c.m + c.d, below);
    bool decided;
    const double inverse = std::bit_cast<double>((std::uint64_t{2109} << 52) - (bits & 0x7FF0000000000000u)) *
                           (below ? 2.0 : 1.0); // 1 / grid
    std::int32_t steps = static_cast<std::int32_t>(c.m * inverse); // exact
    if (mode == Rounding::kToNearest) {
        decided = c.reach < grid * (fraction == 0 && !below ? 0.25 : 0.5);
    } else {
        decided = std::abs(c.d) > c.bound;
        const bool up = rounds_magnitude_up(mode, negative);
        steps += (c.d > 0.0 && up) ? 1 : (c.d < 0.0 && !up) ? -1 : 0;
    }
    if (below && steps < 0)
        out = {std::uint64_t{0} - static_cast<std::uint64_t>(-steps), exponent - 1, negative};
    else
        out = {((fraction | (std::uint64_t{1} << 52)) << 11) + static_cast<std::uint64_t>(static_cast<std::int64_t>(steps)),
               exponent, negative};
    return decided;
}

inline bool decide(const Candidates &c, Rounding mode, SinCos &out)
{
    const bool sin_decided = decide(c.sin, mode, out.sin);
    const bool cos_decided = decide(c.cos, mode, out.cos);
    return sin_decided && cos_decided;
}

} // namespace paletrix::sincos_fast

#endif
