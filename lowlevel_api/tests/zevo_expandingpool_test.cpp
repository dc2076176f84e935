#include "zevo_expandingpool.h"

#include "zevo.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using namespace Zevo;

// A stand-in element of 168 bytes, like a DSP connection, that counts its set-ups.
struct Element
{
    char payload[160];
    SystemI* system = nullptr;
    static int sInits;
    static int sReleases;
    void poolInit(SystemI* s)
    {
        system = s;
        sInits++;
    }
    void poolRelease() { sReleases++; }
};
int Element::sInits = 0;
int Element::sReleases = 0;

class Pool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(createSystem(&system), ZEVO_OK);
        ASSERT_EQ(system->init(0, ZEVO_INIT_STREAM_FROM_UPDATE, nullptr), ZEVO_OK);
        s = (SystemI*)system;
        Element::sInits = Element::sReleases = 0;
    }
    void TearDown() override { EXPECT_EQ(system->release(), ZEVO_OK); }
    System* system = nullptr;
    SystemI* s = nullptr;
};

TEST_F(Pool, ArgumentChecks)
{
    ExpandingPool<Element> pool;
    Element* e = nullptr;
    EXPECT_EQ(pool.alloc(&e, false), ZEVO_ERR_NOT_STARTED);
    EXPECT_EQ(pool.init(s, -1, 4, 1, 16, true), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(pool.init(s, 4, 4, 1, 0, true), ZEVO_ERR_INVALID_PARAM);
    ASSERT_EQ(pool.init(s, 4, 2, 1, 16, true), ZEVO_OK);
    EXPECT_EQ(pool.alloc(nullptr, false), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(pool.getUsed(nullptr), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(pool.free(nullptr, false), ZEVO_ERR_INVALID_PARAM);
    Element outside;
    EXPECT_EQ(pool.free(&outside, false), ZEVO_ERR_INVALID_HANDLE);
}

TEST_F(Pool, GrowsByBlocksAndFreesEmptyOnes)
{
    unsigned int before = gGlobals->mMemPool->getCurrentAlloced();
    {
        ExpandingPool<Element> pool;
        ASSERT_EQ(pool.init(s, 4, 2, ZEVO_CRIT_DSP, 16, true), ZEVO_OK);
        std::vector<Element*> elements;
        std::set<Element*> distinct;
        for (int i = 0; i < 7; i++) {
            Element* e = nullptr;
            ASSERT_EQ(pool.alloc(&e, true), ZEVO_OK);
            EXPECT_EQ((uintptr_t)e % 16, 0u);
            EXPECT_EQ(e->system, s);
            elements.push_back(e);
            distinct.insert(e);
        }
        EXPECT_EQ(distinct.size(), 7u);
        EXPECT_EQ(pool.getCapacity(), 4 + 2 + 2);
        int used = 0;
        pool.getUsed(&used);
        EXPECT_EQ(used, 7);

        ASSERT_EQ(pool.free(elements[1], true), ZEVO_OK);
        EXPECT_EQ(pool.free(elements[1], true), ZEVO_ERR_INVALID_HANDLE) << "freed twice";
        EXPECT_EQ(pool.free((Element*)((char*)elements[2] + 8), true), ZEVO_ERR_INVALID_HANDLE) << "not a slot";
        // The last block holds only element 6: freeing it empties and frees that block.
        ASSERT_EQ(pool.free(elements[6], true), ZEVO_OK);
        EXPECT_EQ(pool.getCapacity(), 6);
        pool.getUsed(&used);
        EXPECT_EQ(used, 5);
        EXPECT_EQ(Element::sReleases, 2);
    }
    EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), before) << "closing frees every block";
}

TEST_F(Pool, FreedSlotsAreReusedBeforeGrowing)
{
    ExpandingPool<Element> pool;
    ASSERT_EQ(pool.init(s, 2, 2, -1, 16, false), ZEVO_OK);
    Element* a = nullptr;
    Element* b = nullptr;
    ASSERT_EQ(pool.alloc(&a, false), ZEVO_OK);
    ASSERT_EQ(pool.alloc(&b, false), ZEVO_OK);
    ASSERT_EQ(pool.free(a, false), ZEVO_OK);
    ASSERT_EQ(pool.free(b, false), ZEVO_OK);
    EXPECT_EQ(pool.getCapacity(), 2) << "empty blocks kept";
    Element* c = nullptr;
    ASSERT_EQ(pool.alloc(&c, false), ZEVO_OK);
    EXPECT_EQ(c, a) << "the free list is first in, first out";
    EXPECT_EQ(pool.getCapacity(), 2);
}

// Many blocks, as thousands of voices make: every element is found in its own block whatever the order of
// the blocks in memory and of the frees (the free list hands slots out across blocks), and pointers that lie
// in no slot (inside one, just before one) are refused; a pool grown again after its blocks were freed finds
// the new ones as well.
TEST_F(Pool, ElementsOfManyBlocksAreFoundInTheirOwnBlock)
{
    unsigned int before = gGlobals->mMemPool->getCurrentAlloced();
    {
        ExpandingPool<Element> pool;
        ASSERT_EQ(pool.init(s, 3, 3, -1, 16, true), ZEVO_OK);
        for (int round = 0; round < 2; round++) {
            const int n = 3 * 41;
            std::vector<Element*> elements;
            for (int i = 0; i < n; i++) {
                Element* e = nullptr;
                ASSERT_EQ(pool.alloc(&e, false), ZEVO_OK);
                elements.push_back(e);
            }
            EXPECT_EQ(pool.getCapacity(), n);
            for (Element* e : elements) {
                EXPECT_EQ(pool.free((Element*)((char*)e + 8), false), ZEVO_ERR_INVALID_HANDLE) << "inside a slot";
                EXPECT_EQ(pool.free((Element*)((char*)e - 8), false), ZEVO_ERR_INVALID_HANDLE)
                    << "before a slot (in the one before it, or before its block's first)";
            }
            // A stride apart in a scattered order: each free finds its element however the blocks lie.
            for (int k = 0; k < n; k++) {
                const int i = (k * 37) % n;
                ASSERT_EQ(pool.free(elements[(size_t)i], false), ZEVO_OK) << "element " << i;
                EXPECT_EQ(pool.free(elements[(size_t)i], false), ZEVO_ERR_INVALID_HANDLE) << "freed twice";
            }
            EXPECT_EQ(pool.getCapacity(), 0) << "every emptied block is freed";
        }
    }
    EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), before);
}

} // namespace
