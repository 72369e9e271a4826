// The sine and cosine's fast path: sin and cos of the hue in double-double
// arithmetic, and the test that decides from them the 64-bit roundings in
// the caller's mode (the same values sincos_64 gives, which stays behind
// this path for everything it leaves open).
//
// Everything here computes to nearest (the caller switches to it where its
// mode is another), apart from round_product(), which runs in the caller's
// mode after the switch back; all of it inline, so that the conversion
// carries no call. Both lanes (sin a and cos a) are computed at once, as
// the two elements of a vector.
//
// Domain: kSmallestAngle <= |x| < kLargestAngle, and for the product with
// the saturation kSmallestScale <= |s| <= kLargestScale; sincos_64 and
// scaled_to_double take everything else and whatever this path leaves
// open.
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
// and fails where the measured error reaches the bound, and each term's
// own share against that term (docs/abi.md, "Measured figures").
#ifndef PALETRIX_SINCOS_FAST_H
#define PALETRIX_SINCOS_FAST_H

#include "math/double_double.h"
#include "math/extended.h"
#include "platform/fp_env.h"
#include "math/rounding.h"
#include "math/sincos_table.h"
#include "math/transcendental.h"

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

// Both lanes at once, element 0 for sin a and 1 for cos a: SSE2 on x86,
// NEON on AArch64, plain doubles where the target has no vectors; the same
// IEEE operations, lane by lane, on every one.
using Pair = double __attribute__((vector_size(16)));
using PairBits = std::uint64_t __attribute__((vector_size(16)));

inline Pair both(double x) { return Pair{x, x}; }
inline PairBits bits_of(Pair x) { return std::bit_cast<PairBits>(x); }
inline Pair pair_of(PairBits x) { return std::bit_cast<Pair>(x); }
inline constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;
inline Pair magnitude(Pair x) { return pair_of(bits_of(x) & ~kSignBit); }

using PairDD = dd::Unevaluated<Pair>;

// a b exactly as hi + lo (Dekker), from the halves of both.
inline PairDD exact_product(Pair a, Pair a_head, Pair a_tail, Pair b, Pair b_head, Pair b_tail)
{
    const Pair hi = a * b;
    return {hi, (((a_head * b_head - hi) + a_head * b_tail) + a_tail * b_head) + a_tail * b_tail};
}

// The lanes' values hi + lo and the bounds on their errors.
struct Lanes {
    Pair hi, lo, bound;
};

