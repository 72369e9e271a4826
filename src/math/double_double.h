// Double-double arithmetic: a value as the unevaluated sum hi + lo of two
// doubles, built from error-free transformations of IEEE operations.
//
// Every function here assumes round to nearest (the callers switch to it
// where the caller's mode differs) and no overflow or underflow in the
// operations. Exact products come from Veltkamp's splits rather than from
// a fused multiply-add, so that every build, with or without FMA, computes
// the same bits.
#ifndef PALETRIX_DOUBLE_DOUBLE_H
#define PALETRIX_DOUBLE_DOUBLE_H

#include <cstdint>

namespace paletrix::dd {

// Of doubles, or of vectors of doubles lane by lane.
template <typename T>
struct Unevaluated {
    T hi, lo;
};
using DoubleDouble = Unevaluated<double>;

// a + b exactly, where |a| >= |b| or a = 0.
template <typename T>
inline Unevaluated<T> fast_two_sum(T a, T b)
{
    const T s = a + b;
    return {s, b - (s - a)};
}

// a + b exactly, whatever their magnitudes (Knuth).
template <typename T>
inline Unevaluated<T> two_sum(T a, T b)
{
    const T s = a + b;
    const T b_part = s - a;
    return {s, (a - (s - b_part)) + (b - b_part)};
}

// a as hi + lo (Veltkamp): hi of 53 - LowBits significant bits, lo of at
// most LowBits (|a| < 2^(1023 - LowBits)).
template <int LowBits = 27>
inline DoubleDouble split(double a)
{
    constexpr double kSplitter = static_cast<double>((std::uint64_t{1} << LowBits) + 1);
    const double c = kSplitter * a;
    const double hi = c - (c - a);
    return {hi, a - hi};
}

} // namespace paletrix::dd

#endif
