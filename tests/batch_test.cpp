// The batch library against the single calls of the single-colour library,
// for the loaded library and for each kernel of its table: every colour
// forward and its records back in each rounding mode, records no colour
// gives, counts, placements and the bytes around the output, and the image
// forms in every layout.
#include "batch_under_test.h"
#include "conversions.h"
#include "every_colour.h"
#include "fp_control.h"
#include "library_under_test.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <sstream>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// One model's six functions, on bytes: the single calls as the reference,
// the array and image forms under test.
struct Model {
    const char *name;
    // The distance in bytes between neighbouring records; the tests index and compare raw bytes
    // with it and never need the record's type.
    std::size_t record_size;
    void (*forward)(const void *rgb, void *record);
    void (*back)(const void *record, void *rgb);
    void (*array_forward)(const PaletrixBatch &, const void *rgb, void *records, std::size_t count);
    void (*array_back)(const PaletrixBatch &, const void *records, void *rgb, std::size_t count);
    void (*image_forward)(const PaletrixBatch &, const unsigned char *, std::ptrdiff_t, std::size_t, std::size_t,
                          int, void *);
    void (*image_back)(const PaletrixBatch &, const void *, unsigned char *, std::ptrdiff_t, std::size_t,
                       std::size_t, int, int);
};

// The member pointers are template arguments, so the lambdas capture nothing and convert to the
// plain function pointers Model holds. Each lambda casts the bytes back to the types its member
// expects, which makes one table of unlike models possible.
template <typename Record, auto Forward, auto Back, auto ArrayForward, auto ArrayBack, auto ImageForward,
          auto ImageBack>
constexpr Model model(const char *name)
{
    // Initialised by position: the order of the lambdas must follow the order of Model's fields.
    return {
        name,
        sizeof(Record),
        [](const void *rgb, void *record) {
            (paletrix().*Forward)(static_cast<const RgbColor *>(rgb), static_cast<Record *>(record));
        },
        [](const void *record, void *rgb) {
            (paletrix().*Back)(static_cast<const Record *>(record), static_cast<RgbColor *>(rgb));
        },
        [](const PaletrixBatch &b, const void *rgb, void *records, std::size_t count) {
            (b.*ArrayForward)(static_cast<const RgbColor *>(rgb), static_cast<Record *>(records), count);
        },
        [](const PaletrixBatch &b, const void *records, void *rgb, std::size_t count) {
            (b.*ArrayBack)(static_cast<const Record *>(records), static_cast<RgbColor *>(rgb), count);
        },
        [](const PaletrixBatch &b, const unsigned char *pixels, std::ptrdiff_t stride, std::size_t width,
           std::size_t height, int layout, void *records) {
            (b.*ImageForward)(pixels, stride, width, height, layout, static_cast<Record *>(records));
        },
        [](const PaletrixBatch &b, const void *records, unsigned char *pixels, std::ptrdiff_t stride,
           std::size_t width, std::size_t height, int layout, int alpha) {
            (b.*ImageBack)(static_cast<const Record *>(records), pixels, stride, width, height, layout, alpha);
        },
    };
}

// HSB has to stay first, because the test over every HSB record of byte fields picks it as
// kModels[0].
const Model kModels[] = {
    model<HsbColor, &Paletrix::rgb_to_hsb, &Paletrix::hsb_to_rgb, &PaletrixBatch::rgb_to_hsb,
          &PaletrixBatch::hsb_to_rgb, &PaletrixBatch::image_to_hsb, &PaletrixBatch::hsb_to_image>("HSB"),
    model<YiqColor, &Paletrix::rgb_to_yiq, &Paletrix::yiq_to_rgb, &PaletrixBatch::rgb_to_yiq,
          &PaletrixBatch::yiq_to_rgb, &PaletrixBatch::image_to_yiq, &PaletrixBatch::yiq_to_image>("YIQ"),
    model<HsiColor, &Paletrix::rgb_to_hsi, &Paletrix::hsi_to_rgb, &PaletrixBatch::rgb_to_hsi,
          &PaletrixBatch::hsi_to_rgb, &PaletrixBatch::image_to_hsi, &PaletrixBatch::hsi_to_image>("HSI"),
};

