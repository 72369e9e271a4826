// HSI pair: published values bit for bit, the round-trip table, inputs no
// colour produces, and the exhaustive round trip with its bounds and shares.
#include "every_colour.h"
#include "hsi_exact_records.h"
#include "library_under_test.h"
#include "model_calls.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace {

const double kGreyHue = std::bit_cast<double>(std::uint64_t{0xFFF8000000000000});
const double kPi = 3.141592653589793;
const double kHalfPi = 1.5707963267948966;

const ForwardCase<HsiColor> kForward[] = {
    {{1, 2, 0}, {0.0, 1.414213562373095, 1.0}},
    {{1, 0, 2}, {kPi, 1.414213562373095, 1.0}},
    {{1, 0, 0}, {kHalfPi, 0.8164965809277261, 0.3333333333333333}},
    {{0, 1, 0}, {-0.5235987755982989, 0.816496580927726, 0.3333333333333333}},
    {{100, 150, 200}, {-2.0943951023931953, 70.71067811865476, 150.0}},
    {{200, 100, 50}, {1.2373231545430645, 108.01234497346434, 116.66666666666667}},
    {{255, 0, 0}, {kHalfPi, 208.20662813657015, 85.0}},
    {{255, 255, 0}, {0.5235987755982989, 208.20662813657012, 170.0}},
    {{0, 255, 0}, {-0.5235987755982989, 208.20662813657012, 85.0}},
    {{0, 255, 255}, {-kHalfPi, 208.20662813657015, 170.0}},
    {{0, 0, 255}, {-2.6179938779914944, 208.20662813657012, 85.0}},
    {{255, 0, 255}, {2.6179938779914944, 208.20662813657012, 170.0}},
    {{128, 0, 0}, {kHalfPi, 104.51156235874895, 42.666666666666664}},
};

TEST(RgbToHsi, PublishedValuesBitForBit)
{
    for (const ForwardCase<HsiColor> &c : kForward) {
        SCOPED_TRACE(::testing::Message() << c.in);
        const HsiColor out = to_hsi(c.in);
        EXPECT_SAME_DOUBLE(out.hue, c.out.hue);
        EXPECT_SAME_DOUBLE(out.saturation, c.out.saturation);
        EXPECT_SAME_DOUBLE(out.intensity, c.out.intensity);
    }
    // Either side of hue 0, and the lowest hue of all.
    EXPECT_SAME_DOUBLE(to_hsi({128, 255, 0}).hue, 0.0022641148339159344);
    EXPECT_SAME_DOUBLE(to_hsi({127, 255, 0}).hue, -0.0022641148339159344);
    EXPECT_SAME_DOUBLE(to_hsi({127, 0, 255}).hue, -3.139328538755877);
}

TEST(RgbToHsi, GreysHaveTheNaNHueAndComeBackUnchanged)
{
    for (int v = 0; v < 256; ++v) {
        SCOPED_TRACE(v);
        const HsiColor out = to_hsi({v, v, v});
        EXPECT_SAME_DOUBLE(out.hue, kGreyHue);
        EXPECT_SAME_DOUBLE(out.saturation, 0.0);
        EXPECT_SAME_DOUBLE(out.intensity, static_cast<double>(v));
        EXPECT_EQ(from_hsi(out), (Rgb{v, v, v}));
    }
}

