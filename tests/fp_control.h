// Direct access to the calling thread's x87 control word and MXCSR, for
// tests that set what a host may set and check what the library leaves.
#ifndef PALETRIX_TESTS_FP_CONTROL_H
#define PALETRIX_TESTS_FP_CONTROL_H

#include <cstdint>

inline std::uint16_t x87_control()
{
    std::uint16_t control;
    __asm__ volatile("fnstcw %0" : "=m"(control));
    return control;
}

inline void set_x87_control(std::uint16_t control) { __asm__ volatile("fldcw %0" : : "m"(control)); }

inline std::uint32_t sse_control()
{
    std::uint32_t control;
    __asm__ volatile("stmxcsr %0" : "=m"(control));
    return control;
}

inline void set_sse_control(std::uint32_t control) { __asm__ volatile("ldmxcsr %0" : : "m"(control)); }

// Both units' control settings, saved on construction and put back on
// destruction.
class SavedFpControl {
public:
    SavedFpControl() : x87_(x87_control()), sse_(sse_control()) {}
    ~SavedFpControl()
    {
        set_x87_control(x87_);
        set_sse_control(sse_);
    }
    SavedFpControl(const SavedFpControl &) = delete;
    SavedFpControl &operator=(const SavedFpControl &) = delete;

private:
    std::uint16_t x87_;
    std::uint32_t sse_;
};

#endif
