// The one loop over the 24-bit colours, for the tests that sweep them.
#ifndef PALETRIX_TESTS_COLOUR_SWEEP_H
#define PALETRIX_TESTS_COLOUR_SWEEP_H

// Calls visit(r, g, b) for the reds first_red, first_red + red_step, ...
// below 256, each with every green and blue.
template <typename Visit>
void for_every_channel_triple(int first_red, int red_step, Visit visit)
{
    for (int r = first_red; r < 256; r += red_step)
        for (int g = 0; g < 256; ++g)
            for (int b = 0; b < 256; ++b)
                visit(r, g, b);
}

#endif
