/*
 * Checks how the memory pools count bytes, refuse requests and give memory back, first for the
 * global pool, then for private pools over fixed memory or borrowed segments, and last the init
 * count of the globals. Most tests read a counter first and compare against that reading, so
 * blocks that were already live do not matter. The pool callbacks, the type mask and the error
 * callback are shared by the whole process, so a test that changes one puts it back before it
 * ends. Blocks made before a change of allocator are freed after the old one is restored, so that
 * a block returns to the functions it came from.
 */
#include "zevo_memory.h"

#include "zevo_globals.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using Zevo::MemPool;

MemPool* globalPool() { return Zevo::gGlobals->mMemPool; }

TEST(GlobalPool, CountsHeaderAndReturnsToZero)
{
    MemPool* pool = globalPool();
    unsigned int before = pool->getCurrentAlloced();
    // The peak is read before allocating because it may already lie above the current count from
    // earlier tests; it can grow but must not drop.
    unsigned int peakBefore = pool->getMaxAlloced();
    void* a = pool->alloc(100, "t", 1, 0, false);
    // The last argument asks for zeroed memory, which the read of the first byte below confirms.
    void* b = pool->alloc(1, "t", 2, 0, true);
    ASSERT_TRUE(a && b);
    // Each block is counted with an 8-byte header: 100 + 8 = 108 and 1 + 8 = 9, together 117.
    EXPECT_EQ(pool->getCurrentAlloced(), before + 108 + 9);
    EXPECT_GE(pool->getMaxAlloced(), before + 117);
    EXPECT_GE(pool->getMaxAlloced(), peakBefore);
    EXPECT_EQ(*(unsigned char*)b, 0);
    pool->free(a, "t", 3);
    pool->free(b, "t", 4);
    EXPECT_EQ(pool->getCurrentAlloced(), before);
}

TEST(GlobalPool, SecondaryTypeIsMaskedAway)
{
    MemPool* pool = globalPool();
    // The whole test rests on a mask of 0: the secondary bit is then dropped, and 16 + 8 = 24
    // bytes land in the main counter.
    ASSERT_EQ(Zevo::gGlobals->mMemoryTypeMask, 0u);
    unsigned int before = pool->getCurrentAlloced();
    unsigned int secondary = pool->getCurrentAllocedSecondary();
    void* p = pool->alloc(16, "t", 1, ZEVO_MEMORY_SECONDARY, false);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(pool->getCurrentAlloced(), before + 24);
    EXPECT_EQ(pool->getCurrentAllocedSecondary(), secondary);
    pool->free(p, "t", 2);
    EXPECT_EQ(pool->getCurrentAlloced(), before);
}

TEST(GlobalPool, SecondaryTypeCountsWhenTheMaskLetsItThrough)
{
    MemPool* pool = globalPool();
    Zevo::gGlobals->mMemoryTypeMask = ZEVO_MEMORY_SECONDARY;
    unsigned int before = pool->getCurrentAlloced();
    void* p = pool->alloc(16, "t", 1, ZEVO_MEMORY_SECONDARY, false);
    ASSERT_NE(p, nullptr);
    // An absolute value, unlike the main counter: it holds as long as no other secondary block is
    // live.
    EXPECT_EQ(pool->getCurrentAllocedSecondary(), 24u);
    EXPECT_EQ(pool->getCurrentAlloced(), before);
    // realloc takes no type argument, yet the block stays in the secondary count, now with 100 + 8
    // = 108 bytes.
    p = pool->realloc(p, 100, "t", 2);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(pool->getCurrentAllocedSecondary(), 108u);
    pool->free(p, "t", 3);
    EXPECT_EQ(pool->getCurrentAllocedSecondary(), 0u);
    EXPECT_EQ(pool->getCurrentAlloced(), before);
    // Reset after the free, so the block is counted out under the mask it was counted in with.
    // SecondaryTypeIsMaskedAway asserts this 0 as its starting point.
    Zevo::gGlobals->mMemoryTypeMask = 0;
}

TEST(GlobalPool, AlignedBlocks)
{
    MemPool* pool = globalPool();
    unsigned int before = pool->getCurrentAlloced();
    for (int alignment : { 0, 8, 16, 64, 4096 }) {
        SCOPED_TRACE(alignment);
        void* p = pool->callocAligned(40, alignment, "t", 1, 0);
        ASSERT_NE(p, nullptr);
        // An alignment of 0 is served as 8.
        int effective = alignment <= 0 ? 8 : alignment;
        EXPECT_EQ((uintptr_t)p % (uintptr_t)effective, 0u);
        EXPECT_EQ(((unsigned char*)p)[39], 0);
        // Overwrites the whole requested range. freeAligned must still find its way back to the
        // real block, so its bookkeeping has to lie outside these 40 bytes.
        memset(p, 0xAB, 40);
        // The request pays for the alignment as slack plus two times 8 bytes: for 64 that is 40 +
        // 64 + 16 = 120, for 0 it is 40 + 8 + 16 = 64.
        EXPECT_EQ(pool->getCurrentAlloced(), before + 40 + effective + 8 + 8);
        pool->freeAligned(p, "t", 2);
        EXPECT_EQ(pool->getCurrentAlloced(), before);
    }
}

