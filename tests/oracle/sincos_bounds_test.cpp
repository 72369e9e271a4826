// The error bounds of the sine and cosine's fast path, measured against
// MPFR over the whole domain of each piece: the series over every z they
// take, every table step at both of its ends and in between, the first
// step over every binade of f, and the reduction over every binade of the
// angle. Each test fails where a measured error reaches the bound that the
// rounding test uses, and records the worst it saw (figures.h).
#include "figures.h"
#include "math/sincos_parts.h"
#include "mpfr_ieee.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

namespace parts = paletrix::sincos_parts;
using paletrix::fixed::Fixed;

// Precision in bits of the reference values. It holds the widest fixed-point value here, 384 bits,
// exactly, with more than 200 bits to spare, so the reference's own rounding stays far below the
// units being counted.
constexpr mpfr_prec_t kExact = 600;

// |approximation - exact| in units of 2^lsb_exponent.
template <int N>
double error_units(const Fixed<N> &approximation, long lsb_exponent, mpfr_srcptr exact)
{
    MpfrValue a(kExact);
    set_fixed(a.get(), approximation, lsb_exponent);
    mpfr_sub(a.get(), a.get(), exact, MPFR_RNDN);
    mpfr_abs(a.get(), a.get(), MPFR_RNDN);
    // Scaling by a power of two is exact and turns the difference into a count of last bits: with
    // lsb_exponent -128, a difference of 2^-125 becomes 8.
    mpfr_mul_2si(a.get(), a.get(), -lsb_exponent, MPFR_RNDN);
    // Rounded up, so that the conversion to double cannot bring an error that reaches the bound
    // back under it.
    return mpfr_get_d(a.get(), MPFR_RNDU);
}

// Running maximum of one measured error. The result is reported by the destructor, so an object
// has to outlive the loop that feeds it, and a copy would record the figure a second time.
struct Worst {
    const char *what;
    double bound, worst = 0.0;
    long long over = 0, count = 0;
    void add(double error)
    {
        ++count;
        worst = std::max(worst, error);
        // Written as a negated comparison so that a NaN fails as well as an error equal to the
        // bound; std::max above would leave a NaN out of worst. Failures past the fifth are still
        // counted but print nothing.
        if (!(error < bound) && ++over <= 5)
            ADD_FAILURE() << what << ": error of " << error << " units, bound " << bound;
    }
    // Runs when the test's scope ends, also after an ASSERT has returned early, in which case the
    // figure covers just the values added so far.
    ~Worst()
    {
        std::printf("%s: over %lld values\n", what, count);
        record_figure(std::string("Sine and cosine, ") + what, units_bound(static_cast<std::uint64_t>(bound)),
                      in_units(worst));
    }
};

// One generator with a fixed seed, shared by the tests of this file. A run is repeatable, but the
// values a test draws depend on which tests drew before it, so running one alone through a filter
// can give it other inputs.
std::mt19937_64 &random_bits()
{
    static std::mt19937_64 random(20261224);
    return random;
}

// Uniform below 2^-leading_zeros when the limbs are read as a fraction, limb[N - 1] being the most
// significant. The count is a minimum: the random bits after the shift may start with zeros of
// their own.
template <int N = 2>
Fixed<N> random_fixed(int leading_zeros)
{
    Fixed<N> x;
    for (int k = 0; k < N; ++k)
        x.limb[k] = random_bits()();
    return paletrix::fixed::shift_right(x, leading_zeros);
}
Fixed<2> random_fixed2(int leading_zeros) { return random_fixed<2>(leading_zeros); }

// pi/2 at the working precision.
void half_pi(mpfr_ptr out)
{
    mpfr_const_pi(out, MPFR_RNDN);
    mpfr_div_2ui(out, out, 1, MPFR_RNDN);
}

// sin(pi/2 d) / (2 d) and cos(pi/2 d) for d^2 = z, which the series give.
void exact_series(mpfr_srcptr z, mpfr_ptr sine_over, mpfr_ptr cosine)
{
    MpfrValue t(kExact), pi2(kExact);
    half_pi(pi2.get());
    mpfr_sqrt(t.get(), z, MPFR_RNDN);
    mpfr_mul(t.get(), t.get(), pi2.get(), MPFR_RNDN); // pi/2 d
    // sin(pi/2 d) / (2 d) = (pi/4) sin(t) / t
    if (mpfr_zero_p(t.get())) {
        // At z = 0 the quotient sin(t) / t would be 0 / 0, a NaN; its limit is 1, which leaves
        // pi/4, here half of pi/2.
        mpfr_div_2ui(sine_over, pi2.get(), 1, MPFR_RNDN);
    } else {
        mpfr_sin(sine_over, t.get(), MPFR_RNDN);
        mpfr_div(sine_over, sine_over, t.get(), MPFR_RNDN);
        mpfr_mul(sine_over, sine_over, pi2.get(), MPFR_RNDN);
        mpfr_div_2ui(sine_over, sine_over, 1, MPFR_RNDN);
    }
    mpfr_cos(cosine, t.get(), MPFR_RNDN);
}

