// atan2 against MPFR: the hue's fast path (atan2_fast.h), each step
// against the bound its rounding test uses and every pair (u, w) that the
// 16,777,216 colours give in all four rounding modes, and the integer path
// (atan2_64) behind it, which must decide every one of those pairs.
#include "channel_pairs.h"
#include "figures.h"
#include "math/atan2_fast.h"
#include "math/transcendental.h"
#include "mpfr_ieee.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using paletrix::Extended;

TEST(Atan2Oracle, EveryPairOfChannelsInEveryModeIsDecidedAndExact)
{
    for (const Mode &m : kModes) {
        long long checked = 0, failures = 0;
        for (const PlaneModel &p : plane_models(m)) {
            if (p.u == 0.0 && p.w >= 0.0)
                continue; // the caller's rules
            MpfrValue u(53), w(53), expected(64);
            mpfr_set_d(u.get(), p.u, MPFR_RNDN);
            mpfr_set_d(w.get(), p.w, MPFR_RNDN);
            mpfr_atan2(expected.get(), u.get(), w.get(), m.mpfr);
            Extended got;
            const bool decided = paletrix::atan2_64(p.u, p.w, m.rounding, got);
            ++checked;
            if (!decided || !equals(got, expected.get()) ||
                bits(paletrix::to_double(got, m.rounding)) != bits(p.hue)) {
                if (++failures <= 5)
                    ADD_FAILURE() << m.name << " u " << describe(p.u) << ", w " << describe(p.w) << ": decided "
                                  << decided << ", expected " << show(expected.get());
            }
        }
        EXPECT_EQ(failures, 0) << m.name;
        EXPECT_GT(checked, 190000) << m.name;
    }
}

namespace fast = paletrix::atan2_fast;

// |hi + lo - exact|, relative to |scale|, for hi + lo from doubles.
double error_of(double hi, double lo, mpfr_srcptr exact, mpfr_srcptr scale)
{
    MpfrValue e(400);
    mpfr_set_d(e.get(), hi, MPFR_RNDN);
    mpfr_add_d(e.get(), e.get(), lo, MPFR_RNDN);
    mpfr_sub(e.get(), e.get(), exact, MPFR_RNDN);
    mpfr_div(e.get(), e.get(), scale, MPFR_RNDN);
    return std::fabs(mpfr_get_d(e.get(), MPFR_RNDU));
}

// atan(j/256), pi/2 and pi as double-doubles.
TEST(Atan2FastOracle, TableWithinItsBound)
{
    MpfrValue x(400), exact(400);
    double worst = 0.0;
    for (int j = 1; j <= 256; ++j) {
        mpfr_set_ui(x.get(), static_cast<unsigned long>(j), MPFR_RNDN);
        mpfr_div_2ui(x.get(), x.get(), 8, MPFR_RNDN);
        mpfr_atan(exact.get(), x.get(), MPFR_RNDN);
        const auto &step = paletrix::atan_table::kAtanOfStep[j];
        worst = std::max(worst, error_of(step.hi, step.lo, exact.get(), exact.get()));
    }
    EXPECT_EQ(paletrix::atan_table::kAtanOfStep[0].hi, 0.0);
    EXPECT_EQ(paletrix::atan_table::kAtanOfStep[0].lo, 0.0);
    mpfr_const_pi(exact.get(), MPFR_RNDN);
    worst = std::max(worst, error_of(paletrix::atan_table::kPi.hi, paletrix::atan_table::kPi.lo, exact.get(), exact.get()));
    mpfr_div_2ui(exact.get(), exact.get(), 1, MPFR_RNDN);
    worst = std::max(worst, error_of(paletrix::atan_table::kHalfPi.hi, paletrix::atan_table::kHalfPi.lo, exact.get(), exact.get()));
    EXPECT_LE(worst, fast::kTableError);
    record_figure("Hue, fast path: table atan(j/256), pi/2, pi, relative", power_of_two(fast::kTableError),
                  power_of_two(worst));
}