// All three fields in each rounding mode (to nearest, downward, upward,
// toward zero), pinned from an exact model of the arithmetic.
TEST(RgbToHsi, FollowsTheCallersRoundingMode)
{
    const struct {
        Rgb in;
        HsiColor by_mode[4];
    } cases[] = {
        {{255, 0, 0},
         {{1.5707963267948966, 208.20662813657015, 85}, {1.5707963267948966, 208.20662813657012, 85},
          {1.5707963267948968, 208.20662813657017, 85}, {1.5707963267948966, 208.20662813657012, 85}}},
        {{1, 0, 0},
         {{1.5707963267948966, 0.81649658092772615, 0.33333333333333331},
          {1.5707963267948966, 0.81649658092772592, 0.33333333333333331},
          {1.5707963267948968, 0.81649658092772615, 0.33333333333333337},
          {1.5707963267948966, 0.81649658092772592, 0.33333333333333331}}},
        {{0, 1, 0},
         {{-0.52359877559829893, 0.81649658092772603, 0.33333333333333331},
          {-0.52359877559829893, 0.81649658092772592, 0.33333333333333331},
          {-0.5235987755982987, 0.81649658092772615, 0.33333333333333337},
          {-0.52359877559829882, 0.81649658092772592, 0.33333333333333331}}},
        {{16, 32, 58},
         {{-2.2310032760279048, 29.977769541222823, 35.333333333333336},
          {-2.2310032760279053, 29.97776954122282, 35.333333333333329},
          {-2.2310032760279048, 29.977769541222816, 35.333333333333336},
          {-2.2310032760279048, 29.977769541222816, 35.333333333333329}}},
        {{200, 100, 50},
         {{1.2373231545430645, 108.01234497346434, 116.66666666666667},
          {1.2373231545430643, 108.01234497346434, 116.66666666666666},
          {1.2373231545430645, 108.01234497346435, 116.66666666666667},
          {1.2373231545430643, 108.01234497346434, 116.66666666666666}}},
        // u = (2 - 0) - 2 is -0.0 rounding downward, which turns pi into -pi.
        {{1, 0, 2},
         {{3.1415926535897931, 1.4142135623730949, 1}, {-3.1415926535897936, 1.4142135623730951, 1},
          {3.1415926535897936, 1.4142135623730951, 1}, {3.1415926535897931, 1.4142135623730949, 1}}},
    };
    for (const auto &c : cases) {
        for (int m = 0; m < 4; ++m) {
            SCOPED_TRACE(::testing::Message() << kRoundingModes[m].name << " " << c.in);
            HsiColor out;
            {
                const RoundingMode mode(kRoundingModes[m].mode);
                out = to_hsi(c.in);
            }
            EXPECT_SAME_DOUBLE(out.hue, c.by_mode[m].hue);
            EXPECT_SAME_DOUBLE(out.saturation, c.by_mode[m].saturation);
            EXPECT_SAME_DOUBLE(out.intensity, c.by_mode[m].intensity);
        }
    }
}

// The hue's range over every colour in each mode, as the documents give
// it: pi itself only to nearest and toward zero (above it, upward); rounding
// downward, the colours with 2 red = green + blue and blue above green get
// u = -0.0 and so -pi, and none gets +pi.
TEST(RgbToHsi, HueRangeInEachMode)
{
    constexpr double kAbovePi = 3.1415926535897936; // the double above pi
    const struct {
        double lowest, highest;
        int at_minus_pi;
    } expected[4] = {
        {-3.139328538755877, kPi, 0},
        {-kAbovePi, 3.1393285387558771, 16256},
        {-3.139328538755877, kAbovePi, 0},
        {-3.139328538755877, kPi, 0},
    };
    for (int m = 0; m < 4; ++m) {
        SCOPED_TRACE(kRoundingModes[m].name);
        double lowest = 0.0, highest = 0.0;
        int at_minus_pi = 0, minus_pi_off_the_line = 0;
        {
            const RoundingMode mode(kRoundingModes[m].mode);
            for_every_colour(0, 1, [&](const RgbColor &in) {
                HsiColor out;
                paletrix().rgb_to_hsi(&in, &out);
                if (std::isnan(out.hue))
                    return;
                lowest = std::min(lowest, out.hue);
                highest = std::max(highest, out.hue);
                if (out.hue < -kPi + 1e-3) {
                    ++at_minus_pi;
                    minus_pi_off_the_line += !(2 * in.red == in.green + in.blue && in.blue > in.green);
                }
            });
        }
        EXPECT_SAME_DOUBLE(lowest, expected[m].lowest);
        EXPECT_SAME_DOUBLE(highest, expected[m].highest);
        EXPECT_EQ(at_minus_pi, expected[m].at_minus_pi);
        EXPECT_EQ(minus_pi_off_the_line, 0);
    }
}

