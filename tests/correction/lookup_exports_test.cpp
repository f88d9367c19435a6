// The lookup exports of the shipped library over a small correction-data file
// (lookup_data.txt, enciphered by the build), loaded as the external source.
// Rows are told apart by m00 of their matrix, or by the x shift of paper-white
// rows.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include <qvcorrector.h>

#include "case_name.h"
#include "support/matrix_elements.h"
#include "support/measured_value.h"

namespace {

// The matrices of the "Pair" rows: M2 (revision 3) and M10 (revision 2).
constexpr Elements kM2 = {0.86461,  0.030195,  0.012871, -0.069159, 1.0244,
                          0.017185, -0.010324, 0.011396, 0.96486};
constexpr Elements kM10 = {0.83589,  0.11701,  0.028937,  -0.080058, 1.0887,
                           0.058441, 0.011479, -0.035708, 1.0529};

// Points the library at the fixture before any test can load data.
class FixtureSource : public testing::Environment {
public:
    // GoogleTest runs this once, ahead of every test. It has to come that early because a path set
    // after the data has loaded no longer changes the source.
    void SetUp() override { QVSetExternalCorrectionDataFilePath(LOOKUP_DATA_PATH); }
};
// Registered while static objects are initialized, so no main of its own is needed. GoogleTest
// takes ownership of the environment and deletes it; nothing here may do so.
const auto* const kFixtureSource = testing::AddGlobalTestEnvironment(new FixtureSource);

class LookupExportsTest : public testing::Test {
protected:
    // The expected tags and shifts below belong to the rows of this one file. A fatal failure in
    // SetUp keeps the test body from running against other data.
    void SetUp() override { ASSERT_STREQ(QVGetCorrectionDataSrc(), LOOKUP_DATA_PATH); }
};

// m00 of a matrix corrector; 0 for a null handle.
double Tag(QVCorrector* c)
{
    // QVGetMatrix also answers 0 for a corrector without a matrix, so the result 0 covers that
    // case too. It can mean "no row" only while no row of the fixture has an m00 of 0.
    double m[9] = {};
    return QVGetMatrix(c, m) == 1 ? m[0] : 0.0;
}

// Row-by-row 3x3 arithmetic, written out independently of the library:
// the inverse as the adjugate over the determinant.
Elements Inverse(const Elements& a)
{
    auto m = [&](int i, int j) { return a[3 * i + j]; };
    auto cofactor = [&](int i, int j) {
        // Taking the other two rows and columns cyclically builds the sign into the minor, so no
        // separate factor of -1 is needed. For (0, 1) the rows are 1, 2 and the columns 2, 0,
        // which gives m(1, 2) * m(2, 0) - m(1, 0) * m(2, 2), the minor already negated.
        const int r0 = (i + 1) % 3, r1 = (i + 2) % 3, c0 = (j + 1) % 3, c1 = (j + 2) % 3;
        return m(r0, c0) * m(r1, c1) - m(r0, c1) * m(r1, c0);
    };
    // Expansion along the first row. The matrix must be invertible, as kM2 and kM10 are: a
    // determinant of zero would turn the quotients below into infinities or NaN.
    const double det =
        m(0, 0) * cofactor(0, 0) + m(0, 1) * cofactor(0, 1) + m(0, 2) * cofactor(0, 2);
    Elements r;
    // The indices of the cofactor are exchanged because the adjugate is the transpose of the
    // cofactor matrix.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[3 * i + j] = cofactor(j, i) / det;
    return r;
}

Elements Multiply(const Elements& a, const Elements& b)
{
    // The braces set the elements to zero, which the sums below start from. Inverse assigns each
    // element outright and needs no start value.
    Elements r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                r[3 * i + j] += a[3 * i + k] * b[3 * k + j];
    return r;
}

void ExpectNear(double actual, double expected, const char* what, int index)
{
    // The tolerance is absolute near zero and relative for large values: about 1e-12 for an
    // expected 0, and 1.01e-10 for an expected 100.
    EXPECT_NEAR(actual, expected, 1e-12 * (1.0 + std::fabs(expected)))
        << what << " element " << index;
}

// ---- Emission lookups ------------------------------------------------------

struct EmissionCase {
    const char* id;
    int32_t device;
    int kind;
    std::string model;
    // The revision asked for; the row found may have a lower one.
    uint16_t rev;
    double tag;  // m00 of the row found, 0 for none
    int exists;  // what QVEmissionCorrectorExists answers

