/*
 * Checks the arithmetic of the plain, matrix and shift correctors together with the calls they
 * make to the colour-math library. The library's conversions are wrapped by recording ones, so a
 * test sees which conversion ran, in which order and with what argument, as well as the result.
 * The record is shared by the whole process: the fixture clears it before each test, and a test
 * that checks it after several corrections clears it in between.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "correction/colour_math.h"
#include "correction/corrector.h"
#include "support/correctors.h"
#include "support/measured_value.h"
#include "support/record_bytes.h"
#include "tinvex_spy.h"

namespace {

using tinvex_spy::Function;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

QVCorrector Plain() { return QVCorrector(QVDeviceID{}, "", QVDeviceID{}, "", "", "", 0); }

// The id 5, the model and the revision 2 are fixed here and read back by
// KeepsItsIdentificationAndMatrix, so they change together.
std::unique_ptr<QVMatrixCorrector> WithMatrix(const Elements& m)
{
    return MakeMatrixCorrector(5, "model", 2, m);
}

class CorrectorTest : public testing::Test {
protected:
    void SetUp() override { tinvex_spy::Reset(); }
};

TEST_F(CorrectorTest, PlainCorrectionClampsThenComputesTheChromaticity)
{
    const MeasuredValue in = Measured(-1, 2, 3);
    const MeasuredValue out = Plain().Correct(in);
    ASSERT_EQ(tinvex_spy::Calls().size(), 1u);
    const auto& call = tinvex_spy::Calls()[0];
    EXPECT_EQ(call.function, Function::XYZ2xy);
    EXPECT_EQ(call.argument.X, 0.0);
    EXPECT_EQ(call.argument.Y, 2.0);
    EXPECT_EQ(call.argument.Z, 3.0);
    EXPECT_EQ(out.x, 0.0);
    // With X clamped to 0 the sum is 5 and y is 2 / 5 = 0.4. Without the clamp the sum would be 4
    // and y 0.5.
    EXPECT_EQ(out.y, 0.4);
    EXPECT_TRUE(SameCarriedFields(out, in));
}

TEST_F(CorrectorTest, PlainCorrectionOfZerosSkipsTheColourMath)
{
    // Each input is all zeros once clamped, where X / (X + Y + Z) would divide zero by zero. The
    // corrector then sets x and y to zero without a call.
    struct {
        const char* id;
        MeasuredValue in;
    } cases[] = {{"negative", Measured(-5, -5, -5)},
                 {"negative_zero", Measured(-0.0, 0.0, 0.0)},
                 {"zeros", Measured(0, 0, 0)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        tinvex_spy::Reset();
        const MeasuredValue out = Plain().Correct(c.in);
        EXPECT_TRUE(tinvex_spy::Calls().empty());
        EXPECT_EQ(out.x, 0.0);
        // The comparison with 0.0 also accepts -0.0, so the sign is checked apart.
        EXPECT_FALSE(std::signbit(out.x));
        EXPECT_FALSE(std::signbit(out.y));
        EXPECT_EQ(out.y, 0.0);
        EXPECT_EQ(out.X, 0.0);
        EXPECT_TRUE(SameCarriedFields(out, c.in));
    }
    // -0.0 does not compare less than zero, so it is not replaced.
    EXPECT_TRUE(std::signbit(Plain().Correct(Measured(-0.0, 0.0, 0.0)).X));
}

TEST_F(CorrectorTest, PlainCorrectionPassesNaNOn)
{
    // NaN does not compare less than zero, so the clamp leaves it as it is and the conversion is
    // still called.
    const MeasuredValue out = Plain().Correct(Measured(kNaN, 1, 1));
    EXPECT_TRUE(std::isnan(out.X));
    ASSERT_EQ(tinvex_spy::Calls().size(), 1u);
    EXPECT_TRUE(std::isnan(tinvex_spy::Calls()[0].argument.X));
}

TEST_F(CorrectorTest, IdentityMatrixMatchesThePlainCorrectorButForNegativeZero)
{
    const auto identity = WithMatrix({1, 0, 0, 0, 1, 0, 0, 0, 1});
    const MeasuredValue in = Measured(0.3, 0.5, 0.2);
    const MeasuredValue a = identity->Correct(in);
    const MeasuredValue b = Plain().Correct(in);
    EXPECT_TRUE(SameBytes(a, b));

    // The row sum for X is -0.0 * 1 + 1 * 0 + 1 * 0. Adding a positive zero to -0.0 gives +0.0, so
    // the matrix drops the sign that the plain corrector keeps.
    const MeasuredValue z = identity->Correct(Measured(-0.0, 1, 1));
    EXPECT_FALSE(std::signbit(z.X));
}

TEST_F(CorrectorTest, MatrixCorrectionSumsInRowOrderAndClamps)
{
    // The third row depends on the order of its sum. Doubles near 1e16 are 2 apart, so the 1 is
    // lost when it is added second; adding the two large terms first would give 1.
    const auto m = WithMatrix({1, -2, 0, 0.5, 0.25, 0, 1e16, 1, -1e16});
    const MeasuredValue out = m->Correct(Measured(1, 1, 1));
    ASSERT_EQ(tinvex_spy::Calls().size(), 1u);
    const auto& arg = tinvex_spy::Calls()[0].argument;
    EXPECT_EQ(arg.X, 0.0);  // 1 - 2 clamped
    EXPECT_EQ(arg.Y, 0.75);
    EXPECT_EQ(arg.Z, 0.0);  // ((0 + 1e16) + 1) - 1e16
    EXPECT_EQ(out.X, 0.0);
}

TEST_F(CorrectorTest, ZeroMatrixGivesZerosWithoutTheColourMath)
{
    // The input is not zero but the products are, so the check for zeros has to look at the
    // corrected values.
    const auto zero = WithMatrix({0, 0, 0, 0, 0, 0, 0, 0, 0});
    const MeasuredValue out = zero->Correct(Measured(3, 4, 5));
    EXPECT_TRUE(tinvex_spy::Calls().empty());
    EXPECT_EQ(out.X, 0.0);
    EXPECT_EQ(out.Y, 0.0);
    EXPECT_EQ(out.Z, 0.0);
    EXPECT_EQ(out.x, 0.0);
    EXPECT_EQ(out.y, 0.0);
}

TEST_F(CorrectorTest, ShiftCorrectorShiftsThenRecomputesXZ)
{
    const QVShiftCorrector pw(QVDeviceID(5), "", QVDeviceID(1), "", "m", "", 1, 0.003, -0.002);
    // These components sum to 1, so x and y equal X and Y and the shifted values can be written
    // down directly.
    const MeasuredValue in = Measured(0.25, 0.5, 0.25);
    const MeasuredValue out = pw.Correct(in);
    ASSERT_EQ(tinvex_spy::Calls().size(), 2u);
    EXPECT_EQ(tinvex_spy::Calls()[0].function, Function::XYZ2xy);
    const auto& arg = tinvex_spy::Calls()[1].argument;
    EXPECT_EQ(tinvex_spy::Calls()[1].function, Function::Yxy2XZ);
    // Written as the sum the corrector forms, because the comparison is exact and a rounded sum
    // need not equal the literal 0.253.
    EXPECT_EQ(arg.x, 0.25 + 0.003);
    EXPECT_EQ(arg.y, 0.5 + -0.002);
    EXPECT_EQ(arg.Y, 0.5);
    EXPECT_DOUBLE_EQ(out.X, 0.253 * 0.5 / 0.498);
    EXPECT_DOUBLE_EQ(out.Z, (1 - 0.253 - 0.498) * 0.5 / 0.498);
    EXPECT_TRUE(SameCarriedFields(out, in));
}

TEST_F(CorrectorTest, ShiftCorrectorHandsZerosOnUnchecked)
{
    const QVShiftCorrector pw(QVDeviceID(5), "", QVDeviceID(1), "", "m", "", 1, 0.003, -0.002);
    pw.Correct(Measured(0, 0, 0));
    // For zeros the plain step makes no call and gives x = y = 0, so the bare shift reaches
    // Yxy2XZ, negative y included.
    ASSERT_EQ(tinvex_spy::Calls().size(), 1u);
    const auto& arg = tinvex_spy::Calls()[0].argument;
    EXPECT_EQ(tinvex_spy::Calls()[0].function, Function::Yxy2XZ);
    EXPECT_EQ(arg.Y, 0.0);
    EXPECT_EQ(arg.x, 0.003);
    EXPECT_EQ(arg.y, -0.002);
}

TEST_F(CorrectorTest, ShiftCorrectorWithoutShiftIsYxy2XZOfThePlainCorrection)
{
    const QVShiftCorrector pw(QVDeviceID(5), "", QVDeviceID(1), "", "m", "", 1, 0.0, 0.0);
    const MeasuredValue in = Measured(0.2, 0.3, 0.4);
    const MeasuredValue out = pw.Correct(in);
    // X and Z are recomputed even without a shift and may then differ from the measured ones in
    // the last bits. The expected value goes through the same conversion to match byte for byte.
    const MeasuredValue expected = TinvexTristimulusOf(Plain().Correct(in));
    EXPECT_TRUE(SameBytes(out, expected));
}

TEST(Corrector, KeepsItsIdentificationAndMatrix)
{
    const auto m = WithMatrix({1, 2, 3, 4, 5, 6, 7, 8, 9});
    EXPECT_EQ(m->sensor_id, QVDeviceID(5));
    EXPECT_EQ(m->GetModel(), "model");
    EXPECT_EQ(m->rev, 2);
    // Element (i, j) is 3 * i + j + 1, for example 6 at (1, 2), so exchanged rows and columns
    // would show.
    const Matrix copy = m->GetMatrix();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(copy(i, j), 3 * i + j + 1);
}

}  // namespace
