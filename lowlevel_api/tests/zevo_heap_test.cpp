/*
 * Tests a heap that works inside memory lent to it, first one initial block and then segments from
 * a callback. The fixture creates the heap over its own block, and Segments plays the system's
 * part: it hands out regions, can be told to fail, and frees them at the end. The tests pin chunk
 * sizes, growth, double frees and reallocation, and a random run compares each block with the fill
 * recorded for it.
 */
#include "zevo_heap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

using namespace Zevo;

// Segment source for the heap under test: records every region it lends.
struct Segments
{
    std::vector<std::pair<char*, size_t>> regions;
    char* top = nullptr;
    // Negative means no limit, 0 refuses each request, and a positive value counts down the
    // segments still granted.
    int failAfter = -1;

    // Works like sbrk: size 0 asks for the current end, a positive size asks for a new region, and
    // (void*)-1 signals failure, also for a negative size.
    static void* moreCore(int size, void* context)
    {
        Segments* self = (Segments*)context;
        if (size == 0)
            return self->top;
        if (size < 0 || self->failAfter == 0)
            return (void*)-1;
        if (self->failAfter > 0)
            self->failAfter--;
        char* raw = (char*)std::aligned_alloc(16, (size_t)size);
        self->regions.push_back({ raw, (size_t)size });
        // Remembered for the next size-0 query.
        self->top = raw + size;
        return raw;
    }
    // The heap doesn't return its segments, so they are freed here, after the last use of the
    // heap.
    ~Segments()
    {
        for (auto& r : regions)
            std::free(r.first);
    }
};

struct HeapFixture : public ::testing::Test
{
    void make(size_t initial)
    {
        base = (char*)std::aligned_alloc(16, initial);
        heap = heapCreate(base, initial, Segments::moreCore, &segments);
        ASSERT_NE(heap, nullptr);
    }
    // base is still null in a test that never calls make(), which free accepts.
    void TearDown() override { std::free(base); }
    char* base = nullptr;
    Heap* heap = nullptr;
    Segments segments;
};

TEST_F(HeapFixture, SmallRequestsGiveMinimumChunks)
{
    make(8192);
    struct Case
    {
        size_t request;
        size_t chunk;
    };
    // A chunk is the request plus 8 bytes, rounded up to 16 and at least 32: 24 + 8 = 32 fits
    // exactly, 25 + 8 = 33 becomes 48, and 100 + 8 = 108 becomes 112.
    const Case cases[] = { { 0, 32 }, { 1, 32 }, { 22, 32 }, { 24, 32 }, { 25, 48 }, { 100, 112 }, { 1000, 1008 } };
    for (const Case& c : cases) {
        void* p = heapMalloc(heap, c.request);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ((uintptr_t)p % 16, 0u);
        EXPECT_EQ(heapChunkSize(p), c.chunk) << c.request;
        heapFree(heap, p);
    }
}

TEST_F(HeapFixture, GrowthBorrowsWholeSegments)
{
    make(8192);
    void* a = heapMalloc(heap, 6000);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(segments.regions.empty());
    void* b = heapMalloc(heap, 6000);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(segments.regions.size(), 1u);
    // The 6000 bytes arrive as a larger segment of 3 * 4096.
    EXPECT_EQ(segments.regions[0].second, 12288u);
    EXPECT_EQ(heapFootprint(heap), 8192u + 12288u);
    heapFree(heap, a);
    heapFree(heap, b);
}

TEST_F(HeapFixture, FailingSegmentSourceGivesNull)
{
    make(4096);
    // Set after make(), so the heap exists and only its growth fails.
    segments.failAfter = 0;
    EXPECT_EQ(heapMalloc(heap, 10000), nullptr);
    EXPECT_NE(heapMalloc(heap, 100), nullptr) << "the heap stays usable";
}

TEST_F(HeapFixture, FixedHeapNeverGrows)
{
    alignas(16) static char memory[16384];
    Heap* fixed = heapCreate(memory, sizeof(memory), nullptr, nullptr);
    ASSERT_NE(fixed, nullptr);
    int count = 0;
    while (heapMalloc(fixed, 512))
        count++;
    // Chunks of 528 bytes would fit 31 times into 16384; the loose bound leaves room for the heap
    // state.
    EXPECT_GT(count, 20);
    EXPECT_EQ(heapMalloc(fixed, 512), nullptr);
    EXPECT_EQ(heapCreate(memory, 1000, nullptr, nullptr), nullptr) << "too small for the heap state";
}

