// Windows benchmark host, run under Wine: the same subjects, inputs and
// method as the native benchmark (batches of kInputs calls, repeated runs
// interleaved across subjects, median and minimum), timed with the steady
// clock.
//     paletrix_bench.exe [--brief] [--benchmark_filter=REGEX]
// The filter picks "subject/inputs" names, as the native benchmark's does.
#include "frames.h"
#include "loaded.h"
#include "peers.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Measured {
    const Subject *subject;
    const Inputs *inputs;
    std::vector<double> ns_per_call;
};

// One run: batches of kInputs calls for at least min_seconds.
double ns_per_call(const Subject &s, const Inputs &in, double min_seconds)
{
    std::size_t calls = 0;
    const auto start = std::chrono::steady_clock::now();
    double elapsed = 0.0;
    do {
        s.run(in, kInputs);
        calls += kInputs;
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    } while (elapsed < min_seconds);
    return elapsed * 1e9 / static_cast<double>(calls);
}

// Every subject's runs interleaved, one run of each in turn, so that a
// burst of load on a shared machine falls on a function and its floor
// alike rather than on whichever ran through it.
std::vector<Timing> time_interleaved(std::vector<Measured> measured, int runs, double min_seconds)
{
    for (int r = 0; r < runs; ++r)
        for (Measured &m : measured)
            m.ns_per_call.push_back(ns_per_call(*m.subject, *m.inputs, min_seconds));
    std::vector<Timing> timings;
    for (Measured &m : measured) {
        std::sort(m.ns_per_call.begin(), m.ns_per_call.end());
        const double median = m.ns_per_call[m.ns_per_call.size() / 2], min = m.ns_per_call.front();
        std::printf("%-45s %8.2f ns median %8.2f ns min\n", (m.subject->name + "/" + m.inputs->name).c_str(), median,
                    min);
        timings.push_back({m.subject->name, m.subject->role, m.subject->stands_beside, m.inputs->name, median, min});
    }
    return timings;
}

} // namespace

int main(int argc, char **argv)
{
    bool brief = false;
    std::regex filter(".");
    for (int k = 1; k < argc; ++k) {
        const char *filter_option = "--benchmark_filter=";
        if (std::strcmp(argv[k], "--brief") == 0)
            brief = true;
        else if (std::strncmp(argv[k], filter_option, std::strlen(filter_option)) == 0)
            filter = std::regex(argv[k] + std::strlen(filter_option));
    }
    const LoadedLibraries lib = load_libraries("paletrix_floors.dll");
    std::vector<Subject> subjects = core_subjects(lib);
    add_peers(subjects);
    const std::vector<Inputs> &kinds = input_kinds(lib.paletrix);

    warm_up(subjects, kinds, std::chrono::milliseconds(brief ? 300 : 3000));
    std::vector<Measured> measured;
    for (const Subject &s : subjects)
        for (const Inputs &in : kinds)
            if (std::regex_search(s.name + "/" + in.name, filter))
                measured.push_back({&s, &in, {}});
    const std::vector<Timing> timings = time_interleaved(std::move(measured), brief ? 3 : 15, brief ? 0.01 : 0.1);
    print_summary(timings, whole_job_seconds(lib),
                  sizeof(void *) == 8 ? "64-bit Windows, paletrix.dll under Wine"
                                      : "32-bit Windows, paletrix.dll under Wine");
    time_frames(lib.paletrix, "paletrix_batch.dll", brief,
                sizeof(void *) == 8 ? "64-bit Windows, paletrix_batch.dll under Wine"
                                    : "32-bit Windows, paletrix_batch.dll under Wine");
    return 0;
}
