// The calling thread's rounding mode, as each target keeps it. Every
// conversion follows it; the library's own transcendentals take it as an
// argument and round in integer arithmetic, so nothing else of the
// floating-point environment reaches their results.
#ifndef PALETRIX_FP_ENV_H
#define PALETRIX_FP_ENV_H

#include <cstdint>

namespace paletrix {

enum class Rounding : std::uint32_t { kToNearest, kDownward, kUpward, kTowardZero };

#if defined(__x86_64__) || defined(__i386__)

// MXCSR bits 13-14: 0 nearest, 1 down, 2 up, 3 toward zero.
inline Rounding caller_rounding()
{
    std::uint32_t mxcsr;
    __asm__ volatile("stmxcsr %0" : "=m"(mxcsr));
    return static_cast<Rounding>((mxcsr >> 13) & 3u);
}

#elif defined(__aarch64__)

// FPCR bits 22-23: 0 nearest, 1 up, 2 down, 3 toward zero.
inline Rounding caller_rounding()
{
    std::uint64_t fpcr;
    __asm__ volatile("mrs %0, fpcr" : "=r"(fpcr));
    constexpr Rounding kByRMode[4] = {Rounding::kToNearest, Rounding::kUpward, Rounding::kDownward,
                                      Rounding::kTowardZero};
    return kByRMode[(fpcr >> 22) & 3u];
}

#else
#error "no rounding-mode reader for this target"
#endif

} // namespace paletrix

#endif
