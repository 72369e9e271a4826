// The sine and cosine's double-double fast path against MPFR: the
// reduction and both lanes within their bounds over the whole domain (every
// table row at both ends and between, the neighbours of multiples of pi/2,
// the domain's ends), the distance of the doubles from the multiples of pi/2
// that the reduction's bound relies on, and the rounding test on each side
// of each of its margins.
#include "figures.h"
#include "math/sincos_fast.h"
#include "mpfr_ieee.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fast = paletrix::sincos_fast;
using paletrix::Rounding;

constexpr mpfr_prec_t kExact = 400;

void step(mpfr_ptr out)
{
    mpfr_const_pi(out, MPFR_RNDN);
    mpfr_div_2ui(out, out, 9, MPFR_RNDN);
}

// The largest k of the domain: x 512/pi below 400 512/pi.
constexpr int kLargestK = 65190;

// Angles over the domain: both ends of every table row (the middle of two
// steps, where k changes) and a few ulps either side, for several k of the
// row; the steps themselves; the neighbours of multiples of pi/2; the
// domain's ends; random values over every binade.
std::vector<double> domain_angles()
{
    std::mt19937_64 random(202612);
    std::vector<double> angles;
    MpfrValue s(kExact), x(kExact);
    step(s.get());
    const auto near = [&](mpfr_srcptr value, int ulps) {
        const double d = mpfr_get_d(value, MPFR_RNDN);
        for (int u = -ulps; u <= ulps; ++u)
            angles.push_back(std::bit_cast<double>(std::bit_cast<std::int64_t>(d) + u));
    };
    for (int i = 0; i < 256; ++i)
        for (int n = 0; n < 6; ++n) {
            const long k = i + 256 * static_cast<long>(n == 0 ? 0 : random() % (kLargestK / 256));
            for (const double half : {-0.5, 0.0, 0.5}) {
                mpfr_mul_d(x.get(), s.get(), static_cast<double>(k) + half, MPFR_RNDN);
                near(x.get(), 3);
            }
        }
    for (long q = 1; 256 * q <= kLargestK; ++q) {
        mpfr_mul_si(x.get(), s.get(), 256 * q, MPFR_RNDN);
        near(x.get(), 40);
    }
    for (double end : {fast::kSmallestAngle, std::nextafter(fast::kLargestAngle, 0.0)})
        for (int u = 0; u < 50; ++u)
            angles.push_back(std::bit_cast<double>(std::bit_cast<std::int64_t>(end) + (end < 1.0 ? u : -u)));
    for (int k = 0; k < 200000; ++k) {
        const int exponent = -26 + static_cast<int>(random() % 35);
        angles.push_back(std::ldexp(1.0 + static_cast<double>(random() >> 12) * 0x1p-52, exponent));
    }
    std::vector<double> in_domain;
    for (double a : angles)
        if (a >= fast::kSmallestAngle && a < fast::kLargestAngle) {
            in_domain.push_back(a);
            in_domain.push_back(-a);
        }
    return in_domain;
}

TEST(SinCosFast, NoDoubleOfTheDomainNearAMultipleOfHalfPi)
{
    // The reduction's absolute error stays below 2^-100 of r for i = 0.
    MpfrValue multiple(kExact), gap(kExact);
    double closest = 1.0;
    for (long q = 1; 256 * q <= kLargestK; ++q) {
        mpfr_const_pi(multiple.get(), MPFR_RNDN);
        mpfr_mul_si(multiple.get(), multiple.get(), q, MPFR_RNDN);
        mpfr_div_2ui(multiple.get(), multiple.get(), 1, MPFR_RNDN);
        for (const mpfr_rnd_t side : {MPFR_RNDD, MPFR_RNDU}) {
            mpfr_set_d(gap.get(), mpfr_get_d(multiple.get(), side), MPFR_RNDN);
            mpfr_sub(gap.get(), gap.get(), multiple.get(), MPFR_RNDN);
            closest = std::min(closest, std::fabs(mpfr_get_d(gap.get(), MPFR_RNDN)));
        }
    }
    record_figure("Sine and cosine, double-double path: nearest a double below 400 comes to a multiple of pi/2",
                  "above 2^-61", power_of_two(closest, 2));
    EXPECT_GT(closest, 0x1p-61);
    EXPECT_GT(fast::kReductionAbsolute, 0.0);
    EXPECT_LT(fast::kReductionAbsolute, 0x1p-61 * 0x1p-96);
}

