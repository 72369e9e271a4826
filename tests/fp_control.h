// Direct access to the calling thread's floating-point control words, for
// tests that set what a host may set and check what the library leaves.
#ifndef PALETRIX_TESTS_FP_CONTROL_H
#define PALETRIX_TESTS_FP_CONTROL_H

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)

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

// Every control word of the thread. MXCSR's status flags (bits 0-5) are
// left out: the operations set them.
struct FpControls {
    std::uint16_t x87;
    std::uint32_t sse;
    bool operator==(const FpControls &) const = default;
};

inline FpControls fp_controls() { return {x87_control(), sse_control() & ~0x3Fu}; }

// The x87's exception flags are cleared first: a flag that the new word
// unmasks would otherwise be pending.
inline void set_fp_controls(const FpControls &controls)
{
    __asm__ volatile("fnclex");
    set_x87_control(controls.x87);
    set_sse_control(controls.sse);
}

#elif defined(__aarch64__)

struct FpControls {
    std::uint64_t fpcr;
    bool operator==(const FpControls &) const = default;
};

inline FpControls fp_controls()
{
    std::uint64_t fpcr;
    __asm__ volatile("mrs %0, fpcr" : "=r"(fpcr));
    return {fpcr};
}

inline void set_fp_controls(const FpControls &controls)
{
    __asm__ volatile("msr fpcr, %0" : : "r"(controls.fpcr));
}

#else
#  error "no floating-point control access for this target"
#endif

// The thread's control words, saved on construction and put back on
// destruction.
class SavedFpControls {
public:
    SavedFpControls() : saved_(fp_controls()) {}
    ~SavedFpControls() { set_fp_controls(saved_); }
    SavedFpControls(const SavedFpControls &) = delete;
    SavedFpControls &operator=(const SavedFpControls &) = delete;

private:
    FpControls saved_;
};

#endif
