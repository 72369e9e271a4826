// ClrHSIToRgb's model in MPFR (hsi_back_model.h) against the records of
// tests/hsi_exact_records.h, which every build runs through the library.
#include "hsi_back_model.h"
#include "hsi_exact_records.h"
#include "mpfr_ieee.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>

namespace {

// The records built to show one unit of the sine or cosine: their pinned
// bytes are the model's.
TEST(HsiOracle, ExactRecordsAreTheModels)
{
    for (const ExactRecord &r : kExactRecords) {
        const std::array<int, 3> expected = {r.red, r.green, r.blue};
        EXPECT_EQ(model_back(std::bit_cast<double>(r.hue), std::bit_cast<double>(r.saturation),
                             std::bit_cast<double>(r.intensity), kModes[r.mode].mpfr),
                  expected)
            << kModes[r.mode].name << " hue " << describe(std::bit_cast<double>(r.hue));
    }
}

} // namespace
