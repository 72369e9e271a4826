// The calling thread's floating-point control state: the rounding mode it
// asks for, and the state every conversion computes under.
//
// A conversion computes in the caller's rounding mode with every exception
// masked and subnormals kept (no FTZ/DAZ on x86, no FZ on AArch64), so that
// a host's traps or flush settings never stop a call or change a result.
// enter_computing_state() reads the caller's control word once and loads
// that state only where the caller's differs (a host at the defaults pays
// no control-register write); leave_computing_state() puts the caller's
// back. On i686 the x87 is part of it: the 32-bit ABI returns doubles on
// its stack, and GCC converts 64-bit integers there, so its exceptions are
// masked too. The caller's pending x87 flags are its data: a caller that
// unmasks an x87 exception gets back the flags it had, with those the call
// raised only where its own word masks them (none then traps later); a
// caller with every exception masked pays nothing for this.
//
// Both writes clobber memory: every record field is loaded after entering
// and stored before leaving, so the operations on them stay inside; an
// operation on constants alone takes an operand through at_run_time() to
// stay inside too.
//
// The library's own transcendentals take the Rounding as an argument and
// round in integer arithmetic, so nothing else of the environment reaches
// their results.
#ifndef PALETRIX_FP_ENV_H
#define PALETRIX_FP_ENV_H

#include "math/rounding.h"

#include <cstdint>

#if defined(__i386__)
#  include "platform/x87_control.h"
#endif

namespace paletrix {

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

// MXCSR bits 13-14 and x87 bits 10-11 encode the mode as Rounding does.
constexpr unsigned kMxcsrRoundingShift = 13, kX87RoundingShift = 10;
constexpr ControlWord kRoundingField = ControlWord{3} << kMxcsrRoundingShift;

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
constexpr ControlWord kRoundingField = kRModeField;

#  define PALETRIX_FP_REGISTER "w"

#elif defined(__wasm__)

// WebAssembly rounds to nearest, its floating point never traps, and it
// has no control state: no word to read, none to load (the build leaves
// out -frounding-math, which has nothing to keep apart there).
using ControlWord = std::uint32_t;

inline ControlWord control_word() { return 0; }

inline void load_control_word(ControlWord) {}

// No mode field: every call is already to nearest.
constexpr ControlWord kRoundingField = 0;

#  define PALETRIX_FP_REGISTER "r"

#else
#  error "no floating-point control state for this target"
#endif

// The caller's words, and what the call computes under.
struct FpState {
    ControlWord caller, computing;
#if defined(__i386__)
    std::uint16_t caller_x87, computing_x87;
    std::uint16_t caller_x87_status; // read only where computing_x87 differs
#endif
};

// The caller's rounding mode: on i686 the x87's (the 32-bit thread's
// floating-point unit), whatever MXCSR holds; on x86-64 MXCSR's; on AArch64
// FPCR's.
inline Rounding caller_rounding(const FpState &state)
{
#if defined(__i386__)
    return static_cast<Rounding>((state.caller_x87 >> kX87RoundingShift) & 3u);
#elif defined(__x86_64__)
    return static_cast<Rounding>((state.caller >> kMxcsrRoundingShift) & 3u);
#elif defined(__wasm__)
    static_cast<void>(state);
    return Rounding::kToNearest;
#else
    constexpr Rounding kByRMode[4] = {Rounding::kToNearest, Rounding::kUpward, Rounding::kDownward,
                                      Rounding::kTowardZero};
    return kByRMode[(state.caller & kRModeField) >> 22];
#endif
}

inline FpState enter_computing_state()
{
    FpState state;
    state.caller = control_word();
#if defined(__i386__)
    state.caller_x87 = x87_control();
    state.computing_x87 = static_cast<std::uint16_t>(state.caller_x87 | 0x3Fu); // every exception masked
    if (state.computing_x87 != state.caller_x87) {
        state.caller_x87_status = x87_status();
        set_x87_control(state.computing_x87);
    }
#endif
#if defined(__x86_64__) || defined(__i386__)
    // The caller's mode, all six exceptions masked (bits 7-12), DAZ (6) and
    // FTZ (15) off. The status flags (0-5) are the caller's, so that they
    // alone never cost a write.
    state.computing = (state.caller & 0x3Fu) | 0x1F80u |
                      (static_cast<ControlWord>(caller_rounding(state)) << kMxcsrRoundingShift);
#elif defined(__wasm__)
    state.computing = state.caller;
#else
    // The caller's mode and every other field zero: no trap enabled, no FZ,
    // no default NaN, no alternate behaviours.
    state.computing = state.caller & kRModeField;
#endif
    if (state.computing != state.caller)
        load_control_word(state.computing);
    return state;
}

inline void leave_computing_state(const FpState &state)
{
    if (state.computing != state.caller)
        load_control_word(state.caller);
#if defined(__i386__)
    // A flag raised under the masks would be pending under the caller's:
    // the caller's own flags come back, and of the call's those it masks.
    if (state.computing_x87 != state.caller_x87)
        restore_x87(state.caller_x87, state.caller_x87_status);
#endif
}

// The double-double fast paths compute to nearest whatever the caller's
// mode: the call's own state with the rounding field cleared (nearest on
// every target), loaded only where the caller asked for another mode.
inline void enter_nearest(const FpState &state)
{
    if ((state.computing & kRoundingField) != 0)
        load_control_word(state.computing & ~kRoundingField);
}

inline void leave_nearest(const FpState &state)
{
    if ((state.computing & kRoundingField) != 0)
        load_control_word(state.computing);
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
