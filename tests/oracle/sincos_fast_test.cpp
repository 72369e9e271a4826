// The sine and cosine's double-double fast path against MPFR: the
// reduction and both lanes within their bounds over the whole domain (every
// table row at both ends and between, the neighbours of multiples of pi/2,
// the domain's ends), the distance of the doubles from the multiples of pi/2
// that the reduction's bound relies on, and the rounding test on each side
// of each of its margins.
#include "figures.h"
#include "math/sincos_fast.h"
#include "mpfr_ieee.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fast = paletrix::sincos_fast;
using paletrix::Rounding;

constexpr mpfr_prec_t kExact = 400;

void step(mpfr_ptr out)
{
    mpfr_const_pi(out, MPFR_RNDN);
    mpfr_div_2ui(out, out, 9, MPFR_RNDN);
}

// The largest k of the domain: round(x 512/pi) for the largest x below
// kLargestAngle.
long largest_k()
{
    MpfrValue s(kExact), x(kExact);
    step(s.get());
    mpfr_set_d(x.get(), std::nextafter(fast::kLargestAngle, 0.0), MPFR_RNDN);
    mpfr_div(x.get(), x.get(), s.get(), MPFR_RNDN);
    return mpfr_get_si(x.get(), MPFR_RNDN);
}
const long kLargestK = largest_k();

// Angles over the domain: both ends of every table row (the middle of two
// steps, where k changes) and a few ulps either side, for several k of the
// row; the steps themselves; the neighbours of multiples of pi/2; the
// domain's ends; random values over every binade.
std::vector<double> domain_angles()
{
    std::mt19937_64 random(202612);
    std::vector<double> angles;
    MpfrValue s(kExact), x(kExact);
    step(s.get());
    const auto near = [&](mpfr_srcptr value, int ulps) {
        const double d = mpfr_get_d(value, MPFR_RNDN);
        for (int u = -ulps; u <= ulps; ++u)
            angles.push_back(std::bit_cast<double>(std::bit_cast<std::int64_t>(d) + u));
    };
    for (int i = 0; i < 256; ++i)
        for (int n = 0; n < 6; ++n) {
            const long k = i + 256 * static_cast<long>(n == 0 ? 0 : random() % static_cast<std::uint64_t>(kLargestK / 256));
            for (const double half : {-0.5, 0.0, 0.5}) {
                mpfr_mul_d(x.get(), s.get(), static_cast<double>(k) + half, MPFR_RNDN);
                near(x.get(), 3);
            }
        }
    for (long q = 1; 256 * q <= kLargestK; ++q) {
        mpfr_mul_si(x.get(), s.get(), 256 * q, MPFR_RNDN);
        near(x.get(), 40);
    }
    for (double end : {fast::kSmallestAngle, std::nextafter(fast::kLargestAngle, 0.0)})
        for (int u = 0; u < 50; ++u)
            angles.push_back(std::bit_cast<double>(std::bit_cast<std::int64_t>(end) + (end < 1.0 ? u : -u)));
    for (int k = 0; k < 200000; ++k) {
        const int exponent = -26 + static_cast<int>(random() % 35);
        angles.push_back(std::ldexp(1.0 + static_cast<double>(random() >> 12) * 0x1p-52, exponent));
    }
    std::vector<double> in_domain;
    for (double a : angles)
        if (a >= fast::kSmallestAngle && a < fast::kLargestAngle) {
            in_domain.push_back(a);
            in_domain.push_back(-a);
        }
    return in_domain;
}

