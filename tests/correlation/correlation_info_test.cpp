/*
 * Checks what a QVCorrelationInfo holds after a stored row is read back, by id or by position
 * among the entries of one sensor, and that nothing is written when there is nothing to read.
 * InfoTest::Add stores a row and returns its id; the tests read it through GetCorrelationInfo or
 * EnumCorrelationInfo. Records start out filled by Marked, so that SameBytes can tell written
 * bytes from untouched ones. The parameterised test repeats this for serials shorter than, as long
 * as and longer than their fields.
 */
#include "store_fixture.h"

#include "case_name.h"
#include "record_bytes.h"

#include <cstddef>
#include <string>

namespace {

using Info = QVCorrelationInfo;

// Takes the whole width, zeros included: a text that fills its field has no terminating zero, so
// reading it as a C string would run into the next field.
std::string Field(const char* field, std::size_t width) { return std::string(field, width); }

class InfoTest : public StoreTest {
protected:
    // Two adds that differ in rev alone share one entry of the enumeration. The negative default
    // for the reference sensor checks that the sign survives storage.
    uint32_t Add(QVDeviceID sensorID, const std::string& sensorSerial, const std::string& monitor,
                 uint16_t rev = 1, const std::string& monitorSerial = "M1",
                 QVDeviceID referenceSensorID = QVDeviceID(-7))
    {
        uint32_t id = 0;
        const CorrelationKey key{sensorID, sensorSerial, referenceSensorID,
                                 "R1",     monitor,      monitorSerial};
        EXPECT_TRUE(database.AddCorrelation(key, rev, "x", nullptr, &id));
        return id;
    }
};

TEST_F(InfoTest, GetFillsTheRowsIdentifiers)
{
    const uint32_t id = Add(QVDeviceID(5), "S1", "Monitor", 3);
    Info info = Marked<Info>();
    ASSERT_TRUE(database.GetCorrelationInfo(id, &info));
    EXPECT_EQ(info.sensorID, 5);
    EXPECT_STREQ(info.sensorSerial, "S1");
    EXPECT_EQ(info.referenceSensorID, -7);
    EXPECT_STREQ(info.referenceSensorSerial, "R1");
    EXPECT_STREQ(info.monitorProduct, "Monitor");
    EXPECT_STREQ(info.monitorSerial, "M1");
    EXPECT_EQ(info.rev, 3);
    // A null record is allowed and turns the call into a plain test for the row: true here, false
    // for the missing row in the next test.
    EXPECT_TRUE(database.GetCorrelationInfo(id, nullptr));
}

TEST_F(InfoTest, GetOfAMissingRowWritesNothing)
{
    Info info = Marked<Info>();
    EXPECT_FALSE(database.GetCorrelationInfo(1, &info));
    EXPECT_FALSE(database.GetCorrelationInfo(1, nullptr));
    EXPECT_TRUE(SameBytes(info, Marked<Info>()));
}

// Lengths are set against field widths of 33 for the sensor serial and 18 for the monitor serial.
struct TextEdgeCase {
    const char* id;
    std::size_t sensorSerialLength;
    std::size_t monitorSerialLength;

