/*
 * Checks the row level of CorrelationDatabase: how dates are written and read, what an add stores,
 * and how correlation_latest follows it. An add with a date is compared with the row its pointer
 * row names, then inserts its record and makes or moves the pointer; an undated add skips the
 * comparison. The fixture keeps one key for its adds, so their order within a test matters.
 * Several tests change tables directly or plant a trigger to reach states that adds alone do not
 * produce. The last two tests cover a database that did not open and null arguments to the
 * exports.
 */
#include "store_fixture.h"

#include "case_name.h"
#include "minute_cases.h"

#include <string>

namespace {

// Start value for date outputs; a field that still matches it after a read was not changed.
constexpr Pelta_Date kUntouched{1999, 9, 9, 9, 9};

// Adds for one set of six identifiers.
class CorrelationRowsTest : public StoreTest {
protected:
    // The data text is stored as given at this level, so it need not be a valid record of either
    // kind.
    bool Add(const Pelta_Date* date, uint16_t rev = 1, uint32_t* id = nullptr,
             const std::string& data = "1|2|3")
    {
        return database.AddCorrelation(TestKey(), rev, data, date, id);
    }

    bool Latest(uint16_t rev, uint32_t* id)
    {
        return database.GetLatestCorrelationID(TestKey(), rev, id);
    }
};

// ---- Dates ----

struct FormatCase {
    const char* id;
    Pelta_Date date;
    const char* text;

    friend void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.id; }
};

class FormatDateTest : public testing::TestWithParam<FormatCase> {};

