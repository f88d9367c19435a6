// Where the process-wide correlation database lives. Each test runs as a
// scenario of its own: a fresh process in a folder of its own (see
// CMakeLists.txt), since the database is chosen once per process.
#include <gtest/gtest.h>

#include "process.h"
#include "writer_queues.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "correlation/correlation_database.h"
#include "correlation/database_location.h"

namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::vector<std::string>>;

const std::string kShared = std::string(QV_COMMON_DATA_DIR) + "/Vorq";
const std::string kSharedFile = kShared + "/db/qvcorrelation_data";

std::string Beside() { return GetProcessImageDirectory() + "/qvcorrelation_data"; }

// The shared folder removed, so that the scenario sees whether it is made.
void RemoveSharedFolder()
{
    RemoveWriterQueuesUnder(kShared);
    fs::remove_all(kShared);
    ASSERT_FALSE(fs::exists(kShared));
}

Rows Select(const std::string& path, const std::string& sql)
{
    SqliteDatabase look;
    EXPECT_EQ(look.Open(path), QVSuccess);
    return look.Exec(sql).rows;
}

const CorrelationKey kKey{QVDeviceID(5), "S1", QVDeviceID(1), "R1", "Monitor", "M1"};

uint32_t Latest(uint32_t* id)
{
    return QVGetLatestCorrelationID(QVDeviceID(5), "S1", QVDeviceID(1), "R1", "Monitor", "M1", 2,
                                    id);
}

