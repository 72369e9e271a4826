// The four IEEE rounding directions, in the order both x86 control words
// encode them, so that a mode field converts by a cast.
#ifndef PALETRIX_ROUNDING_H
#define PALETRIX_ROUNDING_H

#include <cstdint>

namespace paletrix {

enum class Rounding : std::uint32_t { kToNearest, kDownward, kUpward, kTowardZero };

} // namespace paletrix

#endif
