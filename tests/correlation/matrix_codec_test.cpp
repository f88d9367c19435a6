/*
 * Checks that nine doubles are written as texts of eight decimals joined by '|', and that reading
 * such a text gives the numbers back. The table-driven cases fix the exact text, rounding and sign
 * included. The plain tests send a matrix through SerializeCorrelationMatrix and
 * ParseCorrelationMatrix in turn, or hand the parser texts with too few or too many fields.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "case_name.h"

#include "correlation/matrix_codec.h"

namespace {

struct MatrixTextCase {
    const char* id;
    double matrix[9];
    const char* text;

    // GoogleTest finds this friend by argument-dependent lookup and prints the id in a failure
    // message in place of the raw bytes.
    friend void PrintTo(const MatrixTextCase& c, std::ostream* os) { *os << c.id; }
};

class MatrixTextTest : public testing::TestWithParam<MatrixTextCase> {};

TEST_P(MatrixTextTest, WritesFixedEightDecimals)
{
    const auto& c = GetParam();
    EXPECT_EQ(SerializeCorrelationMatrix(c.matrix), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MatrixTextTest,
    testing::Values(MatrixTextCase{"identity",
                                   {1, 0, 0, 0, 1, 0, 0, 0, 1},
                                   "1.00000000|0.00000000|0.00000000|0.00000000|1.00000000|"
                                   "0.00000000|0.00000000|0.00000000|1.00000000"},
                    MatrixTextCase{"wide_and_thirds",
                                   {1234.5, 2.0 / 3.0, 1.0 / 3.0, -2, 250, 0.5, 0, 0, 0},
                                   "1234.50000000|0.66666667|0.33333333|-2.00000000|250.00000000|"
                                   "0.50000000|0.00000000|0.00000000|0.00000000"},
                    MatrixTextCase{"negative_rounding_to_zero_keeps_sign",
                                   {-1e-9, 0, 0, 0, 0, 0, 0, 0, -0.000000004},
                                   "-0.00000000|0.00000000|0.00000000|0.00000000|0.00000000|"
                                   "0.00000000|0.00000000|0.00000000|-0.00000000"}),
    CaseName());

TEST(MatrixCodecTest, RoundTripKeepsEightDecimals)
{
    double matrix[9];
    for (int i = 0; i < 9; ++i) {
        matrix[i] = (i - 4) * 1.234567891234 + 1.0 / (i + 3);
    }
    double back[9];
    ASSERT_TRUE(ParseCorrelationMatrix(SerializeCorrelationMatrix(matrix), back));
    for (int i = 0; i < 9; ++i) {
        // Rounding to eight decimals moves a value by at most 0.5e-8; the extra 1e-15 allows for
        // the error of the binary doubles themselves.
        EXPECT_NEAR(back[i], matrix[i], 0.5e-8 + 1e-15) << "element " << i;
    }
}

TEST(MatrixCodecTest, NonFiniteElementsRoundTrip)
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const double matrix[9] = {kInf, -kInf, std::nan(""), 0, 0, 0, 0, 0, 0};
    const std::string text = SerializeCorrelationMatrix(matrix);
    // 17 characters cover the three non-finite texts with their separators and the start of the
    // first zero.
    EXPECT_EQ(text.substr(0, 17), "inf|-inf|nan|0.00");
    double back[9];
    ASSERT_TRUE(ParseCorrelationMatrix(text, back));
    EXPECT_EQ(back[0], kInf);
    EXPECT_EQ(back[1], -kInf);
    EXPECT_TRUE(std::isnan(back[2]));
}

TEST(MatrixCodecTest, EightFieldsAreRefusedAndNothingIsWritten)
{
    // Sevens everywhere make a partial write visible, for instance a 1 in element 0; element 6
    // alone would look the same.
    double matrix[9] = {7, 7, 7, 7, 7, 7, 7, 7, 7};
    EXPECT_FALSE(ParseCorrelationMatrix("1|2|3|4|5|6|7|8", matrix));
    for (double v : matrix) {
        EXPECT_EQ(v, 7);
    }
}

TEST(MatrixCodecTest, TenFieldsGiveTheFirstNine)
{
    double matrix[9] = {};
    ASSERT_TRUE(ParseCorrelationMatrix("1|2|3|4|5|6|7|8|9|10", matrix));
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(matrix[i], i + 1);
    }
}

}  // namespace