// The reference: the single call over each record of an array.
Bytes single_forward(const Model &m, const Bytes &rgb)
{
    // A trailing part of a colour would be dropped by the division. Empty input gives count 0 and
    // an empty result, with no element addressed.
    const std::size_t count = rgb.size() / sizeof(RgbColor);
    Bytes records(count * m.record_size);
    for (std::size_t k = 0; k < count; ++k)
        m.forward(&rgb[k * sizeof(RgbColor)], &records[k * m.record_size]);
    return records;
}

// Like single_forward(), this computes in the calling thread's current rounding mode, so a test
// must call it under the same controls as the array call it judges.
Bytes single_back(const Model &m, const Bytes &records)
{
    const std::size_t count = records.size() / m.record_size;
    Bytes rgb(count * sizeof(RgbColor));
    for (std::size_t k = 0; k < count; ++k)
        m.back(&records[k * m.record_size], &rgb[k * sizeof(RgbColor)]);
    return rgb;
}

// "" where equal; otherwise the first element that differs.
std::string first_difference(const Bytes &actual, const Bytes &expected, std::size_t element_size,
                             const Bytes &inputs, std::size_t input_size)
{
    // Both arrays must be of one size, as they are at each call here; unequal contents then
    // guarantee that the scan below stops on a differing byte.
    if (actual == expected)
        return "";
    std::size_t at = 0;
    while (at < actual.size() && actual[at] == expected[at])
        ++at;
    // The byte position becomes a record number, and that number finds the input. With 24-byte
    // records from 3-byte colours, a difference at byte 50 is element 2, whose input is bytes 6 to
    // 8.
    const std::size_t element = at / element_size;
    std::ostringstream text;
    text << "element " << element << " differs; input bytes";
    for (std::size_t k = 0; k < input_size; ++k)
        text << ' ' << static_cast<int>(inputs[element * input_size + k]);
    return text.str();
}

// The calling thread in a rounding mode, the x87 (where there is one) at
// 64-bit precision as a mingw-w64 host's main thread starts.
void enter_host_state(int mode)
{
    // The rounding mode goes first: the x87 step below reads the control word back and only sets
    // its two precision bits, so the rounding bits chosen here survive.
    std::fesetround(mode);
#if defined(__x86_64__) || defined(__i386__)
    set_x87_control(static_cast<std::uint16_t>(x87_control() | 0x0300u));
#endif
}

// Every colour whose red is in [first_red, 256) step `step`, through each
// model there and back, the array forms against the single calls: the
// first difference, or "".
std::string sweep(const PaletrixBatch &b, int mode, int first_red, int step)
{
    // Constructed before the controls change and destroyed on every return, the early one on a
    // failure included.
    const SavedFpControls saved;
    enter_host_state(mode);
    // Workers share the reds by remainder: with step 4, the worker starting at 1 takes 1, 5, 9 up
    // to 253, and the four together take each red once.
    for (int red = first_red; red < 256; red += step) {
        // Rebuilt for each red, so the buffers hold one slice of the colours at a time and not the
        // whole cube, in every worker at once.
        Bytes rgb;
        for_every_colour(red, 256, [&rgb](const RgbColor &c) { rgb.insert(rgb.end(), {c.red, c.green, c.blue}); });
        const std::size_t count = rgb.size() / 3;
        for (const Model &m : kModels) {
            const Bytes expected = single_forward(m, rgb);
            // Filled with a pattern, so that a record the array call skips differs from the
            // reference unless its bytes happen to be the pattern itself.
            Bytes records(expected.size(), 0xA5);
            m.array_forward(b, rgb.data(), records.data(), count);
            std::string failure = first_difference(records, expected, m.record_size, rgb, 3);
            if (failure.empty()) {
                // The way back starts from the reference records, not from the array's own output,
                // and runs only if the way there agreed. A failure therefore belongs to one
                // direction.
                const Bytes expected_back = single_back(m, expected);
                Bytes back(rgb.size(), 0xA5);
                m.array_back(b, expected.data(), back.data(), count);
                failure = first_difference(back, expected_back, 3, expected, m.record_size);
            }
            // The first failure ends this worker's sweep; the other workers go on with their own
            // reds.
            if (!failure.empty())
                return std::string(m.name) + ", red " + std::to_string(red) + ": " + failure;
        }
    }
    return "";
}

