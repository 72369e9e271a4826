/*
 * Folds each colour's three forward records and three converted-back colours into one running
 * digest, whose value depends on the order of the colours and of the adds.
 */
#include "output_digest.h"

#include "every_colour.h"

std::uint64_t digest_of_every_output(const Paletrix &lib, int first_red, int red_step)
{
    Digest digest;
    convert_every_colour(lib, first_red, red_step, [&digest](const AllOutputs &out) {
        digest.add(out.hsb);
        digest.add(out.yiq);
        digest.add(out.hsi);
        // Packed together, the nine channels take two digest words, the second being one byte and
        // seven zeros.
        const unsigned char backs[9] = {out.from_hsb.red, out.from_hsb.green, out.from_hsb.blue,
                                        out.from_yiq.red, out.from_yiq.green, out.from_yiq.blue,
                                        out.from_hsi.red, out.from_hsi.green, out.from_hsi.blue};
        digest.add(backs);
    });
    return digest.value();
}
