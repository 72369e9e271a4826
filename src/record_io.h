// Field access for records that may sit at any byte address and may overlap
// each other: every load and store is a separate byte copy, done exactly
// where the conversion reads or writes that field.
#ifndef PALETRIX_RECORD_IO_H
#define PALETRIX_RECORD_IO_H

#include "paletrix.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// The records are little-endian on every target this library supports.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "little-endian target required");

namespace paletrix {

template <typename Field>
inline Field load_field(const void *record, std::size_t offset)
{
    Field value;
    std::memcpy(&value, static_cast<const unsigned char *>(record) + offset, sizeof value);
    return value;
}

template <typename Field>
inline void store_field(void *record, std::size_t offset, Field value)
{
    std::memcpy(static_cast<unsigned char *>(record) + offset, &value, sizeof value);
}

// True where the input record shares no byte with the first output_bytes
// bytes of the output record (by default all of it).
template <typename In, typename Out>
inline bool records_apart(const In *input, const Out *output, std::size_t output_bytes = sizeof(Out))
{
    const auto in = reinterpret_cast<std::uintptr_t>(input);
    const auto out = reinterpret_cast<std::uintptr_t>(output);
    return in + sizeof(In) <= out || out + output_bytes <= in;
}

// The three channels of an RgbColor, exactly as doubles, for the
// floating-point models.
struct ChannelValues {
    double red, green, blue;
};

inline ChannelValues load_channels(const RgbColor *rgb)
{
    return {static_cast<double>(load_field<std::uint8_t>(rgb, offsetof(RgbColor, red))),
            static_cast<double>(load_field<std::uint8_t>(rgb, offsetof(RgbColor, green))),
            static_cast<double>(load_field<std::uint8_t>(rgb, offsetof(RgbColor, blue)))};
}

} // namespace paletrix

#endif
