// HSB pair: published values, out-of-range fields, every colour and every
// hue against a step-by-step model of the rules, and the exhaustive round
// trip over every colour. PALETRIX_FULL_SWEEPS=1 adds every 16-bit
// (saturation, brightness) pair at a list of hues (minutes).
#include "every_colour.h"
#include "hsb_model.h"
#include "library_under_test.h"
#include "model_calls.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <ostream>
#include <thread>
#include <tuple>
#include <vector>

namespace {

const ForwardCase<Hsb> kForward[] = {
    // primaries and secondaries
    {{255, 0, 0}, {0, 255, 255}},     {{255, 255, 0}, {60, 255, 255}},
    {{0, 255, 0}, {120, 255, 255}},   {{0, 255, 255}, {180, 255, 255}},
    {{0, 0, 255}, {240, 255, 255}},   {{255, 0, 255}, {300, 255, 255}},
    // greys
    {{0, 0, 0}, {HUE_UNDEFINED, 0, 0}}, {{255, 255, 255}, {HUE_UNDEFINED, 0, 255}},
    // two equal channels: the tie rules pick hue 0, not 359
    {{200, 100, 100}, {0, 128, 200}},   {{200, 200, 100}, {60, 128, 200}},
    {{100, 200, 100}, {120, 128, 200}}, {{100, 200, 200}, {180, 128, 200}},
    {{100, 100, 200}, {240, 128, 200}}, {{200, 100, 200}, {300, 128, 200}},
    // near-greys
    {{1, 0, 0}, {0, 255, 1}},         {{0, 0, 1}, {240, 255, 1}},
    {{129, 128, 128}, {0, 2, 129}},   {{128, 129, 128}, {120, 2, 129}},
    {{128, 128, 129}, {240, 2, 129}}, {{255, 254, 254}, {0, 1, 255}},
    // hue 360 is limited to 359, never wrapped to 0
    {{255, 0, 1}, {359, 255, 255}},   {{120, 0, 1}, {359, 255, 120}},
    {{255, 0, 3}, {359, 255, 255}},
    // halves round up
    {{255, 128, 0}, {30, 255, 255}},  {{255, 127, 0}, {30, 255, 255}},
    {{3, 2, 1}, {30, 170, 3}},        {{16, 32, 58}, {217, 185, 58}},
};

TEST(RgbToHsb, PublishedValues)
{
    for (const ForwardCase<Hsb> &c : kForward)
        EXPECT_EQ(to_hsb(c.in), c.out) << c.in;
}

TEST(RgbToHsb, EveryGreyHasNoHue)
{
    for (int v = 0; v < 256; ++v)
        EXPECT_EQ(to_hsb({v, v, v}), (Hsb{HUE_UNDEFINED, 0, v}));
}

const BackCase<Hsb> kBack[] = {
    {{0, 255, 255}, {255, 0, 0}},     {{60, 255, 255}, {255, 255, 0}},
    {{120, 255, 255}, {0, 255, 0}},   {{180, 255, 255}, {0, 255, 255}},
    {{240, 255, 255}, {0, 0, 255}},   {{300, 255, 255}, {255, 0, 255}},
    {{1, 255, 255}, {255, 4, 0}},     {{59, 255, 255}, {255, 251, 0}},
    {{359, 255, 255}, {255, 0, 4}},
    // one fold of 360, and sector 6 and up act as sector 0
    {{360, 255, 255}, {255, 0, 0}},   {{361, 255, 255}, {255, 4, 0}},
    {{420, 255, 255}, {255, 255, 0}}, {{719, 255, 255}, {255, 0, 4}},
    {{720, 255, 255}, {255, 0, 0}},   {{721, 255, 255}, {255, 4, 0}},
    {{780, 255, 255}, {255, 0, 0}},   {{1000, 255, 255}, {255, 170, 0}},
    {{32766, 255, 255}, {255, 26, 0}}, {{32768, 255, 255}, {255, 34, 0}},
    {{65535, 255, 255}, {255, 64, 0}},
    // greys: no hue, or no saturation
    {{HUE_UNDEFINED, 255, 255}, {255, 255, 255}}, {{HUE_UNDEFINED, 0, 255}, {255, 255, 255}},
    {{123, 0, 200}, {200, 200, 200}}, {{0, 255, 0}, {0, 0, 0}},
    {{200, 65535, 0}, {0, 0, 0}},
    // small chroma
    {{0, 1, 255}, {255, 254, 254}},   {{0, 255, 1}, {1, 0, 0}},
    // mixed
    {{217, 185, 58}, {16, 32, 58}},   {{30, 128, 200}, {200, 150, 100}},
    {{45, 100, 100}, {100, 90, 61}},  {{0, 128, 128}, {128, 64, 64}},
    // fields above 255: 16-bit and 8-bit truncation, 32-bit wrap of V * S
    {{0, 0, 300}, {44, 44, 44}},      {{HUE_UNDEFINED, 0, 300}, {44, 44, 44}},
    {{0, 255, 256}, {0, 0, 0}},       {{0, 255, 300}, {44, 0, 0}},
    {{0, 300, 255}, {255, 211, 211}}, {{90, 300, 255}, {105, 255, 211}},
    {{0, 65535, 65535}, {255, 0, 0}}, {{90, 65535, 65535}, {255, 255, 0}},
};

TEST(HsbToRgb, PublishedValues)
{
    for (const BackCase<Hsb> &c : kBack)
        EXPECT_EQ(from_hsb(c.in), c.out) << c.in;
}

TEST(HsbToRgb, BrightnessZeroIsBlackAtEveryHueAndSaturation)
{
    for (int hue = 0; hue < 65536; hue += 7)
        for (int saturation : {1, 128, 255, 256, 65535})
            ASSERT_EQ(from_hsb({hue, saturation, 0}), (Rgb{0, 0, 0})) << hue << ", " << saturation;
}

TEST(RgbToHsb, EveryColourFollowsTheModel)
{
    const Paletrix &lib = paletrix();
    long long differ = 0;
    for_every_colour(0, 1, [&](const RgbColor &in) {
        HsbColor out;
        lib.rgb_to_hsb(&in, &out);
        const HsbColor expected = hsb_forward_model(in.red, in.green, in.blue);
        if (std::memcmp(&out, &expected, sizeof out) != 0 && ++differ <= 5)
            ADD_FAILURE() << from_record(in) << " gives " << Hsb{out.hue, out.saturation, out.brightness}
                          << ", the model " << Hsb{expected.hue, expected.saturation, expected.brightness};
    });
    EXPECT_EQ(differ, 0);
}

std::vector<int> range(int first, int end)
{
    std::vector<int> values;
    for (int k = first; k < end; ++k)
        values.push_back(k);
    return values;
}

// Every combination of the hues, saturations and brightnesses against the
// model, the hues shared out among threads; reports the first differences.
void expect_back_follows_model(const std::vector<int> &hues, const std::vector<int> &saturations,
                               const std::vector<int> &brightnesses)
{
    const Paletrix &lib = paletrix();
    const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    std::vector<std::vector<HsbColor>> differing(workers);
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < workers; ++w) {
        threads.emplace_back([&, w] {
            for (std::size_t k = w; k < hues.size(); k += workers) {
                for (const int s : saturations) {
                    for (const int v : brightnesses) {
                        const HsbColor in = {static_cast<unsigned short>(hues[k]), static_cast<unsigned short>(s),
                                             static_cast<unsigned short>(v)};
                        RgbColor out;
                        lib.hsb_to_rgb(&in, &out);
                        const RgbColor expected = hsb_back_model(in);
                        if (std::memcmp(&out, &expected, sizeof out) != 0)
                            differing[w].push_back(in);
                    }
                }
            }
        });
    }
    std::size_t count = 0;
    for (unsigned w = 0; w < workers; ++w) {
        threads[w].join();
        count += differing[w].size();
        for (std::size_t k = 0; k < differing[w].size() && k < 3; ++k) {
            const HsbColor &in = differing[w][k];
            RgbColor out;
            lib.hsb_to_rgb(&in, &out);
            ADD_FAILURE() << Hsb{in.hue, in.saturation, in.brightness} << " gives " << from_record(out)
                          << ", the model " << from_record(hsb_back_model(in));
        }
    }
    EXPECT_EQ(count, 0u);
}

