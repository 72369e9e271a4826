// The floating-point environment a host may run the library in: every
// rounding mode, every x87 precision control, the x87 and SSE rounding
// modes set apart. The library leaves both control words as it found them,
// the precision control never changes a result, and the SSE rounding mode
// alone decides how results round.
#include "conversions.h"
#include "fp_control.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>

namespace {

constexpr std::uint16_t kX87Precision[] = {0x0000, 0x0200, 0x0300}; // 24, 53, 64 bits
constexpr const char *kPrecisionName[] = {"24-bit", "53-bit", "64-bit"};

std::uint16_t x87_word(std::uint16_t base, std::uint16_t precision, std::uint32_t rounding)
{
    return static_cast<std::uint16_t>((base & ~0x0F00u) | precision | (rounding << 10));
}

std::uint32_t sse_word(std::uint32_t base, std::uint32_t rounding)
{
    return (base & ~0x6000u) | (rounding << 13);
}

struct RunResult {
    std::uint64_t digest = 0xCBF29CE484222325u;
    int control_changed = 0;
};

// Every sample input of every function, under the control words in force;
// counts the calls after which either word differs from before.
RunResult run_all(std::uint16_t x87, std::uint32_t sse)
{
    RunResult result;
    for (const Conversion &f : conversions()) {
        for (const Bytes &input : f.inputs) {
            unsigned char out[32] = {};
            set_x87_control(x87);
            set_sse_control(sse);
            f.call(input.data(), out);
            const std::uint16_t x87_after = x87_control();
            const std::uint32_t sse_after = sse_control();
            // MXCSR bits 0-5 are status flags, which the operations set.
            result.control_changed += x87_after != x87 || (sse_after & ~0x3Fu) != (sse & ~0x3Fu);
            for (std::size_t k = 0; k < f.out_size; ++k)
                result.digest = (result.digest ^ out[k]) * 0x100000001B3u;
        }
    }
    return result;
}

TEST(FloatEnvironment, SseRoundingDecidesAndNothingElseMatters)
{
    const SavedFpControl saved;
    const std::uint16_t x87_base = x87_control();
    const std::uint32_t sse_base = sse_control();
    std::map<std::uint32_t, std::uint64_t> by_rounding;
    for (std::uint32_t sse_rounding = 0; sse_rounding < 4; ++sse_rounding) {
        // The reference: both units agree, 53-bit precision.
        const RunResult reference =
            run_all(x87_word(x87_base, 0x0200, sse_rounding), sse_word(sse_base, sse_rounding));
        by_rounding[sse_rounding] = reference.digest;
        for (int p = 0; p < 3; ++p) {
            for (std::uint32_t x87_rounding = 0; x87_rounding < 4; ++x87_rounding) {
                SCOPED_TRACE(::testing::Message() << "SSE rounding " << sse_rounding << ", x87 rounding "
                                                  << x87_rounding << ", " << kPrecisionName[p]);
                const RunResult run = run_all(x87_word(x87_base, kX87Precision[p], x87_rounding),
                                              sse_word(sse_base, sse_rounding));
                EXPECT_EQ(run.control_changed, 0);
                EXPECT_EQ(run.digest, reference.digest);
            }
        }
    }
    // Each rounding mode gives results of its own.
    for (std::uint32_t a = 0; a < 4; ++a)
        for (std::uint32_t b = a + 1; b < 4; ++b)
            EXPECT_NE(by_rounding[a], by_rounding[b]) << "modes " << a << " and " << b;
}

} // namespace
