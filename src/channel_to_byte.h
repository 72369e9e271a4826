// ChannelToByte: a computed channel value to its byte, as the YIQ and HSI
// ways back need it.
//
//   v >= 255.0 (+inf included)            -> 255
//   NaN, -0.0, +0.0, negatives (-inf too)  -> 0
//   otherwise                              -> v truncated toward zero
//
// A C++ conversion to int truncates toward zero, and compiles to the
// truncating instruction of each target, which ignores the rounding mode:
// no control setting is needed for it.
#ifndef PALETRIX_CHANNEL_TO_BYTE_H
#define PALETRIX_CHANNEL_TO_BYTE_H

#include <cstdint>

namespace paletrix {

inline std::uint8_t ChannelToByte(double v)
{
    if (v >= 255.0)
        return 255;
    if (!(v > 0.0))
        return 0;
    return static_cast<std::uint8_t>(static_cast<int>(v));
}

} // namespace paletrix

#endif
