// The Pelta data text: writing a record and reading a stored text back, beside
// the same 178 numbers written with snprintf("%g") and read with strtod.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "correlation/pelta_codec.h"
#include "foundation/split.h"
#include "ratio.h"

namespace {

// Fills values with varied numbers, as measured data has: six significant
// digits, magnitudes from 1e-3 to 1e3, both signs.
template <std::size_t N>
void Fill(double (&values)[N], unsigned& state)
{
    constexpr double kScale[] = {1e-3, 1e-1, 1.0, 10.0, 1e3};
    for (std::size_t i = 0; i < N; ++i) {
        // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. The state is the
        // caller's, so successive arrays continue one sequence instead of repeating the same
        // values.
        state = state * 1103515245u + 12345u;
        const double unit = static_cast<double>(state >> 8) / (1u << 24);  // 0 to 1
        // Before scaling, the value lies from -0.3 to just under 0.7, so about three in ten are
        // negative. At i = 4 the scale is 1e3, giving -300 to 700.
        values[i] = (unit - 0.3) * kScale[i % 5];
    }
}

QVPeltaCorrelationDataEx Record()
{
    QVPeltaCorrelationDataEx data;
    std::memset(&data, 0, sizeof data);
    // The fixed seed gives every call the same record, so the write and read benchmarks and their
    // baselines work on equal data.
    unsigned state = 12345;
    data.scalar1 = 0.312756;
    data.scalar2 = 98.4521;
    data.integer1 = -1234;
    Fill(data.series, state);
    Fill(data.triplesA, state);
    Fill(data.triplesB, state);
    Fill(data.singles, state);
    Fill(data.triplesC, state);
    Fill(data.triplesD, state);
    data.tail1 = 1.5;
    data.tail2 = -0.0625;
    data.extraValue = 6500.25;
    data.extraWord = 4242;
    return data;
}

// The 178 numbers of the record, in field order, as doubles.
std::vector<double> Numbers()
{
    // Taking the numbers from the serialized text gives the baseline the values as rounded there,
    // integers included.
    const auto fields = Split(SerializePeltaData(Record()), "|");
    std::vector<double> numbers;
    for (const auto& field : fields)
        numbers.push_back(std::strtod(field.c_str(), nullptr));
    return numbers;
}

void BM_PeltaWrite(benchmark::State& state)
{
    const auto data = Record();
    for (auto _ : state) {
        std::string text = SerializePeltaData(data);
        benchmark::DoNotOptimize(text);
    }
}

void BM_BaselineWrite(benchmark::State& state)
{
    const auto numbers = Numbers();
    for (auto _ : state) {
        std::string text;
        // The longest "%g" text with a two-digit exponent, such as -1.23457e-05, takes 12
        // characters, 13 with its separator, so the string need not grow inside the loop.
        text.reserve(numbers.size() * 14);
        char buffer[32];
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            if (i != 0)
                text += '|';
            text.append(buffer, std::snprintf(buffer, sizeof buffer, "%g", numbers[i]));
        }
        benchmark::DoNotOptimize(text);
    }
}

void BM_PeltaRead(benchmark::State& state)
{
    const std::string text = SerializePeltaData(Record());
    for (auto _ : state) {
        QVPeltaCorrelationDataEx data;
        // Split runs inside the timed loop, so building the field strings counts towards the read.
        const bool read = ParsePeltaData(Split(text, "|"), data);
        benchmark::DoNotOptimize(read);
        benchmark::DoNotOptimize(data);
    }
}

void BM_BaselineRead(benchmark::State& state)
{
    const std::string text = SerializePeltaData(Record());
    for (auto _ : state) {
        double numbers[kPeltaFieldCount];
        const char* at = text.c_str();
        for (double& number : numbers) {
            char* end = nullptr;
            number = std::strtod(at, &end);
            // In "1.5|-0.0625" strtod stops at the bar and the next number starts one past it.
            // After the last number, the pointer stays on the terminating null and never passes
            // it.
            at = *end == '|' ? end + 1 : end;
        }
        benchmark::DoNotOptimize(numbers);
    }
}

BENCHMARK(BM_BaselineWrite);
BENCHMARK(BM_PeltaWrite);
BENCHMARK(BM_BaselineRead);
BENCHMARK(BM_PeltaRead);
// The names are plain strings, so the compiler won't notice if a benchmark function is renamed
// without them.
QV_BENCH_RATIO("BM_PeltaWrite", "BM_BaselineWrite", 1.5);
QV_BENCH_RATIO("BM_PeltaRead", "BM_BaselineRead", 1.5);

}  // namespace
