// Double-double arithmetic: a value as the unevaluated sum hi + lo of two
// doubles, built from error-free transformations of IEEE operations.
//
// Every function here assumes round to nearest (the callers switch to it
// where the caller's mode differs) and no overflow or underflow in the
// operations. Products are split by Veltkamp's method rather than fused,
// so that every build, with or without FMA, computes the same bits.
#ifndef PALETRIX_DOUBLE_DOUBLE_H
#define PALETRIX_DOUBLE_DOUBLE_H

namespace paletrix::dd {

struct DoubleDouble {
    double hi, lo;
};

// a + b exactly, for any a and b.
inline DoubleDouble two_sum(double a, double b)
{
    const double s = a + b;
    const double b_part = s - a;
    const double a_part = s - b_part;
    return {s, (a - a_part) + (b - b_part)};
}

// a + b exactly, where |a| >= |b| or a = 0.
inline DoubleDouble fast_two_sum(double a, double b)
{
    const double s = a + b;
    return {s, b - (s - a)};
}

// a as hi + lo, each of at most 26 significant bits (|a| < 2^996).
inline DoubleDouble split(double a)
{
    constexpr double kSplitter = 134217729.0; // 2^27 + 1
    const double c = kSplitter * a;
    const double hi = c - (c - a);
    return {hi, a - hi};
}

// a * b exactly, where the product's low part does not underflow
// (|a b| >= 2^-969) and the split does not overflow.
inline DoubleDouble two_product(double a, double b)
{
    const double p = a * b;
    const DoubleDouble x = split(a), y = split(b);
    const double error = ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo;
    return {p, error};
}

} // namespace paletrix::dd

#endif
