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

} // namespace
