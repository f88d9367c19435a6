/*
 * Tests how matrix rows are stored, dated, pointed at and listed by CorrelationDatabase. An
 * accepted add inserts a row into `emulation` and aims one row of `emulation_latest` at it;
 * look-ups of the latest id and the enumeration go through that pointer row. The tests add through
 * MatrixTest, then check the result with the database's own reads or with plain SQL. Outputs are
 * preset to marks such as 77, so a call that should write nothing can be caught writing. Refusals
 * are told from silent failures by capturing stdout.
 */
#include "store_fixture.h"

#include "case_name.h"
#include "minute_cases.h"
#include "process.h"
#include "record_bytes.h"

#include <string>

namespace {

// Chosen for storage as text with eight decimals: 2/3 becomes 0.66666667, 0.123456789 becomes
// 0.12345679, and -1e-9 becomes -0.00000000, which kRounded gives as 0.
constexpr double kMatrix[9] = {1234.5, 2.0 / 3.0, -1e-9, 0.123456789, 1, 0, -2, 1.0 / 3.0, 9};
constexpr double kRounded[9] = {1234.5, 0.66666667, 0, 0.12345679, 1, 0, -2, 0.33333333, 9};

// The identifiers of a matrix row and its revision: the five values of its
// pointer row, and the serials that take no part in it.
struct Key {
    // The quote in R'1 makes every add with the default key prove that text values are escaped on
    // their way into SQL.
    CorrelationKey identifiers{QVDeviceID(5), "S1", QVDeviceID(1), "R'1", "Monitor", "M1"};
    uint16_t rev = 1;

    CorrelationMatrixKey Pointer() const { return CorrelationMatrixKey::Of(identifiers, rev); }
};

// Every add made through this fixture stores kMatrix, so tests differ only in key, date, dueState
// and correlationID. A null date makes an undated add.
class MatrixTest : public StoreTest {
protected:
    bool Add(const Pelta_Date* date, uint32_t* id = nullptr, const Key& k = Key(),
             uint32_t dueState = 0, uint32_t correlationID = 42)
    {
        return database.AddCorrelationMatrix(k.identifiers, k.rev, dueState, correlationID, kMatrix,
                                             date, id);
    }

    // Adds and returns what the add printed; a refused or failed add prints
    // its message.
    std::string AddPrinting(const Pelta_Date* date, uint32_t* id, const Key& k = Key())
    {
        testing::internal::CaptureStdout();
        const bool added = Add(date, id, k);
        std::string printed = testing::internal::GetCapturedStdout();
        // Ties the result to the output: success must be silent and failure must print. Callers
        // therefore need to compare only the returned text.
        EXPECT_EQ(added, printed.empty()) << printed;
        return printed;
    }

    bool Latest(const Key& k, uint32_t* id)
    {
        return database.GetLatestCorrelationMatrixID(k.Pointer(), id);
    }

