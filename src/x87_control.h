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

// 53-bit precision control.
inline std::uint16_t with_double_precision(std::uint16_t control)
{
    return static_cast<std::uint16_t>((control & ~0x0300u) | 0x0200u);
}

} // namespace paletrix

#endif
