// A digest of every output of all six functions over a set of colours,
// forward and back: two runs that give the same digest gave the same bytes,
// NaN patterns included.
#ifndef PALETRIX_TESTS_OUTPUT_DIGEST_H
#define PALETRIX_TESTS_OUTPUT_DIGEST_H

#include "library_under_test.h"

#include <cstdint>

// The colours whose red is first_red, first_red + red_step, ... below 256,
// with every green and blue.
std::uint64_t digest_of_every_output(const Paletrix &lib, int first_red = 0, int red_step = 1);

#endif
