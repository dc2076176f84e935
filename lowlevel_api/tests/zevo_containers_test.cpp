/*
 * Exercises the growable array, its inline-storage variant, the slot store, the hash map, the
 * intrusive list and the scope guards. The memory tests read the pool's allocated figure first and
 * expect the same one once their containers are gone, so nothing else may hold on to pool memory
 * meanwhile. Bad calls run under a log capture, which lets a test check the reported text beside
 * the result. The inline array and slot tests share one live-object count, and each has to bring
 * it back to zero for the next.
 */
#include "zevo_array.h"
#include "zevo_autocleanup.h"
#include "zevo_linkedlist.h"
#include "zevo_map.h"

#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

namespace {

using Zevo::DynamicArray;
using Zevo::HashMap;
using Zevo::HashMapIterator;

TEST(DynamicArrayTest, GrowthSequence)
{
    DynamicArray<int> array;
    std::vector<int> capacities;
    for (int i = 0; i < 19; i++) {
        ASSERT_EQ(array.add(i), ZEVO_OK);
        if (capacities.empty() || capacities.back() != array.capacity())
            capacities.push_back(array.capacity());
    }
    // A full array grows to half as much again, rounded down: 9 gives 13, and 13 gives 19. The
    // first allocation is 4, and the 19 additions exactly fill the last step.
    EXPECT_EQ(capacities, (std::vector<int> { 4, 6, 9, 13, 19 }));
    for (int i = 0; i < 19; i++)
        EXPECT_EQ(array[i], i);
}

TEST(DynamicArrayTest, InsertEraseAppend)
{
    DynamicArray<int> array;
    const int values[] = { 1, 2, 4 };
    ASSERT_EQ(array.append(values, 3), ZEVO_OK);
    // The index comes first: 3 goes in before the 4 at index 2, 0 goes to the front, and index 5
    // equals the count, which insert accepts as an append. Each element then equals its index.
    ASSERT_EQ(array.insert(2, 3), ZEVO_OK);
    ASSERT_EQ(array.insert(0, 0), ZEVO_OK);
    ASSERT_EQ(array.insert(5, 5), ZEVO_OK);
    ASSERT_EQ(array.count(), 6);
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(array[i], i);
    ASSERT_EQ(array.erase(0), ZEVO_OK);
    EXPECT_EQ(array.first(), 1);
    EXPECT_EQ(array.last(), 5);
    ZevoTest::LogCapture capture(ZEVO_DEBUG_ERROR);
    EXPECT_EQ(array.insert(7, 9), ZEVO_ERR_INTERNAL);
    // With 5 elements left, erase refuses index 5, although insert would still take it as the end;
    // the two bounds differ by one.
    EXPECT_EQ(array.erase(5), ZEVO_ERR_INTERNAL);
    EXPECT_EQ(array.append(values, -1), ZEVO_ERR_INTERNAL);
    EXPECT_EQ(array.count(), 5);
    EXPECT_TRUE(capture.contains("index >= 0 && index <= mSize"));
    EXPECT_TRUE(capture.contains("index >= 0 && index < mSize"));
}

TEST(DynamicArrayTest, OutOfBoundsAccessIsReportedNotFatal)
{
    DynamicArray<int> array;
    ZevoTest::LogCapture capture(ZEVO_DEBUG_ERROR);
    array.first();
    EXPECT_TRUE(capture.contains("Empty array accessed"));
    array.add(5);
    // Index 3 of a one-element array is logged and reads as 0, and the bad read must not disturb
    // the stored 5.
    int value = array[3];
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(capture.contains("Out of bounds array access index 3 with array size 1"));
    EXPECT_EQ(array[0], 5);
}

TEST(DynamicArrayTest, WrappedStorageIsNeverFreedAndCopiedOnGrowth)
{
    int storage[2] = { 0, 0 };
    unsigned int before = Zevo::gGlobals->mMemPool->getCurrentAlloced();
    {
        // The 2 is a capacity, not a count: the array starts empty over the caller's ints, the
        // first two adds write into them, and the third has to move to the pool.
        DynamicArray<int> array(storage, 2);
        EXPECT_FALSE(array.ownsStorage());
        array.add(10);
        array.add(11);
        EXPECT_EQ(array.data(), storage);
        EXPECT_EQ(storage[1], 11);
        array.add(12);
        EXPECT_NE(array.data(), storage);
        EXPECT_TRUE(array.ownsStorage());
        // Growth from 2 gives 4, the size an empty array starts with, not the 3 of half as much
        // again.
        EXPECT_EQ(array.capacity(), 4);
        EXPECT_EQ(array[0], 10);
        EXPECT_EQ(array[2], 12);
    }
    EXPECT_EQ(Zevo::gGlobals->mMemPool->getCurrentAlloced(), before);
}

TEST(DynamicArrayTest, ReserveResizeAndLimits)
{
    DynamicArray<double> array;
    ASSERT_EQ(array.reserve(10), ZEVO_OK);
    EXPECT_EQ(array.capacity(), 10);
    ASSERT_EQ(array.resize(3), ZEVO_OK);
    EXPECT_EQ(array.count(), 3);
    EXPECT_EQ(array[2], 0.0);
    ZevoTest::LogCapture capture(ZEVO_DEBUG_ERROR);
    EXPECT_EQ(array.setCapacity(2), ZEVO_ERR_INTERNAL);
    // For 8-byte elements the limit keeps the storage just under 1 GiB: 0x7FFFFFF times 8 is
    // 0x3FFFFFF8 bytes. One element more is refused as a memory error.
    EXPECT_EQ(DynamicArray<double>::maxCount(), 0x7FFFFFF);
    EXPECT_EQ(array.reserve(0x7FFFFFF + 1), ZEVO_ERR_MEMORY);
    array.clear();
    EXPECT_EQ(array.count(), 0);
    EXPECT_EQ(array.capacity(), 0);
}

/// Counts its live copies, so that a test sees each element made and destroyed once.
struct Counted
{
    // Copying raises the count as much as making a fresh object does, while assignment leaves it
    // alone because no object is added. Made, further down, counts here too.
    static int sLive;
    Counted() : value(-1) { sLive++; }
    Counted(int v) : value(v) { sLive++; }
    Counted(const Counted& other) : value(other.value) { sLive++; }
    Counted& operator=(const Counted& other) = default;
    ~Counted() { sLive--; }
    int value;
};
int Counted::sLive = 0;

// Takes an array with room for N through filling, overflow into the pool and clearing, twice, then
// destroys one that is still on pool storage. The second round shows that the inline storage works
// again after clear.
template <int N> void checkInlineArray()
{
    SCOPED_TRACE(N);
    Zevo::MemPool* pool = Zevo::gGlobals->mMemPool;
    const unsigned int before = pool->getCurrentAlloced();
    {
        Zevo::InlineArray<Counted, N> array;
        const void* own = array.data();
        const int allocations = pool->getAllocCount();
        for (int round = 0; round < 2; round++) {
            // Up to its own count it allocates nothing and keeps its elements inside itself.
            for (int i = 0; i < N; i++)
                ASSERT_EQ(array.add(Counted(round * 100 + i)), ZEVO_OK);
            EXPECT_EQ(array.data(), own);
            // Round 0 expects no allocation so far; round 1 expects one, made when round 0
            // overflowed. Filling up again therefore costs nothing.
            EXPECT_EQ(pool->getAllocCount(), allocations + round);
            EXPECT_EQ(pool->getCurrentAlloced(), before);
            // One more moves it to pool storage with every element as it was.
            ASSERT_EQ(array.add(Counted(round * 100 + N)), ZEVO_OK);
            EXPECT_NE(array.data(), own);
            EXPECT_GT(pool->getCurrentAlloced(), before);
            ASSERT_EQ(array.count(), N + 1);
            for (int i = 0; i <= N; i++)
                EXPECT_EQ(array[i].value, round * 100 + i);
            // The temporaries given to add are gone by now, and so must be the elements left
            // behind in the inline storage; a higher count would mean they were never destroyed.
            EXPECT_EQ(Counted::sLive, N + 1);
            // Cleared, it frees that storage and takes its own again.
            array.clear();
            EXPECT_EQ(Counted::sLive, 0);
            EXPECT_EQ(array.data(), own);
            EXPECT_EQ(array.capacity(), N);
            EXPECT_EQ(pool->getCurrentAlloced(), before);
        }
        // One element and then N more make N + 1, so the array leaves the scope on pool storage
        // and its destructor, not clear, has to free it.
        ASSERT_EQ(array.add(Counted(7)), ZEVO_OK);
        EXPECT_EQ(array.data(), own);
        for (int i = 0; i < N; i++)
            ASSERT_EQ(array.add(Counted(i)), ZEVO_OK);
        EXPECT_NE(array.data(), own);
    }
    // Gone with pool storage: its elements destroyed, the storage freed.
    EXPECT_EQ(Counted::sLive, 0);
    EXPECT_EQ(pool->getCurrentAlloced(), before);
}

TEST(InlineArrayTest, HoldsItsFirstElementsItselfAndMovesBeyondThem)
{
    checkInlineArray<1>();
    checkInlineArray<2>();
    checkInlineArray<4>();
}

/// An object that sees the memory it was made in: zeroed, as the pool's blocks are.
struct Made
{
    explicit Made(int v) : value(v) { Counted::sLive++; }
    ~Made() { Counted::sLive--; }
    int value;
    int untouched; // left to the memory it was made in
};

TEST(InlineSlotsTest, ObjectsTakeTheSlotsFirstThenThePoolAndEachGoesBackWhereItCameFrom)
{
    Zevo::MemPool* pool = Zevo::gGlobals->mMemPool;
    const unsigned int before = pool->getCurrentAlloced();
    // There is room for three objects, so of the five made in each pass, numbers 0 to 2 lie inside
    // and 3 and 4 come from the pool.
    Zevo::InlineSlots<sizeof(Made), 3> room;
    const char* const low = reinterpret_cast<const char*>(&room);
    const char* const high = low + sizeof(room);
    auto inside = [&](const Made* made) {
        return reinterpret_cast<const char*>(made) >= low && reinterpret_cast<const char*>(made) < high;
    };
    // Made and destroyed in several orders: the slots serve first, the pool beyond them, and a slot given
    // back serves again.
    for (int order = 0; order < 3; order++) {
        SCOPED_TRACE(order);
        std::vector<Made*> made;
        for (int i = 0; i < 5; i++) {
            made.push_back(Zevo::makeIn<Made>(room, ZEVO_SRC, __LINE__, i));
            ASSERT_NE(made.back(), nullptr);
            EXPECT_EQ(made.back()->untouched, 0) << "a slot is zeroed before its object is made";
            // Dirties the memory, so that the zero expected of the next object made in this slot
            // proves the slot is wiped on reuse.
            made.back()->untouched = 77;
            EXPECT_EQ(inside(made.back()), i < 3) << i;
        }
        EXPECT_EQ(room.takenCount(), 3);
        EXPECT_GT(pool->getCurrentAlloced(), before);
        if (order == 1)
            std::reverse(made.begin(), made.end());
        if (order == 2)
            std::swap(made[0], made[4]);
        // One of the slots freed and taken again.
        const int again = order == 1 ? 4 : order == 2 ? 1 : 0;
        // The index must hold a slot object in each order. Unchanged, that is 0; reversed, the
        // first one made sits at 4; with 0 and 4 swapped, index 0 holds a pool object, so 1 is
        // used.
        ASSERT_TRUE(inside(made[again]));
        Zevo::destroyIn(room, made[again], ZEVO_SRC, __LINE__);
        made[again] = Zevo::makeIn<Made>(room, ZEVO_SRC, __LINE__, 9);
        // The other two slots are still taken, so an address inside the room means the freed slot
        // was reused.
        EXPECT_TRUE(inside(made[again])) << "a slot given back serves before the pool";
        EXPECT_EQ(made[again]->untouched, 0);
        for (Made* m : made)
            Zevo::destroyIn(room, m, ZEVO_SRC, __LINE__);
        EXPECT_EQ(room.takenCount(), 0);
        EXPECT_EQ(Counted::sLive, 0);
        EXPECT_EQ(pool->getCurrentAlloced(), before);
    }
    Zevo::destroyIn(room, (Made*)nullptr, ZEVO_SRC, __LINE__);
    EXPECT_EQ(room.takenCount(), 0);
}

TEST(HashMapTest, RehashPoints)
{
    HashMap<void*, int> map;
    // A new map has no bucket table, and find has to cope with that; the first insertion creates
    // 64 buckets.
    EXPECT_EQ(map.bucketCount(), 0);
    EXPECT_EQ(map.find((void*)8), nullptr);
    int* existing = nullptr;
    ASSERT_EQ(map.findOrInsert((void*)16, 1, &existing), ZEVO_OK);
    EXPECT_EQ(existing, nullptr);
    EXPECT_EQ(map.bucketCount(), 64);
    for (uintptr_t k = 2; k <= 64; k++)
        ASSERT_EQ(map.findOrInsert((void*)(k * 16), (int)k, &existing), ZEVO_OK);
    EXPECT_EQ(map.bucketCount(), 64);
    // The table doubles once there would be more nodes than buckets: 64 keys fit in 64, and the
    // 65th makes it 128. The lookups that follow show that no key was lost in the move.
    ASSERT_EQ(map.findOrInsert((void*)(65 * 16), 65, &existing), ZEVO_OK);
    EXPECT_EQ(map.bucketCount(), 128);
    for (uintptr_t k = 1; k <= 65; k++) {
        int* v = map.find((void*)(k * 16));
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(*v, (int)k);
    }
    // An existing key reports its stored value and changes nothing.
    ASSERT_EQ(map.findOrInsert((void*)16, 99, &existing), ZEVO_OK);
    ASSERT_NE(existing, nullptr);
    EXPECT_EQ(*existing, 1);
    EXPECT_EQ(map.count(), 65);
}

TEST(HashMapTest, RemoveThroughIteratorAndReuseFreedNode)
{
    HashMap<void*, int> map;
    int* existing = nullptr;
    // Keys 64 apart land in the same bucket of 64 (the hash folds the high half in).
    for (int k = 1; k <= 3; k++)
        map.findOrInsert((void*)(uintptr_t)(k * 64 * 16), k, &existing);
    map.findOrInsert((void*)(uintptr_t)16, 100, &existing);
    HashMapIterator<void*, int> it(map);
    int seen = 0;
    while (it.isValid()) {
        if (it.value() == 2) {
            // Removal moves the iterator on to the next node, so advancing here as well would skip
            // one. Of the four entries, the one with value 2 goes and three are counted.
            ASSERT_EQ(map.remove(it), ZEVO_OK);
            continue;
        }
        seen++;
        it.advance();
    }
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(map.count(), 3);
    EXPECT_EQ(map.find((void*)(uintptr_t)(2 * 64 * 16)), nullptr);

    // Removing every node, including the only one of a bucket, ends at the end.
    HashMapIterator<void*, int> all(map);
    // With no advance in the body, this loop ends only because remove carries the iterator
    // forward.
    while (all.isValid())
        ASSERT_EQ(map.remove(all), ZEVO_OK);
    EXPECT_EQ(map.count(), 0);
    // Freed nodes are reused before the node array grows.
    map.findOrInsert((void*)(uintptr_t)32, 7, &existing);
    EXPECT_EQ(map.count(), 1);
    EXPECT_EQ(*map.find((void*)(uintptr_t)32), 7);
}

TEST(HashMapTest, AgreesWithAReferenceMapUnderRandomTraffic)
{
    HashMap<void*, int> map;
    std::map<uintptr_t, int> reference;
    // The fixed seed repeats the same traffic on each run. Over 5000 steps the 500 possible keys,
    // 8 to 4000, recur often, so insertions also meet keys already present.
    std::mt19937 rng(99);
    for (int step = 0; step < 5000; step++) {
        uintptr_t key = (uintptr_t)(rng() % 500 + 1) * 8;
        if (rng() % 3) {
            int* existing = nullptr;
            ASSERT_EQ(map.findOrInsert((void*)key, (int)step, &existing), ZEVO_OK);
            // findOrInsert keeps a key's first value, so the reference must not be overwritten
            // either. With the step number as the value, a wrong overwrite would show in the final
            // comparison.
            if (!reference.count(key))
                reference[key] = step;
        } else {
            // Finding the key by walking the map tests traversal as well; for an absent key the
            // walk runs to the end and neither map changes.
            HashMapIterator<void*, int> it(map);
            while (it.isValid() && it.key() != (void*)key)
                it.advance();
            if (it.isValid())
                map.remove(it);
            reference.erase(key);
        }
        ASSERT_EQ(map.count(), (int)reference.size());
    }
    for (auto& [key, value] : reference) {
        int* v = map.find((void*)key);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(*v, value);
    }
}

struct Item
{
    int value;
    // The links live inside the element, and setData stores the way back to it; the iterator
    // returns that pointer, so it has to be set before the list is walked.
    Zevo::LinkedListNode node;
};

TEST(LinkedListTest, LinkUnlinkAndIterate)
{
    Zevo::LinkedListNode head;
    EXPECT_TRUE(head.isEmpty());
    Item items[3];
    for (int i = 0; i < 3; i++) {
        items[i].value = i;
        items[i].node.setData(&items[i]);
        head.addTail(&items[i].node);
    }
    EXPECT_EQ(head.count(), 3);
    items[1].node.removeNode();
    EXPECT_FALSE(items[1].node.isLinked());
    head.addHead(&items[1].node);
    std::vector<int> order;
    for (Zevo::LinkedListIterator<Item> it(head); it.isValid(); it.advance())
        order.push_back((*it)->value);
    EXPECT_EQ(order, (std::vector<int> { 1, 0, 2 }));
    ZevoTest::LogCapture capture(ZEVO_DEBUG_ERROR);
    Zevo::LinkedListIterator<Item> end(head);
    while (end.isValid())
        end.advance();
    EXPECT_EQ(*end, nullptr);
    EXPECT_TRUE(capture.contains("isValid()"));
}

TEST(AutoCleanupTest, FreesUnlessReleased)
{
    unsigned int before = Zevo::gGlobals->mMemPool->getCurrentAlloced();
    void* kept = nullptr;
    {
        Zevo::AutoFree<char> freed((char*)ZEVO_Memory_Alloc(10));
        Zevo::AutoFree<char> released((char*)ZEVO_Memory_Alloc(10));
        // After release the guard no longer frees its block, so one of the two outlives the scope
        // and has to be freed by hand before the pool figure returns to its start.
        kept = released.release();
    }
    EXPECT_GT(Zevo::gGlobals->mMemPool->getCurrentAlloced(), before);
    ZEVO_Memory_Free(kept);
    EXPECT_EQ(Zevo::gGlobals->mMemPool->getCurrentAlloced(), before);

    // Static because a local struct's member functions cannot use the automatic variables of the
    // enclosing function.
    static int destroyed;
    destroyed = 0; // the test may run more than once in a process
    // Hides the file's other Counted within this test and counts destructions instead of live
    // objects.
    struct Counted
    {
        ~Counted() { destroyed++; }
    };
    {
        Zevo::AutoDelete<Counted> guard(ZEVO_NEW(Counted));
    }
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(Zevo::gGlobals->mMemPool->getCurrentAlloced(), before);
}

TEST(HashMapTest, EraseByKeyUnlinksOnlyThatKey)
{
    HashMap<void*, int> map;
    // Keys 256 apart share a bucket of the first table.
    auto key = [](int i) { return (void*)(uintptr_t)(256 * (i + 1)); };
    for (int i = 0; i < 5; i++) {
        int* existing = nullptr;
        ASSERT_EQ(map.findOrInsert(key(i), i, &existing), ZEVO_OK);
    }
    // The key shares its bucket with others, so its neighbours must stay reachable once it is
    // unlinked. Erasing an absent key also succeeds and changes nothing, which leaves 4 of the 5.
    EXPECT_EQ(map.erase(key(1)), ZEVO_OK);
    EXPECT_EQ(map.erase(key(99)), ZEVO_OK);
    EXPECT_EQ(map.count(), 4);
    EXPECT_EQ(map.find(key(1)), nullptr);
    for (int i : { 0, 2, 3, 4 }) {
        int* v = map.find(key(i));
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(*v, i);
    }
    int* existing = nullptr;
    ASSERT_EQ(map.findOrInsert(key(1), 9, &existing), ZEVO_OK);
    EXPECT_EQ(*map.find(key(1)), 9);
    HashMap<void*, int> empty;
    EXPECT_EQ(empty.erase(key(0)), ZEVO_OK);
}

} // namespace