TEST(GlobalPool, ReallocOfNullAllocatesAndKeepsContents)
{
    MemPool* pool = globalPool();
    unsigned int before = pool->getCurrentAlloced();
    char* p = (char*)pool->realloc(nullptr, 10, "t", 1);
    ASSERT_NE(p, nullptr);
    // Nine digits and the terminator fill the 10 bytes exactly, so the string comparison after
    // growing also covers the last byte.
    memcpy(p, "123456789", 10);
    p = (char*)pool->realloc(p, 10000, "t", 2);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p, "123456789");
    // The 18 bytes of the old block must be gone from the count, leaving 10000 + 8 for the new
    // one.
    EXPECT_EQ(pool->getCurrentAlloced(), before + 10008);
    pool->free(p, "t", 3);
    EXPECT_EQ(pool->getCurrentAlloced(), before);
}

// Allocation failure: counted call, log line with the header size, callback of type 4, old block kept.
struct FailingAllocator
{
    static void* alloc(unsigned int, unsigned int, const char*) { return nullptr; }
    static void* realloc(void*, unsigned int, unsigned int, const char*) { return nullptr; }
    static void free(void* p, unsigned int, const char*) { std::free(p); }
};

TEST(GlobalPool, FailedAllocationIsCountedLoggedAndReported)
{
    MemPool* pool = globalPool();
    // No block of the default allocator may be freed through the failing one: none may be outstanding.
    ASSERT_EQ(pool->getCurrentAlloced(), 0u);
    pool->setCallbacks(FailingAllocator::alloc, FailingAllocator::realloc, FailingAllocator::free);

    // The callback below is a lambda without captures, so it can report back just through statics.
    // The counter is set to 0 again for repeated runs.
    static int reports = 0;
    static std::string reportText;
    static intptr_t wanted = 0;
    reports = 0;
    Zevo::gGlobals->mErrorCallback = [](ZEVO_SYSTEM* s, uint32_t type, void* d1, void* d2, void*) -> ZEVO_RESULT {
        // The global pool belongs to no system, so the callback gets a null one.
        EXPECT_EQ(s, nullptr);
        EXPECT_EQ(type, ZEVO_CALLBACK_TYPE_MEMORYALLOCATIONFAILED);
        reports++;
        // Copied into a string at once, so the test does not depend on how long the text lives
        // after the callback. The size arrives as an integer inside the second pointer.
        reportText = (const char*)d1;
        wanted = (intptr_t)d2;
        return ZEVO_OK;
    };
    Zevo::gGlobals->mErrorCallbackMask = ZEVO_CALLBACK_TYPE_MEMORYALLOCATIONFAILED;
    ZevoTest::LogCapture capture(ZEVO_DEBUG_MEMORY | ZEVO_DEBUG_ERROR);

    int calls = pool->getAllocCount();
    EXPECT_EQ(pool->alloc(100, "caller.cpp", 77, 0, false), nullptr);
    // The call counter counts attempts, so a failed one raises it too.
    EXPECT_EQ(pool->getAllocCount(), calls + 1);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(reportText, "caller.cpp (77)");
    // The reported size includes the header: 100 + 8.
    EXPECT_EQ(wanted, 108);
    EXPECT_TRUE(capture.contains("Wanted 108 bytes"));
    EXPECT_TRUE(capture.contains("caller.cpp"));

    Zevo::gGlobals->mErrorCallbackMask = 0;
    Zevo::gGlobals->mErrorCallback = nullptr;
    // Three nulls bring back the default allocator; without this, allocations in later tests would
    // go on failing.
    pool->setCallbacks(nullptr, nullptr, nullptr);
}

