// The correlation store's questions and adds through the library's exports,
// some beside the same questions answered with prepared statements on the
// same database file. Every table holds 100, then 10,000, then 100,000 rows;
// the keys asked about have a few of them and other keys fill the rest. Each
// operation's time at 100,000 rows over its time at 100 is its growth, which
// the store's indexes keep near 1. The exports format and compile each
// statement afresh (sqlite3_exec, nothing cached): that cost shows against
// the prepared statements at every size.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <qvcorrector.h>

#include "correlation/correlation_database.h"
#include "correlation/database_location.h"
#include "correlation/matrix_codec.h"
#include "correlation/pelta_codec.h"
#include "ratio.h"

namespace {

constexpr int kTargetSensor = 5;
constexpr const char* kTargetSerial = "S-target";
constexpr Pelta_Date kTargetMinute{2024, 3, 7, 9, 5};
constexpr int kTargetPointers = 8;  // pointer rows of the target sensor
// The identifiers of the target rows of `correlation` and `emulation`, and
// the monitor of the first target pointer row of each pointer table.
constexpr const char* kTargetProduct = "Monitor";
constexpr const char* kTargetMonitorSerial = "M1";
constexpr const char* kTargetPointerProduct = "Monitor 2";
constexpr const char* kTargetMatrixProduct = "Monitor 1";

void Check(int rc, sqlite3* db, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::abort();
    }
}

sqlite3_stmt* Prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    Check(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), db, sql);
    return statement;
}

