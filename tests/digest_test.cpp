// Every build gives the same bytes for every output of all six functions
// over every colour. The native build's digest is the reference: its run
// writes it (PALETRIX_DIGEST_OUT), and the Windows builds' runs compare with
// it (PALETRIX_DIGEST_EXPECTED), on the same machine. The x87's
// transcendentals are the processor's own, so the digest belongs to the
// machine, not to the source.
#include "output_digest.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

namespace {

TEST(CrossBuild, DigestOfEveryOutputIsTheSameOnEveryBuild)
{
    const char *out = std::getenv("PALETRIX_DIGEST_OUT");
    const char *expected = std::getenv("PALETRIX_DIGEST_EXPECTED");
    ASSERT_TRUE(out || expected) << "set PALETRIX_DIGEST_OUT (reference build) or PALETRIX_DIGEST_EXPECTED";

    char digest[32];
    std::snprintf(digest, sizeof digest, "0x%016" PRIx64, digest_of_every_output(paletrix()));
    std::printf("digest of every output: %s\n", digest);
    if (out) {
        std::FILE *file = std::fopen(out, "w");
        ASSERT_NE(file, nullptr) << out;
        EXPECT_GT(std::fprintf(file, "%s\n", digest), 0);
        EXPECT_EQ(std::fclose(file), 0);
    }
    if (expected) {
        EXPECT_STREQ(digest, expected);
    }
}

} // namespace
