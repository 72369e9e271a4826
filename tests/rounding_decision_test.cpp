// The rounding tests on crafted approximations, either side of each margin:
// real approximations sit far inside their bounds, so the end-to-end tests
// would not see a margin too small, a side not checked or a distance
// measured one way only. First the decision they all share (rounding.h),
// where the end-to-end tests reach a tie or a sign only by chance.
#include "math/atan2_fast.h"
#include "math/extended.h"
#include "math/rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

using paletrix::Direction;
using paletrix::Extended;
using paletrix::Rounding;
using paletrix::fixed::Fixed;

constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
constexpr std::uint64_t kError = 1000;

// Each mode on each sign: what it does to the magnitude.
TEST(RoundingDecision, DirectionOfEachModeOnEachSign)
{
    const struct {
        Rounding mode;
        bool negative;
        Direction direction;
    } cases[] = {
        {Rounding::kToNearest, false, Direction::kToNearest}, {Rounding::kToNearest, true, Direction::kToNearest},
        {Rounding::kDownward, false, Direction::kDown},       {Rounding::kDownward, true, Direction::kUp},
        {Rounding::kUpward, false, Direction::kUp},           {Rounding::kUpward, true, Direction::kDown},
        {Rounding::kTowardZero, false, Direction::kDown},     {Rounding::kTowardZero, true, Direction::kDown},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << static_cast<int>(c.mode) << " negative " << c.negative);
        EXPECT_EQ(paletrix::direction_of(c.mode, c.negative), c.direction);
        EXPECT_EQ(paletrix::rounds_magnitude_up(c.mode, c.negative), c.direction == Direction::kUp);
    }
}

// Whether the kept units go up: to nearest by the rest against half a unit,
// ties to even; directed by whether anything is cut off.
TEST(RoundingDecision, KeptUnitsGoUpByDirectionRestAndParity)
{
    const struct {
        Direction direction;
        bool kept_odd;
        int against_half;
        bool rest_zero, up;
    } cases[] = {
        {Direction::kToNearest, true, -1, false, false}, {Direction::kToNearest, true, -1, true, false},
        {Direction::kToNearest, false, 0, false, false}, {Direction::kToNearest, true, 0, false, true},
        {Direction::kToNearest, false, 1, false, true},  {Direction::kUp, false, -1, false, true},
        {Direction::kUp, true, 1, false, true},          {Direction::kUp, true, -1, true, false},
        {Direction::kDown, true, 1, false, false},       {Direction::kDown, true, 0, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "direction " << static_cast<int>(c.direction) << " odd " << c.kept_odd
                                          << " against half " << c.against_half << " rest zero " << c.rest_zero);
        EXPECT_EQ(paletrix::rounds_up(c.direction, c.kept_odd, c.against_half, c.rest_zero), c.up);
    }
}

// A representable value with the exact one beyond it or inside: the units
// a directed rounding moves its magnitude.
TEST(RoundingDecision, DirectedStepBySide)
{
    const struct {
        Direction direction;
        bool beyond;
        int step;
    } cases[] = {
        {Direction::kUp, true, 1},
        {Direction::kUp, false, 0},
        {Direction::kDown, true, 0},
        {Direction::kDown, false, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "direction " << static_cast<int>(c.direction) << " beyond " << c.beyond);
        EXPECT_EQ(paletrix::directed_step(c.direction, c.beyond), c.step);
    }
}

