// atan2, sine and cosine with the x87's 64-bit significand, shared by both
// builds so that the DLL and the native library give the same bits: the C
// runtimes' long double functions differ between them in the last bit.
//
// Each helper runs its x87 code under the caller's SSE rounding mode (the
// one every other operation of the library follows) and a 53-bit precision
// control, and restores the caller's control word before it returns.
// Outside that window the library computes in SSE2 only.
#ifndef PALETRIX_X87_MATH_H
#define PALETRIX_X87_MATH_H

#include <cstdint>

namespace paletrix {

// Control word for the x87 code: the caller's masks, 53-bit precision (so
// that a product is rounded once, to a double significand) and the
// rounding mode of MXCSR (same two-bit encoding, bits 13-14 there, 10-11
// here).
inline std::uint16_t x87_control_for_call(std::uint16_t caller)
{
    std::uint32_t mxcsr;
    __asm__ volatile("stmxcsr %0" : "=m"(mxcsr));
    const std::uint32_t rounding = (mxcsr >> 13) & 3u;
    const std::uint32_t precision53 = 2u;
    return static_cast<std::uint16_t>((caller & ~0x0F00u) | (rounding << 10) | (precision53 << 8));
}

inline std::uint16_t x87_control()
{
    std::uint16_t control;
    __asm__ volatile("fnstcw %0" : "=m"(control));
    return control;
}

// atan2(u, w) of two doubles not both zero: fpatan's 64-bit result, rounded
// once to double.
inline double x87_atan2(double u, double w)
{
    const std::uint16_t caller = x87_control();
    const std::uint16_t wanted = x87_control_for_call(caller);
    double angle;
    __asm__ volatile(
        "fldcw %[wanted]\n\t"
        "fldl %[u]\n\t"
        "fldl %[w]\n\t"
        "fpatan\n\t"
        "fstpl %[angle]\n\t"
        "fldcw %[caller]"
        : [angle] "=m"(angle)
        : [u] "m"(u), [w] "m"(w), [wanted] "m"(wanted), [caller] "m"(caller)
        : "st", "st(1)");
    return angle;
}

// sin(angle) * scale and cos(angle) * scale, each product of the 64-bit
// sine or cosine and the double scale rounded once to double.  The angle
// must be finite with a magnitude below 2^63, where fsincos works.
inline void x87_scaled_sincos(double angle, double scale, double &scaled_sin, double &scaled_cos)
{
    const std::uint16_t caller = x87_control();
    const std::uint16_t wanted = x87_control_for_call(caller);
    __asm__ volatile(
        "fldcw %[wanted]\n\t"
        "fldl %[angle]\n\t"
        "fsincos\n\t"          // st0 = cos, st1 = sin
        "fmull %[scale]\n\t"
        "fstpl %[cos]\n\t"
        "fmull %[scale]\n\t"
        "fstpl %[sin]\n\t"
        "fldcw %[caller]"
        : [sin] "=m"(scaled_sin), [cos] "=m"(scaled_cos)
        : [angle] "m"(angle), [scale] "m"(scale), [wanted] "m"(wanted), [caller] "m"(caller)
        : "st", "st(1)");
}

} // namespace paletrix

#endif
