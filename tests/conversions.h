// The six functions as byte-level operations on records, each with sample
// inputs, for the tests that treat them alike: placement, overlap, control
// settings, threads.
#ifndef PALETRIX_TESTS_CONVERSIONS_H
#define PALETRIX_TESTS_CONVERSIONS_H

#include <cstddef>
#include <vector>

using Bytes = std::vector<unsigned char>;

struct Conversion {
    const char *name;
    std::size_t in_size, out_size;
    void (*call)(const void *in, void *out);
    // May the input start at `in_minus_out` bytes from the output's start?
    bool (*may_overlap)(std::ptrdiff_t in_minus_out);
    std::vector<Bytes> inputs;
};

// Sample inputs: a pseudo-random spread of colours with the primaries and
// greys; for the ways back, their forward records and records no colour
// produces (NaNs quiet and signalling, infinities, DBL_MAX, subnormals,
// out-of-range fields).
const std::vector<Conversion> &conversions();

#endif
