// Correcting one measured value: the library's export beside the same work
// done inline.
#include <benchmark/benchmark.h>

#include <cstring>

#include <qvcorrector.h>

#include <tinvex.h>

#include "correction/corrector.h"
#include "ratio.h"

namespace {

// The three periods share no factor, so a triple comes back only after 97 * 89 * 83 = 716,539
// calls. For i = 100 the remainders are 3, 11 and 17, giving X 0.203, Y 0.311, Z 0.267.
MeasuredValue Input(int i)
{
    MeasuredValue v{};
    v.X = 0.2 + 0.001 * (i % 97);
    v.Y = 0.3 + 0.001 * (i % 89);
    v.Z = 0.25 + 0.001 * (i % 83);
    return v;
}

// Row by row: the first three weigh X, Y and Z for the new X. kMatrix gets the same nine.
constexpr double kM[9] = {0.86461,  0.030195,  0.012871, -0.069159, 1.0244,
                          0.017185, -0.010324, 0.011396, 0.96486};

const QVCorrector kPlain(QVDeviceID{}, "", QVDeviceID{}, "", "", "", 0);
const QVMatrixCorrector kMatrix(QVDeviceID(5), "", QVDeviceID(1), "", "m", "", 1, kM[0], kM[1],
                                kM[2], kM[3], kM[4], kM[5], kM[6], kM[7], kM[8]);

inline double Clamp(double v) { return v < 0.0 ? 0.0 : v; }

// The same arithmetic written out by hand: multiply, clamp, chromaticity.
MeasuredValue CorrectInline(const MeasuredValue& in)
{
    // Copying first carries over the fields that aren't computed below.
    MeasuredValue r = in;
    r.X = Clamp(kM[0] * in.X + kM[1] * in.Y + kM[2] * in.Z);
    r.Y = Clamp(kM[3] * in.X + kM[4] * in.Y + kM[5] * in.Z);
    r.Z = Clamp(kM[6] * in.X + kM[7] * in.Y + kM[8] * in.Z);
    const double sum = r.X + r.Y + r.Z;
    // After clamping no term is negative, so the sum is zero only if all three are, and 0/0 would
    // give NaN. Input(0) gives about 0.1852, 0.2978 and 0.2426, hence x 0.2553 and y 0.4104.
    if (sum == 0.0) {
        r.x = r.y = 0.0;
    } else {
        r.x = r.X / sum;
        r.y = r.Y / sum;
    }
    return r;
}

void BM_Baseline(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state) {
        MeasuredValue in = Input(i++);
        // Hides the input's value from the compiler, which could otherwise work out part of the
        // result ahead. Building the input is timed here as in the other loops.
        benchmark::DoNotOptimize(in);
        MeasuredValue out = CorrectInline(in);
        benchmark::DoNotOptimize(out);
    }
}

// The inline arithmetic, with the chromaticity left to libtinvex as the
// correctors do: shows what the call of the colour-math library costs.
void BM_BaselineCallingTinvex(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state) {
        MeasuredValue in = Input(i++);
        benchmark::DoNotOptimize(in);
        // libtinvex takes its own record, laid out as MeasuredValue.
        TinvexValue r;
        std::memcpy(&r, &in, sizeof r);
        r.X = Clamp(kM[0] * in.X + kM[1] * in.Y + kM[2] * in.Z);
        r.Y = Clamp(kM[3] * in.X + kM[4] * in.Y + kM[5] * in.Z);
        r.Z = Clamp(kM[6] * in.X + kM[7] * in.Y + kM[8] * in.Z);
        TinvexValue out = Tinvex_XYZ2xy(r);
        benchmark::DoNotOptimize(out);
    }
}

void Correct(benchmark::State& state, const QVCorrector& corrector)
{
    // The export takes a non-const handle, but the correctors are const objects, so nothing may be
    // written through it.
    auto* handle = const_cast<QVCorrector*>(&corrector);
    int i = 0;
    for (auto _ : state) {
        MeasuredValue in = Input(i++);
        benchmark::DoNotOptimize(in);
        MeasuredValue out;
        QVCorrectMeasuredValue(handle, &in, &out);
        benchmark::DoNotOptimize(out);
    }
}

void BM_PlainCorrector(benchmark::State& state) { Correct(state, kPlain); }
void BM_MatrixCorrector(benchmark::State& state) { Correct(state, kMatrix); }

BENCHMARK(BM_Baseline);
BENCHMARK(BM_BaselineCallingTinvex);
BENCHMARK(BM_PlainCorrector);
BENCHMARK(BM_MatrixCorrector);
// Both names must match registered benchmarks exactly, or no ratio is printed. At 1.5, 30 ns
// against 20 ns still meets the goal.
QV_BENCH_RATIO("BM_MatrixCorrector", "BM_Baseline", 1.5);
QV_BENCH_RATIO("BM_MatrixCorrector", "BM_BaselineCallingTinvex", 1.5);

}  // namespace
