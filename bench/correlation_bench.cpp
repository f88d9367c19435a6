// Adding a correlation row and looking up the latest id: the library's
// operations beside the same writes done directly with prepared statements.
// Both databases are files with SQLite's default, durable synchronous setting.
#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "correlation/correlation_database.h"
#include "bench_folder.h"
#include "ratio.h"

namespace {

namespace fs = std::filesystem;

// A fresh database file of that name in the folder, with the library's
// tables.
std::string FreshDatabase(const bench::BenchFolder& folder, const std::string& name)
{
    const std::string path = folder.File(name);
    fs::remove(path);
    {
        CorrelationDatabase made(path);
    }
    return path;
}

const bench::BenchFolder& Folder()
{
    static const bench::BenchFolder folder;
    return folder;
}

// A data text the size of a Pelta record's: 178 numbers in fixed notation.
const std::string& DataText()
{
    static const std::string text = [] {
        std::string t;
        for (int i = 0; i < 178; ++i)
            t += (i == 0 ? "" : "|") + std::to_string(0.12345678 * i);
        return t;
    }();
    return text;
}

void BM_AddCorrelation(benchmark::State& state)
{
    CorrelationDatabase database(FreshDatabase(Folder(), "add"));
    for (auto _ : state) {
        uint32_t id = 0;
        if (!database.AddCorrelation(
                CorrelationKey{QVDeviceID(5), "S1", QVDeviceID(1), "R1", "Monitor", "M1"}, 1,
                DataText(), nullptr, &id))
            state.SkipWithError("add failed");
        benchmark::DoNotOptimize(id);
    }
}

// The same rows written with one prepared INSERT and one prepared UPDATE of
// the pointer row, in one transaction per add.
void BM_BaselineAdd(benchmark::State& state)
{
    sqlite3* db = nullptr;
    sqlite3_open(FreshDatabase(Folder(), "baseline").c_str(), &db);
    sqlite3_exec(db,
                 "INSERT INTO correlation_latest VALUES(NULL,5,'S1',1,'R1','Monitor','M1',1,0);",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO correlation VALUES(NULL,datetime('now'),?,?,?,?,?,?,?,?);",
                       -1, &insert, nullptr);
    sqlite3_prepare_v2(db, "UPDATE correlation_latest SET correlationID = ? WHERE id = 1;", -1,
                       &update, nullptr);
    for (auto _ : state) {
        sqlite3_exec(db, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr);
        sqlite3_bind_int(insert, 1, 5);
        sqlite3_bind_text(insert, 2, "S1", -1, SQLITE_STATIC);
        sqlite3_bind_int(insert, 3, 1);
        sqlite3_bind_text(insert, 4, "R1", -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 5, "Monitor", -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 6, "M1", -1, SQLITE_STATIC);
        sqlite3_bind_int(insert, 7, 1);
        sqlite3_bind_text(insert, 8, DataText().c_str(), -1, SQLITE_STATIC);
        if (sqlite3_step(insert) != SQLITE_DONE)
            state.SkipWithError("insert failed");
        sqlite3_reset(insert);
        const sqlite3_int64 id = sqlite3_last_insert_rowid(db);
        sqlite3_bind_int64(update, 1, id);
        sqlite3_step(update);
        sqlite3_reset(update);
        if (sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) != SQLITE_OK)
            state.SkipWithError("commit failed");
        benchmark::DoNotOptimize(id);
    }
    sqlite3_finalize(insert);
    sqlite3_finalize(update);
    sqlite3_close(db);
}

// The look-up goes through the index of the pointer rows: one per set of
// identifiers, here as many as there are rows.
void BM_GetLatestCorrelationID(benchmark::State& state)
{
    const auto rows = static_cast<int>(state.range(0));
    const std::string path = FreshDatabase(Folder(), "latest" + std::to_string(rows));
    {
        SqliteDatabase fill;
        fill.Open(path);
        SqliteTransaction transaction(fill);
        for (int i = 0; i < rows; ++i) {
            ExecFormat(fill,
                       "INSERT INTO correlation VALUES(NULL,datetime('now'),5,'S%d',1,'R1',"
                       "'Monitor','M1',1,'%q');",
                       i, DataText());
            ExecFormat(fill,
                       "INSERT INTO correlation_latest VALUES(NULL,5,'S%d',1,'R1','Monitor','M1',"
                       "1,%d);",
                       i, i + 1);
        }
        transaction.Commit();
    }
    CorrelationDatabase database(path);
    const std::string serial = "S" + std::to_string(rows / 2);
    for (auto _ : state) {
        uint32_t id = 0;
        if (!database.GetLatestCorrelationID(
                CorrelationKey{QVDeviceID(5), serial, QVDeviceID(1), "R1", "Monitor", "M1"}, 1,
                &id))
            state.SkipWithError("not found");
        benchmark::DoNotOptimize(id);
    }
}

BENCHMARK(BM_BaselineAdd)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_AddCorrelation)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_GetLatestCorrelationID)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
QV_BENCH_RATIO("BM_AddCorrelation/real_time", "BM_BaselineAdd/real_time", 1.5);

}  // namespace