// The pairs (a, b) the reduction is checked on: for every step j, a/b at
// both ends of the step (where j changes) and a few ulps either side, for
// b across several binades; then random ratios down to 2^-20, and a = 0.
std::vector<std::pair<double, double>> reduction_cases()
{
    std::mt19937_64 random(18);
    std::vector<std::pair<double, double>> cases;
    const auto some_b = [&] { return std::ldexp(1.0 + static_cast<double>(random() >> 12) * 0x1p-52, static_cast<int>(random() % 14) - 4); };
    for (int j = 0; j <= 256; ++j) {
        for (const double end : {j - 0.5, j + 0.5}) {
            const double q = end / (256.0 - 0x1p-12); // where round(q (256 - 2^-12)) changes
            if (q < 0.0 || q > 1.0)
                continue;
            for (int k = 0; k < 40; ++k) {
                const double b = some_b();
                const double a = q * b;
                for (int ulps = -4; ulps <= 4; ++ulps) {
                    const double near = std::bit_cast<double>(std::bit_cast<std::int64_t>(a) + ulps);
                    if (near > 0.0 && near <= b)
                        cases.push_back({near, b});
                }
            }
        }
    }
    for (int k = 0; k < 200000; ++k) {
        const double b = some_b();
        const double ratio = k % 2 ? static_cast<double>(random() >> 11) * 0x1p-53
                                   : std::exp2(-20.0 * static_cast<double>(random() >> 11) * 0x1p-53);
        cases.push_back({std::min(b, std::max(ratio * b, b * 0x1p-20)), b});
    }
    cases.push_back({0.0, 1.0});
    cases.push_back({1.0, 1.0});
    cases.push_back({0x1p-20, 1.0});
    return cases;
}

// t_hi + t_lo against (a - c b) / (b + c a), c = j/256, relative to
// atan(a/b); and |t| within the polynomial's domain.
TEST(Atan2FastOracle, ReductionWithinItsBoundOverEveryStep)
{
    MpfrValue a(53), b(53), c(53), n(400), d(400), t(400), phi(400);
    double worst = 0.0, largest = 0.0;
    long long failures = 0;
    for (const auto &[a_value, b_value] : reduction_cases()) {
        const fast::Reduced r = fast::reduce(a_value, b_value);
        mpfr_set_d(a.get(), a_value, MPFR_RNDN);
        mpfr_set_d(b.get(), b_value, MPFR_RNDN);
        mpfr_set_d(c.get(), r.step / 256.0, MPFR_RNDN);
        mpfr_mul(n.get(), c.get(), b.get(), MPFR_RNDN);
        mpfr_sub(n.get(), a.get(), n.get(), MPFR_RNDN);
        mpfr_mul(d.get(), c.get(), a.get(), MPFR_RNDN);
        mpfr_add(d.get(), b.get(), d.get(), MPFR_RNDN);
        mpfr_div(t.get(), n.get(), d.get(), MPFR_RNDN);
        mpfr_atan2(phi.get(), a.get(), b.get(), MPFR_RNDN);
        largest = std::max(largest, std::fabs(mpfr_get_d(t.get(), MPFR_RNDA)));
        if (a_value == 0.0) {
            EXPECT_TRUE(r.step == 0 && r.t_hi == 0.0 && r.t_lo == 0.0);
            continue;
        }
        const double error = error_of(r.t_hi, r.t_lo, t.get(), phi.get());
        worst = std::max(worst, error);
        if (error > fast::kReductionError && ++failures <= 5)
            ADD_FAILURE() << "a " << describe(a_value) << ", b " << describe(b_value) << ": step " << r.step
                          << ", error 2^" << std::log2(error);
    }
    EXPECT_EQ(failures, 0);
    EXPECT_LE(largest, fast::kLargestReduced);
    record_figure("Hue, fast path: reduction, of atan(a/b)", power_of_two(fast::kReductionError), power_of_two(worst));
    record_figure("Hue, fast path: largest reduced t", power_of_two(fast::kLargestReduced, 4),
                  power_of_two(largest, 4));
}

