// What the benchmarks time: the six functions through the loaded library,
// the floors they stand on, and the peers a user might pick instead, all
// over the same fixed pseudo-random inputs. Shared by the native
// (Google Benchmark) and the Windows timing hosts.
#ifndef PALETRIX_BENCH_SUBJECTS_H
#define PALETRIX_BENCH_SUBJECTS_H

#include "floors.h"
#include "library_under_test.h"
#include "paletrix.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

enum class Role { kFunction, kEmptyCall, kFloor, kPeer };

struct Subject {
    std::string name;
    Role role;
    std::string stands_beside; // floors and peers: the function they compare with
    std::function<void(std::size_t calls)> run;
};

// Inputs every subject cycles through; a power of two, small enough for L1.
constexpr std::size_t kInputs = 4096;

struct Workload {
    std::vector<RgbColor> rgb;
    std::vector<HsbColor> hsb;
    std::vector<YiqColor> yiq;
    std::vector<HsiColor> hsi;
    std::vector<PlanePoint> plane;
};

const Workload &workload();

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
};

// Functions, the empty call and the floors; peers are added by each host.
std::vector<Subject> core_subjects(const LoadedLibraries &lib);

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

// Runs every subject for a while, so that the first one timed does not pay
// for the clock ramping up and the caches filling.
void warm_up(const std::vector<Subject> &subjects);

struct Timing {
    std::string name;
    Role role;
    std::string stands_beside;
    double median_ns, min_ns;
};

// Seconds for all six functions over all 16,777,216 colours, one thread.
double whole_job_seconds(const LoadedLibraries &lib);

// The table of the six functions against the empty call, their floors and
// their best peers, then every timing.
void print_summary(const std::vector<Timing> &timings, double whole_job, const char *build);

#endif
