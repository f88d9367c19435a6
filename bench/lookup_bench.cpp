// Corrector lookups on a store of 10,000 rows, beside a linear scan over a
// plain vector of the same keys. Each lookup asks for the key of the last
// row, so that both walk the whole list; the cache hit on the first row
// shows what a lookup costs besides its walk.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "correction/correction_data.h"
#include "ratio.h"

namespace {

constexpr int kRows = 10000;

struct Key {
    QVDeviceID id;
    std::string model;
    uint16_t rev;
};

// Models longer than a short-string buffer, so that a copy per compared
// entry would cost an allocation.
std::vector<Key> MakeKeys()
{
    std::vector<Key> keys;
    keys.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
        char model[32];
        std::snprintf(model, sizeof model, "Vorq Display VX-%05d", i / 3);
        keys.push_back({QVDeviceID(i % 2 == 0 ? 5 : 12), model, uint16_t(1 + i % 3)});
    }
    return keys;
}

const std::vector<Key>& Keys()
{
    static const std::vector<Key> keys = MakeKeys();
    return keys;
}

const Key& Target() { return Keys().back(); }
const Key& FirstKey() { return Keys().front(); }

// The store's 2-degree emission list holds one corrector per key, and the
// cache of plain correctors for 2-degree values one derived corrector per key.
QVCorrectionData& Store()
{
    static const std::unique_ptr<QVCorrectionData> data = [] {
        std::unique_ptr<QVCorrectionData> store = QVCorrectionData::MakeUnloaded();
        QVCorrectionData& d = *store;
        for (const Key& k : Keys())
            d.Append(QVCorrectionData::List::kEmission2Deg,
                     std::make_unique<QVMatrixCorrector>(k.id, "S-1", QVDeviceID(1), "R-1", k.model,
                                                         "", k.rev, 0.9, 0.1, 0.02, 0.05, 1.1, 0.0,
                                                         0.01, 0.03, 0.95));
        for (const Key& k : Keys())
            d.GetPlainCorrectorFor2DegCorrectedMeasurement(k.id, k.model, k.rev);
        return store;
    }();
    return *data;
}

// The baseline: the first key equal to the request, testing the fields in the
// order the lookups test them.
const Key* Scan(const std::vector<Key>& keys, QVDeviceID id, const std::string& model, uint16_t rev)
{
    for (const Key& k : keys)
        if (k.id == id && k.rev == rev && k.model == model)
            return &k;
    return nullptr;
}

void BM_Baseline(benchmark::State& state)
{
    const std::vector<Key>& keys = Keys();
    const Key request = Target();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Scan(keys, request.id, request.model, request.rev));
    }
}

// The baseline of a hit on the first row: the scan under an uncontended
// std::mutex, the least that a lookup taking one lock can cost.
void BM_LockedBaselineFirst(benchmark::State& state)
{
    const std::vector<Key>& keys = Keys();
    const Key request = FirstKey();
    std::mutex mutex;
    for (auto _ : state) {
        const std::lock_guard<std::mutex> lock(mutex);
        benchmark::DoNotOptimize(Scan(keys, request.id, request.model, request.rev));
    }
}

void BM_EmissionLookup(benchmark::State& state)
{
    QVCorrectionData& data = Store();
    const Key request = Target();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            QVCorrectionData::FindCorrector(data.Contents(QVCorrectionData::List::kEmission2Deg),
                                            request.id, request.model, request.rev));
    }
}

void BM_DerivedCacheHit(benchmark::State& state)
{
    QVCorrectionData& data = Store();
    const Key request = Target();
    if (data.Contents(QVCorrectionData::List::kCachedPlainFor2Deg).size() != kRows) {
        state.SkipWithError("the cache does not hold one corrector per row");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(data.GetPlainCorrectorFor2DegCorrectedMeasurement(
            request.id, request.model, request.rev));
    }
}

void BM_DerivedCacheHitFirst(benchmark::State& state)
{
    QVCorrectionData& data = Store();
    const Key request = FirstKey();
    for (auto _ : state) {
        benchmark::DoNotOptimize(data.GetPlainCorrectorFor2DegCorrectedMeasurement(
            request.id, request.model, request.rev));
    }
}

BENCHMARK(BM_Baseline);
BENCHMARK(BM_LockedBaselineFirst);
BENCHMARK(BM_EmissionLookup);
BENCHMARK(BM_DerivedCacheHit);
BENCHMARK(BM_DerivedCacheHitFirst);
QV_BENCH_RATIO("BM_EmissionLookup", "BM_Baseline", 1.5);
QV_BENCH_RATIO("BM_DerivedCacheHit", "BM_Baseline", 1.5);
QV_BENCH_RATIO("BM_DerivedCacheHitFirst", "BM_LockedBaselineFirst", 1.5);

}  // namespace