const std::vector<int> kEveryHue = range(0, 65536);
const std::vector<int> kEveryValue = range(0, 65536);

TEST(HsbToRgb, EveryHueWithFieldsUpTo255FollowsTheModel)
{
    expect_back_follows_model(kEveryHue, range(0, 256), range(0, 256));
}

// Where the 32-bit product wraps, the chroma and the base lose their high
// bits, and the channels theirs: every hue with the fields at their edges,
// and every value of one field at the edges of the other.
const std::vector<int> kFieldEdges = {0,    1,     2,     127,   128,   254,   255,   256,   257,   300,
                                      511,  4095,  32767, 32768, 33025, 65279, 65280, 65534, 65535};
const std::vector<int> kEdgeHues = {0,   1,   59,  60,  119, 179, 239, 299,   359,   360,   361,
                                    419, 420, 719, 720, 721, 780, 1000, 32766, 32767, 32768, 65535};

TEST(HsbToRgb, FieldsAbove255FollowTheModel)
{
    expect_back_follows_model(kEveryHue, kFieldEdges, kFieldEdges);
    expect_back_follows_model(kEdgeHues, kEveryValue, kFieldEdges);
    expect_back_follows_model(kEdgeHues, kFieldEdges, kEveryValue);
}

// Opt-in: every (saturation, brightness) pair at the edge hues.
TEST(HsbToRgbFullSweep, EveryPairAtTheEdgeHues)
{
    const char *full = std::getenv("PALETRIX_FULL_SWEEPS");
    if (!full || std::strcmp(full, "1") != 0)
        GTEST_SKIP() << "set PALETRIX_FULL_SWEEPS=1 (minutes)";
    expect_back_follows_model(kEdgeHues, kEveryValue, kEveryValue);
}

