/*
 * Holds FromStringFast to the results of FromString: each text is read by both and the two values
 * must agree, whether the text is a number, a number with a tail, or no number at all. Texts come
 * from a hand-picked list, from short random strings and from random doubles printed in several
 * formats. FromString is the reference throughout, so an error that both share goes unseen here.
 * The random engines have fixed seeds, so a failing text comes up again on the next run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "foundation/from_string.h"
#include "foundation/from_string_fast.h"
#include "support/record_bytes.h"

namespace {

template <class T>
void ExpectSameAsFromString(const std::string& text)
{
    // SameBytes rather than == decides, because for doubles == takes 0.0 and -0.0 as equal and a
    // NaN as unequal to itself.
    const T slow = FromString<T>(text);
    const T fast = FromStringFast<T>(text);
    EXPECT_TRUE(SameBytes(slow, fast))
        << "\"" << text << "\": FromString " << +slow << ", FromStringFast " << +fast;
}

const std::vector<std::string> kTricky = {
    "",
    " ",
    "0",
    "-0",
    "+0",
    "00012",
    "1",
    "-1",
    "+1",
    "12abc",
    "  42|7",
    "\t\r\n\v\f5",
    "1.5",
    "-1.5",
    ".5",
    "-.5",
    "5.",
    "-5.",
    ".",
    "-",
    "+",
    "-.",
    "e5",
    ".e5",
    "1e",
    "1e+",
    "1e-",
    "1E5",
    "1e5",
    "1e+5",
    "1e-5",
    "1.e5",
    "1e5e",
    "1e5.",
    "1.2.3",
    "1..2",
    "--1",
    "-+1",
    "0x1p3",
    "0x10",
    "inf",
    "-inf",
    "nan",
    "infinity",
    "1e308",
    "1e309",
    "-1e309",
    "1e-307",
    "2.2250738585072014e-308",
    "1e-310",
    "1e-400",
    "0e-400",
    "0.000e999",
    "9.3198e-003",
    "-1.0324e-002",
    "0.86461",
    "1.0244",
    "0.96486\r",
    "1,5",
    "1 5",
    "2147483647",
    "2147483648",
    "-2147483648",
    "-2147483649",
    "65535",
    "65536",
    "-65535",
    "4294967295",
    "4294967296",
    "99999999999999999999",
    "0.1000000000000000055511151231257827",
    "123456789012345678901234567890",
    "1.7976931348623157e308",
    "1.7976931348623159e308",
    // Where exact doubles end: 2^53 and 2^53 + 1, 19 and 20 digits, powers
    // of ten 22 and 23, leading zeros that shift the power.
    "9007199254740992",
    "-9007199254740993",
    "9007199254740993e-5",
    "1234567890123456789",
    "12345678901234567890",
    "0.1234567890123456789",
    "1e22",
    "1e23",
    "-1e-22",
    "1e-23",
    "4.5e22",
    "123e-24",
    "0.000123",
    "-0.0",
    "0e99999999999",
    "00000000000000000000000001.5",
    "0.00000000000000000000000015e25",
    "1e00000000000000000000022",
    "1e99999999999",
    "0.000000000000000000000000000000000000000001e44",
    "7e+0",
    "7e-0",
    "1.5e",
    "1.5E-x",
};

TEST(FromStringFast, AgreesWithFromStringOnTrickyTexts)
{
    std::vector<std::string> texts = kTricky;
    // Many zeros after the point, and an exponent that takes them back or not.
    texts.push_back("0." + std::string(439, '0') + "1e440");
    // The 1 is digit 440 after the point, so e440 gives exactly 1, while e4400 gives 10^3960, far
    // beyond a double. In the next text the 3 is digit 5001, so e5000 leaves -0.3.
    texts.push_back("0." + std::string(439, '0') + "1e4400");
    texts.push_back("-0." + std::string(5000, '0') + "3e5000");
    for (const std::string& text : texts) {
        // One text can be in range for one type and not for another: 65536 fits int and uint32_t
        // but not unsigned short.
        ExpectSameAsFromString<double>(text);
        ExpectSameAsFromString<int>(text);
        ExpectSameAsFromString<unsigned short>(text);
        ExpectSameAsFromString<uint32_t>(text);
    }
}

// Random texts over the characters that numbers, their neighbours and the
// data texts are made of.
TEST(FromStringFast, AgreesWithFromStringOnRandomTexts)
{
    // Repeated characters are drawn more often: 0 and 1 stand here four times each, the point
    // twice.
    const std::string alphabet = "0123456789000111-+.eE .x\r\tin,|";
    std::mt19937 random(20261227);
    std::uniform_int_distribution<size_t> length(0, 14);
    // Both bounds of the distribution are inclusive, hence size() - 1. The lengths above likewise
    // include 0, the empty text.
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    for (int i = 0; i < 50000; ++i) {
        std::string text(length(random), ' ');
        for (char& c : text)
            c = alphabet[pick(random)];
        ExpectSameAsFromString<double>(text);
        ExpectSameAsFromString<int>(text);
        ExpectSameAsFromString<unsigned short>(text);
        // Stops at the first text that differs, instead of reporting thousands.
        if (HasFailure())
            return;
    }
}

// Numbers as the data write them: random doubles in both number styles and
// with up to seventeen significant digits.
TEST(FromStringFast, AgreesWithFromStringOnWrittenNumbers)
{
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> value(-2.0, 2.0);
    std::uniform_int_distribution<int> exponent(-320, 310);
    char text[64];
    for (int i = 0; i < 20000; ++i) {
        // The integer division leaves powers from -32 to 31. The longest text is then %.8f of
        // nearly -2e31: a sign, 32 digits, the point and 8 decimals, 42 characters, which fits in
        // text.
        const double v = value(random) * std::pow(10.0, exponent(random) / 10);
        // Seventeen significant digits tell any two doubles apart; %.8f turns the tiny values into
        // zeros, with a minus sign for negative ones.
        for (const char* format : {"%.5g", "%.17g", "%.4e", "%.8f"}) {
            std::snprintf(text, sizeof text, format, v);
            ExpectSameAsFromString<double>(text);
        }
        if (HasFailure())
            return;
    }
}

}  // namespace
