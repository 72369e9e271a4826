// Every output of all six functions over every colour, forward and back,
// under each rounding mode: four constants of the library, which every
// build on every processor must reach.
#include "output_digest.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>

namespace {

const struct {
    NamedRoundingMode mode;
    std::uint64_t digest;
} kPinnedDigests[] = {
    {kRoundingModes[0], 0xbe569f615d795abbu},
    {kRoundingModes[1], 0x5215813a3198d7a6u},
    {kRoundingModes[2], 0x0e8b595985208f47u},
    {kRoundingModes[3], 0x78c405bc8a440b26u},
};

TEST(Digest, EveryOutputInEachRoundingModeIsPinned)
{
    for (const auto &pinned : kPinnedDigests) {
        std::uint64_t digest;
        {
            const RoundingMode mode(pinned.mode.mode);
            digest = digest_of_every_output(paletrix());
        }
        std::printf("digest of every output, %s: 0x%016" PRIx64 "\n", pinned.mode.name, digest);
        EXPECT_EQ(digest, pinned.digest) << pinned.mode.name;
    }
}

} // namespace
