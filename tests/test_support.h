// Small helpers shared by the conversion tests.
#ifndef PALETRIX_TESTS_TEST_SUPPORT_H
#define PALETRIX_TESTS_TEST_SUPPORT_H

#include "paletrix.h"

#include <bit>
#include <cfenv>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <ostream>
#include <string>

// A colour as plain ints, comparable and printable in test messages.
struct Rgb {
    int red, green, blue;
    bool operator==(const Rgb &) const = default;
};

inline std::ostream &operator<<(std::ostream &os, const Rgb &c)
{
    return os << "rgb(" << c.red << ", " << c.green << ", " << c.blue << ")";
}

inline RgbColor to_record(const Rgb &c)
{
    return {static_cast<unsigned char>(c.red), static_cast<unsigned char>(c.green),
            static_cast<unsigned char>(c.blue)};
}

inline Rgb from_record(const RgbColor &c) { return {c.red, c.green, c.blue}; }

// Counts over a sweep of `total` inputs, the count of `rest` being what the
// others leave: the pinned counts are only those that are independent.
template <typename Key, typename Count>
std::map<Key, Count> with_rest(std::map<Key, Count> counts, const Key &rest, Count total)
{
    for (const auto &entry : counts)
        total -= entry.second;
    counts[rest] = total;
    return counts;
}

// Doubles are compared bit for bit: -0.0 differs from +0.0, NaNs by pattern.
inline std::uint64_t bits(double value) { return std::bit_cast<std::uint64_t>(value); }

// Shortest round-tripping decimal and the bit pattern, for messages.
inline std::string describe(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.17g (0x%016" PRIx64 ")", value, bits(value));
    return text;
}

#define EXPECT_SAME_DOUBLE(actual, expected) \
    EXPECT_EQ(bits(actual), bits(expected)) << describe(actual) << " vs " << describe(expected)

// Sets the rounding mode of the calling thread (x87 and SSE alike) for one
// scope.
class RoundingMode {
public:
    explicit RoundingMode(int mode) : saved_(std::fegetround()) { std::fesetround(mode); }
    ~RoundingMode() { std::fesetround(saved_); }
    RoundingMode(const RoundingMode &) = delete;
    RoundingMode &operator=(const RoundingMode &) = delete;

private:
    int saved_;
};

struct NamedRoundingMode {
    int mode;
    const char *name;
};
inline constexpr NamedRoundingMode kRoundingModes[] = {
    {FE_TONEAREST, "to nearest"}, {FE_DOWNWARD, "downward"},
    {FE_UPWARD, "upward"},        {FE_TOWARDZERO, "toward zero"},
};

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kSignallingNaN = std::numeric_limits<double>::signaling_NaN();
constexpr double kMax = std::numeric_limits<double>::max();

#endif
