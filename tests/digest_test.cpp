// Every output of all six functions over every colour, forward and back,
// under each rounding mode: four constants of the library, which every
// build on every processor must reach.
#include "output_digest.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string>

namespace {

struct PinnedDigest {
    NamedRoundingMode mode;
    std::uint64_t digest;
};

const PinnedDigest kPinnedDigests[] = {
    {kRoundingModes[0], 0x22a4882829521279u},
    {kRoundingModes[1], 0xee81395b2e370804u},
    {kRoundingModes[2], 0x616fd15294f6c159u},
    {kRoundingModes[3], 0xf898587b0acebf7cu},
};

// A test for each mode, so that the four sweeps can run at once.
class Digest : public ::testing::TestWithParam<PinnedDigest> {};

TEST_P(Digest, EveryOutputIsPinned)
{
    const PinnedDigest &pinned = GetParam();
    std::uint64_t digest;
    {
        const RoundingMode mode(pinned.mode.mode);
        digest = digest_of_every_output(paletrix());
    }
    std::printf("digest of every output, %s: 0x%016" PRIx64 "\n", pinned.mode.name, digest);
    EXPECT_EQ(digest, pinned.digest) << pinned.mode.name;
}

INSTANTIATE_TEST_SUITE_P(, Digest, ::testing::ValuesIn(kPinnedDigests),
                         [](const ::testing::TestParamInfo<PinnedDigest> &pinned) {
                             std::string name = pinned.param.mode.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

} // namespace