// x - q pi/2 for the quadrant q the path took, and k pi/512 from x.
void exact_reduced(double angle, long k, mpfr_ptr r, mpfr_ptr a)
{
    MpfrValue s(kExact), x(kExact);
    step(s.get());
    mpfr_set_d(x.get(), angle, MPFR_RNDN);
    mpfr_mul_si(r, s.get(), k, MPFR_RNDN);
    mpfr_sub(r, x.get(), r, MPFR_RNDN);
    const long q = k >= 0 ? k / 256 : -((-k + 255) / 256);
    mpfr_mul_si(a, s.get(), 256 * q, MPFR_RNDN);
    mpfr_sub(a, x.get(), a, MPFR_RNDN);
}

// The worst error of a quantity against its bound, as a fraction of it.
struct Worst {
    const char *what;
    std::string bound;
    double worst = 0.0;
    long long over = 0, count = 0;
    void add(double ratio, double angle)
    {
        ++count;
        worst = std::max(worst, ratio);
        if (!(ratio < 1.0) && ++over <= 5)
            ADD_FAILURE() << what << ": angle " << describe(angle) << ", error " << ratio << " of the bound";
    }
    ~Worst()
    {
        std::printf("%s: over %lld values\n", what, count);
        char text[32];
        std::snprintf(text, sizeof text, "%.2f of it", worst);
        record_figure(std::string("Sine and cosine, double-double path: ") + what, bound, text);
    }
};

// |hi + lo - exact| / bound.
double ratio(double hi, double lo, mpfr_srcptr exact, double bound)
{
    MpfrValue e(kExact);
    mpfr_set_d(e.get(), hi, MPFR_RNDN);
    mpfr_add_d(e.get(), e.get(), lo, MPFR_RNDN);
    mpfr_sub(e.get(), e.get(), exact, MPFR_RNDN);
    mpfr_abs(e.get(), e.get(), MPFR_RNDN);
    mpfr_div_d(e.get(), e.get(), bound, MPFR_RNDN);
    return mpfr_get_d(e.get(), MPFR_RNDU);
}

TEST(SinCosFast, ReductionAndLanesWithinTheirBoundsOverTheDomain)
{
    Worst reduction = {"reduction",
                       power_of_two(fast::kReductionRelative) + " r + " + power_of_two(fast::kReductionAbsolute)};
    Worst sine = {"sine lane", "its own, from its terms"}, cosine = {"cosine lane", "its own, from its terms"};
    MpfrValue r(kExact), a(kExact), s(kExact), c(kExact), half_step(kExact);
    step(half_step.get());
    mpfr_div_2ui(half_step.get(), half_step.get(), 1, MPFR_RNDN);
    mpfr_mul_d(half_step.get(), half_step.get(), 1.0 + 0x1p-34, MPFR_RNDN);
    long long outside = 0;
    for (double angle : domain_angles()) {
        const fast::Reduced red = fast::reduce(angle);
        exact_reduced(angle, red.k, r.get(), a.get());
        if (mpfr_cmpabs(r.get(), half_step.get()) > 0 && ++outside <= 5)
            ADD_FAILURE() << "r beyond half a step for " << describe(angle);
        MpfrValue abs_r(kExact);
        mpfr_abs(abs_r.get(), r.get(), MPFR_RNDN);
        const double allowed =
            fast::kReductionRelative * mpfr_get_d(abs_r.get(), MPFR_RNDD) + fast::kReductionAbsolute;
        reduction.add(ratio(red.r_hi, red.r_lo, r.get(), allowed), angle);

        unsigned quadrant;
        const fast::Lanes lanes = fast::lanes_of(angle, quadrant);
        EXPECT_EQ(quadrant, (static_cast<unsigned>(red.k) >> 8) & 3);
        mpfr_sin_cos(s.get(), c.get(), a.get(), MPFR_RNDN);
        sine.add(ratio(lanes.hi[0], lanes.lo[0], s.get(), lanes.bound[0]), angle);
        cosine.add(ratio(lanes.hi[1], lanes.lo[1], c.get(), lanes.bound[1]), angle);
    }
    EXPECT_EQ(outside, 0);
}