class Batch : public ::testing::TestWithParam<BatchVariant> {
protected:
    void SetUp() override
    {
        // A variant that cannot be bound is reported as skipped with its reason, and the test body
        // does not run. The binding is repeated for each test, since gtest constructs a new
        // fixture every time.
        std::string why_not;
        if (!bind_variant(GetParam(), batch_, why_not))
            GTEST_SKIP() << why_not;
    }

    // Value-initialised, so every function pointer is null until SetUp() has bound the variant.
    PaletrixBatch batch_{};
};

// The modes run one after another, and within a mode the workers divide the reds. Floating-point
// controls belong to a thread, which is why sweep() sets them inside each worker and not here.
TEST_P(Batch, EveryColourThereAndBackAsTheSingleCallsInEachRoundingMode)
{
    // hardware_concurrency() may return 0 where the count is unknown; the clamp turns that into
    // one worker, and caps large machines at four.
    const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    for (const NamedRoundingMode &mode : kRoundingModes) {
        // One slot per worker, allocated before any thread starts: each thread writes only its own
        // element, so no lock is needed.
        std::vector<std::string> failures(workers);
        std::vector<std::thread> threads;
        for (unsigned w = 0; w < workers; ++w)
            threads.emplace_back([&, w] {
                // w is captured by value because the loop goes on changing it. The rest is
                // captured by reference, which holds because every thread is joined before
                // failures and the mode go out of scope.
                failures[w] = sweep(batch_, mode.mode, static_cast<int>(w), static_cast<int>(workers));
            });
        for (std::thread &thread : threads)
            thread.join();
        // Checked after the joins, on the test's own thread, once the strings are complete.
        for (const std::string &failure : failures)
            EXPECT_EQ(failure, "") << mode.name;
    }
}

// A linear congruential step modulo 2^64, with the high bits folded into the result because the
// low bits of such a generator repeat soon. Only the state advances through the reference; the
// folded value is not fed back, so a seed fixes the whole sequence.
std::uint64_t next_random(std::uint64_t &state)
{
    state = state * 6364136223846793005u + 1442695040888963407u;
    return state ^ (state >> 29);
}

// Records no colour gives: for HSB every boundary of every field in every
// combination and random 16-bit fields; for the doubles every combination
// of special values (NaNs quiet, signalling and with payloads, infinities,
// the largest double, subnormals, hues past 2^63 and HUE_UNDEFINED) and
// random bit patterns.
Bytes special_records(const Model &m)
{
    Bytes records;
    // A fixed seed: every call for a model gives the same records, so a failing element can be
    // found again.
    std::uint64_t state = 0x5EED;
    auto add = [&records](const void *record, std::size_t size) {
        const auto *bytes = static_cast<const unsigned char *>(record);
        records.insert(records.end(), bytes, bytes + size);
    };
    // The record size tells the models apart: HSB is three 16-bit fields, 6 bytes, where the
    // others hold three doubles, 24 bytes.
    if (m.record_size == sizeof(HsbColor)) {
        // The 17 values in all combinations make 4,913 records; with the random ones below, HSB
        // gets 104,913.
        const unsigned short edges[] = {0, 1, 59, 60, 254, 255, 256, 359, 360, 361, 419, 420, 719, 720,
                                        32767, 32768, 65535};
        for (unsigned short a : edges)
            for (unsigned short s : edges)
                for (unsigned short v : edges) {
                    const HsbColor hsb = {a, s, v};
                    add(&hsb, sizeof hsb);
                }
        for (int k = 0; k < 100000; ++k) {
            // One draw fills a record: the casts keep bits 0 to 15, 16 to 31 and 32 to 47.
            const std::uint64_t r = next_random(state);
            const HsbColor hsb = {static_cast<unsigned short>(r), static_cast<unsigned short>(r >> 16),
                                  static_cast<unsigned short>(r >> 32)};
            add(&hsb, sizeof hsb);
        }
        return records;
    }
    // Values stand on both sides of a limit where one matters: 254.99999999999997 is the double
    // just below 255, and 2^63 is the first that no signed 64-bit integer holds. The 26 values in
    // all combinations make 17,576 records.
    const double specials[] = {0.0, -0.0, 1.0, -1.0, 255.0, 254.99999999999997, 127.5, -300.0, 3.141592653589793,
                               -1.5707963267948966, 32767.0, 9223372036854775808.0, -9223372036854775808.0, 1e300,
                               kMax, -kMax, 4.9e-324, -4.9e-324, 2.2250738585072014e-308, 1e-310, kInf, -kInf,
                               kNaN, -kNaN, kSignallingNaN, std::bit_cast<double>(std::uint64_t{0x7FF0000000000123})};
    for (double a : specials)
        for (double b : specials)
            for (double c : specials) {
                const double record[3] = {a, b, c};
                add(record, sizeof record);
            }
    for (int k = 0; k < 100000; ++k) {
        double record[3];
        // The record's number decides for all three fields: odd records are raw bit patterns, of
        // any magnitude, and even ones are moderate values from about -501.5 to 501.5. The
        // remainder becomes signed before 500000 is subtracted, or the lower half would wrap.
        for (double &field : record)
            field = k % 2 ? std::bit_cast<double>(next_random(state))
                          : static_cast<double>(static_cast<std::int64_t>(next_random(state) % 1000000) - 500000) / 997.0;
        add(record, sizeof record);
    }
    return records;
}