// t + atan_tail against atan(t), relative to |t|, over the whole domain:
// its ends, a dense grid, random points, with t_lo as the reduction leaves
// it (up to 2^-26 |t_hi|, either sign).
TEST(Atan2FastOracle, PolynomialWithinItsBound)
{
    std::mt19937_64 random(1818);
    std::vector<double> t_his;
    const double end = paletrix::dd::split(fast::kLargestReduced).hi;
    for (int k = 0; k <= 20000; ++k)
        t_his.push_back(end * k / 20000.0);
    for (int k = 0; k < 100000; ++k)
        t_his.push_back(end * std::exp2(-40.0 * static_cast<double>(random() >> 11) * 0x1p-53));
    for (int k = 0; k < 1000; ++k)
        t_his.push_back(std::bit_cast<double>(std::bit_cast<std::int64_t>(end) - k * (std::int64_t{1} << 27)));
    MpfrValue t(400), exact(400);
    double worst = 0.0;
    long long failures = 0;
    for (double t_hi : t_his) {
        t_hi = paletrix::dd::split(t_hi).hi; // 26 bits, as reduce() gives it
        if (t_hi == 0.0)
            continue;
        for (const double sign : {1.0, -1.0}) {
            const double hi = sign * t_hi;
            const double lo = t_hi * 0x1p-26 * (static_cast<double>(random() >> 11) * 0x1p-52 - 1.0);
            mpfr_set_d(t.get(), hi, MPFR_RNDN);
            mpfr_add_d(t.get(), t.get(), lo, MPFR_RNDN);
            if (std::fabs(mpfr_get_d(t.get(), MPFR_RNDA)) > fast::kLargestReduced)
                continue;
            mpfr_atan(exact.get(), t.get(), MPFR_RNDN);
            const double tail = fast::atan_tail(hi, lo);
            MpfrValue sum(400);
            mpfr_set_d(sum.get(), tail, MPFR_RNDN);
            mpfr_add(sum.get(), sum.get(), t.get(), MPFR_RNDN);
            mpfr_sub(sum.get(), sum.get(), exact.get(), MPFR_RNDN);
            mpfr_div(sum.get(), sum.get(), t.get(), MPFR_RNDN);
            const double error = std::fabs(mpfr_get_d(sum.get(), MPFR_RNDU));
            worst = std::max(worst, error);
            if (error > fast::kPolynomialError && ++failures <= 5)
                ADD_FAILURE() << "t " << describe(hi) << " + " << describe(lo) << ": error 2^" << std::log2(error);
        }
    }
    EXPECT_EQ(failures, 0);
    record_figure("Hue, fast path: polynomial, of t", power_of_two(fast::kPolynomialError), power_of_two(worst));
}

// The whole approximation against the angle bound, for a pair (u, w).
double angle_error(double u, double w)
{
    MpfrValue x(53), y(53), exact(400);
    mpfr_set_d(x.get(), u, MPFR_RNDN);
    mpfr_set_d(y.get(), w, MPFR_RNDN);
    mpfr_atan2(exact.get(), x.get(), y.get(), MPFR_RNDN);
    const paletrix::dd::DoubleDouble angle = fast::approximate(u, w);
    return error_of(angle.hi, angle.lo, exact.get(), exact.get());
}

// Random pairs in every octant, their ratios down to 2^-20, and the axes.
TEST(Atan2FastOracle, RandomPairsWithinTheAngleBound)
{
    std::mt19937_64 random(1918);
    double worst = 0.0;
    long long failures = 0;
    for (int k = 0; k < 300000; ++k) {
        const double large = std::ldexp(1.0 + static_cast<double>(random() >> 12) * 0x1p-52, static_cast<int>(random() % 12) - 3);
        const double ratio = k % 3 == 0 ? std::exp2(-20.0 * static_cast<double>(random() >> 11) * 0x1p-53)
                                        : static_cast<double>(random() >> 11) * 0x1p-53;
        double small = std::max(large * ratio, large * 0x1p-20);
        if (k % 1000 == 0)
            small = 0.0;
        const bool steep = random() % 2 != 0;
        const double u = (steep ? large : small) * (random() % 2 ? -1.0 : 1.0);
        const double w = (steep ? small : large) * (random() % 2 ? -1.0 : 1.0);
        if (u == 0.0 && w >= 0.0)
            continue;
        const double error = angle_error(u, w);
        worst = std::max(worst, error);
        if (error > fast::kAngleError && ++failures <= 5)
            ADD_FAILURE() << "u " << describe(u) << ", w " << describe(w) << ": error 2^" << std::log2(error);
    }
    EXPECT_EQ(failures, 0);
    record_figure("Hue, fast path: angle, random pairs", power_of_two(fast::kAngleError), power_of_two(worst));
}