    friend void PrintTo(const TextEdgeCase& c, std::ostream* os) { *os << c.id; }
};

class InfoTextEdgeTest : public InfoTest, public testing::WithParamInterface<TextEdgeCase> {};

// Texts of 'a'..'z' repeated, so that a cut shows where it fell.
std::string Letters(std::size_t n)
{
    std::string text;
    for (std::size_t i = 0; i < n; ++i)
        text += static_cast<char>('a' + i % 26);
    return text;
}

TEST_P(InfoTextEdgeTest, TextsAreCutToTheirFieldsAndPaddingStaysZero)
{
    const auto& c = GetParam();
    const std::string sensorSerial = Letters(c.sensorSerialLength);
    const std::string monitorSerial = Letters(c.monitorSerialLength);
    const uint32_t id = Add(QVDeviceID(5), sensorSerial, "Monitor", 9, monitorSerial);

    // Filled by position and by id alike.
    Info byIndex = Marked<Info>();
    uint32_t correlationID = 0;
    // The look-up takes the serial uncut, 40 letters in the longest case, although the record it
    // fills has room for 33.
    ASSERT_TRUE(
        database.EnumCorrelationInfo(QVDeviceID(5), sensorSerial, 0, &byIndex, &correlationID));
    EXPECT_EQ(correlationID, id);
    Info byID = Marked<Info>();
    ASSERT_TRUE(database.GetCorrelationInfo(id, &byID));
    EXPECT_TRUE(SameBytes(byIndex, byID));

    // Pads first and cuts afterwards, so the result has exactly the field's width: 5 letters
    // become those 5 and 28 zeros, while 40 letters become the first 33 with no zero at all.
    const auto cut = [](const std::string& text, std::size_t width) {
        return (text + std::string(width, '\0')).substr(0, width);
    };
    EXPECT_EQ(Field(byID.sensorSerial, 33), cut(sensorSerial, 33));
    EXPECT_EQ(Field(byID.monitorSerial, 18), cut(monitorSerial, 18));
    // The neighbours of each field are written in full.
    EXPECT_EQ(byID.referenceSensorID, -7);
    EXPECT_STREQ(byID.monitorProduct, "Monitor");
    EXPECT_EQ(byID.rev, 9);
    // Bytes no field covers: 37 to 39 after sensorSerial, 130 and 131 at the end.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&byID);
    // The 4 bytes of sensorID and the 33 of sensorSerial end at offset 37, and the next number is
    // aligned to 40. Comparing fields would not reach these bytes, so they are checked one by one.
    for (std::size_t i : {37, 38, 39, 130, 131})
        EXPECT_EQ(bytes[i], 0) << "byte " << i;
}

// Lengths 32 and 17 leave room for one terminating zero; 33 and 18 leave none.
INSTANTIATE_TEST_SUITE_P(Cases, InfoTextEdgeTest,
                         testing::Values(TextEdgeCase{"short", 5, 3},
                                         TextEdgeCase{"one_below_width", 32, 17},
                                         TextEdgeCase{"width", 33, 18},
                                         TextEdgeCase{"beyond_width", 40, 25}),
                         CaseName());

TEST_F(InfoTest, DeviceIdsWithTheTopBitSetKeepTheirBits)
{
    // 0x80000005 is 2147483653, which less 2^32 is -2147483643, the number expected in the table;
    // casting back to unsigned must restore the same bits.
    const QVDeviceID topBit = static_cast<QVDeviceID>(static_cast<int32_t>(0x80000005u));
    const uint32_t id = Add(topBit, "S1", "Monitor", 1, "M1", topBit);
    EXPECT_EQ(Select("SELECT sensorID FROM correlation WHERE id = " + std::to_string(id)),
              (Rows{{"-2147483643"}}));
    QVCorrelationInfo info{};
    ASSERT_TRUE(database.EnumCorrelationInfo(topBit, "S1", 0, &info, nullptr));
    EXPECT_EQ(static_cast<uint32_t>(info.sensorID), 0x80000005u);
    EXPECT_EQ(static_cast<uint32_t>(info.referenceSensorID), 0x80000005u);
}

TEST_F(InfoTest, EnumerationStopsAtTheCountAndWritesNothingThen)
{
    Info info = Marked<Info>();
    // An arbitrary value that must still be there after every refused call.
    uint32_t correlationID = 77;
    EXPECT_FALSE(database.EnumCorrelationInfo(QVDeviceID(5), "S1", 0, &info, &correlationID));

    Add(QVDeviceID(5), "S1", "First", 1);
    const uint32_t second = Add(QVDeviceID(5), "S1", "Second", 2);
    Add(QVDeviceID(5), "S2", "Other serial");
    Add(QVDeviceID(6), "S1", "Other sensor");
    // Positions count from 0, so the two entries of sensor 5 with S1 are 0 and 1. If the other
    // serial or the other sensor were counted, position 2 would exist.
    EXPECT_FALSE(database.EnumCorrelationInfo(QVDeviceID(5), "S1", 2, &info, &correlationID));
    // Read as signed 32-bit numbers these are negative, and SQLite treats a negative OFFSET as 0,
    // so a position converted that way would return the first entry.
    for (uint32_t beyond : {0x80000000u, 0xFFFFFFFFu})
        EXPECT_FALSE(
            database.EnumCorrelationInfo(QVDeviceID(5), "S1", beyond, &info, &correlationID))
            << beyond;
    EXPECT_TRUE(SameBytes(info, Marked<Info>()));
    EXPECT_EQ(correlationID, 77u);

    EXPECT_TRUE(database.EnumCorrelationInfo(QVDeviceID(5), "S1", 1, nullptr, nullptr));
    ASSERT_TRUE(database.EnumCorrelationInfo(QVDeviceID(5), "S1", 1, &info, &correlationID));
    EXPECT_STREQ(info.monitorProduct, "Second");
    EXPECT_EQ(info.rev, 2);
    EXPECT_EQ(correlationID, second);
}

TEST_F(InfoTest, RePointingKeepsTheOrderOfEnumeration)
{
    Add(QVDeviceID(5), "S1", "A");
    Add(QVDeviceID(5), "S1", "B");
    Add(QVDeviceID(5), "S1", "C");
    // Differs from the first add in revision alone, so the entry of A moves on to the new row and
    // no fourth entry appears.
    const uint32_t newest = Add(QVDeviceID(5), "S1", "A", 2);
    std::string order;
    QVCorrelationInfo info{};
    uint32_t correlationID = 0;
    // Ends when the enumeration refuses a position, so a surplus entry would lengthen the text
    // compared below.
    for (uint32_t i = 0;
         database.EnumCorrelationInfo(QVDeviceID(5), "S1", i, &info, &correlationID); ++i) {
        order += info.monitorProduct;
        if (i == 0) {
            EXPECT_EQ(correlationID, newest);
            EXPECT_EQ(info.rev, 1);  // the revision of the add that created it
        }
    }
    EXPECT_EQ(order, "ABC");
}

TEST_F(InfoTest, FailedQueriesWriteNothing)
{
    const uint32_t id = Add(QVDeviceID(5), "S1", "Monitor");
    // With the tables gone the queries fail outright instead of finding no row; callers must see
    // the same refusal in both cases.
    Sql("DROP TABLE correlation;");
    Sql("DROP TABLE correlation_latest;");
    Info info = Marked<Info>();
    uint32_t correlationID = 77;
    EXPECT_FALSE(database.GetCorrelationInfo(id, &info));
    EXPECT_FALSE(database.EnumCorrelationInfo(QVDeviceID(5), "S1", 0, &info, &correlationID));
    EXPECT_TRUE(SameBytes(info, Marked<Info>()));
    EXPECT_EQ(correlationID, 77u);
}

}  // namespace