// sin a and cos a of x, and the quadrant.
inline Lanes lanes_of(double x, unsigned &quadrant)
{
    namespace t = sincos_table;
    const Reduced r = reduce(x);
    const unsigned k = static_cast<unsigned>(r.k);
    quadrant = (k >> 8) & 3;
    const t::Row &row = t::kRows[k & 255];
    const DoubleDouble r_parts = dd::split(r.r_hi);
    const double z_hi = r.r_hi * r.r_hi;
    const double z_lo = (((r_parts.hi * r_parts.hi - z_hi) + 2.0 * r_parts.hi * r_parts.lo) + r_parts.lo * r_parts.lo);
    const double half_z = 0.5 * z_hi;
    const DoubleDouble h_parts = dd::split(half_z);
    const double cosine_term = (z_hi * z_hi) * (t::kCosine[0] + z_hi * (t::kCosine[1] + z_hi * t::kCosine[2]));
    const double sine_term = z_hi * (t::kSine[0] + z_hi * (t::kSine[1] + z_hi * (t::kSine[2] + z_hi * t::kSine[3])));

    // A = (s_i, c_i), B = (c_i, -s_i)
    const Pair a_hi = {row.sin_hi, row.cos_hi}, a_lo = {row.sin_lo, row.cos_lo};
    const Pair a_head = {row.sin_head, row.cos_head}, a_tail = {row.sin_tail, row.cos_tail};
    const Pair b_hi = {row.cos_hi, -row.sin_hi}, b_lo = {row.cos_lo, -row.sin_lo};
    const Pair b_head = {row.cos_head, -row.sin_head}, b_tail = {row.cos_tail, -row.sin_tail};
    const Pair h = both(half_z), r_hi = both(r.r_hi), r_lo = both(r.r_lo);

    const PairDD p = exact_product(a_hi, a_head, a_tail, h, both(h_parts.hi), both(h_parts.lo));
    const PairDD q = exact_product(b_hi, b_head, b_tail, r_hi, both(r_parts.hi), both(r_parts.lo));
    const PairDD u = dd::fast_two_sum(a_hi, -p.hi);
    const PairDD v = dd::two_sum(u.hi, q.hi);
    const Pair step = r_lo * (b_hi - a_hi * r_hi);
    const Pair small = ((((((a_lo - p.lo) - a_lo * h) - a_hi * both(0.5 * z_lo)) + q.lo) + b_lo * r_hi) + step) +
                       (a_hi * both(cosine_term) + q.hi * both(sine_term));
    const PairDD sum = dd::fast_two_sum(v.hi, v.lo + (u.lo + small));
    const Pair bound =
        (both(kLowError) * (((magnitude(a_lo) + magnitude(u.lo)) + magnitude(v.lo)) + magnitude(q.lo)) +
         both(kStepError * std::abs(r.r_lo) * (z_hi + kStepFloor)) +
         both(kCosineTermError * z_hi + kProductError) * magnitude(p.hi) +
         both(kSineTermError * z_hi + kProductError) * magnitude(q.hi) + both(kAbsoluteError)) *
        both(kBoundRounding);
    return {sum.hi, sum.lo, bound};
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

inline constexpr std::uint64_t kExponentField = 0x7FF0000000000000u, kFractionField = 0x000FFFFFFFFFFFFFu;

// Whether |hi| is a power of two and lo (in magnitude) takes the value
// into the binade below, where the grid is half as fine.
inline bool below_power_of_two(double hi, double lo)
{
    return (std::bit_cast<std::uint64_t>(hi) & kFractionField) == 0 && !(lo > 0.0);
}

// The grids as 2^(e - 63) for |hi| in [2^e, 2^(e+1)), halved below a power
// of two; sin a and cos a taken to sin and cos by the quadrant: (sin a,
// cos a), (cos a, -sin a), (-sin a, -cos a), (-cos a, sin a).
inline Candidates candidates_of(const Lanes &l, unsigned quadrant)
{
    const Pair lo = pair_of(bits_of(l.lo) ^ (bits_of(l.hi) & kSignBit));
    const auto below = std::bit_cast<PairBits>(((bits_of(l.hi) & kFractionField) == 0) & ~(lo > 0.0)); // all ones
    const Pair scale = pair_of(bits_of(both(1.0)) - (below & (std::uint64_t{1} << 52))); // 1 or 1/2
    const Pair grid = pair_of((bits_of(l.hi) & kExponentField) - (std::uint64_t{63} << 52)) * scale;
    const Pair to_grid = grid * both(0x1.8p52); // adding it rounds to the grid
    const Pair m = (lo + to_grid) - to_grid;
    const Pair d = lo - m;
    const Pair reach = magnitude(d) + l.bound;
    const int sine = quadrant & 1; // the element that holds the sine
    return {{l.hi[sine], m[sine], d[sine], l.bound[sine], reach[sine], (quadrant & 2) != 0},
            {l.hi[1 - sine], m[1 - sine], d[1 - sine], l.bound[1 - sine], reach[1 - sine], ((quadrant + 1) & 2) != 0}};
}

// sin and cos of x as candidates.
inline Candidates approximate(double x)
{
    unsigned quadrant;
    const Lanes l = lanes_of(x, quadrant);
    return candidates_of(l, quadrant);
}

// Whether a candidate's bound decides its 64-bit rounding in `mode`, and
// that rounding, as an Extended and as head + tail (head = +-|hi|, tail a
// multiple of the grid, both with the value's sign). The exact value is
// within `bound` of hi + m + d and never a rounding boundary. To nearest
// it rounds to hi + m where the reach is below half the grid (from a power
// of two up a quarter, as the exact value may lie in the binade below); in
// a directed mode to hi + m or the grid point beyond it on d's side, where
// |d| > bound. Exact operations only.
struct Value {
    double head, tail;
};

inline bool decide(const Candidate &c, Rounding mode, Extended &out, Value &value)
{
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(c.hi);
    const bool negative = (bits >> 63 != 0) != c.negate;
    const std::uint64_t fraction = bits & kFractionField;
    const int exponent = static_cast<int>((bits >> 52) & 0x7FF) - 1023;
    const bool below = below_power_of_two(c.hi, c.m + c.d);
    const double grid = std::bit_cast<double>((bits & kExponentField) - (std::uint64_t{63} << 52)) * (below ? 0.5 : 1.0);
    const double inverse = std::bit_cast<double>((std::uint64_t{2109} << 52) - (bits & kExponentField)) * (below ? 2.0 : 1.0); // 1 / grid
    std::int32_t steps = static_cast<std::int32_t>(c.m * inverse); // exact
    bool decided;
    if (mode == Rounding::kToNearest) {
        decided = c.reach < grid * (fraction == 0 && !below ? 0.25 : 0.5);
    } else {
        decided = std::abs(c.d) > c.bound; // so d is not 0
        // Without a branch: the signs of d and of the value are random.
        steps += directed_step(direction_of(mode, negative), c.d > 0.0);
    }
    if (below && steps < 0)
        out = {std::uint64_t{0} - static_cast<std::uint64_t>(-steps), exponent - 1, negative};
    else
        out = {((fraction | (std::uint64_t{1} << 52)) << 11) + static_cast<std::uint64_t>(static_cast<std::int64_t>(steps)),
               exponent, negative};
    const double sign = negative ? -1.0 : 1.0;
    value = {sign * std::abs(c.hi), sign * (static_cast<double>(steps) * grid)};
    return decided;
}

struct Values {
    Value sin, cos;
};

inline bool decide(const Candidates &c, Rounding mode, SinCos &out, Values &values)
{
    const bool sin_decided = decide(c.sin, mode, out.sin, values.sin);
    const bool cos_decided = decide(c.cos, mode, out.cos, values.cos);
    return sin_decided && cos_decided;
}

// The product of a decided value with the saturation s, rounded once in
// the caller's mode: p + tail exactly, p = RN(head s) and the rest of
// head s exact (Dekker), tail = e + RN(value's tail times s), within 2^-52
// (|tail| + |that product|) of the exact rest. The caller rounds p + low
// and p + high in its own mode: every mode is monotonic, so where the two
// agree, that is the exact product's rounding. For kSmallestScale <= |s| <=
// kLargestScale nothing here underflows or overflows (|value| >= 2^-61).
inline constexpr double kSmallestScale = 0x1p-700;
inline constexpr double kLargestScale = 0x1p900;
inline constexpr double kTailReach = 0x1p-50;

struct Product {
    double p, low, high;
};

inline bool scale_in_domain(double s)
{
    const double magnitude = std::abs(s);
    return magnitude >= kSmallestScale && magnitude <= kLargestScale;
}

inline Product product_of(const Value &v, double s, const DoubleDouble &s_parts)
{
    const DoubleDouble h = dd::split(v.head);
    const double p = v.head * s;
    const double e = (((h.hi * s_parts.hi - p) + h.hi * s_parts.lo) + h.lo * s_parts.hi) + h.lo * s_parts.lo;
    const double tail = v.tail * s;
    const double rest = e + tail;
    const double reach = (std::abs(tail) + std::abs(rest)) * kTailReach;
    return {p, rest - reach, rest + reach};
}

struct Products {
    Product sin, cos;
};

inline Products products_of(const Values &v, double s)
{
    const DoubleDouble s_parts = dd::split(s);
    return {product_of(v.sin, s, s_parts), product_of(v.cos, s, s_parts)};
}

// In the caller's mode: the product's rounding, if the two ends agree.
inline bool round_product(const Product &x, double &out)
{
    const double low = x.p + x.low;
    out = x.p + x.high;
    return low == out;
}

inline Candidate pinned(const Candidate &c)
{
    return {at_run_time(c.hi), at_run_time(c.m), at_run_time(c.d), at_run_time(c.bound), at_run_time(c.reach), c.negate};
}

inline Product pinned(const Product &x) { return {at_run_time(x.p), at_run_time(x.low), at_run_time(x.high)}; }

struct Plane {
    double u, w;
};

// sin and cos of a hue with 0 < |hue| < 2^63, rounded to 64 bits in the
// caller's mode, times the saturation, each product rounded once in that
// mode: this path to nearest between the switches, like the hue's, the
// products' last additions after them; or else sincos_64 and
// scaled_to_double, for what it leaves open.
inline Plane scaled_sine_and_cosine(double hue, double saturation, const FpState &fp, Rounding rounding)
{
    SinCos of_hue;
    const double magnitude = std::abs(hue); // mingw's i686 fabs is x87 asm
    if (magnitude >= kSmallestAngle && magnitude < kLargestAngle) {
        enter_nearest(fp);
        const Candidates c = approximate(at_run_time(hue));
        Values values;
        const bool decided = decide({pinned(c.sin), pinned(c.cos)}, rounding, of_hue, values);
        const bool in_domain = decided && scale_in_domain(saturation);
        Products x = {};
        if (in_domain)
            x = products_of(values, at_run_time(saturation));
        const Products computed = {pinned(x.sin), pinned(x.cos)};
        leave_nearest(fp);
        if (decided) {
            const Products last = {pinned(computed.sin), pinned(computed.cos)}; // after the switch
            Plane out;
            if (!in_domain || !round_product(last.sin, out.u))
                out.u = scaled_to_double(of_hue.sin, saturation, rounding);
            if (!in_domain || !round_product(last.cos, out.w))
                out.w = scaled_to_double(of_hue.cos, saturation, rounding);
            return out;
        }
    }
    of_hue = sincos_64(hue, rounding);
    return {scaled_to_double(of_hue.sin, saturation, rounding), scaled_to_double(of_hue.cos, saturation, rounding)};
}

} // namespace paletrix::sincos_fast

#endif