TEST(SinCosFast, NoDoubleOfTheDomainNearAMultipleOfHalfPi)
{
    // The reduction's absolute error stays below 2^-100 of r for i = 0.
    MpfrValue multiple(kExact), gap(kExact);
    double closest = 1.0;
    for (long q = 1; 256 * q <= kLargestK; ++q) {
        mpfr_const_pi(multiple.get(), MPFR_RNDN);
        mpfr_mul_si(multiple.get(), multiple.get(), q, MPFR_RNDN);
        mpfr_div_2ui(multiple.get(), multiple.get(), 1, MPFR_RNDN);
        for (const mpfr_rnd_t side : {MPFR_RNDD, MPFR_RNDU}) {
            mpfr_set_d(gap.get(), mpfr_get_d(multiple.get(), side), MPFR_RNDN);
            mpfr_sub(gap.get(), gap.get(), multiple.get(), MPFR_RNDN);
            closest = std::min(closest, std::fabs(mpfr_get_d(gap.get(), MPFR_RNDN)));
        }
    }
    char what[128];
    std::snprintf(what, sizeof what,
                  "Sine and cosine, double-double path: nearest a double below %g comes to a multiple of pi/2",
                  fast::kLargestAngle);
    record_figure(what, "above 2^-61", power_of_two(closest, 2));
    EXPECT_GT(closest, 0x1p-61);
    EXPECT_GT(fast::kReductionAbsolute, 0.0);
    EXPECT_LT(fast::kReductionAbsolute, 0x1p-61 * 0x1p-96);
}

// x - q pi/2 for the quadrant q the path took, and k pi/512 from x.
void exact_reduced(double angle, long k, mpfr_ptr r, mpfr_ptr a)
{
    MpfrValue s(kExact), x(kExact);
    step(s.get());
    mpfr_set_d(x.get(), angle, MPFR_RNDN);
    mpfr_mul_si(r, s.get(), k, MPFR_RNDN);
    mpfr_sub(r, x.get(), r, MPFR_RNDN);
    const long q = k >= 0 ? k / 256 : -((-k + 255) / 256);
    mpfr_mul_si(a, s.get(), 256 * q, MPFR_RNDN);
    mpfr_sub(a, x.get(), a, MPFR_RNDN);
}

// The worst error of a quantity against its bound, as a fraction of it.
struct Worst {
    const char *what;
    std::string bound;
    double worst = 0.0;
    long long over = 0, count = 0;
    void add(double ratio, double angle)
    {
        ++count;
        worst = std::max(worst, ratio);
        if (!(ratio < 1.0) && ++over <= 5)
            ADD_FAILURE() << what << ": angle " << describe(angle) << ", error " << ratio << " of the bound";
    }
    ~Worst()
    {
        std::printf("%s: over %lld values\n", what, count);
        char text[32];
        std::snprintf(text, sizeof text, "%.2g of it", worst);
        record_figure(std::string("Sine and cosine, double-double path: ") + what, bound, text);
    }
};

// |hi + lo - exact| / bound.
double ratio(double hi, double lo, mpfr_srcptr exact, double bound)
{
    MpfrValue e(kExact);
    mpfr_set_d(e.get(), hi, MPFR_RNDN);
    mpfr_add_d(e.get(), e.get(), lo, MPFR_RNDN);
    mpfr_sub(e.get(), e.get(), exact, MPFR_RNDN);
    mpfr_abs(e.get(), e.get(), MPFR_RNDN);
    mpfr_div_d(e.get(), e.get(), bound, MPFR_RNDN);
    return mpfr_get_d(e.get(), MPFR_RNDU);
}

TEST(SinCosFast, ReductionAndLanesWithinTheirBoundsOverTheDomain)
{
    Worst reduction = {"reduction",
                       power_of_two(fast::kReductionRelative) + " r + " + power_of_two(fast::kReductionAbsolute)};
    Worst sine = {"sine lane", "its own, from its terms"}, cosine = {"cosine lane", "its own, from its terms"};
    MpfrValue r(kExact), a(kExact), s(kExact), c(kExact), half_step(kExact);
    step(half_step.get());
    mpfr_div_2ui(half_step.get(), half_step.get(), 1, MPFR_RNDN);
    mpfr_mul_d(half_step.get(), half_step.get(), 1.0 + 0x1p-34, MPFR_RNDN);
    long long outside = 0;
    for (double angle : domain_angles()) {
        const fast::Reduced red = fast::reduce(angle);
        exact_reduced(angle, red.k, r.get(), a.get());
        if (mpfr_cmpabs(r.get(), half_step.get()) > 0 && ++outside <= 5)
            ADD_FAILURE() << "r beyond half a step for " << describe(angle);
        MpfrValue abs_r(kExact);
        mpfr_abs(abs_r.get(), r.get(), MPFR_RNDN);
        const double allowed =
            fast::kReductionRelative * mpfr_get_d(abs_r.get(), MPFR_RNDD) + fast::kReductionAbsolute;
        reduction.add(ratio(red.r_hi, red.r_lo, r.get(), allowed), angle);

        unsigned quadrant;
        const fast::Lanes lanes = fast::lanes_of(angle, quadrant);
        EXPECT_EQ(quadrant, (static_cast<unsigned>(red.k) >> 8) & 3);
        mpfr_sin_cos(s.get(), c.get(), a.get(), MPFR_RNDN);
        sine.add(ratio(lanes.hi[0], lanes.lo[0], s.get(), lanes.bound[0]), angle);
        cosine.add(ratio(lanes.hi[1], lanes.lo[1], c.get(), lanes.bound[1]), angle);
    }
    EXPECT_EQ(outside, 0);
}