// Every pair the channels give, in every mode: within the angle bound, and
// every hue the test decides equal to MPFR's; how many it left to the
// exact path.
TEST(Atan2FastOracle, EveryPairOfChannelsWithinTheBoundAndDecidedHuesExact)
{
    // Pinned: a change that sends more pairs to the exact path (a reach
    // too wide, say) fails here, not only in the time.
    const long long kOpenByMode[] = {156, 5, 6, 8};
    double worst = 0.0;
    std::vector<long long> open_by_mode;
    long long pairs_of_a_mode = 0;
    for (const Mode &m : kModes) {
        long long failures = 0, open = 0, pairs_checked = 0;
        for (const PlaneModel &p : plane_models(m)) {
            if (p.u == 0.0 && p.w >= 0.0)
                continue;
            ++pairs_checked;
            const double error = angle_error(p.u, p.w);
            worst = std::max(worst, error);
            double hue;
            const bool decided = fast::decide_hue(fast::approximate(p.u, p.w), m.rounding, hue);
            open += decided ? 0 : 1;
            if ((error > fast::kAngleError || (decided && bits(hue) != bits(p.hue))) && ++failures <= 5)
                ADD_FAILURE() << m.name << " u " << describe(p.u) << ", w " << describe(p.w) << ": error 2^"
                              << std::log2(error) << ", decided " << decided << " as " << describe(hue) << " vs "
                              << describe(p.hue);
        }
        EXPECT_EQ(failures, 0) << m.name;
        EXPECT_EQ(pairs_checked, 195713) << m.name;
        EXPECT_EQ(open, kOpenByMode[&m - kModes]) << m.name;
        open_by_mode.push_back(open);
        pairs_of_a_mode = pairs_checked;
    }
    record_figure("Hue, fast path: angle, every pair of channels", power_of_two(fast::kAngleError),
                  power_of_two(worst));
    record_figure(std::string("Hue, fast path: pairs left to the integer path, ") + kByMode, "pinned",
                  by_mode(open_by_mode) + " of " + grouped(pairs_of_a_mode));
}

// atan2_64's series against MPFR over its domain, t at 2^-128 up to 2^-9
// (1 + 2^-34): its ends, random values in every binade, and the last
// bits all set.
TEST(Atan2Oracle, SeriesWithinItsBound)
{
    using paletrix::fixed::Fixed;
    std::mt19937_64 random(64);
    const Fixed<2> end = {{0x0000000400000000u, 0x0080000000000000u}}; // 2^-9 (1 + 2^-34)
    std::vector<Fixed<2>> ts = {end, {{~std::uint64_t{0}, 0x0080000003ffffffu}}, {{1, 0}}};
    for (int k = 0; k < 300000; ++k) {
        Fixed<2> t = {{random(), random() >> 9}}; // below 2^-9
        t = paletrix::fixed::shift_right(t, static_cast<int>(random() % 100));
        ts.push_back(t);
    }
    MpfrValue t(128), exact(400), got(400);
    double worst = 0.0;
    for (const Fixed<2> &value : ts) {
        if (paletrix::fixed::is_zero(value))
            continue;
        set_fixed(t.get(), value, -128);
        mpfr_atan(exact.get(), t.get(), MPFR_RNDN);
        set_fixed(got.get(), paletrix::atan_of_small(value), -128);
        mpfr_sub(got.get(), got.get(), exact.get(), MPFR_RNDN);
        // Relative to t, with the output's own truncation (2^-128) apart.
        mpfr_abs(got.get(), got.get(), MPFR_RNDN);
        mpfr_sub_d(got.get(), got.get(), 0x1p-127, MPFR_RNDN);
        mpfr_div(got.get(), got.get(), t.get(), MPFR_RNDN);
        worst = std::max(worst, mpfr_get_d(got.get(), MPFR_RNDU));
    }
    EXPECT_LE(worst, paletrix::kAtanOfSmallError);
    record_figure("Hue, integer path: series, of t beyond 2^-127", power_of_two(paletrix::kAtanOfSmallError),
                  power_of_two(worst));
}

} // namespace
