// Runs the benchmarks of a program, then prints the ratios it declared.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <map>

#include "ratio.h"

namespace bench {

// The list is created on the first call, so static initialisers in other source files can add to
// it in whatever order they run.
std::vector<Ratio>& Ratios()
{
    static std::vector<Ratio> ratios;
    return ratios;
}

namespace {

// Shows the usual console table and keeps each run's time per iteration.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    RecordingReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        // Aggregates and failed runs are left out. Repetitions share a name, so the last one's
        // time stays. That time is in the run's own unit, so both sides of a ratio need the same
        // unit.
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace
}  // namespace bench

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& ratio : bench::Ratios()) {
        const auto m = reporter.times.find(ratio.measured);
        const auto b = reporter.times.find(ratio.baseline);
        // A side that was filtered out or failed has no entry, and a zero baseline can't be
        // divided by: such a ratio is skipped without a message.
        if (m == reporter.times.end() || b == reporter.times.end() || b->second <= 0)
            continue;
        const double r = m->second / b->second;
        std::printf("ratio %s / %s = %.3f (goal <= %.2f: %s)\n", ratio.measured.c_str(),
                    ratio.baseline.c_str(), r, ratio.goal, r <= ratio.goal ? "met" : "missed");
    }
    benchmark::Shutdown();
    // A missed goal is only printed; the exit status stays 0.
    return 0;
}
