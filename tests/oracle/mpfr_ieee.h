// IEEE double arithmetic in a chosen rounding mode, done by MPFR: the
// oracle's model of what the library computes, independent of this
// compiler's floating-point code and of the thread's rounding mode.
#ifndef PALETRIX_TESTS_MPFR_IEEE_H
#define PALETRIX_TESTS_MPFR_IEEE_H

#include "math/extended.h"

#include <mpfr.h>

#include <cfenv>
#include <cstdint>
#include <string>

class MpfrValue {
public:
    explicit MpfrValue(mpfr_prec_t precision = 53) { mpfr_init2(v_, precision); }
    ~MpfrValue() { mpfr_clear(v_); }
    MpfrValue(const MpfrValue &) = delete;
    MpfrValue &operator=(const MpfrValue &) = delete;
    mpfr_ptr get() { return v_; }
    mpfr_srcptr get() const { return v_; }

private:
    mpfr_t v_;
};

inline mpfr_rnd_t mpfr_mode(paletrix::Rounding mode)
{
    switch (mode) {
    case paletrix::Rounding::kDownward: return MPFR_RNDD;
    case paletrix::Rounding::kUpward: return MPFR_RNDU;
    case paletrix::Rounding::kTowardZero: return MPFR_RNDZ;
    case paletrix::Rounding::kToNearest: break;
    }
    return MPFR_RNDN;
}

// Each rounding mode by the library's, MPFR's and <cfenv>'s names.
struct Mode {
    paletrix::Rounding rounding;
    mpfr_rnd_t mpfr;
    int fenv;
    const char *name;
};
inline constexpr Mode kModes[] = {
    {paletrix::Rounding::kToNearest, MPFR_RNDN, FE_TONEAREST, "to nearest"},
    {paletrix::Rounding::kDownward, MPFR_RNDD, FE_DOWNWARD, "downward"},
    {paletrix::Rounding::kUpward, MPFR_RNDU, FE_UPWARD, "upward"},
    {paletrix::Rounding::kTowardZero, MPFR_RNDZ, FE_TOWARDZERO, "toward zero"},
};

// x rounded to double in `mode`, with IEEE overflow and gradual underflow.
inline double ieee_double(mpfr_srcptr x, mpfr_rnd_t mode)
{
    MpfrValue wide(53);
    int inexact = mpfr_set(wide.get(), x, mode);
    const mpfr_exp_t emin = mpfr_get_emin(), emax = mpfr_get_emax();
    mpfr_set_emin(-1073);
    mpfr_set_emax(1024);
    inexact = mpfr_check_range(wide.get(), inexact, mode);
    mpfr_subnormalize(wide.get(), inexact, mode);
    const double d = mpfr_get_d(wide.get(), mode);
    mpfr_set_emin(emin);
    mpfr_set_emax(emax);
    return d;
}

enum class Op { kAdd, kSub, kMul, kDiv };

// a op b as one IEEE operation in `mode`.
inline double ieee(double a, Op op, double b, mpfr_rnd_t mode)
{
    MpfrValue x(53), y(53), r(200);
    mpfr_set_d(x.get(), a, MPFR_RNDN);
    mpfr_set_d(y.get(), b, MPFR_RNDN);
    switch (op) {
    case Op::kAdd: mpfr_add(r.get(), x.get(), y.get(), mode); break;
    case Op::kSub: mpfr_sub(r.get(), x.get(), y.get(), mode); break;
    case Op::kMul: mpfr_mul(r.get(), x.get(), y.get(), mode); break;
    case Op::kDiv: mpfr_div(r.get(), x.get(), y.get(), mode); break;
    }
    return ieee_double(r.get(), mode);
}

inline double ieee_sqrt(double a, mpfr_rnd_t mode)
{
    MpfrValue x(53), r(53);
    mpfr_set_d(x.get(), a, MPFR_RNDN);
    mpfr_sqrt(r.get(), x.get(), mode);
    return mpfr_get_d(r.get(), mode);
}

// The exact value of an Extended, into a variable of 64 bits or more.
inline void set_extended(mpfr_ptr out, const paletrix::Extended &x)
{
    static_assert(sizeof(unsigned long) == 8, "64-bit host");
    mpfr_set_ui(out, static_cast<unsigned long>(x.significand), MPFR_RNDN);
    mpfr_mul_2si(out, out, x.exponent - 63, MPFR_RNDN);
    if (x.negative)
        mpfr_neg(out, out, MPFR_RNDN);
}

// The exact value of a fixed-point number of N limbs whose last bit is
// 2^lsb_exponent, into a variable of 64 N bits or more.
template <int N>
void set_fixed(mpfr_ptr out, const paletrix::fixed::Fixed<N> &x, long lsb_exponent)
{
    mpfr_set_ui(out, 0, MPFR_RNDN);
    for (int k = N - 1; k >= 0; --k) {
        mpfr_mul_2ui(out, out, 64, MPFR_RNDN);
        mpfr_add_ui(out, out, static_cast<unsigned long>(x.limb[k]), MPFR_RNDN);
    }
    mpfr_mul_2si(out, out, lsb_exponent, MPFR_RNDN);
}

// Whether x is exactly `expected`.
inline bool equals(const paletrix::Extended &x, mpfr_srcptr expected)
{
    MpfrValue value(64);
    set_extended(value.get(), x);
    return mpfr_equal_p(value.get(), expected) != 0;
}

// x to 25 digits, for failure messages.
inline std::string show(mpfr_srcptr x)
{
    char text[128];
    mpfr_snprintf(text, sizeof text, "%.25Rg", x);
    return text;
}

#endif