// The lanes' bound term by term (sincos_fast.h's count): a model of one
// lane, which gives lanes_of's bits, with each error the count charges to a
// term measured exactly and set against that term alone, so that a term
// looser or tighter than its own share shows. Each rounding of the tail's
// sum is shared among the summands it adds by their magnitudes, as the
// count shares it; the reduction's error between its relative and absolute
// parts as its bound splits.
enum Term { kLow, kStep, kCosineTerm, kSineTerm, kProduct, kAbsolute, kTerms };

// A value of the tail's sum and the magnitudes of its summands, by term.
struct Summed {
    double value;
    double weight[kTerms];
};

Summed summand(double value, Term term)
{
    Summed s = {value, {}};
    s.weight[term] = std::fabs(value);
    return s;
}

struct TailShares {
    double of[kTerms] = {};
    MpfrValue lost{kExact}; // the exact sums less the computed ones
    TailShares() { mpfr_set_zero(lost.get(), 1); }
    // a + b as the lane adds them; its rounding error (exact) shared out.
    Summed add(const Summed &a, const Summed &b)
    {
        const paletrix::dd::DoubleDouble sum = paletrix::dd::two_sum(a.value, b.value);
        mpfr_add_d(lost.get(), lost.get(), sum.lo, MPFR_RNDN);
        Summed out = {sum.hi, {}};
        double total = 0.0;
        for (int t = 0; t < kTerms; ++t)
            total += out.weight[t] = a.weight[t] + b.weight[t];
        if (total > 0.0)
            for (int t = 0; t < kTerms; ++t)
                of[t] += std::fabs(sum.lo) * out.weight[t] / total;
        return out;
    }
};

// Exact arithmetic on doubles and MPFR values, at kExact bits.
struct Exact {
    MpfrValue v{kExact};
    Exact() { mpfr_set_zero(v.get(), 1); }
    explicit Exact(double x) { mpfr_set_d(v.get(), x, MPFR_RNDN); }
    Exact(const Exact &x) { mpfr_set(v.get(), x.v.get(), MPFR_RNDN); }
    Exact &operator=(const Exact &x)
    {
        mpfr_set(v.get(), x.v.get(), MPFR_RNDN);
        return *this;
    }
    friend Exact operator+(const Exact &a, const Exact &b) { return apply(mpfr_add, a, b); }
    friend Exact operator-(const Exact &a, const Exact &b) { return apply(mpfr_sub, a, b); }
    friend Exact operator*(const Exact &a, const Exact &b) { return apply(mpfr_mul, a, b); }
    double magnitude() const { return std::fabs(mpfr_get_d(v.get(), MPFR_RNDN)); }
    template <typename F>
    static Exact apply(F f, const Exact &a, const Exact &b)
    {
        Exact out;
        f(out.v.get(), a.v.get(), b.v.get(), MPFR_RNDN);
        return out;
    }
};

struct SinCosExact {
    Exact sin, cos;
};