    int64_t Count(const char* table)
    {
        // count(*) without grouping yields one row even for an empty table, so [0][0] exists. The
        // table name is pasted in unescaped, so pass literals.
        return std::stoll(Select(std::string("SELECT count(*) FROM ") + table)[0][0]);
    }
};

TEST_F(MatrixTest, UndatedAddReadsBackAtEightDecimals)
{
    // The add takes its date from the clock, and the minute may turn during it. Reading the clock
    // on both sides leaves two acceptable answers, such as 09:05 and 09:06.
    const Pelta_Date before = UtcMinuteNow();
    uint32_t id = 0;
    ASSERT_TRUE(Add(nullptr, &id, Key(), 0, 0xFFFFFFFFu));
    const Pelta_Date after = UtcMinuteNow();

    double matrix[9] = {};
    uint32_t correlationID = 0;
    ASSERT_TRUE(database.GetCorrelationMatrix(id, matrix, &correlationID));
    // Element 2 comes back from "-0.00000000"; EXPECT_DOUBLE_EQ treats negative and positive zero
    // as equal.
    for (int i = 0; i < 9; ++i)
        EXPECT_DOUBLE_EQ(matrix[i], kRounded[i]) << "element " << i;
    EXPECT_EQ(correlationID, 0xFFFFFFFFu);

    Pelta_Date date{};
    ASSERT_TRUE(database.GetEmulationDate(id, &date));
    EXPECT_TRUE(date == before || date == after) << CorrelationDatabase::FormatDate(date);
}

TEST_F(MatrixTest, StoredRowHoldsTheSignedBitsAndTheText)
{
    const Pelta_Date date{2024, 3, 7, 9, 5};
    uint32_t id = 0;
    // Both unsigned values have the top bit set and are stored as signed 32-bit numbers:
    // 0xFFFFFFFF as -1 and 0x80000000 as -2147483648. The previous test shows that 0xFFFFFFFF is
    // restored on reading.
    ASSERT_TRUE(Add(&date, &id, Key(), 0xFFFFFFFFu, 0x80000000u));
    EXPECT_EQ(Select("SELECT date, rev, dueState, correlationID, opt, data FROM emulation"),
              (Rows{{"2024-03-07 09:05:00", "1", "-1", "-2147483648", "",
                     "1234.50000000|0.66666667|-0.00000000|0.12345679|1.00000000|0.00000000|"
                     "-2.00000000|0.33333333|9.00000000"}}));
    Pelta_Date back{};
    ASSERT_TRUE(database.GetEmulationDate(id, &back));
    EXPECT_EQ(back, date);
}

// A true result does not prove that the row exists. A caller has to preset the outputs and see
// whether they changed.
TEST_F(MatrixTest, MissingRowIsSuccessAndTouchesNothing)
{
    double matrix[9] = {7, 7, 7, 7, 7, 7, 7, 7, 7};
    uint32_t correlationID = 77;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(database.GetCorrelationMatrix(3, matrix, &correlationID));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(matrix[0], 7);
    EXPECT_EQ(correlationID, 77u);
}

// `reads` is the expected return value and also selects the expected outputs: the stored values
// when true, the preset marks when false.
struct FieldCountCase {
    const char* id;
    const char* data;
    bool reads;

    friend void PrintTo(const FieldCountCase& c, std::ostream* os) { *os << c.id; }
};

class MatrixFieldCountTest : public MatrixTest,
                             public testing::WithParamInterface<FieldCountCase> {};

TEST_P(MatrixFieldCountTest, NineFieldsAtLeast)
{
    const auto& c = GetParam();
    // Written with SQL because an add stores nine fields every time. The row has id 4 and
    // correlationID 12. With eight fields the read returns false, prints nothing and leaves
    // matrix[8] at 7 and correlationID at 77; with ten, the last field is ignored.
    ExecFormat(look, "INSERT INTO emulation VALUES(4,'',5,'S',1,'R','M','N',1,0,12,'','%q');",
               std::string(c.data));
    double matrix[9] = {7, 7, 7, 7, 7, 7, 7, 7, 7};
    uint32_t correlationID = 77;
    testing::internal::CaptureStdout();
    EXPECT_EQ(database.GetCorrelationMatrix(4, matrix, &correlationID), c.reads);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(matrix[8], c.reads ? 9 : 7);
    EXPECT_EQ(correlationID, c.reads ? 12u : 77u);
}

INSTANTIATE_TEST_SUITE_P(Cases, MatrixFieldCountTest,
                         testing::Values(FieldCountCase{"eight", "1|2|3|4|5|6|7|8", false},
                                         FieldCountCase{"nine", "1|2|3|4|5|6|7|8|9", true},
                                         FieldCountCase{"ten", "1|2|3|4|5|6|7|8|9|10", true},
                                         FieldCountCase{"empty", "", false}),
                         CaseName());

TEST_F(MatrixTest, FailedReadPrintsTheMessage)
{
    // Without the table the statement itself fails. That prints SQLite's message, unlike a missing
    // row or a short one, which are both silent.
    Sql("DROP TABLE emulation;");
    double matrix[9] = {};
    testing::internal::CaptureStdout();
    EXPECT_FALSE(database.GetCorrelationMatrix(1, matrix, nullptr));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "no such table: emulation");
}

