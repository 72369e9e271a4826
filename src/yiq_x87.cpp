// ClrRgbToYIQ on paletrix.dll, 32-bit and 64-bit x86: src/CMakeLists.txt
// adds this file there, and yiq.cpp's SSE2 path is its fallback (and the
// whole of it elsewhere).
//
// Why: reading MXCSR (stmxcsr) costs more than the whole conversion, the
// x87 control word a fraction of it. Where that word sets 53-bit
// precision, masks the precision exception (the Windows default) and holds
// the caller's rounding mode, the x87 gets the fields SSE2 computes without
// touching MXCSR: at 53 bits each x87 operation rounds as the SSE2 one
// does, no value comes near the exponent limits, and inexact is the only
// exception one can raise.
//
// The product table is not what avoids MXCSR: x87 multiplications at 53
// bits give the same products, and so every field in every mode. It spares
// them: the x87 takes a channel only from memory, as an integer, so each
// call would convert and multiply nine times; with the table it loads nine
// doubles and adds them (multiplying measured slower a call on the 32-bit
// DLL).
//
// What it costs: the table, 3 directions x 3 fields x 3 channels x 256
// doubles, 55,296 bytes of paletrix.dll (paletrix_batch.dll, which neither
// exports nor calls ClrRgbToYIQ, carries none of this file).
#include "paletrix.h"
#include "math/rounding.h"
#include "platform/fp_env.h"
#include "platform/x87_control.h"
#include "record_io.h"
#include "yiq.h"

