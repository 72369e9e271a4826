// Sine and cosine rounded to a 64-bit significand in the caller's mode.
//
// Special cases (the caller's): zero, infinities, NaN and |angle| >= 2^63.
// Here:
//   |angle| < 2^-32      sin = angle, cos = 1, each less than a quarter of
//                        a unit of the 64th bit away on a known side: the
//                        rounding follows from the mode alone
//   |angle| < 2^-18      the small angles' path: Taylor series in the
//                        exact square of the angle, to 192 bits
//   otherwise            fast path, then the middle path (256 bits)
//                        where its bound leaves the rounding open
// and the accurate path where neither decides (no angle found so far).
//
// Reduction. angle 2/pi = k + f, |f| <= 1/2, from the exact product of the
// angle's 53-bit significand with 2/pi cut to 256 bits (fast path) or 640
// bits (accurate path). Below 2^63 the cut of 2/pi (under 2^-256, 2^-640)
// puts angle 2/pi off by under 2^-193 (2^-577), and |f| is never below
// 2^-63, so f keeps 129 (384) good bits; k mod 4
// picks the quadrant.
//
// Fast path (128-bit fixed point), in the pieces of sincos_parts.h, each
// with its bound there: |f| = j/512 + d, 0 <= d < 2^-9, with sin and cos
// of (j/512) pi/2 from a table (to nearest) and
//   sin(pi/2 d) = 2 d (pi/4 - ... ), terms to d^11,
//   cos(pi/2 d) = 1 - ..., terms to d^10,
// whose truncations are below 2^-129 and 2^-128. The terms from d^4 on
// are formed with 64-bit z = d^2 and coefficients: cuts of 2^-64 that the
// factor z^2 < 2^-36 takes to some 2^-99, for a bound of 2^30 units of
// 2^-128 per series (2^-98; what the oracle measures: docs/abi.md,
// "Measured figures"). With the
// table's half units and the products' truncations, either result is
// within 2^30 + 2^23 + 32 units of 2^-128: relative 2^-89.6 at worst, as
// sin and cos of |r| are at least 2^-8.4 when j > 0. For j = 0 the sine is
// formed from d normalised, so it keeps that bound relative to itself; a
// cosine within a quarter unit below 1 (|f| < 2^-34, the hues next to
// multiples of pi/2 among them) is decided from that fact alone. The
// rounding is open only where the exact value lies within some 2^-26
// units of the 64th bit of a boundary: about one angle in 30 million per
// mode, apart from the families of hard cases (tests/oracle/hard_cases.inc).
//
// Small angles (sincos_parts.h): 1 - cos and sin / angle - 1 in the exact
// square of the angle, the cosine within 8 units of 2^-192 and the sine
// within 16 units of its last bit; where x^2/2 or x^3/6 falls exactly on a
// boundary the next term, some 2^-135 or more, decides the side, so the
// hues of few bits (k 2^-32 and the like) never reach the accurate path.
//
// Middle path (sincos_parts.h): the fast path's table step and series at
// 256 bits, within 128 units of 2^-256 (relative 2^-240): it decides
// every hard case of the search, for which the fast path's 2^-89.6 is too
// coarse, in well under a microsecond.
//
// Accurate path (384-bit fixed point): r = f pi/2 normalised, Taylor
// series to r^77 (fewer terms for smaller r) by Horner's rule with exact
// small divisors, within 2^12 units of 2^-384 relative. A boundary within that distance would need an
// angle whose sine or cosine agrees with a 64-bit boundary to some 300
// bits; among the 2^64 doubles the expected number of such angles is below
// 2^-230, so this path decides every angle.
#include "math/derived_constants.h"
#include "math/sincos_parts.h"
#include "math/transcendental.h"

