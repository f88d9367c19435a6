// The correlation exports under allocation failures: one add and one read of
// each record family run with the first, second, third ... allocation failing
// until a run completes. Every run returns a result code, leaves a row and
// its pointer both stored or both absent, and writes through its pointers
// only when it succeeds. Runs as a scenario: the program creates an empty
// `qvcorrelation_data` beside itself before the first correlation call.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <qvcorrector.h>

#include "alloc_failure.h"
#include "correlation/database_location.h"
#include "correlation/sqlite_database.h"
#include "record_bytes.h"

namespace {

class FreshDatabase : public testing::Environment {
public:
    void SetUp() override
    {
        std::FILE* file = std::fopen(Path().c_str(), "w");
        ASSERT_NE(file, nullptr) << Path();
        std::fclose(file);
    }
    static std::string Path() { return GetProcessImageDirectory() + "/qvcorrelation_data"; }
};

const auto* const kFresh = testing::AddGlobalTestEnvironment(new FreshDatabase);

constexpr uint32_t kUntouched = 0xDEADBEEF;
constexpr Pelta_Date kDate{2026, 3, 7, 9, 5};

// The first column of every row, through a connection of the test's own.
std::vector<std::string> Column(const std::string& sql)
{
    SqliteDatabase look;
    look.Open(FreshDatabase::Path());
    std::vector<std::string> values;
    for (const auto& row : look.Exec(sql).rows)
        values.push_back(row.at(0));
    return values;
}

// The tables of a family: its rows, its pointer rows and the column of the
// pointer rows that names a row.
struct Tables {
    const char* rows;
    const char* pointers;
    const char* column;
};
constexpr Tables kCorrelation{"correlation", "correlation_latest", "correlationID"};
constexpr Tables kEmulation{"emulation", "emulation_latest", "emulationID"};

void Clear()
{
    SqliteDatabase look;
    look.Open(FreshDatabase::Path());
    look.Exec(
        "DELETE FROM correlation; DELETE FROM correlation_latest; "
        "DELETE FROM emulation; DELETE FROM emulation_latest;");
}

class ExportsUnderFailure : public testing::Test {
protected:
    // The first call opens the database and makes its tables; the runs
    // below then fail inside the exports only.
    void SetUp() override
    {
        Pelta_Date date{};
        QVGetCorrelationDataDate(0, &date);
        Clear();
    }

    // Runs add(&id) with each allocation failing in turn (every one from
    // then on, with persistent).
    template <class Add>
    void AddUnderFailure(const Tables& t, Add add, bool persistent = false)
    {
        uint32_t id = kUntouched;
        QVError code = QVSuccess;
        qvtest::ForEachAllocationFailure(
            [&] { code = add(&id, kDate); },
            [&](size_t n, bool injected) {
                SCOPED_TRACE("allocation " + std::to_string(n));
                const auto rows = Column(std::string("SELECT id FROM ") + t.rows + ";");
                const auto named =
                    Column(std::string("SELECT ") + t.column + " FROM " + t.pointers + ";");
                if (code == QVSuccess) {
                    ASSERT_EQ(rows.size(), 1u);
                    EXPECT_EQ(named, rows);
                    EXPECT_EQ(std::to_string(id), rows[0]);
                } else {
                    EXPECT_EQ(code, QVErrorFailed);
                    EXPECT_TRUE(injected);
                    EXPECT_TRUE(rows.empty());
                    EXPECT_TRUE(named.empty());
                    EXPECT_EQ(id, kUntouched);
                }
                if (!injected) {
                    EXPECT_EQ(code, QVSuccess);
                }
                Clear();
                id = kUntouched;
            },
            persistent);
    }

