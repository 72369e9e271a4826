// ClrRgbToHSI against its model in MPFR (channel_pairs.h): every colour
// through the library as a host loads it, in all four rounding modes.
#include "channel_pairs.h"
#include "colour_sweep.h"
#include "mpfr_ieee.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <vector>

namespace {

// The library as a host loads it (the oracle runs natively only).
ClrRgbToHSIProc loaded_rgb_to_hsi()
{
    void *library = dlopen(PALETRIX_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return nullptr;
    ClrRgbToHSIProc proc;
    void *address = dlsym(library, "ClrRgbToHSI");
    static_assert(sizeof proc == sizeof address);
    std::memcpy(&proc, &address, sizeof proc);
    return proc;
}

// Every colour through the loaded library: hue, saturation and intensity
// as the model gives them.
TEST(HsiOracle, EveryColourForwardInEveryMode)
{
    const ClrRgbToHSIProc rgb_to_hsi = loaded_rgb_to_hsi();
    ASSERT_NE(rgb_to_hsi, nullptr) << PALETRIX_LIBRARY_PATH;
    for (const Mode &m : kModes) {
        const std::vector<PlaneModel> &plane = plane_models(m);
        double intensity_of_sum[766];
        for (int sum = 0; sum < 766; ++sum)
            intensity_of_sum[sum] = ieee(static_cast<double>(sum), Op::kDiv, 3.0, m.mpfr);

        const RoundingMode mode(m.fenv);
        long long failures = 0;
        for_every_channel_triple(0, 1, [&](int r, int g, int b) {
            const RgbColor in = to_record({r, g, b});
            HsiColor out;
            rgb_to_hsi(&in, &out);
            const PlaneModel &p = plane[pair_of(r, g, b)];
            if (bits(out.hue) != bits(p.hue) || bits(out.saturation) != bits(p.saturation) ||
                bits(out.intensity) != bits(intensity_of_sum[r + g + b])) {
                if (++failures <= 5)
                    ADD_FAILURE() << m.name << " " << Rgb{r, g, b} << ": hue " << describe(out.hue)
                                  << " vs " << describe(p.hue) << ", saturation "
                                  << describe(out.saturation) << " vs " << describe(p.saturation);
            }
        });
        EXPECT_EQ(failures, 0) << m.name;
    }
}

} // namespace
