// Double-double constants of the fast atan2, rounded at compile time from
// the fixed-point ones: each is hi + lo, hi the value rounded to double and
// lo the rest rounded to double (within 2^-106 of the value, relative).
#ifndef PALETRIX_ATAN_TABLE_H
#define PALETRIX_ATAN_TABLE_H

#include "math/derived_constants.h"

namespace paletrix::atan_table {

// pi/2 and pi, from pi/4 at 384 bits
inline constexpr dd::DoubleDouble kHalfPi = derive::double_double_of(constants::kQuarterPi, 1 - 384);
inline constexpr dd::DoubleDouble kPi = derive::double_double_of(constants::kQuarterPi, 2 - 384);

// atan(j/256), j = 0..256
inline constexpr auto kAtanOfStepTable = [] {
    derive::Table<dd::DoubleDouble[257]> t = {};
    for (std::size_t j = 0; j < 257; ++j)
        t.values[j] = derive::double_double_of(constants::kAtanOfStep[j], -128);
    return t;
}();
inline constexpr const auto &kAtanOfStep = kAtanOfStepTable.values;

} // namespace paletrix::atan_table

#endif