void BindText(sqlite3_stmt* s, int i, const std::string& text)
{
    sqlite3_bind_text(s, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// The database beside the program, which the library's process-wide database
// opens, and the baseline's own connection to the same file with its
// prepared statements.
class Store {
public:
    static Store& Get()
    {
        static Store store;
        return store;
    }

    // Makes every table hold exactly rows rows.
    void Fill(int rows)
    {
        if (rows == rows_)
            return;
        Exec("BEGIN;");
        for (const char* table :
             {"correlation", "correlation_latest", "emulation", "emulation_latest"})
            Exec(std::string("DELETE FROM ") + table + ";");
        QVPeltaCorrelationDataEx pelta{};
        pelta.scalar2 = 2.5e6;
        for (int k = 0; k < 54; ++k)
            pelta.series[k] = 0.001 * k;
        std::string peltaText, matrixText;
        double matrix[9] = {0.86461,  0.030195,  0.012871, -0.069159, 1.0244,
                            0.017185, -0.010324, 0.011396, 0.96486};
        sqlite3_stmt* correlation =
            Prepare(db_, "INSERT INTO correlation VALUES(NULL,?,?,?,1,'R1','Monitor',?,1,?);");
        sqlite3_stmt* latest =
            Prepare(db_, "INSERT INTO correlation_latest VALUES(NULL,?,?,1,'R1',?,'M1',1,?);");
        sqlite3_stmt* emulation =
            Prepare(db_, "INSERT INTO emulation VALUES(NULL,?,?,?,1,'R1','Monitor',?,1,0,?,'',?);");
        sqlite3_stmt* emulationLatest =
            Prepare(db_, "INSERT INTO emulation_latest VALUES(NULL,?,1,'R1',?,1,?);");
        for (int i = 0; i < rows; ++i) {
            // A few rows of each table belong to the target sensor, in the
            // target minute and spread over the table; the rest to others.
            const int pointerStep = rows / kTargetPointers;
            const bool target = i % (rows / 4) == 1;
            const bool targetPointer = i % pointerStep == 2 && i / pointerStep < kTargetPointers;
            const int sensor = target ? kTargetSensor : 100 + i % 97;
            const std::string serial = target ? kTargetSerial : "S" + std::to_string(i);
            char date[32];
            std::snprintf(date, sizeof date, "2024-03-%02d %02d:%02d:%02d", 1 + i % 28, i % 24,
                          i % 60, i % 60);
            const std::string when = target ? "2024-03-07 09:05:17" : date;
            // Each target row has a record of its own; the other rows share
            // one text, which saves formatting 178 numbers per row.
            if (target) {
                pelta.scalar1 = i * 0.001;
                pelta.series[i % 54] = 1.0 / (i + 1);
                matrix[i % 9] += 1e-4;
                if (i == 1)
                    targetPelta_ = pelta;
            }
            if (target || peltaText.empty()) {
                peltaText = SerializePeltaData(pelta);
                matrixText = SerializeCorrelationMatrix(matrix);
            }

            BindText(correlation, 1, when);
            sqlite3_bind_int(correlation, 2, sensor);
            BindText(correlation, 3, serial);
            BindText(correlation, 4, "M1");
            BindText(correlation, 5, peltaText);
            Check(sqlite3_step(correlation), db_, "correlation");
            sqlite3_reset(correlation);

            sqlite3_bind_int(latest, 1, targetPointer ? kTargetSensor : 100 + i % 97);
            BindText(latest, 2, targetPointer ? kTargetSerial : "S" + std::to_string(i));
            BindText(latest, 3, "Monitor " + std::to_string(i));
            sqlite3_bind_int(latest, 4, i + 1);
            Check(sqlite3_step(latest), db_, "correlation_latest");
            sqlite3_reset(latest);

            BindText(emulation, 1, when);
            sqlite3_bind_int(emulation, 2, sensor);
            BindText(emulation, 3, serial);
            BindText(emulation, 4, "M1");
            sqlite3_bind_int(emulation, 5, i + 1);
            BindText(emulation, 6, matrixText);
            Check(sqlite3_step(emulation), db_, "emulation");
            sqlite3_reset(emulation);

            sqlite3_bind_int(emulationLatest, 1, sensor);
            BindText(emulationLatest, 2, "Monitor " + std::to_string(i));
            sqlite3_bind_int(emulationLatest, 3, i + 1);
            Check(sqlite3_step(emulationLatest), db_, "emulation_latest");
            sqlite3_reset(emulationLatest);
        }
        for (sqlite3_stmt* s : {correlation, latest, emulation, emulationLatest})
            sqlite3_finalize(s);
        Exec("COMMIT;");
        // The filling wrote without syncs: its pages reach the disk here, not
        // in the first syncs of the adds measured next.
        const int file = open(path_.c_str(), O_RDONLY);
        if (file >= 0) {
            fsync(file);
            close(file);
        }
        rows_ = rows;
        matrixID_ = static_cast<uint32_t>(rows / 2);
    }

    // The next adds run on more rows than rows: the next Fill fills again.
    void Grown() { rows_ = -1; }

    uint32_t MatrixID() const { return matrixID_; }
    // The Pelta record of the first target row, id 2.
    const QVPeltaCorrelationDataEx& TargetPelta() const { return targetPelta_; }

    // ---- The baseline: the same questions, prepared once, values bound ----

    bool CorrelationID(uint32_t* correlationID, uint32_t* emulationID)
    {
        const std::string minute = CorrelationDatabase::FormatDate(kTargetMinute);
        bool found = false;
        for (sqlite3_stmt* s : {inMinute_, matricesInMinute_}) {
            BindText(s, 1, minute);
            sqlite3_bind_int(s, 2, kTargetSensor);
            BindText(s, 3, kTargetSerial);
            sqlite3_bind_int(s, 4, 1);
            BindText(s, 5, "R1");
            BindText(s, 6, "Monitor");
            BindText(s, 7, "M1");
            while (sqlite3_step(s) == SQLITE_ROW) {
                found = true;
                if (s == inMinute_) {
                    *correlationID = static_cast<uint32_t>(sqlite3_column_int64(s, 0));
                    *emulationID = 0;
                } else {
                    *emulationID = static_cast<uint32_t>(sqlite3_column_int64(s, 0));
                    *correlationID = static_cast<uint32_t>(sqlite3_column_int64(s, 1));
                }
            }
            sqlite3_reset(s);
        }
        return found;
    }

    bool EnumCorrelationInfo(uint32_t index, QVCorrelationInfo* info, uint32_t* correlationID)
    {
        sqlite3_stmt* s = pointers_;
        sqlite3_bind_int(s, 1, kTargetSensor);
        BindText(s, 2, kTargetSerial);
        sqlite3_bind_int64(s, 3, index);
        const bool found = sqlite3_step(s) == SQLITE_ROW;
        if (found) {
            std::memset(info, 0, sizeof *info);
            const auto text = [&](int column, char* field, std::size_t width) {
                const auto* value = sqlite3_column_text(s, column);
                const auto length = static_cast<std::size_t>(sqlite3_column_bytes(s, column));
                std::memcpy(field, value, length < width ? length : width);
            };
            info->sensorID = static_cast<QVDeviceID>(sqlite3_column_int(s, 1));
            text(2, info->sensorSerial, sizeof info->sensorSerial);
            info->referenceSensorID = static_cast<QVDeviceID>(sqlite3_column_int(s, 3));
            text(4, info->referenceSensorSerial, sizeof info->referenceSensorSerial);
            text(5, info->monitorProduct, sizeof info->monitorProduct);
            text(6, info->monitorSerial, sizeof info->monitorSerial);
            info->rev = static_cast<uint16_t>(sqlite3_column_int(s, 7));
            *correlationID = static_cast<uint32_t>(sqlite3_column_int64(s, 8));
        }
        sqlite3_reset(s);
        return found;
    }

    bool CorrelationMatrix(uint32_t emulationID, double* matrix, uint32_t* correlationID)
    {
        sqlite3_stmt* s = matrix_;
        sqlite3_bind_int64(s, 1, emulationID);
        const bool found = sqlite3_step(s) == SQLITE_ROW;
        if (found) {
            *correlationID = static_cast<uint32_t>(sqlite3_column_int64(s, 0));
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
            for (int i = 0; i < 9; ++i) {
                char* end = nullptr;
                matrix[i] = std::strtod(text, &end);
                text = *end == '|' ? end + 1 : end;
            }
        }
        sqlite3_reset(s);
        return found;
    }

    // ---- The floor of statement texts: sqlite3_exec of the texts the
    // library runs, on this connection, with a callback that only counts ----

    int ExecCount(const char* sql)
    {
        int rows = 0;
        Check(sqlite3_exec(
                  db_, sql,
                  [](void* count, int, char**, char**) {
                      ++*static_cast<int*>(count);
                      return 0;
                  },
                  &rows, nullptr),
              db_, sql);
        return rows;
    }

private:
    Store()
    {
        // A fresh, readable file beside the program: the library's database
        // takes it on its first call.
        std::remove(path_.c_str());
        if (std::FILE* file = std::fopen(path_.c_str(), "w"))
            std::fclose(file);
        CorrelationDatabase::Instance();
        Check(sqlite3_open(path_.c_str(), &db_), db_, path_.c_str());
        sqlite3_busy_timeout(db_, 5000);
        // Only the filling runs on this connection's journal: kept in memory,
        // without syncs, and with room for every page it changes, so that
        // 100,000 rows in each table take a second or two. The library's
        // connection keeps SQLite's defaults.
        Exec("PRAGMA journal_mode = MEMORY;");
        Exec("PRAGMA synchronous = OFF;");
        Exec("PRAGMA cache_size = -262144;");
        inMinute_ =
            Prepare(db_,
                    "SELECT id FROM correlation WHERE date >= datetime(?1) AND "
                    "date < datetime(?1,'+1 minutes') AND sensorID = ?2 AND sensorSerial = ?3 AND "
                    "referenceSensorID = ?4 AND referenceSensorSerial = ?5 AND monitorProduct = ?6 "
                    "AND monitorSerial = ?7 ORDER BY id;");
        matricesInMinute_ =
            Prepare(db_,
                    "SELECT id, correlationID FROM emulation WHERE date >= datetime(?1) AND "
                    "date < datetime(?1,'+1 minutes') AND sensorID = ?2 AND sensorSerial = ?3 AND "
                    "referenceSensorID = ?4 AND referenceSensorSerial = ?5 AND monitorProduct = ?6 "
                    "AND monitorSerial = ?7 ORDER BY id;");
        pointers_ = Prepare(db_,
                            "SELECT * FROM correlation_latest WHERE sensorID = ?1 AND "
                            "sensorSerial = ?2 ORDER BY id LIMIT 1 OFFSET ?3;");
        matrix_ = Prepare(db_, "SELECT correlationID, data FROM emulation WHERE id = ?1;");
    }

    // The file goes at exit; the library's connection to it closes after.
    ~Store()
    {
        for (sqlite3_stmt* s : {inMinute_, matricesInMinute_, pointers_, matrix_})
            sqlite3_finalize(s);
        sqlite3_close(db_);
        std::remove(path_.c_str());
    }

    void Exec(const std::string& sql)
    {
        Check(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr), db_, sql.c_str());
    }

    const std::string path_ = GetProcessImageDirectory() + "/qvcorrelation_data";
    sqlite3* db_ = nullptr;
    sqlite3_stmt* inMinute_ = nullptr;
    sqlite3_stmt* matricesInMinute_ = nullptr;
    sqlite3_stmt* pointers_ = nullptr;
    sqlite3_stmt* matrix_ = nullptr;
    int rows_ = -1;
    uint32_t matrixID_ = 0;
    QVPeltaCorrelationDataEx targetPelta_{};
};

Store& Filled(const benchmark::State& state)
{
    Store& store = Store::Get();
    store.Fill(static_cast<int>(state.range(0)));
    return store;
}

void BM_Library_CorrelationID(benchmark::State& state)
{
    Filled(state);
    uint32_t correlationID = 0, emulationID = 0;
    for (auto _ : state) {
        const QVError result =
            QVGetCorrelationID(QVDeviceID(kTargetSensor), kTargetSerial, QVDeviceID(1), "R1",
                               "Monitor", "M1", &kTargetMinute, &correlationID, &emulationID);
        benchmark::DoNotOptimize(result);
    }
    if (emulationID == 0)
        state.SkipWithError("no matrix found");
}

void BM_Baseline_CorrelationID(benchmark::State& state)
{
    Store& store = Filled(state);
    uint32_t correlationID = 0, emulationID = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(store.CorrelationID(&correlationID, &emulationID));
    if (emulationID == 0)
        state.SkipWithError("no matrix found");
}

// The number of entries of an enumeration: next(0), next(1), ... until one
// reports the end.
template <class Next>
uint32_t CountEntries(Next&& next)
{
    uint32_t count = 0;
    while (next(count))
        ++count;
    return count;
}

// Indexes 0, 1, ... until the enumeration ends: the whole sensor.
void BM_Library_EnumCorrelationInfo(benchmark::State& state)
{
    Filled(state);
    QVCorrelationInfo info;
    uint32_t correlationID = 0;
    uint32_t count = 0;
    for (auto _ : state) {
        count = CountEntries([&](uint32_t index) {
            return QVEnumCorrelationInfo(QVDeviceID(kTargetSensor), kTargetSerial, index, &info,
                                         &correlationID) == QVSuccess;
        });
        benchmark::DoNotOptimize(info);
    }
    if (count != kTargetPointers)
        state.SkipWithError("wrong number of pointer rows");
}

void BM_Baseline_EnumCorrelationInfo(benchmark::State& state)
{
    Store& store = Filled(state);
    QVCorrelationInfo info;
    uint32_t correlationID = 0;
    uint32_t count = 0;
    for (auto _ : state) {
        count = CountEntries([&](uint32_t index) {
            return store.EnumCorrelationInfo(index, &info, &correlationID);
        });
        benchmark::DoNotOptimize(info);
    }
    if (count != kTargetPointers)
        state.SkipWithError("wrong number of pointer rows");
}

void BM_Library_CorrelationMatrix(benchmark::State& state)
{
    const uint32_t id = Filled(state).MatrixID();
    double matrix[9];
    uint32_t correlationID = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(QVGetCorrelationMatrix(id, matrix, &correlationID));
        benchmark::DoNotOptimize(matrix);
    }
}

