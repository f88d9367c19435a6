#include "alloc_failure.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// Three allocations, each failure caught where it happens.
int AllocateThree()
{
    int made = 0;
    for (int i = 0; i < 3; ++i) {
        try {
            auto block = std::make_unique<std::string>(100, 'x');
            made += block->size() == 100;
        } catch (const std::bad_alloc&) {
        }
    }
    return made;
}

}  // namespace

TEST(AllocFailure, EachRunFailsOneAllocationUntilARunCompletes)
{
    std::vector<int> made;
    const auto runs = qvtest::ForEachAllocationFailure([&] { made.push_back(AllocateThree()); },
                                                       [](std::size_t, bool) {});
    // Each string is two allocations (the object and its long buffer): six
    // runs with a failure each lose one string, the seventh completes.
    EXPECT_EQ(runs, 7u);
    EXPECT_EQ(made, (std::vector<int>{2, 2, 2, 2, 2, 2, 3}));
}

TEST(AllocFailure, PersistentFailureFailsEveryLaterAllocation)
{
    qvtest::FailAllocation(2, true);
    const int made = AllocateThree();
    EXPECT_TRUE(qvtest::StopFailingAllocations());
    EXPECT_EQ(made, 0);
    EXPECT_EQ(AllocateThree(), 3);
    EXPECT_FALSE(qvtest::StopFailingAllocations());
}

TEST(AllocFailure, NothrowFormsReturnNull)
{
    qvtest::FailAllocation(1);
    int* p = new (std::nothrow) int(1);
    EXPECT_TRUE(qvtest::StopFailingAllocations());
    EXPECT_EQ(p, nullptr);
}

TEST(AllocFailure, CountsLiveBytesAndTheirPeak)
{
    const std::size_t before = qvtest::LiveAllocationBytes();
    qvtest::ResetPeakAllocation();
    {
        std::vector<char> first(1 << 20);
        {
            std::vector<char> second(2 << 20);
            EXPECT_GE(qvtest::LiveAllocationBytes(), before + (3u << 20));
        }
        // Sized and unsized delete take back what was counted.
        delete new std::string(1000, 'x');
        EXPECT_LT(qvtest::LiveAllocationBytes(), before + (1u << 20) + 4096);
    }
    EXPECT_EQ(qvtest::LiveAllocationBytes(), before);
    EXPECT_GE(qvtest::PeakAllocationBytes(), before + (3u << 20));
    EXPECT_LT(qvtest::PeakAllocationBytes(), before + (3u << 20) + 8192);
    qvtest::ResetPeakAllocation();
    EXPECT_EQ(qvtest::PeakAllocationBytes(), before);
}
