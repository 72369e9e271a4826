// Sine and cosine rounded to a 64-bit significand in the caller's mode.
//
// Special cases (the caller's): zero, infinities, NaN and |angle| >= 2^63.
// Here:
//   |angle| < 2^-32      sin = angle, cos = 1, each less than a quarter of
//                        a unit of the 64th bit away on a known side: the
//                        rounding follows from the mode alone
//   |angle| < 2^-18      the small angles' path: Taylor series in the
//                        exact square of the angle, to 192 bits
//   otherwise            fast path
// and the accurate path where the first one's bound leaves the rounding
// open.
//
// Reduction. angle 2/pi = k + f, |f| <= 1/2, from the exact product of the
// angle's 53-bit significand with 2/pi cut to 256 bits (fast path) or 640
// bits (accurate path). Below 2^63 the error of y is under 2^-193 (2^-577),
// and |f| is never below 2^-63, so f keeps 129 (384) good bits; k mod 4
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
// 2^-128 per series (2^-98; 2^-100.2 measured against MPFR). With the
// table's half units and the products' truncations, either result is
// within 2^30 + 2^23 + 32 units of 2^-128: relative 2^-89.6 at worst, as
// sin and cos of |r| are at least 2^-8.4 when j > 0. For j = 0 the sine is
// formed from d normalised, so it keeps that bound relative to itself; a
// cosine within a quarter unit below 1 (|f| < 2^-34, the hues next to
// multiples of pi/2 among them) is decided from that fact alone. The
// rounding is open only where the exact value lies within some 2^-26
// units of the 64th bit of a boundary: about one angle in 30 million per
// mode, apart from the families of hard cases (tests/oracle/hard_cases.h).
//
// Small angles (sincos_parts.h): 1 - cos and sin / angle - 1 in the exact
// square of the angle, each within 16 units of 2^-192 relative; where x^2/2
// or x^3/6 falls exactly on a boundary the next term, some 2^-135 or more,
// decides the side, so the hues of few bits (k 2^-32 and the like) never
// reach the accurate path.
//
// Accurate path (384-bit fixed point): r = f pi/2 normalised, Taylor
// series to r^77 (fewer terms for smaller r) by Horner's rule with exact
// small divisors, within 2^12 units of 2^-384 relative. A boundary within that distance would need an
// angle whose sine or cosine agrees with a 64-bit boundary to some 300
// bits; among the 2^64 doubles the expected number of such angles is below
// 2^-230, so this path decides every angle.
#include "math_constants.h"
#include "sincos_parts.h"
#include "transcendental.h"

namespace paletrix {

namespace {

using fixed::Fixed;

constexpr double kTinyAngle = 0x1p-32;
constexpr std::uint64_t kAccurateErrorUnits = std::uint64_t{1} << 12;
constexpr std::uint32_t kAccurateTerms = 38;
// From here on cos(pi/2 f) is within a quarter unit of the 64th bit below 1.
constexpr int kCosineNextToOneShift = 34;

template <int N>
struct Reduced {
    Fixed<N> fraction; // |f| at 2^-64N
    unsigned quadrant;
    bool negative; // f < 0
};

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
    if (mode != Rounding::kToNearest && !rounds_magnitude_up(mode, negative)) {
        if (sine.significand == std::uint64_t{1} << 63) {
            sine.significand = ~std::uint64_t{0};
            --sine.exponent;
        } else {
            --sine.significand;
        }
    }
    const bool cos_down = mode == Rounding::kTowardZero || mode == Rounding::kDownward;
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

sincos_parts::Pair step_of(const Fixed<3> &fraction)
{
    const unsigned j = static_cast<unsigned>(fraction.limb[2] >> 55);
    Fixed<3> below_step = fraction;
    below_step.limb[2] &= (std::uint64_t{1} << 55) - 1;
    const Fixed<2> d = fixed::top_of<2>(below_step);
    const Fixed<2> z = fixed::mul(d, d);
    const Fixed<2> sin_d = fixed::shift_left(fixed::mul(d, sine_series_of(z)), 1);
    const Fixed<2> cos_d = cosine_series_of(z);
    const Fixed<2> sin_a = fixed::from_limbs(constants::kSinCosOfStep[j][0]);
    const Fixed<2> cos_a = fixed::from_limbs(constants::kSinCosOfStep[j][1]);
    return {{fixed::add(fixed::mul(sin_a, cos_d), fixed::mul(cos_a, sin_d)), -128, sincos_parts::kStepError},
            {fixed::sub(fixed::mul(cos_a, cos_d), fixed::mul(sin_a, sin_d)), -128, sincos_parts::kStepError}};
}

bool first_step_of(const Fixed<3> &fraction, sincos_parts::Pair &out)
{
    const int shift = fixed::leading_zeros(fraction);
    if (shift == 192)
        return false;
    const Fixed<2> d = fixed::top_of<2>(fixed::shift_left(fraction, shift)); // d 2^(128 + shift)
    const Fixed<2> z = fixed::shift_right(fixed::mul(d, d), 2 * shift);
    out.sin = {fixed::mul(d, sine_series_of(z)), -127 - shift, sincos_parts::kFirstStepSineError};
    if (shift >= kCosineNextToOneShift)
        out.cos = {Fixed<2>{{std::uint64_t{3} << 62, ~std::uint64_t{0}}}, -128, 0}; // 1 - 2^-66
    else
        out.cos = {cosine_series_of(z), -128, sincos_parts::kFirstStepCosineError};
    return true;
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

} // namespace

namespace sincos_parts {

// The pieces for the tests; the paths call the functions above, which the
// compiler inlines.
Reduced reduce_fast(const Decomposed &x)
{
    const paletrix::Reduced<3> r = reduce<4, 3>(x);
    return {r.fraction, r.quadrant, r.negative};
}
Fixed<2> sine_series(const Fixed<2> &z) { return sine_series_of(z); }
Fixed<2> cosine_series(const Fixed<2> &z) { return cosine_series_of(z); }
Pair step_approximation(const Fixed<3> &fraction) { return step_of(fraction); }
bool first_step_approximation(const Fixed<3> &fraction, Pair &out) { return first_step_of(fraction, out); }
SmallApproximation small_angle_approximation(const Decomposed &x) { return small_angle_of(x); }

} // namespace sincos_parts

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

SinCos sincos_64(double angle, Rounding mode)
{
    if (angle > -kTinyAngle && angle < kTinyAngle)
        return tiny_sincos(angle, mode);
    SinCos out;
    const bool small = angle > -sincos_parts::kSmallAngle && angle < sincos_parts::kSmallAngle;
    if (small ? sincos_64_small(angle, mode, out) : sincos_64_fast(angle, mode, out))
        return out;
    return sincos_64_accurate(angle, mode);
}

} // namespace paletrix
