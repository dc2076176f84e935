// Growable array of the engine and runtime: global-pool storage, bounds-checked access, no exceptions.
#pragma once

#include "zevo_debug.h"
#include "zevo_memory.h"

#include <new>
#include <string.h>

namespace Zevo {

// Keeps its elements in one contiguous block that grows on demand, and reports failure through
// result codes. Adding elements goes through grow, which picks a size and leaves the allocation
// and the move to setCapacity; reserve and resize ask setCapacity for the exact count. Elements
// are relocated as raw bytes, with no copy constructor or destructor run, so T must survive a
// bitwise move and hold no pointer into itself. Pointers and references to elements go stale once
// the block is replaced. The sign of mCapacity records who owns the block, and the frees depend on
// it.
template <typename T> class DynamicArray
{
public:
    DynamicArray() : mData(nullptr), mSize(0), mCapacity(0) { }
    /// Wraps storage given from outside: never freed; the first growth copies into owned storage.
    DynamicArray(T* storage, int capacity) : mData(storage), mSize(0), mCapacity(-capacity) { }
    ~DynamicArray() { clear(); }
    DynamicArray(const DynamicArray&) = delete;
    DynamicArray& operator=(const DynamicArray&) = delete;

    int count() const { return mSize; }
    int capacity() const { return mCapacity < 0 ? -mCapacity : mCapacity; }
    bool ownsStorage() const { return mCapacity > 0; }
    T* data() { return mData; }
    const T* data() const { return mData; }

    /// Largest element count an array of T may hold.
    static int maxCount() { return (int)(0x3FFFFFFF / sizeof(T)); }

    T& operator[](int index)
    {
        // A bad index yields a static dummy, reset on each such access, so the caller still gets a
        // valid reference to a default value and a write through it does not reach the elements.
        if (index < 0 || index >= mSize) {
            debugLog(ZEVO_DEBUG_ERROR, "zevo_array", 416, "DynamicArray::operator[]",
                     "Out of bounds array access index %d with array size %d (data %p)\n", index, mSize, (void*)mData);
            debugAssertHook();
            static T sDummy;
            sDummy = T();
            return sDummy;
        }
        return mData[index];
    }

    const T& operator[](int index) const
    {
        if (index < 0 || index >= mSize) {
            debugLog(ZEVO_DEBUG_ERROR, "zevo_array", 429, "DynamicArray::operator[]",
                     "Out of bounds array access index %d with array size %d (data %p)\n", index, mSize,
                     (const void*)mData);
            debugAssertHook();
            static T sDummy;
            sDummy = T();
            return sDummy;
        }
        return mData[index];
    }

    T& first() { return edge(0, "DynamicArray::first"); }
    T& last() { return edge(mSize - 1, "DynamicArray::last"); }

    ZEVO_RESULT add(const T& value)
    {
        T copy = value; // the value may live inside this array
        ZEVO_RESULT result = grow(mSize + 1);
        if (result != ZEVO_OK) {
            traceResult(result, "zevo_array", 439);
            return result;
        }
        // The slot past the last element is raw memory, so the element is constructed in place
        // rather than assigned.
        new (&mData[mSize]) T(copy);
        mSize++;
        return ZEVO_OK;
    }

    ZEVO_RESULT insert(int index, const T& value)
    {
        if (!ZEVO_ASSERT(index >= 0 && index <= mSize))
            return ZEVO_ERR_INTERNAL;
        T copy = value;
        ZEVO_CHECK_RESULT(grow(mSize + 1));
        // Opens a gap by shifting the tail up one slot: with 5 elements and index 2, three
        // elements move. At index == mSize nothing moves and this is an append.
        memmove((void*)&mData[index + 1], (const void*)&mData[index], sizeof(T) * (size_t)(mSize - index));
        new (&mData[index]) T(copy);
        mSize++;
        return ZEVO_OK;
    }

    ZEVO_RESULT erase(int index)
    {
        if (!ZEVO_ASSERT(index >= 0 && index < mSize))
            return ZEVO_ERR_INTERNAL;
        // The destructor must run before the shift overwrites the element's bytes. The old last
        // slot then holds only a stale bitwise copy, which must not be destroyed again.
        mData[index].~T();
        memmove((void*)&mData[index], (const void*)&mData[index + 1], sizeof(T) * (size_t)(mSize - index - 1));
        mSize--;
        return ZEVO_OK;
    }

    ZEVO_RESULT append(const T* values, int length)
    {
        if (!ZEVO_ASSERT(length >= 0))
            return ZEVO_ERR_INTERNAL;
        if (length == 0)
            return ZEVO_OK;
        ZEVO_CHECK_RESULT(grow(mSize + length));
        for (int i = 0; i < length; i++)
            new (&mData[mSize + i]) T(values[i]);
        mSize += length;
        return ZEVO_OK;
    }

    ZEVO_RESULT reserve(int n)
    {
        if (capacity() < n) {
            ZEVO_RESULT result = setCapacity(n);
            if (result != ZEVO_OK) {
                traceResult(result, "zevo_array", 577);
                return result;
            }
        }
        return ZEVO_OK;
    }

    ZEVO_RESULT resize(int n)
    {
        if (!ZEVO_ASSERT(n >= 0))
            return ZEVO_ERR_INTERNAL;
        if (capacity() < n) {
            ZEVO_RESULT result = setCapacity(n);
            if (result != ZEVO_OK) {
                traceResult(result, "zevo_array", 547);
                return result;
            }
        }
        // At most one of the two loops runs: growing value-initialises the new slots (an int
        // becomes 0), shrinking destroys the tail and keeps the capacity.
        for (int i = mSize; i < n; i++)
            new (&mData[i]) T();
        for (int i = n; i < mSize; i++)
            mData[i].~T();
        mSize = n;
        return ZEVO_OK;
    }

    ZEVO_RESULT setCapacity(int n)
    {
        if (n < mSize) {
            ZEVO_ASSERT_FAILED("newCapacity >= mSize");
            return ZEVO_ERR_INTERNAL;
        }
        if (n == 0) {
            freeStorage();
            return ZEVO_OK;
        }
        // Checked before the byte size is computed: for an 8-byte T the limit is 134217727
        // elements, just under 1 GiB.
        if (n > maxCount())
            return ZEVO_ERR_MEMORY;
        T* fresh = (T*)gGlobals->mMemPool->alloc(sizeof(T) * (size_t)n, "zevo_memory", 247, 0, false);
        if (!fresh) {
            ZEVO_ASSERT_FAILED("newData");
            return ZEVO_ERR_MEMORY;
        }
        if (mSize)
            memcpy((void*)fresh, (const void*)mData, sizeof(T) * (size_t)mSize);
        // Only pool storage is freed; a wrapped block is left to its owner. The old elements are
        // not destroyed, as their bytes now live on in the new block. A failed allocation returns
        // earlier, with the array unchanged.
        if (mCapacity > 0)
            gGlobals->mMemPool->free(mData, "zevo_memory", 259);
        mData = fresh;
        mCapacity = n;
        return ZEVO_OK;
    }

    /// Exchanges the contents (storage, count and capacity) of two arrays; allocates nothing.
    void swap(DynamicArray& other)
    {
        T* data = mData;
        int size = mSize;
        int capacity = mCapacity;
        mData = other.mData;
        mSize = other.mSize;
        mCapacity = other.mCapacity;
        other.mData = data;
        other.mSize = size;
        other.mCapacity = capacity;
    }

    void clear()
    {
        for (int i = 0; i < mSize; i++)
            mData[i].~T();
        mSize = 0;
        // Storage wrapped from outside is forgotten here too, so the next growth allocates from
        // the pool.
        freeStorage();
    }

protected:
    T& edge(int index, const char* function)
    {
        // Catches last() on an empty array before its index of -1 is used; with at least one
        // element, both edges are in range.
        if (mSize == 0) {
            debugLog(ZEVO_DEBUG_ERROR, "zevo_array", __LINE__, function, "Empty array accessed\n");
            debugAssertHook();
            static T sDummy;
            sDummy = T();
            return sDummy;
        }
        return mData[index];
    }

    void freeStorage()
    {
        if (mCapacity > 0 && mData)
            gGlobals->mMemPool->free(mData, "zevo_memory", 259);
        mData = nullptr;
        mCapacity = 0;
    }

    ZEVO_RESULT grow(int needed)
    {
        int c = capacity();
        if (c >= needed)
            return ZEVO_OK;
        // Growing by half keeps repeated adds cheap: starting empty, the capacity goes 4, 6, 9,
        // 13. A large append gets exactly what it needs, so 10 elements into an empty array give
        // 10.
        int fresh = (int)((float)c * 1.5f);
        if (fresh < needed)
            fresh = needed;
        if (fresh < 4)
            fresh = 4;
        ZEVO_RESULT result = setCapacity(fresh);
        if (result != ZEVO_OK)
            traceResult(result, "zevo_array", 587);
        return result;
    }

    T* mData;
    int mSize;
    // Positive for a pool block, negative for outside storage of that many elements, 0 for no
    // storage.
    int mCapacity;
};

/// A growable array whose first `N` elements live inside its owner: an array that rarely holds more costs
/// its owner no block of its own (nothing to allocate with it, nothing to free when it goes). Beyond `N` it
/// moves to pool storage as any array; cleared, it comes back to its own storage.
template <typename T, int N> class InlineArray : public DynamicArray<T>
{
public:
    InlineArray() : DynamicArray<T>(reinterpret_cast<T*>(mInline), N) { }
    InlineArray(const InlineArray&) = delete;
    InlineArray& operator=(const InlineArray&) = delete;

    void clear()
    {
        // The base call destroys the elements, frees any pool block and nulls the pointer, so the
        // inline storage has to be set again after it. This method hides the base one and is not
        // virtual: a clear through a DynamicArray reference does not return to the inline storage.
        DynamicArray<T>::clear();
        this->mData = reinterpret_cast<T*>(mInline);
        this->mCapacity = -N;
    }
    /// Storage inside the owner cannot change hands.
    void swap(DynamicArray<T>&) = delete;

private:
    // Raw bytes, so no T is constructed until an element is added; alignas makes the cast to T*
    // suitably aligned.
    alignas(T) unsigned char mInline[sizeof(T) * N];
};

} // namespace Zevo