void BM_Baseline_CorrelationMatrix(benchmark::State& state)
{
    Store& store = Filled(state);
    const uint32_t id = store.MatrixID();
    double matrix[9];
    uint32_t correlationID = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.CorrelationMatrix(id, matrix, &correlationID));
        benchmark::DoNotOptimize(matrix);
    }
}

// The same statement texts as the library formats them, run with
// sqlite3_exec: what compiling each text costs, without the library's own
// formatting, result strings, splitting and copying.
constexpr const char* kMinuteTexts[] = {
    "SELECT id FROM correlation WHERE date >= datetime('2024-03-07 09:05:00') AND "
    "date < datetime('2024-03-07 09:05:00','+1 minutes') AND sensorID = 5 AND "
    "sensorSerial = 'S-target' AND referenceSensorID = 1 AND referenceSensorSerial = 'R1' AND "
    "monitorProduct = 'Monitor' AND monitorSerial = 'M1' ORDER BY id;",
    "SELECT id, correlationID FROM emulation WHERE date >= datetime('2024-03-07 09:05:00') AND "
    "date < datetime('2024-03-07 09:05:00','+1 minutes') AND sensorID = 5 AND "
    "sensorSerial = 'S-target' AND referenceSensorID = 1 AND referenceSensorSerial = 'R1' AND "
    "monitorProduct = 'Monitor' AND monitorSerial = 'M1' ORDER BY id;"};

