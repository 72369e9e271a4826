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
