/*
 * Pins down the text form of a Pelta record: 178 fields joined by '|', without a tag, doubles at
 * six significant digits and integers in full. FieldNumbers sets up a record that serializes to
 * the numbers 0 to 177 in order, and the layout, reading and count tests build on it. For the
 * field counts tried here, parsing either refuses and leaves the record untouched or fills it; the
 * last two fields may be missing and then become zero.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "case_name.h"
#include "record_bytes.h"

#include "correlation/pelta_codec.h"
#include "foundation/split.h"

namespace {

using Fields = std::vector<std::string>;

using Pelta = QVPeltaCorrelationDataEx;

// A record whose every member holds the number of the field it is written to,
// set up from the field table directly.
QVPeltaCorrelationDataEx FieldNumbers()
{
    auto d = Zeroed<Pelta>();
    d.scalar1 = 0;
    d.scalar2 = 1;
    d.integer1 = 2;
    for (int i = 0; i < 54; ++i)
        d.series[i] = 3 + i;
    // Triples of A and B alternate in fields 57 to 110, those of C and D in 120 to 173, six fields
    // a round. For k = 1 and j = 1, triplesB[4] goes to field 60 + 6 + 1 = 67.
    for (int k = 0; k < 9; ++k) {
        for (int j = 0; j < 3; ++j) {
            d.triplesA[3 * k + j] = 57 + 6 * k + j;
            d.triplesB[3 * k + j] = 60 + 6 * k + j;
            d.triplesC[3 * k + j] = 120 + 6 * k + j;
            d.triplesD[3 * k + j] = 123 + 6 * k + j;
        }
    }
    for (int i = 0; i < 9; ++i)
        d.singles[i] = 111 + i;
    d.tail1 = 174;
    d.tail2 = 175;
    d.extraValue = 176;
    d.extraWord = 177;
    return d;
}

TEST(PeltaText, EveryMemberGoesToItsField)
{
    std::string expected;
    // Whole numbers below 178 fit in six digits, so the default style writes them without point or
    // exponent, just as to_string does.
    for (int f = 0; f < 178; ++f)
        expected += (f ? "|" : "") + std::to_string(f);
    EXPECT_EQ(SerializePeltaData(FieldNumbers()), expected);
}

// set is a plain function pointer, so the lambdas in the cases must not capture. Only the listed
// fields are compared; a case that is to prove a neighbour unchanged has to list it, as "mixed"
// does with field 4.
struct TextCase {
    const char* id;
    void (*set)(QVPeltaCorrelationDataEx&);
    std::vector<std::pair<int, const char*>> fields;  // field number, text

    friend void PrintTo(const TextCase& c, std::ostream* os) { *os << c.id; }
};

class PeltaTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(PeltaTextTest, WritesTheFields)
{
    auto data = Zeroed<Pelta>();
    GetParam().set(data);
    const auto fields = Split(SerializePeltaData(data), "|");
    // Ends the test before the loop, which indexes fields by number without a bounds check.
    ASSERT_EQ(fields.size(), 178u);
    for (const auto& [number, text] : GetParam().fields)
        EXPECT_EQ(fields[number], text) << number;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PeltaTextTest,
    testing::Values(
        TextCase{
            "mixed",
            [](QVPeltaCorrelationDataEx& d) {
                d.scalar1 = 0.5;
                d.scalar2 = 2.5e6;
                d.integer1 = -3;
                d.series[0] = 1.0 / 3;
                d.extraWord = 65535;
            },
            {{0, "0.5"}, {1, "2.5e+06"}, {2, "-3"}, {3, "0.333333"}, {4, "0"}, {177, "65535"}}},
        TextCase{"triples",
                 [](QVPeltaCorrelationDataEx& d) {
                     // A holds 1 to 27 and B 101 to 127, so swapped triples show at once. Fields
                     // 56 and 111, expected as "0", are the neighbours on both sides of the block.
                     for (int i = 0; i < 27; ++i) {
                         d.triplesA[i] = 1 + i;
                         d.triplesB[i] = 101 + i;
                     }
                 },
                 {{56, "0"},
                  {57, "1"},
                  {58, "2"},
                  {59, "3"},
                  {60, "101"},
                  {61, "102"},
                  {62, "103"},
                  {63, "4"},
                  {105, "25"},
                  {106, "26"},
                  {107, "27"},
                  {108, "125"},
                  {109, "126"},
                  {110, "127"},
                  {111, "0"}}},
        TextCase{"styles",
                 [](QVPeltaCorrelationDataEx& d) {
                     d.scalar1 = -2;
                     d.scalar2 = 100;
                     d.series[0] = 1.23456789;
                     // Six significant digits leave 1.25000e+06, and the default style drops the
                     // trailing zeros.
                     d.series[1] = 1250001;
                     d.series[2] = 0.00002;
                     d.integer1 = INT_MIN;
                     d.extraValue = 1e-300;
                 },
                 {{0, "-2"},
                  {1, "100"},
                  {2, "-2147483648"},
                  {3, "1.23457"},
                  {4, "1.25e+06"},
                  {5, "2e-05"},
                  {176, "1e-300"}}}),
    CaseName());

TEST(PeltaText, ZerosAre178Zeros)
{
    const std::string text = SerializePeltaData(Zeroed<Pelta>());
    // One digit for each field and 177 separators between them.
    EXPECT_EQ(text.size(), 178u + 177u);
    EXPECT_EQ(Split(text, "|"), Fields(178, "0"));
}

TEST(PeltaText, ReadsBackAtSixDigitsAndIntegersExactly)
{
    auto data = FieldNumbers();
    data.scalar1 = 1.23456789;
    data.scalar2 = 1250001;
    data.series[53] = 0.00002;
    data.triplesD[26] = -1.0 / 3;
    data.integer1 = INT_MIN;
    data.extraWord = 65535;
    auto read = Zeroed<Pelta>();
    ASSERT_TRUE(ParsePeltaData(Split(SerializePeltaData(data), "|"), read));

    auto expected = data;
    // These three values lose digits in the text. The 0.00002 in series[53] needs no correction,
    // since "2e-05" reads back as the very same double.
    expected.scalar1 = 1.23457;
    expected.scalar2 = 1.25e6;
    expected.triplesD[26] = -0.333333;
    EXPECT_TRUE(SameBytes(read, expected));
    EXPECT_EQ(read.series[53], 0.00002);
    EXPECT_EQ(read.integer1, INT_MIN);
    EXPECT_EQ(read.extraWord, 65535);
}

TEST(PeltaText, NonFiniteValuesRoundTrip)
{
    auto data = Zeroed<Pelta>();
    data.scalar1 = std::numeric_limits<double>::infinity();
    data.triplesB[4] = -std::numeric_limits<double>::infinity();
    data.extraValue = std::numeric_limits<double>::quiet_NaN();
    const auto fields = Split(SerializePeltaData(data), "|");
    EXPECT_EQ(fields[0], "inf");
    EXPECT_EQ(fields[67], "-inf");
    EXPECT_EQ(fields[176], "nan");

    auto read = FieldNumbers();
    ASSERT_TRUE(ParsePeltaData(fields, read));
    EXPECT_EQ(read.scalar1, data.scalar1);
    EXPECT_EQ(read.triplesB[4], data.triplesB[4]);
    EXPECT_TRUE(std::isnan(read.extraValue));
    // Compared as text because a NaN is unequal to itself and its bits need not survive. This also
    // shows that zeros replaced the field numbers that read held before.
    EXPECT_EQ(SerializePeltaData(read), SerializePeltaData(data));
}

struct CountCase {
    const char* id;
    std::size_t fields;
    bool reads;

    friend void PrintTo(const CountCase& c, std::ostream* os) { *os << c.id; }
};

class PeltaCountTest : public testing::TestWithParam<CountCase> {};

// Fields of the text of FieldNumbers(), cut or lengthened to the case's count;
// the record read into starts as all 0x5A bytes.
TEST_P(PeltaCountTest, ReadsFrom176Fields)
{
    auto fields = Split(SerializePeltaData(FieldNumbers()), "|");
    // Cuts the list for counts below 178; at 179 it adds a "999", which must not turn up in the
    // record.
    fields.resize(GetParam().fields, "999");
    const auto before = Marked<Pelta>();
    auto read = before;
    ASSERT_EQ(ParsePeltaData(fields, read), GetParam().reads);

    if (!GetParam().reads) {
        EXPECT_TRUE(SameBytes(read, before));
        return;
    }
    auto expected = FieldNumbers();
    // The last two fields count only as a pair: with 177 fields the text for extraValue is
    // present, "176", and yet both members become 0.
    if (GetParam().fields < 178) {
        expected.extraValue = 0;
        expected.extraWord = 0;
    }
    // The text covers the members alone. read started from 0x5A bytes and expected from zeros, so
    // a byte comparison would also take in any padding, where the two may differ.
    EXPECT_EQ(SerializePeltaData(read), SerializePeltaData(expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, PeltaCountTest,
                         testing::Values(CountCase{"none", 1, false}, CountCase{"f175", 175, false},
                                         CountCase{"f176", 176, true}, CountCase{"f177", 177, true},
                                         CountCase{"f178", 178, true},
                                         CountCase{"f179", 179, true}),
                         CaseName());

}  // namespace
