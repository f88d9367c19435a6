// Ratios between benchmarks of one program, printed after the run.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct Ratio {
    std::string measured;  // benchmark name, e.g. "BM_Library/100"
    std::string baseline;  // benchmark name of the baseline
    double goal;           // the most the measured may take per baseline
};

std::vector<Ratio>& Ratios();

struct RatioRegistration {
    RatioRegistration(std::string measured, std::string baseline, double goal)
    {
        Ratios().push_back({std::move(measured), std::move(baseline), goal});
    }
};

}  // namespace bench

#define QV_BENCH_CONCAT_(a, b) a##b
#define QV_BENCH_CONCAT(a, b)  QV_BENCH_CONCAT_(a, b)
// Prints measured/baseline (real time per iteration) and whether it meets goal.
#define QV_BENCH_RATIO(measured, baseline, goal) \
    static ::bench::RatioRegistration QV_BENCH_CONCAT(qv_ratio_, __LINE__)(measured, baseline, goal)