SinCosExact sin_cos(const Exact &x)
{
    SinCosExact out;
    mpfr_sin_cos(out.sin.v.get(), out.cos.v.get(), x.v.get(), MPFR_RNDN);
    return out;
}

// Each term's share and the term, for both lanes of one angle; false where
// the model's bits are not lanes_of's or the shares do not add up to the
// lane's error.
struct TermsOfLane {
    double share[kTerms], term[kTerms];
};

bool terms_of(double angle, TermsOfLane (&out)[2])
{
    namespace t = paletrix::sincos_table;
    namespace dd = paletrix::dd;
    const fast::Reduced red = fast::reduce(angle);
    const t::Row &row = t::kRows[static_cast<unsigned>(red.k) & 255];
    // The scalars, as lanes_of forms them.
    const double r_hi = red.r_hi, r_lo = red.r_lo;
    const dd::DoubleDouble r_parts = dd::split(r_hi);
    const double z_hi = r_hi * r_hi;
    const double z_lo = (((r_parts.hi * r_parts.hi - z_hi) + 2.0 * r_parts.hi * r_parts.lo) + r_parts.lo * r_parts.lo);
    const double h = 0.5 * z_hi;
    const dd::DoubleDouble h_parts = dd::split(h);
    const double cosine_term = (z_hi * z_hi) * (t::kCosine[0] + z_hi * (t::kCosine[1] + z_hi * t::kCosine[2]));
    const double sine_term = z_hi * (t::kSine[0] + z_hi * (t::kSine[1] + z_hi * (t::kSine[2] + z_hi * t::kSine[3])));
    unsigned quadrant;
    const fast::Lanes lanes = fast::lanes_of(angle, quadrant);

    MpfrValue r_exact(kExact), unused(kExact);
    exact_reduced(angle, red.k, r_exact.get(), unused.get());
    Exact r;
    mpfr_set(r.v.get(), r_exact.get(), MPFR_RNDN);
    const Exact r_computed = Exact(r_hi) + Exact(r_lo);
    const SinCosExact of_r = sin_cos(r), of_computed = sin_cos(r_computed), of_hi = sin_cos(Exact(r_hi));
    Exact row_angle;
    step(row_angle.v.get());
    mpfr_mul_si(row_angle.v.get(), row_angle.v.get(), static_cast<long>(static_cast<unsigned>(red.k) & 255), MPFR_RNDN);
    const SinCosExact of_row = sin_cos(row_angle);
    const double reduction_relative = fast::kReductionRelative * r.magnitude();
    const double relative_part = reduction_relative / (reduction_relative + fast::kReductionAbsolute);
    bool consistent = true;
    for (int lane = 0; lane < 2; ++lane) {
        // A = (s_i, c_i), B = (c_i, -s_i)
        const double a_hi = lane ? row.cos_hi : row.sin_hi, a_lo = lane ? row.cos_lo : row.sin_lo;
        const double a_head = lane ? row.cos_head : row.sin_head, a_tail = lane ? row.cos_tail : row.sin_tail;
        const double b_hi = lane ? -row.sin_hi : row.cos_hi, b_lo = lane ? -row.sin_lo : row.cos_lo;
        const double b_head = lane ? -row.sin_head : row.cos_head, b_tail = lane ? -row.sin_tail : row.cos_tail;
        const Exact a_exact = lane ? of_row.cos : of_row.sin;
        const Exact b_exact = lane ? Exact() - of_row.sin : of_row.cos;
        // The lane, as lanes_of computes it.
        const double p_hi = a_hi * h;
        const double p_lo = (((a_head * h_parts.hi - p_hi) + a_head * h_parts.lo) + a_tail * h_parts.hi) + a_tail * h_parts.lo;
        const double q_hi = b_hi * r_hi;
        const double q_lo = (((b_head * r_parts.hi - q_hi) + b_head * r_parts.lo) + b_tail * r_parts.hi) + b_tail * r_parts.lo;
        const dd::DoubleDouble u = dd::fast_two_sum(a_hi, -p_hi);
        const dd::DoubleDouble v = dd::two_sum(u.hi, q_hi);
        const double step_term = r_lo * (b_hi - a_hi * r_hi);
        const double a_lo_h = a_lo * h, a_z_lo = a_hi * (0.5 * z_lo), b_lo_r = b_lo * r_hi;
        const double cosine = a_hi * cosine_term, sine = q_hi * sine_term;
        TailShares tail;
        Summed small = summand(a_lo, kLow);
        for (const Summed &next : {summand(-p_lo, kProduct), summand(-a_lo_h, kProduct), summand(-a_z_lo, kProduct),
                                   summand(q_lo, kLow), summand(b_lo_r, kProduct), summand(step_term, kStep)})
            small = tail.add(small, next);
        small = tail.add(small, tail.add(summand(cosine, kCosineTerm), summand(sine, kSineTerm)));
        const Summed last = tail.add(summand(v.lo, kLow), tail.add(summand(u.lo, kLow), small));
        const dd::DoubleDouble sum = dd::fast_two_sum(v.hi, last.value);
        consistent = consistent && bits(sum.hi) == bits(lanes.hi[lane]) && bits(sum.lo) == bits(lanes.lo[lane]);

        // The errors, each the computed value less the exact one.
        const Exact a = Exact(a_hi) + Exact(a_lo), b = Exact(b_hi) + Exact(b_lo);
        const Exact reduction = a_exact * (of_computed.cos - of_r.cos) + b_exact * (of_computed.sin - of_r.sin);
        const Exact table_a = (a - a_exact) * of_computed.cos, table_b = (b - b_exact) * of_computed.sin;
        const Exact neglected_step = Exact(step_term) - (a * (of_computed.cos - of_hi.cos) + b * (of_computed.sin - of_hi.sin));
        const Exact half_square = Exact(0.5) * Exact(r_hi) * Exact(r_hi);
        const Exact cosine_error = Exact(cosine) - a * (of_hi.cos - Exact(1.0) + half_square);
        const Exact sine_error = Exact(sine) - b * (of_hi.sin - Exact(r_hi));
        const Exact half_z_lo = Exact(0.5) * Exact(z_lo);
        const Exact products[] = {Exact(a_lo) * Exact(h) - Exact(a_lo_h), Exact(a_hi) * half_z_lo - Exact(a_z_lo),
                                  Exact(b_lo_r) - Exact(b_lo) * Exact(r_hi), Exact(a_lo) * half_z_lo};
        Exact total = reduction + table_a + table_b + neglected_step + cosine_error + sine_error;
        double product_share = reduction.magnitude() * relative_part + table_b.magnitude();
        for (const Exact &e : products) {
            total = total + e;
            product_share += e.magnitude();
        }
        // The sources add up to the lane's error, less what the tail's sum lost.
        Exact lost;
        mpfr_set(lost.v.get(), tail.lost.get(), MPFR_RNDN);
        const Exact lane_error = Exact(sum.hi) + Exact(sum.lo) - (a_exact * of_r.cos + b_exact * of_r.sin);
        consistent = consistent && (lane_error - (total - lost)).magnitude() <= 0x1p-300;
        TermsOfLane &o = out[lane];
        o.share[kLow] = table_a.magnitude() + tail.of[kLow];
        o.share[kStep] = neglected_step.magnitude() + tail.of[kStep];
        o.share[kCosineTerm] = cosine_error.magnitude() + tail.of[kCosineTerm];
        o.share[kSineTerm] = sine_error.magnitude() + tail.of[kSineTerm];
        o.share[kProduct] = product_share + tail.of[kProduct];
        o.share[kAbsolute] = reduction.magnitude() * (1.0 - relative_part);
        o.term[kLow] = fast::kLowError * (std::fabs(a_lo) + std::fabs(u.lo) + std::fabs(v.lo) + std::fabs(q_lo));
        o.term[kStep] = fast::kStepError * std::fabs(r_lo) * (z_hi + fast::kStepFloor);
        o.term[kCosineTerm] = fast::kCosineTermError * z_hi * std::fabs(p_hi);
        o.term[kSineTerm] = fast::kSineTermError * z_hi * std::fabs(q_hi);
        o.term[kProduct] = fast::kProductError * (std::fabs(p_hi) + std::fabs(q_hi));
        o.term[kAbsolute] = fast::kAbsoluteError;
    }
    return consistent;
}

