// Every colour (or every eighth red, and so on) through all six functions,
// forward and back: the loop behind the digest and the whole-job benchmark.
#ifndef PALETRIX_TESTS_EVERY_COLOUR_H
#define PALETRIX_TESTS_EVERY_COLOUR_H

#include "colour_sweep.h"
#include "library_under_test.h"

struct AllOutputs {
    HsbColor hsb;
    YiqColor yiq;
    HsiColor hsi;
    RgbColor from_hsb, from_yiq, from_hsi;
};

constexpr long long kEveryColourCount = 1 << 24;

// Calls visit(colour) for the colours whose red is first_red,
// first_red + red_step, ... below 256, with every green and blue.
template <typename Visit>
void for_every_colour(int first_red, int red_step, Visit visit)
{
    for_every_channel_triple(first_red, red_step, [&](int r, int g, int b) {
        visit(RgbColor{static_cast<unsigned char>(r), static_cast<unsigned char>(g),
                       static_cast<unsigned char>(b)});
    });
}

// Calls visit(outputs) for those colours, through all six functions.
template <typename Visit>
void convert_every_colour(const Paletrix &lib, int first_red, int red_step, Visit visit)
{
    for_every_colour(first_red, red_step, [&](const RgbColor &in) {
        AllOutputs out;
        lib.rgb_to_hsb(&in, &out.hsb);
        lib.hsb_to_rgb(&out.hsb, &out.from_hsb);
        lib.rgb_to_yiq(&in, &out.yiq);
        lib.yiq_to_rgb(&out.yiq, &out.from_yiq);
        lib.rgb_to_hsi(&in, &out.hsi);
        lib.hsi_to_rgb(&out.hsi, &out.from_hsi);
        visit(out);
    });
}

#endif