TEST_P(Batch, RecordsNoColourGivesComeBackAsTheSingleCallsGiveThem)
{
    for (const Model &m : kModels) {
        // Built before any mode is entered, so the divisions inside round alike and every mode
        // gets the same input.
        const Bytes records = special_records(m);
        const std::size_t count = records.size() / m.record_size;
        for (const NamedRoundingMode &mode : kRoundingModes) {
            // Declared outside the block below, so that the results outlive the host state they
            // were computed in.
            Bytes expected, back(3 * count, 0xA5);
            {
                // The block limits the host state to the two conversions; it has ended before the
                // comparison and gtest's messages run.
                const SavedFpControls saved;
                enter_host_state(mode.mode);
                // Reference and array call share one state, since the rounding mode can change a
                // result.
                expected = single_back(m, records);
                m.array_back(batch_, records.data(), back.data(), count);
            }
            EXPECT_EQ(first_difference(back, expected, 3, records, m.record_size), "") << m.name << ", " << mode.name;
        }
    }
}

// Every HSB record of the fields the forward call gives (hue 0..360 or
// undefined, saturation and brightness 0..255), a colour's or not: the
// range where kernels may compute the quotients their own way.
TEST_P(Batch, EveryHsbRecordOfByteFieldsComesBackAsTheSingleCallGivesIt)
{
    const Model &hsb = kModels[0];
    // Hues 0 to 360 inclusive, then the undefined one: 362 hues with 65,536 records each,
    // 23,724,032 in all. No controls are set, so the test runs in the mode the thread already has.
    std::vector<unsigned short> hues(361);
    for (unsigned short k = 0; k < hues.size(); ++k)
        hues[k] = k;
    hues.push_back(HUE_UNDEFINED);
    for (const unsigned short hue : hues) {
        // One hue per array call keeps the input to 393,216 bytes.
        Bytes records;
        for (unsigned short s = 0; s < 256; ++s)
            for (unsigned short v = 0; v < 256; ++v) {
                const HsbColor record = {hue, s, v};
                const auto *bytes = reinterpret_cast<const unsigned char *>(&record);
                records.insert(records.end(), bytes, bytes + sizeof record);
            }
        const std::size_t count = records.size() / sizeof(HsbColor);
        Bytes back(3 * count, 0xA5);
        hsb.array_back(batch_, records.data(), back.data(), count);
        // ASSERT and not EXPECT: a broken kernel stops at its first hue instead of reporting
        // hundreds.
        ASSERT_EQ(first_difference(back, single_back(hsb, records), 3, records, sizeof(HsbColor)), "") << "hue " << hue;
    }
}

// A sample of colours and of records back, for the tests of state and placement.
Bytes sample_colours(std::size_t count)
{
    Bytes rgb(3 * count);
    // The fixed seed makes a shorter sample a prefix of a longer one.
    std::uint64_t state = 7;
    for (unsigned char &byte : rgb)
        byte = static_cast<unsigned char>(next_random(state) >> 24);
    return rgb;
}