// The rounding test on crafted lanes: for hi in the middle of a binade and
// at a power of two (from above and from below), lo placed a fraction of
// the grid from a grid point, and the bound set at each margin and just
// inside it. Inside a margin the test must decide, and what it decides
// must be the rounding of every value within the bound (both ends and the
// middle); at the margin it must not decide.
struct Crafted {
    double hi;
    double grid;       // of the 64-bit value hi + lo
    double lo_steps;   // lo in grids
};

const Crafted kCrafted[] = {
    {0.75, 0x1p-64, 3.3125},  {0.75, 0x1p-64, -7.75},  {0.75, 0x1p-64, 0.1875},  {0.75, 0x1p-64, -0.4375},
    {0x1.fffffffffffffp-1, 0x1p-64, 1000.625}, {0x1.0000000000001p-3, 0x1p-66, -1000.3125},
    {0.5, 0x1p-64, 2.1875},   {0.5, 0x1p-64, 0.125},   {0.5, 0x1p-65, -3.625},   {0.5, 0x1p-65, -0.1875},
    {1.0, 0x1p-64, -0.3125},  {1.0, 0x1p-64, -1000.625}, {0x1p-40, 0x1p-103, 5.1875},
};

// The exact 64-bit rounding of hi + lo + offset in `mode`.
bool rounds_to(const paletrix::Extended &got, double hi, double lo, double offset, Rounding mode)
{
    MpfrValue v(kExact), rounded(64), expected(64);
    mpfr_set_d(v.get(), hi, MPFR_RNDN);
    mpfr_add_d(v.get(), v.get(), lo, MPFR_RNDN);
    mpfr_add_d(v.get(), v.get(), offset, MPFR_RNDN);
    mpfr_set(expected.get(), v.get(), mpfr_mode(mode));
    set_extended(rounded.get(), got);
    return mpfr_equal_p(rounded.get(), expected.get()) != 0;
}

TEST(SinCosFast, RoundingTestOnEachSideOfEachMargin)
{
    long long decided_count = 0;
    for (const Crafted &c : kCrafted)
        for (const double sign : {1.0, -1.0})
            for (const bool negate : {false, true})
                for (int mode = 0; mode < 4; ++mode) {
                    const Rounding rounding = static_cast<Rounding>(mode);
                    const double lo = c.lo_steps * c.grid;
                    const double fraction = c.lo_steps - std::round(c.lo_steps);
                    const double d = std::fabs(fraction) * c.grid;
                    // The margin: the reach against half the grid (a quarter
                    // of the upper grid at a power of two), or |d| against the
                    // bound.
                    const bool power_of_two = std::bit_cast<std::uint64_t>(c.hi) << 12 == 0;
                    const double upper_grid = power_of_two && lo <= 0.0 ? 2.0 * c.grid : c.grid;
                    const double margin = rounding == Rounding::kToNearest
                                              ? upper_grid * (power_of_two ? 0.25 : 0.5) - d
                                              : d;
                    for (const double bound : {margin, margin * (1.0 - 0x1p-20)}) {
                        // The crafted lane as the sine of quadrant 0 or 2 (negated).
                        const fast::Lanes lanes = {{sign * c.hi, 0.75}, {sign * lo, 0.0}, {bound, 0.0}};
                        paletrix::Extended got;
                        fast::Value value;
                        const bool decided = fast::decide(fast::candidates_of(lanes, negate ? 2 : 0).sin, rounding, got, value);
                        const bool at_margin = bound == margin;
                        EXPECT_EQ(decided, !at_margin) << c.hi << " lo " << c.lo_steps << " mode " << mode
                                                       << " bound " << bound;
                        if (!decided)
                            continue;
                        ++decided_count;
                        const double s = negate ? -sign : sign;
                        for (const double offset : {-bound, 0.0, bound})
                            EXPECT_TRUE(rounds_to(got, s * c.hi, s * lo, s * offset, rounding))
                                << c.hi << " lo " << c.lo_steps << " mode " << mode << " offset " << offset;
                    }
                }
    EXPECT_EQ(decided_count, static_cast<long long>(std::size(kCrafted)) * 2 * 2 * 4);
}