// ---- The date rule ----

class MatrixDateRuleTest : public MatrixTest, public testing::WithParamInterface<MinuteCase> {};

// The first add meets no pointer row and is accepted whatever its date. The second is accepted
// only if its minute is strictly later; otherwise no row is added, the id keeps its mark and the
// pointer stays on the first row. In the NullLatest cases, 0001-01-01 00:00 is later than the zero
// date and passes, while the zero date is equal to it and is refused.
TEST_P(MatrixDateRuleTest, DatedAddMustFallInALaterMinute)
{
    const auto& c = GetParam();
    uint32_t first = 0;
    ASSERT_TRUE(Add(&c.latest, &first));
    uint32_t id = 77;
    const std::string printed = AddPrinting(&c.next, &id);
    EXPECT_EQ(printed, c.later ? "" : "data is old");
    EXPECT_EQ(Count("emulation"), c.later ? 2 : 1);
    EXPECT_EQ(id, c.later ? first + 1 : 77u);
    uint32_t latest = 0;
    ASSERT_TRUE(Latest(Key(), &latest));
    EXPECT_EQ(latest, c.later ? first + 1 : first);
}

INSTANTIATE_TEST_SUITE_P(Cases, MatrixDateRuleTest, testing::ValuesIn(kMinuteCases), CaseName());

// A latest date stored as NULL (month 13 is refused by datetime()) compares
// as the zero date.
INSTANTIATE_TEST_SUITE_P(
    NullLatest, MatrixDateRuleTest,
    testing::Values(MinuteCase{"any_date", {2024, 13, 7, 9, 5}, {1, 1, 1, 0, 0}, true},
                    MinuteCase{"zero_date", {2024, 13, 7, 9, 5}, {0, 0, 0, 0, 0}, false}),
    CaseName());

TEST_F(MatrixTest, PointerToAMissingRowRefusesDatedAddsOnly)
{
    // The pointer names row 99, but `emulation` is empty, so there is no date to compare with. A
    // dated add is refused in that state; an undated one skips the comparison and re-aims the
    // existing pointer row at the new id.
    Sql("INSERT INTO emulation_latest VALUES(NULL,5,1,'R''1','Monitor',1,99);");
    const Pelta_Date date{2024, 3, 7, 9, 5};
    uint32_t id = 77;
    EXPECT_EQ(AddPrinting(&date, &id), "data is old");
    EXPECT_EQ(id, 77u);
    EXPECT_EQ(Count("emulation"), 0);
    ASSERT_TRUE(Add(nullptr, &id));
    EXPECT_EQ(Select("SELECT emulationID FROM emulation_latest"), (Rows{{std::to_string(id)}}));
}

// "Latest" means added last, not dated last: the undated row replaces one dated 2999.
TEST_F(MatrixTest, UndatedAddIgnoresALaterLatestDate)
{
    const Pelta_Date future{2999, 1, 1, 0, 0};
    ASSERT_TRUE(Add(&future));
    uint32_t id = 0;
    ASSERT_TRUE(Add(nullptr, &id));
    uint32_t latest = 0;
    ASSERT_TRUE(Latest(Key(), &latest));
    EXPECT_EQ(latest, id);
}

// ---- Pointer rows ----

TEST_F(MatrixTest, EachRevisionHasAPointerRowOfItsOwn)
{
    const Pelta_Date date{2024, 3, 7, 9, 5};
    Key rev2;
    rev2.rev = 2;
    uint32_t first = 0, second = 0;
    ASSERT_TRUE(Add(&date, &first));
    ASSERT_TRUE(Add(&date, &second, rev2));  // tested against its own revision only
    EXPECT_EQ(Count("emulation_latest"), 2);
    uint32_t latest = 0;
    ASSERT_TRUE(Latest(Key(), &latest));
    EXPECT_EQ(latest, first);
    ASSERT_TRUE(Latest(rev2, &latest));
    EXPECT_EQ(latest, second);
    EXPECT_TRUE(Latest(rev2, nullptr));
    Key rev3;
    rev3.rev = 3;
    // Revision 3 has no pointer row, so the look-up fails and `latest` keeps the value from the
    // call before. With a null output, as above, the look-up only reports whether the pointer row
    // exists.
    EXPECT_FALSE(Latest(rev3, &latest));
    EXPECT_EQ(latest, second);
    // A dated add for revision 2 in the same minute is refused.
    EXPECT_EQ(AddPrinting(&date, nullptr, rev2), "data is old");
}