void BM_Exec_CorrelationID(benchmark::State& state)
{
    Store& store = Filled(state);
    int rows = 0;
    for (auto _ : state)
        for (const char* sql : kMinuteTexts)
            benchmark::DoNotOptimize(rows = store.ExecCount(sql));
}

void BM_Exec_EnumCorrelationInfo(benchmark::State& state)
{
    Store& store = Filled(state);
    for (auto _ : state) {
        for (uint32_t index = 0;; ++index) {
            const std::string sql =
                "SELECT * FROM correlation_latest WHERE sensorID = 5 AND sensorSerial = "
                "'S-target' ORDER BY id LIMIT 1 OFFSET (" +
                std::to_string(index) + " & 4294967295);";
            if (store.ExecCount(sql.c_str()) == 0)
                break;
        }
    }
}

void BM_Exec_CorrelationMatrix(benchmark::State& state)
{
    Store& store = Filled(state);
    const std::string sql = "SELECT id, correlationID, data FROM emulation WHERE id = " +
                            std::to_string(store.MatrixID()) + " ;";
    for (auto _ : state)
        benchmark::DoNotOptimize(store.ExecCount(sql.c_str()));
}

// ---- The other questions, through the exports only ----

void BM_Library_LatestCorrelationID(benchmark::State& state)
{
    Filled(state);
    uint32_t correlationID = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(QVGetLatestCorrelationID(
            QVDeviceID(kTargetSensor), kTargetSerial, QVDeviceID(1), "R1", kTargetPointerProduct,
            kTargetMonitorSerial, 1, &correlationID));
    if (correlationID == 0)
        state.SkipWithError("no pointer row found");
}

