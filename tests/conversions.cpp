/*
 * Builds, on first use, the table of the six conversions that tests can loop over without knowing
 * the record types. Each row has an untyped call, the two record sizes, a rule on where the input
 * may lie relative to the output, and its inputs as raw bytes. The sample colours are run through
 * the library's forward functions to make records for the way back, and hand-written extreme
 * records follow them.
 */
#include "conversions.h"

#include "library_under_test.h"
#include "test_support.h"

#include <cstring>

namespace {

template <typename Record>
Bytes bytes_of(const Record &record)
{
    Bytes bytes(sizeof record);
    std::memcpy(bytes.data(), &record, sizeof record);
    return bytes;
}

// The calling convention is part of the type, so it must match the members of Paletrix for them to
// serve as template arguments.
template <typename In, typename Out>
using Proc = void(PALETRIX_CALL *)(const In *, Out *);

// With the member as a template argument, each instantiation is a plain function of one common
// signature, which the table can hold.
template <typename In, typename Out, Proc<In, Out> Paletrix::*Function>
void call(const void *in, void *out)
{
    (paletrix().*Function)(static_cast<const In *>(in), static_cast<Out *>(out));
}

bool anywhere(std::ptrdiff_t) { return true; }

// The input lies wholly outside [first, end) of the output.
template <std::ptrdiff_t First, std::ptrdiff_t End>
bool outside(std::ptrdiff_t in_minus_out)
{
    // The range is half open. With First 16 and End 24, a 3-byte input at distance 13 ends just
    // before it and passes, 14 to 23 fail, and 24 passes.
    return in_minus_out + static_cast<std::ptrdiff_t>(sizeof(RgbColor)) <= First || in_minus_out >= End;
}

bool rgb_to_hsi_overlap(std::ptrdiff_t in_minus_out)
{
    return in_minus_out == 0 ||
           outside<offsetof(HsiColor, intensity), sizeof(HsiColor)>(in_minus_out);
}

std::vector<RgbColor> sample_colours()
{
    std::vector<RgbColor> colours = {{0, 0, 0}, {255, 255, 255}, {128, 128, 128}, {255, 0, 0},
                                     {0, 255, 0}, {0, 0, 255}, {255, 0, 1}, {1, 0, 2},
                                     {16, 32, 58}, {200, 100, 50}};
    std::uint32_t state = 12345;
    for (int k = 0; k < 1000; ++k) {
        // The state wraps modulo 2^32 from a fixed start, so the colours are the same in each run.
        // The channels use the upper three bytes; the lowest byte, whose bits repeat soonest, is
        // left out.
        state = state * 1664525u + 1013904223u;
        colours.push_back({static_cast<unsigned char>(state >> 24), static_cast<unsigned char>(state >> 16),
                           static_cast<unsigned char>(state >> 8)});
    }
    return colours;
}

std::vector<Conversion> make_conversions()
{
    const std::vector<RgbColor> colours = sample_colours();
    std::vector<Bytes> rgb, hsb, yiq, hsi;
    for (const RgbColor &c : colours) {
        HsbColor h;
        YiqColor y;
        HsiColor i;
        paletrix().rgb_to_hsb(&c, &h);
        paletrix().rgb_to_yiq(&c, &y);
        paletrix().rgb_to_hsi(&c, &i);
        rgb.push_back(bytes_of(c));
        hsb.push_back(bytes_of(h));
        yiq.push_back(bytes_of(y));
        hsi.push_back(bytes_of(i));
    }
    // From here on come records that the sample colours need not produce: fields beyond a byte,
    // NaNs, infinities, values near overflow and subnormals.
    for (const HsbColor &h : {HsbColor{32767, 0, 300}, HsbColor{65535, 65535, 65535},
                              HsbColor{90, 300, 255}, HsbColor{780, 255, 255}})
        hsb.push_back(bytes_of(h));
    for (const YiqColor &y : {YiqColor{kNaN, 0.0, 0.0}, YiqColor{kSignallingNaN, 1.0, 1.0},
                              YiqColor{128.0, kSignallingNaN, 0.0}, YiqColor{kInf, -kInf, 0.0},
                              YiqColor{0.0, kMax, kMax}, YiqColor{kMax, kMax, kMax},
                              YiqColor{-kMax, kMax, -kMax}, YiqColor{128.0, 200.0, 0.0},
                              YiqColor{1.0, 1e-310, 0.0}, YiqColor{5e-324, -5e-324, 5e-324}})
        yiq.push_back(bytes_of(y));
    for (const HsiColor &i : {HsiColor{kNaN, 50.0, 100.0}, HsiColor{kSignallingNaN, 50.0, 100.0},
                              HsiColor{1.0, kSignallingNaN, 100.0}, HsiColor{1.0, 50.0, kSignallingNaN},
                              HsiColor{1.0, kInf, 100.0}, HsiColor{0.0, kInf, 100.0},
                              HsiColor{-kInf, 50.0, 100.0}, HsiColor{kMax, 50.0, 100.0},
                              HsiColor{1.0, kMax, kMax}, HsiColor{-1.5707963267948966, 1e308, kInf},
                              HsiColor{1e19, 0.0, 100.0}, HsiColor{1.0, 1000000.0, 128.0},
                              HsiColor{32767.0000001, 50.0, 100.0}, HsiColor{0.0, 1e-310, 1.0},
                              HsiColor{-5e-324, 100.0, 1.0}})
        hsi.push_back(bytes_of(i));

    // The names are also used to look up the exports, so they must match them exactly. Each input
    // list must have an entry, since a test takes the first one.
    return {
        {"ClrHSIToRgb", sizeof(HsiColor), sizeof(RgbColor),
         call<HsiColor, RgbColor, &Paletrix::hsi_to_rgb>, anywhere, hsi},
        {"ClrHsbToRgb", sizeof(HsbColor), sizeof(RgbColor),
         call<HsbColor, RgbColor, &Paletrix::hsb_to_rgb>, anywhere, hsb},
        {"ClrRgbToHSI", sizeof(RgbColor), sizeof(HsiColor),
         call<RgbColor, HsiColor, &Paletrix::rgb_to_hsi>, rgb_to_hsi_overlap, rgb},
        {"ClrRgbToHsb", sizeof(RgbColor), sizeof(HsbColor),
         call<RgbColor, HsbColor, &Paletrix::rgb_to_hsb>, anywhere, rgb},
        {"ClrRgbToYIQ", sizeof(RgbColor), sizeof(YiqColor),
         call<RgbColor, YiqColor, &Paletrix::rgb_to_yiq>,
         outside<offsetof(YiqColor, y), offsetof(YiqColor, q)>, rgb},
        {"ClrYIQToRgb", sizeof(YiqColor), sizeof(RgbColor),
         call<YiqColor, RgbColor, &Paletrix::yiq_to_rgb>, anywhere, yiq},
    };
}

} // namespace

const std::vector<Conversion> &conversions()
{
    // Building the table calls the library, so it waits for the first use; later calls return the
    // same vector.
    static const std::vector<Conversion> all = make_conversions();
    return all;
}
