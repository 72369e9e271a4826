#include "math/extended.h"

#include <bit>
#include <cstdint>

namespace paletrix {

namespace {

using fixed::Fixed;

constexpr int kSignificandBits = 53;
constexpr int kMaxExponent = 1023;
constexpr int kMinNormalExponent = -1022;
constexpr int kSubnormalLsbExponent = -1074;

double with_sign(std::uint64_t magnitude_bits, bool negative)
{
    return std::bit_cast<double>(magnitude_bits | (negative ? std::uint64_t{1} << 63 : 0));
}

int compare(std::uint64_t a, std::uint64_t b) { return a < b ? -1 : a > b ? 1 : 0; }

// magnitude * 2^lsb_exponent, rounded to double in `mode`.
double round_to_double(const Fixed<2> &magnitude, int lsb_exponent, bool negative, Rounding mode)
{
    const int width = 128 - fixed::leading_zeros(magnitude);
    if (width == 0)
        return with_sign(0, negative);
    const int top = lsb_exponent + width - 1;
    if (top > kMaxExponent) {
        const bool to_infinity = direction_of(mode, negative) != Direction::kDown;
        return with_sign(to_infinity ? 0x7FF0000000000000u : 0x7FEFFFFFFFFFFFFFu, negative);
    }
    const int dropped = top >= kMinNormalExponent ? width - kSignificandBits : kSubnormalLsbExponent - lsb_exponent;
    std::uint64_t kept;
    if (dropped <= 0) {
        kept = magnitude.limb[0] << -dropped;
    } else if (dropped > 128) {
        // Below half the least subnormal.
        kept = rounds_magnitude_up(mode, negative) ? 1 : 0;
    } else {
        const Fixed<2> kept_part = fixed::shift_right(magnitude, dropped);
        kept = kept_part.limb[0];
        const Fixed<2> rest = fixed::sub(magnitude, fixed::shift_left(kept_part, dropped));
        const int against_half = fixed::compare(rest, fixed::power_of_two<2>(dropped - 1));
        kept += rounds_up(direction_of(mode, negative), (kept & 1) != 0, against_half, fixed::is_zero(rest)) ? 1u : 0u;
    }
    // A normal significand carries its leading bit into the exponent field,
    // so rounding up to the next binade, to the least normal or to
    // infinity needs no special case.
    const std::uint64_t biased_below = top >= kMinNormalExponent ? static_cast<std::uint64_t>(top + 1022) : 0;
    return with_sign((biased_below << 52) + kept, negative);
}

} // namespace

double to_double(const Extended &x, Rounding mode)
{
    if (x.exponent < kMinNormalExponent || x.exponent > kMaxExponent)
        return round_to_double({{x.significand, 0}}, x.exponent - 63, x.negative, mode);
    // A normal result: 11 bits dropped.
    const std::uint64_t kept = x.significand >> 11;
    const std::uint64_t rest = x.significand & 0x7FF;
    const Direction direction = direction_of(mode, x.negative);
    const std::uint64_t up = rounds_up(direction, (kept & 1) != 0, compare(rest, 0x400), rest == 0) ? 1 : 0;
    return with_sign((static_cast<std::uint64_t>(x.exponent + 1022) << 52) + kept + up, x.negative);
}

double scaled_to_double(const Extended &x, double scale, Rounding mode)
{
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(scale);
    if ((bits & 0x7FF0000000000000u) == 0x7FF0000000000000u || (bits << 1) == 0) {
        // Zero, infinity or NaN: the sign of x times scale, which IEEE
        // multiplication gives exactly.
        return (x.negative ? -1.0 : 1.0) * scale;
    }
    const Decomposed s = decompose(scale);
    const fixed::Wide product = fixed::mul_64x64(x.significand, s.significand);
    const bool negative = x.negative != (bits >> 63 != 0);
    const int lsb_exponent = x.exponent - 63 + s.exponent;
    // The common case, a normal product: its 116 or 117 bits drop 63 or 64.
    const int dropped = 63 + static_cast<int>(product.hi >> 52);
    const int top = lsb_exponent + dropped + 52;
    if (top < kMinNormalExponent || top > kMaxExponent)
        return round_to_double({{product.lo, product.hi}}, lsb_exponent, negative, mode);
    const std::uint64_t kept = dropped == 64 ? product.hi : (product.hi << 1) | (product.lo >> 63);
    const std::uint64_t rest = dropped == 64 ? product.lo : product.lo << 1; // aligned to the top
    const Direction direction = direction_of(mode, negative);
    const std::uint64_t up =
        rounds_up(direction, (kept & 1) != 0, compare(rest, std::uint64_t{1} << 63), rest == 0) ? 1 : 0;
    return with_sign((static_cast<std::uint64_t>(top + 1022) << 52) + kept + up, negative);
}

} // namespace paletrix
