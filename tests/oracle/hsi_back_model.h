// ClrHSIToRgb modelled in MPFR, step by step, for a given sine and cosine
// (64-bit values, or any others a test wants to try): each product with
// the saturation rounded once to double, then the channels in IEEE double
// arithmetic in the mode, then ChannelToByte.
#ifndef PALETRIX_TESTS_HSI_BACK_MODEL_H
#define PALETRIX_TESTS_HSI_BACK_MODEL_H

#include "mpfr_ieee.h"

#include <array>
#include <cmath>

inline int channel_to_byte(double v)
{
    if (v >= 255.0)
        return 255;
    if (!(v > 0.0))
        return 0;
    return static_cast<int>(v);
}

// The three bytes for sine and cosine values `sine`, `cosine` of the hue.
inline std::array<int, 3> model_back(mpfr_srcptr sine, mpfr_srcptr cosine, double saturation, double intensity,
                                     mpfr_rnd_t rnd)
{
    MpfrValue product(300), factor(53);
    mpfr_set_d(factor.get(), saturation, MPFR_RNDN);
    mpfr_mul(product.get(), sine, factor.get(), MPFR_RNDN); // exact at 300 bits
    const double u = ieee_double(product.get(), rnd);
    mpfr_mul(product.get(), cosine, factor.get(), MPFR_RNDN);
    const double w = ieee_double(product.get(), rnd);
    const double root6 = ieee_sqrt(6.0, rnd), root2 = ieee_sqrt(2.0, rnd);
    const double u6 = ieee(u, Op::kDiv, root6, rnd), w2 = ieee(w, Op::kDiv, root2, rnd);
    const double red = ieee(ieee(ieee(u, Op::kMul, 2.0, rnd), Op::kDiv, root6, rnd), Op::kAdd, intensity, rnd);
    const double green = ieee(ieee(w2, Op::kSub, u6, rnd), Op::kAdd, intensity, rnd);
    const double blue = ieee(ieee(-u6, Op::kSub, w2, rnd), Op::kAdd, intensity, rnd);
    return {channel_to_byte(red), channel_to_byte(green), channel_to_byte(blue)};
}

// The same with the correctly rounded 64-bit sine and cosine of `hue`.
inline std::array<int, 3> model_back(double hue, double saturation, double intensity, mpfr_rnd_t rnd)
{
    MpfrValue x(53), sine(64), cosine(64);
    mpfr_set_d(x.get(), hue, MPFR_RNDN);
    mpfr_sin(sine.get(), x.get(), rnd);
    mpfr_cos(cosine.get(), x.get(), rnd);
    return model_back(sine.get(), cosine.get(), saturation, intensity, rnd);
}

#endif
