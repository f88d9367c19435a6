#include "store_fixture.h"

#include "process.h"

#include <unistd.h>

#include <climits>
#include <sstream>
#include <string>

#include "correlation/database_location.h"

namespace {

TEST(GetProcessImageDirectory, IsTheFolderOfThisExecutable)
{
    char path[PATH_MAX + 1] = {};
    ASSERT_GT(readlink("/proc/self/exe", path, PATH_MAX), 0);
    const std::string full = path;
    EXPECT_EQ(GetProcessImageDirectory(), full.substr(0, full.rfind('/')));
}

// The CREATE statements as SQLite keeps them: the quoted statements without
// "IF NOT EXISTS", in the order they were made.
const char* const kSchema[] = {
    "CREATE TABLE description (id INTEGER PRIMARY KEY,key,value);",
    "CREATE TABLE correlation (id INTEGER PRIMARY KEY,date,sensorID INTEGER,sensorSerial,"
    "referenceSensorID INTEGER,referenceSensorSerial,monitorProduct,monitorSerial,rev,data);",
    "CREATE TABLE correlation_latest (id INTEGER PRIMARY KEY,sensorID INTEGER,sensorSerial,"
    "referenceSensorID INTEGER,referenceSensorSerial,monitorProduct,monitorSerial,rev,"
    "correlationID INTEGER);",
    "CREATE TABLE emulation (id INTEGER PRIMARY KEY,date,sensorID INTEGER,sensorSerial,"
    "referenceSensorID INTEGER,referenceSensorSerial,monitorProduct,monitorSerial,rev,dueState,"
    "correlationID,opt,data);",
    "CREATE TABLE emulation_latest (id INTEGER PRIMARY KEY,sensorID INTEGER,referenceSensorID "
    "INTEGER,referenceSensorSerial,monitorProduct,rev,emulationID INTEGER);",
};

// The schema as the sqlite3 command-line shell prints it, one line each.
std::vector<std::string> ShellSchema(const std::string& path)
{
    const ProgramOutput shell = RunForOutput({SQLITE3_SHELL, path, ".schema"});
    EXPECT_EQ(shell.exitCode, 0);
    std::vector<std::string> lines;
    std::istringstream text(shell.output);
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

TEST(CorrelationDatabase, CreatesTheFiveTablesAsTheShellShowsThem)
{
    TempFolder folder;
    const std::string path = folder.File("qvcorrelation_data");
    { CorrelationDatabase database(path); }
    EXPECT_EQ(ShellSchema(path), std::vector<std::string>(std::begin(kSchema), std::end(kSchema)));
}

TEST(CorrelationDatabase, OpensAnExistingDatabaseUnchanged)
{
    TempFolder folder;
    const std::string path = folder.File("qvcorrelation_data");
    const CorrelationKey key{QVDeviceID(1), "s", QVDeviceID(2), "r", "p", "m"};
    uint32_t id = 0;
    {
        CorrelationDatabase database(path);
        ASSERT_TRUE(database.AddCorrelation(key, 3, "d", nullptr, &id));
    }
    CorrelationDatabase database(path);
    uint32_t latest = 0;
    EXPECT_TRUE(database.GetLatestCorrelationID(key, 3, &latest));
    EXPECT_EQ(latest, id);
    EXPECT_EQ(ShellSchema(path), std::vector<std::string>(std::begin(kSchema), std::end(kSchema)));
}

TEST(CorrelationDatabase, TableCreationStopsSilentlyAtTheFirstFailure)
{
    // An index named correlation makes the second CREATE TABLE fail.
    TempFolder folder;
    const std::string path = folder.File("qvcorrelation_data");
    {
        SqliteDatabase setup;
        ASSERT_EQ(setup.Open(path), QVSuccess);
        setup.Exec("CREATE TABLE other (a); CREATE INDEX correlation ON other (a);");
    }
    testing::internal::CaptureStdout();
    { CorrelationDatabase database(path); }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    SqliteDatabase look;
    ASSERT_EQ(look.Open(path), QVSuccess);
    EXPECT_EQ(look.Exec("SELECT name FROM sqlite_master WHERE type = 'table';").rows,
              (Rows{{"other"}, {"description"}}));
}

}  // namespace
