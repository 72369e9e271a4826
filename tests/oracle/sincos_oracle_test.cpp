// sincos_64 and each of its paths against MPFR: every hue that the
// 16,777,216 colours give in all four rounding modes, random and hard
// angles, and the hard cases of the search (hard_cases.inc); the
// double-double path in front of them where its domain holds, with how
// many colours it leaves to sincos_64 pinned.
#include "channel_pairs.h"
#include "colour_sweep.h"
#include "figures.h"
#include "math/sincos_fast.h"
#include "math/transcendental.h"
#include "mpfr_ieee.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// sin and cos of `angle` rounded to 64 bits in `m`, by MPFR.
void expected_sincos(double angle, const Mode &m, mpfr_ptr sine, mpfr_ptr cosine)
{
    MpfrValue x(53);
    mpfr_set_d(x.get(), angle, MPFR_RNDN);
    mpfr_set_prec(sine, 64);
    mpfr_set_prec(cosine, 64);
    mpfr_sin(sine, x.get(), m.mpfr);
    mpfr_cos(cosine, x.get(), m.mpfr);
}

// Checks sincos_64, and either path alone, for one angle and mode.
// Returns false on a mismatch (reported once per angle).
bool check_sincos(double angle, const Mode &m, long long &fast_undecided)
{
    MpfrValue sine(64), cosine(64);
    expected_sincos(angle, m, sine.get(), cosine.get());
    const paletrix::SinCos got = paletrix::sincos_64(angle, m.rounding);
    bool ok = equals(got.sin, sine.get()) && equals(got.cos, cosine.get());
    if (std::fabs(angle) >= 0x1p-32) {
        // the path sincos_64 takes first: the small angles' below 2^-18
        paletrix::SinCos fast;
        const bool decided = std::fabs(angle) < 0x1p-18 ? paletrix::sincos_64_small(angle, m.rounding, fast)
                                                        : paletrix::sincos_64_fast(angle, m.rounding, fast);
        if (decided) {
            ok = ok && equals(fast.sin, sine.get()) && equals(fast.cos, cosine.get());
        } else {
            ++fast_undecided;
            // then the middle path's, which decides every angle found so far
            paletrix::SinCos middle;
            ok = ok && (std::fabs(angle) < 0x1p-18 || (paletrix::sincos_64_middle(angle, m.rounding, middle) &&
                                                         equals(middle.sin, sine.get()) &&
                                                         equals(middle.cos, cosine.get())));
        }
        // the double-double path before them, where its domain holds
        namespace dd_path = paletrix::sincos_fast;
        paletrix::SinCos dd;
        dd_path::Values values;
        if (std::fabs(angle) >= dd_path::kSmallestAngle && std::fabs(angle) < dd_path::kLargestAngle &&
            dd_path::decide(dd_path::approximate(angle), m.rounding, dd, values))
            ok = ok && equals(dd.sin, sine.get()) && equals(dd.cos, cosine.get());
        const paletrix::SinCos accurate = paletrix::sincos_64_accurate(angle, m.rounding);
        ok = ok && equals(accurate.sin, sine.get()) && equals(accurate.cos, cosine.get());
    }
    if (!ok)
        ADD_FAILURE() << m.name << " angle " << describe(angle) << ": expected sin " << show(sine.get()) << ", cos "
                      << show(cosine.get());
    return ok;
}

std::vector<double> every_hue()
{
    std::vector<double> hues;
    for (const Mode &m : kModes)
        for (const PlaneModel &p : plane_models(m))
            if (!std::isnan(p.hue) && p.hue != 0.0)
                hues.push_back(p.hue);
    std::sort(hues.begin(), hues.end());
    hues.erase(std::unique(hues.begin(), hues.end()), hues.end());
    return hues;
}

TEST(SinCosOracle, EveryHueOfEveryColourInEveryMode)
{
    const std::vector<double> hues = every_hue();
    EXPECT_GT(hues.size(), 190000u);
    std::vector<long long> undecided_by_mode;
    for (const Mode &m : kModes) {
        long long failures = 0, undecided = 0;
        for (double hue : hues)
            if (!check_sincos(hue, m, undecided) && ++failures >= 5)
                break;
        EXPECT_EQ(failures, 0) << m.name;
        undecided_by_mode.push_back(undecided);
    }
    record_figure(std::string("Sine and cosine, fast path: hues of the colours it leaves open, ") + kByMode, "-",
                  by_mode(undecided_by_mode) + " of " + grouped(static_cast<long long>(hues.size())));
}

