/*
 * Checks the two ways to find stored correlations: by key and minute, and by Pelta data.
 * LookupTest writes rows straight into the tables, which lets a test choose ids and date texts,
 * and then asks GetCorrelationIDs for pairs of a correlation id and a matrix id. PeltaLookupTest
 * stores the text made by SerializePeltaData through AddCorrelation and asks
 * FindCorrelationIDsByPeltaData for the rows holding equal text. An empty list is the answer both
 * to no match and to a database that could not be opened.
 */
#include "store_fixture.h"

#include "case_name.h"

#include <string>

#include "correlation/pelta_codec.h"

// Found by argument-dependent lookup, so beside CorrelationIDPair.
inline bool operator==(const CorrelationIDPair& a, const CorrelationIDPair& b)
{
    return a.correlationID == b.correlationID && a.emulationID == b.emulationID;
}

// Lets a failed comparison of lists print the ids, where GoogleTest would otherwise show raw
// bytes.
inline void PrintTo(const CorrelationIDPair& p, std::ostream* os)
{
    *os << "(" << p.correlationID << ", " << p.emulationID << ")";
}

namespace {

using Pairs = std::vector<CorrelationIDPair>;
using Ids = std::vector<uint32_t>;

// Names a whole minute: a look-up with it covers the stored seconds 09:05:00 to 09:05:59.
constexpr Pelta_Date k0905{2024, 3, 7, 9, 5};

class LookupTest : public StoreTest {
protected:
    // Rows written directly, with the id and the stored date text chosen;
    // an empty date text stores NULL.
    void CorrelationRow(int id, const std::string& date, int rev = 1)
    {
        // %q doubles the quotes inside the date text, and NULLIF turns an empty text into NULL,
        // which the null_date case below relies on.
        ExecFormat(look,
                   SqlStatement("INSERT INTO correlation VALUES(%d,NULLIF('%q',''),", id, date) +
                       TestKey().Values() + SqlStatement(",%d,'x');", rev));
    }
    void MatrixRow(int id, const std::string& date, int correlationID)
    {
        // After the key come revision 1, dueState 0, the correlation id that the matrix names, an
        // empty opt and the data.
        ExecFormat(look, SqlStatement("INSERT INTO emulation VALUES(%d,'%q',", id, date) +
                             TestKey().Values() + SqlStatement(",1,0,%d,'','m');", correlationID));
    }

    Pairs Find(const Pelta_Date& date, const CorrelationKey& k = TestKey())
    {
        return database.GetCorrelationIDs(k, &date);
    }
};

TEST_F(LookupTest, CorrelationMatchesThenMatrixMatchesInAscendingId)
{
    // Rows go in with the higher id first, so the expected order cannot be that of insertion.
    // Correlation rows 4 and 9 come first, paired with 0; then matrix rows 2 and 7, each paired
    // with the correlation id it names, giving (4, 2) and (9, 7).
    MatrixRow(7, "2024-03-07 09:05:30", 9);
    CorrelationRow(9, "2024-03-07 09:05:00");
    MatrixRow(2, "2024-03-07 09:05:59", 4);
    CorrelationRow(4, "2024-03-07 09:05:10", 2);
    // The revision takes no part: both correlation rows match.
    EXPECT_EQ(Find(k0905), (Pairs{{4, 0}, {9, 0}, {4, 2}, {9, 7}}));
}

TEST_F(LookupTest, MatrixRowNamingAMissingCorrelationRowIsTakenAsStored)
{
    // No correlation row 12 exists, so the id in the answer can come from the matrix row alone;
    // the look-up must not require the row it names.
    MatrixRow(3, "2024-03-07 09:05:00", 12);
    EXPECT_EQ(Find(k0905), (Pairs{{12, 3}}));
}

struct MinuteCase {
    const char* id;
    const char* stored;
    Pelta_Date minute;
    bool found;

