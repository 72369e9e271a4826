// Both builds give the same bytes for every output of all six functions
// over every colour: they reach the same digest.
#include "output_digest.h"

#include <gtest/gtest.h>

namespace {

TEST(CrossBuild, DigestOfEveryOutputIsTheSameOnBothBuilds)
{
    const std::uint64_t digest = digest_of_every_output(paletrix());
    // Reached by the native library and by the 32-bit and 64-bit DLLs alike.
    EXPECT_EQ(digest, 0x6E528873C429CFE3u) << std::hex << "digest 0x" << digest;
}

} // namespace