TEST(SinCosFast, EachTermOfTheLanesBoundAgainstItsOwnShare)
{
    const auto bound_of = [](double constant, const char *of) { return power_of_two(constant) + " " + of; };
    char step_bound[64];
    std::snprintf(step_bound, sizeof step_bound, "%.4g r_lo (z + %s)", fast::kStepError,
                  power_of_two(fast::kStepFloor).c_str());
    Worst worst[kTerms] = {
        {"term of the low parts: the table and the roundings of the tail", bound_of(fast::kLowError, "of the low parts")},
        {"term of r_lo, the step", step_bound},
        {"term of the cosine series", bound_of(fast::kCosineTermError, "z p_hi")},
        {"term of the sine series", bound_of(fast::kSineTermError, "z q_hi")},
        {"term of the products and the reduction, relative", bound_of(fast::kProductError, "(p_hi + q_hi)")},
        {"term of the reduction, absolute", power_of_two(fast::kAbsoluteError)},
    };
    long long inconsistent = 0;
    for (double angle : domain_angles()) {
        TermsOfLane lanes[2];
        if (!terms_of(angle, lanes) && ++inconsistent <= 5)
            ADD_FAILURE() << "the model is not lanes_of for " << describe(angle);
        for (const TermsOfLane &lane : lanes)
            for (int t = 0; t < kTerms; ++t)
                if (lane.share[t] > 0.0 || lane.term[t] > 0.0)
                    worst[t].add(lane.share[t] / lane.term[t], angle);
    }
    EXPECT_EQ(inconsistent, 0);
}