void BM_Library_CorrelationIDFromPeltaData(benchmark::State& state)
{
    const QVPeltaCorrelationDataEx data = Filled(state).TargetPelta();
    uint32_t correlationID = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(QVGetCorrelationIDFromPeltaData(
            QVDeviceID(kTargetSensor), kTargetSerial, kTargetProduct, kTargetMonitorSerial, &data,
            &correlationID));
    if (correlationID != 2)
        state.SkipWithError("the target record was not found");
}

void BM_Library_LatestCorrelationMatrixID(benchmark::State& state)
{
    Filled(state);
    uint32_t emulationID = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(QVGetLatestCorrelationMatrixID(
            QVDeviceID(kTargetSensor), QVDeviceID(1), "R1", kTargetMatrixProduct, 1, &emulationID));
    if (emulationID == 0)
        state.SkipWithError("no matrix pointer row found");
}

// Indexes 0, 1, ... until the enumeration ends: the target sensor has one
// matrix pointer row for the monitor.
void BM_Library_EnumCorrelationMatrixInfo(benchmark::State& state)
{
    Filled(state);
    QVCorrelationMatrixInfo info;
    uint32_t emulationID = 0;
    uint32_t count = 0;
    for (auto _ : state) {
        count = CountEntries([&](uint32_t index) {
            return QVEnumCorrelationMatrixInfo(QVDeviceID(kTargetSensor), kTargetMatrixProduct, 1,
                                               index, &info, &emulationID) == QVSuccess;
        });
        benchmark::DoNotOptimize(info);
    }
    if (count != 1)
        state.SkipWithError("wrong number of matrix pointer rows");
}

