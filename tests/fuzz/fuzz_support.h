// Helpers for the fuzz targets, which link the library's sources directly.
#ifndef PALETRIX_FUZZ_SUPPORT_H
#define PALETRIX_FUZZ_SUPPORT_H

#include "paletrix.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// A failed property ends the run with a report; libFuzzer keeps the input.
#define require(condition)                                                         \
    do {                                                                           \
        if (!(condition)) {                                                        \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, \
                         #condition);                                              \
            std::abort();                                                          \
        }                                                                          \
    } while (0)

// The record at `offset` of the input, zero-padded where the input is short.
template <typename Record>
Record record_from(const std::uint8_t *data, std::size_t size, std::size_t offset)
{
    unsigned char bytes[sizeof(Record)] = {};
    if (size > offset)
        std::memcpy(bytes, data + offset, std::min(sizeof bytes, size - offset));
    Record record;
    std::memcpy(&record, bytes, sizeof record);
    return record;
}

// Converts into two outputs prefilled differently; their bytes must agree.
template <typename Out, typename In>
Out converted_twice(void (*convert)(const In *, Out *), const In &in)
{
    Out zeros, ones;
    std::memset(&zeros, 0x00, sizeof zeros);
    std::memset(&ones, 0xFF, sizeof ones);
    convert(&in, &zeros);
    convert(&in, &ones);
    require(std::memcmp(&zeros, &ones, sizeof zeros) == 0);
    return zeros;
}

inline bool same_bits(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The low 8 bits of each value, as a channel keeps them.
inline RgbColor rgb(std::int64_t red, std::int64_t green, std::int64_t blue)
{
    return {static_cast<unsigned char>(red & 0xFF), static_cast<unsigned char>(green & 0xFF),
            static_cast<unsigned char>(blue & 0xFF)};
}

inline bool same_rgb(const RgbColor &a, const RgbColor &b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

#endif
