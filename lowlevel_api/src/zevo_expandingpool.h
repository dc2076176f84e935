// Pool of fixed-size engine objects (DSP connections) that grows in blocks and hands slots out and back
// without per-object allocation. The element type provides poolInit (SystemI*) and poolRelease ().
#pragma once

#include "zevo_array.h"
#include "zevo_debug.h"
#include "zevo_linkedlist.h"
#include "zevo_memory.h"
#include "zevo_systemi.h"

#include <new>

namespace Zevo {

// Each block keeps three parallel parts under one index: a list node, an element pointer and an
// in-use flag. alloc takes the first node of the free list, and free finds the node again from the
// element's address through findSlot. Blocks are reachable two ways, by the ring at mBlocks and by
// the sorted array mByAddress, so addBlock and freeBlock must update both together. Elements stay
// constructed while their block lives, even when free.
template <typename T> class ExpandingPool
{
public:
    ExpandingPool()
        : mSystem(nullptr), mBlocks(nullptr), mCapacity(0), mUsed(0), mCritIndex(-1), mAlignment(16),
          mInitialCount(0), mGrowCount(0), mFreeEmptyBlocks(false)
    {
    }
    ~ExpandingPool() { close(); }
    ExpandingPool(const ExpandingPool&) = delete;
    ExpandingPool& operator=(const ExpandingPool&) = delete;

    // Only stores the settings; the first block is allocated by the first alloc. The alignment
    // must be a power of two, since roundUp masks with it.
    ZEVO_RESULT init(SystemI* system, int initialCount, int growCount, int critIndex, int alignment,
                     bool freeEmptyBlocks)
    {
        if (initialCount < 0 || growCount < 0 || alignment <= 0 || (alignment & (alignment - 1)))
            return ZEVO_ERR_INVALID_PARAM;
        // Runs before the settings change, so blocks from an earlier init go away before the new
        // sizes and alignment apply.
        close();
        mSystem = system;
        mInitialCount = initialCount;
        mGrowCount = growCount;
        mCritIndex = critIndex;
        mAlignment = alignment;
        mFreeEmptyBlocks = freeEmptyBlocks;
        return ZEVO_OK;
    }

    // With no free slot left, a block is added first. close leaves mSystem set, so a closed pool
    // can allocate again and starts over with the initial count.
    ZEVO_RESULT alloc(T** out, bool lock)
    {
        if (!mSystem)
            return ZEVO_ERR_NOT_STARTED;
        if (!out)
            return ZEVO_ERR_INVALID_PARAM;
        *out = nullptr;
        Guard guard(this, lock);
        if (mFreeSlots.isEmpty())
            ZEVO_CHECK_RESULT(addBlock());
        LinkedListNode* slot = mFreeSlots.getNext();
        T* element = (T*)slot->getData();
        Block* block = nullptr;
        int index = 0;
        if (!findSlot(element, &block, &index))
            return ZEVO_ERR_INVALID_HANDLE;
        mUsedSlots.addTail(slot);
        block->inUse[index] = 1;
        block->used++;
        mUsed++;
        // The slot already holds a constructed object, from addBlock or from its last use.
        // Destroying and rebuilding it gives the caller fresh state before poolInit runs.
        element->~T();
        new (element) T();
        element->poolInit(mSystem);
        *out = element;
        return ZEVO_OK;
    }

    ZEVO_RESULT free(T* element, bool lock)
    {
        if (!element)
            return ZEVO_ERR_INVALID_PARAM;
        Guard guard(this, lock);
        Block* block = nullptr;
        int index = 0;
        // The in-use flag turns away a second free of the same element, which would otherwise
        // lower the counts twice. findSlot compares addresses without reading the element, so a
        // pointer into a block already given back is not dereferenced here.
        if (!findSlot(element, &block, &index) || !block->inUse[index])
            return ZEVO_ERR_INVALID_HANDLE;
        element->poolRelease();
        block->inUse[index] = 0;
        block->used--;
        mUsed--;
        mFreeSlots.addTail(&block->slots[index]);
        // Must come last: freeBlock destroys the element and releases the memory holding its slot
        // and flag, so neither block nor element may be touched afterwards.
        if (block->used == 0 && mFreeEmptyBlocks)
            freeBlock(block);
        return ZEVO_OK;
    }

    ZEVO_RESULT getUsed(int* count) const
    {
        if (!count)
            return ZEVO_ERR_INVALID_PARAM;
        *count = mUsed;
        return ZEVO_OK;
    }

    int getCapacity() const { return mCapacity; }

    /// Frees every block; elements still in use are released first.
    void close()
    {
        // freeBlock moves mBlocks to the next block and sets it to null after the last one, which
        // ends the loop. No lock is taken here, so the caller must keep alloc and free from
        // running meanwhile.
        while (mBlocks) {
            Block* block = mBlocks;
            for (int i = 0; i < block->count; i++) {
                if (block->inUse[i]) {
                    block->elements[i]->poolRelease();
                    block->inUse[i] = 0;
                    block->used--;
                    mUsed--;
                }
            }
            freeBlock(block);
        }
        mByAddress.clear();
    }

private:
    struct Block
    {
        Block* next;
        Block* prev;
        // Start of the single allocation that also holds this header, the slots, the table, the
        // flags and the elements; freeing it frees them all.
        void* raw;
        int count;
        int used;
        LinkedListNode* slots;
        T** elements;
        uint8_t* inUse;
        char* firstElement;
        size_t stride;
    };

    // Holds the critical section for a scope. mSystem stays null when no lock was asked for, no
    // section exists or entering failed, and the destructor then leaves nothing.
    struct Guard
    {
        Guard(ExpandingPool* pool, bool lock) : mSystem(nullptr), mIndex(pool->mCritIndex)
        {
            if (lock && mIndex >= 0 && pool->mSystem && pool->mSystem->mCrit[mIndex]
                && pool->mSystem->enterCrit(mIndex) == ZEVO_OK)
                mSystem = pool->mSystem;
        }
        ~Guard()
        {
            if (mSystem)
                mSystem->leaveCrit(mIndex);
        }
        SystemI* mSystem;
        int mIndex;
    };

    // Rounds v up to a multiple of a, a power of two: for v = 20 and a = 16, 35 with its low four
    // bits cleared gives 32.
    static size_t roundUp(size_t v, size_t a) { return (v + a - 1) & ~(a - 1); }

    ZEVO_RESULT addBlock()
    {
        // With an initial count of 64 and a growth of 32, the capacity goes 64, 96, 128. A growth
        // of 0 fixes the pool at its first block, and the next request fails with ZEVO_ERR_MEMORY.
        int count = mBlocks ? mGrowCount : mInitialCount;
        if (count <= 0)
            return ZEVO_ERR_MEMORY;
        size_t a = (size_t)mAlignment;
        // Every part is rounded up to the alignment, so the next part, and each element at its
        // stride, starts aligned whenever the base does.
        size_t headerSize = roundUp(sizeof(Block), a);
        size_t slotsSize = roundUp(sizeof(LinkedListNode) * (size_t)count, a);
        size_t tableSize = roundUp(sizeof(T*) * (size_t)count, a);
        size_t flagsSize = roundUp((size_t)count, a);
        size_t stride = roundUp(sizeof(T), a);
        size_t total = headerSize + slotsSize + tableSize + flagsSize + stride * (size_t)count;
        if (total > 0x7FFFFFF0)
            return ZEVO_ERR_MEMORY;
        void* raw = gGlobals->mMemPool->allocAligned((size_t)total, mAlignment, ZEVO_SRC, __LINE__,
                                                     ZEVO_MEMORY_PERSISTENT, true);
        if (!raw)
            return ZEVO_ERR_MEMORY;
        char* base = (char*)raw;
        Block* block = (Block*)base;
        block->raw = raw;
        block->count = count;
        block->used = 0;
        block->slots = (LinkedListNode*)(base + headerSize);
        block->elements = (T**)(base + headerSize + slotsSize);
        block->inUse = (uint8_t*)(base + headerSize + slotsSize + tableSize);
        block->firstElement = base + headerSize + slotsSize + tableSize + flagsSize;
        block->stride = stride;
        for (int i = 0; i < count; i++) {
            T* element = new (block->firstElement + stride * (size_t)i) T();
            element->poolInit(mSystem);
            block->elements[i] = element;
            LinkedListNode* slot = new (&block->slots[i]) LinkedListNode();
            slot->setData(element);
            mFreeSlots.addTail(slot);
        }
        // The address index, kept sorted by element range, finds an element's block by halving.
        int at = 0;
        while (at < mByAddress.count() && mByAddress[at]->firstElement < block->firstElement)
            at++;
        if (mByAddress.insert(at, block) != ZEVO_OK) {
            // The nodes are already on the free list and live inside this block, so they must be
            // unlinked before the memory goes. The ring and the capacity are still untouched and
            // need no undoing.
            for (int i = 0; i < count; i++) {
                block->slots[i].removeNode();
                block->elements[i]->~T();
            }
            gGlobals->mMemPool->freeAligned(raw, ZEVO_SRC, __LINE__);
            return ZEVO_ERR_MEMORY;
        }
        if (!mBlocks) {
            block->next = block->prev = block;
            mBlocks = block;
        } else {
            // The new block goes in just before mBlocks, at the tail of the ring, so the head
            // stays the same.
            block->next = mBlocks;
            block->prev = mBlocks->prev;
            mBlocks->prev->next = block;
            mBlocks->prev = block;
        }
        mCapacity += count;
        return ZEVO_OK;
    }

    void freeBlock(Block* block)
    {
        // Unlinks the nodes first, as the free list would otherwise point into released memory.
        for (int i = 0; i < block->count; i++) {
            block->slots[i].removeNode();
            block->elements[i]->~T();
        }
        mCapacity -= block->count;
        for (int i = 0; i < mByAddress.count(); i++)
            if (mByAddress[i] == block) {
                mByAddress.erase(i);
                break;
            }
        if (block->next == block) {
            mBlocks = nullptr;
        } else {
            block->prev->next = block->next;
            block->next->prev = block->prev;
            if (mBlocks == block)
                mBlocks = block->next;
        }
        gGlobals->mMemPool->freeAligned(block->raw, ZEVO_SRC, __LINE__);
    }

    /// The block holding `element` and its index there, found among the blocks sorted by address (a pool of
    /// many blocks, as thousands of voices make, pays a halving, not a walk, per allocation and release).
    bool findSlot(const T* element, Block** out, int* index) const
    {
        const char* p = (const char*)element;
        int lo = 0, hi = mByAddress.count() - 1, found = -1;
        // Finds the last block starting at or below p. With blocks at 1000, 5000 and 9000 and p =
        // 5064, the middle one matches, 9000 is too high, and found stays 1; a stride of 32 then
        // gives index 2.
        while (lo <= hi) {
            const int mid = lo + (hi - lo) / 2;
            if (mByAddress[mid]->firstElement <= p) {
                found = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        if (found < 0)
            return false;
        Block* block = mByAddress[found];
        const char* end = block->firstElement + block->stride * (size_t)block->count;
        // The search checks only block starts, so an address in the gap after a block is rejected
        // here.
        if (p >= end)
            return false;
        size_t offset = (size_t)(p - block->firstElement);
        // Refuses a pointer into the middle of an element.
        if (offset % block->stride)
            return false;
        *out = block;
        *index = (int)(offset / block->stride);
        return true;
    }

    SystemI* mSystem;
    Block* mBlocks;
    int mCapacity;
    int mUsed;
    int mCritIndex;
    int mAlignment;
    int mInitialCount;
    int mGrowCount;
    bool mFreeEmptyBlocks;
    LinkedListNode mFreeSlots;
    LinkedListNode mUsedSlots;
    DynamicArray<Block*> mByAddress;
};

} // namespace Zevo
