// Windows benchmark host, run under Wine: the same subjects, inputs and
// method as the native benchmark (batches of kInputs calls, repeated runs,
// median and minimum), timed with the steady clock.
//     paletrix_bench.exe [--brief] [--benchmark_filter=REGEX]
// The filter picks "subject/inputs" names, as the native benchmark's does.
#include "loaded.h"
#include "peers.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <regex>
#include <string>

namespace {

Timing time_subject(const Subject &s, const Inputs &in, int runs, double min_seconds)
{
    std::vector<double> ns_per_call;
    for (int r = 0; r < runs; ++r) {
        std::size_t calls = 0;
        const auto start = std::chrono::steady_clock::now();
        double elapsed = 0.0;
        do {
            s.run(in, kInputs);
            calls += kInputs;
            elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        } while (elapsed < min_seconds);
        ns_per_call.push_back(elapsed * 1e9 / static_cast<double>(calls));
    }
    std::sort(ns_per_call.begin(), ns_per_call.end());
    const double median = ns_per_call[ns_per_call.size() / 2];
    std::printf("%-45s %8.2f ns median %8.2f ns min\n", (s.name + "/" + in.name).c_str(), median, ns_per_call.front());
    return {s.name, s.role, s.stands_beside, in.name, median, ns_per_call.front()};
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
    std::vector<Timing> timings;
    for (const Subject &s : subjects)
        for (const Inputs &in : kinds)
            if (std::regex_search(s.name + "/" + in.name, filter))
                timings.push_back(time_subject(s, in, brief ? 3 : 15, brief ? 0.01 : 0.1));
    print_summary(timings, whole_job_seconds(lib),
                  sizeof(void *) == 8 ? "64-bit Windows, paletrix.dll under Wine"
                                      : "32-bit Windows, paletrix.dll under Wine");
    return 0;
}
