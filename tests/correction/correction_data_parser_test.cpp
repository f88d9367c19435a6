/*
 * Feeds correction texts to an unloaded store and checks what its parser accepts, which list each
 * row lands in and which values the correctors take. Most tests go through Parse, which drives the
 * meta, header and row steps over one stream and turns a failed check into its message. The table
 * of ParseCase entries covers accepted and refused texts by message, version and list sizes. The
 * tests after it look into single correctors, and the last ones use ParseText, which takes bytes
 * and reports a failed check as false.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "case_name.h"
#include "correction/correction_data.h"
#include "support/correctors.h"

namespace {

using List = QVCorrectionData::List;

// The parser compares this text exactly: the cases below show that lower case or a leading space
// is refused.
const std::string kUuid = "3F92AF09-00AB-4CB6-80A2-C92DAD3493A2";
const std::string kHeader =
    "model,serial,rev,type,sensor_id,sensor_serial,ref_sensor_id,ref_sensor_serial,"
    "m00,m01,m02,m10,m11,m12,m20,m21,m22,desc";
const std::string kMeta = kUuid + ",v1\n";
// A valid text up to the first row, so a test only has to append rows to it.
const std::string kStart = kMeta + kHeader + "\n";
// A version that no case supplies. If it is still there after a parse, the meta line was refused
// before the version was stored.
const std::string kUnset = "(unset)";

// A row of the given type with the identity matrix and a description.
std::string Row(const std::string& type)
{
    // These are 18 fields, one for each header column, with an empty serial. The type is the
    // fourth field and decides which list the row goes to.
    return "QM-2710,,1," + type + ",5,C05,1,RS1,1,0,0,0,1,0,0,0,1,sample";
}

// List sizes in the order 2-degree emission, 10-degree emission, 2-degree paper white, 10-degree
// paper white. The stream operator lets a failed comparison print all four numbers.
struct Counts {
    size_t e2, e10, pw2, pw10;
    bool operator==(const Counts& o) const
    {
        return e2 == o.e2 && e10 == o.e10 && pw2 == o.pw2 && pw10 == o.pw10;
    }
    friend std::ostream& operator<<(std::ostream& os, const Counts& c)
    {
        return os << "{" << c.e2 << ", " << c.e10 << ", " << c.pw2 << ", " << c.pw10 << "}";
    }
};

Counts CountsOf(const QVCorrectionData& d)
{
    return {d.Contents(List::kEmission2Deg).size(), d.Contents(List::kEmission10Deg).size(),
            d.Contents(List::kPaperWhite2Deg).size(), d.Contents(List::kPaperWhite10Deg).size()};
}

// Runs the three parse steps in order, as the load does; returns the message
// of the check that failed, or "" when both checks passed.
std::string Parse(QVCorrectionData& d, const std::string& text)
{
    // The three steps share this stream, so each goes on where the one before it stopped. A throw
    // skips the later steps but keeps what the earlier ones stored: a meta line without a header
    // still leaves version "v1".
    std::stringstream stream(text);
    try {
        d.ParseMetaData(stream);
        d.ParseHeader(stream);
        d.ParseRows(stream);
    } catch (const std::invalid_argument& e) {
        // Only the exception type of the two checks becomes a message; an exception of an
        // unrelated type would escape and fail the test.
        return e.what();
    }
    return "";
}

// One text with everything expected of it after the parse. The id names the case in the test
// output.
struct ParseCase {
    const char* id;
    std::string text;
    std::string message;  // "" when the text passes both checks
    std::string version;  // the store's version afterwards
    Counts counts;

    // GoogleTest finds this by argument lookup and prints the short id instead of the raw bytes of
    // the struct.
    friend void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.id; }
};

class ParseTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, ChecksAndBuilds)
{
    const auto& c = GetParam();
    auto d = QVCorrectionData::MakeUnloaded();
    // A first meta line gives the store a known version. This tells a refused line, which leaves
    // "(unset)", from an accepted line with an empty version, which leaves "".
    std::stringstream earlier(kUuid + "," + kUnset + "\n");
    d->ParseMetaData(earlier);
    EXPECT_EQ(Parse(*d, c.text), c.message);
    EXPECT_EQ(d->Version(), c.version);
    EXPECT_EQ(CountsOf(*d), c.counts);
}

// The three messages are compared character for character, so a change of wording in the parser
// has to be made here too.
const char kMetaInvalid[] = "Meta data format is invalid.";
const char kUuidInvalid[] = "Data UUID is invalid";
const char kUnexpected[] = "Unexcepted data";

// The cases fix the edges of the format. A row counts only once a line feed ends it, while the
// header may end with the text. A carriage return stays in its field, so CRLF gives version "v1\r"
// and a header that no longer matches, yet it does no harm after the last number of a row. A row
// needs 17 fields, up to m22: with 16 it is skipped, and fields beyond the 17th are ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseTest,
    testing::Values(
        // The meta line.
        ParseCase{"empty_text", "", kMetaInvalid, kUnset, {0, 0, 0, 0}},
        ParseCase{"uuid_only", kUuid + "\n" + kHeader + "\n", kMetaInvalid, kUnset, {0, 0, 0, 0}},
        ParseCase{"uuid_lower_case",
                  "3f92af09-00ab-4cb6-80a2-c92dad3493a2,v1\n" + kHeader + "\n",
                  kUuidInvalid,
                  kUnset,
                  {0, 0, 0, 0}},
        ParseCase{"uuid_empty", ",v1\n" + kHeader + "\n", kUuidInvalid, kUnset, {0, 0, 0, 0}},
        ParseCase{"uuid_leading_space",
                  " " + kUuid + ",v1\n" + kHeader + "\n",
                  kUuidInvalid,
                  kUnset,
                  {0, 0, 0, 0}},
        ParseCase{
            "third_field_ignored", kUuid + ",v2,extra\n" + kHeader + "\n", "", "v2", {0, 0, 0, 0}},
        ParseCase{"empty_version", kUuid + ",\n" + kHeader + "\n", "", "", {0, 0, 0, 0}},
        ParseCase{
            "empty_version_then_fields", kUuid + ",,v2,,\n" + kHeader + "\n", "", "", {0, 0, 0, 0}},
        ParseCase{"meta_alone", kMeta, kUnexpected, "v1", {0, 0, 0, 0}},
        ParseCase{"meta_alone_no_line_feed", kUuid + ",v1", kUnexpected, "v1", {0, 0, 0, 0}},
        // The header line.
        ParseCase{"crlf_lines",
                  kUuid + ",v1\r\n" + kHeader + "\r\n" + Row("2deg") + "\r\n",
                  kUnexpected,
                  "v1\r",
                  {0, 0, 0, 0}},
        ParseCase{"header_trailing_space",
                  kMeta + kHeader + " \n" + Row("2deg") + "\n",
                  kUnexpected,
                  "v1",
                  {0, 0, 0, 0}},
        ParseCase{"header_without_desc",
                  kMeta + kHeader.substr(0, kHeader.size() - 5) + "\n",
                  kUnexpected,
                  "v1",
                  {0, 0, 0, 0}},
        ParseCase{"header_last_without_line_feed", kMeta + kHeader, "", "v1", {0, 0, 0, 0}},
        // The rows.
        ParseCase{"last_row_without_line_feed", kStart + Row("2deg"), "", "v1", {0, 0, 0, 0}},
        ParseCase{"last_row_with_line_feed", kStart + Row("2deg") + "\n", "", "v1", {1, 0, 0, 0}},
        ParseCase{"each_type",
                  kStart + Row("2deg") + "\n" + Row("10deg") + "\n" + Row("pw2deg") + "\n" +
                      Row("pw10deg") + "\n",
                  "",
                  "v1",
                  {1, 1, 1, 1}},
        ParseCase{
            "types_compared_exactly",
            kStart + Row("2Deg") + "\n" + Row("2deg ") + "\n" + Row("3deg") + "\n" + Row("") + "\n",
            "",
            "v1",
            {0, 0, 0, 0}},
        ParseCase{
            "empty_and_short_lines_skipped",
            kStart + "\n" + "QM,,1,2deg,5,C05,1,RS1,1,0,0,0,1,0,0,0\n\n" + Row("2deg") + "\n\n",
            "",
            "v1",
            {1, 0, 0, 0}},
        ParseCase{"seventeen_fields",
                  kStart + "QM,,1,10deg,5,C05,1,RS1,1,0,0,0,1,0,0,0,1\n",
                  "",
                  "v1",
                  {0, 1, 0, 0}},
        ParseCase{
            "extra_fields_ignored", kStart + Row("pw10deg") + ",x,y,z\n", "", "v1", {0, 0, 0, 1}},
        ParseCase{
            "thousands_of_empty_fields_after_m22",
            kStart + "QM,,1,10deg,5,C05,1,RS1,1,0,0,0,1,0,0,0,1" + std::string(5000, ',') + "\n",
            "",
            "v1",
            {0, 1, 0, 0}},
        ParseCase{"identical_rows_both_kept",
                  kStart + Row("10deg") + "\n" + Row("10deg") + "\n",
                  "",
                  "v1",
                  {0, 2, 0, 0}},
        ParseCase{"crlf_rows_after_lf_header",
                  kStart + Row("2deg") + "\r\n" + "QM,,1,2deg,5,C05,1,RS1,1,0,0,0,1,0,0,0,1\r\n",
                  "",
                  "v1",
                  {2, 0, 0, 0}}),
    CaseName());

// m21 and m22 of the published correction, written as such files write them;
// m22 ends the row, or a comma ends it before a description and more fields.
TEST(ParseRowsTest, TakesEachFieldByPosition)
{
    // The first tail leaves a carriage return behind m22; the second ends m22 with a comma and
    // adds fields that must not shift the others.
    for (const char* tail : {"\r\n", ",desc,,x\n"}) {
        SCOPED_TRACE(testing::PrintToString(tail));
        auto d = QVCorrectionData::MakeUnloaded();
        ASSERT_EQ(Parse(*d, kStart +
                                " QM-2710,SN-9,  3,2deg,-1,C05-018842,4294967295,RS1-000112,"
                                "0.86461,0.030195,0.012871,-0.069159,1.0244,0.017185,-1.0324e-002,"
                                "1.1396e-002,9.6486e-001" +
                                tail),
                  "");
        ASSERT_EQ(d->Contents(List::kEmission2Deg).size(), 1u);
        // The list holds base class pointers, so the cast also proves that a 2deg row builds a
        // matrix corrector.
        const auto* c =
            dynamic_cast<const QVMatrixCorrector*>(d->Contents(List::kEmission2Deg)[0].get());
        ASSERT_NE(c, nullptr);
        // The leading space of a text field is kept, while the spaces before the number 3 in rev
        // are skipped.
        EXPECT_EQ(c->model, " QM-2710");
        EXPECT_EQ(c->serial, "SN-9");
        EXPECT_EQ(c->rev, 3);
        EXPECT_EQ(static_cast<int32_t>(c->sensor_id), -1);
        EXPECT_EQ(c->sensor_serial, "C05-018842");
        // Out of the range of int: the value that FromString<int> defines for it.
        EXPECT_EQ(static_cast<int32_t>(c->ref_sensor_id), 0);
        EXPECT_EQ(c->ref_sensor_serial, "RS1-000112");
        // The last three values are the exponent forms of the row written out: -1.0324e-002 is
        // -0.010324.
        const double expected[9] = {0.86461,  0.030195,  0.012871, -0.069159, 1.0244,
                                    0.017185, -0.010324, 0.011396, 0.96486};
        const Matrix m = c->GetMatrix();
        // The nine numbers fill the matrix row by row: i = 5 is row 1, column 2, which is m12 with
        // 0.017185.
        for (int i = 0; i < 9; ++i)
            EXPECT_DOUBLE_EQ(m(i / 3, i % 3), expected[i]) << "element " << i;
    }
}

TEST(ParseRowsTest, PaperWhiteShiftsAreTheFirstTwoNumbers)
{
    auto d = QVCorrectionData::MakeUnloaded();
    // The shifts stand in the m00 and m01 columns. The other seven hold 7 to 13, so a shift taken
    // from a wrong column would show at once.
    ASSERT_EQ(Parse(*d, kStart + "AL-24W,,2,pw2deg,12,C12,1,RS1,-2.5411e-003,0.0026164,"
                                 "7,8,9,10,11,12,13,paper white\n"),
              "");
    ASSERT_EQ(d->Contents(List::kPaperWhite2Deg).size(), 1u);
    const auto* c =
        dynamic_cast<const QVShiftCorrector*>(d->Contents(List::kPaperWhite2Deg)[0].get());
    ASSERT_NE(c, nullptr);
    EXPECT_DOUBLE_EQ(c->shift_x, -0.0025411);
    EXPECT_DOUBLE_EQ(c->shift_y, 0.0026164);
    EXPECT_EQ(c->model, "AL-24W");
    EXPECT_EQ(c->rev, 2);
    EXPECT_EQ(static_cast<int32_t>(c->sensor_id), 12);
}

TEST(ParseRowsTest, KeepsRowOrder)
{
    auto d = QVCorrectionData::MakeUnloaded();
    // The 10deg row between B and C goes to its own list, so C still follows B directly at index
    // 2.
    ASSERT_EQ(Parse(*d, kStart + "A,,1,2deg,5,C,1,R,1,0,0,0,1,0,0,0,1\n" +
                            "B,,1,2deg,5,C,1,R,1,0,0,0,1,0,0,0,1\n" + Row("10deg") + "\n" +
                            "C,,1,2deg,5,C,1,R,1,0,0,0,1,0,0,0,1\n"),
              "");
    const QVCorrectionData::Correctors& list = d->Contents(List::kEmission2Deg);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->model, "A");
    EXPECT_EQ(list[1]->model, "B");
    EXPECT_EQ(list[2]->model, "C");
}

// Copies by iterator, so NUL bytes inside the text are kept and reach ParseText.
std::vector<unsigned char> Bytes(const std::string& text)
{
    return std::vector<unsigned char>(text.begin(), text.end());
}

TEST(ParseTextTest, StopsAtTheFirstNul)
{
    auto d = QVCorrectionData::MakeUnloaded();
    // The row after the NUL is complete and would raise the count to 2 if the parse went past it.
    std::string text = kStart + Row("2deg") + "\n";
    text += '\0';
    text += Row("2deg") + "\n";
    EXPECT_TRUE(d->ParseText(Bytes(text)));
    EXPECT_EQ(CountsOf(*d), (Counts{1, 0, 0, 0}));
}

TEST(ParseTextTest, ReportsAFailedCheckAsFalse)
{
    auto d = QVCorrectionData::MakeUnloaded();
    // The meta line passes and the shortened header fails, so the version is already stored when
    // ParseText returns false, but no row has been read.
    EXPECT_FALSE(d->ParseText(Bytes(kMeta + "model\n" + Row("2deg") + "\n")));
    EXPECT_EQ(d->Version(), "v1");
    EXPECT_EQ(CountsOf(*d), (Counts{0, 0, 0, 0}));
    std::string nul_in_header = kMeta + kHeader;
    // Offset 3 lies inside "model", so the text ends at "mod" and the header check fails.
    nul_in_header[kMeta.size() + 3] = '\0';
    EXPECT_FALSE(d->ParseText(Bytes(nul_in_header + "\n")));
    // No text at all, and a text that ends before it starts.
    EXPECT_FALSE(d->ParseText({}));
    EXPECT_FALSE(d->ParseText(Bytes(std::string(1, '\0') + kStart)));
}

}  // namespace