bool Add(CorrelationDatabase& database, uint32_t* id)
{
    const Pelta_Date date{2024, 3, 7, 9, 5};
    return database.AddCorrelation(kKey, 2, "1|2", &date, id);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs this program again with a test filter and an environment entry; its
// exit code.
int RunAgain(const std::string& filter, const std::string& entry)
{
    ProcessOptions options;
    options.environment = {entry};
    return WaitForExit(StartProcess(
        {fs::read_symlink("/proc/self/exe").string(), "--gtest_filter=" + filter}, options));
}

TEST(Location, DatabaseBesideTheExecutableIsUsed)
{
    RemoveSharedFolder();
    uint32_t id = 0;
    {
        CorrelationDatabase made(Beside());
        ASSERT_TRUE(Add(made, &id));
    }
    // Seconds are kept in the file and dropped on reading.
    Select(Beside(), "UPDATE correlation SET date = '2024-03-07 09:05:37';");
    EXPECT_EQ(CorrelationDatabase::ChoosePath(), Beside());

    uint32_t latest = 0;
    EXPECT_EQ(Latest(&latest), QVSuccess);
    EXPECT_EQ(latest, id);
    EXPECT_EQ(Latest(nullptr), QVSuccess);
    Pelta_Date date{};
    EXPECT_EQ(QVGetCorrelationDataDate(id, &date), QVSuccess);
    EXPECT_EQ(CorrelationDatabase::FormatDate(date), "2024-03-07 09:05:00");
    Pelta_Date untouched{1, 2, 3, 4, 5};
    EXPECT_EQ(QVGetCorrelationDataDate(id + 1, &untouched), QVErrorFailed);
    EXPECT_EQ(CorrelationDatabase::FormatDate(untouched), "0001-02-03 04:05:00");

    EXPECT_FALSE(fs::exists(kShared));
}

TEST(Location, SharedFolderIsMadeAndReusedByTheNextProcess)
{
    RemoveSharedFolder();
    // A folder beside the executable is passed over, as it would be on the
    // system the layout comes from.
    fs::create_directory(Beside());
    uint32_t latest = 77;
    EXPECT_EQ(Latest(&latest), QVErrorFailed);
    EXPECT_EQ(latest, 77u);
    ASSERT_TRUE(fs::is_regular_file(kSharedFile));
    EXPECT_EQ(Select(kSharedFile, "SELECT name FROM sqlite_master WHERE type = 'table';"),
              (Rows{{"description"},
                    {"correlation"},
                    {"correlation_latest"},
                    {"emulation"},
                    {"emulation_latest"}}));

    uint32_t id = 0;
    ASSERT_TRUE(Add(CorrelationDatabase::Instance(), &id));
    EXPECT_EQ(RunAgain("Location.SecondProcess", "QV_EXPECTED_ID=" + std::to_string(id)), 0);
}

// Every local user may write the shared folder: a symbolic link placed
// there as the database does not open, and the library makes no file where
// it points.
TEST(Location, LinkInTheSharedFolderIsNotFollowed)
{
    RemoveSharedFolder();
    fs::create_directories(kShared + "/db");
    const std::string target = GetProcessImageDirectory() + "/elsewhere";
    fs::create_symlink(target, kSharedFile);
    uint32_t latest = 77;
    EXPECT_EQ(Latest(&latest), QVErrorFailed);
    EXPECT_EQ(latest, 77u);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(fs::is_symlink(kSharedFile));
    RemoveSharedFolder();
}

// Run only by the test above, in a process of its own.
TEST(Location, SecondProcess)
{
    const char* expected = std::getenv("QV_EXPECTED_ID");
    if (expected == nullptr)
        GTEST_SKIP() << "started by SharedFolderIsMadeAndReusedByTheNextProcess";
    EXPECT_EQ(CorrelationDatabase::ChoosePath(), kSharedFile);
    uint32_t latest = 0;
    EXPECT_EQ(Latest(&latest), QVSuccess);
    EXPECT_EQ(std::to_string(latest), expected);
}

TEST(Location, FileThatCannotBeOpenedFailsEveryExportWithoutRetry)
{
    RemoveSharedFolder();
    fs::create_directories(kSharedFile);  // a folder where the file belongs
    uint32_t id = 77;
    Pelta_Date date{1, 2, 3, 4, 5};
    const auto everyExportFails = [&] {
        EXPECT_EQ(Latest(&id), QVErrorFailed);
        EXPECT_EQ(Latest(nullptr), QVErrorFailed);
        EXPECT_EQ(QVGetCorrelationDataDate(1, &date), QVErrorFailed);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(Add(CorrelationDatabase::Instance(), &id));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "data base is not opened.");
        EXPECT_EQ(id, 77u);
        EXPECT_EQ(CorrelationDatabase::FormatDate(date), "0001-02-03 04:05:00");

        // The other families fail alike, the enumerations with their own code.
        QVPeltaCorrelationDataEx pelta{};
        QVOrvixCorrelationData orvix{};
        double matrix[9] = {};
        uint32_t emulation = 77;
        testing::internal::CaptureStdout();
        EXPECT_EQ(QVAddPeltaCorrelationDataEx(QVDeviceID(5), "S1", QVDeviceID(1), "R1", "Monitor",
                                              "M1", 2, pelta, &id),
                  QVErrorFailed);
        EXPECT_EQ(QVGetOrvixCorrelationData(1, &orvix), QVErrorFailed);
        EXPECT_EQ(QVAddCorrelationMatrix(QVDeviceID(5), "S1", QVDeviceID(1), "R1", "Monitor", "M1",
                                         2, 0, 1, matrix, nullptr, &emulation),
                  QVErrorFailed);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(QVEnumCorrelationInfo(QVDeviceID(5), "S1", 0, nullptr, &id), QVErrorOutOfRange);
        EXPECT_EQ(QVEnumCorrelationMatrixInfo(QVDeviceID(5), "Monitor", 2, 0, nullptr, &emulation),
                  QVErrorOutOfRange);
        EXPECT_EQ(QVGetCorrelationID(QVDeviceID(5), "S1", QVDeviceID(1), "R1", "Monitor", "M1",
                                     &date, &id, &emulation),
                  QVErrorFailed);
        EXPECT_EQ(id, 77u);
        EXPECT_EQ(emulation, 77u);
    };
    everyExportFails();
    // The file could be made now, but the choice was made once.
    RemoveWriterQueue(kSharedFile);
    fs::remove(kSharedFile);
    everyExportFails();
    EXPECT_FALSE(fs::exists(kSharedFile));
}

TEST(Location, FileThatIsNotADatabaseFailsAndStaysAsItIs)
{
    const std::string before = ReadFile(Beside());
    ASSERT_FALSE(before.empty());
    uint32_t id = 77;
    EXPECT_EQ(Latest(&id), QVErrorFailed);
    Pelta_Date date{};
    EXPECT_EQ(QVGetCorrelationDataDate(1, &date), QVErrorFailed);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Add(CorrelationDatabase::Instance(), &id));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "file is not a database");
    EXPECT_EQ(id, 77u);
    EXPECT_EQ(ReadFile(Beside()), before);
}

}  // namespace