// The products with the saturation: crafted so that the exact product lies
// next to a midpoint (tail s about half a unit of s) or a double (about a
// unit), off it by less than the rounding of the tail's product, and
// random ones; wherever the two ends agree, their rounding must be the
// exact product's (MPFR's), in every mode, both signs.
struct CraftedProduct {
    double head, tail_steps, scale; // tail = tail_steps 2^-63 (head in [1, 2))
};

TEST(SinCosFast, ProductsRoundedOnceWhereTheEndsAgree)
{
    std::mt19937_64 random(20261225);
    std::vector<CraftedProduct> cases = {{1.0, 768.0, 4.0 / 3.0},        {1.0, 1025.0, 2048.0 / 1025.0},
                                         {1.5, -768.0, 4.0 / 3.0},       {1.0, 683.0, 1024.0 / 683.0 * 1.5},
                                         {1.0, 1.0, 1.0},                {1.25, -1024.0, 0x1.fffffffffffffp-1}};
    for (int k = 0; k < 20000; ++k)
        cases.push_back({1.0 + static_cast<double>(random() >> 12) * 0x1p-52,
                         static_cast<double>(static_cast<int>(random() % 2051) - 1025),
                         std::ldexp(1.0 + static_cast<double>(random() >> 12) * 0x1p-52, static_cast<int>(random() % 1600) - 700)});
    long long agreed = 0, open = 0, failures = 0;
    for (const CraftedProduct &c : cases)
        for (const double sign : {1.0, -1.0})
            for (int mode = 0; mode < 4; ++mode) {
                const Rounding rounding = static_cast<Rounding>(mode);
                const fast::Value v = {sign * c.head, sign * c.tail_steps * 0x1p-63};
                if (!fast::scale_in_domain(c.scale))
                    continue;
                const fast::Products x = fast::products_of({v, v}, c.scale);
                double got;
                bool decided;
                {
                    const RoundingMode in_mode(kModes[mode].fenv);
                    const fast::Product end = {paletrix::at_run_time(x.sin.p), paletrix::at_run_time(x.sin.low),
                                               paletrix::at_run_time(x.sin.high)};
                    decided = fast::round_product(end, got);
                    got = paletrix::at_run_time(got);
                }
                MpfrValue exact(kExact);
                mpfr_set_d(exact.get(), v.head, MPFR_RNDN);
                mpfr_add_d(exact.get(), exact.get(), v.tail, MPFR_RNDN);
                mpfr_mul_d(exact.get(), exact.get(), c.scale, MPFR_RNDN);
                const double expected = ieee_double(exact.get(), mpfr_mode(rounding));
                if (!decided) {
                    ++open;
                    continue;
                }
                ++agreed;
                if (bits(got) != bits(expected) && ++failures <= 5)
                    ADD_FAILURE() << "head " << describe(v.head) << " tail " << c.tail_steps << " scale "
                                  << describe(c.scale) << " mode " << mode << ": " << describe(got) << " vs "
                                  << describe(expected);
            }
    EXPECT_EQ(failures, 0);
    EXPECT_GT(open, 0); // the crafted ones
    record_figure("Sine and cosine, double-double path: products decided / left to scaled_to_double", "-",
                  grouped(agreed) + " / " + grouped(open));
}

} // namespace