TEST_F(HeapFixture, DoubleFreeAndForeignPointersAreIgnored)
{
    make(8192);
    void* a = heapMalloc(heap, 64);
    void* b = heapMalloc(heap, 64);
    // Keeps a and b from merging with the free space behind them.
    void* c = heapMalloc(heap, 64);
    heapFree(heap, b);
    heapFree(heap, b);
    heapFree(heap, a); // coalesces with b
    heapFree(heap, a);
    alignas(16) char fake[64] = {};
    heapFree(heap, fake + 32); // a header without the in-use bit
    // Each 64-byte request takes an 80-byte chunk, and 150 + 8 rounds to 160, exactly the merged
    // pair.
    void* d = heapMalloc(heap, 150);
    EXPECT_EQ(d, a) << "the coalesced pair serves the next request";
    // A block listed twice as free would be handed out again while d still holds it.
    void* e = heapMalloc(heap, 150);
    void* f = heapMalloc(heap, 64);
    ASSERT_NE(e, nullptr);
    ASSERT_NE(f, nullptr);
    for (void* other : { e, f }) {
        const char* p = (const char*)other;
        const char* q = (const char*)d;
        EXPECT_TRUE(p + heapChunkSize(other) <= q || q + heapChunkSize(d) <= p) << "overlaps the live block";
    }
    EXPECT_GE(heapChunkSize(c), (size_t)64) << "the neighbour's header is intact";
    heapFree(heap, f);
    heapFree(heap, e);
    heapFree(heap, c);
    heapFree(heap, d);
}

TEST_F(HeapFixture, ReallocShrinkGrowAndMove)
{
    make(8192);
    char* p = (char*)heapMalloc(heap, 200);
    memset(p, 7, 200);
    // 190 + 8 rounds up to the same 208 as 200 + 8.
    EXPECT_EQ(heapRealloc(heap, p, 190), p) << "shrinking by less than 32 bytes keeps the block";
    EXPECT_EQ(heapChunkSize(p), 208u);
    EXPECT_EQ(heapRealloc(heap, p, 50), p);
    EXPECT_EQ(heapChunkSize(p), 64u);
    // Followed by the top chunk: grows in place.
    char* grown = (char*)heapRealloc(heap, p, 3000);
    EXPECT_EQ(grown, p);
    EXPECT_EQ(grown[49], 7);
    // Takes the space right behind grown, so the next growth has to move the block.
    char* blocker = (char*)heapMalloc(heap, 16);
    char* moved = (char*)heapRealloc(heap, grown, 4000);
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, grown);
    EXPECT_EQ(moved[0], 7);
    EXPECT_EQ(moved[49], 7);
    EXPECT_EQ(heapRealloc(heap, nullptr, 10) != nullptr, true);
    heapFree(heap, blocker);
    heapFree(heap, moved);
}

// Random allocation traffic against a shadow copy: no block overlaps or loses its contents.
TEST_F(HeapFixture, RandomTrafficKeepsBlocksIntact)
{
    make(8192);
    // A fixed seed repeats the same traffic, so a reported step can be reproduced.
    std::mt19937 rng(1234);
    struct Block
    {
        unsigned char* ptr;
        size_t size;
        unsigned char fill;
    };
    std::vector<Block> blocks;
    for (int step = 0; step < 20000; step++) {
        int op = (int)(rng() % 3);
        if (op < 2 || blocks.empty()) {
            size_t size = (rng() % 4 == 0) ? rng() % 5000 : rng() % 300;
            unsigned char* p = (unsigned char*)heapMalloc(heap, size);
            ASSERT_NE(p, nullptr);
            unsigned char fill = (unsigned char)rng();
            memset(p, fill, size);
            blocks.push_back({ p, size, fill });
        } else {
            size_t i = rng() % blocks.size();
            Block b = blocks[i];
            for (size_t k = 0; k < b.size; k++)
                ASSERT_EQ(b.ptr[k], b.fill) << "block corrupted at step " << step;
            if (rng() % 2) {
                heapFree(heap, b.ptr);
                blocks.erase(blocks.begin() + (long)i);
            } else {
                size_t size = rng() % 2000;
                unsigned char* p = (unsigned char*)heapRealloc(heap, b.ptr, size);
                ASSERT_NE(p, nullptr);
                // Only the bytes that both sizes share are preserved.
                for (size_t k = 0; k < std::min(size, b.size); k++)
                    ASSERT_EQ(p[k], b.fill);
                // Covers the newly gained bytes too, so the later full-length check holds.
                memset(p, b.fill, size);
                blocks[i] = { p, size, b.fill };
            }
        }
    }
    for (Block& b : blocks) {
        for (size_t k = 0; k < b.size; k++)
            ASSERT_EQ(b.ptr[k], b.fill);
        heapFree(heap, b.ptr);
    }
}

} // namespace
