/*
 * Pins down the text form of an Orvix record: the tag "Orvix", six header fields and 165
 * fixed-style numbers, 172 fields joined by '|'. FieldNumbers builds a record whose members carry
 * their own field numbers, so a misplaced value shows where it came from. The tests serialize a
 * record, split the text, change the fields where needed and parse them into a second record with
 * known prior contents, so that both writes and omissions show. The parser is held to the exact
 * tag, to storing complete segments even when it returns false, and to ignoring surplus fields.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "case_name.h"
#include "record_bytes.h"

#include "correlation/orvix_codec.h"
#include "correlation/pelta_codec.h"
#include "foundation/split.h"

namespace {

using Fields = std::vector<std::string>;

using Orvix = QVOrvixCorrelationData;

// The 165 doubles from values[0] to the last of groupTable, in memory order:
// fields 7 to 171.
double* Doubles(QVOrvixCorrelationData& d) { return d.values; }
// 15 numbers in values, 24 in groupSet and 126 in groupTable make 165. Doubles is indexed from
// values straight on into the two later members, so padding or a new member among them must stop
// the build.
static_assert(sizeof(QVOrvixCorrelationData) - offsetof(QVOrvixCorrelationData, values) ==
              165 * sizeof(double));

// Header members 1, 2, 4, 5 and 6 and every double hold their field number,
// header3 too; the fixed fields hold number + 0.25.
QVOrvixCorrelationData FieldNumbers()
{
    auto d = Zeroed<Orvix>();
    d.header1 = 1;
    d.header2 = 2;
    d.header3 = 3;
    d.header4 = 4;
    d.header5 = 5;
    d.header6 = 6;
    for (int i = 0; i < 165; ++i)
        Doubles(d)[i] = 7 + i + 0.25;
    return d;
}

// A quarter is exact in binary, so the expected text can be built from the integer without any
// rounding: Fixed(28) is "28.25000000".
std::string Fixed(int field) { return std::to_string(field) + ".25000000"; }

TEST(OrvixText, EveryMemberGoesToItsField)
{
    std::string expected = "Orvix|1|2|3|4|5|6";
    for (int f = 7; f < 172; ++f)
        expected += "|" + Fixed(f);
    EXPECT_EQ(SerializeOrvixData(FieldNumbers()), expected);

    // The pieces, at their absolute field numbers.
    const auto d = FieldNumbers();
    EXPECT_EQ(SerializeGroup(d.groupSet[1]), Fixed(28) + "|" + Fixed(29) + "|" + Fixed(30) + "|" +
                                                 Fixed(31) + "|" + Fixed(32) + "|" + Fixed(33));
    // groupTable starts at field 46 and each triple takes 18 fields, so triple 2 starts at 46 + 36
    // = 82.
    EXPECT_EQ(Split(SerializeGroupTriple(d.groupTable[2]), "|")[0], Fixed(46 + 36));
    EXPECT_EQ(Split(SerializeGroupTriple(d.groupTable[2]), "|").size(), 18u);
    EXPECT_EQ(Split(SerializeOrvixGroupSet(d.groupSet), "|").size(), 24u);
    EXPECT_EQ(Split(SerializeOrvixGroupTable(d.groupTable), "|").back(), Fixed(171));
    EXPECT_EQ(Split(SerializeOrvixValues(d.values), "|").size(), 15u);
}

TEST(OrvixText, ZerosAreTheTagSixZerosAnd165FixedZeros)
{
    Fields expected = {"Orvix", "0", "0", "0", "0", "0", "0"};
    // resize keeps the seven texts already there and fills fields 7 to 171 with the fixed-style
    // zero; the header zeros have no decimals.
    expected.resize(172, "0.00000000");
    EXPECT_EQ(Split(SerializeOrvixData(Zeroed<Orvix>()), "|"), expected);
}

// One number put into three members at once: header1, read back as a double, header4, read back as
// an integer, and values[0] in the fixed style. The integer reading ends at the first character
// that cannot belong to an integer, so "2.5e+06" and "2e-05" both give 2, while "-123456" survives
// whole.
struct ValueCase {
    const char* id;
    double value;
    const char* header;  // the default-style text of header1 (and of header4)
    const char* fixed;   // the fixed-style text of values[0]
    double readHeader1;
    double readHeader4;  // read back as an integer

    friend void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.id; }
};

class OrvixValueTest : public testing::TestWithParam<ValueCase> {};

TEST_P(OrvixValueTest, WritesAndReadsBack)
{
    const auto& c = GetParam();
    auto data = Zeroed<Orvix>();
    data.header1 = data.header4 = data.values[0] = c.value;
    const auto fields = Split(SerializeOrvixData(data), "|");
    ASSERT_EQ(fields.size(), 172u);
    EXPECT_EQ(fields[1], c.header);
    EXPECT_EQ(fields[4], c.header);
    EXPECT_EQ(fields[7], c.fixed);

    // No case expects the 1, 4 or 7.25 that these three members hold beforehand, so a field the
    // parser skipped cannot pass for one it read.
    auto read = FieldNumbers();
    ASSERT_TRUE(ParseOrvixData(fields, read));
    EXPECT_EQ(read.header1, c.readHeader1);
    EXPECT_EQ(read.header4, c.readHeader4);
    // The text has already rounded the value, so the comparison is with the number in the text:
    // 1.0 / 3 comes back as 0.33333333.
    EXPECT_EQ(read.values[0], std::stod(c.fixed));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OrvixValueTest,
    testing::Values(ValueCase{"half", 0.5, "0.5", "0.50000000", 0.5, 0},
                    ValueCase{"minus2", -2, "-2", "-2.00000000", -2, -2},
                    ValueCase{"p250", 250, "250", "250.00000000", 250, 250},
                    ValueCase{"third", 1.0 / 3, "0.333333", "0.33333333", 0.333333, 0},
                    ValueCase{"p2_75", 2.75, "2.75", "2.75000000", 2.75, 2},
                    ValueCase{"minus0_5", -0.5, "-0.5", "-0.50000000", -0.5, 0},
                    ValueCase{"million", 2.5e6, "2.5e+06", "2500000.00000000", 2.5e6, 2},
                    ValueCase{"tiny", 0.00002, "2e-05", "0.00002000", 0.00002, 2},
                    ValueCase{"six_digits", -123456, "-123456", "-123456.00000000", -123456,
                              -123456},
                    ValueCase{"eight_decimals", 1.234567891, "1.23457", "1.23456789", 1.23457, 1}),
    CaseName());

TEST(OrvixText, ReadsBackWholeRecord)
{
    auto data = FieldNumbers();
    // -2147483648 has ten digits, so six significant digits would lose it; header3 has to be
    // written and read as an integer.
    data.header3 = std::numeric_limits<int32_t>::min();
    auto read = Zeroed<Orvix>();
    ASSERT_TRUE(ParseOrvixData(Split(SerializeOrvixData(data), "|"), read));
    EXPECT_TRUE(SameBytes(read, data));
}

TEST(OrvixText, NonFiniteValuesRoundTripExceptInIntegerFields)
{
    auto data = Zeroed<Orvix>();
    data.header1 = std::numeric_limits<double>::infinity();
    data.header5 = std::numeric_limits<double>::infinity();
    // The last number of the record: 46 + 6 * 18 + 2 * 6 + 5 = field 171.
    data.groupTable[6][2][5] = -std::numeric_limits<double>::infinity();
    data.values[3] = std::numeric_limits<double>::quiet_NaN();
    const auto fields = Split(SerializeOrvixData(data), "|");
    EXPECT_EQ(fields[1], "inf");
    EXPECT_EQ(fields[5], "inf");
    EXPECT_EQ(fields[171], "-inf");
    EXPECT_EQ(fields[10], "nan");

    auto read = FieldNumbers();
    ASSERT_TRUE(ParseOrvixData(fields, read));
    EXPECT_EQ(read.header1, data.header1);
    // "inf" holds no digits, so the integer reading gives 0, which replaces the 5 that was there.
    EXPECT_EQ(read.header5, 0.0);
    EXPECT_EQ(read.groupTable[6][2][5], data.groupTable[6][2][5]);
    EXPECT_TRUE(std::isnan(read.values[3]));
}

// A false result does not mean an untouched record. The segments are complete at 7, 22, 46 and 172
// fields, and those complete by the given count are stored. With 45 fields the last number of
// groupSet is missing, so the stored part ends where groupSet begins.
struct CountCase {
    const char* id;
    std::size_t fields;
    bool reads;
    std::size_t storedBytes;  // bytes of the record written, from its start

    friend void PrintTo(const CountCase& c, std::ostream* os) { *os << c.id; }
};

class OrvixCountTest : public testing::TestWithParam<CountCase> {};

TEST_P(OrvixCountTest, StoresTheCompleteSegments)
{
    const auto& c = GetParam();
    auto fields = Split(SerializeOrvixData(FieldNumbers()), "|");
    // Cuts the list, or adds "999" at the end; with 173 fields the added one must change nothing.
    fields.resize(c.fields, "999");
    auto read = Marked<Orvix>();
    EXPECT_EQ(ParseOrvixData(fields, read), c.reads);

    const auto expected = FieldNumbers();
    const auto before = Marked<Orvix>();
    const auto* r = reinterpret_cast<const unsigned char*>(&read);
    const auto* e = reinterpret_cast<const unsigned char*>(&expected);
    const auto* b = reinterpret_cast<const unsigned char*>(&before);
    const std::size_t stored = c.storedBytes;
    if (stored != 0) {
        // Bytes 20 to 23, the padding after header3, are never written.
        EXPECT_EQ(std::memcmp(r, e, 20), 0);
        // The smallest stored size other than 0 is the offset of values, which lies past byte 24,
        // so the subtraction cannot wrap.
        EXPECT_EQ(std::memcmp(r + 24, e + 24, stored - 24), 0);
    }
    // Past the stored segments the record must still hold its prior bytes; when stored is 0, that
    // is the whole record.
    EXPECT_EQ(std::memcmp(r + stored, b + stored, sizeof read - stored), 0);
}

constexpr std::size_t kAll = sizeof(QVOrvixCorrelationData);
INSTANTIATE_TEST_SUITE_P(
    Cases, OrvixCountTest,
    testing::Values(CountCase{"tag_only", 1, false, 0}, CountCase{"f6", 6, false, 0},
                    CountCase{"f7", 7, false, offsetof(QVOrvixCorrelationData, values)},
                    CountCase{"f45", 45, false, offsetof(QVOrvixCorrelationData, groupSet)},
                    CountCase{"f46", 46, false, offsetof(QVOrvixCorrelationData, groupTable)},
                    CountCase{"f171", 171, false, offsetof(QVOrvixCorrelationData, groupTable)},
                    CountCase{"f172", 172, true, kAll}, CountCase{"f173", 173, true, kAll}),
    CaseName());

struct TagCase {
    const char* id;
    const char* tag;

    friend void PrintTo(const TagCase& c, std::ostream* os) { *os << c.id; }
};

class OrvixTagTest : public testing::TestWithParam<TagCase> {};

TEST_P(OrvixTagTest, OnlyTheExactTagReads)
{
    auto fields = Split(SerializeOrvixData(FieldNumbers()), "|");
    // The other 171 fields stay as written, so the tag alone causes the refusal: case and blanks
    // count.
    fields[0] = GetParam().tag;
    auto read = Marked<Orvix>();
    const auto before = read;
    EXPECT_FALSE(ParseOrvixData(fields, read));
    EXPECT_TRUE(SameBytes(read, before));
}

INSTANTIATE_TEST_SUITE_P(Cases, OrvixTagTest,
                         testing::Values(TagCase{"lower", "orvix"}, TagCase{"upper", "ORVIX"},
                                         TagCase{"blank_before", " Orvix"},
                                         TagCase{"blank_after", "Orvix "}, TagCase{"empty", ""}),
                         CaseName());

TEST(OrvixText, APeltaTextIsNotOrvixAndAnOrvixTextIsNotPelta)
{
    auto pelta = Zeroed<QVPeltaCorrelationDataEx>();
    auto orvix = Marked<Orvix>();
    const auto orvixBefore = orvix;
    // A Pelta text has 178 fields, more than the 172 needed here, so its length does not rule it
    // out; its first field is "0" instead of the tag.
    EXPECT_FALSE(ParseOrvixData(Split(SerializePeltaData(pelta), "|"), orvix));
    EXPECT_TRUE(SameBytes(orvix, orvixBefore));

    pelta = Marked<QVPeltaCorrelationDataEx>();
    const auto peltaBefore = pelta;
    // The other way round, 172 fields fall short of the 176 from which a Pelta text is read.
    EXPECT_FALSE(ParsePeltaData(Split(SerializeOrvixData(FieldNumbers()), "|"), pelta));
    EXPECT_TRUE(SameBytes(pelta, peltaBefore));
}

TEST(OrvixText, ParseGroupNeedsAllSixFields)
{
    const auto fields = Split(SerializeOrvixData(FieldNumbers()), "|");
    OrvixGroup group = {9, 9, 9, 9, 9, 9};
    // A group starting at 167 would need field 172, one past the last; 166 is the last start that
    // fits.
    EXPECT_FALSE(ParseGroup(fields, 167, group));
    EXPECT_EQ(group[0], 9);
    ASSERT_TRUE(ParseGroup(fields, 166, group));
    EXPECT_EQ(group[0], 166.25);
    EXPECT_EQ(group[5], 171.25);
}

}  // namespace
