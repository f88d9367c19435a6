#include "correlation/correlation_database.h"

#include <fstream>

#include <sys/stat.h>

#include "correlation/database_location.h"
#include "platform/shared_file.h"

namespace {

constexpr const char* kFileName = "/qvcorrelation_data";

// A regular file that opens for reading. A folder opens as a stream on Linux
// but not on the system the layout comes from, so it does not count.
bool IsReadableFile(const std::string& path)
{
    struct stat status;
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    return std::ifstream(path, std::ios::binary).is_open();
}

}  // namespace

std::string CorrelationDatabase::ChoosePath()
{
    const std::string beside = GetProcessImageDirectory() + kFileName;
    if (IsReadableFile(beside))
        return beside;
    return GetCommonDataDirectory() + kFileName;
}

CorrelationDatabase& CorrelationDatabase::Instance()
{
    static CorrelationDatabase database;
    return database;
}

CorrelationDatabase::CorrelationDatabase() : CorrelationDatabase(ChoosePath()) {}

CorrelationDatabase::CorrelationDatabase(const std::string& path)
    : database_(std::make_unique<SqliteDatabase>())
{
    // A failed open is not reported here: every statement then fails. A
    // file made here is one that every local user can write.
    platform::CreateSharedFile(path);
    database_->Open(path);
    CreateTables();
}

CorrelationDatabase::~CorrelationDatabase() = default;

void CorrelationDatabase::CreateTables()
{
    static const char* const kTables[] = {
        "CREATE TABLE IF NOT EXISTS description (id INTEGER PRIMARY KEY,key,value);",
        "CREATE TABLE IF NOT EXISTS correlation (id INTEGER PRIMARY KEY,date,sensorID "
        "INTEGER,sensorSerial,referenceSensorID "
        "INTEGER,referenceSensorSerial,monitorProduct,monitorSerial,rev,data);",
        "CREATE TABLE IF NOT EXISTS correlation_latest (id INTEGER PRIMARY KEY,sensorID "
        "INTEGER,sensorSerial,referenceSensorID "
        "INTEGER,referenceSensorSerial,monitorProduct,monitorSerial,rev,correlationID "
        "INTEGER);",
        "CREATE TABLE IF NOT EXISTS emulation (id INTEGER PRIMARY KEY,date,sensorID "
        "INTEGER,sensorSerial,referenceSensorID "
        "INTEGER,referenceSensorSerial,monitorProduct,monitorSerial,rev,dueState,"
        "correlationID,opt,data);",
        "CREATE TABLE IF NOT EXISTS emulation_latest (id INTEGER PRIMARY KEY,sensorID "
        "INTEGER,referenceSensorID INTEGER,referenceSensorSerial,monitorProduct,rev,"
        "emulationID INTEGER);",
    };
    // The first failing statement ends the sequence; the operations then
    // fail with the error of their own statements. Running out of memory
    // passes out of the construction, which the next call then tries again.
    try {
        for (const char* statement : kTables)
            ExecFormat(*database_, statement);
    } catch (const vorq_qv::exception&) {
    }
}

std::optional<SqliteResult> CorrelationDatabase::Query(const SqlStatement& statement,
                                                       OnFailure onFailure)
{
    std::optional<SqliteResult> result;
    Guarded(onFailure, [&] {
        result = ExecFormat(*database_, statement);
        return true;
    });
    return result;
}