// How many of the 16,777,216 colours' records, as ClrRgbToHSI writes them
// in each mode, the double-double path leaves to sincos_64 in that mode:
// pinned, so that a looser bound or a slower test shows here.
TEST(SinCosOracle, DoubleDoubleFallbacksOverEveryColourArePinned)
{
    std::vector<long long> colours_of_pair(pairs().representative.size());
    for_every_channel_triple(0, 1, [&](int r, int g, int b) { ++colours_of_pair[pair_of(r, g, b)]; });
    namespace dd_path = paletrix::sincos_fast;
    const long long kPinned[] = {66592, 19973, 40195, 73484};
    std::vector<long long> open_by_mode;
    long long with_sine_of_a_mode = 0;
    for (const Mode &m : kModes) {
        long long open = 0, with_sine = 0;
        const std::vector<PlaneModel> &models = plane_models(m);
        for (std::size_t k = 0; k < models.size(); ++k) {
            const double hue = models[k].hue;
            if (std::isnan(hue) || hue == 0.0)
                continue;
            with_sine += colours_of_pair[k];
            ASSERT_TRUE(std::fabs(hue) >= dd_path::kSmallestAngle && std::fabs(hue) < dd_path::kLargestAngle);
            paletrix::SinCos out;
            dd_path::Values values;
            if (!dd_path::decide(dd_path::approximate(hue), m.rounding, out, values))
                open += colours_of_pair[k];
        }
        EXPECT_EQ(open, kPinned[&m - kModes]) << m.name;
        open_by_mode.push_back(open);
        with_sine_of_a_mode = with_sine;
    }
    record_figure(std::string("Sine and cosine, double-double path: colours it leaves to sincos_64, ") + kByMode,
                  "pinned", by_mode(open_by_mode) + " of " + grouped(with_sine_of_a_mode));
}

// Angles over every binade below 2^63, near multiples of pi/2, and tiny
// and subnormal ones, in random modes.
TEST(SinCosOracle, RandomAndHardAngles)
{
    std::mt19937_64 random(20261222);
    std::vector<double> angles;
    for (int k = 0; k < 1500000; ++k) {
        const int exponent = static_cast<int>(random() % 1137) - 1074; // 2^-1074 .. 2^62
        const double significand = 1.0 + static_cast<double>(random() >> 12) * 0x1p-52;
        angles.push_back(std::ldexp(significand, exponent) * (random() % 2 ? -1.0 : 1.0));
    }
    MpfrValue pi(1000), multiple(1000);
    mpfr_const_pi(pi.get(), MPFR_RNDN);
    for (int k = 0; k < 500000; ++k) {
        // k pi/2 for k up to 2^60, then a few million ulps either side
        const unsigned long long q = random() >> (4 + random() % 60);
        mpfr_mul_ui(multiple.get(), pi.get(), 1, MPFR_RNDN);
        mpfr_mul_2si(multiple.get(), multiple.get(), -1, MPFR_RNDN);
        mpfr_mul_ui(multiple.get(), multiple.get(), static_cast<unsigned long>(q | 1), MPFR_RNDN);
        const double nearest = mpfr_get_d(multiple.get(), MPFR_RNDN);
        const std::int64_t offset = static_cast<std::int64_t>(random() % 8000001) - 4000000;
        const double angle = std::bit_cast<double>(std::bit_cast<std::int64_t>(nearest) + offset);
        if (std::isfinite(angle) && std::fabs(angle) < 0x1p63)
            angles.push_back(angle);
    }
    for (int k = 0; k < 20000; ++k) {
        angles.push_back(std::bit_cast<double>(random() % 0x0010000000000000u)); // subnormal
        angles.push_back(std::ldexp(1.0 + static_cast<double>(random() >> 12) * 0x1p-52, -33 + k % 8));
    }
    angles.push_back(0x1p-32);
    angles.push_back(-0x1p-32);
    angles.push_back(9223372036854775e3); // the largest double below 2^63
    angles.push_back(3.141592653589793);
    angles.push_back(1.5707963267948966);

    long long failures = 0, undecided = 0;
    std::size_t k = 0;
    for (double angle : angles) {
        if (angle == 0.0)
            continue;
        if (!check_sincos(angle, kModes[k++ % 4], undecided) && ++failures >= 10)
            break;
    }
    EXPECT_EQ(failures, 0);
    record_figure("Sine and cosine, fast path: random and hard angles it leaves open", "-",
                  grouped(undecided) + " of " + grouped(static_cast<long long>(angles.size())));
}

struct HardCase {
    std::uint64_t angle;
    bool cosine, nearest;
    double distance;
    const char *family;
};
const HardCase kHardCases[] = {
#include "hard_cases.inc"
};

// The search's hues, both signs, in every mode: every path against MPFR,
// and how many of each family the fast path leaves open.
TEST(SinCosOracle, HardCases)
{
    EXPECT_GT(std::size(kHardCases), 200u);
    std::vector<std::uint64_t> angles;
    for (const HardCase &c : kHardCases)
        angles.push_back(c.angle);
    std::sort(angles.begin(), angles.end());
    angles.erase(std::unique(angles.begin(), angles.end()), angles.end());
    record_figure("Sine and cosine: hard cases of the search", "-",
                  grouped(static_cast<long long>(std::size(kHardCases))) + " entries, " +
                      grouped(static_cast<long long>(angles.size())) + " distinct angles");
    long long failures = 0;
    std::map<std::string, std::pair<long long, long long>> open_by_family; // undecided, checked
    for (const HardCase &c : kHardCases) {
        const double angle = std::bit_cast<double>(c.angle);
        for (double signed_angle : {angle, -angle})
            for (const Mode &m : kModes) {
                long long undecided = 0;
                if (!check_sincos(signed_angle, m, undecided))
                    ++failures;
                auto &counts = open_by_family[c.family];
                counts.first += undecided;
                ++counts.second;
            }
    }
    EXPECT_EQ(failures, 0);
    for (const auto &[family, counts] : open_by_family)
        record_figure("Sine and cosine, fast path: hard cases it leaves open, both signs, every mode, " + family, "-",
                      grouped(counts.first) + " of " + grouped(counts.second));
}

} // namespace
