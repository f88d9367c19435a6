/*
 * Pins down FromString with literal expected values: it skips leading blanks, reads the longest
 * number at the front and ignores what follows. Where no number can be read, or it does not fit
 * the type, the result is zero, so a caller cannot tell a failed read from a real 0. The last two
 * tests check that reads do not disturb each other, in sequence or across threads.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

#include "foundation/from_string.h"

namespace {

TEST(FromString, ReadsTheLeadingNumberAndIgnoresTheRest)
{
    EXPECT_EQ(FromString<int>("  42abc"), 42);
    EXPECT_EQ(FromString<int>("-7|8"), -7);
    EXPECT_EQ(FromString<unsigned short>("0012"), 12);  // decimal, not octal
    EXPECT_EQ(FromString<unsigned short>("65535"), 65535);
    EXPECT_EQ(FromString<uint32_t>("4294967295"), 4294967295u);
    EXPECT_EQ(FromString<double>("1.5 "), 1.5);
}

TEST(FromString, ReadsBothNumberStylesOfTheDataTexts)
{
    EXPECT_EQ(FromString<double>("2.5e+06"), 2.5e6);
    EXPECT_EQ(FromString<double>("0.333333"), 0.333333);
    EXPECT_EQ(FromString<double>("9.3198e-003"), 9.3198e-3);
    EXPECT_EQ(FromString<double>("-0.12345679"), -0.12345679);
    EXPECT_EQ(FromString<double>("1234.50000000"), 1234.5);
    // -0.0 == 0.0 holds, so only the sign bit shows that the minus was kept.
    EXPECT_TRUE(std::signbit(FromString<double>("-0.00000000")));
}

TEST(FromString, TextWithoutANumberOfTheTypeYieldsZero)
{
    for (const char* text : {"", "abc", " x1", "|"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(FromString<double>(text), 0.0);
        EXPECT_EQ(FromString<int>(text), 0);
        EXPECT_EQ(FromString<uint32_t>(text), 0u);
        EXPECT_EQ(FromString<unsigned short>(text), 0);
    }
    EXPECT_EQ(FromString<unsigned short>("65536"), 0);
    EXPECT_EQ(FromString<unsigned short>("-1"), 0);
    EXPECT_EQ(FromString<unsigned short>("-65535"), 0);
    // The two unsigned types differ on a minus sign: uint32_t wraps around, unsigned short yields
    // 0 as for any value out of range.
    EXPECT_EQ(FromString<uint32_t>("-1"), 4294967295u);  // negated modulo 2^32
    EXPECT_EQ(FromString<int>("2147483648"), 0);
    EXPECT_EQ(FromString<uint32_t>("4294967296"), 0u);
    EXPECT_EQ(FromString<double>("1e999"), 0.0);
}

TEST(FromString, AFailedReadDoesNotSpoilTheNext)
{
    // Each failing read is followed by a good one of the same type, so an error state left behind
    // would show.
    EXPECT_EQ(FromString<int>("x"), 0);
    EXPECT_EQ(FromString<int>("5"), 5);
    EXPECT_EQ(FromString<double>("1e999"), 0.0);
    EXPECT_EQ(FromString<double>("0.25"), 0.25);
}

TEST(FromString, EachThreadReadsOnItsOwn)
{
    auto reader = [](int base, bool* ok) {
        *ok = true;
        for (int i = 0; i < 2000; ++i)
            *ok = *ok && FromString<int>(std::to_string(base + i)) == base + i;
    };
    // Each thread writes only its own flag, which is read after the join. The ranges 0 to 1999 and
    // 100000 to 101999 do not overlap, so a value from the other thread fails the comparison.
    bool ok1 = false, ok2 = false;
    std::thread t1(reader, 0, &ok1), t2(reader, 100000, &ok2);
    t1.join();
    t2.join();
    EXPECT_TRUE(ok1);
    EXPECT_TRUE(ok2);
}

}  // namespace