    friend void PrintTo(const EmissionCase& c, std::ostream* os) { *os << c.id; }
};

class EmissionTest : public LookupExportsTest, public testing::WithParamInterface<EmissionCase> {};

TEST_P(EmissionTest, FindsTheRowOfTheRules)
{
    const EmissionCase& c = GetParam();
    const QVDeviceID device = QVDeviceID(c.device);
    QVCorrector* found = QVGetEmissionCorrector(device, c.kind, c.model.c_str(), c.rev);
    // Compared exactly, which works because the tags are small whole numbers that a double holds
    // without rounding.
    EXPECT_EQ(Tag(found), c.tag);
    EXPECT_EQ(found != nullptr, c.tag != 0);
    // Existence is stricter than the lookup. Model "M" at revision 5 gets a corrector from a lower
    // row, yet the answer here is 0, because no row has revision 5 itself.
    EXPECT_EQ(QVEmissionCorrectorExists(device, c.kind, c.model.c_str(), c.rev), c.exists);
}

// The row of this model must match in full: the case that is one byte shorter finds nothing, so
// comparing only a common part would fail.
const std::string kLong(300, 'L');

// A row with the exact revision wins, the first one if there are two. Otherwise the last lower row
// in file order is taken, not the highest: with revisions 1, 3 and 2, a request for 5 gives tag
// 102, the row of revision 2. Higher revisions are not used, so a request for 0 finds nothing. The
// device id is mapped before the search and the ids in the rows are not, so a row stored under 7
// is out of reach for both 7 and 5.
INSTANTIATE_TEST_SUITE_P(
    Rules, EmissionTest,
    testing::Values(
        // Rows of model "M", sensor 5, with revisions 1, 3 and 2 in that order.
        EmissionCase{"exact_rev2", 5, 0, "M", 2, 102, 1},
        EmissionCase{"exact_rev3", 5, 0, "M", 3, 103, 1},
        EmissionCase{"exact_rev1", 5, 0, "M", 1, 101, 1},
        EmissionCase{"above_all_takes_last_lower_in_row_order", 5, 0, "M", 5, 102, 0},
        EmissionCase{"below_all", 5, 0, "M", 0, 0, 0},
        EmissionCase{"largest_rev", 5, 0, "M", 65535, 102, 0},
        EmissionCase{"duplicate_exact_takes_first", 5, 0, "D", 2, 201, 1},
        EmissionCase{"duplicate_lower_takes_second", 5, 0, "D", 5, 202, 0},
        // Device ids: 7 is searched as 5, 13 as 12, 18 as 17.
        EmissionCase{"seven_as_five", 7, 0, "M", 3, 103, 1},
        EmissionCase{"thirteen_as_twelve", 13, 0, "M", 1, 121, 1},
        EmissionCase{"twelve", 12, 0, "M", 1, 121, 1},
        EmissionCase{"eighteen_as_seventeen", 18, 0, "M", 1, 171, 1},
        EmissionCase{"row_of_seven_by_seven", 7, 0, "Seven", 1, 0, 0},
        EmissionCase{"row_of_seven_by_five", 5, 0, "Seven", 1, 0, 0},
        EmissionCase{"other_device", 6, 0, "M", 1, 0, 0},
        EmissionCase{"negative_device", -5, 0, "M", 1, 0, 0},
        // Models match byte for byte.
        EmissionCase{"lower_case", 5, 0, "m", 1, 401, 1},
        EmissionCase{"trailing_space", 5, 0, "M ", 1, 402, 1},
        EmissionCase{"leading_space", 5, 0, " M", 1, 0, 0},
        EmissionCase{"quotes", 5, 0, "\"Q\"", 1, 501, 1},
        EmissionCase{"without_quotes", 5, 0, "Q", 1, 0, 0},
        EmissionCase{"not_utf8", 5, 0, "\xff\xfeM", 1, 502, 1},
        EmissionCase{"not_utf8_prefix", 5, 0, "\xff", 1, 0, 0},
        EmissionCase{"long", 5, 0, kLong, 1, 503, 1},
        EmissionCase{"long_one_short", 5, 0, kLong.substr(1), 1, 0, 0},
        EmissionCase{"very_long", 5, 0, std::string(1 << 20, 'L'), 1, 0, 0},
        EmissionCase{"comma", 5, 0, "M,1", 1, 0, 0}, EmissionCase{"empty", 5, 0, "", 1, 0, 0},
        // Kinds: 0 the 2-degree rows, 1 the 10-degree rows, nothing else.
        EmissionCase{"kind1", 5, 1, "M", 3, 113, 1},
        EmissionCase{"kind1_lower_only", 5, 1, "M", 2, 0, 0},
        EmissionCase{"kind2", 5, 2, "M", 2, 0, 0},
        EmissionCase{"kind_minus1", 5, -1, "M", 2, 0, 0}),
    CaseName());

// ---- Paper-white lookups ---------------------------------------------------

struct PaperWhiteCase {
    const char* id;
    int32_t device;
    int kind;
    double shift_x;  // of the row found, 0 for none
    double shift_y;

