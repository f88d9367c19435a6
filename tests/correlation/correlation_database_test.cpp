#include <gtest/gtest.h>

#include "temp_folder.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

#include "correlation/correlation_database.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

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
    const std::string command = std::string(SQLITE3_SHELL) + " '" + path + "' .schema";
    std::vector<std::string> lines;
    FILE* shell = popen(command.c_str(), "r");
    if (shell == nullptr)
        return lines;
    char line[1024];
    while (std::fgets(line, sizeof line, shell) != nullptr) {
        std::string text = line;
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        lines.push_back(text);
    }
    EXPECT_EQ(pclose(shell), 0);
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
    uint32_t id = 0;
    {
        CorrelationDatabase database(path);
        ASSERT_TRUE(database.AddCorrelation(QVDeviceID(1), "s", QVDeviceID(2), "r", "p", "m", 3,
                                            "d", nullptr, &id));
    }
    CorrelationDatabase database(path);
    uint32_t latest = 0;
    EXPECT_TRUE(database.GetLatestCorrelationID(QVDeviceID(1), "s", QVDeviceID(2), "r", "p", "m",
                                                3, &latest));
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
