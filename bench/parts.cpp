// The library's own transcendentals alone, in the floor library, for the
// rows that show what they cost inside ClrRgbToHSI and ClrHSIToRgb: the
// 64-bit atan2 rounded to double (the fast path and its test, the exact
// rounding where it cannot decide), and the 64-bit sine and cosine times the
// saturation, each product rounded once, by the integer paths alone and by
// the double-double path in front of them (what ClrHSIToRgb calls). Round
// to nearest, as a default host has it.
#include "math/atan2_fast.h"
#include "floors.h"
#include "math/sincos_fast.h"
#include "math/transcendental.h"

#include <cmath>

#if defined(_WIN32)
#  define PART_EXPORT __declspec(dllexport)
#else
#  define PART_EXPORT __attribute__((visibility("default")))
#endif

namespace {

constexpr paletrix::Rounding kNearest = paletrix::Rounding::kToNearest;

} // namespace

PART_EXPORT void PALETRIX_CALL PartAtan2(const PlanePoint *in, double *angle)
{
    if (in->u == 0.0 && in->w >= 0.0) { // a grey, or hue 0: no atan2
        *angle = 0.0;
        return;
    }
    *angle = paletrix::atan2_fast::hue_from(paletrix::atan2_fast::approximate(in->u, in->w), in->u, in->w, kNearest);
}

PART_EXPORT void PALETRIX_CALL PartScaledSinCos(const HsiColor *in, SinCos *out)
{
    if (in->hue == 0.0) { // the greys' angle here: no sine or cosine
        *out = {0.0, in->saturation};
        return;
    }
    const paletrix::SinCos s = paletrix::sincos_64(in->hue, kNearest);
    *out = {paletrix::scaled_to_double(s.sin, in->saturation, kNearest),
            paletrix::scaled_to_double(s.cos, in->saturation, kNearest)};
}

PART_EXPORT void PALETRIX_CALL PartFastScaledSinCos(const HsiColor *in, SinCos *out)
{
    if (in->hue == 0.0) {
        *out = {0.0, in->saturation};
        return;
    }
    const paletrix::FpState nearest = {}; // no switch to make
    const paletrix::sincos_fast::Plane p =
        paletrix::sincos_fast::scaled_sine_and_cosine(in->hue, in->saturation, nearest, kNearest);
    *out = {p.u, p.w};
}