TEST_F(MatrixTest, SensorAndMonitorSerialsShareOnePointerRow)
{
    // Each of these keys differs from the default in one serial that Pointer() leaves out, so all
    // three lead to the same pointer row and are held to the same latest date.
    Key otherSensor;
    otherSensor.identifiers.sensorSerial = "S2";
    Key otherMonitor;
    otherMonitor.identifiers.monitorSerial = "M2";
    const Pelta_Date nine{2024, 3, 7, 9, 0}, ten{2024, 3, 7, 10, 0};
    uint32_t first = 0, second = 0;
    ASSERT_TRUE(Add(&ten, &first));
    ASSERT_TRUE(Add(nullptr, &second, otherSensor));
    EXPECT_EQ(Count("emulation_latest"), 1);
    uint32_t latest = 0;
    ASSERT_TRUE(Latest(Key(), &latest));
    EXPECT_EQ(latest, second);
    // The row added last is now, so an add dated 09:00 or 10:00 of 2024 is old
    // for every serial.
    EXPECT_EQ(AddPrinting(&nine, nullptr, otherMonitor), "data is old");
    EXPECT_EQ(AddPrinting(&ten, nullptr, Key()), "data is old");
}

TEST_F(MatrixTest, FailedPointerUpdateLeavesNothingBehind)
{
    uint32_t first = 0;
    // This add creates the pointer row. Without it the next add would have no row to update, and
    // the BEFORE UPDATE trigger would not fire.
    ASSERT_TRUE(Add(nullptr, &first));
    Sql("CREATE TRIGGER refuse BEFORE UPDATE ON emulation_latest "
        "BEGIN SELECT RAISE(ABORT, 'pointer refused'); END;");
    uint32_t id = 77;
    EXPECT_EQ(AddPrinting(nullptr, &id), "pointer refused");
    EXPECT_EQ(id, 77u);
    // The trigger stops the pointer update, yet the count is still 1, so the matrix row of the
    // failed add must not survive on its own.
    EXPECT_EQ(Count("emulation"), 1);
    uint32_t latest = 0;
    ASSERT_TRUE(Latest(Key(), &latest));
    EXPECT_EQ(latest, first);
}

TEST_F(MatrixTest, ConcurrentAddsFromTwoProcessesKeepOnePointerRow)
{
    constexpr int kAddsPerProcess = 20;
    pid_t children[2];
    for (pid_t& child : children) {
        child = StartChild([&] {
            // Each child opens its own connection, since an SQLite connection must not be carried
            // across a fork. The child exits with 0 only if all 20 of its adds succeed, so an add
            // lost to the other process's lock fails the test.
            CorrelationDatabase own(File());
            int added = 0;
            for (int i = 0; i < kAddsPerProcess; ++i)
                added += own.AddCorrelationMatrix(Key().identifiers, 1, 0, 42, kMatrix, nullptr,
                                                  nullptr);
            return added == kAddsPerProcess ? 0 : 1;
        });
        ASSERT_NE(child, -1);
    }
    for (pid_t child : children)
        EXPECT_EQ(WaitForExit(child), 0);
    EXPECT_EQ(Count("emulation"), 2 * kAddsPerProcess);
    // One pointer row must remain, aimed at the highest id. If inserting a row and moving the
    // pointer could interleave between processes, the pointer might end on an older row.
    EXPECT_EQ(Select("SELECT count(*), max(emulationID) = (SELECT max(id) FROM emulation) "
                     "FROM emulation_latest"),
              (Rows{{"1", "1"}}));
}