void BM_Library_CorrelationInfo(benchmark::State& state)
{
    Filled(state);
    QVCorrelationInfo info;
    for (auto _ : state) {
        benchmark::DoNotOptimize(QVGetCorrelationInfo(2, &info));
        benchmark::DoNotOptimize(info);
    }
}

void BM_Library_PeltaCorrelation(benchmark::State& state)
{
    Filled(state);
    QVPeltaCorrelationDataEx data;
    for (auto _ : state) {
        benchmark::DoNotOptimize(QVGetPeltaCorrelationDataEx(2, &data));
        benchmark::DoNotOptimize(data);
    }
}

// ---- Dated adds: the date test, the insert, the read-back and the pointer
// row, one transaction (and its file syncs) each ----

// A minute later than every minute before it, from 2030 on.
Pelta_Date NextMinute()
{
    static uint32_t minutes = 0;
    const uint32_t m = minutes++;
    return Pelta_Date{static_cast<uint16_t>(2030 + m / (12 * 28 * 1440)),
                      static_cast<uint8_t>(1 + m / (28 * 1440) % 12),
                      static_cast<uint8_t>(1 + m / 1440 % 28), static_cast<uint8_t>(m / 60 % 24),
                      static_cast<uint8_t>(m % 60)};
}

void BM_Library_AddPeltaWithDate(benchmark::State& state)
{
    Store& store = Filled(state);
    const QVPeltaCorrelationDataEx data = store.TargetPelta();
    uint32_t correlationID = 0;
    for (auto _ : state)
        if (QVAddPeltaCorrelationDataWithDateEx(
                QVDeviceID(kTargetSensor), kTargetSerial, QVDeviceID(1), "R1", kTargetProduct,
                kTargetMonitorSerial, 1, data, NextMinute(), &correlationID) != QVSuccess)
            state.SkipWithError("add refused");
    store.Grown();
}

void BM_Library_AddMatrixWithDate(benchmark::State& state)
{
    Store& store = Filled(state);
    const double matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    uint32_t emulationID = 0;
    for (auto _ : state) {
        const Pelta_Date date = NextMinute();
        if (QVAddCorrelationMatrix(QVDeviceID(kTargetSensor), kTargetSerial, QVDeviceID(1), "R1",
                                   kTargetProduct, kTargetMonitorSerial, 1, 0, 2, matrix, &date,
                                   &emulationID) != QVSuccess)
            state.SkipWithError("add refused");
    }
    store.Grown();
}

