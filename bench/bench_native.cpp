// Native benchmark: Google Benchmark times every subject on every kind of
// input (a batch of kInputs calls an iteration, repeated), as
// "subject/inputs"; a reporter keeps the medians and minima for the summary
// table.
#include "frames.h"
#include "loaded.h"
#include "peers.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace {

// Bridges Google Benchmark's reports and print_summary. ReportRuns files each statistic under the
// registered name and timings() looks it up with the string from run_name, so both sides must
// build names the same way.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    SummaryReporter(const std::vector<Subject> &subjects, const std::vector<Inputs> &kinds)
        : subjects_(subjects), kinds_(kinds)
    {
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            // Individual repetitions are skipped. Aggregates other than the median and the minimum
            // match neither branch below, so they reach the console but not the table.
            if (run.run_type != Run::RT_Aggregate)
                continue;
            // One iteration is a batch of kInputs calls, so the time per iteration is divided by
            // kInputs to get ns per call.
            const double ns = run.GetAdjustedRealTime() / static_cast<double>(kInputs);
            if (run.aggregate_name == "median")
                median_[run.run_name.function_name] = ns;
            else if (run.aggregate_name == "min")
                min_[run.run_name.function_name] = ns;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::vector<Timing> timings() const
    {
        std::vector<Timing> out;
        for (const Subject &s : subjects_) {
            for (const Inputs &in : kinds_) {
                // A filter can leave a pair unrun, and such a pair gets no row. The minimum needs
                // no test of its own because it is registered with the same benchmark as the
                // median.
                const std::string name = run_name(s, in);
                if (median_.count(name))
                    out.push_back({s.name, s.role, s.stands_beside, in.name, median_.at(name), min_.at(name)});
            }
        }
        return out;
    }

    static std::string run_name(const Subject &s, const Inputs &in) { return s.name + "/" + in.name; }

private:
    // References, not copies: both vectors must outlive the reporter.
    const std::vector<Subject> &subjects_;
    const std::vector<Inputs> &kinds_;
    std::map<std::string, double> median_, min_;
};

} // namespace

int main(int argc, char **argv)
{
    // --brief: a quick run that only shows that everything builds and runs.
    const bool brief = std::any_of(argv + 1, argv + argc, [](const char *a) { return std::strcmp(a, "--brief") == 0; });
    // The flag is taken out before Google Benchmark parses the rest. remove_if closes the gap and
    // returns the new end, so three arguments with one --brief leave argc at 2, program name
    // included.
    argc = static_cast<int>(std::remove_if(argv + 1, argv + argc, [](const char *a) { return std::strcmp(a, "--brief") == 0; }) - argv);

    const LoadedLibraries lib = load_libraries(PALETRIX_FLOOR_LIBRARY_PATH);
    std::vector<Subject> subjects = core_subjects(lib);
    // The list must be complete before registration, since the lambdas below hold references to
    // its elements and a later push_back could move them.
    add_peers(subjects);
#if !defined(PALETRIX_BENCH_MAGICK)
    std::printf("peer skipped: MagickCore not found at build time (libmagickcore-6.q16-dev)\n");
#endif
#if !defined(PALETRIX_BENCH_OPENCV)
    std::printf("peer skipped: OpenCV not found at build time (libopencv-imgproc-dev)\n");
#endif

    const std::vector<Inputs> &kinds = input_kinds(lib.paletrix);
    warm_up(subjects, kinds, std::chrono::milliseconds(brief ? 300 : 3000));
    for (const Subject &s : subjects) {
        for (const Inputs &in : kinds) {
            // The lambda runs only later, inside RunSpecifiedBenchmarks, so s and in must refer to
            // vector elements that are still alive then. The minimum is added by hand because it
            // is not among the library's default statistics.
            benchmark::RegisterBenchmark(SummaryReporter::run_name(s, in).c_str(), [&s, &in](benchmark::State &state) {
                for (auto _ : state)
                    s.run(in, kInputs);
                state.SetItemsProcessed(state.iterations() * static_cast<benchmark::IterationCount>(kInputs));
            })
                ->Repetitions(brief ? 3 : 15)
                ->MinTime(brief ? 0.01 : 0.1)
                ->ReportAggregatesOnly(true)
                ->ComputeStatistics("min", [](const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); });
        }
    }
    // Repetitions interleaved across subjects, as the Windows host runs
    // them: a burst of load on a shared machine then falls on a function
    // and its floor alike.
    std::vector<char *> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    // Placed right after the program name, so a flag given by the user comes later in the parse
    // and can override it.
    args.insert(args.begin() + 1, interleave);
    int arg_count = static_cast<int>(args.size());
    benchmark::Initialize(&arg_count, args.data());
    SummaryReporter reporter(subjects, kinds);
    // Must run before timings() is read, since the reporter's maps are filled during this call.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    print_summary(reporter.timings(), whole_job_seconds(lib), "native, libpaletrix.so");
    time_frames(lib.paletrix, PALETRIX_BATCH_LIBRARY_PATH, brief, "native, libpaletrix_batch.so");
    benchmark::Shutdown();
    return 0;
}