    // Runs read(&record) with each allocation failing in turn: a run that
    // succeeds reads what a read without failures reads, one that fails
    // leaves every byte of the record as it was.
    template <class Record, class Read>
    void ReadUnderFailure(Read read)
    {
        Record expected = Marked<Record>();
        ASSERT_EQ(read(&expected), QVSuccess);
        Record record = Marked<Record>();
        QVError code = QVSuccess;
        qvtest::ForEachAllocationFailure([&] { code = read(&record); },
                                         [&](size_t n, bool injected) {
                                             SCOPED_TRACE("allocation " + std::to_string(n));
                                             if (code == QVSuccess) {
                                                 EXPECT_TRUE(SameBytes(record, expected));
                                             } else {
                                                 EXPECT_TRUE(injected);
                                                 EXPECT_TRUE(IsMarked(record));
                                             }
                                             if (!injected) {
                                                 EXPECT_EQ(code, QVSuccess);
                                             }
                                             record = Marked<Record>();
                                         });
    }
};

QVPeltaCorrelationDataEx PeltaRecord()
{
    auto data = Zeroed<QVPeltaCorrelationDataEx>();
    data.scalar1 = 0.5;
    data.integer1 = -3;
    data.series[53] = 1.0 / 3.0;
    data.extraValue = 2.25;
    data.extraWord = 7;
    return data;
}

QVOrvixCorrelationData OrvixRecord()
{
    auto data = Zeroed<QVOrvixCorrelationData>();
    data.header1 = 1.5;
    data.header3 = 12;
    data.values[14] = 0.125;
    data.groupTable[6][2][5] = -4.0;
    return data;
}

constexpr double kMatrix[9] = {1.5, 0, 0, 0, 1, 0, 0.25, 0, 1};

QVError AddPelta(uint32_t* id, const Pelta_Date& date = kDate)
{
    return QVAddPeltaCorrelationDataWithDateEx(QVDeviceID(5), "S1", QVDeviceID(1), "R1", "Monitor",
                                               "M1", 1, PeltaRecord(), date, id);
}

QVError AddOrvix(uint32_t* id, const Pelta_Date& date = kDate)
{
    const QVOrvixCorrelationData data = OrvixRecord();
    return QVAddOrvixCorrelationData(QVDeviceID(5), "S1", QVDeviceID(1), "R1", "Monitor", "M1", 1,
                                     &data, &date, id);
}

QVError AddMatrix(uint32_t* id, const Pelta_Date& date = kDate)
{
    return QVAddCorrelationMatrix(QVDeviceID(5), "S1", QVDeviceID(1), "R1", "Monitor", "M1", 1, 2,
                                  9, kMatrix, &date, id);
}

TEST_F(ExportsUnderFailure, PeltaAdd) { AddUnderFailure(kCorrelation, AddPelta); }

// Every allocation after the failing one fails too, the rollback's included.
TEST_F(ExportsUnderFailure, PeltaAddWhenMemoryStaysShort)
{
    AddUnderFailure(kCorrelation, AddPelta, true);
}

TEST_F(ExportsUnderFailure, OrvixAdd) { AddUnderFailure(kCorrelation, AddOrvix); }

TEST_F(ExportsUnderFailure, MatrixAdd) { AddUnderFailure(kEmulation, AddMatrix); }

// An add dated before the latest record is refused whichever allocation
// fails: a look-up that runs out of memory is no missing latest record.
TEST_F(ExportsUnderFailure, OldAddsStayRefused)
{
    constexpr Pelta_Date kLater{2026, 3, 7, 9, 6};
    const struct {
        const Tables& tables;
        QVError (*add)(uint32_t*, const Pelta_Date&);
    } families[] = {{kCorrelation, AddPelta}, {kCorrelation, AddOrvix}, {kEmulation, AddMatrix}};
    for (const auto& family : families) {
        uint32_t latest = 0;
        ASSERT_EQ(family.add(&latest, kLater), QVSuccess);
        const auto rows = Column(std::string("SELECT id FROM ") + family.tables.rows + ";");
        uint32_t id = kUntouched;
        QVError code = QVSuccess;
        qvtest::ForEachAllocationFailure(
            [&] { code = family.add(&id, kDate); },
            [&](size_t n, bool) {
                SCOPED_TRACE("allocation " + std::to_string(n));
                EXPECT_EQ(code, QVErrorFailed);
                EXPECT_EQ(id, kUntouched);
                EXPECT_EQ(Column(std::string("SELECT id FROM ") + family.tables.rows + ";"), rows);
            });
        Clear();
    }
}

// The ids of a minute: a run that succeeds finds both records.
TEST_F(ExportsUnderFailure, MinuteLookUp)
{
    uint32_t id = 0;
    ASSERT_EQ(AddPelta(&id), QVSuccess);
    ASSERT_EQ(AddMatrix(&id), QVSuccess);
    struct IDs {
        uint32_t correlationID, emulationID;
    };
    ReadUnderFailure<IDs>([](IDs* ids) {
        return QVGetCorrelationID(QVDeviceID(5), "S1", QVDeviceID(1), "R1", "Monitor", "M1", &kDate,
                                  &ids->correlationID, &ids->emulationID);
    });
}

TEST_F(ExportsUnderFailure, PeltaRead)
{
    uint32_t id = 0;
    ASSERT_EQ(AddPelta(&id), QVSuccess);
    ReadUnderFailure<QVPeltaCorrelationDataEx>(
        [id](QVPeltaCorrelationDataEx* data) { return QVGetPeltaCorrelationDataEx(id, data); });
}

TEST_F(ExportsUnderFailure, OrvixRead)
{
    uint32_t id = 0;
    ASSERT_EQ(AddOrvix(&id), QVSuccess);
    ReadUnderFailure<QVOrvixCorrelationData>(
        [id](QVOrvixCorrelationData* data) { return QVGetOrvixCorrelationData(id, data); });
}

// The matrix and the correlation id it names, read by one call.
struct MatrixRead {
    double matrix[9];
    uint32_t correlationID;
};

TEST_F(ExportsUnderFailure, MatrixRead)
{
    uint32_t id = 0;
    ASSERT_EQ(AddMatrix(&id), QVSuccess);
    ReadUnderFailure<MatrixRead>([id](MatrixRead* read) {
        return QVGetCorrelationMatrix(id, read->matrix, &read->correlationID);
    });
}

}  // namespace
