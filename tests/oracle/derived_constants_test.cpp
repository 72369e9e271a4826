// The tables rounded at compile time from the generated ones against MPFR:
// each must be the exact value rounded as the table says, bit for bit (the
// library's results would hide a table one unit off behind their error
// bounds).
#include "mpfr_ieee.h"
#include "math/atan_table.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

namespace {

constexpr mpfr_prec_t kBits = 1000;

// x times 2^128 to nearest, as two limbs; 2^128 - 1 for x = 1, as the
// tables hold it.
void expect_limbs(mpfr_srcptr x, const std::uint64_t (&limbs)[2], const char *what, int j)
{
    MpfrValue scaled(kBits), top(kBits);
    mpfr_mul_2ui(scaled.get(), x, 128, MPFR_RNDN);
    mpfr_rint(scaled.get(), scaled.get(), MPFR_RNDN);
    mpfr_set_ui(top.get(), 1, MPFR_RNDN);
    mpfr_mul_2ui(top.get(), top.get(), 128, MPFR_RNDN);
    if (mpfr_cmp(scaled.get(), top.get()) >= 0)
        mpfr_sub_ui(scaled.get(), top.get(), 1, MPFR_RNDN);
    MpfrValue held(kBits);
    mpfr_set_ui(held.get(), limbs[1], MPFR_RNDN); // 64-bit unsigned long: the oracle is native only
    mpfr_mul_2ui(held.get(), held.get(), 64, MPFR_RNDN);
    mpfr_add_ui(held.get(), held.get(), limbs[0], MPFR_RNDN);
    EXPECT_EQ(mpfr_cmp(held.get(), scaled.get()), 0) << what << " " << j;
}

// hi = x to nearest, lo = x - hi to nearest.
void expect_double_double(mpfr_srcptr x, const paletrix::dd::DoubleDouble &value, const char *what, int j)
{
    MpfrValue rest(kBits);
    const double hi = mpfr_get_d(x, MPFR_RNDN);
    mpfr_sub_d(rest.get(), x, hi, MPFR_RNDN);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(value.hi), std::bit_cast<std::uint64_t>(hi)) << what << " " << j;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(value.lo), std::bit_cast<std::uint64_t>(mpfr_get_d(rest.get(), MPFR_RNDN)))
        << what << " " << j;
}

TEST(DerivedConstantsOracle, RoundedAsEachTableSays)
{
    namespace constants = paletrix::constants;
    namespace atan_table = paletrix::atan_table;
    MpfrValue pi(kBits), x(kBits), sine(kBits), cosine(kBits);
    mpfr_const_pi(pi.get(), MPFR_RNDN);
    mpfr_div_2ui(x.get(), pi.get(), 2, MPFR_RNDN);
    expect_limbs(x.get(), constants::kQuarterPi128, "pi/4", 0);
    mpfr_mul_2ui(x.get(), x.get(), 1, MPFR_RNDN);
    expect_double_double(x.get(), atan_table::kHalfPi, "pi/2", 0);
    expect_double_double(pi.get(), atan_table::kPi, "pi", 0);
    for (int j = 0; j <= 256; ++j) {
        mpfr_mul_ui(x.get(), pi.get(), static_cast<unsigned long>(j), MPFR_RNDN);
        mpfr_div_2ui(x.get(), x.get(), 10, MPFR_RNDN);
        mpfr_sin_cos(sine.get(), cosine.get(), x.get(), MPFR_RNDN);
        expect_limbs(sine.get(), constants::kSinCosOfStep[j][0], "sin step", j);
        expect_limbs(cosine.get(), constants::kSinCosOfStep[j][1], "cos step", j);
        mpfr_set_ui(x.get(), static_cast<unsigned long>(j), MPFR_RNDN);
        mpfr_div_2ui(x.get(), x.get(), 8, MPFR_RNDN);
        mpfr_atan(x.get(), x.get(), MPFR_RNDN);
        expect_double_double(x.get(), atan_table::kAtanOfStep[j], "atan step", j);
    }
}

} // namespace