// ---- Info, enumeration ----

using Info = QVCorrelationMatrixInfo;

TEST_F(MatrixTest, InfoOfAMatrixRow)
{
    Key k;
    // Boundary values for the numeric fields: a negative id, an id with the top bit set and the
    // largest 16-bit revision must come back unchanged.
    k.identifiers.sensorID = QVDeviceID(-3);
    k.identifiers.referenceSensorID = static_cast<QVDeviceID>(0x80000001u);
    k.rev = 65535;
    uint32_t id = 0;
    ASSERT_TRUE(Add(nullptr, &id, k));
    Info info = Marked<Info>();
    ASSERT_TRUE(database.GetCorrelationMatrixInfo(id, &info));
    EXPECT_EQ(info.sensorID, -3);
    EXPECT_EQ(static_cast<uint32_t>(info.referenceSensorID), 0x80000001u);
    EXPECT_STREQ(info.referenceSensorSerial, "R'1");
    EXPECT_STREQ(info.monitorProduct, "Monitor");
    EXPECT_EQ(info.rev, 65535);
    EXPECT_TRUE(database.GetCorrelationMatrixInfo(id, nullptr));

    Info untouched = Marked<Info>();
    EXPECT_FALSE(database.GetCorrelationMatrixInfo(id + 1, &untouched));
    EXPECT_FALSE(database.GetCorrelationMatrixInfo(id + 1, nullptr));
    EXPECT_TRUE(SameBytes(untouched, Marked<Info>()));
}

// `length` is the size of the reference serial to store. The field holds 33 bytes, so 32
// characters still leave room for a terminator, while 33 and 40 do not.
struct MatrixTextEdgeCase {
    const char* id;
    std::size_t length;

    friend void PrintTo(const MatrixTextEdgeCase& c, std::ostream* os) { *os << c.id; }
};

class MatrixInfoTextTest : public MatrixTest,
                           public testing::WithParamInterface<MatrixTextEdgeCase> {};

