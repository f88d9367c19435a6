#include <gtest/gtest.h>

#include <cstring>

#include "correction/corrector.h"

namespace {

MeasuredValue Filled(double value)
{
    MeasuredValue v;
    double* fields = &v.lead[0];
    for (int i = 0; i < 18; ++i)
        fields[i] = value + i;
    return v;
}

const QVMatrixCorrector kMatrix(QVDeviceID(5), "", QVDeviceID(1), "", "m", "", 1, 0.9, 0.1, 0,
                                0, 1.1, 0, 0.01, 0, 0.95);
const QVShiftCorrector kShift(QVDeviceID(5), "", QVDeviceID(1), "", "m", "", 1, 0.004, -0.003);
const QVCorrector kPlain(QVDeviceID{}, "", QVDeviceID{}, "", "", "", 0);

QVCorrector* Handle(const QVCorrector& c)
{
    return const_cast<QVCorrector*>(&c);
}

TEST(CorrectorExports, Version)
{
    EXPECT_EQ(QVCorrectorVersion(), 0x010B0000u);
    EXPECT_EQ(QVCorrectorVersion(), QV_VERSION_NUMBER);
}

TEST(CorrectorExports, CorrectInPlaceEqualsCorrectIntoAnotherRecord)
{
    for (const QVCorrector* c : {&kPlain, static_cast<const QVCorrector*>(&kMatrix),
                                 static_cast<const QVCorrector*>(&kShift)}) {
        const MeasuredValue in = Filled(0.25);
        MeasuredValue out;
        ASSERT_EQ(QVCorrectMeasuredValue(Handle(*c), &in, &out), QVSuccess);
        MeasuredValue same = in;
        ASSERT_EQ(QVCorrectMeasuredValue(Handle(*c), &same, &same), QVSuccess);
        EXPECT_EQ(std::memcmp(&same, &out, sizeof out), 0);
    }
}

TEST(CorrectorExports, NullPointersWriteNothing)
{
    const MeasuredValue in = Filled(1);
    MeasuredValue out = Filled(7);
    const MeasuredValue before = out;
    EXPECT_EQ(QVCorrectMeasuredValue(nullptr, &in, &out), QVErrorNullPointer);
    EXPECT_EQ(QVCorrectMeasuredValue(Handle(kPlain), nullptr, &out), QVErrorNullPointer);
    EXPECT_EQ(QVCorrectMeasuredValue(Handle(kPlain), &in, nullptr), QVErrorNullPointer);
    EXPECT_EQ(std::memcmp(&out, &before, sizeof out), 0);

    double x = 0;
    EXPECT_EQ(QVGetMatrix(Handle(kMatrix), nullptr), 0);
    EXPECT_EQ(QVGetShift(Handle(kShift), nullptr, &x), 0);
    EXPECT_EQ(QVGetShift(Handle(kShift), &x, nullptr), 0);
    EXPECT_EQ(x, 0);
}

TEST(CorrectorExports, PlainCorrectionOfZerosKeepsTheOtherFields)
{
    MeasuredValue in = Filled(3);
    in.X = in.Y = in.Z = 0;
    MeasuredValue out;
    ASSERT_EQ(QVCorrectMeasuredValue(Handle(kPlain), &in, &out), QVSuccess);
    EXPECT_EQ(out.x, 0.0);
    EXPECT_EQ(out.y, 0.0);
    MeasuredValue expected = in;
    expected.x = expected.y = 0;
    EXPECT_EQ(std::memcmp(&out, &expected, sizeof out), 0);
}

TEST(CorrectorExports, GetMatrixOnlyForMatrixCorrectors)
{
    double m[9];
    ASSERT_EQ(QVGetMatrix(Handle(kMatrix), m), 1);
    const double expected[9] = {0.9, 0.1, 0, 0, 1.1, 0, 0.01, 0, 0.95};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(m[i], expected[i]) << i;

    for (QVCorrector* c : {Handle(kPlain), Handle(kShift), static_cast<QVCorrector*>(nullptr)}) {
        double untouched[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
        EXPECT_EQ(QVGetMatrix(c, untouched), 0);
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(untouched[i], i + 1);
    }
}

TEST(CorrectorExports, GetShiftOnlyForShiftCorrectors)
{
    double x = 0, y = 0;
    ASSERT_EQ(QVGetShift(Handle(kShift), &x, &y), 1);
    EXPECT_EQ(x, 0.004);
    EXPECT_EQ(y, -0.003);

    for (QVCorrector* c : {Handle(kPlain), Handle(kMatrix), static_cast<QVCorrector*>(nullptr)}) {
        x = 5, y = 6;
        EXPECT_EQ(QVGetShift(c, &x, &y), 0);
        EXPECT_EQ(x, 5);
        EXPECT_EQ(y, 6);
    }
}

}  // namespace
