// The library's own atan2, sine and cosine: the exact value rounded to a
// 64-bit significand in the caller's rounding mode, the same bits on every
// processor. Method and error bounds at the top of atan2_64.cpp and
// sincos_64.cpp.
#ifndef PALETRIX_TRANSCENDENTAL_H
#define PALETRIX_TRANSCENDENTAL_H

#include "math/extended.h"

namespace paletrix {

// atan2(u, w) for finite u and w, not u = 0 with w >= 0, whose smaller
// magnitude, where not zero, is at least 2^-20 times the larger (every
// pair the channels give is).
// Returns whether its error bound decided the rounding, which the tests
// check for every such pair.
bool atan2_64(double u, double w, Rounding mode, Extended &out);

// atan(t) for 0 <= t <= 2^-9 (1 + 2^-34), both at 2^-128: atan2_64's
// series, for the tests. Within kAtanOfSmallError t + 2^-127: the inner
// terms' 64-bit truncations (some 3 units of 2^-64 times z^2 t); what the
// oracle measures over the domain: docs/abi.md, "Measured figures".
fixed::Fixed<2> atan_of_small(const fixed::Fixed<2> &t);
inline constexpr double kAtanOfSmallError = 0x1.6ap-98; // 2^-97.5

struct SinCos {
    Extended sin, cos;
};

// Sine and cosine of a finite angle with 0 < |angle| < 2^63.
SinCos sincos_64(double angle, Rounding mode);

// The paths of sincos_64, for the tests: the fast one (from 2^-18 up) and
// the small angles' (2^-32 to 2^-18) report whether their error bounds
// decided both roundings; the accurate one always answers.
bool sincos_64_fast(double angle, Rounding mode, SinCos &out);
bool sincos_64_small(double angle, Rounding mode, SinCos &out);
// What the fast path leaves open, at 256 bits first (from 2^-18 up).
bool sincos_64_middle(double angle, Rounding mode, SinCos &out);
SinCos sincos_64_accurate(double angle, Rounding mode);

} // namespace paletrix

#endif