TEST_P(MatrixInfoTextTest, SerialIsCutToItsFieldAndTheProductFollowsIntact)
{
    Key k;
    std::string& serial = k.identifiers.referenceSensorSerial;
    serial.clear();
    for (std::size_t i = 0; i < GetParam().length; ++i)
        serial += static_cast<char>('a' + i % 26);
    ASSERT_TRUE(Add(nullptr, nullptr, k));
    Info info = Marked<Info>();
    ASSERT_TRUE(database.EnumCorrelationMatrixInfo(QVDeviceID(5), "Monitor", 1, 0, &info, nullptr));
    // Padding with 33 zeros before cutting gives the exact field contents. Length 5 gives 5
    // letters and 28 zeros; length 40 gives the first 33 letters and no terminator, so the field
    // is compared by size and not as a C string.
    const std::string expected = (serial + std::string(33, '\0')).substr(0, 33);
    EXPECT_EQ(std::string(info.referenceSensorSerial, 33), expected);
    EXPECT_EQ(std::string(info.monitorProduct, 33), "Monitor" + std::string(26, '\0'));
    EXPECT_EQ(info.rev, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, MatrixInfoTextTest,
                         testing::Values(MatrixTextEdgeCase{"five", 5},
                                         MatrixTextEdgeCase{"thirty_two", 32},
                                         MatrixTextEdgeCase{"thirty_three", 33},
                                         MatrixTextEdgeCase{"forty", 40}),
                         CaseName());

TEST_F(MatrixTest, EnumerationInCreationOrderUntilTheCount)
{
    Key a, b, c;
    a.identifiers.referenceSensorSerial = "A";
    b.identifiers.referenceSensorSerial = "B";
    c.identifiers.referenceSensorSerial = "C";
    // These two keys differ from `a` only in revision or product. They get pointer rows of their
    // own, which the enumeration for "Monitor" revision 1 must skip.
    Key otherRev = a;
    otherRev.rev = 2;
    Key otherProduct = a;
    otherProduct.identifiers.monitorProduct = "Other";
    for (const Key* k : {&a, &b, &c, &otherRev, &otherProduct})
        ASSERT_TRUE(Add(nullptr, nullptr, *k));
    uint32_t newest = 0;
    ASSERT_TRUE(Add(nullptr, &newest, a));  // re-points the first row

    std::string order;
    QVCorrelationMatrixInfo info{};
    uint32_t emulationID = 0;
    uint32_t index = 0;
    // The call returns false at index 3, which ends the loop. Adding `a` again changed the id its
    // row gives but not its place, so the order is still ABC.
    for (; database.EnumCorrelationMatrixInfo(QVDeviceID(5), "Monitor", 1, index, &info,
                                              &emulationID);
         ++index) {
        order += info.referenceSensorSerial;
        if (index == 0) {
            EXPECT_EQ(emulationID, newest);
        }
    }
    EXPECT_EQ(order, "ABC");

    EXPECT_TRUE(
        database.EnumCorrelationMatrixInfo(QVDeviceID(5), "Monitor", 1, 2, nullptr, nullptr));
    Info untouched = Marked<Info>();
    emulationID = 77;
    EXPECT_FALSE(database.EnumCorrelationMatrixInfo(QVDeviceID(5), "Monitor", 1, 3, &untouched,
                                                    &emulationID));
    EXPECT_FALSE(database.EnumCorrelationMatrixInfo(QVDeviceID(6), "Monitor", 1, 0, &untouched,
                                                    &emulationID));
    // As a signed 32-bit number this index would be negative; it must count as past the end and
    // not wrap round to a real row.
    EXPECT_FALSE(database.EnumCorrelationMatrixInfo(QVDeviceID(5), "Monitor", 1, 0x80000000u,
                                                    &untouched, &emulationID));
    EXPECT_TRUE(SameBytes(untouched, Marked<Info>()));
    EXPECT_EQ(emulationID, 77u);
}

}  // namespace

namespace {

// Without a connection the add and the read print their message; the info
// reads, the enumeration, the latest id and the date print nothing. None
// writes anything.
TEST(MatrixClosedDatabase, FailsAndPrintsOnlyForTheAddAndTheRead)
{
    TempFolder folder;
    // SQLite can create a database file but not the folder above it, so the open fails and the
    // object stays without a connection.
    CorrelationDatabase database(folder.File("missing/qvcorrelation_data"));
    uint32_t id = 77, correlationID = 77;
    double matrix[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    Info info = Marked<Info>();
    const Info before = info;
    Pelta_Date date{1, 2, 3, 4, 5};

    testing::internal::CaptureStdout();
    const CorrelationKey key{QVDeviceID(5), "S", QVDeviceID(1), "R", "M", "N"};
    EXPECT_FALSE(database.AddCorrelationMatrix(key, 1, 0, 0, kMatrix, nullptr, &id));
    EXPECT_FALSE(database.GetCorrelationMatrix(1, matrix, &correlationID));
    // The message appears twice with nothing between, once for the add and once for the read,
    // because it is printed without a line break.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "data base is not opened.data base is not opened.");

    testing::internal::CaptureStdout();
    EXPECT_FALSE(database.EnumCorrelationMatrixInfo(QVDeviceID(5), "M", 1, 0, &info, &id));
    EXPECT_FALSE(database.GetCorrelationMatrixInfo(1, &info));
    EXPECT_FALSE(database.GetLatestCorrelationMatrixID(CorrelationMatrixKey::Of(key, 1), &id));
    EXPECT_FALSE(database.GetEmulationDate(1, &date));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    EXPECT_EQ(id, 77u);
    EXPECT_EQ(correlationID, 77u);
    EXPECT_EQ(matrix[8], 9.0);
    EXPECT_TRUE(SameBytes(info, before));
    EXPECT_EQ(CorrelationDatabase::FormatDate(date), "0001-02-03 04:05:00");
}

}  // namespace
