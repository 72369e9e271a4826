// The peer a Windows user has at hand: the shell's HLS conversions.
#include "peers.h"

#include <windows.h>
#include <shlwapi.h>

void add_peers(std::vector<Subject> &subjects)
{
    // The output record is just a place for three WORDs, so its field names do not describe what
    // is stored.
    subjects.push_back({"shlwapi ColorRGBToHLS", Role::kPeer, "ClrRgbToHsb",
                        over<RgbColor, HsbColor>(&Inputs::rgb, [](const RgbColor *in, HsbColor *out) {
        WORD h, l, s;
        ColorRGBToHLS(RGB(in->red, in->green, in->blue), &h, &l, &s);
        *out = {h, l, s};
    })});
    // Degrees are scaled to shlwapi's hue range of 0 to 240 in integers: 120 gives 80 and 359
    // gives 239.
    subjects.push_back({"shlwapi ColorHLSToRGB", Role::kPeer, "ClrHsbToRgb",
                        over<HsbColor, COLORREF>(&Inputs::hsb, [](const HsbColor *in, COLORREF *out) {
        *out = ColorHLSToRGB(static_cast<WORD>(in->hue * 2 / 3), in->brightness, in->saturation);
    })});
}
