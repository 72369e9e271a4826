// YIQ both ways W records at a time (two, in SSE2, AVX or NEON: four in
// AVX2's 256-bit vectors measured slower), each lane of a vector of
// doubles one record, through the same templates as the scalar code
// (yiq.h): every lane performs the scalar
// operations in their order and rounds in the caller's mode as the scalar
// ones do (MXCSR on x86, FPCR on AArch64; the computing state has entered
// it). The last records go through the scalar code. Inlined into each
// kernel's loop, which gives it that kernel's instruction set.
#ifndef PALETRIX_BATCH_YIQ_LANES_H
#define PALETRIX_BATCH_YIQ_LANES_H

#include "paletrix.h"

#include "batch/hsb_lanes.h"

#include "yiq.h"

#include <cstddef>
#include <cstdint>

namespace paletrix::batch::yiq_lanes {

static_assert(sizeof(YiqColor) == 3 * sizeof(double));

#define PALETRIX_LANES [[gnu::always_inline]] inline

// W records' fields, as loaded or stored: three vectors of W doubles in the
// records' order, to or from a vector of each field.
template <int W>
struct Lanes;

template <>
struct Lanes<2> {
    typedef double Real __attribute__((vector_size(16)));
    typedef std::int32_t Int __attribute__((vector_size(8)));

    // y0 i0 | q0 y1 | i1 q1
    PALETRIX_LANES static void interleave(Real y, Real i, Real q, Real out[3])
    {
        out[0] = __builtin_shufflevector(y, i, 0, 2);
        out[1] = __builtin_shufflevector(q, y, 0, 3);
        out[2] = __builtin_shufflevector(i, q, 1, 3);
    }

    PALETRIX_LANES static void deinterleave(const Real in[3], Real &y, Real &i, Real &q)
    {
        y = __builtin_shufflevector(in[0], in[1], 0, 3);
        i = __builtin_shufflevector(in[0], in[2], 1, 2);
        q = __builtin_shufflevector(in[1], in[2], 0, 3);
    }
};

// Each lane reads one byte past its record: the caller keeps one more
// record after the W.
template <int W>
PALETRIX_LANES void rgb_to_yiq(const RgbColor *rgb, YiqColor *yiq)
{
    using Real = typename Lanes<W>::Real;
    using Int = typename Lanes<W>::Int;
    Int words;
    for (int k = 0; k < W; ++k)
        words[k] = static_cast<std::int32_t>(hsb_lanes::load<std::uint32_t>(
            reinterpret_cast<const unsigned char *>(rgb + k)));
    const Real red = __builtin_convertvector(words & 0xFF, Real);
    const Real green = __builtin_convertvector((words >> 8) & 0xFF, Real);
    const Real blue = __builtin_convertvector((words >> 16) & 0xFF, Real);
    Real out[3];
    Lanes<W>::interleave(yiq::luma_of(red * yiq::kLumaRed, green * yiq::kLumaGreen, blue * yiq::kLumaBlue),
                         yiq::in_phase_of(red * yiq::kInPhaseRed, green * yiq::kInPhaseGreen,
                                          blue * yiq::kInPhaseBlue),
                         yiq::quadrature_of(red * yiq::kQuadratureRed, green * yiq::kQuadratureGreen,
                                            blue * yiq::kQuadratureBlue),
                         out);
    // A vector at a time, so that no copy passes through the stack.
    for (int k = 0; k < 3; ++k)
        __builtin_memcpy(reinterpret_cast<unsigned char *>(yiq) + static_cast<std::size_t>(k) * sizeof(Real), &out[k], sizeof(Real));
}

// ChannelToByte lane by lane: 0 for NaN and from 0 down, 255 from 255 up,
// else truncated (in the forms of x86's maxpd and minpd).
template <int W>
PALETRIX_LANES typename Lanes<W>::Int channel_bytes(typename Lanes<W>::Real v)
{
    using Real = typename Lanes<W>::Real;
    const Real top = Real{} + 255.0, zero = Real{};
    const Real above_zero = v > zero ? v : zero;
    return __builtin_convertvector(above_zero < top ? above_zero : top, typename Lanes<W>::Int);
}

// Each lane writes one byte past its record: the caller keeps one more
// record after the W.
template <int W>
PALETRIX_LANES void yiq_to_rgb(const YiqColor *yiq, RgbColor *rgb)
{
    using Real = typename Lanes<W>::Real;
    Real in[3], y, i, q;
    for (int k = 0; k < 3; ++k)
        __builtin_memcpy(&in[k], reinterpret_cast<const unsigned char *>(yiq) + static_cast<std::size_t>(k) * sizeof(Real), sizeof(Real));
    Lanes<W>::deinterleave(in, y, i, q);
    const typename Lanes<W>::Int channels = channel_bytes<W>(yiq::red_of(y, i, q)) |
                                            channel_bytes<W>(yiq::green_of(y, i, q)) << 8 |
                                            channel_bytes<W>(yiq::blue_of(y, i, q)) << 16;
    for (int k = 0; k < W; ++k)
        hsb_lanes::store(reinterpret_cast<unsigned char *>(rgb + k), static_cast<std::uint32_t>(channels[k]));
}

#undef PALETRIX_LANES

template <int W>
[[gnu::always_inline]] inline void rgb_to_yiq_loop(const RgbColor *rgb, YiqColor *yiq, std::size_t count)
{
    std::size_t k = 0;
    for (; k + W < count; k += W)
        rgb_to_yiq<W>(rgb + k, yiq + k);
    for (; k < count; ++k)
        yiq::rgb_to_yiq(rgb + k, yiq + k);
}

template <int W>
[[gnu::always_inline]] inline void yiq_to_rgb_loop(const YiqColor *yiq, RgbColor *rgb, std::size_t count)
{
    std::size_t k = 0;
    for (; k + W < count; k += W)
        yiq_to_rgb<W>(yiq + k, rgb + k);
    for (; k < count; ++k)
        yiq::yiq_to_rgb(yiq + k, rgb + k);
}

} // namespace paletrix::batch::yiq_lanes

#endif
