// The floors of the benchmark, in a library built like paletrix and
// called through the loader like it, so that each ratio compares like with
// like: an empty export, and the least each conversion must do, written
// plainly.
#include "floors.h"

#include <algorithm>

#if defined(_WIN32)
#  define FLOOR_EXPORT __declspec(dllexport)
#else
#  define FLOOR_EXPORT __attribute__((visibility("default")))
#endif

FLOOR_EXPORT void PALETRIX_CALL FloorEmptyCall(const RgbColor *, HsbColor *) {}

// Two divisions, no tie rules, no limits.
FLOOR_EXPORT void PALETRIX_CALL FloorRgbToHsv(const RgbColor *in, HsbColor *out)
{
    const int r = in->red, g = in->green, b = in->blue;
    // d is the spread between the largest and smallest channel; it divides the hue, and max
    // divides the saturation.
    const int max = std::max({r, g, b}), min = std::min({r, g, b}), d = max - min;
    out->brightness = static_cast<unsigned short>(max);
    // Greys leave here, which keeps both divisors below from being zero: d for any grey, max for
    // black.
    if (d == 0) {
        out->hue = 0;
        out->saturation = 0;
        return;
    }
    // Integer division truncates: (200, 50, 100) has d = 150, so 255 * 150 / 200 gives 191.
    out->saturation = static_cast<unsigned short>(255 * d / max);
    const int part = max == r ? g - b : max == g ? b - r : r - g;
    // Red's base of 360 keeps the sum positive when blue exceeds green: (200, 50, 100) has part
    // -50, 60 * -50 / 150 is -20, and the hue is 340.
    out->hue = static_cast<unsigned short>((max == r ? 360 : max == g ? 120 : 240) + 60 * part / d);
}

FLOOR_EXPORT void PALETRIX_CALL FloorHsvToRgb(const HsbColor *in, RgbColor *out)
{
    const int sector = in->hue / 60, v = in->brightness;
    // p is the spread, m the smallest channel and f the climb within the sector. Hue 20,
    // saturation 191, brightness 200 give p = 149, m = 51, f = 49, hence (200, 100, 51).
    const int p = v * in->saturation / 255, m = v - p, f = p * (in->hue - sector * 60) / 60;
    // These are sector 0's values. The default case keeps them, so hue 360, in sector 6 with f =
    // 0, comes out as hue 0 does.
    int r = v, g = m + f, b = m;
    switch (sector) {
    case 1: r = v - f; g = v; b = m; break;
    case 2: r = m; g = v; b = m + f; break;
    case 3: r = m; g = v - f; b = v; break;
    case 4: r = m + f; g = m; b = v; break;
    case 5: r = v; g = m; b = v - f; break;
    default: break;
    }
    *out = {static_cast<unsigned char>(r), static_cast<unsigned char>(g), static_cast<unsigned char>(b)};
}

FLOOR_EXPORT void PALETRIX_CALL FloorMatrixForward(const RgbColor *in, YiqColor *out)
{
    const double r = in->red, g = in->green, b = in->blue;
    out->y = r * 0.299 + g * 0.587 + b * 0.114;
    out->i = r * 0.595 - g * 0.274 - b * 0.321;
    out->q = r * 0.211 - g * 0.522 + b * 0.311;
}

namespace {

unsigned char clamp_byte(double v)
{
    // The limits are tested before the cast, because converting an out-of-range double to a byte
    // is undefined. Fractions are cut (254.9 gives 254), and a NaN fails both tests and gives 0.
    return v >= 255.0 ? 255 : v > 0.0 ? static_cast<unsigned char>(v) : 0;
}

} // namespace

FLOOR_EXPORT void PALETRIX_CALL FloorMatrixBack(const YiqColor *in, RgbColor *out)
{
    *out = {clamp_byte(in->y + in->i * 0.9562 + in->q * 0.621),
            clamp_byte(in->y - in->i * 0.2717 - in->q * 0.6485),
            clamp_byte(in->y - in->i * 1.1053 + in->q * 1.702)};
}

FLOOR_EXPORT void PALETRIX_CALL FloorFpatan(const PlanePoint *in, double *angle)
{
    // fpatan takes the arctangent of st(1) over st(0), so u is loaded first and w second, giving
    // atan2(u, w). It pops one value and fstpl the other, leaving the x87 stack as it was.
    __asm__ volatile("fldl %1\n\tfldl %2\n\tfpatan\n\tfstpl %0"
                     : "=m"(*angle)
                     : "m"(in->u), "m"(in->w)
                     : "st", "st(1)");
}

FLOOR_EXPORT void PALETRIX_CALL FloorFsincos(const HsiColor *in, SinCos *out)
{
    // fsincos leaves the cosine on top of the sine, so the first store goes to the cosine and the
    // second to the sine.
    __asm__ volatile("fldl %2\n\tfsincos\n\tfstpl %1\n\tfstpl %0"
                     : "=m"(out->sine), "=m"(out->cosine)
                     : "m"(in->hue)
                     : "st", "st(1)");
}