    friend void PrintTo(const MinuteCase& c, std::ostream* os) { *os << c.id; }
};

class MinuteTest : public LookupTest, public testing::WithParamInterface<MinuteCase> {};

TEST_P(MinuteTest, MatchesSecondsZeroToFiftyNine)
{
    const auto& c = GetParam();
    // The single row has id 1 and there is no matrix, so a match gives the pair (1, 0) and nothing
    // more.
    CorrelationRow(1, c.stored);
    EXPECT_EQ(Find(c.minute), (c.found ? Pairs{{1, 0}} : Pairs{}));
}

// The cases sit one second inside or outside the minute. Those at new year make its end carry
// through hour, day, month and year: 23:59:59 still belongs to 2024-12-31 23:59, and 2025-01-01
// 00:00:00 does not. A NULL date fails every comparison in SQL and so lies in no minute.
INSTANTIATE_TEST_SUITE_P(
    Cases, MinuteTest,
    testing::Values(
        MinuteCase{"second_00", "2024-03-07 09:05:00", {2024, 3, 7, 9, 5}, true},
        MinuteCase{"second_59", "2024-03-07 09:05:59", {2024, 3, 7, 9, 5}, true},
        MinuteCase{"next_minute_out", "2024-03-07 09:06:00", {2024, 3, 7, 9, 5}, false},
        MinuteCase{"next_minute_own", "2024-03-07 09:06:00", {2024, 3, 7, 9, 6}, true},
        MinuteCase{"previous_minute_out", "2024-03-07 09:04:59", {2024, 3, 7, 9, 5}, false},
        MinuteCase{"new_year_eve_in", "2024-12-31 23:59:59", {2024, 12, 31, 23, 59}, true},
        MinuteCase{"new_year_out", "2025-01-01 00:00:00", {2024, 12, 31, 23, 59}, false},
        MinuteCase{"new_year_own", "2025-01-01 00:00:00", {2025, 1, 1, 0, 0}, true},
        MinuteCase{"other_day", "2024-03-08 09:05:00", {2024, 3, 7, 9, 5}, false},
        MinuteCase{"null_date", "", {2024, 3, 7, 9, 5}, false}),
    CaseName());

TEST_F(LookupTest, MonthsThatDatetimeRefusesMatchNothingNotEvenTheirOwnAdd)
{
    // SQLite's datetime gives NULL for a month outside 1 to 12. The add still succeeds but stores
    // no date, so asking for the very same date cannot find the row.
    for (uint8_t month : {0, 13}) {
        const Pelta_Date date{2024, month, 7, 9, 5};
        uint32_t id = 0;
        ASSERT_TRUE(database.AddCorrelation(TestKey(), month, "x", &date, &id));
        EXPECT_EQ(Select("SELECT date IS NULL FROM correlation WHERE id = " + std::to_string(id)),
                  (Rows{{"1"}}));
        EXPECT_EQ(Find(date), Pairs{}) << int(month);
    }
}

TEST_F(LookupTest, UndatedAddsAreFoundByTheirUtcMinute)
{
    // Taken on both sides of the adds, because the rows get their time from a clock that the test
    // does not control.
    const Pelta_Date before = UtcMinuteNow();
    uint32_t correlationID = 0;
    uint32_t emulationID = 0;
    const double matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    ASSERT_TRUE(database.AddCorrelation(TestKey(), 1, "x", nullptr, &correlationID));
    ASSERT_TRUE(database.AddCorrelationMatrix(TestKey(), 1, 0, correlationID, matrix, nullptr,
                                              &emulationID));
    const Pelta_Date after = UtcMinuteNow();
    // Should the minute turn during the adds, the rows lie in one of the two.
    Pairs found = Find(before);
    const Pairs later = Find(after);
    // Within one minute both look-ups return the same rows, and joining them would list each row
    // twice. If the minute turns between the two adds, the first look-up gives the correlation and
    // the second the matrix, so the joined list still has the expected order.
    if (!(before == after))
        found.insert(found.end(), later.begin(), later.end());
    EXPECT_EQ(found, (Pairs{{correlationID, 0}, {correlationID, emulationID}}));
}

struct MismatchCase {
    const char* id;
    CorrelationKey identifiers;

