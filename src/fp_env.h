// The calling thread's floating-point control state: the rounding mode it
// asks for, and the state every conversion computes under.
//
// A conversion computes in the caller's rounding mode with every exception
// masked and subnormals kept (no FTZ/DAZ on x86, no FZ on AArch64), so that
// a host's traps or flush settings never stop a call or change a result.
// enter_computing_state() loads that state only where the caller's differs
// (a host at the defaults pays no control-register write), and
// leave_computing_state() puts the caller's back. Both writes clobber memory:
// every record field is loaded after entering and stored before leaving, so
// the operations on them stay inside; an operation on constants alone takes
// an operand through at_run_time() to stay inside too.
//
// The library's own transcendentals take the Rounding as an argument and
// round in integer arithmetic, so nothing else of the environment reaches
// their results.
#ifndef PALETRIX_FP_ENV_H
#define PALETRIX_FP_ENV_H

#include <cstdint>

namespace paletrix {

enum class Rounding : std::uint32_t { kToNearest, kDownward, kUpward, kTowardZero };

#if defined(__x86_64__) || defined(__i386__)

// The conversions compute in SSE2, so MXCSR is the state they load.
using ControlWord = std::uint32_t;

inline ControlWord control_word()
{
    ControlWord mxcsr;
    __asm__ volatile("stmxcsr %0" : "=m"(mxcsr));
    return mxcsr;
}

inline void load_control_word(ControlWord mxcsr) { __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr) : "memory"); }

// MXCSR and the x87 control word encode the mode alike: 0 nearest, 1 down,
// 2 up, 3 toward zero (MXCSR bits 13-14, x87 bits 10-11).
constexpr ControlWord kMxcsrRoundingShift = 13;

#  if defined(__i386__)
// The x87 is the 32-bit thread's floating-point unit: its rounding field is
// the caller's mode, whatever MXCSR holds. fnstcw does not wait, so a
// pending exception of the caller's stays the caller's.
inline Rounding caller_rounding()
{
    std::uint16_t x87;
    __asm__ volatile("fnstcw %0" : "=m"(x87));
    return static_cast<Rounding>((x87 >> 10) & 3u);
}

inline ControlWord rounding_field(ControlWord)
{
    return static_cast<ControlWord>(caller_rounding()) << kMxcsrRoundingShift;
}
#  else
inline ControlWord rounding_field(ControlWord mxcsr) { return mxcsr & (3u << kMxcsrRoundingShift); }

inline Rounding caller_rounding()
{
    return static_cast<Rounding>(rounding_field(control_word()) >> kMxcsrRoundingShift);
}
#  endif

// The caller's mode, all six exceptions masked (bits 7-12), DAZ (6) and FTZ
// (15) off. The status flags (0-5) are the caller's, so that they alone
// never cost a write.
inline ControlWord computing_word(ControlWord caller) { return (caller & 0x3Fu) | 0x1F80u | rounding_field(caller); }

#  define PALETRIX_FP_REGISTER "x"

#elif defined(__aarch64__)

using ControlWord = std::uint64_t; // FPCR

inline ControlWord control_word()
{
    ControlWord fpcr;
    __asm__ volatile("mrs %0, fpcr" : "=r"(fpcr));
    return fpcr;
}

inline void load_control_word(ControlWord fpcr) { __asm__ volatile("msr fpcr, %0" : : "r"(fpcr) : "memory"); }

// FPCR bits 22-23: 0 nearest, 1 up, 2 down, 3 toward zero.
constexpr ControlWord kRModeField = ControlWord{3} << 22;

inline Rounding caller_rounding()
{
    constexpr Rounding kByRMode[4] = {Rounding::kToNearest, Rounding::kUpward, Rounding::kDownward,
                                      Rounding::kTowardZero};
    return kByRMode[(control_word() & kRModeField) >> 22];
}

// The caller's mode and every other field zero: no trap enabled, no FZ, no
// default NaN, no alternate behaviours.
inline ControlWord computing_word(ControlWord caller) { return caller & kRModeField; }

#  define PALETRIX_FP_REGISTER "w"

#else
#  error "no floating-point control state for this target"
#endif

// What leave_computing_state() needs: the caller's word and whether it was
// replaced.
struct FpState {
    ControlWord caller, computing;
};

inline FpState enter_computing_state()
{
    const ControlWord caller = control_word();
    const FpState state = {caller, computing_word(caller)};
    if (state.computing != caller)
        load_control_word(state.computing);
    return state;
}

inline void leave_computing_state(FpState state)
{
    if (state.computing != state.caller)
        load_control_word(state.caller);
}

// `value`, unknown to the compiler until after the state is entered (the
// asm is ordered after the write through its memory clobber), so that an
// operation on it cannot be folded or moved ahead of the write.
inline double at_run_time(double value)
{
    __asm__ volatile("" : "+" PALETRIX_FP_REGISTER(value) : : "memory");
    return value;
}

#undef PALETRIX_FP_REGISTER

} // namespace paletrix

#endif
