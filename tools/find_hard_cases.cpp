// Searches for hues whose sine or cosine lies within 2^-30 units of the
// 64th bit of a rounding boundary (a 64-bit value for the directed modes,
// a midpoint between two for round to nearest), and prints them with
// records for ClrHSIToRgb built so that one unit of the 64-bit value shows
// in a byte. Deterministic; about five minutes.
//     build/native/bin/paletrix_find_hard_cases tests/oracle/hard_cases.inc tests/hsi_hard_records.inc
//
// Families:
//   tiny       k 2^E with a short k: x^2/2 and x^3/6 fall on the grid of
//              64-bit values or midpoints, the next term decides the side
//   below      one double per binade from 2^-80 to 2^-32 and every 32nd
//              below, where every angle is hard
//   pi/2       the doubles nearest multiples of pi/2 in every binade up to
//              2^63, from the continued fraction of 2^(e-52) 2/pi: sine or
//              cosine next to +-1 (the hues next to +-pi/2 and +-pi too)
//   scan       runs of consecutive doubles in every binade from 2^-22 to
//              2^12 (and next to multiples of pi/4), where the function is
//              a cubic in the index to far below 2^-40 units: its
//              fractional part in units follows by forward differences in
//              128-bit fixed point, about a nanosecond a double, and MPFR
//              confirms each candidate
#include "hsi_back_model.h"

#include <mpfr.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr mpfr_prec_t kPrec = 400;
constexpr double kWithin = 0x1p-30; // units of the 64th bit

__extension__ typedef unsigned __int128 U128;

struct Hit {
    double x;
    bool cosine, nearest;
    double distance; // units of the 64th bit
    std::string family;
};

