// atan2, sine and cosine with the x87's 64-bit significand, shared by both
// builds so that the DLL and the native library give the same bits: the C
// runtimes' long double functions differ between them in the last bit.
//
// Each helper runs its x87 code under the caller's SSE rounding mode (the
// one every other operation of the library follows, read once per call by
// the caller of the helper), and restores the caller's control word before
// it returns. Outside that window the library computes in SSE2 only.
#ifndef PALETRIX_X87_MATH_H
#define PALETRIX_X87_MATH_H

#include <cstdint>

namespace paletrix {

inline std::uint16_t x87_control()
{
    std::uint16_t control;
    __asm__ volatile("fnstcw %0" : "=m"(control));
    return control;
}

inline void set_x87_control(std::uint16_t control) { __asm__ volatile("fldcw %0" : : "m"(control)); }

// The caller's rounding mode, as MXCSR holds it; the x87 control word uses
// the same two-bit encoding.
enum class Rounding : std::uint32_t { kToNearest = 0, kDownward = 1, kUpward = 2, kTowardZero = 3 };

inline Rounding sse_rounding()
{
    std::uint32_t mxcsr;
    __asm__ volatile("stmxcsr %0" : "=m"(mxcsr));
    return static_cast<Rounding>((mxcsr >> 13) & 3u);
}

// The caller's x87 control word with the given rounding mode.
inline std::uint16_t with_rounding(std::uint16_t control, Rounding rounding)
{
    return static_cast<std::uint16_t>((control & ~0x0C00u) | (static_cast<std::uint32_t>(rounding) << 10));
}

// 53-bit precision control, so that a product is rounded once, to a double
// significand.
inline std::uint16_t with_double_precision(std::uint16_t control)
{
    return static_cast<std::uint16_t>((control & ~0x0300u) | 0x0200u);
}

// Runs the x87 code of one helper under `wanted`, loading the control word
// only where it differs from the caller's (fldcw is the costly part). The
// asm statements are volatile, so they keep their order.
template <typename X87Code>
inline void with_x87_control(std::uint16_t caller, std::uint16_t wanted, X87Code code)
{
    if (wanted != caller)
        set_x87_control(wanted);
    code();
    if (wanted != caller)
        set_x87_control(caller);
}

// atan2(u, w) of two doubles not both zero: fpatan's 64-bit result, rounded
// once to double in the given mode. The precision control does not affect
// fpatan.
inline double x87_atan2(double u, double w, Rounding rounding)
{
    const std::uint16_t caller = x87_control();
    double angle;
    with_x87_control(caller, with_rounding(caller, rounding), [&] {
        __asm__ volatile(
            "fldl %[u]\n\t"
            "fldl %[w]\n\t"
            "fpatan\n\t"
            "fstpl %[angle]"
            : [angle] "=m"(angle)
            : [u] "m"(u), [w] "m"(w)
            : "st", "st(1)");
    });
    return angle;
}

// sin(angle) * scale and cos(angle) * scale, each product of the 64-bit
// sine or cosine and the double scale rounded once to double in the given
// mode.  The angle must be finite with a magnitude below 2^63, where
// fsincos works.
inline void x87_scaled_sincos(double angle, double scale, Rounding rounding, double &scaled_sin,
                              double &scaled_cos)
{
    const std::uint16_t caller = x87_control();
    with_x87_control(caller, with_double_precision(with_rounding(caller, rounding)), [&] {
        __asm__ volatile(
            "fldl %[angle]\n\t"
            "fsincos\n\t" // st0 = cos, st1 = sin
            "fmull %[scale]\n\t"
            "fstpl %[cos]\n\t"
            "fmull %[scale]\n\t"
            "fstpl %[sin]"
            : [sin] "=m"(scaled_sin), [cos] "=m"(scaled_cos)
            : [angle] "m"(angle), [scale] "m"(scale)
            : "st", "st(1)");
    });
}

} // namespace paletrix

#endif
