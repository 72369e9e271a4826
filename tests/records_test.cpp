// The records as a host places them: any prior contents, any byte address,
// the overlaps each function allows. Every call must give the bytes of a
// call with two separate, aligned, zeroed records, and touch nothing else.
#include "conversions.h"
#include "library_under_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

Bytes reference_output(const Conversion &f, const Bytes &input)
{
    alignas(8) unsigned char in[32] = {}, out[32] = {};
    std::memcpy(in, input.data(), f.in_size);
    f.call(in, out);
    return Bytes(out, out + f.out_size);
}

constexpr std::size_t kArena = 128;

TEST(Records, OutputIgnoresItsContentsAndNothingAroundIsTouched)
{
    for (const Conversion &f : conversions()) {
        SCOPED_TRACE(f.name);
        for (const Bytes &input : f.inputs) {
            const Bytes expected = reference_output(f, input);
            for (const int fill : {0x00, 0xFF, 0xA5, 0x7F, 0x80}) {
                for (std::size_t offset = 1; offset <= 8; ++offset) {
                    unsigned char in_arena[kArena], out_arena[kArena];
                    std::memset(in_arena, fill ^ 0x5A, kArena);
                    std::memset(out_arena, fill, kArena);
                    const std::size_t in_at = 16 + (offset * 3) % 8, out_at = 16 + offset;
                    std::memcpy(in_arena + in_at, input.data(), f.in_size);
                    unsigned char in_before[kArena];
                    std::memcpy(in_before, in_arena, kArena);

                    f.call(in_arena + in_at, out_arena + out_at);

                    ASSERT_EQ(std::memcmp(in_arena, in_before, kArena), 0) << "input written";
                    ASSERT_EQ(Bytes(out_arena + out_at, out_arena + out_at + f.out_size), expected)
                        << "fill " << fill << " offset " << out_at;
                    for (std::size_t k = 0; k < kArena; ++k) {
                        if (k < out_at || k >= out_at + f.out_size) {
                            ASSERT_EQ(out_arena[k], fill) << "byte " << k << " beside the output";
                        }
                    }
                }
            }
        }
    }
}

// Every placement in which input and output share bytes, at every
// alignment: the allowed ones compute as separate records, and neither a
// byte before nor after the two records changes.
TEST(Records, AllowedOverlapsComputeAsSeparateRecords)
{
    for (const Conversion &f : conversions()) {
        SCOPED_TRACE(f.name);
        const auto in_size = static_cast<std::ptrdiff_t>(f.in_size);
        const auto out_size = static_cast<std::ptrdiff_t>(f.out_size);
        int allowed = 0;
        for (std::ptrdiff_t in_minus_out = 1 - in_size; in_minus_out < out_size; ++in_minus_out) {
            if (!f.may_overlap(in_minus_out))
                continue;
            ++allowed;
            for (const Bytes &input : f.inputs) {
                const Bytes expected = reference_output(f, input);
                for (std::ptrdiff_t align = 0; align < 8; align += 3) {
                    unsigned char arena[kArena];
                    std::memset(arena, 0xC3, kArena);
                    const std::ptrdiff_t out_at = 40 + align, in_at = out_at + in_minus_out;
                    std::memcpy(arena + in_at, input.data(), f.in_size);

                    f.call(arena + in_at, arena + out_at);

                    ASSERT_EQ(Bytes(arena + out_at, arena + out_at + out_size), expected)
                        << "input at " << in_minus_out << " from the output";
                    const std::ptrdiff_t first = std::min(in_at, out_at);
                    const std::ptrdiff_t end = std::max(in_at + in_size, out_at + out_size);
                    for (std::ptrdiff_t k = 0; k < static_cast<std::ptrdiff_t>(kArena); ++k) {
                        if (k < first || k >= end) {
                            ASSERT_EQ(arena[k], 0xC3) << "byte " << k << " outside both records";
                        }
                    }
                }
            }
        }
        EXPECT_GT(allowed, 0);
    }
}

// An input inside y or i sees each field stored before the next is
// computed: every field is that field of a separate conversion of the
// channels as they are just before it, the earlier fields stored.
TEST(Records, YiqForwardReadsTheChannelsAfreshForEachField)
{
    const RgbColor colours[] = {{16, 32, 58}, {255, 255, 255}, {200, 100, 50}, {1, 0, 2}};
    const std::size_t field_offsets[] = {offsetof(YiqColor, y), offsetof(YiqColor, i), offsetof(YiqColor, q)};
    for (const RgbColor &colour : colours) {
        for (std::ptrdiff_t in_minus_out = 1 - static_cast<std::ptrdiff_t>(sizeof(RgbColor));
             in_minus_out < static_cast<std::ptrdiff_t>(offsetof(YiqColor, q)); ++in_minus_out) {
            unsigned char arena[kArena], expected[kArena];
            std::memset(arena, 0xC3, kArena);
            const std::ptrdiff_t out_at = 40, in_at = out_at + in_minus_out;
            std::memcpy(arena + in_at, &colour, sizeof colour);
            std::memcpy(expected, arena, kArena);
            for (const std::size_t field : field_offsets) {
                RgbColor now;
                YiqColor separate;
                std::memcpy(&now, expected + in_at, sizeof now);
                paletrix().rgb_to_yiq(&now, &separate);
                std::memcpy(expected + out_at + static_cast<std::ptrdiff_t>(field),
                            reinterpret_cast<const unsigned char *>(&separate) + field, sizeof(double));
            }

            paletrix().rgb_to_yiq(reinterpret_cast<const RgbColor *>(arena + in_at),
                                  reinterpret_cast<YiqColor *>(arena + out_at));

            ASSERT_EQ(Bytes(arena, arena + kArena), Bytes(expected, expected + kArena))
                << "input at " << in_minus_out << " from the output";
        }
    }
}

} // namespace
