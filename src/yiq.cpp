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

#if defined(__i386__) || defined(_WIN64)
#  include "x87_control.h"
#endif
#if defined(_WIN64)
#  include <atomic>
#  include <cpuid.h>
#  include <emmintrin.h>
#endif

#include <array>
#include <cstddef>
#include <cstdint>

namespace {

using paletrix::ChannelToByte;
using paletrix::ChannelValues;
using paletrix::load_channels;
using paletrix::load_field;
using paletrix::store_field;

// The forward map's coefficients, as decimal literals.
constexpr double kLumaRed = 0.299, kLumaGreen = 0.587, kLumaBlue = 0.114;
constexpr double kInPhaseRed = 0.595, kInPhaseGreen = 0.274, kInPhaseBlue = 0.321;
constexpr double kQuadratureRed = 0.211, kQuadratureGreen = 0.522, kQuadratureBlue = 0.311;

// The fields as scalar expressions, grouped as the map is written, for
// doubles and for the x87's registers.
template <typename Real>
Real luma(Real red, Real green, Real blue)
{
    return (red * Real{kLumaRed} + blue * Real{kLumaBlue}) + green * Real{kLumaGreen};
}

template <typename Real>
Real in_phase(Real red, Real green, Real blue)
{
    return (red * Real{kInPhaseRed} - green * Real{kInPhaseGreen}) - blue * Real{kInPhaseBlue};
}

template <typename Real>
Real quadrature(Real red, Real green, Real blue)
{
    return (red * Real{kQuadratureRed} - green * Real{kQuadratureGreen}) + blue * Real{kQuadratureBlue};
}

double quadrature(const ChannelValues &c) { return quadrature(c.red, c.green, c.blue); }

// y and i side by side in one vector of two doubles: each lane is the same
// IEEE operations as luma() and in_phase(), where i adds the negated
// products (negation is exact in every rounding mode, and x + (-p) is
// x - p).
using DoublePair = double __attribute__((vector_size(16)));

DoublePair luma_and_in_phase(const ChannelValues &c)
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
[[gnu::cold, gnu::noinline]] void fields_in_turn(const RgbColor *rgb, YiqColor *yiq)
{
    store_field(yiq, offsetof(YiqColor, y), luma_and_in_phase(load_channels(rgb))[0]);
    store_field(yiq, offsetof(YiqColor, i), luma_and_in_phase(load_channels(rgb))[1]);
    store_field(yiq, offsetof(YiqColor, q), quadrature(load_channels(rgb)));
}

#if defined(__i386__) || defined(_WIN64)
#  define PALETRIX_YIQ_ON_X87 1
// The DLLs' fast path. Reading MXCSR (stmxcsr) costs more than the whole
// conversion, while the x87 control word is cheap to read. Where that word
// sets 53-bit precision, masks the precision exception (the Windows
// default) and holds the caller's rounding mode, the x87 computes the same
// fields as SSE2 without touching MXCSR: at 53 bits each x87 operation
// rounds as the SSE2 one does, no value comes near the exponent limits,
// and inexact is the only exception these operations can raise.
using paletrix::kX87DoublePrecision;
using paletrix::kX87PrecisionField;
using paletrix::kX87PrecisionMask;

#  if defined(__i386__)
// The 32-bit DLL's rounding mode is the x87's own.
bool x87_computes_as_doubles(std::uint16_t control)
{
    return (control & (kX87PrecisionField | kX87PrecisionMask)) == (kX87DoublePrecision | kX87PrecisionMask);
}
#  else
// MXCSR's rounding mode without reading MXCSR: SSE4.1's roundpd, in the
// current mode with the precision exception suppressed, rounds 0.75 and
// -0.75; which of the two land on zero spells the mode in the encoding
// MXCSR and the x87 share (nearest 0, down 1, up 2, toward zero 3). No
// exception can arise.
std::uint16_t sse_rounding_mode()
{
    __m128d probe = _mm_set_pd(-0.75, 0.75);
    __asm__ volatile("roundpd $12, %0, %0" : "+x"(probe));
    return static_cast<std::uint16_t>(_mm_movemask_pd(_mm_cmpeq_pd(probe, _mm_setzero_pd())));
}

bool cpu_has_sse41()
{
    // 0 not yet asked, 1 no, 2 yes: constant-initialised, and a race only
    // asks twice.
    static std::atomic<int> known{0};
    int answer = known.load(std::memory_order_relaxed);
    if (answer == 0) {
        unsigned eax, ebx, ecx, edx;
        answer = __get_cpuid(1, &eax, &ebx, &ecx, &edx) && (ecx & bit_SSE4_1) ? 2 : 1;
        known.store(answer, std::memory_order_relaxed);
    }
    return answer == 2;
}

// The 64-bit DLL's rounding mode is MXCSR's, which the x87's must match.
bool x87_computes_as_doubles(std::uint16_t control)
{
    return cpu_has_sse41() &&
           (control & (kX87PrecisionField | kX87PrecisionMask | paletrix::kX87RoundingField)) ==
               (kX87DoublePrecision | kX87PrecisionMask | sse_rounding_mode() << paletrix::kX87RoundingShift);
}
#  endif

// Each channel's value as a double, loaded straight onto the x87: a byte
// converted through an integer load would first pass through the stack.
constexpr auto kChannelValues = [] {
    std::array<double, 256> values{};
    for (std::size_t channel = 0; channel < values.size(); ++channel)
        values[channel] = static_cast<double>(channel);
    return values;
}();

[[gnu::noinline]] void fields_on_x87(const RgbColor *rgb, YiqColor *yiq)
{
    using Wide = long double; // the x87's registers; its precision control makes them doubles
    const Wide red = kChannelValues[load_field<std::uint8_t>(rgb, offsetof(RgbColor, red))];
    const Wide green = kChannelValues[load_field<std::uint8_t>(rgb, offsetof(RgbColor, green))];
    const Wide blue = kChannelValues[load_field<std::uint8_t>(rgb, offsetof(RgbColor, blue))];
    // The barriers keep each field's store its own x87 store: merged into
    // one 16-byte store, y and i would pass through the stack and SSE.
    store_field(yiq, offsetof(YiqColor, y), static_cast<double>(luma(red, green, blue)));
    __asm__ volatile("" : : : "memory");
    store_field(yiq, offsetof(YiqColor, i), static_cast<double>(in_phase(red, green, blue)));
    __asm__ volatile("" : : : "memory");
    store_field(yiq, offsetof(YiqColor, q), static_cast<double>(quadrature(red, green, blue)));
}
#endif

// The conversion in SSE2 under the computing state.
[[gnu::noinline]] void fields_in_sse2(const RgbColor *rgb, YiqColor *yiq)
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

} // namespace

extern "C" void PALETRIX_CALL ClrRgbToYIQ(const RgbColor *rgb, YiqColor *yiq)
{
#if defined(PALETRIX_YIQ_ON_X87)
    if (x87_computes_as_doubles(paletrix::x87_control()) && paletrix::records_apart(rgb, yiq))
        return fields_on_x87(rgb, yiq);
#endif
    fields_in_sse2(rgb, yiq);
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
