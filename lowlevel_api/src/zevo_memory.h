// Memory pools: the global pool (C runtime behind an 8-byte header) and private heap pools.
#pragma once

#include "zevo_common.h"
#include "zevo_globals.h"

struct ZEVO_OS_CRITICALSECTION;

namespace Zevo {

struct Heap;

typedef void* (*ZEVO_MEMORY_ALLOC_CALLBACK)(unsigned int size, unsigned int type, const char* sourcestr);
typedef void* (*ZEVO_MEMORY_REALLOC_CALLBACK)(void* ptr, unsigned int size, unsigned int type,
                                              const char* sourcestr);
typedef void (*ZEVO_MEMORY_FREE_CALLBACK)(void* ptr, unsigned int type, const char* sourcestr);

/// Memory types passed with allocations.
#define ZEVO_MEMORY_NORMAL 0x00000000u
#define ZEVO_MEMORY_PLUGIN 0x00000010u
#define ZEVO_MEMORY_PERSISTENT 0x00200000u
#define ZEVO_MEMORY_SECONDARY 0x00400000u

#define ZEVO_MEMPOOL_MAX_SEGMENTS 100
/// Largest block the pools hand out: block headers and the allocation callbacks count in 32 bits.
#define ZEVO_MEMORY_MAX_BLOCK ((size_t)0x7FFFFF00)

class MemPool
{
public:
    constexpr MemPool()
        : mSegments(), mSegmentMemoryType(0), mLockAllocated(false), mCurrentAlloced(0), mMaxAlloced(0),
          mMaxAllocedSecondary(0), mCurrentAllocedSecondary(0), mSegmentTop(nullptr),
          mAllocCallback(defaultAlloc), mReallocCallback(defaultRealloc), mFreeCallback(defaultFree),
          mHeap(nullptr), mCrit(nullptr), mAllocCount(0)
    {
    }
    ~MemPool() { close(); }
    MemPool(const MemPool&) = delete;
    MemPool& operator=(const MemPool&) = delete;

    /// Turns the pool into a heap pool on `poolMem` (fixed) or on segments borrowed from the global pool.
    ZEVO_RESULT init(void* poolMem, int poolLen, bool lockAllocated, unsigned int segmentMemoryType);
    /// Returns every borrowed segment and restores the C runtime callbacks.
    ZEVO_RESULT close();

    /// Sizes above ZEVO_MEMORY_MAX_BLOCK are refused like any allocation that cannot be served.
    void* alloc(size_t size, const char* file, int line, unsigned int type, bool clear);
    void* calloc(size_t size, const char* file, int line, unsigned int type) { return alloc(size, file, line, type, true); }
    void* allocAligned(size_t size, int alignment, const char* file, int line, unsigned int type, bool clear);
    void* callocAligned(size_t size, int alignment, const char* file, int line, unsigned int type)
    {
        return allocAligned(size, alignment, file, line, type, true);
    }
    void freeAligned(void* ptr, const char* file, int line);
    void* realloc(void* ptr, size_t size, const char* file, int line);
    /// `ptr` must not be null.
    void free(void* ptr, const char* file, int line);

    /// Segment callback of a heap pool: borrows `size` bytes from the global pool; (void*)-1 on failure.
    static void* morecore(int size, void* pool);

    /// Replaces the allocation callbacks of a callback-mode pool; null restores the C runtime defaults.
    /// Only while the pool has no live blocks from other callbacks.
    void setCallbacks(ZEVO_MEMORY_ALLOC_CALLBACK alloc, ZEVO_MEMORY_REALLOC_CALLBACK realloc,
                      ZEVO_MEMORY_FREE_CALLBACK free);

    // The counters change under the pool's lock and are read without it, from any thread.
    unsigned int getCurrentAlloced() const { return __atomic_load_n(&mCurrentAlloced, __ATOMIC_RELAXED); }
    unsigned int getMaxAlloced() const { return __atomic_load_n(&mMaxAlloced, __ATOMIC_RELAXED); }
    unsigned int getCurrentAllocedSecondary() const
    {
        return __atomic_load_n(&mCurrentAllocedSecondary, __ATOMIC_RELAXED);
    }
    unsigned int getMaxAllocedSecondary() const { return __atomic_load_n(&mMaxAllocedSecondary, __ATOMIC_RELAXED); }
    int getAllocCount() const { return __atomic_load_n(&mAllocCount, __ATOMIC_RELAXED); }
    bool isHeapPool() const { return mHeap != nullptr; }

private:
    static void* defaultAlloc(unsigned int size, unsigned int type, const char* sourcestr);
    static void* defaultRealloc(void* ptr, unsigned int size, unsigned int type, const char* sourcestr);
    static void defaultFree(void* ptr, unsigned int type, const char* sourcestr);
    bool enterLock(int line);
    void leaveLock();
    void reportFailure(const char* file, int line, int wanted, int logLine);
    /// Under the lock: moves a counter pair by `added` bytes taken and `removed` bytes given back.
    static void account(unsigned int* current, unsigned int* highest, unsigned int added, unsigned int removed);

    void* mSegments[ZEVO_MEMPOOL_MAX_SEGMENTS];
    unsigned int mSegmentMemoryType;
    bool mLockAllocated;
    unsigned int mCurrentAlloced;
    unsigned int mMaxAlloced;
    unsigned int mMaxAllocedSecondary;
    unsigned int mCurrentAllocedSecondary;
    char* mSegmentTop;
    ZEVO_MEMORY_ALLOC_CALLBACK mAllocCallback;
    ZEVO_MEMORY_REALLOC_CALLBACK mReallocCallback;
    ZEVO_MEMORY_FREE_CALLBACK mFreeCallback;
    Heap* mHeap;
    ZEVO_OS_CRITICALSECTION* mCrit;
    int mAllocCount;
};

} // namespace Zevo

#define ZEVO_Memory_Alloc(size) (::Zevo::gGlobals->mMemPool->alloc((size_t)(size), ZEVO_SRC, __LINE__, 0, false))
#define ZEVO_Memory_Calloc(size) (::Zevo::gGlobals->mMemPool->alloc((size_t)(size), ZEVO_SRC, __LINE__, 0, true))
#define ZEVO_Memory_AllocType(size, type)                                                                    \
    (::Zevo::gGlobals->mMemPool->alloc((size_t)(size), ZEVO_SRC, __LINE__, (type), false))
#define ZEVO_Memory_CallocType(size, type)                                                                   \
    (::Zevo::gGlobals->mMemPool->alloc((size_t)(size), ZEVO_SRC, __LINE__, (type), true))
#define ZEVO_Memory_Realloc(ptr, size) (::Zevo::gGlobals->mMemPool->realloc((ptr), (size_t)(size), ZEVO_SRC, __LINE__))
#define ZEVO_Memory_Free(ptr) (::Zevo::gGlobals->mMemPool->free((ptr), ZEVO_SRC, __LINE__))
