/*
 * Opens CorrelationDatabase on files in different states and checks which tables and indexes it
 * makes, what it leaves alone, and how the folder of the running executable is found. Each schema
 * test prepares a file in its own TempFolder, through a plain SqliteDatabase or a first
 * CorrelationDatabase, and then judges the result from outside with the sqlite3 shell, the raw
 * bytes or a second connection. The kTables statements are both the input for MakeOlderDatabase
 * and the answer expected later. ReadOnlyFiles replaces SQLite's default file system for the whole
 * process, so its scope has to enclose the connection under test.
 */
#include "store_fixture.h"

#include "process.h"
#include "sql_recorder.h"

#include <unistd.h>

#include <sqlite3.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "correlation/database_location.h"

namespace {

TEST(GetProcessImageDirectory, IsTheFolderOfThisExecutable)
{
    // readlink adds no terminating zero; the extra zeroed byte ends the text even when the link
    // fills all PATH_MAX bytes.
    char path[PATH_MAX + 1] = {};
    ASSERT_GT(readlink("/proc/self/exe", path, PATH_MAX), 0);
    const std::string full = path;
    EXPECT_EQ(GetProcessImageDirectory(), full.substr(0, full.rfind('/')));
}

// The CREATE statements as SQLite keeps them: the quoted statements without
// "IF NOT EXISTS", in the order they were made, the five tables first.
const char* const kTables[] = {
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
// Compared as text and in order, so a changed space or two swapped entries fail the tests just as
// a changed column does.
const char* const kIndexes[] = {
    "CREATE INDEX correlation_by_key ON correlation (sensorID,sensorSerial,monitorProduct,"
    "monitorSerial,referenceSensorID,referenceSensorSerial);",
    "CREATE INDEX correlation_by_key_date ON correlation (sensorID,sensorSerial,monitorProduct,"
    "monitorSerial,referenceSensorID,referenceSensorSerial,date);",
    "CREATE INDEX correlation_latest_by_key ON correlation_latest (sensorID,sensorSerial,"
    "monitorProduct,monitorSerial,referenceSensorID,referenceSensorSerial);",
    "CREATE INDEX correlation_latest_by_sensor ON correlation_latest (sensorID,sensorSerial);",
    "CREATE INDEX emulation_by_key ON emulation (sensorID,sensorSerial,monitorProduct,"
    "monitorSerial,referenceSensorID,referenceSensorSerial);",
    "CREATE INDEX emulation_by_key_date ON emulation (sensorID,sensorSerial,monitorProduct,"
    "monitorSerial,referenceSensorID,referenceSensorSerial,date);",
    "CREATE INDEX emulation_latest_by_key ON emulation_latest (sensorID,monitorProduct,rev,"
    "referenceSensorID,referenceSensorSerial);",
    "CREATE INDEX emulation_latest_by_sensor ON emulation_latest (sensorID,monitorProduct,rev);",
};

std::vector<std::string> TablesOnly()
{
    return std::vector<std::string>(std::begin(kTables), std::end(kTables));
}

std::vector<std::string> FullSchema()
{
    std::vector<std::string> schema = TablesOnly();
    schema.insert(schema.end(), std::begin(kIndexes), std::end(kIndexes));
    return schema;
}

// The schema as the sqlite3 command-line shell prints it, one line each.
std::vector<std::string> ShellSchema(const std::string& path)
{
    // The shell is a separate process, so it sees what has been committed to the file and nothing
    // that a connection here still holds back.
    const ProgramOutput shell = RunForOutput({SQLITE3_SHELL, path, ".schema"});
    EXPECT_EQ(shell.exitCode, 0);
    std::vector<std::string> lines;
    std::istringstream text(shell.output);
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

// The minute of the date text that MakeOlderDatabase stores, 2024-03-07 09:05:00; look-ups go by
// minute and take no seconds.
constexpr Pelta_Date kOlderDate{2024, 3, 7, 9, 5};

std::string FileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// A database as an earlier version or another program made it: the five
// tables and a correlation row with its pointer row, no index.
void MakeOlderDatabase(const std::string& path)
{
    // ASSERT_EQ returns from this function alone, so a failed open skips the inserts but does not
    // end the calling test.
    SqliteDatabase older;
    ASSERT_EQ(older.Open(path), QVSuccess);
    for (const char* table : kTables)
        older.Exec(table);
    // Both tables are empty, so a NULL id becomes 1; the closing 1 of the pointer row therefore
    // names the correlation row just inserted. The 3 in both rows is the revision the tests ask
    // for.
    older.Exec(
        "INSERT INTO correlation VALUES(NULL,'2024-03-07 09:05:00',1,'s',2,'r','p','m',3,"
        "'d');"
        "INSERT INTO correlation_latest VALUES(NULL,1,'s',2,'r','p','m',3,1);");
}

// Has to repeat the identifiers inserted by MakeOlderDatabase, or the look-ups below find nothing.
const CorrelationKey kOlderKey{QVDeviceID(1), "s", QVDeviceID(2), "r", "p", "m"};

TEST(CorrelationDatabase, CreatesTheTablesThenTheIndexesInOneCommit)
{
    TempFolder folder;
    const std::string path = folder.File("qvcorrelation_data");
    {
        // Has to exist before the database is constructed, or the commit of the schema would go
        // uncounted. The inner block closes the database before the count is read, so a further
        // commit at closing would show too.
        SqlRecorder recorder;
        {
            CorrelationDatabase database(path);
        }
        EXPECT_EQ(recorder.commits, 1);
    }
    EXPECT_EQ(ShellSchema(path), FullSchema());
}

TEST(CorrelationDatabase, OpensACompleteDatabaseWithoutWriting)
{
    TempFolder folder;
    const std::string path = folder.File("qvcorrelation_data");
    {
        CorrelationDatabase made(path);
    }
    // Read after the first connection has closed, so that everything it wrote is in the file and a
    // difference can come from the second opening alone.
    const std::string before = FileBytes(path);
    {
        CorrelationDatabase database(path);
    }
    EXPECT_EQ(FileBytes(path), before);
}

TEST(CorrelationDatabase, AnOlderDatabaseGainsTheIndexesAndKeepsItsRows)
{
    TempFolder folder;
    const std::string path = folder.File("qvcorrelation_data");
    MakeOlderDatabase(path);
    CorrelationDatabase database(path);
    // The database is still open here, so the indexes must already be committed by the constructor
    // and not merely at closing.
    EXPECT_EQ(ShellSchema(path), FullSchema());
    uint32_t latest = 0;
    EXPECT_TRUE(database.GetLatestCorrelationID(kOlderKey, 3, &latest));
    EXPECT_EQ(latest, 1u);
    EXPECT_EQ(database.FindCorrelationIDsInMinute(kOlderKey, &kOlderDate),
              std::vector<uint32_t>{1});
}

// Every file the connections of its lifetime open is opened read-only, as
// SQLite opens a file the process may not write, whoever runs the test: the
// default file system with its open wrapped.
class ReadOnlyFiles {
public:
    // Starts from a copy of the default file system, so everything but the opening of files works
    // as before. Registering the copy with 1 makes it the default for connections opened from now
    // on.
    ReadOnlyFiles() : real_(sqlite3_vfs_find(nullptr)), vfs_(*real_)
    {
        vfs_.zName = "qv_read_only";
        vfs_.pAppData = real_;
        vfs_.xOpen = &Open;
        sqlite3_vfs_register(&vfs_, 1);
    }
    // SQLite keeps the address of vfs_, so the object has to stay where it was registered.
    ReadOnlyFiles(const ReadOnlyFiles&) = delete;
    ReadOnlyFiles& operator=(const ReadOnlyFiles&) = delete;
    // The wrapper has to leave SQLite's list before its memory goes. The real file system is then
    // registered again to make it the default by choice, not by whatever SQLite would pick.
    ~ReadOnlyFiles()
    {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(real_, 1);
    }

private:
    static int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags,
                    int* outFlags)
    {
        // The real file system gets itself as first argument, not the wrapper, because it may read
        // its own pAppData, which the wrapper has overwritten.
        auto* real = static_cast<sqlite3_vfs*>(vfs->pAppData);
        // CREATE goes together with READWRITE, so both are cleared before READONLY is set;
        // outFlags then tells SQLite that the file is read-only.
        flags &= ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        return real->xOpen(real, name, file, flags | SQLITE_OPEN_READONLY, outFlags);
    }

    // Declared before vfs_, whose initialiser copies what this points to.
    sqlite3_vfs* real_;
    sqlite3_vfs vfs_;
};

TEST(CorrelationDatabase, AFileThatCanOnlyBeReadIsUsedAsItIs)
{
    TempFolder folder;
    const std::string path = folder.File("qvcorrelation_data");
    MakeOlderDatabase(path);
    {
        // Declared before the database and so destroyed after it: an open connection still uses
        // vfs_.
        ReadOnlyFiles readOnly;
        // Capturing begins before the constructor, so the single message expected below also
        // proves that opening, with its indexes still missing, prints nothing.
        testing::internal::CaptureStdout();
        CorrelationDatabase database(path);
        uint32_t latest = 0;
        EXPECT_TRUE(database.GetLatestCorrelationID(kOlderKey, 3, &latest));
        EXPECT_EQ(latest, 1u);
        EXPECT_EQ(database.FindCorrelationIDsInMinute(kOlderKey, &kOlderDate),
                  std::vector<uint32_t>{1});
        // The read-only connection refuses writes, so the file cannot have changed.
        EXPECT_FALSE(database.AddCorrelation(kOlderKey, 3, "d", nullptr, nullptr));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "attempt to write a readonly database");
    }
    EXPECT_EQ(ShellSchema(path), TablesOnly());
}

TEST(CorrelationDatabase, CreationStopsSilentlyAtTheFirstFailureAndKeepsWhatCameBefore)
{
    // An index named correlation_latest makes the third CREATE TABLE fail:
    // the two tables before it are made, nothing after it.
    TempFolder folder;
    const std::string path = folder.File("qvcorrelation_data");
    {
        SqliteDatabase setup;
        ASSERT_EQ(setup.Open(path), QVSuccess);
        // Tables and indexes share their names in SQLite, and IF NOT EXISTS does not excuse an
        // index that has the name, so creating the table is an error.
        setup.Exec("CREATE TABLE other (a); CREATE INDEX correlation_latest ON other (a);");
    }
    testing::internal::CaptureStdout();
    {
        CorrelationDatabase database(path);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    SqliteDatabase look;
    ASSERT_EQ(look.Open(path), QVSuccess);
    // The names emulation and emulation_latest are free, yet neither is there: creation ended at
    // the failure and did not just pass over the one table.
    EXPECT_EQ(look.Exec("SELECT type, name FROM sqlite_master;").rows,
              (Rows{{"table", "other"},
                    {"index", "correlation_latest"},
                    {"table", "description"},
                    {"table", "correlation"}}));
}

}  // namespace
