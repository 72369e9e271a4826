/*
 * Times array conversions of whole frames against per-pixel loops, a memcpy and, where built in,
 * OpenCV, then prints medians and ratios. time_frames binds the batch library, has it fill each
 * frame's HSB, YIQ and HSI records, and runs every subject on both frames in every round. Subjects
 * share the frames: conversions write to the _out vectors, which leaves the inputs unchanged
 * between rounds, while hsv is the output of one OpenCV subject and the input of the other. Ratios
 * are found by matching a subject's base text to another subject's name.
 */
#include "frames.h"

#include "batch_under_test.h"
#include "subjects.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#if defined(PALETRIX_BENCH_OPENCV)
#  include <opencv2/core/utility.hpp>
#  include <opencv2/imgproc.hpp>
#endif

namespace {

// 1920 * 1080 = 2,073,600. The loops and array calls below take this count without checking any
// vector's size, so each vector must hold that many elements, and hsv three times as many.
constexpr std::size_t kWidth = 1920, kHeight = 1080, kPixels = kWidth * kHeight;

// One frame's pixels and the records the batch library makes of them, and
// room for what each subject writes.
struct Frame {
    const char *name;
    std::vector<RgbColor> rgb, rgb_out;
    std::vector<HsbColor> hsb, hsb_out;
    std::vector<YiqColor> yiq, yiq_out;
    std::vector<HsiColor> hsi, hsi_out;
    std::vector<unsigned char> hsv; // OpenCV's 8-bit HSV of the pixels
};

struct FrameSubject {
    std::string name;
    // The subject its target compares with, and the largest ratio to it.
    std::string base;
    // Left at 0 where base is empty: no subject has an empty name, so the lookup fails and the
    // target is never read.
    double target;
    std::function<void(Frame &)> run;
};

// Every single call of one function over the frame.
template <typename In, typename Out, typename Proc>
std::function<void(Frame &)> single_loop(std::vector<In> Frame::*in, std::vector<Out> Frame::*out, Proc proc)
{
    // The captures are member pointers, not data, so one subject can run on any frame. The cost of
    // a call through proc is paid once per pixel.
    return [in, out, proc](Frame &f) {
        const In *from = (f.*in).data();
        Out *to = (f.*out).data();
        for (std::size_t k = 0; k < kPixels; ++k)
            proc(from + k, to + k);
    };
}

template <typename In, typename Out, typename Proc>
std::function<void(Frame &)> array_call(std::vector<In> Frame::*in, std::vector<Out> Frame::*out, Proc proc)
{
    return [in, out, proc](Frame &f) { proc((f.*in).data(), (f.*out).data(), kPixels); };
}

// Red across, green down, blue along the diagonal: neighbours alike.
std::vector<RgbColor> gradient_frame()
{
    // Multiplying before dividing keeps the steps fine: x = 1919 gives 1919 * 256 / 1920 = 255,
    // never 256. Blue falls from 255 to 0 over 256 pixels and then jumps back to 255.
    std::vector<RgbColor> pixels;
    for (std::size_t y = 0; y < kHeight; ++y)
        for (std::size_t x = 0; x < kWidth; ++x)
            pixels.push_back(colour(x * 256 / kWidth, y * 256 / kHeight, 255 - (x + y) % 256));
    return pixels;
}


Frame make_frame(const char *name, std::vector<RgbColor> pixels, const PaletrixBatch &batch)
{
    // The initialisers follow the order of the members, so a member added to Frame needs its place
    // here too.
    Frame f{name, std::move(pixels), {}, {}, {}, {}, {}, {}, {}, {}};
    f.rgb_out.resize(kPixels);
    f.hsb.resize(kPixels);
    f.yiq.resize(kPixels);
    f.hsi.resize(kPixels);
    batch.rgb_to_hsb(f.rgb.data(), f.hsb.data(), kPixels);
    batch.rgb_to_yiq(f.rgb.data(), f.yiq.data(), kPixels);
    batch.rgb_to_hsi(f.rgb.data(), f.hsi.data(), kPixels);
    // The copies serve to size the outputs; their values are overwritten when the subjects run.
    f.hsb_out = f.hsb;
    f.yiq_out = f.yiq;
    f.hsi_out = f.hsi;
    f.hsv.resize(3 * kPixels);
    return f;
}

#if defined(PALETRIX_BENCH_OPENCV)
// cvtColor between two frames of 8-bit triples, into the output's own
// memory (no allocation).
void convert_frame(void *in, void *out, int code)
{
    // Both Mats are headers over the caller's memory and own nothing. Without a step argument the
    // rows are packed, 3 * 1920 = 5760 bytes each, so the pixels must be three bytes with no
    // padding. Because size and type already match, cvtColor keeps the output's buffer.
    const cv::Mat from(static_cast<int>(kHeight), static_cast<int>(kWidth), CV_8UC3, in);
    cv::Mat to(static_cast<int>(kHeight), static_cast<int>(kWidth), CV_8UC3, out);
    cv::cvtColor(from, to, code);
}
#endif

std::vector<FrameSubject> frame_subjects(const Paletrix &single, const PaletrixBatch &batch)
{
    // Each base must spell another subject's name exactly. Without OpenCV the two cvtColor bases
    // match nothing, and those rows print no ratio.
    std::vector<FrameSubject> subjects = {
        {"ClrRgbToHsbArray", "cvtColor RGB2HSV_FULL", 1.0, array_call(&Frame::rgb, &Frame::hsb_out, batch.rgb_to_hsb)},
        {"ClrHsbToRgbArray", "cvtColor HSV2RGB_FULL", 1.0, array_call(&Frame::hsb, &Frame::rgb_out, batch.hsb_to_rgb)},
        {"ClrRgbToYIQArray", "memcpy 24 B/px", 1.0, array_call(&Frame::rgb, &Frame::yiq_out, batch.rgb_to_yiq)},
        {"ClrYIQToRgbArray", "memcpy 24 B/px", 1.0, array_call(&Frame::yiq, &Frame::rgb_out, batch.yiq_to_rgb)},
        {"ClrRgbToHSIArray", "ClrRgbToHSI loop", 0.5, array_call(&Frame::rgb, &Frame::hsi_out, batch.rgb_to_hsi)},
        {"ClrHSIToRgbArray", "ClrHSIToRgb loop", 0.7, array_call(&Frame::hsi, &Frame::rgb_out, batch.hsi_to_rgb)},
        {"ClrRgbToHsb loop", "", 0, single_loop(&Frame::rgb, &Frame::hsb_out, single.rgb_to_hsb)},
        {"ClrHsbToRgb loop", "", 0, single_loop(&Frame::hsb, &Frame::rgb_out, single.hsb_to_rgb)},
        {"ClrRgbToYIQ loop", "", 0, single_loop(&Frame::rgb, &Frame::yiq_out, single.rgb_to_yiq)},
        {"ClrYIQToRgb loop", "", 0, single_loop(&Frame::yiq, &Frame::rgb_out, single.yiq_to_rgb)},
        {"ClrRgbToHSI loop", "", 0, single_loop(&Frame::rgb, &Frame::hsi_out, single.rgb_to_hsi)},
        {"ClrHSIToRgb loop", "", 0, single_loop(&Frame::hsi, &Frame::rgb_out, single.hsi_to_rgb)},
        {"memcpy 24 B/px", "", 0, [](Frame &f) {
             std::memcpy(f.yiq_out.data(), f.yiq.data(), kPixels * sizeof(YiqColor));
         }},
    };
#if defined(PALETRIX_BENCH_OPENCV)
    subjects.push_back({"cvtColor RGB2HSV_FULL", "", 0, [](Frame &f) {
        convert_frame(f.rgb.data(), f.hsv.data(), cv::COLOR_RGB2HSV_FULL);
    }});
    subjects.push_back({"cvtColor HSV2RGB_FULL", "", 0, [](Frame &f) {
        convert_frame(f.hsv.data(), f.rgb_out.data(), cv::COLOR_HSV2RGB_FULL);
    }});
#endif
    return subjects;
}

// Takes a copy, so sorting leaves the caller's rounds in order. The list must not be empty; with 3
// or 15 values the result is the true middle, index 1 or 7.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

void time_frames(const Paletrix &single, const char *batch_file, bool brief, const char *build)
{
    const PaletrixBatch batch = bind_batch(load_library(batch_file));
#if defined(PALETRIX_BENCH_OPENCV)
    cv::setNumThreads(1); // one core, as the library
#endif
    std::vector<Frame> frames;
    frames.push_back(make_frame("random", random_colours(kPixels), batch));
    frames.push_back(make_frame("gradient", gradient_frame(), batch));
#if defined(PALETRIX_BENCH_OPENCV)
    // Gives HSV2RGB real input from the start, whatever the order of the subjects.
    for (Frame &f : frames)
        convert_frame(f.rgb.data(), f.hsv.data(), cv::COLOR_RGB2HSV_FULL);
#endif
    const std::vector<FrameSubject> subjects = frame_subjects(single, batch);

    const int rounds = brief ? 3 : 15;
    // ns per pixel of each subject (row) on each frame (column), a round each.
    std::vector<std::vector<std::vector<double>>> ns(subjects.size(), std::vector<std::vector<double>>(frames.size()));
    // Rounds are outermost so that a burst of load spreads over the subjects instead of falling on
    // one. The warm-up round runs everything but records nothing, which leaves exactly `rounds`
    // values per cell.
    for (int round = -1; round < rounds; ++round) { // round -1 warms up
        for (std::size_t s = 0; s < subjects.size(); ++s) {
            for (std::size_t k = 0; k < frames.size(); ++k) {
                const auto start = std::chrono::steady_clock::now();
                subjects[s].run(frames[k]);
                const auto end = std::chrono::steady_clock::now();
                // Makes the compiler assume the outputs are read, so their stores cannot be
                // dropped. It stands after the end time and adds nothing to the figure.
                __asm__ volatile("" : : : "memory");
                if (round >= 0)
                    ns[s][k].push_back(std::chrono::duration<double, std::nano>(end - start).count() /
                                       static_cast<double>(kPixels));
            }
        }
    }

    std::printf("\nFrames of %zu x %zu pixels, one thread, ns per pixel (median of %d interleaved rounds), %s\n",
                kWidth, kHeight, rounds, run_label(build).c_str());
    // Columns 0 and 1 are fixed here and in the ratios below, so the frames must stay in the order
    // random, gradient.
    std::printf("%-24s %9s %9s   %-32s %s\n", "", frames[0].name, frames[1].name, "target", "ratio (random, gradient)");
    for (std::size_t s = 0; s < subjects.size(); ++s) {
        std::printf("%-24s %9.2f %9.2f", subjects[s].name.c_str(), median(ns[s][0]), median(ns[s][1]));
        const auto base = std::find_if(subjects.begin(), subjects.end(),
                                       [&](const FrameSubject &b) { return b.name == subjects[s].base; });
        if (base != subjects.end()) {
            // The position in subjects is also the row in ns.
            const std::size_t b = static_cast<std::size_t>(base - subjects.begin());
            // Medians of 3.0 and 6.0 ns give 0.50x, which meets a target of 0.5. The test uses
            // unrounded ratios, so 0.504 also prints as 0.50x but is not met, and both frames must
            // pass.
            const double random = median(ns[s][0]) / median(ns[b][0]), gradient = median(ns[s][1]) / median(ns[b][1]);
            char target[64];
            std::snprintf(target, sizeof target, "<= %.1fx %s", subjects[s].target, subjects[s].base.c_str());
            std::printf("   %-32s %.2fx %.2fx %s", target, random, gradient,
                        random <= subjects[s].target && gradient <= subjects[s].target ? "met" : "not met");
        }
        std::printf("\n");
    }
}
