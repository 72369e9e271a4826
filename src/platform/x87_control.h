// The x87 control word: the DLL's start-up sets its precision, and on i686
// the conversions mask its exceptions while they run (fp_env.h). fnstcw
// does not wait, so a pending exception of the caller's never traps here;
// a load clobbers memory, as fp_env.h's MXCSR load does.
#ifndef PALETRIX_X87_CONTROL_H
#define PALETRIX_X87_CONTROL_H

#include <cstdint>

namespace paletrix {

inline std::uint16_t x87_control()
{
    std::uint16_t control;
    __asm__ volatile("fnstcw %0" : "=m"(control));
    return control;
}

inline void set_x87_control(std::uint16_t control) { __asm__ volatile("fldcw %0" : : "m"(control) : "memory"); }

inline std::uint16_t x87_status()
{
    std::uint16_t status;
    __asm__ volatile("fnstsw %0" : "=m"(status));
    return status;
}

// The exception flags (bits 0-5, each masked by the control word's bit of
// the same place), the stack fault and the summary bits (6, 7 and 15).
constexpr std::uint16_t kX87ExceptionFlags = 0x003F, kX87ExceptionState = 0x80FF;

// Loads `control` and, in the status word, the caller's exception state
// of `caller_status` with the flags raised since that `control` masks;
// the stack top and condition codes stay as they are. fnstenv and fldenv
// neither wait nor trap, and nothing of the x87's registers changes
// between them.
inline void restore_x87(std::uint16_t control, std::uint16_t caller_status)
{
    struct Environment { // the 32-bit protected-mode layout, 28 bytes
        std::uint16_t control, unused_1, status, unused_2;
        std::uint32_t tags_and_pointers[5];
    } environment;
    __asm__ volatile("fnstenv %0" : "=m"(environment));
    const auto raised_and_masked = static_cast<std::uint16_t>(environment.status & control & kX87ExceptionFlags);
    environment.status = static_cast<std::uint16_t>((environment.status & ~kX87ExceptionState) |
                                                    (caller_status & kX87ExceptionState) | raised_and_masked);
    environment.control = control;
    __asm__ volatile("fldenv %0" : : "m"(environment) : "memory");
}

// Fields of the control word.
constexpr std::uint16_t kX87PrecisionField = 0x0300, kX87DoublePrecision = 0x0200, kX87PrecisionMask = 0x0020,
                        kX87RoundingField = 0x0C00;

// 53-bit precision control.
inline std::uint16_t with_double_precision(std::uint16_t control)
{
    return static_cast<std::uint16_t>((control & ~kX87PrecisionField) | kX87DoublePrecision);
}

} // namespace paletrix

#endif
