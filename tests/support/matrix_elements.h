// The nine elements of a matrix corrector, as QVGetMatrix gives them.
#pragma once

#include <gtest/gtest.h>

#include <array>

#include <qvcorrector.h>

// Row by row: the element of row i and column j at 3 * i + j.
using Elements = std::array<double, 9>;

// What QVGetMatrix writes for c; zeros, and a failed expectation, when c is
// not a matrix corrector.
inline Elements ElementsOf(QVCorrector* c)
{
    Elements e{};
    EXPECT_EQ(QVGetMatrix(c, e.data()), 1);
    return e;
}