    friend void PrintTo(const MismatchCase& c, std::ostream* os) { *os << c.id; }
};

// Begins with a fresh TestKey each time, so a case differs from the stored rows in the one field
// its function changes.
CorrelationKey With(void (*change)(CorrelationKey&))
{
    CorrelationKey k = TestKey();
    change(k);
    return k;
}

class MismatchTest : public LookupTest, public testing::WithParamInterface<MismatchCase> {};

TEST_P(MismatchTest, OneDifferingIdentifierFindsNothing)
{
    // A correlation row and a matrix row are both stored, so each half of the look-up has to
    // reject the differing key.
    CorrelationRow(1, "2024-03-07 09:05:00");
    MatrixRow(2, "2024-03-07 09:05:00", 1);
    EXPECT_EQ(Find(k0905, GetParam().identifiers), Pairs{});
}

// Some values are close on purpose, such as a serial in another letter case or a product with a
// trailing blank: a match that folds case or trims blanks would fail here.
INSTANTIATE_TEST_SUITE_P(
    Cases, MismatchTest,
    testing::Values(
        MismatchCase{"sensorID", With([](CorrelationKey& k) { k.sensorID = QVDeviceID(6); })},
        MismatchCase{"sensorSerial_case", With([](CorrelationKey& k) { k.sensorSerial = "s'1"; })},
        MismatchCase{"referenceSensorID",
                     With([](CorrelationKey& k) { k.referenceSensorID = QVDeviceID(1); })},
        MismatchCase{"referenceSensorSerial",
                     With([](CorrelationKey& k) { k.referenceSensorSerial = "R2"; })},
        MismatchCase{"monitorProduct",
                     With([](CorrelationKey& k) { k.monitorProduct = "Monitor "; })},
        MismatchCase{"monitorSerial", With([](CorrelationKey& k) { k.monitorSerial = "m1"; })}),
    CaseName());

TEST_F(LookupTest, EachHalfAnswersWhenTheOtherQueryFails)
{
    CorrelationRow(4, "2024-03-07 09:05:00");
    MatrixRow(6, "2024-03-07 09:05:00", 4);
    Sql("ALTER TABLE emulation RENAME TO emulation_away;");
    EXPECT_EQ(Find(k0905), (Pairs{{4, 0}}));
    // The first table has to be back before the second is taken away, or both halves would fail.
    // The pair (4, 6) then comes from the matrix row alone, as the correlation table is out of
    // reach.
    Sql("ALTER TABLE emulation_away RENAME TO emulation;");
    Sql("ALTER TABLE correlation RENAME TO correlation_away;");
    EXPECT_EQ(Find(k0905), (Pairs{{4, 6}}));
}

TEST(LookupWithoutDatabase, ClosedConnectionGivesEmptyLists)
{
    TempFolder folder;
    // A folder cannot be opened as a database file.
    CorrelationDatabase closed(folder.Path());
    // Construction gives no sign of the failed opening, so the object can still be called; both
    // look-ups must answer with an empty list and not throw.
    QVPeltaCorrelationDataEx data{};
    const CorrelationKey key{QVDeviceID(5), "S", QVDeviceID(1), "R", "M", "N"};
    EXPECT_TRUE(closed.GetCorrelationIDs(key, &k0905).empty());
    EXPECT_TRUE(closed.FindCorrelationIDsByPeltaData(QVDeviceID(5), "S", "M", "N", &data).empty());
}

// ---- By Pelta data ----

class PeltaLookupTest : public StoreTest {
protected:
    // Several fields besides scalar1 are set so that the serialised text is not all zeros.
    // extraValue and extraWord stay zero, which the test of the long form depends on.
    static QVPeltaCorrelationDataEx Record(double scalar1)
    {
        QVPeltaCorrelationDataEx data{};
        data.scalar1 = scalar1;
        data.series[10] = -2.5;
        data.tail2 = 1e-7;
        return data;
    }

    uint32_t Add(const QVPeltaCorrelationDataEx& data, const std::string& referenceSerial = "R1",
                 const std::string& sensorSerial = "S1")
    {
        uint32_t id = 0;
        const CorrelationKey key{QVDeviceID(5),   sensorSerial, QVDeviceID(-1),
                                 referenceSerial, "Monitor",    "M1"};
        EXPECT_TRUE(database.AddCorrelation(key, 1, SerializePeltaData(data), nullptr, &id));
        return id;
    }

    Ids Find(const QVPeltaCorrelationDataEx& data, const std::string& sensorSerial = "S1")
    {
        // The look-up takes no reference sensor, so rows that differ in that alone are all found.
        return database.FindCorrelationIDsByPeltaData(QVDeviceID(5), sensorSerial, "Monitor", "M1",
                                                      &data);
    }
};

TEST_F(PeltaLookupTest, SameTextUnderOtherReferenceSensorsFindsEveryRow)
{
    const uint32_t first = Add(Record(1.234564));
    // Has the key and revision of the first add, so the first row is no longer the latest of its
    // key; it must be found all the same.
    Add(Record(7));
    const uint32_t second = Add(Record(1.234564), "R2");
    // Six significant digits: 1.234561 prints as the stored 1.23456.
    EXPECT_EQ(Find(Record(1.234561)), (Ids{first, second}));
    // One step away in the sixth digit, 1.23457 against the stored 1.23456: texts must be equal,
    // and no tolerance applies beyond the rounding in printing.
    EXPECT_EQ(Find(Record(1.23457)), Ids{});
}

TEST_F(PeltaLookupTest, TheFieldsOfTheLongFormTakePart)
{
    const uint32_t shortForm = Add(Record(1));  // stored with both extra fields zero
    auto value = Record(1);
    // Never stored: finding nothing for it shows that extraValue is compared, since the rest
    // equals the first row.
    value.extraValue = 0.5;
    auto word = Record(1);
    word.extraWord = 1;
    const uint32_t longForm = Add(word);
    EXPECT_EQ(Find(Record(1)), (Ids{shortForm}));
    EXPECT_EQ(Find(value), Ids{});
    EXPECT_EQ(Find(word), (Ids{longForm}));
}

TEST_F(PeltaLookupTest, OtherSensorSerialAndOrvixRowsAreNotFound)
{
    Add(Record(1), "R1", "S2");
    EXPECT_EQ(Find(Record(1)), Ids{});
    // Shows that the row is there, so the empty answer before it is due to the serial.
    EXPECT_EQ(Find(Record(1), "S2").size(), 1u);
    // Same key and same Pelta text, but behind a prefix: a search for text that merely contains
    // the record would find this row.
    database.AddCorrelation(
        CorrelationKey{QVDeviceID(5), "S1", QVDeviceID(-1), "R1", "Monitor", "M1"}, 1,
        "Orvix|" + SerializePeltaData(Record(1)), nullptr, nullptr);
    EXPECT_EQ(Find(Record(1)), Ids{});
}

}  // namespace
