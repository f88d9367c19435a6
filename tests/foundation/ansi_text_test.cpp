/*
 * Checks that AnsiToUtf8 returns valid UTF-8 unchanged and gives an empty string for malformed
 * text.
 */
#include <gtest/gtest.h>

#include "foundation/ansi_text.h"

namespace {

TEST(AnsiToUtf8, KeepsUtf8AndGivesEmptyForInvalidBytes)
{
    const char* utf8 = "/var/lib/K\xc3\xa4lte/\xf0\x9f\x8c\xa1";
    EXPECT_EQ(AnsiToUtf8(utf8), utf8);
    // One bad byte empties the whole result, even after a valid letter.
    for (const char* invalid : {"\xff", "\xc3", "\xc0\x80", "\xe0\x80\x80", "\xed\xa0\x80",
                                "\xf4\x90\x80\x80", "a\x80", "\xe2\x82"})
        EXPECT_EQ(AnsiToUtf8(invalid), "") << testing::PrintToString(invalid);
}

}  // namespace