// Under each host's controls, every array function gives what the single
// calls give there, and leaves the controls as it found them (on x86 with
// no x87 exception pending: the fwait after the call would trap).
TEST_P(Batch, ArraysTakeTheCallersRoundingModeAndLeaveEveryControlAsItWas)
{
    Bytes colours = sample_colours(2000);
    // Six greys, 0, 51, 102 and so on to 255, because a random colour seldom has three equal
    // channels.
    for (int grey = 0; grey < 256; grey += 51)
        colours.insert(colours.end(), {static_cast<unsigned char>(grey), static_cast<unsigned char>(grey),
                                       static_cast<unsigned char>(grey)});
    for (const Model &m : kModels) {
        // Taken before the host's controls are set, so that no host influences the input.
        const Bytes records = special_records(m);
        const std::size_t colour_count = colours.size() / 3, record_count = records.size() / m.record_size;
        for (std::uint32_t mode = 0; mode < 4; ++mode)
            for (const Host &host : hosts_in(mode)) {
                SCOPED_TRACE(::testing::Message() << m.name << ", mode " << mode << ", " << host.name);
                const SavedFpControls saved;
                set_fp_controls(host.controls);
                // The reference is computed under the host's own controls, which is what the array
                // forms must reproduce.
                const Bytes expected_there = single_forward(m, colours), expected_back = single_back(m, records);
                Bytes there(expected_there.size()), back(3 * record_count);
                // Set again, so that nothing the single calls did to the controls reaches the
                // array call or the snapshot.
                set_fp_controls(host.controls);
                // The snapshot is read back after the setting. It serves both checks, because the
                // same controls are set again before the second call.
                const FpControls before = fp_controls();
                m.array_forward(batch_, colours.data(), there.data(), colour_count);
                EXPECT_TRUE(left_as_it_was(before)) << "there";
                set_fp_controls(host.controls);
                m.array_back(batch_, records.data(), back.data(), record_count);
                EXPECT_TRUE(left_as_it_was(before)) << "back";
                // The results are compared only after both checks of the controls, so the
                // comparison cannot disturb them.
                EXPECT_EQ(first_difference(there, expected_there, m.record_size, colours, 3), "");
                EXPECT_EQ(first_difference(back, expected_back, 3, records, m.record_size), "");
            }
    }
}

constexpr unsigned char kGuard = 0xA5;
// The reach of the check: a stray write within this distance lands in memory the test owns and is
// seen there.
constexpr std::size_t kGuardBytes = 32;

// Each function over counts from 0 to past two blocks of 64, with input and
// output at every offset 0..7 from an 8-byte boundary: out[0..count) as
// the single calls give it, every byte around it as it was, the input
// unchanged.
TEST_P(Batch, EveryCountAndPlacementWritesExactlyItsRecords)
{
    // The counts sit at and beside powers of two, where a kernel passes from full vectors or
    // blocks to its remainder; 129 is the largest and sets the size of the sample.
    const std::size_t counts[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 63, 64, 65, 127, 129};
    const Bytes colours = sample_colours(129);
    for (const Model &m : kModels) {
        const Bytes records = single_forward(m, colours);
        for (const bool forward : {true, false}) {
            const Bytes &input = forward ? colours : records;
            const std::size_t in_size = forward ? 3 : m.record_size, out_size = forward ? m.record_size : 3;
            // Computed once for all 129 records. Each record converts on its own, so the first
            // count records of it are the reference for a shorter call.
            const Bytes reference = forward ? records : single_back(m, records);
            for (std::size_t count : counts)
                for (std::size_t in_offset = 0; in_offset < 8; ++in_offset)
                    for (std::size_t out_offset = 0; out_offset < 8; ++out_offset) {
                        // Room for the largest case: offset 7 plus 129 records of 24 bytes is
                        // 3,103 of the 3,104 bytes. The alignment makes in_offset the true
                        // distance from an 8-byte boundary.
                        alignas(8) unsigned char in[8 + 129 * 24];
                        std::memcpy(in + in_offset, input.data(), count * in_size);
                        // Sized to the count, so the guard begins directly after the last record.
                        // The 8 spare bytes absorb the offset: the tail is 40 bytes at offset 0
                        // and 33 at offset 7.
                        std::vector<unsigned char> out(2 * kGuardBytes + 8 + count * out_size, kGuard);
                        unsigned char *first = out.data() + kGuardBytes + out_offset;
                        if (forward)
                            m.array_forward(batch_, in + in_offset, first, count);
                        else
                            m.array_back(batch_, in + in_offset, first, count);
                        SCOPED_TRACE(::testing::Message() << m.name << (forward ? " there" : " back") << ", count "
                                                          << count << ", offsets " << in_offset << ", " << out_offset);
                        EXPECT_EQ(std::memcmp(in + in_offset, input.data(), count * in_size), 0);
                        EXPECT_EQ(std::memcmp(first, reference.data(), count * out_size), 0);
                        // The front guard includes the offset bytes, so a store that starts early
                        // is caught even when it only rounds down to a boundary.
                        EXPECT_TRUE(std::all_of(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(kGuardBytes + out_offset),
                                                [](unsigned char b) { return b == kGuard; }));
                        EXPECT_TRUE(std::all_of(out.begin() + static_cast<std::ptrdiff_t>(kGuardBytes + out_offset +
                                                                                          count * out_size),
                                                out.end(), [](unsigned char b) { return b == kGuard; }));
                    }
        }
    }
}