// The rounding test on crafted lanes: for hi in the middle of a binade and
// at a power of two (from above and from below), lo placed a fraction of
// the grid from a grid point, and the bound set at each margin and just
// inside it. Inside a margin the test must decide, and what it decides
// must be the rounding of every value within the bound (both ends and the
// middle); at the margin it must not decide.
struct Crafted {
    double hi;
    double grid;       // of the 64-bit value hi + lo
    double lo_steps;   // lo in grids
};

const Crafted kCrafted[] = {
    {0.75, 0x1p-64, 3.3125},  {0.75, 0x1p-64, -7.75},  {0.75, 0x1p-64, 0.1875},  {0.75, 0x1p-64, -0.4375},
    {0x1.fffffffffffffp-1, 0x1p-64, 1000.625}, {0x1.0000000000001p-3, 0x1p-66, -1000.3125},
    {0.5, 0x1p-64, 2.1875},   {0.5, 0x1p-64, 0.125},   {0.5, 0x1p-65, -3.625},   {0.5, 0x1p-65, -0.1875},
    {1.0, 0x1p-64, -0.3125},  {1.0, 0x1p-64, -1000.625}, {0x1p-40, 0x1p-103, 5.1875},
};

// The exact 64-bit rounding of hi + lo + offset in `mode`.
bool rounds_to(const paletrix::Extended &got, double hi, double lo, double offset, Rounding mode)
{
    MpfrValue v(kExact), rounded(64), expected(64);
    mpfr_set_d(v.get(), hi, MPFR_RNDN);
    mpfr_add_d(v.get(), v.get(), lo, MPFR_RNDN);
    mpfr_add_d(v.get(), v.get(), offset, MPFR_RNDN);
    mpfr_set(expected.get(), v.get(), mpfr_mode(mode));
    set_extended(rounded.get(), got);
    return mpfr_equal_p(rounded.get(), expected.get()) != 0;
}

