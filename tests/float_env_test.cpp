// The floating-point environment a host may run the library in. Results
// depend on the caller's rounding mode alone, as the target keeps it (the
// x87's on the 32-bit DLL, MXCSR's on x86-64, FPCR's on AArch64): not on the
// other unit's mode, the x87 precision, unmasked exceptions or flushing of
// subnormals. Every call leaves the control words as it found them and, on
// x86, no x87 exception pending.
#include "conversions.h"
#include "fp_control.h"
#include "library_under_test.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Rounding modes as the library numbers them: 0 to nearest, 1 downward,
// 2 upward, 3 toward zero.
constexpr std::uint32_t kDownward = 1;

#if defined(__x86_64__) || defined(__i386__)

std::uint16_t with_x87_rounding(std::uint32_t x87, std::uint32_t rounding)
{
    return static_cast<std::uint16_t>((x87 & ~0x0C00u) | (rounding << 10));
}

std::uint32_t with_sse_rounding(std::uint32_t sse, std::uint32_t rounding)
{
    return (sse & ~0x6000u) | (rounding << 13);
}

// Both units in the mode, x87 at 53 bits, every exception masked, no
// flushing.
FpControls defaults(std::uint32_t rounding)
{
    return {with_x87_rounding(0x027F, rounding), with_sse_rounding(0x1F80, rounding)};
}

constexpr std::uint32_t kFtz = 0x8000, kDaz = 0x0040;

struct Flush {
    const char *name;
    std::uint32_t sse_bits;
};
const Flush kFlushes[] = {{"FTZ", kFtz}, {"DAZ", kDaz}, {"FTZ and DAZ", kFtz | kDaz}};

FpControls flushing(const FpControls &base, const Flush &flush) { return {base.x87, base.sse | flush.sse_bits}; }

#elif defined(__aarch64__)

FpControls defaults(std::uint32_t rounding)
{
    constexpr std::uint64_t kRMode[4] = {0, 2, 1, 3}; // nearest, down, up, toward zero
    return {kRMode[rounding] << 22};
}

constexpr std::uint64_t kFz = std::uint64_t{1} << 24, kDefaultNaN = std::uint64_t{1} << 25;
// IOE, DZE, OFE, UFE, IXE, IDE: no core need trap, but results must not
// depend on one that does.
constexpr std::uint64_t kEveryTrap = 0x9F00;

struct Flush {
    const char *name;
    std::uint64_t fpcr_bits;
};
const Flush kFlushes[] = {{"FZ", kFz}};

FpControls flushing(const FpControls &base, const Flush &flush) { return {base.fpcr | flush.fpcr_bits}; }

#endif

struct Host {
    std::string name;
    FpControls controls;
};

// What hosts set beside their rounding mode.
std::vector<Host> hosts_in(std::uint32_t rounding)
{
    const FpControls d = defaults(rounding);
    std::vector<Host> hosts = {{"defaults", d}};
    for (const Flush &flush : kFlushes)
        hosts.push_back({flush.name, flushing(d, flush)});
#if defined(__x86_64__) || defined(__i386__)
    hosts.push_back({"x87 at 24 bits", {static_cast<std::uint16_t>(d.x87 & ~0x0300u), d.sse}});
    hosts.push_back({"x87 at 64 bits", {static_cast<std::uint16_t>(d.x87 | 0x0300u), d.sse}});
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
#else
    hosts.push_back({"default NaN", {d.fpcr | kDefaultNaN}});
    hosts.push_back({"every trap enabled", {d.fpcr | kEveryTrap}});
    hosts.push_back({"every trap enabled, FZ and default NaN", {d.fpcr | kEveryTrap | kFz | kDefaultNaN}});
#endif
    return hosts;
}

struct RunResult {
    std::uint64_t digest = 0xCBF29CE484222325u;
    int control_changed = 0;
};

// Every sample input of every function (the specials included: NaNs quiet
// and signalling, infinities, DBL_MAX, subnormals) under the given
// controls; counts the calls after which the controls differ from before
// (as the processor keeps them: cores without FP traps ignore their
// enables). On x86 an x87 instruction follows each call, which traps if the
// call left an unmasked exception pending.
RunResult run_all(const FpControls &controls)
{
    const SavedFpControls saved;
    RunResult result;
    for (const Conversion &f : conversions()) {
        for (const Bytes &input : f.inputs) {
            unsigned char out[32] = {};
            set_fp_controls(controls);
            const FpControls before = fp_controls();
            f.call(input.data(), out);
#if defined(__x86_64__) || defined(__i386__)
            __asm__ volatile("fwait");
#endif
            result.control_changed += !(fp_controls() == before);
            for (std::size_t k = 0; k < f.out_size; ++k)
                result.digest = (result.digest ^ out[k]) * 0x100000001B3u;
        }
    }
    return result;
}

TEST(FloatEnvironment, TheCallersRoundingModeDecidesAndNothingElseMatters)
{
    std::uint64_t by_rounding[4];
    for (std::uint32_t rounding = 0; rounding < 4; ++rounding) {
        const std::vector<Host> hosts = hosts_in(rounding);
        by_rounding[rounding] = run_all(hosts.front().controls).digest;
        for (const Host &host : hosts) {
            SCOPED_TRACE(::testing::Message() << "rounding " << rounding << ", " << host.name);
            const RunResult run = run_all(host.controls);
            EXPECT_EQ(run.control_changed, 0);
            EXPECT_EQ(run.digest, by_rounding[rounding]);
        }
    }
    // Each rounding mode gives results of its own.
    for (std::uint32_t a = 0; a < 4; ++a)
        for (std::uint32_t b = a + 1; b < 4; ++b)
            EXPECT_NE(by_rounding[a], by_rounding[b]) << "modes " << a << " and " << b;
}

// A host that flushes subnormals still gets the IEEE results: under
// downward rounding a subnormal term decides a channel.
TEST(FloatEnvironment, FlushingHostsGetIeeeResults)
{
    const YiqColor yiq = {1.0, 1e-310, 0.0};
    const HsiColor hsi = {0.0, 1e-310, 1.0};
    for (const Flush &flush : kFlushes) {
        SCOPED_TRACE(flush.name);
        RgbColor from_yiq, from_hsi;
        {
            const SavedFpControls saved;
            set_fp_controls(flushing(defaults(kDownward), flush));
            paletrix().yiq_to_rgb(&yiq, &from_yiq);
            paletrix().hsi_to_rgb(&hsi, &from_hsi);
        }
        EXPECT_EQ(from_record(from_yiq), (Rgb{1, 0, 0}));
        EXPECT_EQ(from_record(from_hsi), (Rgb{1, 1, 0}));
    }
}

} // namespace