TEST(SinCosBounds, SeriesOverTheirWholeDomain)
{
    // z from 0 to just below 2^-18: both ends, every binade, uniform.
    std::vector<Fixed<2>> zs = {Fixed<2>{}, {{~std::uint64_t{0}, (std::uint64_t{1} << 46) - 1}},
                                {{0, std::uint64_t{1} << 45}}, {{1, 0}}};
    for (int k = 0; k < 60000; ++k) {
        // z is the square of a remainder below 2^-9, hence at least 18 leading zeros. Uniform
        // values almost all lie in the top few binades, so one in three is shifted by up to 99
        // places more to reach the small ones.
        Fixed<2> z = random_fixed2(18 + (k % 3 == 0 ? static_cast<int>(random_bits()() % 100) : 0));
        zs.push_back(z);
    }
    Worst sine = {"fast path: sine series", static_cast<double>(parts::kSineSeriesError)};
    Worst cosine = {"fast path: cosine series", static_cast<double>(parts::kCosineSeriesError)};
    MpfrValue z(kExact), s(kExact), c(kExact);
    for (const Fixed<2> &zf : zs) {
        set_fixed(z.get(), zf, -128);
        exact_series(z.get(), s.get(), c.get());
        sine.add(error_units(parts::sine_series(zf), -128, s.get()));
        cosine.add(error_units(parts::cosine_series(zf), -128, c.get()));
    }
}

// sin and cos of f pi/2 for f at 2^-64N.
template <int N>
void exact_of_fraction(const Fixed<N> &f, mpfr_ptr sine, mpfr_ptr cosine)
{
    // f counts quarter turns, not radians: f = 1/2 stands for the angle pi/4. Both results come
    // from the same rounded x, whose relative error is near 2^-600 even for the smallest f.
    MpfrValue x(kExact), pi2(kExact);
    half_pi(pi2.get());
    set_fixed(x.get(), f, -64 * N);
    mpfr_mul(x.get(), x.get(), pi2.get(), MPFR_RNDN);
    mpfr_sin_cos(sine, cosine, x.get(), MPFR_RNDN);
}

TEST(SinCosBounds, EveryTableStepAtBothEndsAndBetween)
{
    Worst sine = {"fast path: table step, sine", static_cast<double>(parts::kStepError)};
    Worst cosine = {"fast path: table step, cosine", static_cast<double>(parts::kStepError)};
    MpfrValue s(kExact), c(kExact);
    // Mask of the 55 bits under the table index. The top 9 bits of f are the index j, so a step
    // starts at j / 512 and j = 256 is 1/2.
    const std::uint64_t below_step = (std::uint64_t{1} << 55) - 1;
    // Index 0 is left out, since fractions below 1/512 go through first_step_approximation, which
    // has its own test and bounds.
    for (std::uint64_t j = 1; j <= 256; ++j) {
        std::vector<Fixed<3>> fs = {
            {{0, 0, j << 55}},                                     // the step itself
            {{1, 0, j << 55}},                                     // just above it
            {{~std::uint64_t{0}, ~std::uint64_t{0}, (j << 55) | below_step}}, // the end of the step
        };
        // The remainder d has its top 9 bits clear, so it fits under the index without changing
        // it. One in four gets up to 99 further zeros, which puts f very close above its step.
        for (int k = 0; k < 300; ++k) {
            const Fixed<2> d = random_fixed2(9 + (k % 4 == 0 ? static_cast<int>(random_bits()() % 100) : 0));
            fs.push_back({{random_bits()(), d.limb[0], (j << 55) | (d.limb[1] & below_step)}});
        }
        for (const Fixed<3> &f : fs) {
            if (j == 256 && (f.limb[2] & below_step) != 0)
                continue; // |f| <= 1/2
            exact_of_fraction(f, s.get(), c.get());
            const parts::Pair p = parts::step_approximation(f);
            sine.add(error_units(p.sin.magnitude, p.sin.lsb_exponent, s.get()));
            cosine.add(error_units(p.cos.magnitude, p.cos.lsb_exponent, c.get()));
        }
    }
}

