// RGB <-> YIQ: two fixed 3x3 maps in double precision, each product rounded
// before it is added, grouped exactly as written.
//
// ClrRgbToYIQ
//   reads the channels afresh for each of y, i, q, after storing the one
//   before: an output that overlaps the input behaves accordingly
//   white -> i = q = -2^-46, not 0; black -> +0.0 everywhere
// ClrYIQToRgb
//   NaN in any field               -> (0, 0, 0)
//   cancelling infinities          -> that channel NaN -> 0
//   intermediates beyond DBL_MAX   -> infinity at once (plain double
//                                     arithmetic, see docs/abi.md)
#include "paletrix.h"
#include "channel_to_byte.h"
#include "fp_env.h"
#include "record_io.h"

#include <cstdint>

namespace {

using paletrix::ChannelToByte;
using paletrix::ChannelValues;
using paletrix::load_channels;
using paletrix::load_field;
using paletrix::store_field;

// y and i side by side in one vector of two doubles: each lane is the same
// IEEE operations as the scalar expressions
//   y = (red * 0.299 + blue * 0.114) + green * 0.587
//   i = (red * 0.595 - green * 0.274) - blue * 0.321
// where i adds the negated products (negation is exact in every rounding
// mode, and x + (-p) is x - p).
using DoublePair = double __attribute__((vector_size(16)));

DoublePair luma_and_in_phase(const ChannelValues &c)
{
    const DoublePair sign = {1.0, -1.0};
    const DoublePair first = DoublePair{c.red, c.red} * DoublePair{0.299, 0.595};
    const DoublePair second = (DoublePair{c.blue, c.green} * DoublePair{0.114, 0.274}) * sign;
    const DoublePair third = (DoublePair{c.green, c.blue} * DoublePair{0.587, 0.321}) * sign;
    return (first + second) + third;
}

double quadrature(const ChannelValues &c) { return (c.red * 0.211 - c.green * 0.522) + c.blue * 0.311; }

// Each field from the channels as they are after the field before it is
// stored: what an input inside y or i sees. Out of line, so that its
// registers do not weigh on the usual path.
[[gnu::cold, gnu::noinline]] void fields_in_turn(const RgbColor *rgb, YiqColor *yiq)
{
    store_field(yiq, offsetof(YiqColor, y), luma_and_in_phase(load_channels(rgb))[0]);
    store_field(yiq, offsetof(YiqColor, i), luma_and_in_phase(load_channels(rgb))[1]);
    store_field(yiq, offsetof(YiqColor, q), quadrature(load_channels(rgb)));
}

} // namespace

extern "C" void PALETRIX_CALL ClrRgbToYIQ(const RgbColor *rgb, YiqColor *yiq)
{
    const paletrix::FpState fp = paletrix::enter_computing_state();
    // Where the input lies outside y and i, as every allowed placement
    // has it, storing them cannot change the channels: one reading serves
    // all three fields, and y and i go out in one store.
    if (!paletrix::records_apart(rgb, yiq, offsetof(YiqColor, q))) {
        fields_in_turn(rgb, yiq);
        paletrix::leave_computing_state(fp);
        return;
    }
    const ChannelValues c = load_channels(rgb);
    store_field(yiq, offsetof(YiqColor, y), luma_and_in_phase(c));
    store_field(yiq, offsetof(YiqColor, q), quadrature(c));
    paletrix::leave_computing_state(fp);
}

extern "C" void PALETRIX_CALL ClrYIQToRgb(const YiqColor *yiq, RgbColor *rgb)
{
    const paletrix::FpState fp = paletrix::enter_computing_state();
    const double y = load_field<double>(yiq, offsetof(YiqColor, y));
    const double i = load_field<double>(yiq, offsetof(YiqColor, i));
    const double q = load_field<double>(yiq, offsetof(YiqColor, q));

    const double red = (i * 0.9562 + q * 0.621) + y;
    const double green = (y - i * 0.2717) - q * 0.6485;
    const double blue = (y - i * 1.1053) + q * 1.702;

    store_field(rgb, offsetof(RgbColor, red), ChannelToByte(red));
    store_field(rgb, offsetof(RgbColor, green), ChannelToByte(green));
    store_field(rgb, offsetof(RgbColor, blue), ChannelToByte(blue));
    paletrix::leave_computing_state(fp);
}
