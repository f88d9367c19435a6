// The Pelta and Orvix exports as a host calls them: linked to the shared
// library, the three short forms through their decorated C++ names. Runs as a
// scenario beside an empty `qvcorrelation_data`, which the library then uses;
// each test keeps to a monitor serial of its own.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstring>
#include <string>

#include "record_bytes.h"

#include <qvcorrector.h>

namespace {

// The name is relative, so the test's own connection and the library reach the same file only
// while both run in the same working directory.
constexpr const char* kFile = "qvcorrelation_data";
constexpr Pelta_Date kDate{2026, 3, 7, 9, 5};

// The monitor serial of the running test.
std::string Serial() { return testing::UnitTest::GetInstance()->current_test_info()->name(); }

// The values of the first column of every row of a statement, read through a
// connection of the test's own.
std::vector<std::string> Column(const std::string& sql)
{
    // A failed open or a failed statement is not reported here: it shows as an empty or shortened
    // list. Callers therefore compare against the exact values or the exact row count they expect.
    std::vector<std::string> values;
    sqlite3* db = nullptr;
    if (sqlite3_open(kFile, &db) == SQLITE_OK) {
        sqlite3_exec(
            db, sql.c_str(),
            [](void* out, int, char** row, char**) {
                // A NULL column is read as an empty string, so the two cannot be told apart in the
                // result.
                static_cast<std::vector<std::string>*>(out)->push_back(row[0] ? row[0] : "");
                return 0;
            },
            &values, nullptr);
    }
    // SQLite can hand out a handle even when opening fails, so the close stands outside the
    // success branch.
    sqlite3_close(db);
    return values;
}

// Filtering by the running test's name keeps out the rows of the other tests in the shared file.
// Ordering by id gives the rows in the order they were added.
std::vector<std::string> StoredData()
{
    return Column("SELECT data FROM correlation WHERE monitorSerial = '" + Serial() +
                  "' ORDER BY id;");
}

// Sets the first, the third and the last short field. The value 175 is also the zero-based place
// of tail2 in the stored text, which makes a shifted field easy to spot.
QVPeltaCorrelationData ShortRecord()
{
    auto data = Zeroed<QVPeltaCorrelationData>();
    data.scalar1 = 0.5;
    data.integer1 = -3;
    data.tail2 = 175;
    return data;
}

// A null date chooses the undated export, since the dated short form takes its date by value and
// has no way to say that there is none.
QVError AddShort(const Pelta_Date* date, uint32_t* id)
{
    const std::string serial = Serial();
    return date ? QVAddPeltaCorrelationDataWithDate(QVDeviceID(5), "S1", QVDeviceID(1), "R1",
                                                    "Monitor", serial.c_str(), 1, ShortRecord(),
                                                    *date, id)
                : QVAddPeltaCorrelationData(QVDeviceID(5), "S1", QVDeviceID(1), "R1", "Monitor",
                                            serial.c_str(), 1, ShortRecord(), id);
}

// Unlike AddShort, this hands both pointers on as they are, so a null record or a null date
// reaches the export itself.
QVError AddOrvix(const QVOrvixCorrelationData* data, const Pelta_Date* date, uint32_t* id)
{
    const std::string serial = Serial();
    return QVAddOrvixCorrelationData(QVDeviceID(5), "S1", QVDeviceID(1), "R1", "Monitor",
                                     serial.c_str(), 1, data, date, id);
}

TEST(PeltaExports, ShortFormsStoreTheTwoExtraFieldsAsZero)
{
    uint32_t undated = 0, dated = 0;
    // The dated add goes first, while the serial has no rows: a dated add can be refused because
    // of a row that is already there, an undated one is not.
    ASSERT_EQ(AddShort(&kDate, &dated), QVSuccess);
    ASSERT_EQ(AddShort(nullptr, &undated), QVSuccess);
    // Places 0 to 2 are written out, the loop fills places 3 to 174 with zeros, and 175 stands at
    // its own place. The last two zeros are the fields the short record does not have, which makes
    // 178 fields in all.
    const std::string text = "0.5|0|-3|" + [] {
        std::string zeros;
        for (int i = 3; i < 175; ++i)
            zeros += "0|";
        return zeros;
    }() + "175|0|0";
    // Both rows have the same text, so the date is not part of the data column.
    EXPECT_EQ(StoredData(), (std::vector<std::string>{text, text}));

    auto ex = Marked<QVPeltaCorrelationDataEx>();
    ASSERT_EQ(QVGetPeltaCorrelationDataEx(dated, &ex), QVSuccess);
    EXPECT_EQ(ex.extraValue, 0.0);
    EXPECT_EQ(ex.extraWord, 0);

    auto data = Marked<QVPeltaCorrelationData>();
    ASSERT_EQ(QVGetPeltaCorrelationData(undated, &data), QVSuccess);
    const auto expected = ShortRecord();
    // The two compares cover 20 bytes from scalar1 and then everything from series on, which is
    // taken to start at byte 24. The four bytes in between are left out, so whatever the read
    // leaves there does not matter.
    EXPECT_EQ(std::memcmp(&data.scalar1, &expected.scalar1, 20), 0);
    EXPECT_EQ(std::memcmp(data.series, expected.series, sizeof data - 24), 0);
}

TEST(PeltaExports, DatedShortFormRefusesTheSameMinute)
{
    uint32_t id = 0;
    ASSERT_EQ(AddShort(&kDate, &id), QVSuccess);
    // 77 is a value the refused add must not overwrite: the id is written on success only.
    uint32_t second = 77;
    EXPECT_EQ(AddShort(&kDate, &second), QVErrorFailed);
    EXPECT_EQ(second, 77u);
    EXPECT_EQ(StoredData().size(), 1u);
    const Pelta_Date later{2026, 3, 7, 9, 6};
    EXPECT_EQ(AddShort(&later, &second), QVSuccess);
    // The ids are consecutive, so the refused add has not used one up.
    EXPECT_EQ(second, id + 1);
}

TEST(PeltaExports, LongFormsAddAndRead)
{
    const std::string serial = Serial();
    auto data = Zeroed<QVPeltaCorrelationDataEx>();
    data.extraValue = 2.5e6;
    data.extraWord = 65535;
    uint32_t undated = 0, dated = 0;
    ASSERT_EQ(
        QVAddPeltaCorrelationDataWithDateEx(QVDeviceID(5), "S1", QVDeviceID(1), "R1", "Monitor",
                                            serial.c_str(), 1, data, kDate, &dated),
        QVSuccess);
    ASSERT_EQ(QVAddPeltaCorrelationDataEx(QVDeviceID(5), "S1", QVDeviceID(1), "R1", "Monitor",
                                          serial.c_str(), 1, data, &undated),
              QVSuccess);
    // This holds only while nothing else adds rows to the file between the two calls.
    EXPECT_EQ(undated, dated + 1);
    ASSERT_EQ(StoredData().size(), 2u);
    // The tail is 14 characters long, 8 for "|2.5e+06" and 6 for "|65535". The largest 16-bit
    // value shows that the word is written unsigned and not as -1.
    EXPECT_EQ(StoredData()[0].substr(StoredData()[0].size() - 14), "|2.5e+06|65535");

    auto read = Marked<QVPeltaCorrelationDataEx>();
    ASSERT_EQ(QVGetPeltaCorrelationDataEx(dated, &read), QVSuccess);
    EXPECT_EQ(read.extraValue, 2.5e6);
    EXPECT_EQ(read.extraWord, 65535);
    // The long read accepts a null record for a row that exists.
    EXPECT_EQ(QVGetPeltaCorrelationDataEx(dated, nullptr), QVSuccess);
    // The short read of a long record takes its first members.
    auto shortRead = Marked<QVPeltaCorrelationData>();
    ASSERT_EQ(QVGetPeltaCorrelationData(dated, &shortRead), QVSuccess);
    // tail2 stands right before the two extra fields in the text, so a zero here shows that 2.5e6
    // has not slipped into the short record.
    EXPECT_EQ(shortRead.tail2, 0.0);
}

// Success does not prove that a row was found. After the long read a caller can tell by the
// untouched record, but after the short one a missing row looks like a row of zeros.
TEST(PeltaExports, MissingRowLeavesTheLongRecordAndZerosTheShortOne)
{
    auto ex = Marked<QVPeltaCorrelationDataEx>();
    const auto exBefore = ex;
    EXPECT_EQ(QVGetPeltaCorrelationDataEx(0xFFFFFFF0u, &ex), QVSuccess);
    EXPECT_TRUE(SameBytes(ex, exBefore));

    auto data = Marked<QVPeltaCorrelationData>();
    EXPECT_EQ(QVGetPeltaCorrelationData(0xFFFFFFF0u, &data), QVSuccess);
    EXPECT_EQ(data.scalar1, 0.0);
    EXPECT_EQ(data.integer1, 0);
    EXPECT_EQ(data.tail2, 0.0);
    EXPECT_EQ(QVGetPeltaCorrelationData(0xFFFFFFF0u, nullptr), QVErrorFailed);
}

TEST(PeltaExports, NullTextsFailAndWriteNothing)
{
    const std::string serial = Serial();
    auto ex = Zeroed<QVPeltaCorrelationDataEx>();
    uint32_t id = 77;
    // The array is built anew each round, so exactly one text is null at a time: round 2, for
    // example, passes a null in place of "Monitor" and keeps the other three. Each round tries all
    // five adds.
    for (int i = 0; i < 4; ++i) {
        const char* t[4] = {"S1", "R1", "Monitor", serial.c_str()};
        t[i] = nullptr;
        EXPECT_EQ(QVAddPeltaCorrelationDataEx(QVDeviceID(5), t[0], QVDeviceID(1), t[1], t[2], t[3],
                                              1, ex, &id),
                  QVErrorFailed);
        EXPECT_EQ(QVAddPeltaCorrelationDataWithDateEx(QVDeviceID(5), t[0], QVDeviceID(1), t[1],
                                                      t[2], t[3], 1, ex, kDate, &id),
                  QVErrorFailed);
        EXPECT_EQ(QVAddPeltaCorrelationData(QVDeviceID(5), t[0], QVDeviceID(1), t[1], t[2], t[3], 1,
                                            ShortRecord(), &id),
                  QVErrorFailed);
        EXPECT_EQ(QVAddPeltaCorrelationDataWithDate(QVDeviceID(5), t[0], QVDeviceID(1), t[1], t[2],
                                                    t[3], 1, ShortRecord(), kDate, &id),
                  QVErrorFailed);
        auto orvix = Zeroed<QVOrvixCorrelationData>();
        EXPECT_EQ(QVAddOrvixCorrelationData(QVDeviceID(5), t[0], QVDeviceID(1), t[1], t[2], t[3], 1,
                                            &orvix, &kDate, &id),
                  QVErrorFailed);
    }
    EXPECT_EQ(id, 77u);
    // The count gives one row, "0", where a query that failed would give an empty list, so an
    // unreadable table cannot pass for an empty one.
    EXPECT_EQ(Column("SELECT count(*) FROM correlation WHERE monitorSerial = '" + serial + "';"),
              (std::vector<std::string>{"0"}));
}

TEST(OrvixExports, AddAndRead)
{
    auto data = Zeroed<QVOrvixCorrelationData>();
    data.header1 = 0.5;
    data.header4 = 2.75;
    data.groupTable[6][2][5] = 1.0 / 3;
    uint32_t id = 0;
    ASSERT_EQ(AddOrvix(&data, &kDate, &id), QVSuccess);

    auto read = Marked<QVOrvixCorrelationData>();
    ASSERT_EQ(QVGetOrvixCorrelationData(id, &read), QVSuccess);
    // The round trip is not exact: header4 loses its fraction, from 2.75 to 2.0, and 1.0 / 3 comes
    // back cut to eight decimals. 0.5 survives unchanged.
    EXPECT_EQ(read.header1, 0.5);
    EXPECT_EQ(read.header4, 2.0);
    EXPECT_EQ(read.groupTable[6][2][5], 0.33333333);
    EXPECT_EQ(QVGetOrvixCorrelationData(id, nullptr), QVErrorFailed);
    // A missing row is a failure here, while both Pelta reads answer it with success.
    EXPECT_EQ(QVGetOrvixCorrelationData(0xFFFFFFF0u, &read), QVErrorFailed);

    // Each kind's read refuses the other's row.
    auto pelta = Marked<QVPeltaCorrelationDataEx>();
    const auto before = pelta;
    EXPECT_EQ(QVGetPeltaCorrelationDataEx(id, &pelta), QVErrorFailed);
    EXPECT_TRUE(SameBytes(pelta, before));
    uint32_t peltaID = 0;
    ASSERT_EQ(AddShort(nullptr, &peltaID), QVSuccess);
    // The copy is taken after the earlier reads, so it holds the values of the first Orvix row,
    // which the refused read must leave alone.
    const auto orvixBefore = read;
    EXPECT_EQ(QVGetOrvixCorrelationData(peltaID, &read), QVErrorFailed);
    EXPECT_TRUE(SameBytes(read, orvixBefore));
    QVPeltaCorrelationData shortForm;
    EXPECT_EQ(QVGetPeltaCorrelationData(id, &shortForm), QVErrorFailed);
}

TEST(OrvixExports, UndatedAddIsNeverRefusedAndNullDataFails)
{
    auto data = Zeroed<QVOrvixCorrelationData>();
    const Pelta_Date future{2099, 1, 1, 0, 0};
    uint32_t id = 0;
    ASSERT_EQ(AddOrvix(&data, &future, &id), QVSuccess);
    EXPECT_EQ(AddOrvix(&data, &kDate, &id), QVErrorFailed);
    EXPECT_EQ(AddOrvix(&data, nullptr, &id), QVSuccess);
    uint32_t latest = 0;
    ASSERT_EQ(QVGetLatestCorrelationID(QVDeviceID(5), "S1", QVDeviceID(1), "R1", "Monitor",
                                       Serial().c_str(), 1, &latest),
              QVSuccess);
    // The undated row is the latest although the first row is dated 2099, so a far future date
    // does not hide later undated adds.
    EXPECT_EQ(latest, id);

    uint32_t untouched = 77;
    EXPECT_EQ(AddOrvix(nullptr, nullptr, &untouched), QVErrorFailed);
    EXPECT_EQ(untouched, 77u);
    // The two rows are the one dated 2099 and the undated one. Neither the refused date nor the
    // null record left anything behind.
    EXPECT_EQ(StoredData().size(), 2u);
}

}  // namespace
