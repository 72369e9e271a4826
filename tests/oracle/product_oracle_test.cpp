// scaled_to_double, the rounding of a 64-bit sine or cosine times the
// saturation to double, against MPFR.
#include "math/extended.h"
#include "mpfr_ieee.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <random>

namespace {

using paletrix::Extended;

// The product of a 64-bit significand and a double, rounded once: ties,
// overflow, gradual underflow and every mode.
TEST(ProductOracle, RoundedOnceToDouble)
{
    std::mt19937_64 random(7);
    const double scales[] = {1.0, 2.0, 0.5, 3.0, 100.0, 208.20662813657015, 1e308, kMax, 5e-324, 1e-310,
                             0x1p-1022, 2.2250738585072009e-308, 1e-300, -7.5};
    long long failures = 0;
    for (int k = 0; k < 200000 && failures < 10; ++k) {
        // One in four: a significand of two set bits and a power of two
        // that lands the product among the subnormals, where a tie is a
        // matter of which bit is set.
        const bool sparse = k % 4 == 1;
        const std::uint64_t significand =
            sparse ? (std::uint64_t{1} << 63) | (std::uint64_t{1} << (random() % 63)) : random() | (std::uint64_t{1} << 63);
        const Extended x = {significand, static_cast<int>(random() % 40) - 20, random() % 2 != 0};
        const double scale = sparse ? std::ldexp(1.0, static_cast<int>(random() % 80) - 1100)
                             : k % 3 == 0 ? scales[random() % std::size(scales)]
                                          : std::ldexp(1.0 + static_cast<double>(random() >> 12) * 0x1p-52,
                                                       static_cast<int>(random() % 2098) - 1074);
        const Mode &m = kModes[random() % 4];
        MpfrValue product(200), factor(53);
        set_extended(product.get(), x);
        mpfr_set_d(factor.get(), scale, MPFR_RNDN);
        mpfr_mul(product.get(), product.get(), factor.get(), MPFR_RNDN); // exact at 200 bits
        const double expected = ieee_double(product.get(), m.mpfr);
        const double got = paletrix::scaled_to_double(x, scale, m.rounding);
        if (bits(got) != bits(expected) && ++failures <= 5)
            ADD_FAILURE() << m.name << " " << x.significand << " 2^" << x.exponent << " times " << describe(scale)
                          << ": " << describe(got) << " vs " << describe(expected);
    }
    EXPECT_EQ(failures, 0);
}

} // namespace
