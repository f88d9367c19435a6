/*
 * Checks the date rule by itself, without a database: IsLaterMinute compares two dates, and
 * LatestRecord::Admits combines that with how the latest record was found and with the DateRule.
 */
#include <gtest/gtest.h>

#include "case_name.h"
#include "minute_cases.h"

#include "correlation/latest_record.h"

namespace {

class LatestRecordTest : public testing::TestWithParam<MinuteCase> {};

TEST_P(LatestRecordTest, EachRuleDecidesFromOneLookUp)
{
    const auto& c = GetParam();
    EXPECT_EQ(IsLaterMinute(c.next, c.latest), c.later);
    const LatestRecord dated{LatestRecord::Kind::Dated, c.latest};
    // Holds the same date as the dated record, yet must admit even an earlier one, so the kind has
    // to be tested before the date.
    const LatestRecord noPointer{LatestRecord::Kind::NoPointer, c.latest};
    const LatestRecord missing{LatestRecord::Kind::MissingRow, c.latest};
    for (DateRule rule : {DateRule::AnyLatest, DateRule::ReadableLatest}) {
        EXPECT_EQ(dated.Admits(c.next, rule), c.later);
        EXPECT_TRUE(noPointer.Admits(c.next, rule));
    }
    // A pointer to a missing row refuses only under AnyLatest, whatever the
    // date.
    EXPECT_FALSE(missing.Admits(c.next, DateRule::AnyLatest));
    EXPECT_TRUE(missing.Admits(c.next, DateRule::ReadableLatest));
}

INSTANTIATE_TEST_SUITE_P(Cases, LatestRecordTest, testing::ValuesIn(kMinuteCases), CaseName());

TEST(LatestRecord, ALatestDateThatDidNotReadIsTheZeroDate)
{
    const LatestRecord zero{LatestRecord::Kind::Dated, Pelta_Date{}};
    EXPECT_TRUE(zero.Admits(Pelta_Date{0, 0, 0, 0, 1}, DateRule::AnyLatest));
    // An equal date is not later, so zero against zero is refused.
    EXPECT_FALSE(zero.Admits(Pelta_Date{}, DateRule::AnyLatest));
}

}  // namespace
