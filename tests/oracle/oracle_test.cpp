// The library's transcendentals and HSI outputs against MPFR: every pair
// (u, w) and every hue that the 16,777,216 colours give, in all four
// rounding modes, then random and hard angles for both paths of the sine
// and cosine, and the rounding of products to double. For the hue's fast
// path, each step's error against the bound its rounding test uses.
#include "math/atan2_fast.h"
#include "math/extended.h"
#include "hsi_back_model.h"
#include "hsi_exact_records.h"
#include "mpfr_ieee.h"
#include "math/sincos_fast.h"
#include "test_support.h"
#include "math/transcendental.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <random>
#include <vector>

namespace {

using paletrix::Extended;
using paletrix::Rounding;

struct Mode {
    Rounding rounding;
    mpfr_rnd_t mpfr;
    int fenv;
    const char *name;
};
const Mode kModes[] = {
    {Rounding::kToNearest, MPFR_RNDN, FE_TONEAREST, "to nearest"},
    {Rounding::kDownward, MPFR_RNDD, FE_DOWNWARD, "downward"},
    {Rounding::kUpward, MPFR_RNDU, FE_UPWARD, "upward"},
    {Rounding::kTowardZero, MPFR_RNDZ, FE_TOWARDZERO, "toward zero"},
};

// The library as a host loads it (the oracle runs natively only).
ClrRgbToHSIProc loaded_rgb_to_hsi()
{
    void *library = dlopen(PALETRIX_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return nullptr;
    ClrRgbToHSIProc proc;
    void *address = dlsym(library, "ClrRgbToHSI");
    static_assert(sizeof proc == sizeof address);
    std::memcpy(&proc, &address, sizeof proc);
    return proc;
}

const double kGreyHue = std::bit_cast<double>(std::uint64_t{0xFFF8000000000000});

bool equals(const Extended &x, mpfr_srcptr expected)
{
    MpfrValue value(64);
    set_extended(value.get(), x);
    return mpfr_equal_p(value.get(), expected) != 0;
}

std::string show(mpfr_srcptr x)
{
    char text[128];
    mpfr_snprintf(text, sizeof text, "%.25Rg", x);
    return text;
}

// One colour for each distinct pair (2R - G - B, G - B): u and w, and so
// hue and saturation, depend on nothing else.
struct Pairs {
    std::vector<Rgb> representative;
    std::vector<int> index; // by (2R - G - B + 510) * 511 + (G - B + 255)
};

int pair_key(int r, int g, int b) { return (2 * r - g - b + 510) * 511 + (g - b + 255); }

const Pairs &pairs()
{
    static const Pairs p = [] {
        Pairs q;
        q.index.assign(1021 * 511, -1);
        for (int r = 0; r < 256; ++r)
            for (int g = 0; g < 256; ++g)
                for (int b = 0; b < 256; ++b) {
                    int &slot = q.index[static_cast<std::size_t>(pair_key(r, g, b))];
                    if (slot < 0) {
                        slot = static_cast<int>(q.representative.size());
                        q.representative.push_back({r, g, b});
                    }
                }
        return q;
    }();
    return p;
}

// What ClrRgbToHSI computes for a pair, modelled step by step in MPFR.
struct PlaneModel {
    double u, w, hue, saturation;
};

PlaneModel model_plane(const Rgb &c, const Mode &m)
{
    const mpfr_rnd_t rnd = m.mpfr;
    const double root6 = ieee_sqrt(6.0, rnd), root2 = ieee_sqrt(2.0, rnd);
    const double r = c.red, g = c.green, b = c.blue;
    PlaneModel p = {};
    p.u = ieee(ieee(ieee(r, Op::kMul, 2.0, rnd), Op::kSub, g, rnd), Op::kSub, b, rnd);
    p.u = ieee(p.u, Op::kDiv, root6, rnd);
    p.w = ieee(ieee(g, Op::kSub, b, rnd), Op::kDiv, root2, rnd);
    p.saturation = ieee_sqrt(ieee(ieee(p.u, Op::kMul, p.u, rnd), Op::kAdd, ieee(p.w, Op::kMul, p.w, rnd), rnd), rnd);
    if (p.u == 0.0 && p.w == 0.0) {
        p.hue = kGreyHue;
    } else if (p.u == 0.0 && p.w > 0.0) {
        p.hue = 0.0;
    } else {
        MpfrValue u(53), w(53), angle(64);
        mpfr_set_d(u.get(), p.u, MPFR_RNDN);
        mpfr_set_d(w.get(), p.w, MPFR_RNDN);
        mpfr_atan2(angle.get(), u.get(), w.get(), rnd);
        p.hue = ieee_double(angle.get(), rnd);
    }
    return p;
}

// The model of every pair in one mode, by pairs().index; built once, for
// all the tests that use it.
const std::vector<PlaneModel> &plane_models(const Mode &m)
{
    static std::vector<PlaneModel> by_mode[std::size(kModes)];
    std::vector<PlaneModel> &models = by_mode[&m - kModes];
    if (models.empty()) {
        models.reserve(pairs().representative.size());
        for (const Rgb &c : pairs().representative)
            models.push_back(model_plane(c, m));
    }
    return models;
}

TEST(Atan2Oracle, EveryPairOfChannelsInEveryModeIsDecidedAndExact)
{
    for (const Mode &m : kModes) {
        long long checked = 0, failures = 0;
        for (const PlaneModel &p : plane_models(m)) {
            if (p.u == 0.0 && p.w >= 0.0)
                continue; // the caller's rules
            MpfrValue u(53), w(53), expected(64);
            mpfr_set_d(u.get(), p.u, MPFR_RNDN);
            mpfr_set_d(w.get(), p.w, MPFR_RNDN);
            mpfr_atan2(expected.get(), u.get(), w.get(), m.mpfr);
            Extended got;
            const bool decided = paletrix::atan2_64(p.u, p.w, m.rounding, got);
            ++checked;
            if (!decided || !equals(got, expected.get()) ||
                bits(paletrix::to_double(got, m.rounding)) != bits(p.hue)) {
                if (++failures <= 5)
                    ADD_FAILURE() << m.name << " u " << describe(p.u) << ", w " << describe(p.w) << ": decided "
                                  << decided << ", expected " << show(expected.get());
            }
        }
        EXPECT_EQ(failures, 0) << m.name;
        EXPECT_GT(checked, 190000) << m.name;
    }
}

namespace fast = paletrix::atan2_fast;

// |hi + lo - exact|, relative to |scale|, for hi + lo from doubles.
double error_of(double hi, double lo, mpfr_srcptr exact, mpfr_srcptr scale)
{
    MpfrValue e(400);
    mpfr_set_d(e.get(), hi, MPFR_RNDN);
    mpfr_add_d(e.get(), e.get(), lo, MPFR_RNDN);
    mpfr_sub(e.get(), e.get(), exact, MPFR_RNDN);
    mpfr_div(e.get(), e.get(), scale, MPFR_RNDN);
    return std::fabs(mpfr_get_d(e.get(), MPFR_RNDU));
}

// atan(j/256), pi/2 and pi as double-doubles.
TEST(Atan2FastOracle, TableWithinItsBound)
{
    MpfrValue x(400), exact(400);
    double worst = 0.0;
    for (int j = 1; j <= 256; ++j) {
        mpfr_set_ui(x.get(), static_cast<unsigned long>(j), MPFR_RNDN);
        mpfr_div_2ui(x.get(), x.get(), 8, MPFR_RNDN);
        mpfr_atan(exact.get(), x.get(), MPFR_RNDN);
        const auto &step = paletrix::atan_table::kAtanOfStep[j];
        worst = std::max(worst, error_of(step.hi, step.lo, exact.get(), exact.get()));
    }
    EXPECT_EQ(paletrix::atan_table::kAtanOfStep[0].hi, 0.0);
    EXPECT_EQ(paletrix::atan_table::kAtanOfStep[0].lo, 0.0);
    mpfr_const_pi(exact.get(), MPFR_RNDN);
    worst = std::max(worst, error_of(paletrix::atan_table::kPi.hi, paletrix::atan_table::kPi.lo, exact.get(), exact.get()));
    mpfr_div_2ui(exact.get(), exact.get(), 1, MPFR_RNDN);
    worst = std::max(worst, error_of(paletrix::atan_table::kHalfPi.hi, paletrix::atan_table::kHalfPi.lo, exact.get(), exact.get()));
    EXPECT_LE(worst, fast::kTableError);
    std::printf("table: worst error 2^%.1f relative\n", std::log2(worst));
}

// The pairs (a, b) the reduction is checked on: for every step j, a/b at
// both ends of the step (where j changes) and a few ulps either side, for
// b across several binades; then random ratios down to 2^-20, and a = 0.
std::vector<std::pair<double, double>> reduction_cases()
{
    std::mt19937_64 random(18);
    std::vector<std::pair<double, double>> cases;
    const auto some_b = [&] { return std::ldexp(1.0 + static_cast<double>(random() >> 12) * 0x1p-52, static_cast<int>(random() % 14) - 4); };
    for (int j = 0; j <= 256; ++j) {
        for (const double end : {j - 0.5, j + 0.5}) {
            const double q = end / (256.0 - 0x1p-12); // where round(q (256 - 2^-12)) changes
            if (q < 0.0 || q > 1.0)
                continue;
            for (int k = 0; k < 40; ++k) {
                const double b = some_b();
                const double a = q * b;
                for (int ulps = -4; ulps <= 4; ++ulps) {
                    const double near = std::bit_cast<double>(std::bit_cast<std::int64_t>(a) + ulps);
                    if (near > 0.0 && near <= b)
                        cases.push_back({near, b});
                }
            }
        }
    }
    for (int k = 0; k < 200000; ++k) {
        const double b = some_b();
        const double ratio = k % 2 ? static_cast<double>(random() >> 11) * 0x1p-53
                                   : std::exp2(-20.0 * static_cast<double>(random() >> 11) * 0x1p-53);
        cases.push_back({std::min(b, std::max(ratio * b, b * 0x1p-20)), b});
    }
    cases.push_back({0.0, 1.0});
    cases.push_back({1.0, 1.0});
    cases.push_back({0x1p-20, 1.0});
    return cases;
}

// t_hi + t_lo against (a - c b) / (b + c a), c = j/256, relative to
// atan(a/b); and |t| within the polynomial's domain.
TEST(Atan2FastOracle, ReductionWithinItsBoundOverEveryStep)
{
    MpfrValue a(53), b(53), c(53), n(400), d(400), t(400), phi(400);
    double worst = 0.0, largest = 0.0;
    long long failures = 0;
    for (const auto &[a_value, b_value] : reduction_cases()) {
        const fast::Reduced r = fast::reduce(a_value, b_value);
        mpfr_set_d(a.get(), a_value, MPFR_RNDN);
        mpfr_set_d(b.get(), b_value, MPFR_RNDN);
        mpfr_set_d(c.get(), r.step / 256.0, MPFR_RNDN);
        mpfr_mul(n.get(), c.get(), b.get(), MPFR_RNDN);
        mpfr_sub(n.get(), a.get(), n.get(), MPFR_RNDN);
        mpfr_mul(d.get(), c.get(), a.get(), MPFR_RNDN);
        mpfr_add(d.get(), b.get(), d.get(), MPFR_RNDN);
        mpfr_div(t.get(), n.get(), d.get(), MPFR_RNDN);
        mpfr_atan2(phi.get(), a.get(), b.get(), MPFR_RNDN);
        largest = std::max(largest, std::fabs(mpfr_get_d(t.get(), MPFR_RNDA)));
        if (a_value == 0.0) {
            EXPECT_TRUE(r.step == 0 && r.t_hi == 0.0 && r.t_lo == 0.0);
            continue;
        }
        const double error = error_of(r.t_hi, r.t_lo, t.get(), phi.get());
        worst = std::max(worst, error);
        if (error > fast::kReductionError && ++failures <= 5)
            ADD_FAILURE() << "a " << describe(a_value) << ", b " << describe(b_value) << ": step " << r.step
                          << ", error 2^" << std::log2(error);
    }
    EXPECT_EQ(failures, 0);
    EXPECT_LE(largest, fast::kLargestReduced);
    std::printf("reduction: worst error 2^%.1f of atan(a/b), largest |t| 2^%.4f\n", std::log2(worst),
                std::log2(largest));
}

// t + atan_tail against atan(t), relative to |t|, over the whole domain:
// its ends, a dense grid, random points, with t_lo as the reduction leaves
// it (up to 2^-26 |t_hi|, either sign).
TEST(Atan2FastOracle, PolynomialWithinItsBound)
{
    std::mt19937_64 random(1818);
    std::vector<double> t_his;
    const double end = paletrix::dd::split(fast::kLargestReduced).hi;
    for (int k = 0; k <= 20000; ++k)
        t_his.push_back(end * k / 20000.0);
    for (int k = 0; k < 100000; ++k)
        t_his.push_back(end * std::exp2(-40.0 * static_cast<double>(random() >> 11) * 0x1p-53));
    for (int k = 0; k < 1000; ++k)
        t_his.push_back(std::bit_cast<double>(std::bit_cast<std::int64_t>(end) - k * (std::int64_t{1} << 27)));
    MpfrValue t(400), exact(400);
    double worst = 0.0;
    long long failures = 0;
    for (double t_hi : t_his) {
        t_hi = paletrix::dd::split(t_hi).hi; // 26 bits, as reduce() gives it
        if (t_hi == 0.0)
            continue;
        for (const double sign : {1.0, -1.0}) {
            const double hi = sign * t_hi;
            const double lo = t_hi * 0x1p-26 * (static_cast<double>(random() >> 11) * 0x1p-52 - 1.0);
            mpfr_set_d(t.get(), hi, MPFR_RNDN);
            mpfr_add_d(t.get(), t.get(), lo, MPFR_RNDN);
            if (std::fabs(mpfr_get_d(t.get(), MPFR_RNDA)) > fast::kLargestReduced)
                continue;
            mpfr_atan(exact.get(), t.get(), MPFR_RNDN);
            const double tail = fast::atan_tail(hi, lo);
            MpfrValue sum(400);
            mpfr_set_d(sum.get(), tail, MPFR_RNDN);
            mpfr_add(sum.get(), sum.get(), t.get(), MPFR_RNDN);
            mpfr_sub(sum.get(), sum.get(), exact.get(), MPFR_RNDN);
            mpfr_div(sum.get(), sum.get(), t.get(), MPFR_RNDN);
            const double error = std::fabs(mpfr_get_d(sum.get(), MPFR_RNDU));
            worst = std::max(worst, error);
            if (error > fast::kPolynomialError && ++failures <= 5)
                ADD_FAILURE() << "t " << describe(hi) << " + " << describe(lo) << ": error 2^" << std::log2(error);
        }
    }
    EXPECT_EQ(failures, 0);
    std::printf("polynomial: worst error 2^%.1f of |t|\n", std::log2(worst));
}

// The whole approximation against the angle bound, for a pair (u, w).
double angle_error(double u, double w)
{
    MpfrValue x(53), y(53), exact(400);
    mpfr_set_d(x.get(), u, MPFR_RNDN);
    mpfr_set_d(y.get(), w, MPFR_RNDN);
    mpfr_atan2(exact.get(), x.get(), y.get(), MPFR_RNDN);
    const paletrix::dd::DoubleDouble angle = fast::approximate(u, w);
    return error_of(angle.hi, angle.lo, exact.get(), exact.get());
}

// Random pairs in every octant, their ratios down to 2^-20, and the axes.
TEST(Atan2FastOracle, RandomPairsWithinTheAngleBound)
{
    std::mt19937_64 random(1918);
    double worst = 0.0;
    long long failures = 0;
    for (int k = 0; k < 300000; ++k) {
        const double large = std::ldexp(1.0 + static_cast<double>(random() >> 12) * 0x1p-52, static_cast<int>(random() % 12) - 3);
        const double ratio = k % 3 == 0 ? std::exp2(-20.0 * static_cast<double>(random() >> 11) * 0x1p-53)
                                        : static_cast<double>(random() >> 11) * 0x1p-53;
        double small = std::max(large * ratio, large * 0x1p-20);
        if (k % 1000 == 0)
            small = 0.0;
        const bool steep = random() % 2 != 0;
        const double u = (steep ? large : small) * (random() % 2 ? -1.0 : 1.0);
        const double w = (steep ? small : large) * (random() % 2 ? -1.0 : 1.0);
        if (u == 0.0 && w >= 0.0)
            continue;
        const double error = angle_error(u, w);
        worst = std::max(worst, error);
        if (error > fast::kAngleError && ++failures <= 5)
            ADD_FAILURE() << "u " << describe(u) << ", w " << describe(w) << ": error 2^" << std::log2(error);
    }
    EXPECT_EQ(failures, 0);
    std::printf("random pairs: worst error 2^%.1f of the angle\n", std::log2(worst));
}

// Every pair the channels give, in every mode: within the angle bound, and
// every hue the test decides equal to MPFR's; how many it left to the
// exact path.
TEST(Atan2FastOracle, EveryPairOfChannelsWithinTheBoundAndDecidedHuesExact)
{
    // As the documents give them: a change that sends more pairs to the
    // exact path (a reach too wide, say) fails here, not only in the time.
    const long long kOpenByMode[] = {156, 5, 6, 8};
    double worst = 0.0;
    for (const Mode &m : kModes) {
        long long failures = 0, open = 0, pairs_checked = 0;
        for (const PlaneModel &p : plane_models(m)) {
            if (p.u == 0.0 && p.w >= 0.0)
                continue;
            ++pairs_checked;
            const double error = angle_error(p.u, p.w);
            worst = std::max(worst, error);
            double hue;
            const bool decided = fast::decide_hue(fast::approximate(p.u, p.w), m.rounding, hue);
            open += decided ? 0 : 1;
            if ((error > fast::kAngleError || (decided && bits(hue) != bits(p.hue))) && ++failures <= 5)
                ADD_FAILURE() << m.name << " u " << describe(p.u) << ", w " << describe(p.w) << ": error 2^"
                              << std::log2(error) << ", decided " << decided << " as " << describe(hue) << " vs "
                              << describe(p.hue);
        }
        EXPECT_EQ(failures, 0) << m.name;
        EXPECT_EQ(pairs_checked, 195713) << m.name;
        EXPECT_EQ(open, kOpenByMode[&m - kModes]) << m.name;
        std::printf("%s: %lld pairs, %lld left to the exact path\n", m.name, pairs_checked, open);
    }
    std::printf("every pair: worst error 2^%.1f of the angle\n", std::log2(worst));
}

// The exact value of a 128-bit fixed-point number at 2^-128.
void set_fixed(mpfr_ptr out, const paletrix::fixed::Fixed<2> &x)
{
    mpfr_set_ui(out, static_cast<unsigned long>(x.limb[1]), MPFR_RNDN);
    mpfr_mul_2ui(out, out, 64, MPFR_RNDN);
    mpfr_add_ui(out, out, static_cast<unsigned long>(x.limb[0]), MPFR_RNDN);
    mpfr_div_2ui(out, out, 128, MPFR_RNDN);
}

// atan2_64's series against MPFR over its domain, t at 2^-128 up to 2^-9
// (1 + 2^-34): its ends, random values in every binade, and the last
// bits all set.
TEST(Atan2Oracle, SeriesWithinItsBound)
{
    using paletrix::fixed::Fixed;
    std::mt19937_64 random(64);
    const Fixed<2> end = {{0x0000000400000000u, 0x0080000000000000u}}; // 2^-9 (1 + 2^-34)
    std::vector<Fixed<2>> ts = {end, {{~std::uint64_t{0}, 0x0080000003ffffffu}}, {{1, 0}}};
    for (int k = 0; k < 300000; ++k) {
        Fixed<2> t = {{random(), random() >> 9}}; // below 2^-9
        t = paletrix::fixed::shift_right(t, static_cast<int>(random() % 100));
        ts.push_back(t);
    }
    MpfrValue t(128), exact(400), got(400);
    double worst = 0.0;
    for (const Fixed<2> &value : ts) {
        if (paletrix::fixed::is_zero(value))
            continue;
        set_fixed(t.get(), value);
        mpfr_atan(exact.get(), t.get(), MPFR_RNDN);
        set_fixed(got.get(), paletrix::atan_of_small(value));
        mpfr_sub(got.get(), got.get(), exact.get(), MPFR_RNDN);
        // Relative to t, with the output's own truncation (2^-128) apart.
        mpfr_abs(got.get(), got.get(), MPFR_RNDN);
        mpfr_sub_d(got.get(), got.get(), 0x1p-127, MPFR_RNDN);
        mpfr_div(got.get(), got.get(), t.get(), MPFR_RNDN);
        worst = std::max(worst, mpfr_get_d(got.get(), MPFR_RNDU));
    }
    EXPECT_LE(worst, paletrix::kAtanOfSmallError);
    std::printf("atan2_64's series: worst error 2^%.1f of t beyond 2^-127\n", std::log2(worst));
}

// Every colour through the loaded library: hue, saturation and intensity
// as the model gives them.
TEST(HsiOracle, EveryColourForwardInEveryMode)
{
    const ClrRgbToHSIProc rgb_to_hsi = loaded_rgb_to_hsi();
    ASSERT_NE(rgb_to_hsi, nullptr) << PALETRIX_LIBRARY_PATH;
    for (const Mode &m : kModes) {
        const std::vector<PlaneModel> &plane = plane_models(m);
        double intensity_of_sum[766];
        for (int sum = 0; sum < 766; ++sum)
            intensity_of_sum[sum] = ieee(static_cast<double>(sum), Op::kDiv, 3.0, m.mpfr);

        const RoundingMode mode(m.fenv);
        long long failures = 0;
        for (int r = 0; r < 256; ++r)
            for (int g = 0; g < 256; ++g)
                for (int b = 0; b < 256; ++b) {
                    const RgbColor in = to_record({r, g, b});
                    HsiColor out;
                    rgb_to_hsi(&in, &out);
                    const PlaneModel &p = plane[static_cast<std::size_t>(
                        pairs().index[static_cast<std::size_t>(pair_key(r, g, b))])];
                    if (bits(out.hue) != bits(p.hue) || bits(out.saturation) != bits(p.saturation) ||
                        bits(out.intensity) != bits(intensity_of_sum[r + g + b])) {
                        if (++failures <= 5)
                            ADD_FAILURE() << m.name << " " << Rgb{r, g, b} << ": hue " << describe(out.hue)
                                          << " vs " << describe(p.hue) << ", saturation "
                                          << describe(out.saturation) << " vs " << describe(p.saturation);
                    }
                }
        EXPECT_EQ(failures, 0) << m.name;
    }
}

// sin and cos of `angle` rounded to 64 bits in `m`, by MPFR.
void expected_sincos(double angle, const Mode &m, mpfr_ptr sine, mpfr_ptr cosine)
{
    MpfrValue x(53);
    mpfr_set_d(x.get(), angle, MPFR_RNDN);
    mpfr_set_prec(sine, 64);
    mpfr_set_prec(cosine, 64);
    mpfr_sin(sine, x.get(), m.mpfr);
    mpfr_cos(cosine, x.get(), m.mpfr);
}

// Checks sincos_64, and either path alone, for one angle and mode.
// Returns false on a mismatch (reported once per angle).
bool check_sincos(double angle, const Mode &m, long long &fast_undecided)
{
    MpfrValue sine(64), cosine(64);
    expected_sincos(angle, m, sine.get(), cosine.get());
    const paletrix::SinCos got = paletrix::sincos_64(angle, m.rounding);
    bool ok = equals(got.sin, sine.get()) && equals(got.cos, cosine.get());
    if (std::fabs(angle) >= 0x1p-32) {
        // the path sincos_64 takes first: the small angles' below 2^-18
        paletrix::SinCos fast;
        const bool decided = std::fabs(angle) < 0x1p-18 ? paletrix::sincos_64_small(angle, m.rounding, fast)
                                                        : paletrix::sincos_64_fast(angle, m.rounding, fast);
        if (decided) {
            ok = ok && equals(fast.sin, sine.get()) && equals(fast.cos, cosine.get());
        } else {
            ++fast_undecided;
            // then the middle path's, which decides every angle found so far
            paletrix::SinCos middle;
            ok = ok && (std::fabs(angle) < 0x1p-18 || (paletrix::sincos_64_middle(angle, m.rounding, middle) &&
                                                         equals(middle.sin, sine.get()) &&
                                                         equals(middle.cos, cosine.get())));
        }
        // the double-double path before them, where its domain holds
        namespace dd_path = paletrix::sincos_fast;
        paletrix::SinCos dd;
        dd_path::Values values;
        if (std::fabs(angle) >= dd_path::kSmallestAngle && std::fabs(angle) < dd_path::kLargestAngle &&
            dd_path::decide(dd_path::approximate(angle), m.rounding, dd, values))
            ok = ok && equals(dd.sin, sine.get()) && equals(dd.cos, cosine.get());
        const paletrix::SinCos accurate = paletrix::sincos_64_accurate(angle, m.rounding);
        ok = ok && equals(accurate.sin, sine.get()) && equals(accurate.cos, cosine.get());
    }
    if (!ok)
        ADD_FAILURE() << m.name << " angle " << describe(angle) << ": expected sin " << show(sine.get()) << ", cos "
                      << show(cosine.get());
    return ok;
}

std::vector<double> every_hue()
{
    std::vector<double> hues;
    for (const Mode &m : kModes)
        for (const PlaneModel &p : plane_models(m))
            if (!std::isnan(p.hue) && p.hue != 0.0)
                hues.push_back(p.hue);
    std::sort(hues.begin(), hues.end());
    hues.erase(std::unique(hues.begin(), hues.end()), hues.end());
    return hues;
}

TEST(SinCosOracle, EveryHueOfEveryColourInEveryMode)
{
    const std::vector<double> hues = every_hue();
    EXPECT_GT(hues.size(), 190000u);
    for (const Mode &m : kModes) {
        long long failures = 0, undecided = 0;
        for (double hue : hues)
            if (!check_sincos(hue, m, undecided) && ++failures >= 5)
                break;
        EXPECT_EQ(failures, 0) << m.name;
        std::printf("%s: %zu hues, fast path undecided for %lld\n", m.name, hues.size(), undecided);
    }
}

// How many of the 16,777,216 colours' records, as ClrRgbToHSI writes them
// in each mode, the double-double path leaves to sincos_64 in that mode:
// pinned, so that a looser bound or a slower test shows here.
TEST(SinCosOracle, DoubleDoubleFallbacksOverEveryColourArePinned)
{
    std::vector<long long> colours_of_pair(pairs().representative.size());
    for (int r = 0; r < 256; ++r)
        for (int g = 0; g < 256; ++g)
            for (int b = 0; b < 256; ++b)
                ++colours_of_pair[static_cast<std::size_t>(pairs().index[static_cast<std::size_t>(pair_key(r, g, b))])];
    namespace dd_path = paletrix::sincos_fast;
    const long long kPinned[] = {66592, 19973, 40195, 73484};
    for (const Mode &m : kModes) {
        long long open = 0, with_sine = 0;
        const std::vector<PlaneModel> &models = plane_models(m);
        for (std::size_t k = 0; k < models.size(); ++k) {
            const double hue = models[k].hue;
            if (std::isnan(hue) || hue == 0.0)
                continue;
            with_sine += colours_of_pair[k];
            ASSERT_TRUE(std::fabs(hue) >= dd_path::kSmallestAngle && std::fabs(hue) < dd_path::kLargestAngle);
            paletrix::SinCos out;
            dd_path::Values values;
            if (!dd_path::decide(dd_path::approximate(hue), m.rounding, out, values))
                open += colours_of_pair[k];
        }
        std::printf("%s: %lld of %lld colours left to sincos_64\n", m.name, open, with_sine);
        EXPECT_EQ(open, kPinned[&m - kModes]) << m.name;
    }
}

// Angles over every binade below 2^63, near multiples of pi/2, and tiny
// and subnormal ones, in random modes.
TEST(SinCosOracle, RandomAndHardAngles)
{
    std::mt19937_64 random(20261222);
    std::vector<double> angles;
    for (int k = 0; k < 1500000; ++k) {
        const int exponent = static_cast<int>(random() % 1137) - 1074; // 2^-1074 .. 2^62
        const double significand = 1.0 + static_cast<double>(random() >> 12) * 0x1p-52;
        angles.push_back(std::ldexp(significand, exponent) * (random() % 2 ? -1.0 : 1.0));
    }
    MpfrValue pi(1000), multiple(1000);
    mpfr_const_pi(pi.get(), MPFR_RNDN);
    for (int k = 0; k < 500000; ++k) {
        // k pi/2 for k up to 2^60, then a few million ulps either side
        const unsigned long long q = random() >> (4 + random() % 60);
        mpfr_mul_ui(multiple.get(), pi.get(), 1, MPFR_RNDN);
        mpfr_mul_2si(multiple.get(), multiple.get(), -1, MPFR_RNDN);
        mpfr_mul_ui(multiple.get(), multiple.get(), static_cast<unsigned long>(q | 1), MPFR_RNDN);
        const double nearest = mpfr_get_d(multiple.get(), MPFR_RNDN);
        const std::int64_t offset = static_cast<std::int64_t>(random() % 8000001) - 4000000;
        const double angle = std::bit_cast<double>(std::bit_cast<std::int64_t>(nearest) + offset);
        if (std::isfinite(angle) && std::fabs(angle) < 0x1p63)
            angles.push_back(angle);
    }
    for (int k = 0; k < 20000; ++k) {
        angles.push_back(std::bit_cast<double>(random() % 0x0010000000000000u)); // subnormal
        angles.push_back(std::ldexp(1.0 + static_cast<double>(random() >> 12) * 0x1p-52, -33 + k % 8));
    }
    angles.push_back(0x1p-32);
    angles.push_back(-0x1p-32);
    angles.push_back(9223372036854775e3); // the largest double below 2^63
    angles.push_back(3.141592653589793);
    angles.push_back(1.5707963267948966);

    long long failures = 0, undecided = 0;
    std::size_t k = 0;
    for (double angle : angles) {
        if (angle == 0.0)
            continue;
        if (!check_sincos(angle, kModes[k++ % 4], undecided) && ++failures >= 10)
            break;
    }
    EXPECT_EQ(failures, 0);
    std::printf("%zu angles, fast path undecided for %lld\n", angles.size(), undecided);
}

struct HardCase {
    std::uint64_t angle;
    bool cosine, nearest;
    double distance;
    const char *family;
};
const HardCase kHardCases[] = {
#include "hard_cases.inc"
};

// The search's hues, both signs, in every mode: both paths against MPFR,
// and how many each family leaves to the accurate path.
TEST(SinCosOracle, HardCases)
{
    EXPECT_GT(std::size(kHardCases), 200u);
    long long failures = 0;
    std::map<std::string, std::pair<long long, long long>> open_by_family; // undecided, checked
    for (const HardCase &c : kHardCases) {
        const double angle = std::bit_cast<double>(c.angle);
        for (double signed_angle : {angle, -angle})
            for (const Mode &m : kModes) {
                long long undecided = 0;
                if (!check_sincos(signed_angle, m, undecided))
                    ++failures;
                auto &counts = open_by_family[c.family];
                counts.first += undecided;
                ++counts.second;
            }
    }
    EXPECT_EQ(failures, 0);
    for (const auto &[family, counts] : open_by_family)
        std::printf("%s: fast path open for %lld of %lld\n", family.c_str(), counts.first, counts.second);
}

// The records built to show one unit of the sine or cosine: their pinned
// bytes are the model's.
TEST(HsiOracle, ExactRecordsAreTheModels)
{
    for (const ExactRecord &r : kExactRecords) {
        const std::array<int, 3> expected = {r.red, r.green, r.blue};
        EXPECT_EQ(model_back(std::bit_cast<double>(r.hue), std::bit_cast<double>(r.saturation),
                             std::bit_cast<double>(r.intensity), kModes[r.mode].mpfr),
                  expected)
            << kModes[r.mode].name << " hue " << describe(std::bit_cast<double>(r.hue));
    }
}

// The product of a 64-bit significand and a double, rounded once: ties,
// overflow, gradual underflow and every mode.
TEST(ProductOracle, RoundedOnceToDouble)
{
    std::mt19937_64 random(7);
    const double scales[] = {1.0, 2.0, 0.5, 3.0, 100.0, 208.20662813657015, 1e308, kMax, 5e-324, 1e-310,
                             0x1p-1022, 2.2250738585072009e-308, 1e-300, -7.5};
    long long failures = 0;
    for (int k = 0; k < 200000 && failures < 10; ++k) {
        // One in four: a significand of two set bits and a power of two
        // that lands the product among the subnormals, where a tie is a
        // matter of which bit is set.
        const bool sparse = k % 4 == 1;
        const std::uint64_t significand =
            sparse ? (std::uint64_t{1} << 63) | (std::uint64_t{1} << (random() % 63)) : random() | (std::uint64_t{1} << 63);
        const Extended x = {significand, static_cast<int>(random() % 40) - 20, random() % 2 != 0};
        const double scale = sparse ? std::ldexp(1.0, static_cast<int>(random() % 80) - 1100)
                             : k % 3 == 0 ? scales[random() % std::size(scales)]
                                          : std::ldexp(1.0 + static_cast<double>(random() >> 12) * 0x1p-52,
                                                       static_cast<int>(random() % 2098) - 1074);
        const Mode &m = kModes[random() % 4];
        MpfrValue product(200), factor(53);
        set_extended(product.get(), x);
        mpfr_set_d(factor.get(), scale, MPFR_RNDN);
        mpfr_mul(product.get(), product.get(), factor.get(), MPFR_RNDN); // exact at 200 bits
        const double expected = ieee_double(product.get(), m.mpfr);
        const double got = paletrix::scaled_to_double(x, scale, m.rounding);
        if (bits(got) != bits(expected) && ++failures <= 5)
            ADD_FAILURE() << m.name << " " << x.significand << " 2^" << x.exponent << " times " << describe(scale)
                          << ": " << describe(got) << " vs " << describe(expected);
    }
    EXPECT_EQ(failures, 0);
}

} // namespace