// There is no assertion: an access through the null pointers would end the test by a fault.
TEST_P(Batch, CountZeroTouchesNothingEvenAtNull)
{
#define PALETRIX_ARRAY_AT_NULL(Name, loop, In, Out) batch_.loop(nullptr, nullptr, 0);
// Expands to nothing, so the shared list yields only the array calls; images without pixels come
// with image_cases().
#define PALETRIX_IMAGE_ELSEWHERE(Name, work, loop, Record)
    PALETRIX_BATCH_FUNCTIONS(PALETRIX_ARRAY_AT_NULL, PALETRIX_IMAGE_ELSEWHERE, PALETRIX_IMAGE_ELSEWHERE)
#undef PALETRIX_ARRAY_AT_NULL
#undef PALETRIX_IMAGE_ELSEWHERE
}

// The image forms: where each layout keeps its bytes, as paletrix_batch.h
// states it, not as the library's table does. A layout's name spells its
// pixel's bytes in order (PALETRIX_BGRA: blue, green, red, alpha), and its
// size; a channel it lacks is at npos.
struct LayoutCase {
    int layout;
    // The channel fields are byte positions inside one pixel.
    std::size_t pixel_bytes, red, green, blue, alpha;
};
// For PALETRIX_BGRA the first underscore is at 8, leaving "BGRA": 4 bytes, red 2, green 1, blue 0,
// alpha 3. For PALETRIX_RGB the search for 'A' fails and alpha becomes npos.
constexpr LayoutCase layout_named(int layout, std::string_view name)
{
    const std::string_view order = name.substr(name.find('_') + 1);
    return {layout, order.size(), order.find('R'), order.find('G'), order.find('B'), order.find('A')};
}
// The argument is used twice, as the constant's value and, stringized, as its spelling.
#define PALETRIX_LAYOUT(name) layout_named(name, #name)
// Every layout of the header; the next value is unknown to the library.
constexpr LayoutCase kLayouts[] = {
    PALETRIX_LAYOUT(PALETRIX_RGB),
    PALETRIX_LAYOUT(PALETRIX_BGR),
    PALETRIX_LAYOUT(PALETRIX_RGBA),
    PALETRIX_LAYOUT(PALETRIX_BGRA),
};
#undef PALETRIX_LAYOUT
// Doubles as a layout value the library must reject. That holds while the header numbers its
// layouts from 0 without gaps and each has its line above.
constexpr int kLayoutCount = static_cast<int>(std::size(kLayouts));
constexpr bool has_alpha(const LayoutCase &layout) { return layout.alpha != std::string_view::npos; }
static_assert(std::all_of(std::begin(kLayouts), std::end(kLayouts),
                          [](const LayoutCase &l) {
                              // A colour letter missing from a name gives npos, which is never
                              // below pixel_bytes, so the mistake fails at compile time and not as
                              // an out-of-range index.
                              return l.red < l.pixel_bytes && l.green < l.pixel_bytes && l.blue < l.pixel_bytes &&
                                     l.pixel_bytes == (has_alpha(l) ? 4u : 3u);
                          }),
              "a layout's name spells its red, green and blue bytes, and alpha's if it has one");

