/*
 * Holds the number texts of vorq_qv to what standard streams write and FromString reads.
 * StreamText is the reference for writing and FromString<double> for reading; one list of sample
 * values feeds both comparisons, so the text written for a value is also a text to read.
 * Infinities and NaNs are not among the samples and have a test of their own, since a NaN never
 * compares equal to itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>
#include <locale>
#include <random>
#include <sstream>

#include "correlation/number_text.h"
#include "foundation/from_string.h"

namespace {

// What a freshly constructed stream in the classic locale writes.
std::string StreamText(double value, bool fixed8)
{
    std::ostringstream stream;
    // A new stream takes the global locale, which could bring a decimal comma or digit grouping;
    // the classic locale keeps the reference text independent of it.
    stream.imbue(std::locale::classic());
    if (fixed8)
        stream << std::fixed << std::setprecision(8);
    // Without fixed8 the stream's default of six significant digits applies: 2.5e6 becomes
    // "2.5e+06" and 1.0 / 3 becomes "0.333333". With it they are "2500000.00000000" and
    // "0.33333333".
    stream << value;
    return stream.str();
}

std::string Default(double value)
{
    std::string text;
    vorq_qv::AppendDefault(text, value);
    return text;
}

std::string Fixed8(double value)
{
    std::string text;
    vorq_qv::AppendFixed8(text, value);
    return text;
}

std::vector<double> SampleValues()
{
    // Several of these sit where the text changes form or length: 999999.5 rounds up to a seventh
    // digit and so turns into "1e+06", and the largest double needs 309 digits before the point in
    // the fixed style.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.5,
                                  -2.0,
                                  100.0,
                                  1.0 / 3,
                                  1.23456789,
                                  2.5e6,
                                  1250001.0,
                                  2e-5,
                                  1e-4,
                                  9.999995e-5,
                                  999999.5,
                                  123456.5,
                                  0.1,
                                  1e300,
                                  -1e300,
                                  5e-324,
                                  std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::min(),
                                  0.125,
                                  2.5,
                                  3.5};
    // The seed is constant, so a failure comes back on the next run with the same library. Scaling
    // by 2^-40 to 2^40 spreads the magnitudes up to about 1.1e13.
    std::mt19937_64 random(20240307);
    std::uniform_int_distribution<int> exponent(-40, 40);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    for (int i = 0; i < 20000; ++i)
        values.push_back(std::ldexp(mantissa(random), exponent(random)));
    return values;
}

TEST(NumberText, WritesWhatAFreshStreamWrites)
{
    for (double value : SampleValues()) {
        ASSERT_EQ(Default(value), StreamText(value, false)) << value;
        ASSERT_EQ(Fixed8(value), StreamText(value, true)) << value;
    }
}

TEST(NumberText, ReadsFinitesAsFromStringDoes)
{
    std::vector<std::string> texts = {
        "",     "0",   "-0",    "0.5",          "2.5e+06",  "2e-05",  "1e",
        "1e+",  "+5",  " 5",    "5 ",           ".5",       "5.",     "-.5",
        "-",    ".",   "abc",   "1e400",        "-1e400",   "1e-400", "4.94066e-324",
        "0x10", "1,5", "12abc", "1.79769e+308", "infinity", "nanx"};
    for (double value : SampleValues()) {
        texts.push_back(Default(value));
        texts.push_back(Fixed8(value));
    }
    for (const auto& text : texts) {
        const double expected = FromString<double>(text);
        const double actual = vorq_qv::ReadDouble(text);
        // 0.0 and -0.0 compare equal, so only the sign bit tells a text read as negative zero from
        // one read as zero.
        ASSERT_EQ(std::signbit(actual), std::signbit(expected)) << '"' << text << '"';
        // This fails if either side is NaN, so "nanx" must not be read as one.
        ASSERT_EQ(actual, expected) << '"' << text << '"';
    }
}

TEST(NumberText, NonFiniteValuesRoundTrip)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (auto append : {&vorq_qv::AppendDefault, &vorq_qv::AppendFixed8}) {
        std::string text;
        for (double value : {inf, -inf, nan, -nan}) {
            // The separator goes in before each value but the first, so the append functions must
            // add to the text already there, not replace it.
            if (!text.empty())
                text += '|';
            append(text, value);
        }
        EXPECT_EQ(text, "inf|-inf|nan|nan");
    }
    EXPECT_EQ(vorq_qv::ReadDouble("inf"), inf);
    EXPECT_EQ(vorq_qv::ReadDouble("-inf"), -inf);
    EXPECT_TRUE(std::isnan(vorq_qv::ReadDouble("nan")));
    EXPECT_TRUE(std::isnan(vorq_qv::ReadDouble("-nan")));  // as a stream writes a negative NaN
}

}  // namespace
