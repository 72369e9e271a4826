// The oracle's measured figures: each printed, and recorded in the test
// report as a property, from which tests/oracle/measured_figures.cmake
// writes (and checks) the generated section of docs/abi.md. The documents
// and comments refer to that section instead of copying a measurement.
#ifndef PALETRIX_TESTS_FIGURES_H
#define PALETRIX_TESTS_FIGURES_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

// One row of the section: what was measured, the bound it must stay within
// (or "pinned", or "-"), and the measurement. No '|' (the table's), no
// ';' or brackets (the script's lists) and nothing the report writes as an
// entity, which ends in ';', in any of them.
inline void record_figure(const std::string &what, const std::string &bound, const std::string &measured)
{
    std::printf("%s: %s (bound %s)\n", what.c_str(), measured.c_str(), bound.c_str());
    for (const std::string &text : {what, bound, measured})
        EXPECT_EQ(text.find_first_of("|;[]'\"&<>"), std::string::npos) << text;
    ::testing::Test::RecordProperty(what, bound + " | " + measured);
}

// x as 2^k: k whole where it is, else to `decimals` places.
inline std::string power_of_two(double x, int decimals = 1)
{
    const double k = std::log2(x);
    char text[64];
    if (k == std::round(k))
        std::snprintf(text, sizeof text, "2^%.0f", k);
    else
        std::snprintf(text, sizeof text, "2^%.*f", decimals, k);
    return text;
}

// A measured error in units: as 2^k from 1000 up, else to three digits.
inline std::string in_units(double x)
{
    if (x >= 1000.0)
        return power_of_two(x, 2) + " units";
    char text[64];
    std::snprintf(text, sizeof text, "%.3g units", x);
    return text;
}

// A bound in units: its powers of two from 2^10 up, then the rest.
inline std::string units_bound(std::uint64_t x)
{
    std::string text;
    for (int k = 63; k >= 10; --k)
        if (x >> k & 1) {
            text += (text.empty() ? "2^" : " + 2^") + std::to_string(k);
            x &= ~(std::uint64_t{1} << k);
        }
    if (x != 0 || text.empty())
        text += (text.empty() ? "" : " + ") + std::to_string(x);
    return text + " units";
}

// n with its thousands apart: 195,713.
inline std::string grouped(long long n)
{
    const std::string digits = std::to_string(n < 0 ? -n : n);
    std::string text = n < 0 ? "-" : "";
    for (std::size_t k = 0; k < digits.size(); ++k) {
        if (k > 0 && (digits.size() - k) % 3 == 0)
            text += ',';
        text += digits[k];
    }
    return text;
}

// Counts of the four modes (kModes' order), as "a / b / c / d".
inline std::string by_mode(const std::vector<long long> &counts)
{
    std::string text;
    for (const long long n : counts)
        text += (text.empty() ? "" : " / ") + grouped(n);
    return text;
}

// The label of a row of counts by mode.
inline constexpr const char *kByMode = "to nearest / downward / upward / toward zero";

#endif
