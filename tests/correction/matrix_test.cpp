/*
 * Checks the matrix arithmetic behind the correctors: inversion, multiplication and the limits on
 * shape. Results are compared exactly where the numbers leave no rounding, and within a tolerance
 * for a matrix of arbitrary elements. Input that does not fit is answered in different ways: a
 * singular matrix has no inverse, operands of unsuitable shape give a copy, and too many elements
 * throw.
 */
#include <gtest/gtest.h>

#include "case_name.h"

#include <cmath>
#include <initializer_list>

#include "correction/matrix.h"

namespace {

Matrix Make(int16_t rows, int16_t cols, std::initializer_list<double> values)
{
    Matrix m(rows, cols);
    // The values are read row by row with no check of their number, so the list must hold rows *
    // cols of them.
    auto it = values.begin();
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            m(i, j) = *it++;
    return m;
}

// Every element equal, bit for bit apart from the sign of zero.
void ExpectEqual(const Matrix& actual, const Matrix& expected)
{
    // The shapes are asserted first because the loops index expected by the bounds of actual.
    ASSERT_EQ(actual.Rows(), expected.Rows());
    ASSERT_EQ(actual.Cols(), expected.Cols());
    for (int i = 0; i < actual.Rows(); ++i)
        for (int j = 0; j < actual.Cols(); ++j)
            EXPECT_EQ(actual(i, j), expected(i, j)) << "element (" << i << ", " << j << ")";
}

TEST(Matrix, StartsAsPositiveZeros)
{
    const Matrix m(3, 1);
    ASSERT_EQ(m.Rows(), 3);
    ASSERT_EQ(m.Cols(), 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m(i, 0), 0.0);
        // The comparison above would accept -0.0 as well.
        EXPECT_FALSE(std::signbit(m(i, 0)));
    }
}

struct InverseCase {
    const char* id;
    Matrix m;
    Matrix inverse;

    friend void PrintTo(const InverseCase& c, std::ostream* os) { *os << c.id; }
};

class MatrixInverseTest : public testing::TestWithParam<InverseCase> {};

TEST_P(MatrixInverseTest, Inverts)
{
    const auto inverse = GetParam().m.Inverse();
    // Stops the test before an empty result is dereferenced.
    ASSERT_TRUE(inverse.has_value());
    ExpectEqual(*inverse, GetParam().inverse);
}

// In two_by_two the determinant is 1 * 4 - 2 * 3 = -2, so the first element is 4 / -2 = -2 and the
// third -3 / -2 = 1.5. A matrix that is not square comes back unchanged instead of giving an empty
// result.
INSTANTIATE_TEST_SUITE_P(
    Cases, MatrixInverseTest,
    testing::Values(InverseCase{"identity", Make(3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1}),
                                Make(3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1})},
                    InverseCase{"diagonal", Make(3, 3, {2, 0, 0, 0, 4, 0, 0, 0, 8}),
                                Make(3, 3, {0.5, 0, 0, 0, 0.25, 0, 0, 0, 0.125})},
                    InverseCase{"two_by_two", Make(2, 2, {1, 2, 3, 4}),
                                Make(2, 2, {-2, 1, 1.5, -0.5})},
                    // Zero pivots: the row below is exchanged in.
                    InverseCase{"swap", Make(2, 2, {0, 1, 1, 0}), Make(2, 2, {0, 1, 1, 0})},
                    InverseCase{"swap_3x3", Make(3, 3, {0, 0, 2, 0, 4, 0, 8, 0, 0}),
                                Make(3, 3, {0, 0, 0.125, 0, 0.25, 0, 0.5, 0, 0})},
                    InverseCase{"not_square", Make(3, 1, {1, 2, 3}), Make(3, 1, {1, 2, 3})}),
    CaseName());

TEST(Matrix, SingularMatricesHaveNoInverse)
{
    EXPECT_FALSE(Matrix(3, 3).Inverse().has_value());
    // The second row is twice the first, so elimination leaves no pivot for it. In the matrix
    // after this one the first column is all zeros, and exchanging rows cannot supply one.
    EXPECT_FALSE(Make(3, 3, {1, 2, 3, 2, 4, 6, 0, 0, 1}).Inverse().has_value());
    EXPECT_FALSE(Make(2, 2, {0, 1, 0, 1}).Inverse().has_value());
}

TEST(Matrix, InverseOfANearIdentityMatrixUndoesIt)
{
    const Matrix m = Make(
        3, 3,
        {0.86461, 0.030195, 0.012871, -0.069159, 1.0244, 0.017185, -0.010324, 0.011396, 0.96486});
    // Both steps round, so the product is the identity only to within a few units in the last
    // place.
    const Matrix product = m.Multiply(*m.Inverse());
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(product(i, j), i == j ? 1.0 : 0.0, 1e-15);
}

TEST(Matrix, MultiplyChecksShapes)
{
    const Matrix a = Make(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    const Matrix v = Make(3, 1, {1, -1, 2});
    // The first element is 1 * 1 + 2 * -1 + 3 * 2 = 5.
    ExpectEqual(a.Multiply(v), Make(3, 1, {5, 11, 17}));
    ExpectEqual(v.Multiply(a), v);  // 3x1 by 3x3 does not fit: a copy

    const Matrix b = Make(2, 3, {1, 2, 3, 4, 5, 6});
    const Matrix c = Make(3, 2, {7, 8, 9, 10, 11, 12});
    ExpectEqual(b.Multiply(c), Make(2, 2, {58, 64, 139, 154}));
}

TEST(Matrix, MultiplySumsFromPositiveZeroInOrder)
{
    // -0.0 * 1 summed from +0.0 gives +0.0.
    const Matrix r = Make(1, 1, {1}).Multiply(Make(1, 1, {-0.0}));
    EXPECT_FALSE(std::signbit(r(0, 0)));
    // (0 + 1e16) + 1 + -1e16 is 0 in this order, 1 in another.
    const Matrix s = Make(1, 3, {1e16, 1, -1e16}).Multiply(Make(3, 1, {1, 1, 1}));
    EXPECT_EQ(s(0, 0), 0.0);
}

TEST(Matrix, HoldsAtMostNineElements)
{
    // The limit is on the number of elements, not on a side: 1 by 9 fits, while 4 by 4 needs 16.
    EXPECT_NO_THROW(Matrix(1, 9));
    EXPECT_THROW(Matrix(4, 4), std::length_error);
    EXPECT_EQ(Matrix(-1, 3).Rows(), 0);
}

}  // namespace