TEST(GlobalPool, FailedReallocLeavesTheOldBlock)
{
    MemPool* pool = globalPool();
    char* p = (char*)pool->alloc(16, "t", 1, 0, false);
    ASSERT_NE(p, nullptr);
    strcpy(p, "still here");
    unsigned int before = pool->getCurrentAlloced();
    pool->setCallbacks(FailingAllocator::alloc, FailingAllocator::realloc, FailingAllocator::free);
    EXPECT_EQ(pool->realloc(p, 1000, "t", 2), nullptr);
    // Restored before the free below, because the block was made by the default allocator.
    pool->setCallbacks(nullptr, nullptr, nullptr);
    EXPECT_STREQ(p, "still here");
    EXPECT_EQ(pool->getCurrentAlloced(), before);
    pool->free(p, "t", 3);
}

// Sizes the pools cannot serve are refused whole: never cut to 32 bits (which would hand out a small block
// that the caller then writes its large size into), and never passed on to the allocation callback.
struct CountingAllocator
{
    // Shared by alloc and realloc, so one number tells whether a request of either kind got as far
    // as the callbacks.
    static int calls;
    static void* alloc(unsigned int size, unsigned int, const char*)
    {
        calls++;
        // Hands out real memory, so a size wrongly cut to a small one would succeed here and show
        // up in the count.
        return std::malloc(size);
    }
    static void* realloc(void* p, unsigned int size, unsigned int, const char*)
    {
        calls++;
        return std::realloc(p, size);
    }
    static void free(void* p, unsigned int, const char*) { std::free(p); }
};
int CountingAllocator::calls = 0;

TEST(GlobalPool, SizesBeyondABlockAreRefusedNotCut)
{
    MemPool* pool = globalPool();
    char* kept = (char*)pool->alloc(16, "t", 1, 0, false);
    ASSERT_NE(kept, nullptr);
    strcpy(kept, "still here");
    const unsigned int before = pool->getCurrentAlloced();
    pool->setCallbacks(CountingAllocator::alloc, CountingAllocator::realloc, CountingAllocator::free);
    CountingAllocator::calls = 0;
    const size_t cueRecords = 43530074; // 296-byte records: the product is 16 modulo 2^32
    // Every entry breaks differently: the first and second would be cut to 16 bytes in 32 bits
    // (43530074 * 296 = 12884901904 = 3 * 2^32 + 16), while the last two would wrap when the
    // 8-byte header is added, -1 to 7 and -8 to 0.
    const size_t sizes[] = { ((size_t)1 << 32) + 16, cueRecords * 296, (size_t)0x80000000u,
                             ZEVO_MEMORY_MAX_BLOCK + 1, (size_t)-1, (size_t)(int)-8 };
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        EXPECT_EQ(pool->alloc(size, "t", 2, 0, false), nullptr);
        EXPECT_EQ(ZEVO_Memory_Calloc(size), nullptr);
        EXPECT_EQ(pool->allocAligned(size, 64, "t", 3, 0, true), nullptr);
        // The same block is passed for each size, so a refused realloc must neither free nor move
        // it.
        EXPECT_EQ(pool->realloc(kept, size, "t", 4), nullptr);
    }
    EXPECT_EQ(CountingAllocator::calls, 0);
    // kept was made before the counting functions were installed, so they are taken out before it
    // is freed.
    pool->setCallbacks(nullptr, nullptr, nullptr);
    EXPECT_EQ(pool->getCurrentAlloced(), before);
    EXPECT_STREQ(kept, "still here");
    pool->free(kept, "t", 5);
}

TEST(PrivatePool, FixedMemory)
{
    EXPECT_EQ(MemPool().init(nullptr, 0, true, 0), ZEVO_ERR_MEMORY) << "no memory to borrow a zero segment from";
    // The 16-byte alignment of the array makes the + 3 below a truly misaligned start, which init
    // has to cope with. The size is cut by the same 3 bytes so that the pool still ends with the
    // array.
    alignas(16) static char memory[65536];
    MemPool pool;
    EXPECT_EQ(pool.init(memory, 0, true, 0), ZEVO_ERR_MEMORY);
    ASSERT_EQ(pool.init(memory + 3, sizeof(memory) - 3, true, 0), ZEVO_OK);
    EXPECT_TRUE(pool.isHeapPool());
    unsigned int globalBefore = globalPool()->getCurrentAlloced();
    std::vector<void*> blocks;
    while (void* p = pool.alloc(1000, "t", 1, 0, false)) {
        EXPECT_GE((char*)p, memory);
        EXPECT_LT((char*)p, memory + sizeof(memory));
        blocks.push_back(p);
    }
    EXPECT_GT(blocks.size(), 40u);
    // 65533 bytes hold at most 65 blocks of 1000, so 66 or more would mean that blocks overlap.
    EXPECT_LT(blocks.size(), 66u);
    EXPECT_EQ(globalPool()->getCurrentAlloced(), globalBefore) << "a fixed pool never borrows";
    for (void* p : blocks)
        pool.free(p, "t", 2);
    EXPECT_EQ(pool.getCurrentAlloced(), 0u);
    // No single freed block is large enough for this request, so it can succeed just when
    // neighbours were merged.
    EXPECT_NE(pool.alloc(30000, "t", 3, 0, false), nullptr) << "freed chunks coalesce again";
    pool.close();
}