// A bitmap of random bytes, padding and guards included, with the address
// of its first row: the top of the buffer, or for a negative stride its
// bottom row, as a bottom-up bitmap lies.
struct Bitmap {
    Bytes bytes;
    std::ptrdiff_t stride;
    // An index and not a pointer, so a copied Bitmap refers to its own bytes.
    std::size_t first_row;

    // The seed is taken by value: the constructor advances its own copy, and the caller must vary
    // the seed to get another bitmap.
    Bitmap(std::size_t row_bytes, std::size_t padding, std::size_t height, bool bottom_up, std::uint64_t seed)
    {
        const std::size_t pitch = row_bytes + padding;
        bytes.resize(2 * kGuardBytes + pitch * height);
        for (unsigned char &byte : bytes)
            byte = static_cast<unsigned char>(next_random(seed) >> 24);
        stride = bottom_up ? -static_cast<std::ptrdiff_t>(pitch) : static_cast<std::ptrdiff_t>(pitch);
        // Without rows, height - 1 would wrap, so the first row then stays at the guard. For
        // 6-byte rows, padding 1 and height 3, the pitch is 7 and a bottom-up image starts at 32 +
        // 14 = 46, its last row at 32.
        first_row = kGuardBytes + (bottom_up && height > 0 ? pitch * (height - 1) : 0);
    }
    std::size_t at(std::size_t x, std::size_t y, const LayoutCase &layout) const
    {
        // Computed in signed arithmetic because a bottom-up stride is negative: in that example
        // row 2 is at 46 - 14 = 32.
        return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(first_row) + static_cast<std::ptrdiff_t>(y) * stride) +
               x * layout.pixel_bytes;
    }
};

struct ImageCase {
    std::size_t width, height, padding;
    bool bottom_up;
};

std::vector<ImageCase> image_cases()
{
    std::vector<ImageCase> cases;
    // Widths surround one block of 64 pixels and pass two, and zero width or height gives images
    // without pixels. Padding 1 and 5 put later rows at uneven addresses. In all, 126 cases.
    for (std::size_t width : {0u, 1u, 2u, 63u, 64u, 65u, 130u})
        for (std::size_t height : {0u, 1u, 3u})
            for (std::size_t padding : {0u, 1u, 5u})
                for (bool bottom_up : {false, true})
                    cases.push_back({width, height, padding, bottom_up});
    return cases;
}