    friend void PrintTo(const PaperWhiteCase& c, std::ostream* os) { *os << c.id; }
};

class PaperWhiteTest : public LookupExportsTest,
                       public testing::WithParamInterface<PaperWhiteCase> {};

TEST_P(PaperWhiteTest, FindsTheFirstRowOfTheDevice)
{
    const PaperWhiteCase& c = GetParam();
    QVCorrector* found = QVGetPaperWhiteCorrector(QVDeviceID(c.device), c.kind);
    // A refused QVGetShift leaves these zeros in place, so the zeros in the table can be compared
    // in the same way as a real shift.
    double x = 0, y = 0;
    EXPECT_EQ(QVGetShift(found, &x, &y), c.shift_x != 0 ? 1 : 0);
    EXPECT_EQ(x, c.shift_x);
    EXPECT_EQ(y, c.shift_y);
    // A paper-white corrector has no matrix and a null handle has none either, so the answer is 0
    // in both cases. The temporary array lives until the call has returned.
    EXPECT_EQ(QVGetMatrix(found, std::array<double, 9>{}.data()), 0);
}

// Device and kind alone choose the row, and the first match wins. Sensor 13 is searched as 12 and
// so gets the shift 0.011 of that row, never the row stored under 13; with kind 0 it finds
// nothing. Sensor 5 has a row of kind 0 only, so kind 1 gives no corrector.
INSTANTIATE_TEST_SUITE_P(
    Rules, PaperWhiteTest,
    testing::Values(PaperWhiteCase{"thirteen_as_twelve_skips_row_of_thirteen", 13, 1, 0.011, 0.021},
                    PaperWhiteCase{"twelve_first_whatever_model_and_rev", 12, 1, 0.011, 0.021},
                    PaperWhiteCase{"eighteen_as_seventeen", 18, 1, 0.017, 0.027},
                    PaperWhiteCase{"kind0", 5, 0, 0.031, 0.041},
                    PaperWhiteCase{"seven_as_five", 7, 0, 0.031, 0.041},
                    PaperWhiteCase{"kind0_row_of_thirteen", 13, 0, 0, 0},
                    PaperWhiteCase{"kind1_none", 5, 1, 0, 0}, PaperWhiteCase{"kind2", 5, 2, 0, 0},
                    PaperWhiteCase{"kind_minus1", 12, -1, 0, 0}),
    CaseName());

// ---- Derived correctors ----------------------------------------------------

using DerivedExport = QVCorrector* (*)(QVDeviceID, const char*, uint16_t);

// The first two correspond to kinds 0 and 1 of the emission lookups. kRaw is a value before any
// correction and occurs in the cases only as a target.
enum class Observer { k2Deg, k10Deg, kRaw };

struct DerivedCase {
    const char* id;
    DerivedExport get;
    Observer from;  // the correction the value has had
    Observer to;    // the value the derived corrector gives

