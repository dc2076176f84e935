// The global pool's user callbacks: they see every allocation, and a failing one turns into 38, not a crash.
#include "zevo.h"
#include "zevo_memory.h"
#include "zevo_systemi.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <set>

namespace {

// Allocator that fails the n-th allocation (1-based; 0 never fails) and tracks live blocks.
struct CountingAllocator
{
    // Counts allocations and reallocations together, which is the numbering sFailAt refers to.
    // sAllocs leaves reallocations out so that it can be compared with the pool's own allocation
    // count.
    static std::atomic<int> sCalls;
    static std::atomic<int> sAllocs;
    static std::atomic<int> sFailAt;
    static std::mutex sMutex;
    // The callbacks are static and get no user pointer, so they reach the running test's set
    // through this. It has to be set before they are installed.
    static std::set<void*>* sLive;

    static void* alloc(unsigned int size, unsigned int, const char*)
    {
        int call = ++sCalls;
        sAllocs++;
        if (sFailAt && call == sFailAt)
            return nullptr;
        void* p = std::malloc(size);
        std::lock_guard<std::mutex> g(sMutex);
        sLive->insert(p);
        return p;
    }
    static void* realloc(void* ptr, unsigned int size, unsigned int, const char*)
    {
        int call = ++sCalls;
        // On a simulated failure the old block stays valid and stays listed as live, as with the
        // standard realloc, so the caller still has to free it.
        if (sFailAt && call == sFailAt)
            return nullptr;
        void* p = std::realloc(ptr, size);
        std::lock_guard<std::mutex> g(sMutex);
        sLive->erase(ptr);
        sLive->insert(p);
        return p;
    }
    static void free(void* ptr, unsigned int, const char*)
    {
        {
            // The entry is erased before the memory is freed. In the other order another thread
            // could be handed the same address in between, and its new entry would be the one
            // erased.
            std::lock_guard<std::mutex> g(sMutex);
            EXPECT_EQ(sLive->erase(ptr), 1u) << "free of a block the callback never handed out";
        }
        std::free(ptr);
    }
};

std::atomic<int> CountingAllocator::sCalls { 0 };
std::atomic<int> CountingAllocator::sAllocs { 0 };
std::atomic<int> CountingAllocator::sFailAt { 0 };
std::mutex CountingAllocator::sMutex;
std::set<void*>* CountingAllocator::sLive = nullptr;

class AllocatorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pool = Zevo::gGlobals->mMemPool;
        // Blocks from the C runtime defaults must not be handed to the counting allocator: none may be outstanding.
        ASSERT_EQ(pool->getCurrentAlloced(), 0u) << "a previous test left global allocations behind";
        CountingAllocator::sLive = &live;
        CountingAllocator::sCalls = 0;
        CountingAllocator::sFailAt = 0;
        pool->setCallbacks(CountingAllocator::alloc, CountingAllocator::realloc, CountingAllocator::free);
    }
    void TearDown() override
    {
        // The callbacks are removed before the set pointer is cleared, because each of them
        // dereferences it.
        pool->setCallbacks(nullptr, nullptr, nullptr);
        CountingAllocator::sLive = nullptr;
    }

    // Runs a whole create / init / release cycle; returns the first failure.
    static ZEVO_RESULT lifecycle(unsigned int flags)
    {
        Zevo::System* system = nullptr;
        ZEVO_RESULT result = Zevo::createSystem(&system);
        if (result != ZEVO_OK) {
            EXPECT_EQ(system, nullptr);
            return result;
        }
        result = system->init(32, flags, nullptr);
        // Runs even when init failed: a half-initialised system must still release cleanly, and
        // the value returned is init's own result.
        ZEVO_RESULT released = system->release();
        EXPECT_EQ(released, ZEVO_OK);
        return result;
    }

    Zevo::MemPool* pool = nullptr;
    std::set<void*> live;
};

TEST_F(AllocatorFixture, CallbacksSeeEveryAllocationAndCountersReturnToZero)
{
    for (unsigned int flags : { ZEVO_INIT_NORMAL, ZEVO_INIT_STREAM_FROM_UPDATE }) {
        SCOPED_TRACE(flags);
        CountingAllocator::sCalls = 0;
        CountingAllocator::sAllocs = 0;
        // The pool's count is a running total, so only the difference over this cycle is compared.
        int poolCalls = pool->getAllocCount();
        ASSERT_EQ(lifecycle(flags), ZEVO_OK);
        EXPECT_GT(CountingAllocator::sCalls.load(), 10);
        // Every MemPool::alloc of the lifecycle reached the callback.
        EXPECT_EQ(CountingAllocator::sAllocs.load(), pool->getAllocCount() - poolCalls);
        // Every pool allocation went through the callback and came back.
        EXPECT_EQ(pool->getCurrentAlloced(), 0u);
        EXPECT_EQ(pool->getCurrentAllocedSecondary(), 0u);
        EXPECT_TRUE(live.empty()) << live.size() << " blocks still live";
    }
}

// A clean cycle first measures how many calls it makes; then the cycle is repeated once for each
// of them with that single call failing. If the clean run makes 50 calls, 50 failing runs follow,
// each required to report out of memory and leave nothing behind.
TEST_F(AllocatorFixture, EveryFailingAllocationOfALifecycleGivesOutOfMemory)
{
    CountingAllocator::sCalls = 0;
    ASSERT_EQ(lifecycle(ZEVO_INIT_NORMAL), ZEVO_OK);
    int needed = CountingAllocator::sCalls.load();
    ASSERT_GT(needed, 20);
    RecordProperty("allocations", needed);

    for (int n = 1; n <= needed; n++) {
        SCOPED_TRACE(n);
        // Numbering restarts with each cycle, so n means the same call as in the measured run.
        CountingAllocator::sCalls = 0;
        CountingAllocator::sFailAt = n;
        ZEVO_RESULT result = lifecycle(ZEVO_INIT_NORMAL);
        CountingAllocator::sFailAt = 0;
        EXPECT_EQ(result, ZEVO_ERR_MEMORY);
        EXPECT_EQ(pool->getCurrentAlloced(), 0u);
        EXPECT_TRUE(live.empty()) << live.size() << " blocks leaked";
        // A failed creation must not keep its place in the instance table or leave the global
        // initialisation count raised.
        for (Zevo::SystemI* slot : Zevo::gGlobals->mSystems)
            EXPECT_EQ(slot, nullptr);
        EXPECT_EQ(Zevo::gGlobals->mInitCount, 0);
    }
}

} // namespace
