// The four IEEE rounding directions, in the order both x86 control words
// encode them, so that a mode field converts by a cast; and the one place
// that decides what a mode does to a magnitude: YIQ's products, the 64-bit
// roundings and their rounding to double, and the hue's test all round
// through it.
#ifndef PALETRIX_ROUNDING_H
#define PALETRIX_ROUNDING_H

#include <cstdint>

namespace paletrix {

enum class Rounding : std::uint32_t { kToNearest, kDownward, kUpward, kTowardZero };

// What a mode does to the magnitude of a value of a given sign: to nearest
// (ties to even), down (toward zero) or up (away from it).
enum class Direction : std::uint32_t { kToNearest, kDown, kUp };

constexpr Direction direction_of(Rounding mode, bool negative)
{
    if (mode == Rounding::kToNearest)
        return Direction::kToNearest;
    return mode == (negative ? Rounding::kDownward : Rounding::kUpward) ? Direction::kUp : Direction::kDown;
}

// Whether a directed mode takes the magnitude up.
constexpr bool rounds_magnitude_up(Rounding mode, bool negative)
{
    return direction_of(mode, negative) == Direction::kUp;
}

// Whether a magnitude cut to whole units goes up one unit: the part cut off
// against half a unit (below, equal, above: -1, 0, 1), whether that part is
// zero, and whether the kept units are odd.
constexpr bool rounds_up(Direction direction, bool kept_odd, int against_half, bool rest_zero)
{
    if (direction == Direction::kToNearest)
        return against_half > 0 || (against_half == 0 && kept_odd);
    return direction == Direction::kUp && !rest_zero;
}

// Which side of a boundary: for a representable x whose exact value lies
// off it, beyond x (farther from zero) or inside, the units a directed
// rounding moves x's magnitude by: up one where the value lies beyond and
// the direction is up, down one where it lies inside and the direction is
// down, else none.
constexpr int directed_step(Direction direction, bool beyond)
{
    return int{direction == Direction::kUp} - int{!beyond};
}

} // namespace paletrix

#endif
