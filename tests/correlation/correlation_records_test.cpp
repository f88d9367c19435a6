/*
 * Stores sample Pelta and Orvix records through CorrelationDatabase and checks what lands in the
 * file, what reads back and when an add is refused. SamplePelta and SampleOrvix feed the adds, and
 * the hand-written texts state what must be stored, so a change of field order or precision shows
 * here. CorrelationRecordsTest uses one key throughout, which makes a second add meet the pointer
 * row left by the first; DateRuleTest builds on that. Stored rows are also looked at with plain
 * SQL and the sqlite3 shell, apart from the typed reads.
 */
#include "store_fixture.h"

#include "case_name.h"
#include "minute_cases.h"
#include "process.h"
#include "record_bytes.h"

#include <string>

#include "correlation/orvix_codec.h"
#include "correlation/pelta_codec.h"

namespace {

using PeltaRecord = QVPeltaCorrelationDataEx;
using OrvixRecord = QVOrvixCorrelationData;

// The piece brings its own separator: Repeat("0|", 3) gives "0|0|0|", so whatever is appended next
// must start with a field.
std::string Repeat(const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// A Pelta record and an Orvix record with a few members set, and their texts
// written out by hand.
QVPeltaCorrelationDataEx SamplePelta()
{
    auto d = Zeroed<PeltaRecord>();
    d.scalar1 = 0.5;
    d.scalar2 = 2.5e6;
    d.integer1 = -3;
    d.series[0] = 1.0 / 3;
    // First and last elements get distinct numbers, so the text shows both the element order and
    // how the two triple arrays interleave.
    d.triplesA[0] = 1;
    d.triplesA[26] = 27;
    d.triplesB[0] = 101;
    d.triplesB[26] = 127;
    d.singles[8] = -0.00002;
    // One digit more than the text keeps: 1250001 is stored as 1.25e+06 and reads back as 1250000.
    d.tail2 = 1250001;
    d.extraValue = 100;
    d.extraWord = 65535;
    return d;
}

// Numbers carry at most six significant digits. Three elements of triplesA alternate with three of
// triplesB, nine rounds of six fields, so singles starts at 57 + 9 * 6 = 111 and singles[8] is
// field 119. Field 175 is tail2, and fields 176 and 177 are extraValue and extraWord. No separator
// follows the last field.
const std::string kSamplePeltaText =
    "0.5|2.5e+06|-3|0.333333|" + Repeat("0|", 53) +               // fields 0 to 56
    "1|0|0|101|0|0|" + Repeat("0|", 6 * 7) + "0|0|27|0|0|127|" +  // 57 to 110
    Repeat("0|", 8) + "-2e-05|" +                                 // 111 to 119
    Repeat("0|", 54) +                                            // 120 to 173
    "0|1.25e+06|100|65535";

QVOrvixCorrelationData SampleOrvix()
{
    auto d = Zeroed<OrvixRecord>();
    // Headers are written with six significant digits, giving 1.23457, while the array elements
    // below get eight decimals.
    d.header1 = 1.23456789;
    d.header2 = -2;
    d.header3 = 7;
    d.header4 = 2.75;
    d.header5 = 250;
    d.values[0] = 0.5;
    d.groupSet[3][5] = 1.0 / 3;
    d.groupTable[6][2][5] = -250;
    return d;
}

// The zero counts follow from the array indexes: 14 elements finish values, 23 come before
// groupSet[3][5] because 3 * 6 + 5 = 23, and 125 come before groupTable[6][2][5] because (6 * 3 +
// 2) * 6 + 5 = 125. That element is the last field and has no separator after it.
const std::string kSampleOrvixText = "Orvix|1.23457|-2|7|2.75|250|0|0.50000000|" +
                                     Repeat("0.00000000|", 14 + 23) + "0.33333333|" +
                                     Repeat("0.00000000|", 125) + "-250.00000000";

// What the sqlite3 shell reads from the data column of row id of file.
std::string ShellData(const std::string& file, uint32_t id)
{
    std::string output =
        RunForOutput({SQLITE3_SHELL, "-batch", file,
                      "SELECT data FROM correlation WHERE id = " + std::to_string(id) + ";"})
            .output;
    // The shell ends its output with a newline that is not part of the column; just that one is
    // removed, so a difference in the data itself still shows.
    if (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

// Picks the add to call and, in the date cases, which expected result applies.
enum class Kind { Pelta, Orvix };

// A database in a folder of its own, a second connection to look at it, and
// adds of both kinds for one set of six identifiers.
class CorrelationRecordsTest : public StoreTest {
protected:
    // A null date makes an undated add. Key and record are the same on each call, so two adds
    // differ in kind, date and revision alone.
    bool Add(Kind kind, const Pelta_Date* date, uint16_t rev = 1, uint32_t* id = nullptr)
    {
        if (kind == Kind::Pelta)
            return database.AddPeltaCorrelation(TestKey(), rev, SamplePelta(), date, id);
        return database.AddOrvixCorrelation(TestKey(), rev, SampleOrvix(), date, id);
    }

    std::size_t RowCount() { return Select("SELECT id FROM correlation;").size(); }
};

TEST_F(CorrelationRecordsTest, StoredTextsReadByTheSqliteShellAreTheHandWrittenOnes)
{
    uint32_t peltaID = 0, orvixID = 0;
    ASSERT_TRUE(Add(Kind::Pelta, nullptr, 1, &peltaID));
    ASSERT_TRUE(Add(Kind::Orvix, nullptr, 1, &orvixID));
    // The shell is a process of its own, so both adds must have committed by the time they
    // returned.
    EXPECT_EQ(ShellData(File(), peltaID), kSamplePeltaText);
    EXPECT_EQ(ShellData(File(), orvixID), kSampleOrvixText);
}

TEST_F(CorrelationRecordsTest, RecordsReadBackByIdOfTheirKind)
{
    uint32_t peltaID = 0, orvixID = 0;
    ASSERT_TRUE(Add(Kind::Pelta, nullptr, 1, &peltaID));
    ASSERT_TRUE(Add(Kind::Orvix, nullptr, 1, &orvixID));

    auto pelta = Marked<PeltaRecord>();
    ASSERT_TRUE(database.GetPeltaCorrelation(peltaID, &pelta));
    // Writing the read record out again gives the same text, because a number already cut to six
    // digits, such as 0.333333, survives another round unchanged.
    EXPECT_EQ(SerializePeltaData(pelta), kSamplePeltaText);
    EXPECT_EQ(pelta.tail2, 1.25e6);

    auto orvix = Zeroed<OrvixRecord>();
    ASSERT_TRUE(database.GetOrvixCorrelation(orvixID, &orvix));
    EXPECT_EQ(orvix.header1, 1.23457);
    EXPECT_EQ(orvix.header4, 2.0);  // read back as an integer
    // Exact comparison works here: the stored text has eight decimals, and parsing it gives the
    // same double as this literal.
    EXPECT_EQ(orvix.groupSet[3][5], 0.33333333);
    // The first 30 characters of the sample text are the tag and the six fields up to "0|". They
    // are spelled out again because 2.75 has become 2; from "0.50000000|" on, the text is
    // unchanged.
    EXPECT_EQ(SerializeOrvixData(orvix),
              "Orvix|1.23457|-2|7|2|250|0|" + kSampleOrvixText.substr(30));

    // Each kind's read refuses the other kind's row and leaves its record.
    const auto peltaBefore = pelta;
    const auto orvixBefore = orvix;
    EXPECT_FALSE(database.GetPeltaCorrelation(orvixID, &pelta));
    EXPECT_FALSE(database.GetOrvixCorrelation(peltaID, &orvix));
    EXPECT_TRUE(SameBytes(pelta, peltaBefore));
    EXPECT_TRUE(SameBytes(orvix, orvixBefore));
}

TEST_F(CorrelationRecordsTest, MissingRowIsSuccessForPeltaAndFailureForOrvix)
{
    auto pelta = Marked<PeltaRecord>();
    const auto peltaBefore = pelta;
    auto orvix = SampleOrvix();
    // A missing row is not reported on the console by either read, whatever the result.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(database.GetPeltaCorrelation(42, &pelta));
    // With no row to read, the Pelta result does not depend on having a record to fill.
    EXPECT_TRUE(database.GetPeltaCorrelation(42, nullptr));
    EXPECT_FALSE(database.GetOrvixCorrelation(42, &orvix));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(SameBytes(pelta, peltaBefore));
    EXPECT_EQ(SerializeOrvixData(orvix), SerializeOrvixData(SampleOrvix()));

    // An existing row with a null record: true for Pelta, false for Orvix.
    uint32_t orvixID = 0;
    ASSERT_TRUE(Add(Kind::Orvix, nullptr, 1, &orvixID));
    // The row is an Orvix one, which a Pelta read with a record refuses; with a null record the
    // result is true all the same.
    EXPECT_TRUE(database.GetPeltaCorrelation(orvixID, nullptr));
    EXPECT_FALSE(database.GetOrvixCorrelation(orvixID, nullptr));
}

struct StoredCase {
    const char* id;
    std::string data;  // SQL value of the data column
    // Expected result of the Pelta read alone; the Orvix read must fail in each case.
    bool peltaReads;

    friend void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.id; }
};

// A data text of `count` fields: 1, then zeros, then 176.
std::string Fields(int count) { return "'1|" + Repeat("0|", count - 2) + "176'"; }

class StoredTextTest : public CorrelationRecordsTest,
                       public testing::WithParamInterface<StoredCase> {};

// Rows written by another program: the Pelta read tests the number of fields
// only; none of these has the Orvix tag.
TEST_P(StoredTextTest, ReadsByFieldCountAndTag)
{
    // The values go in by column position: id 9, no date, the six identifiers, revision 0, then
    // data. The case's data is pasted in as SQL, so a text must bring its own quotes, while NULL
    // stays bare.
    look.Exec("INSERT INTO correlation VALUES(9,NULL,1,'',2,'','','',0," + GetParam().data + ");");
    auto pelta = Marked<PeltaRecord>();
    const auto before = pelta;
    ASSERT_EQ(database.GetPeltaCorrelation(9, &pelta), GetParam().peltaReads);
    if (GetParam().peltaReads) {
        EXPECT_EQ(pelta.scalar1, 1.0);
        // The 176th field lands in tail2. The two fields after it are absent from this text, and
        // the read sets their members to zero instead of leaving the marked content.
        EXPECT_EQ(pelta.tail2, 176.0);
        EXPECT_EQ(pelta.extraValue, 0.0);
        EXPECT_EQ(pelta.extraWord, 0);
    } else {
        EXPECT_TRUE(SameBytes(pelta, before));
    }
    auto orvix = Zeroed<OrvixRecord>();
    EXPECT_FALSE(database.GetOrvixCorrelation(9, &orvix));
}

// The limit lies between the last two cases: 175 fields are refused and 176 are enough, although a
// Pelta add writes 178.
INSTANTIATE_TEST_SUITE_P(Cases, StoredTextTest,
                         testing::Values(StoredCase{"null", "NULL", false},
                                         StoredCase{"empty", "''", false},
                                         StoredCase{"f175", Fields(175), false},
                                         StoredCase{"f176", Fields(176), true}),
                         CaseName());

// ---- Date rules of the two adds ----

constexpr Pelta_Date kDate{2026, 3, 7, 9, 5};

// The second add of a record of kind: accepted, it adds a row that the
// pointer row names; refused, it adds none and leaves the id. Nothing
// visible is printed either way.
class DateRuleTest : public CorrelationRecordsTest {
protected:
    // Needs an earlier add with the same key, since the accepted branch expects the pointer table
    // to name the new row.
    void ExpectSecondAdd(Kind kind, const Pelta_Date* date, uint16_t rev, bool accepts)
    {
        const std::size_t rows = RowCount();
        // A preset value that no add here hands out, so a refused add that still wrote the id
        // would be noticed.
        uint32_t id = 77;
        testing::internal::CaptureStdout();
        EXPECT_EQ(Add(kind, date, rev, &id), accepts);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        if (accepts) {
            EXPECT_EQ(RowCount(), rows + 1);
            // Yields one row holding 1 when the returned id is both the newest row and the one the
            // pointer row names.
            EXPECT_EQ(Select("SELECT max(id) = " + std::to_string(id) +
                             " AND max(id) = (SELECT correlationID FROM correlation_latest) "
                             "FROM correlation;"),
                      (Rows{{"1"}}));
        } else {
            EXPECT_EQ(RowCount(), rows);
            EXPECT_EQ(id, 77u);
        }
    }
};

std::string KindName(Kind kind) { return kind == Kind::Pelta ? "_pelta" : "_orvix"; }

class MinuteRuleTest : public DateRuleTest,
                       public testing::WithParamInterface<std::tuple<MinuteCase, Kind>> {};

TEST_P(MinuteRuleTest, SecondAddMustFallInALaterMinute)
{
    const auto& [c, kind] = GetParam();
    // The first dated add goes into an empty database, where no pointer row exists to compare
    // with, so it is accepted whatever its date.
    ASSERT_TRUE(Add(kind, &c.latest));
    ExpectSecondAdd(kind, &c.next, 1, c.later);
}

INSTANTIATE_TEST_SUITE_P(Cases, MinuteRuleTest,
                         testing::Combine(testing::ValuesIn(kMinuteCases),
                                          testing::Values(Kind::Pelta, Kind::Orvix)),
                         [](const testing::TestParamInfo<std::tuple<MinuteCase, Kind>>& param) {
                             // The kind is part of the name because each minute case runs once per
                             // kind, and test names within a suite must differ.
                             return std::get<0>(param.param).id +
                                    KindName(std::get<1>(param.param));
                         });

// One first add and one second add, with a separate expected result for each kind.
struct DateCase {
    const char* id;
    uint16_t firstRev;
    const Pelta_Date* first;  // null: undated
    bool deleteFirst;         // the pointer row then names a missing row
    uint16_t secondRev;
    Pelta_Date second;
    // When false, second is ignored and a null date is passed.
    bool secondDated;
    bool peltaAccepts;
    bool orvixAccepts;

    friend void PrintTo(const DateCase& c, std::ostream* os) { *os << c.id; }
};

class OtherDateRuleTest : public DateRuleTest,
                          public testing::WithParamInterface<std::tuple<DateCase, Kind>> {};

// An undated first add is stored with the current time, so a second add dated 2000 is refused; the
// same date passes under revision 2, which has no pointer row. With the first row deleted, the
// second add repeats kDate: Pelta accepts it and Orvix does not.
TEST_P(OtherDateRuleTest, SecondAdd)
{
    const auto& [c, kind] = GetParam();
    ASSERT_TRUE(Add(kind, c.first, c.firstRev));
    // Removes the record but leaves correlation_latest alone, so its pointer row names an id that
    // no longer exists.
    if (c.deleteFirst)
        look.Exec("DELETE FROM correlation;");
    ExpectSecondAdd(kind, c.secondDated ? &c.second : nullptr, c.secondRev,
                    kind == Kind::Pelta ? c.peltaAccepts : c.orvixAccepts);
}

// The adds differ in one case only: a pointer row naming a missing row.
INSTANTIATE_TEST_SUITE_P(
    Cases, OtherDateRuleTest,
    testing::Combine(
        testing::Values(
            DateCase{"undated_after_later", 1, &kDate, false, 1, {}, false, true, true},
            DateCase{"first_undated", 1, nullptr, false, 1, {2000, 1, 1, 0, 0}, true, false, false},
            DateCase{"other_revision", 1, &kDate, false, 2, {2000, 1, 1, 0, 0}, true, true, true},
            DateCase{"latest_row_missing", 1, &kDate, true, 1, kDate, true, true, false}),
        testing::Values(Kind::Pelta, Kind::Orvix)),
    [](const testing::TestParamInfo<std::tuple<DateCase, Kind>>& param) {
        return std::get<0>(param.param).id + KindName(std::get<1>(param.param));
    });

// A failure after the insert leaves nothing behind and writes no id.
TEST_F(CorrelationRecordsTest, FailedPeltaAddLeavesNothingBehind)
{
    // Makes the pointer row, so that the next add has to update it and thereby sets off the
    // trigger.
    ASSERT_TRUE(Add(Kind::Pelta, &kDate));
    const Rows correlation = Select("SELECT * FROM correlation;");
    const Rows latest = Select("SELECT * FROM correlation_latest;");
    // RAISE(ABORT) undoes just the statement that failed and keeps the transaction open, so the
    // row inserted before it disappears only if the add rolls back.
    look.Exec(
        "CREATE TRIGGER fault BEFORE UPDATE ON correlation_latest BEGIN "
        "SELECT RAISE(ABORT, 'injected'); END;");

    uint32_t id = 77;
    // One minute after kDate, which passes the date rule. An add refused by date would print
    // nothing and not reach the trigger.
    const Pelta_Date later{2026, 3, 7, 9, 6};
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Add(Kind::Pelta, &later, 1, &id));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "injected");
    EXPECT_EQ(id, 77u);
    EXPECT_EQ(Select("SELECT * FROM correlation;"), correlation);
    EXPECT_EQ(Select("SELECT * FROM correlation_latest;"), latest);
}

TEST(CorrelationRecords, ClosedDatabasePrintsItsMessage)
{
    TempFolder folder;
    // SQLite does not create folders, so opening a file below the absent folder fails and the
    // object stays without a database.
    CorrelationDatabase database(folder.File("missing/qvcorrelation_data"));
    uint32_t id = 77;
    auto pelta = Zeroed<PeltaRecord>();
    auto orvix = Zeroed<OrvixRecord>();
    testing::internal::CaptureStdout();
    const CorrelationKey key{QVDeviceID(1), "", QVDeviceID(2), "", "", ""};
    EXPECT_FALSE(database.AddPeltaCorrelation(key, 0, pelta, &kDate, &id));
    EXPECT_FALSE(database.GetPeltaCorrelation(1, &pelta));
    EXPECT_FALSE(database.GetOrvixCorrelation(1, &orvix));
    // Each of the three calls prints the message once, with no newline or separator between them.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "data base is not opened.data base is not opened.data base is not opened.");
    EXPECT_EQ(id, 77u);
}

}  // namespace