// The widths are minimums, four digits for the year and two for the rest: year 5 becomes 0005,
// while 65535 and 255 are written in full. Values are not checked against the calendar, and the
// seconds are written as 00.
TEST_P(FormatDateTest, PadsEachField)
{
    EXPECT_EQ(CorrelationDatabase::FormatDate(GetParam().date), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatDateTest,
    testing::Values(FormatCase{"example", {2024, 3, 7, 9, 5}, "2024-03-07 09:05:00"},
                    FormatCase{"small_year", {5, 1, 2, 0, 0}, "0005-01-02 00:00:00"},
                    FormatCase{"widest", {65535, 255, 255, 255, 255}, "65535-255-255 255:255:00"}),
    CaseName());

struct RecordDateCase {
    const char* id;
    const char* stored;  // SQL expression of the stored date
    // For '2024-03-07 09:05' the minute stays 9 from kUntouched instead of becoming 5, since the
    // text has no seconds. A date without a time changes no field at all.
    Pelta_Date read;     // kUntouched with the fields that read
    friend void PrintTo(const RecordDateCase& c, std::ostream* os) { *os << c.id; }
};

class GetRecordDateTest : public CorrelationRowsTest,
                          public testing::WithParamInterface<RecordDateCase> {};

// The result tells whether the row exists, not whether its date could be read: a null or
// unreadable date still gives true. SQLite's datetime() returns NULL for an impossible date, so
// the last case stores NULL.
TEST_P(GetRecordDateTest, WritesTheFieldsThatRead)
{
    // Both tables get the same row because the two getters must treat a stored date alike.
    for (const char* table : {"correlation", "emulation"})
        look.Exec(std::string("INSERT INTO ") + table + " (id, date) VALUES (7, " +
                  GetParam().stored + ");");
    Pelta_Date date = kUntouched;
    EXPECT_TRUE(database.GetCorrelationDate(7, &date));
    EXPECT_EQ(date, GetParam().read);
    // Reset, or fields filled by the first getter would hide what the second one leaves out.
    date = kUntouched;
    EXPECT_TRUE(database.GetEmulationDate(7, &date));
    EXPECT_EQ(date, GetParam().read);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GetRecordDateTest,
    testing::Values(RecordDateCase{"full", "'2024-03-07 09:05:37'", {2024, 3, 7, 9, 5}},
                    RecordDateCase{"null", "NULL", kUntouched},
                    RecordDateCase{"date_only", "'2024-03-07'", kUntouched},
                    RecordDateCase{"hour_minute", "'2024-03-07 09:05'", {2024, 3, 7, 9, 9}},
                    RecordDateCase{"not_a_date", "'soon or later'", kUntouched},
                    RecordDateCase{"datetime_rejected", "datetime('2024-13-45 99:99:00')",
                                   kUntouched}),
    CaseName());

TEST_F(CorrelationRowsTest, GetRecordDateOfAMissingRowFails)
{
    Pelta_Date date = kUntouched;
    EXPECT_FALSE(database.GetCorrelationDate(1, &date));
    EXPECT_FALSE(database.GetEmulationDate(1, &date));
    EXPECT_EQ(date, kUntouched);
}

// ---- Adds and their pointer rows ----

TEST_F(CorrelationRowsTest, AddStoresTheRowAndPointsAtIt)
{
    const Pelta_Date date{2024, 3, 7, 9, 5};
    uint32_t id = 0;
    // The quote in the data and in the serial S'1 must come back unchanged, which would fail if
    // either were pasted into the SQL unescaped.
    ASSERT_TRUE(Add(&date, 3, &id, "a'b|c"));
    EXPECT_EQ(id, 1u);
    EXPECT_EQ(Select("SELECT id, date, sensorID, sensorSerial, referenceSensorID, "
                     "referenceSensorSerial, monitorProduct, monitorSerial, rev, data, "
                     "typeof(rev) FROM correlation;"),
              (Rows{{"1", "2024-03-07 09:05:00", "5", "S'1", "-1", "R1", "Monitor", "M1", "3",
                     "a'b|c", "integer"}}));
    // The columns are the pointer row's own id, the six identifiers, the revision and the id of
    // the record it names.
    EXPECT_EQ(Select("SELECT * FROM correlation_latest;"),
              (Rows{{"1", "5", "S'1", "-1", "R1", "Monitor", "M1", "3", "1"}}));

    uint32_t latest = 0;
    EXPECT_TRUE(Latest(3, &latest));
    EXPECT_EQ(latest, 1u);
    // A null id turns the look-up into a plain test for existence.
    EXPECT_TRUE(Latest(3, nullptr));
    Pelta_Date read{};
    EXPECT_TRUE(database.GetCorrelationDate(id, &read));
    EXPECT_EQ(read, date);
}

TEST_F(CorrelationRowsTest, UndatedAddStoresTheCurrentUtcTime)
{
    ASSERT_TRUE(Add(nullptr));
    // Both sides are seconds in UTC, so a local time stored by mistake would be off by the zone's
    // offset. The minute of slack allows for a slow run.
    EXPECT_EQ(Select("SELECT abs(strftime('%s', 'now') - strftime('%s', date)) < 60 FROM "
                     "correlation;"),
              (Rows{{"1"}}));
}

// The update of an existing pointer row goes by the six identifiers without the revision, whereas
// the look-up does include it. After adds for revisions 1 and 2, asking for 1 therefore returns
// the record of revision 2, and asking for 2 finds nothing.
TEST_F(CorrelationRowsTest, PointerRowKeepsTheFirstRevisionAndNamesTheLastAdd)
{
    uint32_t first = 0, second = 0;
    ASSERT_TRUE(Add(nullptr, 1, &first));
    ASSERT_TRUE(Add(nullptr, 2, &second));
    EXPECT_EQ(Select("SELECT rev, correlationID FROM correlation_latest;"),
              (Rows{{"1", std::to_string(second)}}));

    uint32_t latest = 77;
    EXPECT_FALSE(Latest(2, &latest));
    EXPECT_EQ(latest, 77u);
    EXPECT_TRUE(Latest(1, &latest));
    EXPECT_EQ(latest, second);

    // Revision 2 has no pointer row of its own, so its dates are not tested.
    const Pelta_Date early{1990, 1, 1, 0, 0};
    EXPECT_TRUE(Add(&early, 2));
}

TEST_F(CorrelationRowsTest, OtherIdentifiersGetTheirOwnPointerRow)
{
    ASSERT_TRUE(Add(nullptr));
    CorrelationKey lowerCase = TestKey();
    // Differs from the test key in letter case alone, so this fails if serials are compared
    // without regard to case.
    lowerCase.sensorSerial = "s'1";
    ASSERT_TRUE(database.AddCorrelation(lowerCase, 1, "", nullptr, nullptr));
    EXPECT_EQ(Select("SELECT sensorSerial, correlationID FROM correlation_latest;"),
              (Rows{{"S'1", "1"}, {"s'1", "2"}}));
}

class DateRuleTest : public CorrelationRowsTest, public testing::WithParamInterface<MinuteCase> {};

TEST_P(DateRuleTest, DatedAddMustFallInALaterMinute)
{
    ASSERT_TRUE(Add(&GetParam().latest));

    uint32_t id = 77;
    testing::internal::CaptureStdout();
    // The result is kept until the capture has ended, so that a failed check cannot print into the
    // captured output.
    const bool added = Add(&GetParam().next, 1, &id);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(added, GetParam().later);
    // The first add took id 1, so an accepted second one gets 2; a refused one must leave the
    // preset 77.
    EXPECT_EQ(id, added ? 2u : 77u);
    EXPECT_EQ(Select("SELECT count(*) FROM correlation;"), (Rows{{added ? "2" : "1"}}));
    EXPECT_EQ(Select("SELECT correlationID FROM correlation_latest;"), (Rows{{added ? "2" : "1"}}));
}

INSTANTIATE_TEST_SUITE_P(Cases, DateRuleTest, testing::ValuesIn(kMinuteCases), CaseName());

// The current time lies before the year 2999, so the pointer moves to a record with an earlier
// date.
TEST_F(CorrelationRowsTest, UndatedAddIsNeverRefusedAndRePoints)
{
    const Pelta_Date future{2999, 1, 1, 0, 0};
    ASSERT_TRUE(Add(&future));
    uint32_t id = 0;
    EXPECT_TRUE(Add(nullptr, 1, &id));
    EXPECT_EQ(id, 2u);
    EXPECT_EQ(Select("SELECT correlationID FROM correlation_latest;"), (Rows{{"2"}}));
}

TEST_F(CorrelationRowsTest, PointerToAMissingRowRefusesDatedAddsOnly)
{
    ASSERT_TRUE(Add(nullptr));
    // No row has id 99, so the pointer row exists but there is no date to compare with.
    look.Exec("UPDATE correlation_latest SET correlationID = 99;");
    const Pelta_Date date{2024, 3, 7, 10, 30};
    EXPECT_FALSE(database.IsNewerThanLatestCorrelation(TestKey(), 1, &date));
    EXPECT_FALSE(Add(&date));
    uint32_t id = 0;
    // The undated add also repairs the pointer: afterwards it names an existing row again.
    EXPECT_TRUE(Add(nullptr, 1, &id));
    EXPECT_EQ(Select("SELECT correlationID FROM correlation_latest;"),
              (Rows{{std::to_string(id)}}));
}

TEST_F(CorrelationRowsTest, LatestRowWithANullDateComparesAsTheZeroDate)
{
    ASSERT_TRUE(Add(nullptr));
    look.Exec("UPDATE correlation SET date = NULL;");
    // The smallest step above the all-zero date, by one minute, and already enough to be accepted.
    const Pelta_Date date{0, 0, 0, 0, 1};
    EXPECT_TRUE(Add(&date));
}

// A trigger makes one statement of the add fail; the add must leave nothing.
struct FaultCase {
    const char* id;
    // Decides which statement the add runs on the pointer table: an update when the row exists, an
    // insert when it does not.
    bool pointerRowExists;  // whether an earlier add made the pointer row
    const char* trigger;
    friend void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.id; }
};

