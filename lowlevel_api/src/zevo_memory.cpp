/*
 * Serves allocations in one of two modes, chosen by whether the pool has a heap. Without one,
 * blocks come from the C runtime or user callbacks and carry a small header with their size and
 * type; with one, they are cut from caller memory or from segments borrowed from the global pool,
 * and the heap itself knows their size. Allocation, reallocation and freeing take the pool's lock
 * and keep the byte counters in step. A block must go back to the pool, and the mode, that it came
 * from.
 */
#include "zevo_memory.h"

#include "zevo_debug.h"
#include "zevo_heap.h"
#include "zevo_os_misc.h"
#include "zevo_string.h"

#include <mutex>
#include <stdlib.h>
#include <string.h>

namespace Zevo {

namespace {

// Must equal sizeof(BlockHeader). Callers get the address just past the header: a callback block
// at 0x1000 is handed out as 0x1008.
const int HEADER_SIZE = 8;

struct BlockHeader
{
    int32_t size; // requested size + header
    uint32_t type;
};

// The buffer behind `tag` must hold at least 256 characters.
void formatTag(char* tag, const char* file, int line) { formatString(tag, 256, "%s(%d)", file, line); }

// The C runtime defaults ignore the tag, so it is only built for user callbacks.
void formatTagFor(bool needed, char* tag, const char* file, int line)
{
    if (needed)
        formatTag(tag, file, line);
    else
        tag[0] = 0;
}

} // namespace

void* MemPool::defaultAlloc(unsigned int size, unsigned int, const char*) { return ::malloc(size); }

void* MemPool::defaultRealloc(void* ptr, unsigned int size, unsigned int, const char*)
{
    return ::realloc(ptr, size);
}

void MemPool::defaultFree(void* ptr, unsigned int, const char*) { ::free(ptr); }

void MemPool::setCallbacks(ZEVO_MEMORY_ALLOC_CALLBACK allocCb, ZEVO_MEMORY_REALLOC_CALLBACK reallocCb,
                           ZEVO_MEMORY_FREE_CALLBACK freeCb)
{
    // The callbacks are taken as a full set or not at all, so that a block from one allocator
    // never reaches the free function of another.
    if (allocCb && reallocCb && freeCb) {
        mAllocCallback = allocCb;
        mReallocCallback = reallocCb;
        mFreeCallback = freeCb;
    } else {
        mAllocCallback = defaultAlloc;
        mReallocCallback = defaultRealloc;
        mFreeCallback = defaultFree;
    }
}

bool MemPool::enterLock(int line)
{
    // The acquire load pairs with the release store below: a thread that sees the pointer also
    // sees the finished lock, and skips the creation mutex.
    ZEVO_OS_CRITICALSECTION* crit = __atomic_load_n(&mCrit, __ATOMIC_ACQUIRE);
    if (!crit) {
        // The first allocations may come from several threads at once (engines created side by side): one
        // of them makes the lock, the others take it.
        static std::mutex creation;
        std::lock_guard<std::mutex> hold(creation);
        // Looked up again under the mutex, because another thread may have made the lock while
        // this one waited.
        crit = __atomic_load_n(&mCrit, __ATOMIC_ACQUIRE);
        if (!crit) {
            if (ZEVO_OS_CriticalSection_Create(&crit, true) != ZEVO_OK) {
                debugLog(ZEVO_DEBUG_ERROR, "zevo_memory", line, "MemPool", "Error creating critical section!\n");
                return false;
            }
            __atomic_store_n(&mCrit, crit, __ATOMIC_RELEASE);
        }
    }
    ZEVO_OS_CriticalSection_Enter(crit);
    return true;
}

// Call only after enterLock returned true; before that there may be no lock to leave.
void MemPool::leaveLock() { ZEVO_OS_CriticalSection_Leave(__atomic_load_n(&mCrit, __ATOMIC_ACQUIRE)); }

ZEVO_RESULT MemPool::init(void* poolMem, int poolLen, bool lockAllocated, unsigned int segmentMemoryType)
{
    // Gives back the segments and lock of an earlier init, so a pool can be set up again; blocks
    // from the old heap are gone after this.
    close();
    // Has to be set before morecore runs, which uses it for the segments it requests.
    mSegmentMemoryType = segmentMemoryType;

    if (poolMem) {
        if (poolLen <= 0)
            return ZEVO_ERR_MEMORY;
        // The start is rounded up and the length down to 256 bytes. Memory at 0x1010 with length
        // 1000 starts at 0x1100, skips 240 bytes and keeps 512 of the remaining 760. With no
        // morecore function passed, this heap cannot grow.
        char* base = (char*)(((uintptr_t)poolMem + 255) & ~(uintptr_t)255);
        int skipped = (int)(base - (char*)poolMem);
        if (poolLen <= skipped)
            return ZEVO_ERR_MEMORY;
        int len = (poolLen - skipped) & ~255;
        mHeap = heapCreate(base, (size_t)len, nullptr, nullptr);
    } else {
        // The first segment is obtained directly; the heap gets morecore to ask for further ones.
        // A result of (void*)-1, not null, means failure.
        void* segment = morecore(poolLen, this);
        if (segment == (void*)-1)
            return ZEVO_ERR_MEMORY;
        mHeap = heapCreate(segment, (size_t)poolLen, morecore, this);
    }
    if (!mHeap) {
        // Also returns the first segment, which morecore has already entered in the segment table.
        close();
        return ZEVO_ERR_MEMORY;
    }

    mCurrentAlloced = mMaxAlloced = 0;
    mCurrentAllocedSecondary = mMaxAllocedSecondary = 0;
    mLockAllocated = lockAllocated;
    mAllocCallback = nullptr;
    mReallocCallback = nullptr;
    mFreeCallback = nullptr;
    ZEVO_RESULT result = ZEVO_OS_CriticalSection_Create(&mCrit, !lockAllocated);
    if (result != ZEVO_OK) {
        traceResult(result, "zevo_memory", 249);
        // Keeps close from freeing a lock that was never made.
        mCrit = nullptr;
        close();
        return result;
    }
    return ZEVO_OK;
}

// Call with the pool locked: the plain read of the count relies on it, while the atomic stores
// serve readers that don't lock. Removal and addition are one step, so a realloc from 108 to 208
// bytes at a count of 1000 gives 1100 and never shows 1208 as the peak. Freeing passes no peak.
void MemPool::account(unsigned int* current, unsigned int* highest, unsigned int added, unsigned int removed)
{
    const unsigned int now = *current - removed + added;
    // The peak goes first, so that a reader on another thread rarely finds the count above it.
    if (highest && now > *highest)
        __atomic_store_n(highest, now, __ATOMIC_RELAXED);
    __atomic_store_n(current, now, __ATOMIC_RELEASE);
}

// Doesn't take the lock it destroys, so no other thread may still be using the pool. Memory passed
// in by the caller is not freed. Cleared pointers make a second call harmless.
ZEVO_RESULT MemPool::close()
{
    for (int i = 0; i < ZEVO_MEMPOOL_MAX_SEGMENTS; i++) {
        if (mSegments[i]) {
            gGlobals->mMemPool->free(mSegments[i], "zevo_memory", 156);
            mSegments[i] = nullptr;
        }
    }
    mAllocCallback = defaultAlloc;
    mReallocCallback = defaultRealloc;
    mFreeCallback = defaultFree;
    // From here on the pool is back in callback mode.
    mHeap = nullptr;
    mSegmentTop = nullptr;
    mCurrentAlloced = 0;
    if (mCrit) {
        ZEVO_OS_CriticalSection_Free(mCrit, !mLockAllocated);
        mCrit = nullptr;
    }
    return ZEVO_OK;
}

// Growth function of the heap: zero asks for the end of the newest segment, a negative size
// (giving memory back) is refused, and a positive size fetches a new segment, which need not
// adjoin the last one.
void* MemPool::morecore(int size, void* poolArg)
{
    MemPool* pool = (MemPool*)poolArg;
    if (size == 0)
        return pool->mSegmentTop;
    if (size < 0)
        return (void*)-1;

    // A segment without a table slot could not be found again by close, so a full table counts as
    // out of memory.
    int slot = 0;
    while (slot < ZEVO_MEMPOOL_MAX_SEGMENTS && pool->mSegments[slot])
        slot++;
    void* raw = nullptr;
    // The 16 spare bytes cover the alignment below. This takes the global pool's lock, possibly
    // while this pool's lock is held, so the locking order is this pool first, then the global
    // one.
    if (slot < ZEVO_MEMPOOL_MAX_SEGMENTS)
        raw = gGlobals->mMemPool->alloc(size + 16, "zevo_memory", 156, pool->mSegmentMemoryType, false);
    if (!raw) {
        debugLog(ZEVO_DEBUG_MEMORY | ZEVO_DEBUG_ERROR, "zevo_memory", 160, "MemPool::morecore",
                 "could not allocate any more blocks (%d of %d used)\n", slot, ZEVO_MEMPOOL_MAX_SEGMENTS);
        return (void*)-1;
    }
    // The unaligned address is kept, because that is the one the global pool can free.
    pool->mSegments[slot] = raw;
    char* aligned = (char*)(((uintptr_t)raw + 15) & ~(uintptr_t)15);
    pool->mSegmentTop = aligned + size;
    return aligned;
}

void MemPool::reportFailure(const char* file, int line, int wanted, int logLine)
{
    debugLog(ZEVO_DEBUG_MEMORY | ZEVO_DEBUG_ERROR, "zevo_memory", logLine, "MemPool",
             "Failed allocating %-45s line %5d.  Wanted %d bytes, current %d/%d\n", file, line, wanted,
             (int)mCurrentAlloced, 0);
}

namespace {

// Called after the pool's lock is released, so the user's callback doesn't run under it. The
// wanted size travels as an integer inside the pointer argument, and the text lives only for the
// duration of the call.
void notifyAllocationFailure(const char* file, int line, int wanted)
{
    Globals* g = gGlobals;
    if (g->mErrorCallback && (g->mErrorCallbackMask & ZEVO_CALLBACK_TYPE_MEMORYALLOCATIONFAILED)) {
        char text[256];
        formatString(text, sizeof(text), "%s (%d)", file, line);
        g->mErrorCallback(nullptr, ZEVO_CALLBACK_TYPE_MEMORYALLOCATIONFAILED, text, (void*)(intptr_t)wanted,
                          g->mErrorCallbackUserData);
    }
}

} // namespace

void* MemPool::alloc(size_t requested, const char* file, int line, unsigned int type, bool clear)
{
    // Counted before the lock is taken: any thread may allocate.
    __atomic_add_fetch(&mAllocCount, 1, __ATOMIC_RELAXED);
    // Too large (or a negative count converted by the caller): refused like any allocation that cannot be
    // served, never cut to a smaller block.
    const bool tooLarge = requested > ZEVO_MEMORY_MAX_BLOCK;
    // For a refused request this capped size only feeds the failure report; no allocator is called
    // with it.
    const int size = tooLarge ? (int)ZEVO_MEMORY_MAX_BLOCK : (int)requested;
    if (!enterLock(line))
        return nullptr;

    void* result = nullptr;
    int accounted = 0;
    int wanted = size;
    // The type that counts is the masked one; heap blocks store no type, so they always count as type 0
    // (free must subtract from the same pair that alloc added to).
    unsigned int effectiveType = 0;
    if (!mHeap) {
        char tag[256];
        formatTagFor(mAllocCallback != defaultAlloc, tag, file, line);
        effectiveType = type & gGlobals->mMemoryTypeMask;
        // A request for 100 bytes asks the callback for 108, and 108 is also what is stored in the
        // header and counted.
        wanted = size + HEADER_SIZE;
        BlockHeader* header = nullptr;
        if (!tooLarge)
            header = (BlockHeader*)mAllocCallback((unsigned int)wanted, effectiveType, tag);
        if (header) {
            header->size = wanted;
            header->type = effectiveType;
            result = (char*)header + HEADER_SIZE;
            accounted = wanted;
        }
    } else if (!tooLarge) {
        // The count uses the chunk's real size, not the requested one, because that is the figure
        // free can get back from the heap.
        result = heapMalloc(mHeap, (size_t)size);
        if (result)
            accounted = (int)heapChunkSize(result);
    }

    if (!result) {
        // Reported while still locked, since the message reads the current count.
        reportFailure(file, line, wanted, 715);
        leaveLock();
        notifyAllocationFailure(file, line, wanted);
        return nullptr;
    }

    if (effectiveType & ZEVO_MEMORY_SECONDARY)
        account(&mCurrentAllocedSecondary, &mMaxAllocedSecondary, (unsigned int)accounted, 0);
    else
        account(&mCurrentAlloced, &mMaxAlloced, (unsigned int)accounted, 0);
    // Clears the requested bytes only; a heap chunk may be larger, and its remainder is left as it
    // was.
    if (clear)
        memset(result, 0, (size_t)size);
    int count = __atomic_load_n(&mAllocCount, __ATOMIC_RELAXED);
    leaveLock();
    debugLog(ZEVO_DEBUG_MEMORY, file, line, "MemPool::alloc", "%6d bytes (%p) (alloc %d)\n", accounted, result,
             count);
    return result;
}

// Over-allocates, moves up to the alignment and stores the raw address in the slot just below the
// returned pointer. Such a block must be released with freeAligned, as free would take the aligned
// address for the start of the block.
void* MemPool::allocAligned(size_t size, int alignment, const char* file, int line, unsigned int type, bool clear)
{
    if (alignment <= 0)
        alignment = 8;
    if (alignment & (alignment - 1)) {
        ZEVO_ASSERT_FAILED("(alignment & (alignment - 1)) == 0");
        return nullptr;
    }
    // Capped before the sum below, so that a size near the top of the range cannot wrap round to a
    // small request.
    if (size > ZEVO_MEMORY_MAX_BLOCK)
        size = ZEVO_MEMORY_MAX_BLOCK + 1; // refused by alloc
    const size_t rawSize = size + (size_t)alignment + 8;
    char* raw = (char*)alloc(rawSize, file, line, type, clear);
    if (!raw)
        return nullptr;
    // With alignment 16, a raw address of 0x1008 gives 0x1010, and the raw address is stored at
    // 0x1008. The shift is at most alignment + 7 bytes, which the added alignment + 8 covers.
    uintptr_t aligned = ((uintptr_t)raw + 8 + (uintptr_t)alignment - 1) & ~((uintptr_t)alignment - 1);
    ((void**)aligned)[-1] = raw;
    return (void*)aligned;
}

void MemPool::freeAligned(void* ptr, const char* file, int line)
{
    if (!ptr)
        return;
    free(((void**)ptr)[-1], file, line);
}

// Needs a block from this pool; unlike freeAligned it has no test for null, and in callback mode
// it reads the header 8 bytes below the pointer.
void MemPool::free(void* ptr, const char* file, int line)
{
    if (!enterLock(784))
        return;
    int accounted;
    unsigned int type = 0;
    BlockHeader* header = nullptr;
    if (!mHeap) {
        // Size and type are read before the release, after which the header may no longer be
        // touched.
        header = (BlockHeader*)((char*)ptr - HEADER_SIZE);
        accounted = header->size;
        type = header->type;
    } else {
        accounted = (int)heapChunkSize(ptr);
    }
    debugLog(ZEVO_DEBUG_MEMORY, file, line, "MemPool::free", "%6d bytes (%p)\n", accounted, ptr);
    if (type & ZEVO_MEMORY_SECONDARY)
        account(&mCurrentAllocedSecondary, nullptr, 0, (unsigned int)accounted);
    else
        account(&mCurrentAlloced, nullptr, 0, (unsigned int)accounted);

    if (!mHeap) {
        char tag[256];
        formatTagFor(mFreeCallback != defaultFree, tag, file, line);
        mFreeCallback(header, type, tag);
    } else {
        heapFree(mHeap, ptr);
    }
    leaveLock();
}

// A null pointer makes this a plain allocation of type 0. On failure null is returned and the
// counters stay as they were, so the caller must not overwrite its only copy of the old pointer
// with the result.
void* MemPool::realloc(void* ptr, size_t requested, const char* file, int line)
{
    if (!ptr)
        return alloc(requested, file, line, 0, false);
    if (!enterLock(955))
        return nullptr;
    const bool tooLarge = requested > ZEVO_MEMORY_MAX_BLOCK;
    const int size = tooLarge ? (int)ZEVO_MEMORY_MAX_BLOCK : (int)requested;

    int oldAccounted;
    unsigned int type = 0;
    BlockHeader* header = nullptr;
    if (!mHeap) {
        // The old size is taken now because the callback may move the block and release this
        // header.
        header = (BlockHeader*)((char*)ptr - HEADER_SIZE);
        oldAccounted = header->size;
        type = header->type;
    } else {
        oldAccounted = (int)heapChunkSize(ptr);
    }
    debugLog(ZEVO_DEBUG_MEMORY, file, line, "MemPool::realloc", "from %6d to %6d bytes\n", oldAccounted, size);

    void* result = nullptr;
    int newAccounted = 0;
    int wanted = size;
    if (!mHeap) {
        char tag[256];
        formatTagFor(mReallocCallback != defaultRealloc, tag, file, line);
        // With the header added, even a request for 0 bytes asks the callback for 8, so it never
        // sees a size of zero.
        wanted = size + HEADER_SIZE;
        BlockHeader* fresh = nullptr;
        if (!tooLarge)
            fresh = (BlockHeader*)mReallocCallback(header, (unsigned int)wanted, type, tag);
        if (fresh) {
            // The header moves along with the block but still holds the old size; a later free
            // subtracts whatever stands here.
            fresh->size = wanted;
            fresh->type = type;
            result = (char*)fresh + HEADER_SIZE;
            newAccounted = wanted;
        }
    } else if (!tooLarge) {
        result = heapRealloc(mHeap, ptr, (size_t)size);
        if (result)
            newAccounted = (int)heapChunkSize(result);
    }

    if (!result) {
        reportFailure(file, line, wanted, 1087);
        leaveLock();
        notifyAllocationFailure(file, line, wanted);
        return nullptr;
    }

    // The block stays in the counter pair it was allocated into.
    if (type & ZEVO_MEMORY_SECONDARY)
        account(&mCurrentAllocedSecondary, &mMaxAllocedSecondary, (unsigned int)newAccounted,
                (unsigned int)oldAccounted);
    else
        account(&mCurrentAlloced, &mMaxAlloced, (unsigned int)newAccounted, (unsigned int)oldAccounted);
    leaveLock();
    return result;
}

} // namespace Zevo