// All benchmarks at 100 rows first, then at 10,000, then at 100,000, so
// that the tables are filled once for each size; the adds come last in each
// size, as they add rows.
#define QV_QUERY_BENCHMARKS(rows)                                     \
    BENCHMARK(BM_Baseline_CorrelationID)->Arg(rows);                  \
    BENCHMARK(BM_Exec_CorrelationID)->Arg(rows);                      \
    BENCHMARK(BM_Library_CorrelationID)->Arg(rows);                   \
    BENCHMARK(BM_Baseline_EnumCorrelationInfo)->Arg(rows);            \
    BENCHMARK(BM_Exec_EnumCorrelationInfo)->Arg(rows);                \
    BENCHMARK(BM_Library_EnumCorrelationInfo)->Arg(rows);             \
    BENCHMARK(BM_Baseline_CorrelationMatrix)->Arg(rows);              \
    BENCHMARK(BM_Exec_CorrelationMatrix)->Arg(rows);                  \
    BENCHMARK(BM_Library_CorrelationMatrix)->Arg(rows);               \
    BENCHMARK(BM_Library_LatestCorrelationID)->Arg(rows);             \
    BENCHMARK(BM_Library_CorrelationIDFromPeltaData)->Arg(rows);      \
    BENCHMARK(BM_Library_LatestCorrelationMatrixID)->Arg(rows);       \
    BENCHMARK(BM_Library_EnumCorrelationMatrixInfo)->Arg(rows);       \
    BENCHMARK(BM_Library_CorrelationInfo)->Arg(rows);                 \
    BENCHMARK(BM_Library_PeltaCorrelation)->Arg(rows);                \
    BENCHMARK(BM_Library_AddPeltaWithDate)->Arg(rows)->UseRealTime(); \
    BENCHMARK(BM_Library_AddMatrixWithDate)->Arg(rows)->UseRealTime()

QV_QUERY_BENCHMARKS(100);
QV_QUERY_BENCHMARKS(10000);
QV_QUERY_BENCHMARKS(100000);

// Growth: each operation at 10,000 and at 100,000 rows against itself at
// 100. The indexes serve every statement, so the time stays that of
// compiling and running a handful of statements.
const bool kGrowthRatios = [] {
    for (const char* name :
         {"BM_Library_CorrelationID", "BM_Library_EnumCorrelationInfo",
          "BM_Library_CorrelationMatrix", "BM_Library_LatestCorrelationID",
          "BM_Library_CorrelationIDFromPeltaData", "BM_Library_LatestCorrelationMatrixID",
          "BM_Library_EnumCorrelationMatrixInfo", "BM_Library_CorrelationInfo",
          "BM_Library_PeltaCorrelation", "BM_Library_AddPeltaWithDate/real_time",
          "BM_Library_AddMatrixWithDate/real_time"}) {
        // "name/rows/real_time" for the adds, "name/rows" for the others.
        const std::string full = name;
        const auto slash = full.find('/');
        const std::string head = full.substr(0, slash);
        const std::string tail = slash == std::string::npos ? "" : full.substr(slash);
        for (const char* rows : {"/10000", "/100000"})
            bench::Ratios().push_back({head + rows + tail, head + "/100" + tail, 1.5});
    }
    return true;
}();

// Against the prepared statements, at every size: each call pays for
// compiling its statement texts, which with the indexes to choose from costs
// about twice what running the prepared statements does.
QV_BENCH_RATIO("BM_Library_CorrelationID/100", "BM_Baseline_CorrelationID/100", 4.0);
QV_BENCH_RATIO("BM_Library_EnumCorrelationInfo/100", "BM_Baseline_EnumCorrelationInfo/100", 4.0);
QV_BENCH_RATIO("BM_Library_CorrelationMatrix/100", "BM_Baseline_CorrelationMatrix/100", 4.0);
QV_BENCH_RATIO("BM_Library_CorrelationID/100000", "BM_Baseline_CorrelationID/100000", 4.0);
QV_BENCH_RATIO("BM_Library_EnumCorrelationInfo/100000", "BM_Baseline_EnumCorrelationInfo/100000",
               4.0);
QV_BENCH_RATIO("BM_Library_CorrelationMatrix/100000", "BM_Baseline_CorrelationMatrix/100000", 4.0);
// The library's own work around the statements: formatting, result strings,
// splitting, copying.
QV_BENCH_RATIO("BM_Library_CorrelationID/100", "BM_Exec_CorrelationID/100", 1.25);
QV_BENCH_RATIO("BM_Library_EnumCorrelationInfo/100", "BM_Exec_EnumCorrelationInfo/100", 1.25);
QV_BENCH_RATIO("BM_Library_CorrelationMatrix/100", "BM_Exec_CorrelationMatrix/100", 1.25);

}  // namespace