TEST(SinCosFast, RoundingTestOnEachSideOfEachMargin)
{
    long long decided_count = 0;
    for (const Crafted &c : kCrafted)
        for (const double sign : {1.0, -1.0})
            for (const bool negate : {false, true})
                for (int mode = 0; mode < 4; ++mode) {
                    const Rounding rounding = static_cast<Rounding>(mode);
                    const double lo = c.lo_steps * c.grid;
                    const double fraction = c.lo_steps - std::round(c.lo_steps);
                    const double d = std::fabs(fraction) * c.grid;
                    // The margin: the reach against half the grid (a quarter
                    // of the upper grid at a power of two), or |d| against the
                    // bound.
                    const bool power_of_two = std::bit_cast<std::uint64_t>(c.hi) << 12 == 0;
                    const double upper_grid = power_of_two && lo <= 0.0 ? 2.0 * c.grid : c.grid;
                    const double margin = rounding == Rounding::kToNearest
                                              ? upper_grid * (power_of_two ? 0.25 : 0.5) - d
                                              : d;
                    for (const double bound : {margin, margin * (1.0 - 0x1p-20)}) {
                        // The crafted lane as the sine of quadrant 0 or 2 (negated).
                        const fast::Lanes lanes = {{sign * c.hi, 0.75}, {sign * lo, 0.0}, {bound, 0.0}};
                        paletrix::Extended got;
                        fast::Value value;
                        const bool decided = fast::decide(fast::candidates_of(lanes, negate ? 2 : 0).sin, rounding, got, value);
                        const bool at_margin = bound == margin;
                        EXPECT_EQ(decided, !at_margin) << c.hi << " lo " << c.lo_steps << " mode " << mode
                                                       << " bound " << bound;
                        if (!decided)
                            continue;
                        ++decided_count;
                        const double s = negate ? -sign : sign;
                        for (const double offset : {-bound, 0.0, bound})
                            EXPECT_TRUE(rounds_to(got, s * c.hi, s * lo, s * offset, rounding))
                                << c.hi << " lo " << c.lo_steps << " mode " << mode << " offset " << offset;
                    }
                }
    EXPECT_EQ(decided_count, static_cast<long long>(std::size(kCrafted)) * 2 * 2 * 4);
}

// The products with the saturation: crafted so that the exact product lies
// next to a midpoint (tail s about half a unit of s) or a double (about a
// unit), off it by less than the rounding of the tail's product, and
// random ones, over the domain: values from the smallest the path gives
// (above 2^-61) to 1, scales up to both ends of the saturation's domain.
// Wherever the two ends agree, their rounding must be the exact product's
// (MPFR's), in every mode, both signs; and the reach must cover the rest's
// own error (the tail's two roundings), measured against kTailReach.
struct CraftedProduct {
    double head, tail_steps, scale; // tail = tail_steps 2^-63 (head in [1, 2))
    int binade = 0;                 // the value is (head + tail) 2^binade
};

// |rest computed - rest exact| / reach for the sine's product of x, or -1
// where the reach is 0; false where x is not the model's.
bool rest_share(const fast::Value &v, double scale, const fast::Products &x, double &share)
{
    MpfrValue e(kExact), exact(kExact);
    mpfr_set_d(e.get(), v.head, MPFR_RNDN);
    mpfr_mul_d(e.get(), e.get(), scale, MPFR_RNDN);
    mpfr_sub_d(e.get(), e.get(), x.sin.p, MPFR_RNDN); // head s - p, a double (Dekker)
    const double tail = v.tail * scale;
    const double rest = mpfr_get_d(e.get(), MPFR_RNDN) + tail;
    const double reach = (std::fabs(tail) + std::fabs(rest)) * fast::kTailReach;
    mpfr_set_d(exact.get(), v.tail, MPFR_RNDN);
    mpfr_mul_d(exact.get(), exact.get(), scale, MPFR_RNDN);
    mpfr_add(exact.get(), exact.get(), e.get(), MPFR_RNDN);
    mpfr_sub_d(exact.get(), exact.get(), rest, MPFR_RNDN);
    share = reach > 0.0 ? std::fabs(mpfr_get_d(exact.get(), MPFR_RNDU)) / reach : -1.0;
    return bits(x.sin.low) == bits(rest - reach) && bits(x.sin.high) == bits(rest + reach);
}