TEST(SinCosBounds, FirstStepOverEveryBinade)
{
    Worst sine = {"fast path: first step, sine (units of its last bit)", static_cast<double>(parts::kFirstStepSineError)};
    Worst cosine = {"fast path: first step, cosine", static_cast<double>(parts::kFirstStepCosineError)};
    MpfrValue s(kExact), c(kExact), gap(kExact);
    long long next_to_one = 0;
    // From 9 leading zeros, just under the first table step, to 191, where the last bit of the 192
    // is the only one left and f is 2^-192. The top bit is set before each shift, so the count of
    // zeros is exact.
    for (int zeros = 9; zeros < 192; ++zeros) {
        std::vector<Fixed<3>> fs;
        const Fixed<3> ones = {{~std::uint64_t{0}, ~std::uint64_t{0}, ~std::uint64_t{0}}};
        fs.push_back(paletrix::fixed::shift_right(ones, zeros));                       // the binade's top
        fs.push_back(paletrix::fixed::shift_right(Fixed<3>{{0, 0, std::uint64_t{1} << 63}}, zeros)); // its bottom
        for (int k = 0; k < 400; ++k)
            fs.push_back(paletrix::fixed::shift_right(
                Fixed<3>{{random_bits()(), random_bits()(), random_bits()() | std::uint64_t{1} << 63}}, zeros));
        for (const Fixed<3> &f : fs) {
            exact_of_fraction(f, s.get(), c.get());
            parts::Pair p;
            ASSERT_TRUE(parts::first_step_approximation(f, p));
            sine.add(error_units(p.sin.magnitude, p.sin.lsb_exponent, s.get()));
            if (p.cos.error == 0) {
                // Stands for cos strictly between 1 - 2^-66 and 1.
                ++next_to_one;
                // The gap has to survive the rounding of the cosine: at f = 2^-192 it is about 1.2
                // times 2^-384, which 600 bits still resolve, so a cosine below 1 does not come
                // out as 1 here.
                mpfr_ui_sub(gap.get(), 1, c.get(), MPFR_RNDN);
                EXPECT_TRUE(mpfr_sgn(gap.get()) > 0 && mpfr_cmp_ui_2exp(gap.get(), 1, -66) < 0) << zeros;
            } else {
                cosine.add(error_units(p.cos.magnitude, p.cos.lsb_exponent, c.get()));
            }
        }
    }
    // Without this the branch for a cosine next to 1 could go unvisited and its check pass without
    // testing anything.
    EXPECT_GT(next_to_one, 0);
    parts::Pair p;
    // Zero must be refused, as it has no binade; a caller cannot rely on p after a false return.
    EXPECT_FALSE(parts::first_step_approximation(Fixed<3>{}, p));
}

TEST(SinCosBounds, SmallAnglesOverEveryBinade)
{
    Worst sine = {"small angles: sine (units of its last bit)", static_cast<double>(parts::kSmallSineError)};
    Worst cosine = {"small angles: cosine (units of 2^-192)", static_cast<double>(parts::kSmallCosineError)};
    std::vector<double> xs = {0x1p-32, std::nextafter(0x1p-18, 0.0)};
    for (int e = -32; e < -18; ++e) {
        xs.push_back(std::ldexp(1.0, e));
        xs.push_back(std::nextafter(std::ldexp(1.0, e + 1), 0.0));
        for (int k = 0; k < 2000; ++k)
            xs.push_back(std::ldexp(1.0 + static_cast<double>(random_bits()() >> 12) * 0x1p-52, e));
        // Odd multiples with at most 8 significant bits. They run from 2^(e-7) to 199/128 of 2^e,
        // so for the lowest e some fall under 2^-32 and are dropped by the range check below.
        for (int k = 1; k < 200; k += 2)
            xs.push_back(std::ldexp(static_cast<double>(k), e - 7)); // few bits
    }
    MpfrValue x(53), s(kExact), c(kExact);
    for (double angle : xs) {
        if (angle < 0x1p-32 || angle >= parts::kSmallAngle)
            continue;
        // 53 bits hold the double exactly, and the angle is in radians here, with no reduction to
        // a fraction of a quarter turn.
        mpfr_set_d(x.get(), angle, MPFR_RNDN);
        mpfr_sin_cos(s.get(), c.get(), x.get(), MPFR_RNDN);
        const parts::SmallApproximation a = parts::small_angle_approximation(paletrix::decompose(angle));
        sine.add(error_units(a.sin_magnitude, a.sin_lsb_exponent, s.get()));
        cosine.add(error_units(a.cos_magnitude, a.cos_lsb_exponent, c.get()));
    }
}