TEST_P(Batch, ImagesInEveryLayoutAndRoundingModeConvertEachPixelAndTouchNothingElse)
{
    const int alphas[] = {PALETRIX_KEEP_ALPHA, 0, 77, 255};
    // Advanced for every case, so each gets other pixels while a rerun repeats them all.
    std::uint64_t seed = 99;
    for (const NamedRoundingMode &mode : kRoundingModes) {
        // Inside the loop, so each mode's changes end with its own iteration.
        const SavedFpControls saved;
        enter_host_state(mode.mode);
        for (const Model &m : kModels)
            for (const LayoutCase &layout : kLayouts)
                for (const ImageCase &c : image_cases()) {
                    SCOPED_TRACE(::testing::Message() << m.name << ", " << mode.name << ", layout " << layout.layout
                                                      << ", " << c.width << " x " << c.height << ", padding "
                                                      << c.padding << (c.bottom_up ? ", bottom-up" : ""));
                    const Bitmap source(c.width * layout.pixel_bytes, c.padding, c.height, c.bottom_up, ++seed);
                    // There: the records of each pixel's colour, row after row.
                    Bytes colours;
                    for (std::size_t y = 0; y < c.height; ++y)
                        for (std::size_t x = 0; x < c.width; ++x) {
                            // The expected colours are gathered through at() and the layout's
                            // positions, independently of the library, in the order the records
                            // must come out.
                            const std::size_t p = source.at(x, y, layout);
                            colours.insert(colours.end(), {source.bytes[p + layout.red], source.bytes[p + layout.green],
                                                           source.bytes[p + layout.blue]});
                        }
                    const Bytes expected = single_forward(m, colours);
                    // The guard also keeps the buffer non-empty when the image has no pixels.
                    Bytes records(expected.size() + kGuardBytes, kGuard);
                    // A copy goes to the call and the original stays for the comparison, which
                    // would show a write to any pixel, padding or guard byte.
                    Bitmap read = source;
                    m.image_forward(batch_, read.bytes.data() + read.first_row, read.stride, c.width, c.height,
                                    layout.layout, records.data());
                    EXPECT_EQ(read.bytes, source.bytes);
                    EXPECT_EQ(Bytes(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(expected.size())),
                              expected);
                    EXPECT_TRUE(std::all_of(records.begin() + static_cast<std::ptrdiff_t>(expected.size()),
                                            records.end(), [](unsigned char b) { return b == kGuard; }));
                    // Back: records of other colours into the same bitmap.
                    const Bytes back_records = single_forward(m, sample_colours(c.width * c.height));
                    // Computed once, since the alpha argument has no bearing on the colours.
                    const Bytes back_colours = single_back(m, back_records);
                    for (int alpha : alphas) {
                        // Both start as the source: whatever the loop below does not change in
                        // wanted, such as padding, guards and kept alpha, is thereby expected to
                        // stay.
                        Bitmap written = source, wanted = source;
                        for (std::size_t y = 0; y < c.height; ++y)
                            for (std::size_t x = 0; x < c.width; ++x) {
                                // Records are packed without padding, whatever the stride: at
                                // width 63, pixel x = 1, y = 2 is record 127, and its colour
                                // starts at byte 381.
                                const std::size_t p = wanted.at(x, y, layout), k = 3 * (y * c.width + x);
                                wanted.bytes[p + layout.red] = back_colours[k];
                                wanted.bytes[p + layout.green] = back_colours[k + 1];
                                wanted.bytes[p + layout.blue] = back_colours[k + 2];
                                // A layout without an alpha byte accepts the argument and ignores
                                // it, so nothing more is expected there.
                                if (has_alpha(layout) && alpha != PALETRIX_KEEP_ALPHA)
                                    wanted.bytes[p + layout.alpha] = static_cast<unsigned char>(alpha);
                            }
                        m.image_back(batch_, back_records.data(), written.bytes.data() + written.first_row,
                                     written.stride, c.width, c.height, layout.layout, alpha);
                        // The whole buffer is compared, so one check covers the pixels and
                        // everything around them.
                        EXPECT_EQ(written.bytes, wanted.bytes) << "alpha " << alpha;
                    }
                }
    }
}

// An unknown layout, or an alpha that is neither kept nor a byte: nothing
// read, nothing written.
TEST_P(Batch, ImagesWithAnUnknownLayoutOrAlphaAreLeftAlone)
{
    // Rows have room for five pixels of 4 bytes, the widest layout, and the same bitmap serves the
    // 3-byte ones with the rest as padding.
    const Bitmap source(4 * 5, 3, 2, false, 5);
    for (const Model &m : kModels) {
        // Ten records for the 5 x 2 pixels, so the arguments are complete and only the layout or
        // the alpha is at fault.
        const Bytes model_records = single_forward(m, sample_colours(10));
        for (int layout : {-1, kLayoutCount, 1000}) {
            Bitmap image = source;
            Bytes out(10 * m.record_size, kGuard);
            m.image_forward(batch_, image.bytes.data() + image.first_row, image.stride, 5, 2, layout, out.data());
            EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](unsigned char b) { return b == kGuard; }))
                << m.name << ", layout " << layout;
            // The alpha is a valid byte here, leaving the layout as the one reason to refuse.
            m.image_back(batch_, model_records.data(), image.bytes.data() + image.first_row, image.stride, 5, 2,
                         layout, 255);
            EXPECT_EQ(image.bytes, source.bytes) << m.name << ", layout " << layout;
        }
        // Now the layout is valid and only the alpha is not. The layouts without an alpha byte are
        // included: the argument is judged there too, although no byte would take it.
        for (const LayoutCase &layout : kLayouts)
            for (int alpha : {-2, 256, -1000}) {
                Bitmap image = source;
                m.image_back(batch_, model_records.data(), image.bytes.data() + image.first_row, image.stride, 5, 2,
                             layout.layout, alpha);
                EXPECT_EQ(image.bytes, source.bytes) << m.name << ", layout " << layout.layout << ", alpha " << alpha;
            }
    }
}

// The empty prefix leaves test names as Batch.Test/variant. gtest needs the variant names to be
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(, Batch, ::testing::ValuesIn(batch_variants()),
                         [](const ::testing::TestParamInfo<BatchVariant> &variant) { return variant.param.name; });

} // namespace
