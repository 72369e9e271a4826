// What the benchmarks time: the six functions through the loaded library,
// the floors they stand on, and the peers a user might pick instead, each
// over every kind of input. Shared by the native (Google Benchmark) and the
// Windows timing hosts.
#ifndef PALETRIX_BENCH_SUBJECTS_H
#define PALETRIX_BENCH_SUBJECTS_H

#include "floors.h"
#include "library_under_test.h"
#include "paletrix.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Inputs per kind: a power of two, and too many colours for the branch
// predictor to learn their order.
constexpr std::size_t kInputs = 65536;

// One kind of input: kInputs colours and the records the library makes of
// them, so that every way back reads what the way there wrote.
struct Inputs {
    const char *name;
    std::vector<RgbColor> rgb;
    std::vector<HsbColor> hsb;
    std::vector<YiqColor> yiq;
    std::vector<HsiColor> hsi;
    std::vector<PlanePoint> plane; // what atan2 gets
    std::vector<HsiColor> angles;  // hsi with the greys' NaN hue as 0, for fsincos
};

// kPart: a piece of a function run alone, listed but never the ratio's base.
enum class Role { kFunction, kEmptyCall, kFloor, kPeer, kPart };

struct Subject {
    std::string name;
    Role role;
    std::string stands_beside; // floors and peers: the function they compare with
    std::function<void(const Inputs &, std::size_t calls)> run;
};

struct LoadedLibraries {
    Paletrix paletrix;
    // The floor library, built and loaded the same way.
    ClrRgbToHsbProc empty;
    ClrRgbToHsbProc floor_rgb_to_hsv;
    ClrHsbToRgbProc floor_hsv_to_rgb;
    ClrRgbToYIQProc floor_matrix_forward;
    ClrYIQToRgbProc floor_matrix_back;
    FloorFpatanProc floor_fpatan;
    FloorFsincosProc floor_fsincos;
    // The library's own transcendentals alone, from the same library.
    FloorFpatanProc part_atan2;
    FloorFsincosProc part_scaled_sincos;
    FloorFsincosProc part_fast_scaled_sincos;
};

// A colour of three channels 0..255, of whatever integer type.
template <typename Channel>
RgbColor colour(Channel red, Channel green, Channel blue)
{
    return {static_cast<unsigned char>(red), static_cast<unsigned char>(green), static_cast<unsigned char>(blue)};
}

// `count` random colours, the same each run.
std::vector<RgbColor> random_colours(std::size_t count);

// Random colours, as a palette or a lookup gives them, and an image-like
// gradient, neighbouring pixels alike, as an image row gives them.
const std::vector<Inputs> &input_kinds(const Paletrix &lib);

// Cycles `calls` times through the inputs, calling f(&input, &output).
template <typename In, typename Out, typename F>
void cycle(const std::vector<In> &inputs, std::size_t calls, F f)
{
    Out out{};
    for (std::size_t k = 0; k < calls; ++k) {
        f(&inputs[k & (kInputs - 1)], &out);
        __asm__ volatile("" : : "r"(&out) : "memory"); // the output is used
    }
}

// A subject's run: f over the records `field` of whichever inputs it gets.
template <typename In, typename Out, typename F>
std::function<void(const Inputs &, std::size_t)> over(std::vector<In> Inputs::*field, F f)
{
    return [field, f](const Inputs &in, std::size_t calls) { cycle<In, Out>(in.*field, calls, f); };
}

// Functions, the empty call and the floors; peers are added by each host.
std::vector<Subject> core_subjects(const LoadedLibraries &lib);

// Runs every subject on every kind of input for a while, so that the first
// one timed does not pay for the clock ramping up and the caches filling,
// nor, with the run pinned to one CPU, for what starts or ends beside it
// there (Wine's services starting, an earlier run's wineserver exiting):
// left at 300 ms, the first rows of a full run were a third slower in
// some runs.
void warm_up(const std::vector<Subject> &subjects, const std::vector<Inputs> &kinds,
             std::chrono::milliseconds duration);

struct Timing {
    std::string name;
    Role role;
    std::string stands_beside;
    std::string inputs;
    double median_ns, min_ns;
};

// Seconds for all six functions over all 16,777,216 colours, one thread.
double whole_job_seconds(const LoadedLibraries &lib);

// The build's name for a heading, with the features the run turns off
// (PALETRIX_DISABLE_CPU_FEATURES) where it sets any: the portable paths'
// rows beside those of a run without it.
std::string run_label(const char *build);

// The table of the six functions on each kind of input against the empty
// call, their floors and their best peers on the same inputs, then every
// timing.
void print_summary(const std::vector<Timing> &timings, double whole_job, const char *build);

#endif
