/*
 * Replaces the global operator new and delete with versions over malloc, posix_memalign and free
 * that can fail on demand and keep a running total of heap bytes. An allocation first passes
 * ShouldFail, which takes a step off an armed countdown, and only then gets memory and joins the
 * live and peak totals; a delete subtracts the block before freeing it. The state is process-wide,
 * so allocations from different threads share one countdown. Code here must not use operator new
 * itself, since that would re-enter these functions.
 */
#include "alloc_failure.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Allocations left before the one that fails; 0 while disarmed.
std::atomic<std::size_t> countdown{0};
std::atomic<bool> persistentFailure{false};
std::atomic<bool> failing{false};
std::atomic<bool> injected{false};

// The heap accounting: a block counts by its usable size, which is the same
// when it is allocated and when it is freed, whichever form of delete (sized
// or not) takes it back.
std::atomic<std::size_t> liveBytes{0};
std::atomic<std::size_t> peakBytes{0};

void Counted(void* memory)
{
    if (memory == nullptr)
        return;
    const std::size_t size = malloc_usable_size(memory);
    const std::size_t live = liveBytes.fetch_add(size, std::memory_order_relaxed) + size;
    std::size_t peak = peakBytes.load(std::memory_order_relaxed);
    // A failed exchange reloads peak, so the loop ends once this total is stored or another thread
    // has stored one at least as large.
    while (live > peak && !peakBytes.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
    }
}

void Release(void* memory)
{
    if (memory == nullptr)
        return;
    // The size has to be read before free, while the block is still valid.
    liveBytes.fetch_sub(malloc_usable_size(memory), std::memory_order_relaxed);
    std::free(memory);
}

// Whether this allocation is the one to fail (or after it, when persistent).
bool ShouldFail()
{
    if (failing.load(std::memory_order_relaxed)) {
        injected.store(true, std::memory_order_relaxed);
        return true;
    }
    std::size_t left = countdown.load(std::memory_order_relaxed);
    while (left != 0) {
        // With a countdown of 2, the first allocation swaps 2 for 1 and passes, and the second
        // swaps 1 for 0 and fails. Later ones see 0 and pass, unless failing was set. A lost
        // exchange reloads left and tries again.
        if (countdown.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) {
            if (left != 1)
                return false;
            injected.store(true, std::memory_order_relaxed);
            if (persistentFailure.load(std::memory_order_relaxed))
                failing.store(true, std::memory_order_relaxed);
            return true;
        }
    }
    return false;
}

void* Allocate(std::size_t size, std::size_t alignment)
{
    if (ShouldFail())
        return nullptr;
    // malloc(0) may return null, which callers would take for a failed allocation.
    if (size == 0)
        size = 1;
    void* memory = nullptr;
    // The forms without an alignment pass 0 and so take the malloc branch; an alignment of 64,
    // say, goes to posix_memalign.
    if (alignment <= alignof(std::max_align_t))
        memory = std::malloc(size);
    else if (posix_memalign(&memory, alignment, size) != 0)
        memory = nullptr;
    Counted(memory);
    return memory;
}

void* AllocateOrThrow(std::size_t size, std::size_t alignment)
{
    void* memory = Allocate(size, alignment);
    if (memory == nullptr)
        throw std::bad_alloc();
    return memory;
}

}  // namespace

namespace qvtest {

void FailAllocation(std::size_t n, bool persistent)
{
    failing.store(false);
    injected.store(false);
    persistentFailure.store(persistent);
    // Stored last, so that the resets above cannot wipe out a failure this countdown triggers in
    // another thread.
    countdown.store(n);
}

bool StopFailingAllocations()
{
    countdown.store(0);
    // A persistent failure outlives its countdown, which is already 0 by then, so both must be
    // cleared.
    failing.store(false);
    return injected.exchange(false);
}

std::size_t LiveAllocationBytes() { return liveBytes.load(); }
std::size_t PeakAllocationBytes() { return peakBytes.load(); }
void ResetPeakAllocation() { peakBytes.store(liveBytes.load()); }

}  // namespace qvtest

// The replaceable global allocation functions ([new.delete]); every other
// form forwards to these.
void* operator new(std::size_t size) { return AllocateOrThrow(size, 0); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size, 0); }
void* operator new(std::size_t size, std::align_val_t a)
{
    return AllocateOrThrow(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a)
{
    return AllocateOrThrow(size, static_cast<std::size_t>(a));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, 0); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, 0); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return Allocate(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return Allocate(size, static_cast<std::size_t>(a));
}

// Size and alignment arguments can be ignored in the forms below: free takes blocks from malloc
// and posix_memalign alike, and Release asks the heap for the size.
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { Release(p); }
