/*
 * Checks that the sign of an error's code alone decides success, and that a failed Result still
 * has a readable, empty Value.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/result.h"

namespace {

using StringResult = pvl::Result<std::string, pvl::Error>;

TEST(Result, OkMeansACodeOfZeroOrMore)
{
    EXPECT_TRUE(pvl::Error(0).IsOk());
    EXPECT_TRUE(pvl::Error(1).IsOk());
    EXPECT_FALSE(pvl::Error(QVErrorFailed).IsOk());
    // 0x80000003 has its top bit set, so as int32_t it is -2147483645 and counts as a failure.
    EXPECT_EQ(pvl::Error(QVErrorBufferTooSmall).Code(), static_cast<int32_t>(0x80000003u));
}

TEST(Result, ValueOrGivesTheValueOnlyWhenOk)
{
    EXPECT_EQ(StringResult::Success("dir").ValueOr("fallback"), "dir");
    // An empty value is still a success and must not bring in the fallback.
    EXPECT_EQ(StringResult::Success("").ValueOr("fallback"), "");
    const auto failed = StringResult::Failure(pvl::Error(QVErrorNullPointer));
    EXPECT_FALSE(failed.IsOk());
    EXPECT_EQ(failed.Value(), "");
    EXPECT_EQ(failed.ValueOr("fallback"), "fallback");
}

TEST(Result, FailureOfAVectorIsEmpty)
{
    using Bytes = pvl::Result<std::vector<unsigned char>, pvl::Error>;
    const auto failed = Bytes::Failure(pvl::Error(QVErrorCipherPadding));
    EXPECT_TRUE(failed.Value().empty());
    EXPECT_EQ(failed.GetError().Code(), static_cast<int32_t>(QVErrorCipherPadding));
}

}  // namespace