    friend void PrintTo(const DerivedCase& c, std::ostream* os) { *os << c.id; }
};

// The derived corrector's matrix, computed here: target x inverse(source).
Elements ExpectedMatrix(const DerivedCase& c)
{
    const Elements& source = c.from == Observer::k2Deg ? kM2 : kM10;
    const Elements inverse = Inverse(source);
    if (c.to == Observer::kRaw)
        return inverse;
    // The inverse leads back to the raw value and the target matrix then corrects it, so the
    // factors must stay in this order: M10 * inverse(M2) * (M2 * raw) is M10 * raw.
    return Multiply(c.to == Observer::k2Deg ? kM2 : kM10, inverse);
}

class DerivedTest : public LookupExportsTest, public testing::WithParamInterface<DerivedCase> {
protected:
    QVCorrector* Get(int32_t device, const char* model, uint16_t rev)
    {
        return GetParam().get(QVDeviceID(device), model, rev);
    }
};

TEST_P(DerivedTest, MatrixIsTheTargetTimesTheInverseOfTheSource)
{
    const Elements expected = ExpectedMatrix(GetParam());
    // Revision 3 matches the 2-degree row exactly, while the 10-degree row has revision 2 and is
    // found as a lower one. Both lookup rules take part in a single request.
    const Elements actual = ElementsOf(Get(5, "Pair", 3));
    for (int i = 0; i < 9; ++i)
        ExpectNear(actual[i], expected[i], "derived", i);
}

TEST_P(DerivedTest, SameRequestSameHandleOtherIdOrRevisionOtherHandle)
{
    QVCorrector* first = Get(5, "Pair", 3);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Get(5, "Pair", 3), first);

    // 7 finds the rows of 5, and revisions 4 and 5 the rows of 3 and 2, but
    // each request gets a corrector of its own.
    QVCorrector* seven = Get(7, "Pair", 3);
    QVCorrector* rev4 = Get(5, "Pair", 4);
    QVCorrector* rev5 = Get(5, "Pair", 5);
    // Equal matrices show that the same rows were found; separate handles show that correctors are
    // kept by what was asked for, not by what was found.
    for (QVCorrector* other : {seven, rev4, rev5}) {
        ASSERT_NE(other, nullptr);
        EXPECT_NE(other, first);
        EXPECT_EQ(ElementsOf(other), ElementsOf(first));
    }
    EXPECT_NE(rev4, rev5);
    // Asked again after other correctors were made, so keeping just the latest one would fail
    // here.
    EXPECT_EQ(Get(7, "Pair", 3), seven);
    EXPECT_EQ(Get(5, "Pair", 5), rev5);
}

TEST_P(DerivedTest, CorrectingOnRecoversTheOtherCorrection)
{
    const DerivedCase& c = GetParam();
    QVCorrector* e2 = QVGetEmissionCorrector(QVDeviceID(5), 0, "Pair", 3);
    QVCorrector* e10 = QVGetEmissionCorrector(QVDeviceID(5), 1, "Pair", 3);
    auto corrector = [&](Observer o) { return o == Observer::k2Deg ? e2 : e10; };
    QVCorrector* derived = Get(5, "Pair", 3);
    ASSERT_NE(derived, nullptr);

    // No component turns negative under either matrix. A clamp to zero would lose information that
    // the inverse cannot restore. The closest look is at Y of the third value: -0.069159 * 12.5 +
    // 1.0244 * 3.25 + 0.017185 * 40 is about 3.15.
    for (const auto& xyz :
         {std::array<double, 3>{0.4, 0.35, 0.3}, std::array<double, 3>{95.0, 100.0, 108.9},
          std::array<double, 3>{12.5, 3.25, 40.0}}) {
        // Two routes must meet: raw through the source and then the derived corrector, and raw
        // through the target alone. When the target is raw, the second route is the raw value
        // itself.
        const MeasuredValue raw = Measured(xyz[0], xyz[1], xyz[2]);
        MeasuredValue corrected, carried, expected;
        ASSERT_EQ(QVCorrectMeasuredValue(corrector(c.from), &raw, &corrected), QVSuccess);
        ASSERT_EQ(QVCorrectMeasuredValue(derived, &corrected, &carried), QVSuccess);
        if (c.to == Observer::kRaw)
            expected = raw;
        else
            ASSERT_EQ(QVCorrectMeasuredValue(corrector(c.to), &raw, &expected), QVSuccess);
        ExpectNear(carried.X, expected.X, "X", 0);
        ExpectNear(carried.Y, expected.Y, "Y", 1);
        ExpectNear(carried.Z, expected.Z, "Z", 2);
    }
}