TEST(PrivatePool, BorrowsSegmentsAndGivesThemBackAtClose)
{
    unsigned int globalBefore = globalPool()->getCurrentAlloced();
    {
        // The inner scope ends the pool before the last check; its destructor is what gives the
        // segments back, as close is not called here.
        MemPool pool;
        ASSERT_EQ(pool.init(nullptr, 8192, true, 0), ZEVO_OK);
        // One segment (with its alignment slack and header) plus the pool's own lock.
        EXPECT_GT(globalPool()->getCurrentAlloced(), globalBefore + 8192 + 16 + 8);
        EXPECT_LT(globalPool()->getCurrentAlloced(), globalBefore + 8192 + 16 + 8 + 256);
        unsigned int afterInit = globalPool()->getCurrentAlloced();
        void* big = pool.alloc(6000, "t", 1, 0, false);
        ASSERT_NE(big, nullptr);
        void* more = pool.alloc(6000, "t", 2, 0, false);
        ASSERT_NE(more, nullptr);
        // The second request did not fit: a segment of 12,288 bytes was borrowed (plus its header and slack).
        EXPECT_EQ(globalPool()->getCurrentAlloced(), afterInit + 12288 + 16 + 8);
        // A private pool counts 16 extra bytes here, not 8: each request of 6000 counts as 6016,
        // together 12032.
        EXPECT_EQ(pool.getCurrentAlloced(), 6016u * 2);
        pool.free(big, "t", 3);
        pool.free(more, "t", 4);
        EXPECT_EQ(pool.getCurrentAlloced(), 0u);
    }
    EXPECT_EQ(globalPool()->getCurrentAlloced(), globalBefore);
}

TEST(PrivatePool, SegmentTableFullFailsTheNextGrowth)
{
    unsigned int globalBefore = globalPool()->getCurrentAlloced();
    ZevoTest::LogCapture capture(ZEVO_DEBUG_MEMORY | ZEVO_DEBUG_ERROR);
    {
        MemPool pool;
        ASSERT_EQ(pool.init(nullptr, 4096, true, 0), ZEVO_OK);
        int grown = 0;
        // Each request outgrows the current top and borrows one more segment.
        while (pool.alloc(5000, "t", 1, 0, false))
            grown++;
        // Slot 0 holds the first segment; each of the other 99 is a 12 KB segment with room for two blocks.
        EXPECT_EQ(grown, 198);
        EXPECT_TRUE(capture.contains("could not allocate any more blocks (100 of 100 used)"));
    }
    // None of the 198 blocks was freed one by one: ending the pool returns its segments whole.
    EXPECT_EQ(globalPool()->getCurrentAlloced(), globalBefore);
}

TEST(Globals, InitAndReleaseCount)
{
    Zevo::Globals* g = Zevo::gGlobals;
    // Needs a balanced count from whatever ran before in this process, since the steps below
    // expect exact values.
    ASSERT_EQ(g->mInitCount, 0);
    ASSERT_EQ(Zevo::Globals::init(), ZEVO_OK);
    EXPECT_NE(g->mSoundCrit, nullptr);
    EXPECT_NE(g->mFileAccessCrit, nullptr);
    EXPECT_NE(g->mAsyncCrit, nullptr);
    ZEVO_OS_CRITICALSECTION* sound = g->mSoundCrit;
    ASSERT_EQ(Zevo::Globals::init(), ZEVO_OK);
    EXPECT_EQ(g->mInitCount, 2);
    // A second init must raise the count without replacing the section, as another user may be
    // holding it.
    EXPECT_EQ(g->mSoundCrit, sound);
    EXPECT_EQ(Zevo::Globals::release(), ZEVO_OK);
    EXPECT_NE(g->mSoundCrit, nullptr);
    EXPECT_EQ(Zevo::Globals::release(), ZEVO_OK);
    EXPECT_EQ(g->mSoundCrit, nullptr);
    // One release too many is refused and leaves the count at 0 instead of making it negative.
    EXPECT_EQ(Zevo::Globals::release(), ZEVO_ERR_INTERNAL);
    EXPECT_EQ(g->mInitCount, 0);
    Zevo::Globals* out = nullptr;
    EXPECT_EQ(Zevo::getGlobals(&out), ZEVO_OK);
    EXPECT_EQ(out, g);
}

} // namespace
