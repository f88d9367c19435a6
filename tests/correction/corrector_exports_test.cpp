/*
 * Exercises the exported functions that work on a corrector handle: correcting a measured value
 * and reading out a matrix or a shift, with the version number beside them. One constant corrector
 * of each of three types is built at start-up and reaches the exports through Handle. Where a call
 * must be refused, its output is filled with a marker first, so that a write of any kind shows.
 */
#include <gtest/gtest.h>

#include "correction/corrector.h"
#include "support/matrix_elements.h"
#include "support/measured_value.h"
#include "support/record_bytes.h"

namespace {

const QVMatrixCorrector kMatrix(QVDeviceID(5), "", QVDeviceID(1), "", "m", "", 1, 0.9, 0.1, 0, 0,
                                1.1, 0, 0.01, 0, 0.95);
const QVShiftCorrector kShift(QVDeviceID(5), "", QVDeviceID(1), "", "m", "", 1, 0.004, -0.003);
const QVCorrector kPlain(QVDeviceID{}, "", QVDeviceID{}, "", "", "", 0);

// The exports take a non-const pointer while the correctors here are const objects. The cast holds
// only as long as no export writes to the corrector, since writing to a const object is undefined.
QVCorrector* Handle(const QVCorrector& c) { return const_cast<QVCorrector*>(&c); }

TEST(CorrectorExports, Version)
{
    EXPECT_EQ(QVCorrectorVersion(), 0x010B0000u);
    EXPECT_EQ(QVCorrectorVersion(), QV_VERSION_NUMBER);
}

TEST(CorrectorExports, CorrectInPlaceEqualsCorrectIntoAnotherRecord)
{
    // The casts give the list one element type; with three pointer types in the braces the loop
    // would not compile.
    for (const QVCorrector* c : {&kPlain, static_cast<const QVCorrector*>(&kMatrix),
                                 static_cast<const QVCorrector*>(&kShift)}) {
        const MeasuredValue in = Filled(0.25);
        MeasuredValue out;
        ASSERT_EQ(QVCorrectMeasuredValue(Handle(*c), &in, &out), QVSuccess);
        // Input and output are one record here, so a correction that overwrote a field before its
        // last read would differ from out.
        MeasuredValue same = in;
        ASSERT_EQ(QVCorrectMeasuredValue(Handle(*c), &same, &same), QVSuccess);
        EXPECT_TRUE(SameBytes(same, out));
    }
}

TEST(CorrectorExports, NullPointersWriteNothing)
{
    const MeasuredValue in = Filled(1);
    MeasuredValue out = Marked<MeasuredValue>();
    EXPECT_EQ(QVCorrectMeasuredValue(nullptr, &in, &out), QVErrorNullPointer);
    EXPECT_EQ(QVCorrectMeasuredValue(Handle(kPlain), nullptr, &out), QVErrorNullPointer);
    EXPECT_EQ(QVCorrectMeasuredValue(Handle(kPlain), &in, nullptr), QVErrorNullPointer);
    EXPECT_TRUE(IsMarked(out));

    double x = Marked<double>();
    EXPECT_EQ(QVGetMatrix(Handle(kMatrix), nullptr), 0);
    EXPECT_EQ(QVGetShift(Handle(kShift), nullptr, &x), 0);
    EXPECT_EQ(QVGetShift(Handle(kShift), &x, nullptr), 0);
    EXPECT_TRUE(IsMarked(x));
}

TEST(CorrectorExports, PlainCorrectionOfZerosKeepsTheOtherFields)
{
    MeasuredValue in = Filled(3);
    in.X = in.Y = in.Z = 0;
    MeasuredValue out;
    ASSERT_EQ(QVCorrectMeasuredValue(Handle(kPlain), &in, &out), QVSuccess);
    EXPECT_EQ(out.x, 0.0);
    EXPECT_EQ(out.y, 0.0);
    // Starting from the input lets the byte comparison cover the fields that must be carried over.
    MeasuredValue expected = in;
    expected.x = expected.y = 0;
    EXPECT_TRUE(SameBytes(out, expected));
}

TEST(CorrectorExports, GetMatrixOnlyForMatrixCorrectors)
{
    EXPECT_EQ(ElementsOf(Handle(kMatrix)), (Elements{0.9, 0.1, 0, 0, 1.1, 0, 0.01, 0, 0.95}));

    for (QVCorrector* c : {Handle(kPlain), Handle(kShift), static_cast<QVCorrector*>(nullptr)}) {
        Elements untouched = Marked<Elements>();
        EXPECT_EQ(QVGetMatrix(c, untouched.data()), 0);
        EXPECT_TRUE(IsMarked(untouched));
    }
}

TEST(CorrectorExports, GetShiftOnlyForShiftCorrectors)
{
    double x = 0, y = 0;
    ASSERT_EQ(QVGetShift(Handle(kShift), &x, &y), 1);
    EXPECT_EQ(x, 0.004);
    EXPECT_EQ(y, -0.003);

    for (QVCorrector* c : {Handle(kPlain), Handle(kMatrix), static_cast<QVCorrector*>(nullptr)}) {
        // Overwrites the shift read above, so that a write by a refused call can be told from it.
        x = y = Marked<double>();
        EXPECT_EQ(QVGetShift(c, &x, &y), 0);
        EXPECT_TRUE(IsMarked(x));
        EXPECT_TRUE(IsMarked(y));
    }
}

}  // namespace
