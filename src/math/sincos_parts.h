// The pieces of sincos_64's fast path, each with the error bound that its
// rounding test relies on, so that the tests can measure every piece
// against MPFR over its whole domain. Units: of the last limb of the
// piece's result (2^-128 unless stated). The functions are defined in the
// tests' objects alone (PALETRIX_SINCOS_PARTS); the bounds hold everywhere.
#ifndef PALETRIX_SINCOS_PARTS_H
#define PALETRIX_SINCOS_PARTS_H

#include "math/extended.h"

#include <cstdint>

namespace paletrix::sincos_parts {

// |angle| 2/pi = k + f with |f| <= 1/2, f to 64 N bits.
template <int N>
struct Reduced {
    fixed::Fixed<N> fraction; // |f| at 2^-64N
    unsigned quadrant;        // k mod 4
    bool negative;            // f < 0
};

// The fast path's f to 192 bits. 2/pi is cut to 256 bits (below by under
// 2^-256, times |angle| < 2^63: under 2^-193) and the window drops the
// bits below 2^-192: |f| is within 2 units of 2^-192.
inline constexpr std::uint64_t kReductionError = 2; // units of 2^-192
Reduced<3> reduce_fast(const Decomposed &x);

// sin(pi/2 d) / (2 d) and cos(pi/2 d) for z = d^2 < 2^-18, at 2^-128.
// The terms from z^2 on are formed with 64-bit z and coefficients: each cut
// is below 2^-64 and reaches the result times z^2 < 2^-36, some 2^-99;
// the leading terms are full length. What the oracle measures over the
// domain: docs/abi.md, "Measured figures".
inline constexpr std::uint64_t kSineSeriesError = std::uint64_t{1} << 30;
inline constexpr std::uint64_t kCosineSeriesError = std::uint64_t{1} << 30;
fixed::Fixed<2> sine_series(const fixed::Fixed<2> &z);
fixed::Fixed<2> cosine_series(const fixed::Fixed<2> &z);

// |sin| and |cos| of f pi/2 (f from reduce_fast) before the signs of the
// quadrant: magnitude 2^lsb_exponent within `error` units of its last limb.
template <int N>
struct Approximation {
    fixed::Fixed<N> magnitude;
    int lsb_exponent;
    std::uint64_t error;
};
struct Pair {
    Approximation<2> sin, cos;
};

// The table step: |f| = j/512 + d, 0 <= d < 2^-9, j = 1..256 (the top 9
// bits of |f|), from sin and cos of (j/512) pi/2 (to nearest, half a unit)
// and the series in d, cut to 128 bits (low by under a unit). For either
// result, each table entry and each series value is weighted by a sine or
// cosine at most 1: the cosine series' error, the sine's times 2 d < 2^-8,
// half a unit for each entry, under 3 units for each of the two truncated
// products, and d's and z's truncations through slopes below 2 (some 12
// units); kStepError rounds that sum up.
inline constexpr std::uint64_t kStepError = kCosineSeriesError + kSineSeriesError / 128 + 32;
Pair step_approximation(const fixed::Fixed<3> &fraction);

// j = 0: |f| < 2^-9, with d normalised so that the sine keeps its relative
// accuracy; sin is d times the sine series (the series' error, the
// product's truncation and d's cut: under kSineSeriesError + 8 units of
// the normalised result), cos is the series (kCosineSeriesError + 4 for
// z's truncation). Where cos(pi/2 d) lies within a quarter unit of the
// 64th bit below 1 (|f| < 2^-34), it is given as 1 - 2^-66 with no error:
// every mode then rounds it as the exact value. Returns false for f = 0,
// which no angle below 2^63 reaches.
inline constexpr std::uint64_t kFirstStepSineError = kSineSeriesError + 8;
inline constexpr std::uint64_t kFirstStepCosineError = kCosineSeriesError + 4;
bool first_step_approximation(const fixed::Fixed<3> &fraction, Pair &out);

// 2^-32 <= |x| < 2^-18, without reduction: z = x^2 exactly at 2^-192, and
//   1 - cos x = z/2 - z^2 (1/24 - z (1/720 - z (1/40320 - z/3628800))),
//   sin x = x (1 - z (1/6 - z (1/120 - z (1/5040 - z/362880)))),
// whose truncations are below 2^-201 and 2^-205 (relative). The leading
// terms are exact, so where x^2/2 or x^3/6 falls on a 64-bit boundary (x
// of few bits: hosts' hues such as multiples of 2^-32) the side follows
// from the next term, which the bound leaves far behind. The coefficients
// are to nearest (half a unit) and each of the four truncated products
// below by under 6 units: the cosine is within kSmallCosineError units of
// 2^-192, the sine, x times 2^192 (1 - w) cut to three limbs, within
// kSmallSineError units of its last limb (w's error times x, plus the cut).
inline constexpr double kSmallAngle = 0x1p-18;
inline constexpr std::uint64_t kSmallCosineError = 8;
inline constexpr std::uint64_t kSmallSineError = 16;
struct SmallApproximation {
    fixed::Fixed<3> sin_magnitude, cos_magnitude;
    int sin_lsb_exponent, cos_lsb_exponent;
};
SmallApproximation small_angle_approximation(const Decomposed &x);

// The middle path, for what the fast path leaves open: the same step and
// series at 256 bits, the series by Horner's rule in full (to z^11: the
// truncations are below 2^-279), f from 2/pi cut to 448 bits (within 2
// units of 2^-384). Each series is within 32 units of 2^-256 (truncated
// products of under 8 units each, the cosine's last one doubled, weighted
// by powers of z < 2^-18, and the coefficients' half units); each result
// of the table step within 128 (the series' errors, two truncations of 8,
// the table's half units, d's and z's cuts), the first step's sine within
// 128 units of its own last bit: relative 2^-240 at worst. It leaves an
// angle open only where its sine or cosine lies within some 2^-176 units
// of the 64th bit of a boundary.
inline constexpr std::uint64_t kMiddleSeriesError = 32;
inline constexpr std::uint64_t kMiddleError = 128;
inline constexpr std::uint64_t kMiddleReductionError = 2; // units of 2^-384
Reduced<6> reduce_middle(const Decomposed &x); // |f| at 2^-384
fixed::Fixed<4> middle_sine_series(const fixed::Fixed<4> &z);
fixed::Fixed<4> middle_cosine_series(const fixed::Fixed<4> &z);
struct MiddlePair {
    Approximation<4> sin, cos;
};
// |f| at 2^-384 as reduce_middle gives it; false for f = 0.
bool middle_approximation(const fixed::Fixed<6> &fraction, MiddlePair &out);

} // namespace paletrix::sincos_parts

#endif