class AddFaultTest : public CorrelationRowsTest, public testing::WithParamInterface<FaultCase> {};

// The add is undated, so the date rule cannot refuse it and the trigger is what makes it fail. In
// the two pointer cases the record is already inserted by then and has to be rolled back.
TEST_P(AddFaultTest, FailedAddLeavesNothingBehind)
{
    if (GetParam().pointerRowExists) {
        ASSERT_TRUE(Add(nullptr));
    }
    // Taken after the optional first add, so the comparison covers both an empty and a filled
    // database.
    const Rows correlation = Select("SELECT * FROM correlation;");
    const Rows latest = Select("SELECT * FROM correlation_latest;");
    look.Exec(GetParam().trigger);

    uint32_t id = 77;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Add(nullptr, 1, &id));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "injected");
    EXPECT_EQ(id, 77u);
    EXPECT_EQ(Select("SELECT * FROM correlation;"), correlation);
    EXPECT_EQ(Select("SELECT * FROM correlation_latest;"), latest);

    // The transaction is over: the next add, without the fault, succeeds.
    look.Exec("DROP TRIGGER fault;");
    // A transaction left open by the failed add would make this one fail, as SQLite does not nest
    // BEGIN.
    EXPECT_TRUE(Add(nullptr, 1, &id));
    EXPECT_EQ(Select("SELECT (SELECT max(id) FROM correlation) = correlationID "
                     "FROM correlation_latest;"),
              (Rows{{"1"}}));
}