namespace paletrix {

namespace {

using fixed::Fixed;

constexpr double kTinyAngle = 0x1p-32;
constexpr std::uint64_t kAccurateErrorUnits = std::uint64_t{1} << 12;
constexpr std::uint32_t kAccurateTerms = 38;
// From here on cos(pi/2 f) is within a quarter unit of the 64th bit below 1.
constexpr int kCosineNextToOneShift = 34;

using sincos_parts::Reduced;

// |x| 2/pi, with 2/pi cut to C limbs, f to F limbs.
template <int C, int F>
Reduced<F> reduce(const Decomposed &x)
{
    static_assert(F < C);
    Fixed<C + 1> product = {};
    for (int k = 0; k < C; ++k)
        product.limb[k] = constants::kTwoOverPi[10 - C + k];
    product = fixed::scale(product, x.significand);
    // Bit 64 C - exponent of the product has weight 1; keep F limbs below
    // it and one above.
    const Fixed<C + 1> window = fixed::shift_right(product, 64 * (C - F) - x.exponent);
    Reduced<F> r;
    for (int k = 0; k < F; ++k)
        r.fraction.limb[k] = window.limb[k];
    std::uint64_t k_int = window.limb[F];
    r.negative = (r.fraction.limb[F - 1] >> 63) != 0;
    if (r.negative) {
        ++k_int;
        r.fraction = fixed::sub(Fixed<F>{}, r.fraction);
    }
    r.quadrant = static_cast<unsigned>(k_int & 3);
    return r;
}

struct Signs {
    unsigned quadrant;
    bool r_negative, angle_negative;
};

// sin and cos of the angle from those of |r|, by quadrant and signs.
template <int N>
bool from_quadrant(const sincos_parts::Approximation<N> &sin_r, const sincos_parts::Approximation<N> &cos_r,
                   const Signs &s, Rounding mode, SinCos &out)
{
    const bool odd = (s.quadrant & 1) != 0, lower = (s.quadrant & 2) != 0;
    const sincos_parts::Approximation<N> &sine = odd ? cos_r : sin_r, &cosine = odd ? sin_r : cos_r;
    const bool sine_negative = (odd ? lower : s.r_negative != lower) != s.angle_negative;
    const bool cosine_negative = odd ? s.r_negative != !lower : lower;
    const bool sin_decided = round_fixed_to_extended(sine.magnitude, sine.lsb_exponent, sine_negative, sine.error,
                                                     mode, out.sin);
    const bool cos_decided = round_fixed_to_extended(cosine.magnitude, cosine.lsb_exponent, cosine_negative,
                                                     cosine.error, mode, out.cos);
    return sin_decided && cos_decided;
}

// c[k] - z (c[k+1] - z (...)) for k = first.. of a coefficient table, with
// z and the coefficients cut to 64 bits (each below by under 2^-64, as is
// each product): for the terms from z^2 on, within some 2^-62.
template <std::size_t Count>
std::uint64_t inner_terms(const std::uint64_t (&c)[Count][2], int first, std::uint64_t z)
{
    std::uint64_t p = c[Count - 1][1];
    for (int k = static_cast<int>(Count) - 2; k >= first; --k)
        p = c[k][1] - fixed::mul_high(z, p);
    return p;
}

// z c for a coefficient c at 2^-64, at 2^-128 with both limbs of z: the
// product with z's low limb is what keeps z's own 2^-128 accuracy here.
Fixed<2> times_limb(const Fixed<2> &z, std::uint64_t c)
{
    return fixed::add(fixed::wide_product(z.limb[1], c), Fixed<2>{{fixed::mul_high(z.limb[0], c), 0}});
}

// |angle| < 2^-32: sin is below |angle| and cos below 1, each by less
// than a quarter of a unit of the 64th bit.
SinCos tiny_sincos(double angle, Rounding mode)
{
    const bool negative = angle < 0.0;
    const Decomposed x = decompose(angle);
    Extended sine = {x.significand << 11, x.exponent + 52, negative};
    if (direction_of(mode, negative) == Direction::kDown) {
        if (sine.significand == std::uint64_t{1} << 63) {
            sine.significand = ~std::uint64_t{0};
            --sine.exponent;
        } else {
            --sine.significand;
        }
    }
    const bool cos_down = direction_of(mode, false) == Direction::kDown;
    const Extended cosine = cos_down ? Extended{~std::uint64_t{0}, -1, false} : Extended{std::uint64_t{1} << 63, 0, false};
    return {sine, cosine};
}

Fixed<2> sine_series_of(const Fixed<2> &z)
{
    const std::uint64_t rest = inner_terms(constants::kSinCoefficients, 2, z.limb[1]);
    const Fixed<2> second = fixed::sub(fixed::from_limbs(constants::kSinCoefficients[1]), times_limb(z, rest));
    return fixed::sub(fixed::from_limbs(constants::kSinCoefficients[0]), fixed::mul(z, second));
}

// The first coefficient is stored halved.
Fixed<2> cosine_series_of(const Fixed<2> &z)
{
    const std::uint64_t rest = inner_terms(constants::kCosCoefficients, 1, z.limb[1]);
    const Fixed<2> half_first = fixed::sub(fixed::from_limbs(constants::kCosCoefficients[0]),
                                           fixed::shift_right(times_limb(z, rest), 1));
    return fixed::sub(fixed::almost_one<2>(), fixed::shift_left(fixed::mul(z, half_first), 1));
}

// sin and cos of (j/512 + d) pi/2 from the table's row j (the top 9 bits
// of the fraction) and the series in d (the bits below), at N limbs.
template <int N, int M, typename Sine, typename Cosine>
void table_step(const Fixed<M> &fraction, const std::uint64_t (&table)[257][2][static_cast<std::size_t>(N)], Sine sine_series,
                Cosine cosine_series, std::uint64_t error, sincos_parts::Approximation<N> &sin,
                sincos_parts::Approximation<N> &cos)
{
    const unsigned j = static_cast<unsigned>(fraction.limb[M - 1] >> 55);
    Fixed<M> below_step = fraction;
    below_step.limb[M - 1] &= (std::uint64_t{1} << 55) - 1;
    const Fixed<N> d = fixed::top_of<N>(below_step);
    const Fixed<N> z = fixed::mul(d, d);
    const Fixed<N> sin_d = fixed::shift_left(fixed::mul(d, sine_series(z)), 1);
    const Fixed<N> cos_d = cosine_series(z);
    const Fixed<N> sin_a = fixed::from_limbs(table[j][0]);
    const Fixed<N> cos_a = fixed::from_limbs(table[j][1]);
    sin = {fixed::add(fixed::mul(sin_a, cos_d), fixed::mul(cos_a, sin_d)), -64 * N, error};
    cos = {fixed::sub(fixed::mul(cos_a, cos_d), fixed::mul(sin_a, sin_d)), -64 * N, error};
}

sincos_parts::Pair step_of(const Fixed<3> &fraction)
{
    sincos_parts::Pair p;
    table_step(fraction, constants::kSinCosOfStep, sine_series_of, cosine_series_of, sincos_parts::kStepError, p.sin,
               p.cos);
    return p;
}

// sin and cos of f pi/2 for |f| < 2^-9 at N limbs, with d = |f| normalised
// so that the sine keeps its relative accuracy; returns the normalising
// shift, or -1 for f = 0.
template <int N, int M, typename Sine, typename Cosine>
int first_step(const Fixed<M> &fraction, Sine sine_series, Cosine cosine_series, std::uint64_t sin_error,
               std::uint64_t cos_error, sincos_parts::Approximation<N> &sin, sincos_parts::Approximation<N> &cos)
{
    const int shift = fixed::leading_zeros(fraction);
    if (shift == 64 * M)
        return -1;
    const Fixed<N> d = fixed::top_of<N>(fixed::shift_left(fraction, shift)); // d 2^(64 N + shift)
    const Fixed<N> z = fixed::shift_right(fixed::mul(d, d), 2 * shift);
    sin = {fixed::mul(d, sine_series(z)), 1 - 64 * N - shift, sin_error};
    cos = {cosine_series(z), -64 * N, cos_error};
    return shift;
}

bool first_step_of(const Fixed<3> &fraction, sincos_parts::Pair &out)
{
    const int shift = first_step(fraction, sine_series_of, cosine_series_of, sincos_parts::kFirstStepSineError,
                                 sincos_parts::kFirstStepCosineError, out.sin, out.cos);
    if (shift >= kCosineNextToOneShift)
        out.cos = {Fixed<2>{{std::uint64_t{3} << 62, ~std::uint64_t{0}}}, -128, 0}; // 1 - 2^-66
    return shift >= 0;
}

sincos_parts::SmallApproximation small_angle_of(const Decomposed &x)
{
    // z 2^192 = significand^2 2^(2 exponent + 192), exact for |x| >= 2^-32.
    const fixed::Wide square = fixed::mul_64x64(x.significand, x.significand);
    const Fixed<3> z = fixed::shift_left(Fixed<3>{{square.lo, square.hi, 0}}, 2 * x.exponent + 192);
    const auto horner = [&z](const std::uint64_t (&c)[4][3]) {
        Fixed<3> p = fixed::from_limbs(c[3]);
        for (int k = 2; k >= 0; --k)
            p = fixed::sub(fixed::from_limbs(c[k]), fixed::mul(z, p));
        return fixed::mul(z, p);
    };
    sincos_parts::SmallApproximation out;
    const Fixed<3> complement = fixed::sub(fixed::shift_right(z, 1), fixed::mul(z, horner(constants::kSmallCosCoefficients)));
    out.cos_magnitude = fixed::sub(Fixed<3>{}, complement); // 2^192 - complement
    out.cos_lsb_exponent = -192;
    // sin = X 2^(exponent - 11) (1 - w) with X the significand's 64 bits
    const std::uint64_t top = x.significand << 11;
    const Fixed<3> w = horner(constants::kSmallSinCoefficients);
    const Fixed<4> product = fixed::scale(Fixed<4>{{w.limb[0], w.limb[1], w.limb[2], 0}}, top);
    const Fixed<4> sine = fixed::sub(Fixed<4>{{0, 0, 0, top}}, product);
    out.sin_magnitude = fixed::top_of<3>(sine);
    out.sin_lsb_exponent = x.exponent - 11 - 192 + 64;
    return out;
}

template <int N>
Fixed<N + 1> widen(const Fixed<N> &x)
{
    Fixed<N + 1> r;
    r.limb[0] = 0;
    for (int k = 0; k < N; ++k)
        r.limb[k + 1] = x.limb[k];
    return r;
}

// c[first] - z (c[first+1] - z (...)) to 256 bits, with the inner terms
// shorter where their weight allows: from z^8 on (weight 2^-144 or less)
// at 128 bits, from z^4 on at 192, each cut or truncation reaching the
// result below 2^-260.
template <std::size_t Count>
Fixed<4> horner_256(const std::uint64_t (&c)[Count][4], int first, const Fixed<4> &z)
{
    const auto coefficient = [&c](int k) { return fixed::from_limbs(c[k]); };
    int k = static_cast<int>(Count) - 1;
    const Fixed<2> z2 = fixed::top_of<2>(z);
    Fixed<2> p2 = fixed::top_of<2>(coefficient(k));
    for (--k; k >= first + 8; --k)
        p2 = fixed::sub(fixed::top_of<2>(coefficient(k)), fixed::mul(z2, p2));
    const Fixed<3> z3 = fixed::top_of<3>(z);
    Fixed<3> p3 = widen(p2);
    for (; k >= first + 4; --k)
        p3 = fixed::sub(fixed::top_of<3>(coefficient(k)), fixed::mul(z3, p3));
    Fixed<4> p = widen(p3);
    for (; k >= first; --k)
        p = fixed::sub(coefficient(k), fixed::mul(z, p));
    return p;
}

Fixed<4> middle_sine_of(const Fixed<4> &z) { return horner_256(constants::kSinCoefficients256, 0, z); }

// The first coefficient is stored halved: 1 - 2 z (c0/2 - z (...) / 2).
Fixed<4> middle_cosine_of(const Fixed<4> &z)
{
    const Fixed<4> rest = horner_256(constants::kCosCoefficients256, 1, z);
    const Fixed<4> half = fixed::sub(fixed::from_limbs(constants::kCosCoefficients256[0]),
                                     fixed::shift_right(fixed::mul(z, rest), 1));
    return fixed::sub(fixed::almost_one<4>(), fixed::shift_left(fixed::mul(z, half), 1));
}

bool middle_of(const Fixed<6> &fraction, sincos_parts::MiddlePair &out)
{
    if ((fraction.limb[5] >> 55) == 0)
        return first_step(fraction, middle_sine_of, middle_cosine_of, sincos_parts::kMiddleError,
                          sincos_parts::kMiddleError, out.sin, out.cos) >= 0;
    table_step(fraction, constants::kSinCosOfStep256, middle_sine_of, middle_cosine_of, sincos_parts::kMiddleError,
               out.sin, out.cos);
    return true;
}

} // namespace

#ifdef PALETRIX_SINCOS_PARTS
namespace sincos_parts {

// The pieces for the tests, in their objects alone (paletrix_math_parts);
// the paths call the functions above, which the compiler inlines.
Reduced<3> reduce_fast(const Decomposed &x) { return reduce<4, 3>(x); }
Fixed<2> sine_series(const Fixed<2> &z) { return sine_series_of(z); }
Fixed<2> cosine_series(const Fixed<2> &z) { return cosine_series_of(z); }
Pair step_approximation(const Fixed<3> &fraction) { return step_of(fraction); }
bool first_step_approximation(const Fixed<3> &fraction, Pair &out) { return first_step_of(fraction, out); }
SmallApproximation small_angle_approximation(const Decomposed &x) { return small_angle_of(x); }
Reduced<6> reduce_middle(const Decomposed &x) { return reduce<7, 6>(x); }
Fixed<4> middle_sine_series(const Fixed<4> &z) { return middle_sine_of(z); }
Fixed<4> middle_cosine_series(const Fixed<4> &z) { return middle_cosine_of(z); }
bool middle_approximation(const Fixed<6> &fraction, MiddlePair &out) { return middle_of(fraction, out); }

} // namespace sincos_parts
#endif

bool sincos_64_fast(double angle, Rounding mode, SinCos &out)
{
    const Reduced<3> r = reduce<4, 3>(decompose(angle));
    sincos_parts::Pair p;
    if ((r.fraction.limb[2] >> 55) != 0)
        p = step_of(r.fraction);
    else if (!first_step_of(r.fraction, p))
        return false;
    return from_quadrant(p.sin, p.cos, {r.quadrant, r.negative, angle < 0.0}, mode, out);
}

SinCos sincos_64_accurate(double angle, Rounding mode)
{
    const Reduced<7> r = reduce<10, 7>(decompose(angle));
    const int f_shift = fixed::leading_zeros(r.fraction);
    const Fixed<6> f = fixed::top_of<6>(fixed::shift_left(r.fraction, f_shift)); // |f| 2^(384 + f_shift)
    const Fixed<6> r_unnormalised = fixed::mul(f, fixed::from_limbs(constants::kQuarterPi)); // |r| 2^(383 + f_shift)
    const int r_shift = fixed::leading_zeros(r_unnormalised);
    const Fixed<6> radius = fixed::shift_left(r_unnormalised, r_shift);
    const int scale = f_shift + r_shift - 1; // |r| = radius 2^(-384 - scale)
    const Fixed<6> z = fixed::shift_right(fixed::mul(radius, radius), 2 * scale);

    // |r| < 2^-scale: the terms from r^(2K+2) on are below 2^-400 for
    // K = 200 / scale + 1, fewer than 38 from scale 6 on (the hues next to
    // multiples of pi/2 need 4).
    const std::uint32_t terms =
        scale >= 6 ? static_cast<std::uint32_t>(200 / scale + 1) : kAccurateTerms;
    Fixed<6> sine = fixed::almost_one<6>(), cosine = fixed::almost_one<6>();
    for (std::uint32_t k = terms; k >= 1; --k) {
        sine = fixed::sub(fixed::almost_one<6>(), fixed::div_small(fixed::mul(z, sine), (2 * k) * (2 * k + 1)));
        cosine = fixed::sub(fixed::almost_one<6>(), fixed::div_small(fixed::mul(z, cosine), (2 * k - 1) * (2 * k)));
    }
    const sincos_parts::Approximation<6> sin_r = {fixed::mul(radius, sine), -384 - scale, kAccurateErrorUnits};
    const sincos_parts::Approximation<6> cos_r = {cosine, -384, kAccurateErrorUnits};
    SinCos out;
    from_quadrant(sin_r, cos_r, {r.quadrant, r.negative, angle < 0.0}, mode, out);
    return out;
}

bool sincos_64_small(double angle, Rounding mode, SinCos &out)
{
    const sincos_parts::SmallApproximation a = small_angle_of(decompose(angle));
    const bool sin_decided = round_fixed_to_extended(a.sin_magnitude, a.sin_lsb_exponent, angle < 0.0,
                                                     sincos_parts::kSmallSineError, mode, out.sin);
    const bool cos_decided = round_fixed_to_extended(a.cos_magnitude, a.cos_lsb_exponent, false,
                                                     sincos_parts::kSmallCosineError, mode, out.cos);
    return sin_decided && cos_decided;
}

bool sincos_64_middle(double angle, Rounding mode, SinCos &out)
{
    const Reduced<6> r = reduce<7, 6>(decompose(angle));
    sincos_parts::MiddlePair p;
    return middle_of(r.fraction, p) && from_quadrant(p.sin, p.cos, {r.quadrant, r.negative, angle < 0.0}, mode, out);
}

SinCos sincos_64(double angle, Rounding mode)
{
    if (angle > -kTinyAngle && angle < kTinyAngle)
        return tiny_sincos(angle, mode);
    SinCos out;
    const bool small = angle > -sincos_parts::kSmallAngle && angle < sincos_parts::kSmallAngle;
    if (small ? sincos_64_small(angle, mode, out) : sincos_64_fast(angle, mode, out))
        return out;
    if (!small && sincos_64_middle(angle, mode, out))
        return out;
    return sincos_64_accurate(angle, mode);
}

} // namespace paletrix
