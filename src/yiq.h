// RGB <-> YIQ in SSE2 (or AArch64's scalar doubles): the per-record code
// that ClrRgbToYIQ and ClrYIQToRgb run under the computing state
// (fp_env.h), which the batch kernels run under theirs. The caller has
// entered it.
#ifndef PALETRIX_YIQ_H
#define PALETRIX_YIQ_H

#include "paletrix.h"
#include "channel_to_byte.h"
#include "record_io.h"

#include <cstddef>

namespace paletrix::yiq {

// The forward map's coefficients, as decimal literals.
constexpr double kLumaRed = 0.299, kLumaGreen = 0.587, kLumaBlue = 0.114;
constexpr double kInPhaseRed = 0.595, kInPhaseGreen = 0.274, kInPhaseBlue = 0.321;
constexpr double kQuadratureRed = 0.211, kQuadratureGreen = 0.522, kQuadratureBlue = 0.311;

// The fields as sums of their three products, grouped as the map is
// written: for doubles, for the x87's registers and for vectors of doubles
// (inlined, so that a vector kernel's functions keep their own instruction set).
template <typename Real>
[[gnu::always_inline]] inline Real luma_of(Real red_product, Real green_product, Real blue_product)
{
    return (red_product + blue_product) + green_product;
}

template <typename Real>
[[gnu::always_inline]] inline Real in_phase_of(Real red_product, Real green_product, Real blue_product)
{
    return (red_product - green_product) - blue_product;
}

template <typename Real>
[[gnu::always_inline]] inline Real quadrature_of(Real red_product, Real green_product, Real blue_product)
{
    return (red_product - green_product) + blue_product;
}

inline double quadrature(const ChannelValues &c)
{
    return quadrature_of(c.red * kQuadratureRed, c.green * kQuadratureGreen, c.blue * kQuadratureBlue);
}

// Where the input lies outside y and i, as every allowed placement has it,
// storing them cannot change the channels: one reading serves all three
// fields.
inline bool input_outside_y_and_i(const RgbColor *rgb, const YiqColor *yiq)
{
    return paletrix::records_apart(rgb, yiq, offsetof(YiqColor, q));
}

// y and i side by side in one vector of two doubles: each lane is the same
// IEEE operations as luma_of() and in_phase_of(), where i adds the negated
// products (negation is exact in every rounding mode, and x + (-p) is
// x - p).
using DoublePair = double __attribute__((vector_size(16)));

inline DoublePair luma_and_in_phase(const ChannelValues &c)
{
    const DoublePair sign = {1.0, -1.0};
    const DoublePair first = DoublePair{c.red, c.red} * DoublePair{kLumaRed, kInPhaseRed};
    const DoublePair second = (DoublePair{c.blue, c.green} * DoublePair{kLumaBlue, kInPhaseGreen}) * sign;
    const DoublePair third = (DoublePair{c.green, c.blue} * DoublePair{kLumaGreen, kInPhaseBlue}) * sign;
    return (first + second) + third;
}

// Each field from the channels as they are after the field before it is
// stored: what an input inside y or i sees. Out of line, so that its
// registers do not weigh on the usual path.
[[gnu::cold, gnu::noinline]] inline void fields_in_turn(const RgbColor *rgb, YiqColor *yiq)
{
    store_field(yiq, offsetof(YiqColor, y), luma_and_in_phase(load_channels(rgb))[0]);
    store_field(yiq, offsetof(YiqColor, i), luma_and_in_phase(load_channels(rgb))[1]);
    store_field(yiq, offsetof(YiqColor, q), quadrature(load_channels(rgb)));
}

// ClrRgbToYIQ of one record; apart, y and i go out in one store.
inline void rgb_to_yiq(const RgbColor *rgb, YiqColor *yiq)
{
    if (!input_outside_y_and_i(rgb, yiq)) {
        fields_in_turn(rgb, yiq);
        return;
    }
    const ChannelValues c = load_channels(rgb);
    store_field(yiq, offsetof(YiqColor, y), luma_and_in_phase(c));
    store_field(yiq, offsetof(YiqColor, q), quadrature(c));
}

// The same, entering and leaving the computing state itself (yiq.cpp):
// ClrRgbToYIQ, or on the DLLs its fallback (yiq_x87.cpp).
void rgb_to_yiq_in_computing_state(const RgbColor *rgb, YiqColor *yiq);

// The channels before their bytes, for doubles and for vectors of them
// (each lane the same operations).
template <typename Real>
[[gnu::always_inline]] inline Real red_of(Real y, Real i, Real q)
{
    return (i * 0.9562 + q * 0.621) + y;
}

template <typename Real>
[[gnu::always_inline]] inline Real green_of(Real y, Real i, Real q)
{
    return (y - i * 0.2717) - q * 0.6485;
}

template <typename Real>
[[gnu::always_inline]] inline Real blue_of(Real y, Real i, Real q)
{
    return (y - i * 1.1053) + q * 1.702;
}

// ClrYIQToRgb of one record.
inline void yiq_to_rgb(const YiqColor *yiq, RgbColor *rgb)
{
    const double y = load_field<double>(yiq, offsetof(YiqColor, y));
    const double i = load_field<double>(yiq, offsetof(YiqColor, i));
    const double q = load_field<double>(yiq, offsetof(YiqColor, q));

    store_field(rgb, offsetof(RgbColor, red), ChannelToByte(red_of(y, i, q)));
    store_field(rgb, offsetof(RgbColor, green), ChannelToByte(green_of(y, i, q)));
    store_field(rgb, offsetof(RgbColor, blue), ChannelToByte(blue_of(y, i, q)));
}

} // namespace paletrix::yiq

#endif
