// RGB <-> HSI: the colour's two components u (towards red) and w (from blue
// towards green) in the plane across the grey diagonal, as polar angle and
// radius.
//
// ClrRgbToHSI
//   stores intensity, then reads the channels again for hue and saturation
//   grey (u = w = 0)     -> hue NaN 0xFFF8000000000000, saturation +0.0
//   u zero, w > 0        -> hue +0.0 (also for u = -0.0)
//   u zero, w < 0        -> hue +-pi, with the sign of u
// ClrHSIToRgb
//   hue 32767.0 or NaN   -> grey of intensity; saturation is not read
//   |hue| >= 2^63, +-inf -> sine and cosine NaN -> (0, 0, 0)
//   hue +-0.0            -> sine is hue itself, cosine 1.0
//   NaNs and infinities propagate; ChannelToByte limits each channel
#include "paletrix.h"
#include "channel_to_byte.h"
#include "record_io.h"
#include "platform/fp_env.h"
#include "math/atan2_fast.h"
#include "math/sincos_fast.h"
#include "math/transcendental.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

using paletrix::ChannelToByte;
using paletrix::ChannelValues;
using paletrix::load_channels;
using paletrix::load_field;
using paletrix::Rounding;
using paletrix::store_field;

// Sign set, quiet, payload zero.
constexpr double kGreyHue = std::bit_cast<double>(std::uint64_t{0xFFF8000000000000});
// From here up the sine and cosine are NaN.
constexpr double kLargestReducibleAngle = 9223372036854775808.0; // 2^63
constexpr double kNoHue = HUE_UNDEFINED;

struct Roots {
    double of6, of2;
};

// sqrt(6.0) and sqrt(2.0) in the caller's rounding mode. Under round to
// nearest they are these constants, which spares two square roots on the
// path of every call.
Roots square_roots(Rounding rounding)
{
    if (rounding == Rounding::kToNearest)
        return {2.449489742783178, 1.4142135623730951};
    return {std::sqrt(paletrix::at_run_time(6.0)), std::sqrt(paletrix::at_run_time(2.0))};
}

double hue_of(double u, double w, const paletrix::FpState &fp, Rounding rounding)
{
    if (u == 0.0) {
        if (w == 0.0)
            return kGreyHue;
        if (w > 0.0)
            return 0.0;
    }
    // The double-double approximation to nearest; its operations stay
    // between the switches, taking u and w from after the first and giving
    // hi and lo before the second.
    paletrix::enter_nearest(fp);
    const paletrix::dd::DoubleDouble approximation =
        paletrix::atan2_fast::approximate(paletrix::at_run_time(u), paletrix::at_run_time(w));
    const paletrix::dd::DoubleDouble angle = {paletrix::at_run_time(approximation.hi),
                                              paletrix::at_run_time(approximation.lo)};
    paletrix::leave_nearest(fp);
    return paletrix::atan2_fast::hue_from(angle, u, w, rounding);
}

} // namespace

extern "C" void PALETRIX_CALL ClrRgbToHSI(const RgbColor *rgb, HsiColor *hsi)
{
    const paletrix::FpState fp = paletrix::enter_computing_state();
    const Rounding rounding = paletrix::caller_rounding(fp);
    ChannelValues c = load_channels(rgb);
    store_field(hsi, offsetof(HsiColor, intensity), ((c.blue + c.red) + c.green) / 3.0);

    // The second reading shows only where the records overlap.
    if (!paletrix::records_apart(rgb, hsi))
        c = load_channels(rgb);
    const Roots root = square_roots(rounding);
    const double u = ((c.red * 2.0 - c.green) - c.blue) / root.of6;
    const double w = (c.green - c.blue) / root.of2;
    // In the caller's mode: done before the hue's switch to nearest.
    const double saturation = paletrix::at_run_time(std::sqrt(u * u + w * w));
    store_field(hsi, offsetof(HsiColor, hue), hue_of(u, w, fp, rounding));
    store_field(hsi, offsetof(HsiColor, saturation), saturation);
    paletrix::leave_computing_state(fp);
}

extern "C" void PALETRIX_CALL ClrHSIToRgb(const HsiColor *hsi, RgbColor *rgb)
{
    const paletrix::FpState fp = paletrix::enter_computing_state();
    const Rounding rounding = paletrix::caller_rounding(fp);
    const double hue = load_field<double>(hsi, offsetof(HsiColor, hue));
    double u = 0.0, w = 0.0;
    if (hue != kNoHue && !std::isnan(hue)) {
        const double saturation = load_field<double>(hsi, offsetof(HsiColor, saturation));
        if (hue == 0.0) {
            // sin(+-0) = +-0 and cos(0) = 1, exactly.
            u = hue * saturation;
            w = saturation;
        } else if (std::abs(hue) < kLargestReducibleAngle) { // mingw's i686 fabs is x87 asm
            const paletrix::sincos_fast::Plane plane =
                paletrix::sincos_fast::scaled_sine_and_cosine(hue, saturation, fp, rounding);
            u = plane.u;
            w = plane.w;
        } else {
            u = w = std::numeric_limits<double>::quiet_NaN();
        }
    }
    const double intensity = load_field<double>(hsi, offsetof(HsiColor, intensity));

    const Roots root = square_roots(rounding);
    const double red = ((u * 2.0) / root.of6) + intensity;
    const double green = ((w / root.of2) - (u / root.of6)) + intensity;
    const double blue = ((-(u / root.of6)) - (w / root.of2)) + intensity;

    store_field(rgb, offsetof(RgbColor, red), ChannelToByte(red));
    store_field(rgb, offsetof(RgbColor, green), ChannelToByte(green));
    store_field(rgb, offsetof(RgbColor, blue), ChannelToByte(blue));
    paletrix::leave_computing_state(fp);
}