// Each trigger is called fault, which lets the test drop it without knowing the case.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddFaultTest,
    testing::Values(FaultCase{"pointer_update", true,
                              "CREATE TRIGGER fault BEFORE UPDATE ON correlation_latest BEGIN "
                              "SELECT RAISE(ABORT, 'injected'); END;"},
                    FaultCase{"pointer_insert", false,
                              "CREATE TRIGGER fault BEFORE INSERT ON correlation_latest BEGIN "
                              "SELECT RAISE(ABORT, 'injected'); END;"},
                    FaultCase{"row_insert", true,
                              "CREATE TRIGGER fault BEFORE INSERT ON correlation BEGIN "
                              "SELECT RAISE(ABORT, 'injected'); END;"}),
    CaseName());

TEST(CorrelationDatabase, ClosedDatabaseFailsEveryOperation)
{
    TempFolder folder;
    CorrelationDatabase database(folder.File("missing/qvcorrelation_data"));
    uint32_t id = 77;
    Pelta_Date date = kUntouched;
    const CorrelationKey key{QVDeviceID(1), "", QVDeviceID(2), "", "", ""};
    EXPECT_FALSE(database.GetLatestCorrelationID(key, 0, &id));
    EXPECT_FALSE(database.GetCorrelationDate(1, &date));
    // The capture starts after the two reads, so this test fixes the message of the add alone.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(database.AddCorrelation(key, 0, "", &date, &id));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "data base is not opened.");
    EXPECT_EQ(id, 77u);
    EXPECT_EQ(date, kUntouched);
}

// Null pointers are refused by the export frame, before the database is
// touched.
TEST(CorrelationExports, NullRequiredPointersFailAndWriteNothing)
{
    uint32_t id = 77;
    const char* serials[4] = {"S", "R", "P", "M"};
    for (int i = 0; i < 4; ++i) {
        // A fresh copy each round, so exactly one of the four texts is null: with i = 1 it is the
        // reference serial.
        const char* t[4] = {serials[0], serials[1], serials[2], serials[3]};
        t[i] = nullptr;
        EXPECT_EQ(
            QVGetLatestCorrelationID(QVDeviceID(1), t[0], QVDeviceID(2), t[1], t[2], t[3], 0, &id),
            QVErrorFailed);
    }
    EXPECT_EQ(id, 77u);
    EXPECT_EQ(QVGetCorrelationDataDate(1, nullptr), QVErrorFailed);
}

}  // namespace