// Every binade of the angle up to 2^63, and doubles next to multiples of
// pi/2, small and huge.
std::vector<double> reduction_angles()
{
    std::vector<double> angles;
    std::mt19937_64 &random = random_bits();
    // Below 2^-1022 ldexp rounds to a subnormal, but the significand is at least 1, so even at
    // exponent -1074 the angle is not zero.
    for (int exponent = -1074; exponent < 63; ++exponent)
        for (int k = 0; k < 40; ++k)
            angles.push_back(std::ldexp(1.0 + static_cast<double>(random() >> 12) * 0x1p-52, exponent));
    MpfrValue multiple(1200);
    for (int k = 0; k < 20000; ++k) {
        half_pi(multiple.get());
        // The shift of 1 to 63 places varies the length of the multiplier, so small and huge
        // multiples both occur; a uniform 63-bit number would nearly always be huge.
        mpfr_mul_ui(multiple.get(), multiple.get(), random() >> (1 + random() % 63),
                    MPFR_RNDN);
        const double nearest = mpfr_get_d(multiple.get(), MPFR_RNDN);
        // Adding to the bit pattern of a positive finite double steps through its neighbours, here
        // from two below to two above the double nearest the multiple. These angles leave a tiny
        // fraction, where the reduction cancels the most leading bits.
        const double angle = std::bit_cast<double>(std::bit_cast<std::int64_t>(nearest) +
                                                   static_cast<std::int64_t>(random() % 5) - 2);
        // Also drops what a multiplier of 0 can give: zero itself, and the NaNs that come from
        // stepping below the pattern of zero.
        if (angle > 0.0 && angle < 0x1p63)
            angles.push_back(angle);
    }
    // The literal rounds to 2^63 - 1024, the largest double below 2^63, doubles being 1024 apart
    // there.
    angles.push_back(9223372036854775e3);
    return angles;
}

TEST(SinCosBounds, ReductionOverEveryBinade)
{
    Worst reduction = {"fast path: reduction (units of 2^-192)", static_cast<double>(parts::kReductionError)};
    // 1400 bits because the integer part takes up to 63 of them and an angle next to a multiple of
    // pi/2 cancels many more, while the fraction still has to be right well beyond 2^-192.
    MpfrValue two_over_pi(1400), product(1400), k(1400), f(1400);
    mpfr_const_pi(two_over_pi.get(), MPFR_RNDN);
    mpfr_ui_div(two_over_pi.get(), 2, two_over_pi.get(), MPFR_RNDN);
    long long wrong = 0;
    for (double angle : reduction_angles()) {
        mpfr_set_d(product.get(), angle, MPFR_RNDN);
        mpfr_mul(product.get(), product.get(), two_over_pi.get(), MPFR_RNDN);
        mpfr_rint(k.get(), product.get(), MPFR_RNDN);
        // The signed distance to the nearest integer, at most 1/2 in magnitude. An angle of 1
        // gives a product of 0.6366, so k = 1 and f = -0.3634: quadrant 1, negative, fraction
        // 0.3634.
        mpfr_sub(f.get(), product.get(), k.get(), MPFR_RNDN);
        const parts::Reduced<3> r = parts::reduce_fast(paletrix::decompose(angle));
        // k is overwritten by its residue modulo 4, so this has to come after the subtraction that
        // needs the full integer.
        mpfr_fmod_ui(k.get(), k.get(), 4, MPFR_RNDN);
        if (mpfr_sgn(k.get()) < 0)
            mpfr_add_ui(k.get(), k.get(), 4, MPFR_RNDN);
        const bool negative = mpfr_sgn(f.get()) < 0;
        if ((r.quadrant != mpfr_get_ui(k.get(), MPFR_RNDN) || r.negative != negative) && ++wrong <= 5)
            ADD_FAILURE() << "quadrant of " << angle;
        // reduce_fast returns sign and magnitude apart, so the sign is read before it is removed
        // here.
        mpfr_abs(f.get(), f.get(), MPFR_RNDN);
        reduction.add(error_units(r.fraction, -192, f.get()));
    }
    EXPECT_EQ(wrong, 0);
}