// A 64-bit value to double drops 11 bits: the ties to even, either side of
// them, and each directed mode on each sign.
TEST(RoundingDecision, ExtendedToDoubleAtAndAroundTheMidpoint)
{
    constexpr std::uint64_t kEven = kHalf | 0x2000u << 11, kOdd = kEven | 1u << 11;
    const struct {
        std::uint64_t significand;
        Rounding mode;
        bool up;
    } cases[] = {
        {kEven | 0x400, Rounding::kToNearest, false}, {kOdd | 0x400, Rounding::kToNearest, true},
        {kEven | 0x3FF, Rounding::kToNearest, false}, {kEven | 0x401, Rounding::kToNearest, true},
        {kEven | 1, Rounding::kUpward, true},         {kEven, Rounding::kUpward, false},
        {kEven | 0x7FF, Rounding::kDownward, false},  {kEven | 0x7FF, Rounding::kTowardZero, false},
    };
    for (const auto &c : cases) {
        for (const bool negative : {false, true}) {
            SCOPED_TRACE(::testing::Message() << std::hex << c.significand << " mode " << static_cast<int>(c.mode)
                                              << " negative " << negative);
            // Downward and upward swap on a negative value.
            const Rounding mode = !negative || c.mode == Rounding::kToNearest || c.mode == Rounding::kTowardZero
                                      ? c.mode
                                      : c.mode == Rounding::kUpward ? Rounding::kDownward : Rounding::kUpward;
            const double magnitude = std::ldexp(static_cast<double>((c.significand >> 11) + (c.up ? 1 : 0)), -52);
            EXPECT_EQ(paletrix::to_double({c.significand, 0, negative}, mode), negative ? -magnitude : magnitude);
        }
    }
}

struct Rounded {
    bool decided;
    Extended out;
};

Rounded round_two_limbs(std::uint64_t top, std::uint64_t rest, bool negative, Rounding mode)
{
    Rounded r;
    r.decided = paletrix::round_to_extended(Fixed<2>{{rest, top}}, 5, negative, kError, mode, r.out);
    return r;
}

// To nearest: decided where the bits below the 64 kept are more than the
// error from half a unit, on either side of it.
TEST(RoundingDecision, ToNearestMeasuresTheDistanceToTheMidpointBothWays)
{
    const std::uint64_t top = kHalf | 0x1234;
    const struct {
        std::uint64_t rest;
        bool decided, up;
    } cases[] = {
        {kHalf - kError - 1, true, false},
        {kHalf - kError, false, false},
        {kHalf + kError, false, true},
        {kHalf + kError + 1, true, true},
        {0, true, false},
        {~std::uint64_t{0}, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rest);
        for (const bool negative : {false, true}) {
            const Rounded r = round_two_limbs(top, c.rest, negative, Rounding::kToNearest);
            EXPECT_EQ(r.decided, c.decided);
            EXPECT_EQ(r.out.significand, top + (c.up ? 1 : 0));
            EXPECT_EQ(r.out.exponent, 5);
            EXPECT_EQ(r.out.negative, negative);
        }
    }
}

// In a directed mode: decided where the rest is more than the error from
// both ends of the unit, the kept value and the next one.
TEST(RoundingDecision, DirectedModesCheckBothEndsOfTheUnit)
{
    const std::uint64_t top = kHalf | 0x1234;
    const struct {
        std::uint64_t rest;
        bool decided;
    } cases[] = {
        {kError, false},
        {kError + 1, true},
        {kHalf, true},
        {0 - kError - 1, true},
        {0 - kError, false},
    };
    const struct {
        Rounding mode;
        bool negative, up;
    } modes[] = {
        {Rounding::kDownward, false, false}, {Rounding::kDownward, true, true},
        {Rounding::kUpward, false, true},    {Rounding::kUpward, true, false},
        {Rounding::kTowardZero, false, false}, {Rounding::kTowardZero, true, false},
    };
    for (const auto &c : cases) {
        for (const auto &m : modes) {
            SCOPED_TRACE(::testing::Message() << c.rest << " mode " << static_cast<int>(m.mode) << " negative "
                                              << m.negative);
            const Rounded r = round_two_limbs(top, c.rest, m.negative, m.mode);
            EXPECT_EQ(r.decided, c.decided);
            EXPECT_EQ(r.out.significand, top + (m.up ? 1 : 0));
        }
    }
}

// Rounding up the largest significand carries into the next binade.
TEST(RoundingDecision, CarryIntoTheNextBinade)
{
    const Rounded r = round_two_limbs(~std::uint64_t{0}, kHalf + kError + 1, false, Rounding::kToNearest);
    EXPECT_TRUE(r.decided);
    EXPECT_EQ(r.out.significand, kHalf);
    EXPECT_EQ(r.out.exponent, 6);
}

