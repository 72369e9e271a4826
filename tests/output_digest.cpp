#include "output_digest.h"

#include <cstring>

namespace {

// FNV-1a over 64-bit words: enough to tell any changed byte apart.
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
            value_ = (value_ ^ word) * 0x100000001B3u;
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
    for (int r = first_red; r < 256; r += red_step) {
        for (int g = 0; g < 256; ++g) {
            for (int b = 0; b < 256; ++b) {
                const RgbColor in = {static_cast<unsigned char>(r), static_cast<unsigned char>(g),
                                     static_cast<unsigned char>(b)};
                HsbColor hsb;
                YiqColor yiq;
                HsiColor hsi;
                RgbColor from_hsb, from_yiq, from_hsi;
                lib.rgb_to_hsb(&in, &hsb);
                lib.hsb_to_rgb(&hsb, &from_hsb);
                lib.rgb_to_yiq(&in, &yiq);
                lib.yiq_to_rgb(&yiq, &from_yiq);
                lib.rgb_to_hsi(&in, &hsi);
                lib.hsi_to_rgb(&hsi, &from_hsi);
                digest.add(hsb);
                digest.add(yiq);
                digest.add(hsi);
                const unsigned char backs[9] = {from_hsb.red, from_hsb.green, from_hsb.blue,
                                                from_yiq.red, from_yiq.green, from_yiq.blue,
                                                from_hsi.red, from_hsi.green, from_hsi.blue};
                digest.add(backs);
            }
        }
    }
    return digest.value();
}