// Three stages in turn: the two series, the sine and cosine built from a fraction, and the
// reduction. Each is measured against its own bound from exact input, so an error in one stage
// does not hide in another.
TEST(SinCosBounds, MiddlePathOverItsDomain)
{
    namespace fx = paletrix::fixed;
    Worst sine_series = {"middle path: sine series (units of 2^-256)", static_cast<double>(parts::kMiddleSeriesError)};
    Worst cosine_series = {"middle path: cosine series (units of 2^-256)", static_cast<double>(parts::kMiddleSeriesError)};
    MpfrValue z(kExact), s(kExact), c(kExact);
    std::vector<Fixed<4>> zs = {Fixed<4>{}, fx::shift_right(Fixed<4>{{~0ull, ~0ull, ~0ull, ~0ull}}, 18)};
    for (int k = 0; k < 20000; ++k)
        zs.push_back(random_fixed<4>(18 + (k % 3 == 0 ? static_cast<int>(random_bits()() % 200) : 0)));
    for (const Fixed<4> &zf : zs) {
        set_fixed(z.get(), zf, -256);
        exact_series(z.get(), s.get(), c.get());
        sine_series.add(error_units(parts::middle_sine_series(zf), -256, s.get()));
        cosine_series.add(error_units(parts::middle_cosine_series(zf), -256, c.get()));
    }

    Worst sine = {"middle path: sine (units of its last bit)", static_cast<double>(parts::kMiddleError)};
    Worst cosine = {"middle path: cosine", static_cast<double>(parts::kMiddleError)};
    // An ASSERT inside the lambda returns from the lambda alone: a refused fraction is reported
    // and skipped, and the loops below go on.
    const auto check = [&](const Fixed<6> &f) {
        exact_of_fraction(f, s.get(), c.get());
        parts::MiddlePair p;
        ASSERT_TRUE(parts::middle_approximation(f, p));
        sine.add(error_units(p.sin.magnitude, p.sin.lsb_exponent, s.get()));
        cosine.add(error_units(p.cos.magnitude, p.cos.lsb_exponent, c.get()));
    };
    const std::uint64_t below_step = (std::uint64_t{1} << 55) - 1;
    for (std::uint64_t j = 1; j <= 256; ++j) {
        check({{0, 0, 0, 0, 0, j << 55}});
        check({{1, 0, 0, 0, 0, j << 55}});
        if (j < 256)
            check({{~0ull, ~0ull, ~0ull, ~0ull, ~0ull, (j << 55) | below_step}});
        // At j = 256 the step starts at 1/2, the largest fraction the reduction gives, so its
        // interior is not sampled.
        for (int k = 0; k < (j < 256 ? 60 : 0); ++k) {
            Fixed<6> f = random_fixed<6>(9 + (k % 4 == 0 ? static_cast<int>(random_bits()() % 200) : 0));
            // Puts the index in the top 9 bits, which random_fixed left clear, and keeps the
            // remainder.
            f.limb[5] = (j << 55) | (f.limb[5] & below_step);
            check(f);
        }
    }
    // Fractions under the first table step, one binade at a time. At 329 leading zeros 55 of the
    // 384 bits are left.
    for (int zeros = 9; zeros < 330; ++zeros) {
        check(fx::shift_right(Fixed<6>{{~0ull, ~0ull, ~0ull, ~0ull, ~0ull, ~0ull}}, zeros));
        check(fx::shift_right(Fixed<6>{{0, 0, 0, 0, 0, 1ull << 63}}, zeros));
        for (int k = 0; k < 40; ++k) {
            Fixed<6> f = random_fixed<6>(0);
            f.limb[5] |= 1ull << 63;
            check(fx::shift_right(f, zeros));
        }
    }

    Worst reduction = {"middle path: reduction (units of 2^-384)", static_cast<double>(parts::kMiddleReductionError)};
    MpfrValue two_over_pi(1400), product(1400), k(1400), frac(1400);
    mpfr_const_pi(two_over_pi.get(), MPFR_RNDN);
    mpfr_ui_div(two_over_pi.get(), 2, two_over_pi.get(), MPFR_RNDN);
    // This call draws a new set of angles, as the shared generator has moved on. Just the size of
    // the fraction is compared, in units of 2^-384.
    for (double angle : reduction_angles()) {
        mpfr_set_d(product.get(), angle, MPFR_RNDN);
        mpfr_mul(product.get(), product.get(), two_over_pi.get(), MPFR_RNDN);
        mpfr_rint(k.get(), product.get(), MPFR_RNDN);
        mpfr_sub(frac.get(), product.get(), k.get(), MPFR_RNDN);
        mpfr_abs(frac.get(), frac.get(), MPFR_RNDN);
        reduction.add(error_units(parts::reduce_middle(paletrix::decompose(angle)).fraction, -384, frac.get()));
    }
}

} // namespace
