// The floating-point environment a host may run the library in. Results
// depend on the caller's rounding mode alone, as the target keeps it (the
// x87's on the 32-bit DLL, MXCSR's on x86-64, FPCR's on AArch64): not on the
// other unit's mode, the x87 precision, unmasked exceptions or flushing of
// subnormals. Every call leaves the control words as it found them and, on
// x86, no x87 exception pending and every x87 flag the host held.
#include "conversions.h"
#include "fp_control.h"
#include "library_under_test.h"
#include "output_digest.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct RunResult {
    std::uint64_t digest = 0;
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
    Digest digest;
    for (const Conversion &f : conversions()) {
        for (const Bytes &input : f.inputs) {
            unsigned char out[32] = {};
            set_fp_controls(controls);
            const FpControls before = fp_controls();
            f.call(input.data(), out);
            result.control_changed += !left_as_it_was(before);
            digest.add_bytes(out, f.out_size);
        }
    }
    result.digest = digest.value();
    return result;
}

// The digest of every sample's output in each rounding mode, as every
// build reaches it: four values of their own.
constexpr std::uint64_t kPinnedByRounding[4] = {0x4ffb47be9ef79a47u, 0x1456ecf994326aacu, 0xf30a5b91d1bbfdffu,
                                                0x97475a4f62541a68u};

TEST(FloatEnvironment, TheCallersRoundingModeDecidesAndNothingElseMatters)
{
    for (std::uint32_t rounding = 0; rounding < 4; ++rounding) {
        for (const Host &host : hosts_in(rounding)) {
            SCOPED_TRACE(::testing::Message() << "rounding " << rounding << ", " << host.name);
            const RunResult run = run_all(host.controls);
            EXPECT_EQ(run.control_changed, 0);
            EXPECT_EQ(run.digest, kPinnedByRounding[rounding]);
        }
    }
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