// Normalising shifts the error with the value: with 8 leading zeros, a
// rest (error << 8) from the midpoint is open, one more unit of the
// shifted error decided.
TEST(RoundingDecision, NormalisingScalesTheError)
{
    constexpr int kShift = 8;
    for (const std::uint64_t units : {kError, kError + 1}) {
        SCOPED_TRACE(units);
        const std::uint64_t low = (kHalf >> kShift) - units;
        const Fixed<2> magnitude = {{low, std::uint64_t{1} << (63 - kShift)}};
        Extended out;
        const bool decided =
            paletrix::round_fixed_to_extended(magnitude, -100, false, kError, Rounding::kToNearest, out);
        EXPECT_EQ(decided, units > kError);
        EXPECT_EQ(out.significand, kHalf);
        EXPECT_EQ(out.exponent, -100 - kShift + 127);
    }
}

namespace fast = paletrix::atan2_fast;

double next_toward(double x, double to) { return std::nextafter(x, to); }

// The hue's test to nearest: hi + lo moved by the reach, on lo's side,
// must still round to hi.
TEST(RoundingDecision, HueToNearestLooksTheReachBeyondLo)
{
    const double hi = 0.75, half_unit = 0x1p-54;
    const double reach = hi * fast::kNearestReach;
    const struct {
        double lo;
        bool decided;
    } cases[] = {
        {half_unit - 2 * reach, true},
        {half_unit - reach / 2, false},
        {-(half_unit - 2 * reach), true},
        {-(half_unit - reach / 2), false},
        {0.0, true},
    };
    for (const auto &c : cases) {
        for (const double sign : {1.0, -1.0}) {
            SCOPED_TRACE(::testing::Message() << sign * hi << " + " << sign * c.lo);
            double hue;
            EXPECT_EQ(fast::decide_hue({sign * hi, sign * c.lo}, Rounding::kToNearest, hue), c.decided);
            if (c.decided) {
                EXPECT_EQ(hue, sign * hi);
            }
        }
    }
}

// In a directed mode: decided where |lo| passes the reach, and the hue is
// hi or its neighbour on lo's side as the mode rounds.
TEST(RoundingDecision, HueInADirectedModeRoundsLosSide)
{
    const double hi = 0.75;
    const double beyond = hi * fast::kDirectedReach * (1 + 0x1p-20);
    const double within = hi * fast::kDirectedReach * (1 - 0x1p-20);
    const struct {
        Rounding mode;
        double hi, lo, hue;
    } cases[] = {
        {Rounding::kDownward, hi, beyond, hi},
        {Rounding::kDownward, hi, -beyond, next_toward(hi, 0.0)},
        {Rounding::kDownward, -hi, -beyond, next_toward(-hi, -1.0)},
        {Rounding::kDownward, -hi, beyond, -hi},
        {Rounding::kUpward, hi, beyond, next_toward(hi, 1.0)},
        {Rounding::kUpward, hi, -beyond, hi},
        {Rounding::kUpward, -hi, beyond, next_toward(-hi, 0.0)},
        {Rounding::kUpward, -hi, -beyond, -hi},
        {Rounding::kTowardZero, hi, beyond, hi},
        {Rounding::kTowardZero, hi, -beyond, next_toward(hi, 0.0)},
        {Rounding::kTowardZero, -hi, beyond, next_toward(-hi, 0.0)},
        {Rounding::kTowardZero, -hi, -beyond, -hi},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << static_cast<int>(c.mode) << " " << c.hi << " + " << c.lo);
        double hue;
        EXPECT_TRUE(fast::decide_hue({c.hi, c.lo}, c.mode, hue));
        EXPECT_EQ(hue, c.hue);
        EXPECT_FALSE(fast::decide_hue({c.hi, c.lo * (within / beyond)}, c.mode, hue));
    }
}

} // namespace
