// The peer a Windows user has at hand: the shell's HLS conversions.
#include "peers.h"

#include <windows.h>
#include <shlwapi.h>

void add_peers(std::vector<Subject> &subjects)
{
    const Workload &w = workload();
    subjects.push_back({"shlwapi ColorRGBToHLS", Role::kPeer, "ClrRgbToHsb", [&w](std::size_t calls) {
        cycle<RgbColor, HsbColor>(w.rgb, calls, [](const RgbColor *in, HsbColor *out) {
            WORD h, l, s;
            ColorRGBToHLS(RGB(in->red, in->green, in->blue), &h, &l, &s);
            *out = {h, l, s};
        });
    }});
    subjects.push_back({"shlwapi ColorHLSToRGB", Role::kPeer, "ClrHsbToRgb", [&w](std::size_t calls) {
        cycle<HsbColor, COLORREF>(w.hsb, calls, [](const HsbColor *in, COLORREF *out) {
            *out = ColorHLSToRGB(static_cast<WORD>(in->hue * 2 / 3), in->brightness, in->saturation);
        });
    }});
}
