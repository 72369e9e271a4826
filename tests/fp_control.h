// Direct access to the calling thread's floating-point control words, for
// tests that set what a host may set and check what the library leaves.
#ifndef PALETRIX_TESTS_FP_CONTROL_H
#define PALETRIX_TESTS_FP_CONTROL_H

#include <cstdint>
#include <string>
#include <vector>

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

inline constexpr std::uint16_t kX87Flags = 0x3F;

// Every control word of the thread, and the x87's exception flags, which
// are the host's data. MXCSR's status flags (bits 0-5) are left out: the
// operations set them.
struct FpControls {
    std::uint16_t x87;
    std::uint32_t sse;
    std::uint16_t x87_flags = 0; // pending; only flags that x87 masks
    bool operator==(const FpControls &) const = default;
};

inline FpControls fp_controls()
{
    std::uint16_t status;
    __asm__ volatile("fnstsw %0" : "=m"(status));
    return {x87_control(), sse_control() & ~0x3Fu, static_cast<std::uint16_t>(status & kX87Flags)};
}

// The x87's flags are set through its environment, after clearing them: a
// flag that the new word unmasks would otherwise be pending.
inline void set_fp_controls(const FpControls &controls)
{
    __asm__ volatile("fnclex");
    if (controls.x87_flags != 0) {
        struct {
            std::uint16_t control, unused_1, status, unused_2;
            std::uint32_t rest[5];
        } environment;
        __asm__ volatile("fnstenv %0" : "=m"(environment));
        // The new word with them: under the old one they could be pending.
        environment.control = controls.x87;
        environment.status = static_cast<std::uint16_t>(environment.status | controls.x87_flags);
        __asm__ volatile("fldenv %0" : : "m"(environment));
    }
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

// Whether a call left the controls as `before` had them. On x86 an x87
// instruction comes first, which traps if the call left an unmasked
// exception pending; the x87 flags set before must still be set (the
// call may add flags that the host masks, as any operation does).
inline bool left_as_it_was(const FpControls &before)
{
#if defined(__x86_64__) || defined(__i386__)
    __asm__ volatile("fwait");
    FpControls after = fp_controls();
    if ((after.x87_flags & before.x87_flags) != before.x87_flags)
        return false;
    after.x87_flags = before.x87_flags;
    return after == before;
#else
    return fp_controls() == before;
#endif
}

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

// Rounding modes as the library numbers them: 0 to nearest, 1 downward,
// 2 upward, 3 toward zero.
inline constexpr std::uint32_t kDownward = 1;

#if defined(__x86_64__) || defined(__i386__)

inline std::uint16_t with_x87_rounding(std::uint32_t x87, std::uint32_t rounding)
{
    return static_cast<std::uint16_t>((x87 & ~0x0C00u) | (rounding << 10));
}

inline std::uint32_t with_sse_rounding(std::uint32_t sse, std::uint32_t rounding)
{
    return (sse & ~0x6000u) | (rounding << 13);
}

// Both units in the mode, x87 at 53 bits, every exception masked, no
// flushing.
inline FpControls defaults(std::uint32_t rounding)
{
    return {with_x87_rounding(0x027F, rounding), with_sse_rounding(0x1F80, rounding)};
}

inline constexpr std::uint32_t kFtz = 0x8000, kDaz = 0x0040;

struct Flush {
    const char *name;
    std::uint32_t sse_bits;
};
inline const Flush kFlushes[] = {{"FTZ", kFtz}, {"DAZ", kDaz}, {"FTZ and DAZ", kFtz | kDaz}};

inline FpControls flushing(const FpControls &base, const Flush &flush) { return {base.x87, base.sse | flush.sse_bits}; }

#elif defined(__aarch64__)

inline FpControls defaults(std::uint32_t rounding)
{
    constexpr std::uint64_t kRMode[4] = {0, 2, 1, 3}; // nearest, down, up, toward zero
    return {kRMode[rounding] << 22};
}

inline constexpr std::uint64_t kFz = std::uint64_t{1} << 24, kDefaultNaN = std::uint64_t{1} << 25;
// IOE, DZE, OFE, UFE, IXE, IDE: no core need trap, but results must not
// depend on one that does.
inline constexpr std::uint64_t kEveryTrap = 0x9F00;

struct Flush {
    const char *name;
    std::uint64_t fpcr_bits;
};
inline const Flush kFlushes[] = {{"FZ", kFz}};

inline FpControls flushing(const FpControls &base, const Flush &flush) { return {base.fpcr | flush.fpcr_bits}; }

#endif

struct Host {
    std::string name;
    FpControls controls;
};

// What hosts set beside their rounding mode, the defaults first.
inline std::vector<Host> hosts_in(std::uint32_t rounding)
{
    const FpControls d = defaults(rounding);
    std::vector<Host> hosts = {{"defaults", d}};
    for (const Flush &flush : kFlushes)
        hosts.push_back({flush.name, flushing(d, flush)});
#if defined(__x86_64__) || defined(__i386__)
    hosts.push_back({"x87 at 24 bits", {static_cast<std::uint16_t>(d.x87 & ~0x0300u), d.sse}});
    hosts.push_back({"x87 at 64 bits", {static_cast<std::uint16_t>(d.x87 | 0x0300u), d.sse}});
    hosts.push_back({"x87 at 64 bits, FTZ and DAZ", {static_cast<std::uint16_t>(d.x87 | 0x0300u), d.sse | kFtz | kDaz}});
    for (std::uint32_t other = 0; other < 4; ++other) {
        if (other == rounding)
            continue;
#  if defined(__i386__)
        // The x87's mode is the caller's; MXCSR's is not.
        hosts.push_back({"MXCSR rounding " + std::to_string(other), {d.x87, with_sse_rounding(d.sse, other)}});
#  else
        hosts.push_back({"x87 rounding " + std::to_string(other), {with_x87_rounding(d.x87, other), d.sse}});
#  endif
    }
    // Only MXCSR's precision exception unmasked, the x87 at its defaults:
    // a call that probes MXCSR without reading it must not raise it.
    hosts.push_back({"MXCSR precision unmasked", {d.x87, d.sse & ~0x1000u}});
    // Pascal and Delphi start with invalid, divide-by-zero and overflow
    // unmasked.
    hosts.push_back({"Pascal's masks", {with_x87_rounding(0x1372, rounding), with_sse_rounding(0x1900, rounding)}});
    hosts.push_back({"every exception unmasked, FTZ and DAZ",
                     {static_cast<std::uint16_t>(d.x87 & ~0x3Fu), (d.sse & ~0x1F80u) | kFtz | kDaz}});
    // Hosts that unmask one x87 exception and hold every other flag: the
    // flags stay theirs.
    const struct {
        const char *name;
        std::uint16_t unmasked;
    } kUnmaskedOne[] = {{"x87 divide by zero unmasked, every other flag pending", 0x04},
                        {"x87 invalid unmasked, every other flag pending", 0x01}};
    for (const auto &host : kUnmaskedOne) {
        const auto masks = static_cast<std::uint16_t>(kX87Flags & ~host.unmasked);
        hosts.push_back({host.name, {static_cast<std::uint16_t>((d.x87 & ~kX87Flags) | masks), d.sse, masks}});
    }
#else
    hosts.push_back({"default NaN", {d.fpcr | kDefaultNaN}});
    hosts.push_back({"FZ and default NaN", {d.fpcr | kFz | kDefaultNaN}});
    hosts.push_back({"every trap enabled", {d.fpcr | kEveryTrap}});
    hosts.push_back({"every trap enabled, FZ", {d.fpcr | kEveryTrap | kFz}});
    hosts.push_back({"every trap enabled, FZ and default NaN", {d.fpcr | kEveryTrap | kFz | kDefaultNaN}});
#endif
    return hosts;
}

#endif
