// A digest of every output of all six functions over a set of colours,
// forward and back: two runs that give the same digest gave the same bytes,
// NaN patterns included.
#ifndef PALETRIX_TESTS_OUTPUT_DIGEST_H
#define PALETRIX_TESTS_OUTPUT_DIGEST_H

#include "library_under_test.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// Multiply and xor-shift over 64-bit words, each record zero-padded to whole
// words. A multiplication alone (as in FNV) carries a change of a word's top
// bit (a double's sign) into the top bit only, so that two sign changes
// would cancel; the shift spreads it downwards.
class Digest {
public:
    void add_bytes(const void *data, std::size_t size)
    {
        const auto *bytes = static_cast<const unsigned char *>(data);
        for (std::size_t k = 0; k < size; k += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, bytes + k, size - k < 8 ? size - k : 8);
            value_ = (value_ ^ word) * 0x9E3779B97F4A7C15u;
            value_ ^= value_ >> 29;
        }
    }
    template <typename Record>
    void add(const Record &record)
    {
        add_bytes(&record, sizeof record);
    }
    std::uint64_t value() const { return value_; }

private:
    std::uint64_t value_ = 0xCBF29CE484222325u;
};

// The colours whose red is first_red, first_red + red_step, ... below 256,
// with every green and blue.
std::uint64_t digest_of_every_output(const Paletrix &lib, int first_red = 0, int red_step = 1);

#endif