TEST(SinCosFast, ProductsRoundedOnceWhereTheEndsAgree)
{
    std::mt19937_64 random(20261225);
    std::vector<CraftedProduct> cases = {{1.0, 768.0, 4.0 / 3.0},        {1.0, 1025.0, 2048.0 / 1025.0},
                                         {1.5, -768.0, 4.0 / 3.0},       {1.0, 683.0, 1024.0 / 683.0 * 1.5},
                                         {1.0, 1.0, 1.0},                {1.25, -1024.0, 0x1.fffffffffffffp-1}};
    const auto fraction = [&random] { return static_cast<double>(random() >> 12) * 0x1p-52; };
    const auto tail_steps = [&random] { return static_cast<double>(static_cast<int>(random() % 2051) - 1025); };
    for (int k = 0; k < 20000; ++k)
        cases.push_back({1.0 + fraction(), tail_steps(), std::ldexp(1.0 + fraction(), static_cast<int>(random() % 1600) - 700)});
    // The ends: the smallest and largest values, times the smallest and
    // largest scales and scales next to them.
    for (const double end : {fast::kSmallestScale, fast::kLargestScale}) {
        EXPECT_TRUE(fast::scale_in_domain(end));
        EXPECT_FALSE(fast::scale_in_domain(std::nextafter(end, end < 1.0 ? 0.0 : HUGE_VAL)));
        for (const int binade : {-61, -1, 0})
            for (int k = 0; k < 500; ++k) {
                const double head = binade == 0 ? 1.0 : 1.0 + fraction();
                const double steps = binade == 0 ? -std::fabs(tail_steps()) : tail_steps(); // the value at most 1
                const double near = end < 1.0 ? 1.0 + fraction() : 1.0 - fraction() / 2;
                cases.push_back({head, steps, k == 0 ? end : end * near, binade});
            }
    }
    long long agreed = 0, open = 0, failures = 0, unlike_model = 0;
    Worst reach = {"products: roundings of the rest", power_of_two(fast::kTailReach) + " (tail + rest)"};
    for (const CraftedProduct &c : cases)
        for (const double sign : {1.0, -1.0})
            for (int mode = 0; mode < 4; ++mode) {
                const Rounding rounding = static_cast<Rounding>(mode);
                const fast::Value v = {sign * std::ldexp(c.head, c.binade), sign * std::ldexp(c.tail_steps * 0x1p-63, c.binade)};
                if (!fast::scale_in_domain(c.scale))
                    continue;
                const fast::Products x = fast::products_of({v, v}, c.scale);
                if (mode == 0) {
                    double share;
                    if (!rest_share(v, c.scale, x, share) && ++unlike_model <= 5)
                        ADD_FAILURE() << "the product's ends are not the model's for " << describe(v.head);
                    if (share >= 0.0)
                        reach.add(share, v.head);
                }
                double got;
                bool decided;
                {
                    const RoundingMode in_mode(kModes[mode].fenv);
                    const fast::Product end = {paletrix::at_run_time(x.sin.p), paletrix::at_run_time(x.sin.low),
                                               paletrix::at_run_time(x.sin.high)};
                    decided = fast::round_product(end, got);
                    got = paletrix::at_run_time(got);
                }
                MpfrValue exact(kExact);
                mpfr_set_d(exact.get(), v.head, MPFR_RNDN);
                mpfr_add_d(exact.get(), exact.get(), v.tail, MPFR_RNDN);
                mpfr_mul_d(exact.get(), exact.get(), c.scale, MPFR_RNDN);
                const double expected = ieee_double(exact.get(), mpfr_mode(rounding));
                if (!decided) {
                    ++open;
                    continue;
                }
                ++agreed;
                if (bits(got) != bits(expected) && ++failures <= 5)
                    ADD_FAILURE() << "head " << describe(v.head) << " tail " << c.tail_steps << " scale "
                                  << describe(c.scale) << " mode " << mode << ": " << describe(got) << " vs "
                                  << describe(expected);
            }
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(unlike_model, 0);
    EXPECT_GT(open, 0); // the crafted ones
    record_figure("Sine and cosine, double-double path: products decided / left to scaled_to_double", "-",
                  grouped(agreed) + " / " + grouped(open));
}

} // namespace
