// One writer of writers_bench:
//   writers_bench_worker MODE DATABASE ADDS OUT
// makes ADDS undated adds to DATABASE and writes to OUT one line per add: its
// time in microseconds, after "fail " when it failed. MODE "library" adds through
// CorrelationDatabase::AddCorrelation; "plain" runs the same statements on a
// plain SQLite connection that waits with SQLite's busy timeout alone, as
// the library did before its writers took turns.
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "correlation/correlation_database.h"

namespace {

// Runs the statement; false when it fails.
bool Run(sqlite3* db, const char* sql, std::string* firstValue = nullptr)
{
    const auto keep = [](void* out, int, char** values, char**) {
        auto* text = static_cast<std::string*>(out);
        if (text != nullptr && text->empty() && values[0] != nullptr)
            *text = values[0];
        return 0;
    };
    return sqlite3_exec(db, sql, keep, firstValue, nullptr) == SQLITE_OK;
}

// The library's add as plain statements: insert, read back the id, point
// the pointer row at it, in one transaction.
bool PlainAdd(sqlite3* db, const std::string& data)
{
    if (!Run(db, "BEGIN IMMEDIATE;"))
        return false;
    char* insert = sqlite3_mprintf(
        "INSERT INTO correlation VALUES(NULL,datetime('now'),5,'S1',1,'R1','Monitor','M1',1,"
        "'%q');",
        data.c_str());
    std::string id;
    std::string pointer;
    bool ok = Run(db, insert) &&
              Run(db,
                  "SELECT id FROM correlation WHERE sensorID = 5 AND sensorSerial = 'S1' AND "
                  "referenceSensorID = 1 AND referenceSensorSerial = 'R1' AND monitorProduct = "
                  "'Monitor' AND monitorSerial = 'M1' ORDER BY id DESC LIMIT 1;",
                  &id) &&
              Run(db,
                  "SELECT id FROM correlation_latest WHERE sensorID = 5 AND sensorSerial = 'S1' "
                  "AND referenceSensorID = 1 AND referenceSensorSerial = 'R1' AND monitorProduct "
                  "= 'Monitor' AND monitorSerial = 'M1' ORDER BY id;",
                  &pointer);
    sqlite3_free(insert);
    if (ok) {
        char* point = pointer.empty() ? sqlite3_mprintf(
                                            "INSERT INTO correlation_latest VALUES(NULL,5,'S1',1,"
                                            "'R1','Monitor','M1',1,%s);",
                                            id.c_str())
                                      : sqlite3_mprintf(
                                            "UPDATE correlation_latest SET correlationID = %s "
                                            "WHERE id = %s ;",
                                            id.c_str(), pointer.c_str());
        ok = Run(db, point) && Run(db, "COMMIT;");
        sqlite3_free(point);
    }
    if (!ok)
        Run(db, "ROLLBACK;");
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5)
        return 2;
    const std::string mode = argv[1];
    const int adds = std::atoi(argv[3]);
    FILE* out = std::fopen(argv[4], "w");
    if (out == nullptr)
        return 1;
    const std::string data(2000, 'd');
    std::unique_ptr<CorrelationDatabase> library;
    sqlite3* plain = nullptr;
    if (mode == "plain") {
        sqlite3_open(argv[2], &plain);
        sqlite3_busy_timeout(plain, SqliteDatabase::kBusyTimeoutMs);
    } else {
        library = std::make_unique<CorrelationDatabase>(argv[2]);
    }
    const CorrelationKey key{QVDeviceID(5), "S1", QVDeviceID(1), "R1", "Monitor", "M1"};
    for (int i = 0; i < adds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        uint32_t id = 0;
        const bool added = plain != nullptr ? PlainAdd(plain, data)
                                            : library->AddCorrelation(key, 1, data, nullptr, &id);
        const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - start);
        std::fprintf(out, "%s%lld\n", added ? "" : "fail ", static_cast<long long>(took.count()));
    }
    sqlite3_close(plain);
    return std::fclose(out) == 0 ? 0 : 1;
}
