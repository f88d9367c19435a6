// The exports of the look-ups, the info and the matrices, through the
// process-wide database. Runs as a scenario: the program creates an empty
// `qvcorrelation_data` beside itself before the first correlation call, and
// every test uses a sensor id of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <qvcorrector.h>

#include "correlation/correlation_database.h"
#include "correlation/database_location.h"

namespace {

// Puts an empty file where the process-wide database is looked for. SQLite takes a file of zero
// length as a new, empty database. SetUp has to run before the first use of
// CorrelationDatabase::Instance().
class FreshDatabase : public testing::Environment {
public:
    void SetUp() override
    {
        const std::string path = GetProcessImageDirectory() + "/qvcorrelation_data";
        // Mode "w" also empties a file left by an earlier run, so old rows cannot affect the
        // results.
        std::FILE* file = std::fopen(path.c_str(), "w");
        ASSERT_NE(file, nullptr) << path;
        std::fclose(file);
    }
};

// Initialised before main, so the environment is registered by the time the tests start.
// googletest takes ownership of the object; it must not be deleted here.
const auto* const kFresh = testing::AddGlobalTestEnvironment(new FreshDatabase);

constexpr Pelta_Date k0905{2024, 3, 7, 9, 5};
constexpr double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// Adds through the class and not through an export. It uses EXPECT because ASSERT cannot be used
// in a function that returns a value; a failed add is reported and the test goes on.
uint32_t AddCorrelationRow(int sensorID, const std::string& data, const Pelta_Date* date,
                           const std::string& referenceSerial = "R1")
{
    uint32_t id = 0;
    const CorrelationKey key{QVDeviceID(sensorID), "S1",      QVDeviceID(1),
                             referenceSerial,      "Monitor", "M1"};
    EXPECT_TRUE(CorrelationDatabase::Instance().AddCorrelation(key, 1, data, date, &id));
    return id;
}

// Returns the code unchecked so that a test can also expect a refusal. The serials and product are
// fixed, so sensorID and rev alone decide which pointer row an add meets.
QVError AddMatrix(int sensorID, uint16_t rev, uint32_t correlationID, const Pelta_Date* date,
                  uint32_t* emulationID, const double* matrix = kIdentity)
{
    return QVAddCorrelationMatrix(QVDeviceID(sensorID), "S1", QVDeviceID(1), "R1", "Monitor", "M1",
                                  rev, 0, correlationID, matrix, date, emulationID);
}

TEST(CorrelationQueryExports, RequiredNullPointersFailWritingNothing)
{
    // Both ids are handed to many calls below and checked once at the end, so a write by any of
    // them shows up there.
    uint32_t id = 77;
    uint32_t other = 77;
    double matrix[9] = {};
    QVPeltaCorrelationDataEx data{};
    EXPECT_EQ(
        QVGetCorrelationID(QVDeviceID(1), "S", QVDeviceID(1), "R", "M", "N", nullptr, &id, &other),
        QVErrorFailed);
    EXPECT_EQ(QVGetCorrelationID(QVDeviceID(1), nullptr, QVDeviceID(1), "R", "M", "N", &k0905, &id,
                                 &other),
              QVErrorFailed);
    EXPECT_EQ(QVGetCorrelationID(QVDeviceID(1), "S", QVDeviceID(1), "R", "M", "N", &k0905, nullptr,
                                 &other),
              QVErrorFailed);
    EXPECT_EQ(QVGetCorrelationIDFromPeltaData(QVDeviceID(1), "S", "M", "N", nullptr, &id),
              QVErrorFailed);
    EXPECT_EQ(QVGetCorrelationIDFromPeltaData(QVDeviceID(1), "S", "M", "N", &data, nullptr),
              QVErrorFailed);
    // The enumerations answer a null string with QVErrorOutOfRange, the same code as for an index
    // past the end, where the other calls here give QVErrorFailed.
    EXPECT_EQ(QVEnumCorrelationInfo(QVDeviceID(1), nullptr, 0, nullptr, &id), QVErrorOutOfRange);
    EXPECT_EQ(QVEnumCorrelationMatrixInfo(QVDeviceID(1), nullptr, 1, 0, nullptr, &id),
              QVErrorOutOfRange);
    EXPECT_EQ(QVGetLatestCorrelationMatrixID(QVDeviceID(1), QVDeviceID(1), nullptr, "M", 1, &id),
              QVErrorFailed);
    EXPECT_EQ(QVGetCorrelationMatrixDate(1, nullptr), QVErrorFailed);
    EXPECT_EQ(QVAddCorrelationMatrix(QVDeviceID(1), "S", QVDeviceID(1), "R", "M", "N", 1, 0, 0,
                                     nullptr, nullptr, &id),
              QVErrorFailed);
    EXPECT_EQ(QVAddCorrelationMatrix(QVDeviceID(1), "S", QVDeviceID(1), "R", nullptr, "N", 1, 0, 0,
                                     matrix, nullptr, &id),
              QVErrorFailed);
    EXPECT_EQ(QVGetCorrelationMatrix(1, nullptr, &id), QVErrorFailed);
    EXPECT_EQ(id, 77u);
    EXPECT_EQ(other, 77u);
}

TEST(CorrelationQueryExports, GetCorrelationIDAnswersWithTheLastPair)
{
    uint32_t correlationID = 77;
    uint32_t emulationID = 77;
    // Repeats one look-up as rows are added. Both outputs are captured by reference and keep their
    // values between calls, so a failed call can be seen to leave them alone.
    const auto get = [&] {
        return QVGetCorrelationID(QVDeviceID(10), "S1", QVDeviceID(1), "R1", "Monitor", "M1",
                                  &k0905, &correlationID, &emulationID);
    };
    EXPECT_EQ(get(), QVErrorFailed);
    EXPECT_EQ(correlationID, 77u);

    const uint32_t first = AddCorrelationRow(10, "a", &k0905, "R1");
    EXPECT_EQ(get(), QVSuccess);
    EXPECT_EQ(correlationID, first);
    // A correlation without a matrix is still an answer; emulationID is then set to 0.
    EXPECT_EQ(emulationID, 0u);

    // Revisions 1 and 2 have pointer rows of their own, so both dated adds of
    // the minute are taken; the matrix added last wins.
    uint32_t m1 = 0, m2 = 0;
    // 12345 marks the matrix that must not be chosen: if revision 1 won, correlationID would be
    // 12345 and not `first`.
    ASSERT_EQ(AddMatrix(10, 1, 12345, &k0905, &m1), QVSuccess);
    ASSERT_EQ(AddMatrix(10, 2, first, &k0905, &m2), QVSuccess);
    // This correlation row is newer than `first`, but no matrix refers to it. The answer stays
    // with the correlation named by the last matrix.
    AddCorrelationRow(10, "b", nullptr);
    EXPECT_EQ(get(), QVSuccess);
    EXPECT_EQ(correlationID, first);
    EXPECT_EQ(emulationID, m2);
}

TEST(CorrelationQueryExports, PeltaDataGivesTheHighestMatchingId)
{
    QVPeltaCorrelationDataEx data{};
    data.scalar1 = 0.5;
    data.extraWord = 3;
    uint32_t first = 0, second = 0, shortForm = 0;
    ASSERT_EQ(QVAddPeltaCorrelationDataEx(QVDeviceID(11), "S1", QVDeviceID(1), "R1", "Monitor",
                                          "M1", 1, data, &first),
              QVSuccess);
    // Same data, sensor and monitor as the first row, but another reference sensor and revision.
    // The look-up takes neither of those, so both rows match and the higher id is returned.
    ASSERT_EQ(QVAddPeltaCorrelationDataEx(QVDeviceID(11), "S1", QVDeviceID(2), "R2", "Monitor",
                                          "M1", 2, data, &second),
              QVSuccess);
    uint32_t id = 77;
    EXPECT_EQ(QVGetCorrelationIDFromPeltaData(QVDeviceID(11), "S1", "Monitor", "M1", &data, &id),
              QVSuccess);
    EXPECT_EQ(id, second);
    id = 77;
    // The monitor serial does take part in the match: M2 has no row, so the call fails and the id
    // keeps its mark.
    EXPECT_EQ(QVGetCorrelationIDFromPeltaData(QVDeviceID(11), "S1", "Monitor", "M2", &data, &id),
              QVErrorFailed);
    EXPECT_EQ(id, 77u);

    // The short form stores the two fields it lacks as zero.
    QVPeltaCorrelationData shortData{};
    shortData.scalar1 = 0.5;
    ASSERT_EQ(QVAddPeltaCorrelationData(QVDeviceID(11), "S1", QVDeviceID(1), "R1", "Monitor", "M3",
                                        1, shortData, &shortForm),
              QVSuccess);
    // `data` still has extraWord 3 while the stored short form counts as 0, so nothing matches
    // until the field is cleared below.
    EXPECT_EQ(QVGetCorrelationIDFromPeltaData(QVDeviceID(11), "S1", "Monitor", "M3", &data, &id),
              QVErrorFailed);
    data.extraWord = 0;
    EXPECT_EQ(QVGetCorrelationIDFromPeltaData(QVDeviceID(11), "S1", "Monitor", "M3", &data, &id),
              QVSuccess);
    EXPECT_EQ(id, shortForm);
}

TEST(CorrelationQueryExports, InfoAndEnumerationCodes)
{
    const uint32_t id = AddCorrelationRow(12, "x", nullptr);
    QVCorrelationInfo info{};
    uint32_t correlationID = 0;
    EXPECT_EQ(QVEnumCorrelationInfo(QVDeviceID(12), "S1", 0, &info, &correlationID), QVSuccess);
    EXPECT_EQ(correlationID, id);
    EXPECT_STREQ(info.monitorProduct, "Monitor");
    // The end of an enumeration is QVErrorOutOfRange, whereas an unknown id in
    // QVGetCorrelationInfo is QVErrorFailed. A loop over the index can stop on the first code.
    EXPECT_EQ(QVEnumCorrelationInfo(QVDeviceID(12), "S1", 1, &info, &correlationID),
              QVErrorOutOfRange);
    EXPECT_EQ(QVGetCorrelationInfo(id, nullptr), QVSuccess);
    // The tests share one database, so the offset of 1000 keeps clear of the few rows they add.
    EXPECT_EQ(QVGetCorrelationInfo(id + 1000, &info), QVErrorFailed);
}

TEST(CorrelationQueryExports, MatrixRoad)
{
    // 0.5 and 1234.5 are exact in binary and in eight decimals, so element 8 can be compared with
    // EXPECT_EQ. 2/3 is rounded when stored and is compared with 0.66666667.
    const double matrix[9] = {0.5, 2.0 / 3.0, 0, 0, 1, 0, 0, 0, 1234.5};
    uint32_t id = 0;
    ASSERT_EQ(AddMatrix(13, 1, 0xFFFFFFFFu, &k0905, &id, matrix), QVSuccess);

    uint32_t refused = 77;
    testing::internal::CaptureStdout();
    // Same sensor, revision and minute as the accepted add, so it is not later and is refused. The
    // export turns that into QVErrorFailed, and the message still goes to stdout.
    EXPECT_EQ(AddMatrix(13, 1, 1, &k0905, &refused), QVErrorFailed);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "data is old");
    EXPECT_EQ(refused, 77u);