#if defined(_WIN64)
#  include "platform/cpu_features.h"
#  include <atomic>
#  include <emmintrin.h>
#endif

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace {

using paletrix::Direction;
using paletrix::load_field;
using paletrix::store_field;
using namespace paletrix::yiq;

using paletrix::kX87DoublePrecision;
using paletrix::kX87PrecisionField;
using paletrix::kX87PrecisionMask;
using paletrix::kX87RoundingShift;

#if defined(_WIN64)
// MXCSR's rounding mode without reading MXCSR: SSE4.1's roundpd, in the
// current mode with the precision exception suppressed, rounds 0.75 and
// -0.75; which of the two land on zero spells the mode in the encoding
// MXCSR and the x87 share (nearest 0, down 1, up 2, toward zero 3). No
// exception can arise.
unsigned sse_rounding_mode()
{
    __m128d probe = _mm_set_pd(-0.75, 0.75);
    __asm__ volatile("roundpd $12, %0, %0" : "+x"(probe));
    return static_cast<unsigned>(_mm_movemask_pd(_mm_cmpeq_pd(probe, _mm_setzero_pd())));
}

// Whether SSE4.1 may be used (platform/cpu_features.h), copied here by the
// path off the usual one, so that the first call takes that path: the
// usual path reads this file's own copy in one load, where the shared set,
// another file's, takes a second through its reference.
std::atomic<bool> with_sse41{false};
#endif

// Whether the x87 adds as SSE2 does in the caller's rounding mode, given as
// the x87 encodes it: on the 32-bit DLL the caller's mode is the x87's own;
// on the 64-bit DLL it is MXCSR's, which the x87's must match.
bool x87_adds_as_doubles(std::uint16_t control, unsigned mode)
{
    const bool x87_ready = (control & (kX87PrecisionField | kX87PrecisionMask | paletrix::kX87RoundingField)) ==
                           (kX87DoublePrecision | kX87PrecisionMask | mode << kX87RoundingShift);
#if defined(_WIN64)
    return x87_ready && with_sse41.load(std::memory_order_relaxed) && sse_rounding_mode() == mode;
#else
    return x87_ready;
#endif
}

// Every product channel x coefficient, rounded once in one direction. A
// product has at most 8 + 53 bits, so it is exact in 64-bit integers and
// rounds there; the result is rebuilt from its bits, which no compiler
// setting can change.
constexpr double rounded_product(std::uint64_t channel, double coefficient, Direction direction)
{
    constexpr int kFractionBits = 52, kExponentBias = 1023;
    const auto bits = std::bit_cast<std::uint64_t>(coefficient); // positive and normal
    const std::uint64_t significand = (bits & ((std::uint64_t{1} << kFractionBits) - 1)) |
                                      std::uint64_t{1} << kFractionBits;
    const int exponent = static_cast<int>(bits >> kFractionBits) - kExponentBias - kFractionBits;
    const std::uint64_t product = channel * significand;
    int dropped_bits = 0;
    while (product >> dropped_bits >> (kFractionBits + 1) != 0)
        ++dropped_bits;
    const std::uint64_t kept = product >> dropped_bits;
    const std::uint64_t dropped = product - (kept << dropped_bits);
    const std::uint64_t half = dropped_bits == 0 ? 1 : std::uint64_t{1} << (dropped_bits - 1);
    const int against_half = dropped < half ? -1 : dropped > half ? 1 : 0;
    const bool away = paletrix::rounds_up(direction, (kept & 1) != 0, against_half, dropped == 0);
    // kept + away <= 2^53 converts exactly; the power of two scales exactly.
    const double scale = std::bit_cast<double>(
        static_cast<std::uint64_t>(exponent + dropped_bits + kExponentBias) << kFractionBits);
    return static_cast<double>(kept + away) * scale;
}

using ProductsOfChannel = std::array<double, 256>;

struct FieldProducts {
    ProductsOfChannel red, green, blue;
};

struct Products {
    FieldProducts luma, in_phase, quadrature;
};

constexpr FieldProducts field_products(double red, double green, double blue, Direction direction)
{
    FieldProducts products{};
    for (std::size_t channel = 0; channel < products.red.size(); ++channel) {
        products.red[channel] = rounded_product(channel, red, direction);
        products.green[channel] = rounded_product(channel, green, direction);
        products.blue[channel] = rounded_product(channel, blue, direction);
    }
    return products;
}

// One set per direction a mode takes a magnitude; toward zero is downward,
// every product being at least zero.
constexpr auto kProducts = [] {
    std::array<Products, 3> sets{};
    for (const Direction direction : {Direction::kToNearest, Direction::kDown, Direction::kUp})
        sets[static_cast<std::size_t>(direction)] = {
            field_products(kLumaRed, kLumaGreen, kLumaBlue, direction),
            field_products(kInPhaseRed, kInPhaseGreen, kInPhaseBlue, direction),
            field_products(kQuadratureRed, kQuadratureGreen, kQuadratureBlue, direction)};
    return sets;
}();

constexpr unsigned kNearestMode = static_cast<unsigned>(paletrix::Rounding::kToNearest);

// The set of the x87's rounding control; toward zero is downward, as above.
const Products &products_of_mode(unsigned mode)
{
    return kProducts[static_cast<std::size_t>(paletrix::direction_of(static_cast<paletrix::Rounding>(mode), false))];
}

struct Channels {
    std::uint8_t red, green, blue;
};

using Wide = long double; // the x87's registers; its precision control makes them doubles

template <typename Field>
double field_on_x87(const FieldProducts &products, const Channels &channels, Field field)
{
    return static_cast<double>(field(Wide{products.red[channels.red]}, Wide{products.green[channels.green]},
                                     Wide{products.blue[channels.blue]}));
}

// For an input outside y and i (the SSE2 path keeps the rest).
[[gnu::always_inline]] inline void fields_on_x87(const RgbColor *rgb, YiqColor *yiq, const Products &products)
{
    const Channels channels = {load_field<std::uint8_t>(rgb, offsetof(RgbColor, red)),
                               load_field<std::uint8_t>(rgb, offsetof(RgbColor, green)),
                               load_field<std::uint8_t>(rgb, offsetof(RgbColor, blue))};
    // The barriers keep each field its own x87 store: merged into one
    // 16-byte store, y and i would pass through the stack and SSE.
    store_field(yiq, offsetof(YiqColor, y), field_on_x87(products.luma, channels, luma_of<Wide>));
    __asm__ volatile("" : : : "memory");
    store_field(yiq, offsetof(YiqColor, i), field_on_x87(products.in_phase, channels, in_phase_of<Wide>));
    __asm__ volatile("" : : : "memory");
    store_field(yiq, offsetof(YiqColor, q), field_on_x87(products.quadrature, channels, quadrature_of<Wide>));
}

// For the callers the usual path does not serve: another rounding mode,
// another x87 control word, records that overlap, a first call.
[[gnu::noinline]] void fields_off_nearest(const RgbColor *rgb, YiqColor *yiq, std::uint16_t control)
{
#if defined(_WIN64)
    with_sse41.store(paletrix::cpu::has(paletrix::cpu::kSse41), std::memory_order_relaxed);
#endif
    const unsigned mode = (control >> kX87RoundingShift) & 3u;
    if (x87_adds_as_doubles(control, mode) && input_outside_y_and_i(rgb, yiq))
        return fields_on_x87(rgb, yiq, products_of_mode(mode));
    rgb_to_yiq_in_computing_state(rgb, yiq);
}

} // namespace

extern "C" void PALETRIX_CALL ClrRgbToYIQ(const RgbColor *rgb, YiqColor *yiq)
{
    // To nearest, the hosts' usual mode, inline and from a constant address.
    const std::uint16_t control = paletrix::x87_control();
    if (__builtin_expect(x87_adds_as_doubles(control, kNearestMode), 1) && input_outside_y_and_i(rgb, yiq))
        return fields_on_x87(rgb, yiq, kProducts[static_cast<std::size_t>(Direction::kToNearest)]);
    fields_off_nearest(rgb, yiq, control);
}