TEST_P(DerivedTest, SingularMatrixToInvertGivesNull)
{
    // "Singular" has a rank-two 2-degree matrix and an invertible 10-degree one.
    const bool inverts2 = GetParam().from == Observer::k2Deg;
    QVCorrector* derived = Get(5, "Singular", 1);
    // Only the source matrix is inverted. The singular 2-degree matrix therefore gives null when
    // it is the source, but can still serve as the target when going from 10 to 2 degrees.
    EXPECT_EQ(derived == nullptr, inverts2);
    // A second request must agree with the first, for a failed derivation as well as for a
    // corrector already made.
    EXPECT_EQ(Get(5, "Singular", 1), derived);
}

TEST_P(DerivedTest, NeedsItsEmissionRows)
{
    // "Diag" has only a 2-degree row.
    const DerivedCase& c = GetParam();
    // Going back to raw takes the source row alone, so of the four exports just the one from 2
    // degrees to raw can work with "Diag".
    const bool needs10 = c.from == Observer::k10Deg || c.to == Observer::k10Deg;
    EXPECT_EQ(Get(5, "Diag", 3) == nullptr, needs10);
    EXPECT_EQ(Get(5, "Diag", 3) == nullptr, needs10);
    EXPECT_EQ(Get(5, "Nothing", 3), nullptr);
    // Both "Pair" rows have revisions above 1, and a higher revision is no substitute.
    EXPECT_EQ(Get(5, "Pair", 1), nullptr);
    EXPECT_EQ(Get(6, "Pair", 3), nullptr);
    EXPECT_EQ(Get(5, std::string(1 << 20, 'P').c_str(), 3), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Exports, DerivedTest,
    testing::Values(DerivedCase{"TenFor2", &QVGet10DegCorrectorFor2DegCorrectedMeasurement,
                                Observer::k2Deg, Observer::k10Deg},
                    DerivedCase{"PlainFor2", &QVGetPlainCorrectorFor2DegCorrectedMeasurement,
                                Observer::k2Deg, Observer::kRaw},
                    DerivedCase{"TwoFor10", &QVGet2DegCorrectorFor10DegCorrectedMeasurement,
                                Observer::k10Deg, Observer::k2Deg},
                    DerivedCase{"PlainFor10", &QVGetPlainCorrectorFor10DegCorrectedMeasurement,
                                Observer::k10Deg, Observer::kRaw}),
    CaseName());

TEST_F(LookupExportsTest, PlainFor2DegOfADiagonalMatrixIsExact)
{
    // The expected elements are the reciprocals of 2, 4 and 8. Powers of two have exact
    // reciprocals in a double, so no tolerance is needed.
    EXPECT_EQ(ElementsOf(QVGetPlainCorrectorFor2DegCorrectedMeasurement(QVDeviceID(5), "Diag", 3)),
              (Elements{0.5, 0, 0, 0, 0.25, 0, 0, 0, 0.125}));
}

// ---- Bad input -------------------------------------------------------------

// Runs first in its own process: the null model is refused only after the
// store has loaded, which the source then shows.
TEST(LookupExportsBadInput, NullModelGivesNothingAfterLoading)
{
    EXPECT_EQ(QVGetEmissionCorrector(QVDeviceID(5), 0, nullptr, 1), nullptr);
    // This path comes too late to count if the refused lookup has loaded the data. Had it returned
    // before loading, the source checked next would have changed.
    QVSetExternalCorrectionDataFilePath("");
    EXPECT_STREQ(QVGetCorrectionDataSrc(), LOOKUP_DATA_PATH);

    EXPECT_EQ(QVEmissionCorrectorExists(QVDeviceID(5), 0, nullptr, 1), 0);
    for (DerivedExport get : {&QVGet10DegCorrectorFor2DegCorrectedMeasurement,
                              &QVGetPlainCorrectorFor2DegCorrectedMeasurement,
                              &QVGet2DegCorrectorFor10DegCorrectedMeasurement,
                              &QVGetPlainCorrectorFor10DegCorrectedMeasurement})
        EXPECT_EQ(get(QVDeviceID(5), nullptr, 3), nullptr);
}

TEST(LookupExportsBadInput, BadKindLoadsTheData)
{
    // Kind 7 is neither 0 nor 1, yet the data is loaded before the call is refused. The test
    // proves this only when it is the first in its process to load the data.
    EXPECT_EQ(QVGetPaperWhiteCorrector(QVDeviceID(5), 7), nullptr);
    QVSetExternalCorrectionDataFilePath("");
    EXPECT_STREQ(QVGetCorrectionDataSrc(), LOOKUP_DATA_PATH);
}

}  // namespace
