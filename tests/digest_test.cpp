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
    {kRoundingModes[0], 0x22a4882829521279u},
    {kRoundingModes[1], 0xee81395b2e370804u},
    {kRoundingModes[2], 0x616fd15294f6c159u},
    {kRoundingModes[3], 0xf898587b0acebf7cu},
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
