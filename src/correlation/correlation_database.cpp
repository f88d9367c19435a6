#include "correlation/correlation_database.h"

#include <fstream>
#include <vector>

#include <sys/stat.h>

#include "foundation/directory.h"
#include "platform/common_data_folder.h"
#include "platform/process_image_path.h"

std::string GetProcessImageDirectory()
{
    // Buffers of 260, 520 and 1040 bytes; a path that still fills the last
    // one may be cut and gives no directory.
    constexpr uint32_t kFirstSize = 260;
    constexpr int kCalls = 3;
    uint32_t size = kFirstSize;
    for (int call = 0; call < kCalls; ++call, size *= 2) {
        std::vector<char> buffer(size, '\0');
        if (platform::GetModuleFileName(buffer.data(), size) < size)
            return GetDirectoryName(buffer.data());
    }
    return std::string();
}

std::string GetCommonDataDirectory()
{
    const auto root = platform::GetCommonAppDataFolder();
    if (!root)
        return std::string();
    // A folder that cannot be made shows later as a failed open.
    std::string folder = *root + "/Vorq";
    platform::CreateDirectory(folder);
    folder += "/db";
    platform::CreateDirectory(folder);
    return folder;
}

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

CorrelationDatabase::CorrelationDatabase(const std::string& path, int busyTimeoutMs)
    : database_(std::make_unique<SqliteDatabase>())
{
    // A failed open is not reported here: every statement then fails.
    database_->Open(path, busyTimeoutMs);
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
    try {
        for (const char* statement : kTables)
            ExecFormat(*database_, statement);
    } catch (const vorq_qv::exception&) {
        // The first failing statement ends the sequence; the operations then
        // fail with the error of their own statements.
    }
}
