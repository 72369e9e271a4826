#include "output_digest.h"

#include "every_colour.h"

#include <cstring>

namespace {

// Multiply and xor-shift over 64-bit words. A multiplication alone carries
// a change of a word's top bit (a double's sign) into the top bit only, so
// that two sign changes would cancel; the shift spreads it downwards.
class Digest {
public:
    template <typename Record>
    void add(const Record &record)
    {
        unsigned char bytes[(sizeof record + 7) / 8 * 8] = {};
        std::memcpy(bytes, &record, sizeof record);
        for (std::size_t k = 0; k < sizeof bytes; k += 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes + k, 8);
            value_ = (value_ ^ word) * 0x9E3779B97F4A7C15u;
            value_ ^= value_ >> 29;
        }
    }
    std::uint64_t value() const { return value_; }

private:
    std::uint64_t value_ = 0xCBF29CE484222325u;
};

} // namespace

std::uint64_t digest_of_every_output(const Paletrix &lib, int first_red, int red_step)
{
    Digest digest;
    convert_every_colour(lib, first_red, red_step, [&digest](const AllOutputs &out) {
        digest.add(out.hsb);
        digest.add(out.yiq);
        digest.add(out.hsi);
        const unsigned char backs[9] = {out.from_hsb.red, out.from_hsb.green, out.from_hsb.blue,
                                        out.from_yiq.red, out.from_yiq.green, out.from_yiq.blue,
                                        out.from_hsi.red, out.from_hsi.green, out.from_hsi.blue};
        digest.add(backs);
    });
    return digest.value();
}
