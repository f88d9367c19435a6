// Allocation-failure injection and heap accounting for tests: a program that
// links alloc_failure.cpp replaces the global operator new and delete, and
// can make the n-th operator new from a given moment throw std::bad_alloc (the
// nothrow forms return null). Used as SQLite tests its allocation failures:
// the same body runs with the first, second, third ... allocation failing
// until a run completes without an injected failure. Every block that
// operator new hands out is also counted, by its usable size, until it is
// deleted, so that a test can bound the peak heap of a step.
#pragma once

#include <cstddef>

namespace qvtest {

// From now on the n-th allocation (1 is the next one) fails; with persistent
// set, every allocation after it fails too. n = 0 disarms.
void FailAllocation(std::size_t n, bool persistent = false);

// Disarms the injection. True when an allocation failed since it was armed.
bool StopFailingAllocations();

// The bytes of the blocks operator new has handed out and delete has not yet
// taken back, now and at the most since the last ResetPeakAllocation (the
// program's start at first). Memory that bypasses operator new (malloc, as
// SQLite's) is not counted.
std::size_t LiveAllocationBytes();
std::size_t PeakAllocationBytes();
// Starts a new peak at the bytes live now.
void ResetPeakAllocation();

// Runs body() once for every n = 1, 2, ... with the n-th allocation of the
// run failing, and stops after the first run in which no allocation was made
// to fail (the body then completed as it does without injection). check()
// runs after each body, disarmed, with the n of the run and whether a failure
// was injected in it. Returns the number of runs.
template <class Body, class Check>
std::size_t ForEachAllocationFailure(Body&& body, Check&& check, bool persistent = false)
{
    for (std::size_t n = 1;; ++n) {
        FailAllocation(n, persistent);
        body();
        const bool injected = StopFailingAllocations();
        check(n, injected);
        if (!injected)
            return n;
    }
}

}  // namespace qvtest
