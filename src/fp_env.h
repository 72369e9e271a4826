// The calling thread's floating-point control state: the rounding mode it
// asks for, and the state every conversion computes under.
//
// A conversion computes in the caller's rounding mode with every exception
// masked and subnormals kept (no FTZ/DAZ on x86, no FZ on AArch64), so that
// a host's traps or flush settings never stop a call or change a result.
// enter_computing_state() loads that state only where the caller's differs
// (a host at the defaults pays no control-register write), and
// leave_computing_state() puts the caller's back. On i686 the x87 is part
// of it: the 32-bit ABI returns doubles on its stack, and GCC converts
// 64-bit integers there, so its exceptions are masked too, and the flags
// the call raised are cleared before the caller's masks return. Both writes clobber memory:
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

#if defined(__i386__)
#  include "x87_control.h"
#endif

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

// The caller's mode in MXCSR's field, all six exceptions masked (bits
// 7-12), DAZ (6) and FTZ (15) off. The status flags (0-5) are the caller's,
// so that they alone never cost a write.
inline ControlWord computing_word(ControlWord caller, ControlWord rounding_field)
{
    return (caller & 0x3Fu) | 0x1F80u | rounding_field;
}

#  if defined(__i386__)
// The x87 is the 32-bit thread's floating-point unit: its rounding field is
// the caller's mode, whatever MXCSR holds.
inline Rounding caller_rounding() { return static_cast<Rounding>((x87_control() >> 10) & 3u); }
#  else
inline Rounding caller_rounding() { return static_cast<Rounding>((control_word() >> kMxcsrRoundingShift) & 3u); }
#  endif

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

// What leave_computing_state() needs: the caller's words and whether they
// were replaced.
struct FpState {
    ControlWord caller, computing;
#if defined(__i386__)
    std::uint16_t caller_x87, computing_x87;
#endif
};

inline FpState enter_computing_state()
{
    FpState state;
    state.caller = control_word();
#if defined(__i386__)
    state.caller_x87 = x87_control();
    state.computing_x87 = static_cast<std::uint16_t>(state.caller_x87 | 0x3Fu); // every exception masked
    if (state.computing_x87 != state.caller_x87)
        set_x87_control(state.computing_x87);
    state.computing = computing_word(state.caller, (state.caller_x87 & 0x0C00u) << (kMxcsrRoundingShift - 10));
#elif defined(__x86_64__)
    state.computing = computing_word(state.caller, state.caller & (3u << kMxcsrRoundingShift));
#else
    state.computing = computing_word(state.caller);
#endif
    if (state.computing != state.caller)
        load_control_word(state.computing);
    return state;
}

inline void leave_computing_state(FpState state)
{
    if (state.computing != state.caller)
        load_control_word(state.caller);
#if defined(__i386__)
    // A flag raised under the masks would be pending under the caller's.
    if (state.computing_x87 != state.caller_x87) {
        __asm__ volatile("fnclex" : : : "memory");
        set_x87_control(state.caller_x87);
    }
#endif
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