    double back[9] = {};
    uint32_t correlationID = 0;
    EXPECT_EQ(QVGetCorrelationMatrix(id, back, &correlationID), QVSuccess);
    EXPECT_DOUBLE_EQ(back[1], 0.66666667);
    EXPECT_EQ(back[8], 1234.5);
    EXPECT_EQ(correlationID, 0xFFFFFFFFu);
    // A missing matrix row is QVSuccess here, while the date and info exports below return
    // QVErrorFailed for the same id. Use one of those to test whether a row exists.
    EXPECT_EQ(QVGetCorrelationMatrix(id + 1000, back, nullptr), QVSuccess);

    Pelta_Date date{};
    EXPECT_EQ(QVGetCorrelationMatrixDate(id, &date), QVSuccess);
    EXPECT_EQ(CorrelationDatabase::FormatDate(date), CorrelationDatabase::FormatDate(k0905));
    EXPECT_EQ(QVGetCorrelationMatrixDate(id + 1000, &date), QVErrorFailed);

    uint32_t latest = 0;
    EXPECT_EQ(
        QVGetLatestCorrelationMatrixID(QVDeviceID(13), QVDeviceID(1), "R1", "Monitor", 1, &latest),
        QVSuccess);
    EXPECT_EQ(latest, id);
    EXPECT_EQ(
        QVGetLatestCorrelationMatrixID(QVDeviceID(13), QVDeviceID(1), "R1", "Monitor", 1, nullptr),
        QVSuccess);
    // Only revision 1 was added for this sensor, so revision 2 has no pointer row to look up.
    EXPECT_EQ(
        QVGetLatestCorrelationMatrixID(QVDeviceID(13), QVDeviceID(1), "R1", "Monitor", 2, &latest),
        QVErrorFailed);

    QVCorrelationMatrixInfo info{};
    EXPECT_EQ(QVGetCorrelationMatrixInfo(id, &info), QVSuccess);
    EXPECT_EQ(info.sensorID, 13);
    EXPECT_EQ(QVGetCorrelationMatrixInfo(id + 1000, nullptr), QVErrorFailed);
    uint32_t emulationID = 0;
    EXPECT_EQ(QVEnumCorrelationMatrixInfo(QVDeviceID(13), "Monitor", 1, 0, nullptr, &emulationID),
              QVSuccess);
    EXPECT_EQ(emulationID, id);
    // The refused add left no second entry, so index 1 is already past the end for this sensor.
    EXPECT_EQ(QVEnumCorrelationMatrixInfo(QVDeviceID(13), "Monitor", 1, 1, &info, &emulationID),
              QVErrorOutOfRange);
}

}  // namespace
