// Records for ClrHSIToRgb whose bytes show a one-unit error of the 64-bit
// sine or cosine: the saturation puts the product next to a double's
// rounding boundary and the intensity puts a channel on a whole number.
// Bytes from MPFR; the oracle checks each against its model as well.
#ifndef PALETRIX_TESTS_HSI_EXACT_RECORDS_H
#define PALETRIX_TESTS_HSI_EXACT_RECORDS_H

#include <cstdint>

struct ExactRecord {
    std::uint64_t hue, saturation, intensity; // bits
    int mode;                                 // to nearest, downward, upward, toward zero
    int red, green, blue;
};

inline constexpr ExactRecord kExactRecords[] = {
    // the cosine rounded to nearest: ...d915, where a 2^-84 bound gave ...d914
    {0x3fc01862c959f438, 0x4059000000003aba, 0x4060def666acb812, 0, 145, 200, 59},
    {0x40cd5af18b23fa52, 0x40f1e1313715b752, 0xc0ddfdd1078de9b0, 0, 0, 1, 0},
    // the hard cases of tests/oracle/hard_cases.inc
#include "hsi_hard_records.inc"
};

#endif
