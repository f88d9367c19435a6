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

// The per-machine store's folder is writable by every local user, so a
// symbolic link placed there could send the library's writes to a file of
// that user's choosing: there the database opens only as a file of its own.
// The file beside the host executable is the host's, and may be a link.
CorrelationDatabase::CorrelationDatabase()
    : CorrelationDatabase(ChoosePath(), SqliteDatabase::kBusyTimeoutMs, Links::NotFollowedInStore)
{
}

CorrelationDatabase::CorrelationDatabase(const std::string& path, int busyTimeoutMs)
    : CorrelationDatabase(path, busyTimeoutMs, Links::Followed)
{
}

CorrelationDatabase::CorrelationDatabase(const std::string& path, int busyTimeoutMs, Links links)
    : database_(std::make_unique<SqliteDatabase>())
{
    const bool followLinks =
        links == Links::Followed || path == GetProcessImageDirectory() + kFileName;
    // A failed open is not reported here: every statement then fails. A
    // file made here is one that every local user can write.
    platform::CreateSharedFile(path);
    database_->Open(path, busyTimeoutMs, followLinks);
    CreateTables();
}

CorrelationDatabase::~CorrelationDatabase() = default;

void CorrelationDatabase::CreateTables()
{
    static const char* const kStatements[] = {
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
        // The indexes of every selection other than by id. On the record
        // tables: the six identifiers, the four of the look-up by Pelta data
        // first, which give the rows of a key in id order, so that the
        // read-back of an add reads one entry however many rows its key has;
        // and the same followed by the date, for the range of the minute
        // look-ups. On the pointer tables: their
        // identifiers, for the pointer row of an add or of a latest-id
        // look-up, and the columns of an enumeration, both giving their rows
        // in id order without a sort. Plain column indexes, which any SQLite 3
        // reads and keeps up to date. So an existing database is not opened
        // unchanged: one made earlier, by this library or another program,
        // gains them the first time it is opened for writing; a file that
        // can only be read is used as it is.
        "CREATE INDEX IF NOT EXISTS correlation_by_key ON correlation (sensorID,sensorSerial,"
        "monitorProduct,monitorSerial,referenceSensorID,referenceSensorSerial);",
        "CREATE INDEX IF NOT EXISTS correlation_by_key_date ON correlation (sensorID,"
        "sensorSerial,monitorProduct,monitorSerial,referenceSensorID,referenceSensorSerial,"
        "date);",
        "CREATE INDEX IF NOT EXISTS correlation_latest_by_key ON correlation_latest (sensorID,"
        "sensorSerial,monitorProduct,monitorSerial,referenceSensorID,referenceSensorSerial);",
        "CREATE INDEX IF NOT EXISTS correlation_latest_by_sensor ON correlation_latest "
        "(sensorID,sensorSerial);",
        "CREATE INDEX IF NOT EXISTS emulation_by_key ON emulation (sensorID,sensorSerial,"
        "monitorProduct,monitorSerial,referenceSensorID,referenceSensorSerial);",
        "CREATE INDEX IF NOT EXISTS emulation_by_key_date ON emulation (sensorID,sensorSerial,"
        "monitorProduct,monitorSerial,referenceSensorID,referenceSensorSerial,date);",
        "CREATE INDEX IF NOT EXISTS emulation_latest_by_key ON emulation_latest (sensorID,"
        "monitorProduct,rev,referenceSensorID,referenceSensorSerial);",
        "CREATE INDEX IF NOT EXISTS emulation_latest_by_sensor ON emulation_latest (sensorID,"
        "monitorProduct,rev);",
    };
    // One transaction, so that a new database costs one commit. The first
    // failing statement ends the sequence and the ones before it stay; the
    // operations then fail with the error of their own statements. When the
    // transaction cannot begin or commit, the file is used as it is. Running
    // out of memory passes out of the construction, which the next call then
    // tries again.
    try {
        SqliteTransaction transaction(*database_);
        try {
            for (const char* statement : kStatements)
                ExecFormat(*database_, statement);
        } catch (const vorq_qv::exception&) {
        }
        transaction.Commit();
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
