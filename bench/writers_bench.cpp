// Sixteen processes adding to one database at once: the time of each add
// (its wait for the lock and its own work) when every writer waits with
// SQLite's busy timeout alone, and when the library's writers take turns.
// The uncontended cost of a turn shows beside an empty transaction.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "correlation/correlation_database.h"
#include "correlation/writer_queue.h"
#include "bench_folder.h"
#include "ratio.h"

extern char** environ;

namespace {

using bench::BenchFolder;

constexpr int kWriters = 16;
constexpr int kAdds = 1000;

// Starts one writer of the given mode; its standard output, where a failed
// add prints its message, is discarded. Returns its pid, 0 on failure.
pid_t StartWriter(const char* mode, const std::string& database, const std::string& out)
{
    std::string program = WRITERS_BENCH_WORKER;
    std::string modeText = mode;
    std::string databaseText = database;
    std::string adds = std::to_string(kAdds);
    std::string outText = out;
    char* argv[] = {program.data(), modeText.data(), databaseText.data(),
                    adds.data(),    outText.data(),  nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : 0;
}

// The value below which the given share of the sorted times lies.
double Quantile(const std::vector<double>& sorted, double share)
{
    const auto at = static_cast<std::size_t>(share * static_cast<double>(sorted.size() - 1));
    return sorted[at];
}

void BM_SixteenWriters(benchmark::State& state, const char* mode)
{
    std::vector<double> times;
    int failed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const BenchFolder folder;
        const std::string database = folder.File("qvcorrelation_data");
        {
            CorrelationDatabase made(database);
        }
        state.ResumeTiming();
        std::vector<pid_t> writers;
        for (int w = 0; w < kWriters; ++w)
            writers.push_back(
                StartWriter(mode, database, folder.File("times" + std::to_string(w))));
        for (pid_t pid : writers) {
            int status = 0;
            if (pid == 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
                WEXITSTATUS(status) != 0)
                state.SkipWithError("a writer did not finish");
        }
        state.PauseTiming();
        for (int w = 0; w < kWriters; ++w) {
            std::ifstream in(folder.File("times" + std::to_string(w)));
            for (std::string line; std::getline(in, line);) {
                const bool fail = line.rfind("fail ", 0) == 0;
                failed += fail ? 1 : 0;
                times.push_back(std::stod(line.substr(fail ? 5 : 0)) / 1000.0);
            }
        }
        state.ResumeTiming();
    }
    if (times.empty())
        return;
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = Quantile(times, 0.5);
    state.counters["p99_ms"] = Quantile(times, 0.99);
    state.counters["max_ms"] = times.back();
    state.counters["failed"] = failed;
}

BenchFolder& Folder()
{
    static BenchFolder folder;
    return folder;
}

// BEGIN IMMEDIATE and COMMIT of nothing, as the library runs them around
// an add, with and without the turn.
void BM_EmptyTransaction(benchmark::State& state)
{
    SqliteDatabase database;
    database.Open(Folder().File("empty"));
    for (auto _ : state)
        SqliteTransaction(database).Commit();
}

void BM_EmptyTransactionWithoutTurn(benchmark::State& state)
{
    SqliteDatabase database;
    database.Open(Folder().File("empty"));
    for (auto _ : state) {
        database.Exec("BEGIN IMMEDIATE;");
        database.Exec("COMMIT;");
    }
}

void BM_Turn(benchmark::State& state)
{
    SqliteDatabase database;
    database.Open(Folder().File("empty"));
    vorq_qv::WriterQueue* queue = database.Writers();
    for (auto _ : state) {
        if (queue == nullptr ||
            !queue->Enter(vorq_qv::WriterQueue::Clock::now() + std::chrono::seconds(5))) {
            state.SkipWithError("no turn");
            break;
        }
        queue->Leave();
    }
}

BENCHMARK_CAPTURE(BM_SixteenWriters, plain, "plain")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SixteenWriters, library, "library")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_EmptyTransactionWithoutTurn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmptyTransaction)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Turn);
QV_BENCH_RATIO("BM_SixteenWriters/library/iterations:1/real_time",
               "BM_SixteenWriters/plain/iterations:1/real_time", 1.25);
QV_BENCH_RATIO("BM_EmptyTransaction", "BM_EmptyTransactionWithoutTurn", 1.2);

}  // namespace
