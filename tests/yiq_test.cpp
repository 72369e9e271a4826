// YIQ pair: published values bit for bit, greys, inputs no colour produces,
// the caller's rounding mode, and the exhaustive round trip.
#include "every_colour.h"
#include "library_under_test.h"
#include "model_calls.h"
#include "output_digest.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

namespace {

Rgb round_trip(const Rgb &c) { return from_yiq(to_yiq(c)); }

// A colour, its record and the colour it comes back as.
struct PublishedCase {
    Rgb in;
    YiqColor out;
    Rgb back;
};

const PublishedCase kPublished[] = {
    {{0, 0, 0}, {0.0, 0.0, 0.0}, {0, 0, 0}},
    {{255, 255, 255}, {255.0, -1.4210854715202004e-14, -1.4210854715202004e-14}, {254, 255, 255}},
    {{255, 0, 0}, {76.24499999999999, 151.725, 53.805}, {254, 0, 0}},
    {{0, 255, 0}, {149.685, -69.87, -133.11}, {0, 254, 0}},
    {{0, 0, 255}, {29.07, -81.855, 79.30499999999999}, {0, 0, 254}},
    {{0, 255, 255}, {178.755, -151.72500000000002, -53.80500000000002}, {0, 254, 254}},
    {{255, 0, 255}, {105.315, 69.86999999999999, 133.10999999999999}, {254, 0, 254}},
    {{255, 255, 0}, {225.93, 81.85499999999999, -79.305}, {254, 255, 0}},
    {{128, 128, 128}, {128.0, -7.105427357601002e-15, -7.105427357601002e-15}, {127, 128, 127}},
    {{127, 127, 127}, {127.0, -7.105427357601002e-15, 0.0}, {127, 127, 127}},
};

TEST(RgbToYiq, PublishedValuesBitForBit)
{
    for (const PublishedCase &c : kPublished) {
        SCOPED_TRACE(::testing::Message() << c.in);
        const YiqColor out = to_yiq(c.in);
        EXPECT_SAME_DOUBLE(out.y, c.out.y);
        EXPECT_SAME_DOUBLE(out.i, c.out.i);
        EXPECT_SAME_DOUBLE(out.q, c.out.q);
        EXPECT_EQ(from_yiq(out), c.back);
    }
}

TEST(YiqRoundTrip, PublishedColours)
{
    const struct {
        Rgb in, back;
    } cases[] = {
        {{1, 0, 0}, {0, 0, 0}},           {{0, 1, 0}, {0, 0, 0}},
        {{0, 0, 1}, {0, 0, 0}},           {{2, 1, 3}, {1, 0, 2}},
        {{100, 150, 200}, {100, 149, 199}}, {{200, 100, 50}, {199, 100, 50}},
        {{128, 0, 128}, {127, 0, 127}},   {{0, 128, 255}, {0, 127, 254}},
        {{40, 45, 40}, {40, 44, 40}},     {{47, 40, 49}, {46, 39, 48}},
        {{47, 50, 40}, {47, 50, 40}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(round_trip(c.in), c.back) << c.in;
}

// The rounding of the double operations shows in the greys: these nine get
// a y just below their level and lose 1 in every channel on the way back.
TEST(YiqGreys, ValuesAndRoundTripClasses)
{
    const std::vector<int> y_below = {59, 63, 118, 126, 223, 236, 239, 249, 252};
    const std::vector<int> q_positive = {33, 49, 66, 98, 132, 196, 201};
    int i_zero = 0, q_zero = 0, q_negative = 0;
    std::vector<int> y_below_seen, q_positive_seen;
    std::map<std::array<int, 3>, int> changes; // (red, green, blue) back minus in -> greys
    for (int v = 0; v < 256; ++v) {
        SCOPED_TRACE(v);
        const YiqColor out = to_yiq({v, v, v});
        const Rgb back = from_yiq(out);
        const std::array<int, 3> change = {back.red - v, back.green - v, back.blue - v};
        ++changes[change];
        if (bits(out.y) != bits(static_cast<double>(v))) {
            EXPECT_SAME_DOUBLE(out.y, std::nextafter(static_cast<double>(v), 0.0));
            EXPECT_EQ(change, (std::array<int, 3>{-1, -1, -1}));
            y_below_seen.push_back(v);
        }
        EXPECT_FALSE(out.i > 0.0);
        i_zero += bits(out.i) == bits(0.0);
        q_zero += bits(out.q) == bits(0.0);
        q_negative += out.q < 0.0;
        if (out.q > 0.0)
            q_positive_seen.push_back(v);
    }
    EXPECT_EQ(y_below_seen, y_below);
    EXPECT_EQ(q_positive_seen, q_positive);
    EXPECT_EQ(i_zero, 52);
    EXPECT_EQ(q_zero, 96);
    EXPECT_EQ(q_negative, 256 - q_zero - static_cast<int>(q_positive.size()));
    // The greys with y below their level alone lose 1 in every channel; the
    // rest that are not listed come back unchanged.
    const std::map<std::array<int, 3>, int> moved = {{{-1, 0, 0}, 90},
                                                      {{-1, 0, -1}, 18},
                                                      {{0, 0, -1}, 12},
                                                      {{-1, -1, -1}, static_cast<int>(y_below.size())}};
    EXPECT_EQ(changes, with_rest(moved, {0, 0, 0}, 256));
    EXPECT_EQ(round_trip({31, 31, 31}), (Rgb{31, 31, 30}));
    EXPECT_EQ(round_trip({255, 255, 255}), (Rgb{254, 255, 255}));
    EXPECT_EQ(round_trip({128, 128, 128}), (Rgb{127, 128, 127}));
}

// Inputs that no colour produces: limits, infinities, NaNs, cancellation.
const BackCase<YiqColor> kUnproduced[] = {
    {{255.0, 0.0, 0.0}, {255, 255, 255}},
    {{254.9999, 0.0, 0.0}, {254, 254, 254}},
    {{0.9999, 0.0, 0.0}, {0, 0, 0}},
    {{-0.0, 0.0, 0.0}, {0, 0, 0}},
    {{-10.0, 0.0, 0.0}, {0, 0, 0}},
    {{300.0, 0.0, 0.0}, {255, 255, 255}},
    {{1e300, 0.0, 0.0}, {255, 255, 255}},
    {{128.0, 200.0, 0.0}, {255, 73, 0}},
    {{128.0, -200.0, 0.0}, {0, 182, 255}},
    {{128.0, 0.0, 200.0}, {252, 0, 255}},
    {{128.0, 0.0, -200.0}, {3, 255, 0}},
    {{0.0, 1e300, 0.0}, {255, 0, 0}},
    {{kInf, 0.0, 0.0}, {255, 255, 255}},
    {{-kInf, 0.0, 0.0}, {0, 0, 0}},
    {{kNaN, 0.0, 0.0}, {0, 0, 0}},
    {{128.0, kNaN, 0.0}, {0, 0, 0}},
    {{128.0, 0.0, kNaN}, {0, 0, 0}},
    {{kInf, kNaN, kInf}, {0, 0, 0}},
    {{-kNaN, -kInf, 1e300}, {0, 0, 0}},
    {{0.0, kInf, 0.0}, {255, 0, 0}},
    {{0.0, -kInf, 0.0}, {0, 255, 255}},
    {{0.0, 0.0, kInf}, {255, 0, 255}},
    {{0.0, 0.0, -kInf}, {0, 255, 0}},
    {{kInf, kInf, 0.0}, {255, 0, 0}},
    {{kInf, -kInf, 0.0}, {0, 255, 255}},
    {{0.0, -kInf, kInf}, {0, 0, 255}},
    // Plain double arithmetic: an intermediate beyond the largest double is
    // an infinity at once, so the blue sum cancels to NaN.
    {{0.0, kMax, kMax}, {255, 0, 0}},
    {{kMax, kMax, kMax}, {255, 255, 0}},
    {{8.5e307, 8.5e307, 8.5e307}, {255, 255, 255}},
};

TEST(YiqToRgb, InputsNoColourProduces)
{
    for (const BackCase<YiqColor> &c : kUnproduced)
        EXPECT_EQ(from_yiq(c.in), c.out) << describe(c.in.y) << ", " << describe(c.in.i) << ", "
                                       << describe(c.in.q);
}

// Channel values that every operation yields exactly, so that the byte is
// the same in every rounding mode: ChannelToByte truncates in all four.
// A channel that lands on a whole number, or one unit in the last place
// below it, where the neighbouring double of a way-back coefficient (red's
// 0.9562, green's 0.2717) would land on the other side: i = 256 scales the
// coefficient exactly and the sum with y is exact.
TEST(YiqToRgb, CoefficientsToTheLastBit)
{
    const BackCase<YiqColor> cases[] = {
        {{-243.7872, 256.0, 0.0}, {1, 0, 0}},            // 0.9562 one unit lower gives red 0
        {{-243.78720000000004, 256.0, 0.0}, {0, 0, 0}},  // one unit higher gives red 1
        {{70.5552, 256.0, 0.0}, {255, 1, 0}},            // 0.2717 one unit higher gives green 0
        {{70.55519999999999, 256.0, 0.0}, {255, 0, 0}},  // one unit lower gives green 1
    };
    for (const auto &c : cases)
        EXPECT_EQ(from_yiq(c.in), c.out) << describe(c.in.y);
}

TEST(YiqToRgb, TruncatesInEveryRoundingMode)
{
    const BackCase<YiqColor> exact[] = {
        {{254.99999999999997, 0.0, 0.0}, {254, 254, 254}},
        {{254.9999, 0.0, 0.0}, {254, 254, 254}},
        {{127.99999999999999, 0.0, 0.0}, {127, 127, 127}},
        {{1.0, 0.0, 0.0}, {1, 1, 1}},
        {{0.9999, 0.0, 0.0}, {0, 0, 0}},
        {{5e-324, 0.0, 0.0}, {0, 0, 0}},
        {{-0.0, 0.0, 0.0}, {0, 0, 0}},
        {{255.0, 0.0, 0.0}, {255, 255, 255}},
    };
    for (const NamedRoundingMode &m : kRoundingModes) {
        const RoundingMode mode(m.mode);
        for (const BackCase<YiqColor> &c : exact)
            EXPECT_EQ(from_yiq(c.in), c.out) << m.name << ": y " << describe(c.in.y);
    }
}

// Every operation rounds in the caller's mode. y sums positive products
// only, so there the modes order: downward, to nearest, upward, and toward
// zero is downward. i and q subtract, which breaks that order; they must
// still move with the mode.
TEST(RgbToYiq, FollowsTheCallersRoundingMode)
{
    const Rgb colours[] = {{255, 0, 0}, {0, 255, 255}, {255, 255, 255}, {16, 32, 58}};
    bool some_mode_differs = false;
    for (const Rgb &c : colours) {
        SCOPED_TRACE(::testing::Message() << c);
        YiqColor got[4];
        for (int m = 0; m < 4; ++m) {
            const RoundingMode mode(kRoundingModes[m].mode);
            got[m] = to_yiq(c);
        }
        const YiqColor &nearest = got[0], &down = got[1], &up = got[2], &zero = got[3];
        EXPECT_LE(down.y, nearest.y);
        EXPECT_LE(nearest.y, up.y);
        EXPECT_SAME_DOUBLE(zero.y, down.y);
        for (double YiqColor::*field : {&YiqColor::i, &YiqColor::q})
            some_mode_differs |= bits(down.*field) != bits(nearest.*field) ||
                                 bits(up.*field) != bits(nearest.*field);
    }
    EXPECT_TRUE(some_mode_differs);
}

// Every colour in every rounding mode, bit for bit: against the scalar
// expressions evaluated here, and against a digest of all 16,777,216
// records per mode, pinned from a scalar evaluation.
TEST(RgbToYiq, EveryColourInEveryRoundingMode)
{
    const std::uint64_t kPinned[4] = {0x0ca9c0fa671bf33cu, 0xfa8e44517dc7385fu, 0xa1e20ec7f2fe224bu,
                                      0xfa1722429ba2ea20u};
    const Paletrix &lib = paletrix();
    for (int m = 0; m < 4; ++m) {
        SCOPED_TRACE(kRoundingModes[m].name);
        const RoundingMode mode(kRoundingModes[m].mode);
        Digest digest;
        long long differ = 0;
        for_every_colour(0, 1, [&](const RgbColor &in) {
            YiqColor out;
            lib.rgb_to_yiq(&in, &out);
            const double red = in.red, green = in.green, blue = in.blue;
            const YiqColor expected = {(red * 0.299 + blue * 0.114) + green * 0.587,
                                       (red * 0.595 - green * 0.274) - blue * 0.321,
                                       (red * 0.211 - green * 0.522) + blue * 0.311};
            if (std::memcmp(&out, &expected, sizeof out) != 0 && ++differ <= 5)
                ADD_FAILURE() << from_record(in) << ": " << describe(out.y) << ", " << describe(out.i) << ", "
                              << describe(out.q);
            digest.add(out);
        });
        EXPECT_EQ(differ, 0);
        EXPECT_EQ(digest.value(), kPinned[m]);
    }
}

// Every colour there and back: the exact distribution of changes.
TEST(YiqRoundTrip, EveryColour)
{
    const Paletrix &lib = paletrix();
    std::map<std::array<int, 3>, long long> changes;
    long long red_255 = 0, blue_255 = 0;
    for_every_colour(0, 1, [&](const RgbColor &in) {
        YiqColor yiq;
        RgbColor back;
        lib.rgb_to_yiq(&in, &yiq);
        lib.yiq_to_rgb(&yiq, &back);
        ++changes[{back.red - in.red, back.green - in.green, back.blue - in.blue}];
        red_255 += back.red == 255;
        blue_255 += back.blue == 255;
    });
    // Red drops for 8388597 colours, green for 8358126, blue for 8388519.
    const std::map<std::array<int, 3>, long long> changed = {
        {{-1, 0, 0}, 4009697},  {{0, -1, -1}, 4003430}, {{-1, 0, -1}, 2331451},
        {{0, -1, 0}, 2307247},  {{-1, -1, -1}, 2047449}, {{0, 0, -1}, 6189},
    };
    EXPECT_EQ(changes, with_rest(changed, {0, 0, 0}, kEveryColourCount));
    EXPECT_EQ(red_255, 0);
    EXPECT_EQ(blue_255, 1); // white
}

} // namespace
