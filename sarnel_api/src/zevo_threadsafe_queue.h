// A first-in first-out queue of plain records shared between two threads: one lock around the item array,
// and optionally a semaphore counting the queued records so that a consumer can sleep until one arrives.
#pragma once

#include "zevo_array.h"
#include "zevo_debug.h"
#include "zevo_os_misc.h"

#include <string.h>

namespace Zevo {

template <typename T> class ThreadSafeQueue
{
public:
    ThreadSafeQueue() = default;
    ~ThreadSafeQueue() { release(); }
    ThreadSafeQueue(const ThreadSafeQueue&) = delete;
    ThreadSafeQueue& operator=(const ThreadSafeQueue&) = delete;

    ZEVO_RESULT init(int capacity, bool withSemaphore)
    {
        if (mMutex || mSemaphore != ZEVO_OS_SEMAPHORE_NONE) {
            ZEVO_ASSERT_FAILED("mMutex == 0 && mSemaphore == 0");
            return ZEVO_ERR_INTERNAL;
        }
        ZEVO_CHECK_RESULT(ZEVO_OS_CriticalSection_Create(&mMutex, false));
        ZEVO_CHECK_RESULT(mItems.reserve(capacity));
        if (withSemaphore)
            ZEVO_CHECK_RESULT(ZEVO_OS_Semaphore_Create(&mSemaphore));
        return ZEVO_OK;
    }

    /// Makes room for `count` records in all, so that pushes up to that many cannot fail.
    ZEVO_RESULT reserve(int count)
    {
        ZEVO_OS_CriticalSection_Enter(mMutex);
        ZEVO_RESULT result = ZEVO_OK;
        if (mItems.capacity() < count) {
            int grown = mItems.capacity() + mItems.capacity() / 2;
            result = mItems.reserve(grown > count ? grown : count);
        }
        ZEVO_OS_CriticalSection_Leave(mMutex);
        return result;
    }

    ZEVO_RESULT push(const T& entry)
    {
        ZEVO_OS_CriticalSection_Enter(mMutex);
        ZEVO_RESULT result = mItems.add(entry);
        ZEVO_OS_CriticalSection_Leave(mMutex);
        if (result != ZEVO_OK)
            return ZEVO_TRACE(result);
        if (mSemaphore != ZEVO_OS_SEMAPHORE_NONE)
            ZEVO_CHECK_RESULT(ZEVO_OS_Semaphore_Signal(mSemaphore));
        return ZEVO_OK;
    }

    /// With a semaphore, waits until a record is queued; without one, 74 (and a zeroed entry) when empty.
    ZEVO_RESULT pop(T* entry)
    {
        if (!entry) {
            ZEVO_ASSERT_FAILED("entry");
            return ZEVO_ERR_INVALID_PARAM;
        }
        if (mSemaphore != ZEVO_OS_SEMAPHORE_NONE)
            ZEVO_CHECK_RESULT(ZEVO_OS_Semaphore_Wait(mSemaphore));
        ZEVO_OS_CriticalSection_Enter(mMutex);
        ZEVO_RESULT result = ZEVO_OK;
        if (mItems.count() == 0) {
            memset((void*)entry, 0, sizeof(T));
            if (mSemaphore != ZEVO_OS_SEMAPHORE_NONE)
                ZEVO_ASSERT_FAILED("mSemaphore == nullptr");
            result = ZEVO_ERR_OBJECT_NOTFOUND;
        } else {
            *entry = mItems[0];
            mItems.erase(0);
        }
        ZEVO_OS_CriticalSection_Leave(mMutex);
        return result;
    }

    bool isEmpty()
    {
        ZEVO_OS_CriticalSection_Enter(mMutex);
        bool empty = mItems.count() == 0;
        ZEVO_OS_CriticalSection_Leave(mMutex);
        return empty;
    }

    ZEVO_RESULT release()
    {
        ZEVO_RESULT result = ZEVO_OK;
        if (mMutex) {
            ZEVO_OS_CriticalSection_Free(mMutex, false);
            mMutex = nullptr;
        }
        if (mSemaphore != ZEVO_OS_SEMAPHORE_NONE) {
            result = ZEVO_OS_Semaphore_Free(mSemaphore);
            mSemaphore = ZEVO_OS_SEMAPHORE_NONE;
        }
        mItems.clear();
        return result;
    }

private:
    DynamicArray<T> mItems;
    ZEVO_OS_CRITICALSECTION* mMutex = nullptr;
    ZEVO_OS_SEMAPHORE mSemaphore = ZEVO_OS_SEMAPHORE_NONE;
};

} // namespace Zevo
