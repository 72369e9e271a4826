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

// i and q side by side in one SSE2 register: each lane is the same IEEE
// operations as the scalar expressions
//   i = (red * 0.595 - green * 0.274) - blue * 0.321
//   q = (red * 0.211 - green * 0.522) + blue * 0.311
// where q's last step subtracts the negated product (negation is exact, in
// every rounding mode, and x - (-p) is x + p).
using DoublePair = double __attribute__((vector_size(16)));

DoublePair chrominance(const ChannelValues &c)
{
    const DoublePair red = {c.red, c.red}, green = {c.green, c.green}, blue = {c.blue, c.blue};
    const DoublePair sign_of_blue_term = {1.0, -1.0};
    const DoublePair first = red * DoublePair{0.595, 0.211} - green * DoublePair{0.274, 0.522};
    return first - (blue * DoublePair{0.321, 0.311}) * sign_of_blue_term;
}

} // namespace

extern "C" void PALETRIX_CALL ClrRgbToYIQ(const RgbColor *rgb, YiqColor *yiq)
{
    const paletrix::FpState fp = paletrix::enter_computing_state();
    // Reading the channels afresh only shows where the records overlap;
    // apart, the first reading serves all three fields.
    const bool apart = paletrix::records_apart(rgb, yiq);
    ChannelValues c = load_channels(rgb);
    store_field(yiq, offsetof(YiqColor, y), (c.red * 0.299 + c.blue * 0.114) + c.green * 0.587);
    if (!apart)
        c = load_channels(rgb);
    DoublePair iq = chrominance(c);
    store_field(yiq, offsetof(YiqColor, i), iq[0]);
    if (!apart)
        iq = chrominance(load_channels(rgb));
    store_field(yiq, offsetof(YiqColor, q), iq[1]);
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