// Where the sine and cosine are not rounded before the product, pure blue
// and magenta lose 1 in blue.
TEST(HsiRoundTrip, PublishedColours)
{
    const struct {
        Rgb in, back;
    } cases[] = {
        {{255, 0, 0}, {255, 0, 0}},       {{255, 255, 0}, {255, 254, 0}},
        {{0, 255, 0}, {0, 254, 0}},       {{0, 255, 255}, {0, 255, 255}},
        {{0, 0, 255}, {0, 0, 254}},       {{255, 0, 255}, {255, 0, 254}},
        {{100, 150, 200}, {99, 150, 200}}, {{10, 20, 30}, {9, 20, 30}},
        {{200, 200, 100}, {200, 199, 100}}, {{254, 1, 1}, {254, 1, 0}},
        {{1, 0, 2}, {1, 0, 1}},           {{127, 0, 255}, {126, 0, 255}},
        {{0, 128, 255}, {0, 127, 255}},   {{200, 100, 50}, {200, 100, 50}},
        {{255, 128, 0}, {255, 128, 0}},   {{128, 0, 0}, {128, 0, 0}},
        {{1, 0, 0}, {1, 0, 0}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(from_hsi(to_hsi(c.in)), c.back) << c.in;
}

const double k2To63 = 9223372036854775808.0;
const double kBelow2To63 = 9223372036854775e3; // the largest double below 2^63

// Inputs that no colour produces.
const BackCase<HsiColor> kUnproduced[] = {
    // no hue: the grey of the intensity, whatever the saturation
    {{32767.0, 50.0, 100.0}, {100, 100, 100}},
    {{32767.0, -50.0, 100.0}, {100, 100, 100}},
    {{32767.0, kInf, 100.0}, {100, 100, 100}},
    {{32767.0, kNaN, 100.0}, {100, 100, 100}},
    {{kNaN, 50.0, 100.0}, {100, 100, 100}},
    {{kNaN, kNaN, 100.0}, {100, 100, 100}},
    {{kGreyHue, kInf, 100.0}, {100, 100, 100}},
    {{32767.0, 0.0, 0.5}, {0, 0, 0}},
    // the neighbours of 32767.0 and its negation are angles
    {{32767.0000001, 50.0, 100.0}, {107, 130, 61}},
    {{-32767.0, 50.0, 100.0}, {92, 138, 69}},
    {{0.0, 100.0, 100.0}, {100, 170, 29}},
    {{-0.0, 100.0, 100.0}, {100, 170, 29}},
    {{5e-324, 100.0, 100.0}, {100, 170, 29}},
    {{kHalfPi, 100.0, 128.0}, {209, 87, 87}},
    {{-kHalfPi, -100.0, 128.0}, {209, 87, 87}},
    {{1.0, 100.0, 128.0}, {196, 131, 55}},
    {{1.0, -100.0, 128.0}, {59, 124, 200}},
    {{1.0, 1000000.0, 128.0}, {255, 255, 0}},
    // intensity alone
    {{0.0, 0.0, -5.0}, {0, 0, 0}},
    {{0.0, 0.0, 0.99}, {0, 0, 0}},
    {{0.0, 0.0, 254.99999999999997}, {254, 254, 254}},
    {{0.0, 0.0, 255.0}, {255, 255, 255}},
    {{0.0, 0.0, 1e300}, {255, 255, 255}},
    {{0.0, 0.0, kInf}, {255, 255, 255}},
    {{0.0, 0.0, -kInf}, {0, 0, 0}},
    {{0.0, 0.0, kNaN}, {0, 0, 0}},
    {{1.0, kNaN, 100.0}, {0, 0, 0}},
    // no sine or cosine for infinities and magnitudes from 2^63 up
    {{kInf, 0.0, 100.0}, {0, 0, 0}},
    {{-kInf, 50.0, 100.0}, {0, 0, 0}},
    {{1e19, 0.0, 100.0}, {0, 0, 0}},
    {{k2To63, 0.0, 100.0}, {0, 0, 0}},
    {{-k2To63, 0.0, 100.0}, {0, 0, 0}},
    {{kBelow2To63, 0.0, 100.0}, {100, 100, 100}},
    // infinite saturation: zero times infinity is NaN
    {{0.0, kInf, 100.0}, {0, 0, 0}},
    {{1.0, kInf, 100.0}, {255, 0, 0}},
    // plain double arithmetic: u * 2.0 overflows before intensity is added
    {{-kHalfPi, 1e308, kInf}, {0, 255, 255}},
};

TEST(HsiToRgb, InputsNoColourProduces)
{
    for (const BackCase<HsiColor> &c : kUnproduced)
        EXPECT_EQ(from_hsi(c.in), c.out) << describe(c.in.hue) << ", " << describe(c.in.saturation)
                                       << ", " << describe(c.in.intensity);
}

// Records that show a one-unit error of the sine or cosine, each in its mode.
TEST(HsiToRgb, OneUnitOfTheSineOrCosineShows)
{
    for (const ExactRecord &c : kExactRecords) {
        const RoundingMode mode(kRoundingModes[c.mode].mode);
        const Rgb got = from_hsi({std::bit_cast<double>(c.hue), std::bit_cast<double>(c.saturation),
                                std::bit_cast<double>(c.intensity)});
        EXPECT_EQ(got, (Rgb{c.red, c.green, c.blue}))
            << kRoundingModes[c.mode].name << " hue " << describe(std::bit_cast<double>(c.hue));
    }
}

// Every colour there and back: never higher, never more than 1 lower,
// zero channels and greys kept, and how many colours each set of lowered
// channels has.
TEST(HsiRoundTrip, EveryColour)
{
    const Paletrix &lib = paletrix();
    std::map<std::array<int, 3>, long long> lowered; // (red, green, blue) lower by -> colours
    long long violations = 0;
    for_every_colour(0, 1, [&](const RgbColor &in) {
        HsiColor hsi;
        RgbColor back;
        lib.rgb_to_hsi(&in, &hsi);
        lib.hsi_to_rgb(&hsi, &back);
        const int r = in.red, g = in.green, b = in.blue;
        const int dr = r - back.red, dg = g - back.green, db = b - back.blue;
        if (dr < 0 || dg < 0 || db < 0 || dr > 1 || dg > 1 || db > 1 || (r == 0 && dr) || (g == 0 && dg) ||
            (b == 0 && db) || (r == g && g == b && (dr || dg || db))) {
            if (++violations < 10)
                ADD_FAILURE() << from_record(in) << " came back as " << from_record(back);
        }
        ++lowered[{dr, dg, db}];
    });
    EXPECT_EQ(violations, 0);

    // The exact counts of the correctly rounded transcendentals; no colour
    // loses all three. The shares they make: about 50 % unchanged, 44 % one
    // channel lower, 6 % two; red about 25 %, green and blue about 15 % each.
    const std::map<std::array<int, 3>, long long> changed = {
        {{1, 0, 0}, 4054426}, {{0, 1, 0}, 1632441}, {{0, 0, 1}, 1659750},
        {{0, 1, 1}, 784588},  {{1, 1, 0}, 111393},  {{1, 0, 1}, 100383},
    };
    EXPECT_EQ(lowered, with_rest(changed, {0, 0, 0}, kEveryColourCount));
}

} // namespace