std::uint64_t bits_of(double x)
{
    std::uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// f(x) at kPrec bits.
void evaluate(mpfr_ptr out, double x, bool cosine)
{
    MpfrValue a(53);
    mpfr_set_d(a.get(), x, MPFR_RNDN);
    if (cosine)
        mpfr_cos(out, a.get(), MPFR_RNDN);
    else
        mpfr_sin(out, a.get(), MPFR_RNDN);
}

// |v| in units of its 64th bit, and that unit's exponent.
double units_fraction(mpfr_srcptr v, mpfr_exp_t &unit_exponent)
{
    MpfrValue t(kPrec), whole(kPrec);
    mpfr_abs(t.get(), v, MPFR_RNDN);
    unit_exponent = mpfr_get_exp(t.get()) - 64;
    mpfr_mul_2si(t.get(), t.get(), -unit_exponent, MPFR_RNDN);
    mpfr_frac(t.get(), t.get(), MPFR_RNDN);
    return mpfr_get_d(t.get(), MPFR_RNDN);
}

// Distances of f(x) to the boundaries of the directed modes and of
// round to nearest, in units.
void distances(double x, bool cosine, double &directed, double &nearest)
{
    MpfrValue v(kPrec);
    evaluate(v.get(), x, cosine);
    mpfr_exp_t e;
    const double frac = units_fraction(v.get(), e);
    directed = std::min(frac, 1.0 - frac);
    nearest = std::fabs(frac - 0.5);
}

std::vector<Hit> hits;

void consider(double x, const std::string &family)
{
    if (!(x > 0.0) || x >= 0x1p63)
        return;
    for (int c = 0; c < 2; ++c) {
        double directed, nearest;
        distances(x, c != 0, directed, nearest);
        if (directed <= kWithin)
            hits.push_back({x, c != 0, false, directed, family});
        if (nearest <= kWithin)
            hits.push_back({x, c != 0, true, nearest, family});
    }
}

void tiny_family()
{
    for (int e = -60; e <= -21; ++e)
        for (std::uint64_t k = 1; k < 1024; k += 2) {
            const double x = std::ldexp(static_cast<double>(k), e);
            if (x >= 0x1p-32 && x < 0x1p-21)
                consider(x, "tiny");
        }
    std::mt19937_64 random(1);
    for (int e = -1074; e < -32; ++e) {
        const double x = std::ldexp(1.0 + static_cast<double>(random() >> 12) * 0x1p-52, e);
        if (e >= -80 || e % 32 == 0)
            consider(x, "below 2^-32");
    }
}

void half_pi_family()
{
    MpfrValue c(1500), frac(1500), one(1500), pi(1500);
    mpfr_const_pi(pi.get(), MPFR_RNDN);
    for (int e = 0; e < 63; ++e) {
        // c = 2^(e-52) 2/pi; m c next to a whole number for the
        // denominators of its convergents and their multiples.
        mpfr_ui_div(c.get(), 2, pi.get(), MPFR_RNDN);
        mpfr_mul_2si(c.get(), c.get(), e - 52, MPFR_RNDN);
        U128 q_prev = 0, q = 1;
        mpfr_set(frac.get(), c.get(), MPFR_RNDN);
        std::vector<U128> denominators;
        for (int k = 0; k < 80 && q < (U128{1} << 60); ++k) {
            mpfr_floor(one.get(), frac.get());
            const U128 a = static_cast<U128>(mpfr_get_ui(one.get(), MPFR_RNDN));
            if (k > 0) {
                const U128 next = a * q + q_prev;
                q_prev = q;
                q = next;
                denominators.push_back(q);
            }
            mpfr_sub(frac.get(), frac.get(), one.get(), MPFR_RNDN);
            if (mpfr_zero_p(frac.get()))
                break;
            mpfr_ui_div(frac.get(), 1, frac.get(), MPFR_RNDN);
        }
        for (U128 d : denominators) {
            if (d == 0 || d >= (U128{1} << 53))
                continue;
            const U128 first = ((U128{1} << 52) + d - 1) / d;
            for (U128 t = first; t < first + 3; ++t) {
                const U128 m = t * d;
                if (m >= (U128{1} << 52) && m < (U128{1} << 53))
                    consider(std::ldexp(static_cast<double>(static_cast<std::uint64_t>(m)), e - 52), "pi/2");
            }
        }
    }
    // The hues next to +-pi/2 and +-pi in every mode, and small multiples.
    for (int n = 1; n <= 64; ++n) {
        MpfrValue m(1500);
        mpfr_mul_ui(m.get(), pi.get(), static_cast<unsigned long>(n), MPFR_RNDN);
        mpfr_div_2ui(m.get(), m.get(), 1, MPFR_RNDN);
        const double nearest = mpfr_get_d(m.get(), MPFR_RNDN);
        for (int off = -2; off <= 2; ++off)
            consider(std::bit_cast<double>(static_cast<std::int64_t>(bits_of(nearest)) + off), "pi/2");
    }
}

// Taylor coefficients of f(x0 + i h) / unit in i, to the cubic term, at
// i = 0..3, as fractions of a unit in 128-bit fixed point (mod 1).
struct Differences {
    U128 d[4];
};

U128 fraction_fixed(mpfr_srcptr v)
{
    MpfrValue t(kPrec);
    mpfr_frac(t.get(), v, MPFR_RNDN);
    if (mpfr_sgn(t.get()) < 0)
        mpfr_add_ui(t.get(), t.get(), 1, MPFR_RNDN);
    mpfr_mul_2ui(t.get(), t.get(), 64, MPFR_RNDN);
    const std::uint64_t hi = mpfr_get_ui(t.get(), MPFR_RNDZ);
    mpfr_frac(t.get(), t.get(), MPFR_RNDN);
    mpfr_mul_2ui(t.get(), t.get(), 64, MPFR_RNDN);
    const std::uint64_t lo = mpfr_get_ui(t.get(), MPFR_RNDN);
    return (static_cast<U128>(hi) << 64) + lo;
}

// Scans x0 + i h for i < count (one binade of x and of |f|), adding hits.
void scan(double x0, std::uint64_t count, bool cosine, const std::string &family)
{
    const double h = std::bit_cast<double>(bits_of(x0) + 1) - x0;
    MpfrValue x(kPrec), s(kPrec), c(kPrec), p[4] = {MpfrValue(kPrec), MpfrValue(kPrec), MpfrValue(kPrec),
                                                    MpfrValue(kPrec)};
    mpfr_set_d(x.get(), x0, MPFR_RNDN);
    mpfr_sin_cos(s.get(), c.get(), x.get(), MPFR_RNDN);
    const double end = x0 + static_cast<double>(count) * h;
    mpfr_exp_t e0, e1;
    MpfrValue v(kPrec);
    evaluate(v.get(), x0, cosine);
    units_fraction(v.get(), e0);
    const int sign = mpfr_sgn(v.get());
    evaluate(v.get(), end, cosine);
    units_fraction(v.get(), e1);
    if (e0 != e1 || sign != mpfr_sgn(v.get()) || std::ilogb(x0) != std::ilogb(end))
        return;
    // derivatives of f at x0: f, f', f'', f''' (sin: s, c, -s, -c)
    MpfrValue deriv[4] = {MpfrValue(kPrec), MpfrValue(kPrec), MpfrValue(kPrec), MpfrValue(kPrec)};
    mpfr_set(deriv[0].get(), cosine ? c.get() : s.get(), MPFR_RNDN);
    mpfr_set(deriv[1].get(), cosine ? s.get() : c.get(), MPFR_RNDN);
    if (cosine)
        mpfr_neg(deriv[1].get(), deriv[1].get(), MPFR_RNDN);
    mpfr_neg(deriv[2].get(), deriv[0].get(), MPFR_RNDN);
    mpfr_neg(deriv[3].get(), deriv[1].get(), MPFR_RNDN);
    // P(i) = sum deriv[k] (i h)^k / k!, as |f| / unit
    for (int i = 0; i < 4; ++i) {
        mpfr_set_ui(p[i].get(), 0, MPFR_RNDN);
        MpfrValue term(kPrec);
        for (int k = 3; k >= 0; --k) {
            // Horner in t = i h: p = p t / (k+1) + deriv[k]
            mpfr_mul_d(p[i].get(), p[i].get(), static_cast<double>(i) * h, MPFR_RNDN);
            mpfr_div_ui(p[i].get(), p[i].get(), static_cast<unsigned long>(k + 1), MPFR_RNDN);
            mpfr_add(p[i].get(), p[i].get(), deriv[k].get(), MPFR_RNDN);
        }
        if (sign < 0)
            mpfr_neg(p[i].get(), p[i].get(), MPFR_RNDN);
        mpfr_mul_2si(p[i].get(), p[i].get(), -e0, MPFR_RNDN);
    }
    // forward differences
    MpfrValue d1(kPrec), d2(kPrec), d3(kPrec);
    mpfr_sub(d1.get(), p[1].get(), p[0].get(), MPFR_RNDN);
    mpfr_sub(d2.get(), p[2].get(), p[1].get(), MPFR_RNDN);
    mpfr_sub(d2.get(), d2.get(), d1.get(), MPFR_RNDN);
    mpfr_sub(d3.get(), p[3].get(), p[2].get(), MPFR_RNDN);
    mpfr_sub(d3.get(), d3.get(), p[2].get(), MPFR_RNDN);
    mpfr_add(d3.get(), d3.get(), p[1].get(), MPFR_RNDN);
    mpfr_sub(d3.get(), d3.get(), d2.get(), MPFR_RNDN);
    U128 v0 = fraction_fixed(p[0].get()), v1 = fraction_fixed(d1.get()), v2 = fraction_fixed(d2.get()),
         v3 = fraction_fixed(d3.get());
    // Candidates within twice the distance, for the cubic's error.
    const U128 window = static_cast<U128>(1) << (128 - 29);
    const U128 half = static_cast<U128>(1) << 127;
    int found[2] = {};
    for (std::uint64_t i = 0; i < count; ++i) {
        const bool near_whole = v0 + window < 2 * window;
        const bool near_half = v0 - half + window < 2 * window;
        if ((near_whole && found[0] < 4) || (near_half && found[1] < 4)) {
            const double xi = x0 + static_cast<double>(i) * h;
            double directed, nearest;
            distances(xi, cosine, directed, nearest);
            if (directed <= kWithin && found[0] < 4) {
                hits.push_back({xi, cosine, false, directed, family});
                ++found[0];
            }
            if (nearest <= kWithin && found[1] < 4) {
                hits.push_back({xi, cosine, true, nearest, family});
                ++found[1];
            }
        }
        v0 += v1;
        v1 += v2;
        v2 += v3;
    }
}

// A run length for which the cubic is within 2^-40 units: the quartic
// term, at most (n h)^4 / 24 over the unit, and the differences' rounding,
// some n^3 2^-128 / 6.
std::uint64_t run_length(double x0, bool cosine)
{
    const double h = std::bit_cast<double>(bits_of(x0) + 1) - x0;
    MpfrValue v(kPrec);
    evaluate(v.get(), x0, cosine);
    mpfr_exp_t e;
    units_fraction(v.get(), e);
    const double n_quartic = std::pow(0x1p-40 * 24.0 * std::ldexp(1.0, static_cast<int>(e)), 0.25) / h;
    return static_cast<std::uint64_t>(std::min({n_quartic, 0x1p28, 0x1p29}));
}

void scan_family()
{
    std::mt19937_64 random(2);
    for (int e = -22; e <= 12; ++e) {
        for (int c = 0; c < 2; ++c) {
            std::uint64_t budget = std::uint64_t{1} << 31;
            std::size_t before = hits.size();
            while (budget > 0 && hits.size() < before + 4) {
                const double x0 = std::ldexp(1.0 + static_cast<double>(random() >> 13) * 0x1p-52, e);
                const std::uint64_t n = std::min(run_length(x0, c != 0), budget);
                if (n < 1024)
                    break;
                scan(x0, n, c != 0, "scan");
                budget -= n;
            }
        }
    }
    // next to odd multiples of pi/4, where sine and cosine are near sqrt(2)/2
    MpfrValue m(1500);
    for (int n = 1; n <= 15; n += 2) {
        mpfr_const_pi(m.get(), MPFR_RNDN);
        mpfr_mul_ui(m.get(), m.get(), static_cast<unsigned long>(n), MPFR_RNDN);
        mpfr_div_2ui(m.get(), m.get(), 2, MPFR_RNDN);
        const double centre = mpfr_get_d(m.get(), MPFR_RNDN);
        for (int c = 0; c < 2; ++c) {
            const std::uint64_t len = std::min<std::uint64_t>(run_length(centre, c != 0), std::uint64_t{1} << 28);
            for (int part = 0; part < 4; ++part)
                scan(std::bit_cast<double>(bits_of(centre) + static_cast<std::uint64_t>(part) * len), len, c != 0,
                     "pi/4");
        }
    }
}

struct ModeInfo {
    mpfr_rnd_t rnd;
    int index; // as the tests number the modes
};
const ModeInfo kDirected[] = {{MPFR_RNDD, 1}, {MPFR_RNDU, 2}, {MPFR_RNDZ, 3}};
const ModeInfo kNearest = {MPFR_RNDN, 0};

// A record for hit `h` in mode `m` whose bytes differ when the sine or
// cosine is the neighbour across the boundary; false if none was found.
bool build_record(const Hit &h, double x, const ModeInfo &m, std::mt19937_64 &random, std::FILE *out)
{
    MpfrValue exact(kPrec), boundary(kPrec), mirror(kPrec), right(64), wrong(64), other(64), a(53);
    evaluate(exact.get(), x, h.cosine);
    mpfr_exp_t e;
    units_fraction(exact.get(), e);
    // the boundary in units: nearest whole (directed) or half (nearest)
    mpfr_mul_2si(boundary.get(), exact.get(), -e, MPFR_RNDN);
    if (h.nearest) {
        mpfr_floor(boundary.get(), boundary.get());
        mpfr_add_d(boundary.get(), boundary.get(), 0.5, MPFR_RNDN);
    } else {
        mpfr_rint(boundary.get(), boundary.get(), MPFR_RNDN);
    }
    mpfr_mul_2si(boundary.get(), boundary.get(), e, MPFR_RNDN);
    mpfr_mul_2ui(mirror.get(), boundary.get(), 1, MPFR_RNDN);
    mpfr_sub(mirror.get(), mirror.get(), exact.get(), MPFR_RNDN);
    mpfr_set(right.get(), exact.get(), m.rnd);
    mpfr_set(wrong.get(), mirror.get(), m.rnd);
    if (mpfr_equal_p(right.get(), wrong.get()))
        return false;
    mpfr_set_d(a.get(), x, MPFR_RNDN);
    if (h.cosine)
        mpfr_sin(other.get(), a.get(), m.rnd);
    else
        mpfr_cos(other.get(), a.get(), m.rnd);
    const int sign = mpfr_sgn(exact.get());
    for (int attempt = 0; attempt < 40000; ++attempt) {
        // |value s| from 16 to 128
        const double s = sign * std::ldexp(1.0 + static_cast<double>(random() >> 12) * 0x1p-52,
                                           4 + static_cast<int>(random() % 3) - static_cast<int>(e + 64));
        // the channel that the value reaches alone or first: red for the
        // sine, green for the cosine; the intensity puts the larger of its
        // two values on a whole number
        {
            const auto channel = [&](mpfr_srcptr value) {
                MpfrValue product(300), factor(53);
                mpfr_set_d(factor.get(), s, MPFR_RNDN);
                mpfr_mul(product.get(), value, factor.get(), MPFR_RNDN);
                const double p = ieee_double(product.get(), m.rnd);
                if (!h.cosine)
                    return ieee(ieee(p, Op::kMul, 2.0, m.rnd), Op::kDiv, ieee_sqrt(6.0, m.rnd), m.rnd);
                mpfr_mul(product.get(), other.get(), factor.get(), MPFR_RNDN);
                const double u = ieee_double(product.get(), m.rnd);
                return ieee(ieee(p, Op::kDiv, ieee_sqrt(2.0, m.rnd), m.rnd), Op::kSub,
                            ieee(u, Op::kDiv, ieee_sqrt(6.0, m.rnd), m.rnd), m.rnd);
            };
            const double c_right = channel(right.get()), c_wrong = channel(wrong.get());
            if (c_right == c_wrong)
                continue;
            const double top = std::max(c_right, c_wrong);
            if (!(top >= 1.0))
                continue;
            const double intensity = ieee(std::floor(top), Op::kSub, top, m.rnd); // exact (Sterbenz)
            const std::array<int, 3> got = h.cosine ? model_back(other.get(), right.get(), s, intensity, m.rnd)
                                                    : model_back(right.get(), other.get(), s, intensity, m.rnd);
            const std::array<int, 3> off = h.cosine ? model_back(other.get(), wrong.get(), s, intensity, m.rnd)
                                                    : model_back(wrong.get(), other.get(), s, intensity, m.rnd);
            if (got == off || got != model_back(x, s, intensity, m.rnd))
                continue;
            std::fprintf(out, "    {0x%016" PRIx64 ", 0x%016" PRIx64 ", 0x%016" PRIx64 ", %d, %d, %d, %d}, // %s %s\n",
                         bits_of(x), bits_of(s), bits_of(intensity), m.index, got[0], got[1], got[2],
                         h.family.c_str(), h.cosine ? "cos" : "sin");
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: find_hard_cases HARD_CASES_INC RECORDS_INC\n");
        return 2;
    }
    tiny_family();
    std::fprintf(stderr, "tiny: %zu\n", hits.size());
    half_pi_family();
    std::fprintf(stderr, "pi/2: %zu\n", hits.size());
    scan_family();
    std::fprintf(stderr, "scan: %zu\n", hits.size());

    // At most two per family, binade of x, function and kind of boundary.
    std::sort(hits.begin(), hits.end(), [](const Hit &a, const Hit &b) {
        return std::tie(a.family, a.x, a.cosine, a.nearest) < std::tie(b.family, b.x, b.cosine, b.nearest);
    });
    std::map<std::tuple<std::string, int, bool, bool>, int> kept;
    std::vector<Hit> chosen;
    for (const Hit &h : hits)
        if (++kept[{h.family, std::ilogb(h.x), h.cosine, h.nearest}] <= 2)
            chosen.push_back(h);

    std::FILE *cases = std::fopen(argv[1], "w");
    std::FILE *records = std::fopen(argv[2], "w");
    if (!cases || !records)
        return 1;
    std::fprintf(cases, "// Generated by tools/find_hard_cases.cpp; do not edit.\n"
                        "// Hues whose sine or cosine lies within 2^-30 units of the 64th bit of a\n"
                        "// rounding boundary: the angle (positive; the tests take both signs), which\n"
                        "// function, whether the boundary is round to nearest's (else the directed\n"
                        "// modes'), the distance in units, and the family.\n");
    for (const Hit &h : chosen)
        std::fprintf(cases, "    {0x%016" PRIx64 ", %s, %s, %.3e, \"%s\"}, // %.17g\n", bits_of(h.x),
                     h.cosine ? "true" : "false", h.nearest ? "true" : "false", h.distance, h.family.c_str(), h.x);
    std::fprintf(records, "// Generated by tools/find_hard_cases.cpp; do not edit.\n"
                          "// hue, saturation, intensity (bits), mode, bytes: one record per hard case\n"
                          "// and mode whose boundary it is near, the hue's sign alternating.\n");
    // Records for every fourth hard case of each family and function.
    std::mt19937_64 random(3);
    int flip = 0;
    std::map<std::pair<std::string, bool>, int> seen;
    for (const Hit &h : chosen) {
        if (seen[{h.family, h.cosine}]++ % 4 != 0)
            continue;
        const double x = (flip++ % 2) ? -h.x : h.x;
        if (h.nearest)
            build_record(h, x, kNearest, random, records);
        else
            for (const ModeInfo &m : kDirected)
                build_record(h, x, m, random, records);
    }
    std::fclose(cases);
    std::fclose(records);
    std::fprintf(stderr, "%zu hard cases\n", chosen.size());
    return 0;
}