// The hue before the limit is 360 exactly for these colours.
bool hue_is_limited(const Rgb &c)
{
    const bool red_largest_blue_middle = c.red >= c.blue && c.green < c.blue;
    const int k = c.blue - c.green;
    return red_largest_blue_middle && k >= 1 && 120 * k <= c.red - c.green;
}

// Every colour forward and back. Forward: the record's invariants. Back: the
// largest and smallest channel never move, the middle one moves by the
// published counts.
TEST(HsbRoundTrip, EveryColour)
{
    const Paletrix &lib = paletrix();
    long long invariant_failures = 0;
    // (limited, the middle channel's move) -> colours; 0: none moved
    std::map<std::tuple<bool, int>, long long> moves;

    for_every_colour(0, 1, [&](const RgbColor &in) {
        HsbColor hsb;
        RgbColor back;
        lib.rgb_to_hsb(&in, &hsb);
        lib.hsb_to_rgb(&hsb, &back);

        const Rgb c = from_record(in);
        const int max = std::max({c.red, c.green, c.blue}), min = std::min({c.red, c.green, c.blue});
        const bool grey = max == min;
        const bool lim = hue_is_limited(c);
        if (hsb.brightness != max || (hsb.saturation == 0) != grey || (hsb.hue == HUE_UNDEFINED) != grey ||
            (!grey && hsb.hue > 359) || (lim && hsb.hue != 359))
            ++invariant_failures;

        const int in_channels[3] = {c.red, c.green, c.blue};
        const int back_channels[3] = {back.red, back.green, back.blue};
        int moved = 0, delta = 0;
        for (int k = 0; k < 3; ++k) {
            if (back_channels[k] != in_channels[k]) {
                ++moved;
                delta = back_channels[k] - in_channels[k];
                if (in_channels[k] == max || in_channels[k] == min)
                    moved = 99; // an extreme channel moved
            }
        }
        if (moved <= 1)
            ++moves[{lim, delta}];
        else
            ADD_FAILURE() << "extreme or several channels moved for " << c;
    });

    EXPECT_EQ(invariant_failures, 0);
    // The colours whose hue is limited (9452) all move; the rest of the
    // colours come back unchanged.
    const std::map<std::tuple<bool, int>, long long> moved = {
        {{false, +1}, 3545220}, {{false, -1}, 3535904},
        {{false, +2}, 219450},  {{false, -2}, 219314},
        {{true, +1}, 3751},     {{true, +2}, 4666},     {{true, +3}, 1035},
    };
    EXPECT_EQ(moves, with_rest(moved, {false, 0}, kEveryColourCount));
}

} // namespace
