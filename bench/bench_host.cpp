// Windows benchmark host, run under Wine: the same subjects and the same
// method as the native benchmark (batches of kInputs calls, repeated runs,
// median and minimum), timed with the steady clock.
#include "loaded.h"
#include "peers.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

Timing time_subject(const Subject &s, int runs, double min_seconds)
{
    std::vector<double> ns_per_call;
    for (int r = 0; r < runs; ++r) {
        std::size_t calls = 0;
        const auto start = std::chrono::steady_clock::now();
        double elapsed = 0.0;
        do {
            s.run(kInputs);
            calls += kInputs;
            elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        } while (elapsed < min_seconds);
        ns_per_call.push_back(elapsed * 1e9 / static_cast<double>(calls));
    }
    std::sort(ns_per_call.begin(), ns_per_call.end());
    std::printf("%-36s %8.2f ns median %8.2f ns min\n", s.name.c_str(), ns_per_call[ns_per_call.size() / 2],
                ns_per_call.front());
    return {s.name, s.role, s.stands_beside, ns_per_call[ns_per_call.size() / 2], ns_per_call.front()};
}

} // namespace

int main(int argc, char **argv)
{
    const bool brief = std::any_of(argv + 1, argv + argc, [](const char *a) { return std::strcmp(a, "--brief") == 0; });
    const LoadedLibraries lib = load_libraries("paletrix_floors.dll");
    std::vector<Subject> subjects = core_subjects(lib);
    add_peers(subjects);

    warm_up(subjects);
    std::vector<Timing> timings;
    for (const Subject &s : subjects)
        timings.push_back(time_subject(s, brief ? 3 : 15, brief ? 0.01 : 0.1));
    print_summary(timings, whole_job_seconds(lib), "32-bit Windows, paletrix.dll under Wine");
    return 0;
}
