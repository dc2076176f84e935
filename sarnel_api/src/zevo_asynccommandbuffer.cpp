#include "zevo_asynccommandbuffer.h"

#include "zevo_debug.h"
#include "zevo_memory.h"
#include "zevo_os_misc.h"

#include <string.h>

namespace Zevo {

bool AsyncCommandBuffer::ReadInfo::advanceToEnd(int size)
{
    if (!(mStartPtr + size <= mEndPtr))
        ZEVO_ASSERT_FAILED("readInfo->mStartPtr + lastSize <= readInfo->mEndPtr");
    mStartPtr += size;
    if (mStartPtr < mEndPtr)
        return true;
    if (mWrapStartPtr) {
        mStartPtr = mWrapStartPtr;
        mEndPtr = mWrapEndPtr;
        mWrapStartPtr = mWrapEndPtr = nullptr;
        return mStartPtr < mEndPtr;
    }
    return false;
}

ZEVO_RESULT AsyncCommandBuffer::init(int size)
{
    if (size <= 0 || (size & (size - 1)) != 0) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "AsyncCommandBuffer::init",
                 "Command buffer size must be power of 2\n");
        return ZEVO_ERR_INVALID_PARAM;
    }
    mData = (char*)ZEVO_Memory_Alloc((unsigned int)size);
    if (!mData) {
        ZEVO_ASSERT_FAILED("mData");
        return ZEVO_ERR_MEMORY;
    }
    mSize = size;
    mCurReadCount = mPendingReadCount = mCurWriteCount = mCommittedWriteCount = 0;
    mPendingWriteSize = mPendingWritePad = 0;
    return ZEVO_OK;
}

void AsyncCommandBuffer::release()
{
    if (mData)
        ZEVO_Memory_Free(mData);
    if (mRetired)
        ZEVO_Memory_Free(mRetired);
    mData = mRetired = nullptr;
    mSize = 0;
    mReadOpen = false;
}

ZEVO_RESULT AsyncCommandBuffer::beginWrite(int size, void** record, void** filler, int* fillerSize)
{
    const int32_t readCount = __atomic_load_n(&mCurReadCount, __ATOMIC_ACQUIRE);
    const int32_t used = (int32_t)((uint32_t)mCurWriteCount - (uint32_t)readCount);
    if (!(used >= 0))
        ZEVO_ASSERT_FAILED("(int)(mCurWriteCount - mCurReadCount) >= 0");
    if (!((int32_t)((uint32_t)mCurWriteCount - (uint32_t)mCommittedWriteCount) >= 0))
        ZEVO_ASSERT_FAILED("(int)(mCurWriteCount - mCommittedWriteCount) >= 0");
    if (!(size <= mSize))
        ZEVO_ASSERT_FAILED("size <= mSize");
    if (!(used >= 0 && used <= mSize))
        ZEVO_ASSERT_FAILED("bytesUsed >= 0 && bytesUsed <= mSize");
    const int32_t writePos = mCurWriteCount & (mSize - 1);
    int32_t pad = 0;
    int32_t at = writePos;
    if (writePos + size > mSize) {
        pad = mSize - writePos;
        at = 0;
    }
    if (used + pad + size > mSize)
        return ZEVO_ERR_TRUNCATED;
    mPendingWriteSize = size;
    mPendingWritePad = pad;
    *record = mData + at;
    *filler = pad > 0 ? mData + writePos : nullptr;
    *fillerSize = pad;
    return ZEVO_OK;
}

void AsyncCommandBuffer::endWrite(int size)
{
    if (!(size >= 0 && size <= mPendingWriteSize))
        ZEVO_ASSERT_FAILED("size >= 0 && size <= mPendingWriteSize");
    __atomic_store_n(&mCurWriteCount, (int32_t)((uint32_t)mCurWriteCount + (uint32_t)(size + mPendingWritePad)),
                     __ATOMIC_RELEASE);
    mPendingWriteSize = mPendingWritePad = 0;
    if (!((int32_t)((uint32_t)mCurWriteCount - (uint32_t)mCurReadCount) >= 0))
        ZEVO_ASSERT_FAILED("(int)(mCurWriteCount - mCurReadCount) >= 0");
}

void AsyncCommandBuffer::commitWrites()
{
    if (!((int32_t)((uint32_t)mCurWriteCount - (uint32_t)mCommittedWriteCount) >= 0))
        ZEVO_ASSERT_FAILED("(int)(mCurWriteCount - mCommittedWriteCount) >= 0");
    __atomic_store_n(&mCommittedWriteCount, mCurWriteCount, __ATOMIC_RELEASE);
}

bool AsyncCommandBuffer::beginRead(ReadInfo* info, int* bytes)
{
    const int32_t committed = __atomic_load_n(&mCommittedWriteCount, __ATOMIC_ACQUIRE);
    const int32_t n = (int32_t)((uint32_t)committed - (uint32_t)mCurReadCount);
    if (!(n >= 0))
        ZEVO_ASSERT_FAILED("(int)(mCommittedWriteCount - mCurReadCount) >= 0");
    if (!(n >= 0 && n <= mSize))
        ZEVO_ASSERT_FAILED("bytesUsed >= 0 && bytesUsed <= mSize");
    *info = ReadInfo();
    *bytes = n;
    if (n <= 0) {
        *bytes = 0;
        return false;
    }
    mPendingReadCount = committed;
    mReadOpen = true;
    const int32_t readPos = mCurReadCount & (mSize - 1);
    info->mStartPtr = mData + readPos;
    if (readPos + n <= mSize) {
        info->mEndPtr = mData + readPos + n;
    } else {
        const int32_t endPos = committed & (mSize - 1);
        if (!(endPos <= readPos))
            ZEVO_ASSERT_FAILED("endPos <= startPos");
        info->mEndPtr = mData + mSize;
        info->mWrapStartPtr = mData;
        info->mWrapEndPtr = mData + endPos;
    }
    return true;
}

void AsyncCommandBuffer::endRead()
{
    if (!((int32_t)((uint32_t)mPendingReadCount - (uint32_t)mCurReadCount) >= 0))
        ZEVO_ASSERT_FAILED("(int)(mPendingReadCount - mCurReadCount) >= 0");
    __atomic_store_n(&mCurReadCount, mPendingReadCount, __ATOMIC_RELEASE);
    mPendingReadCount = 0;
    mReadOpen = false;
    if (mRetired)
        ZEVO_Memory_Free(mRetired);
    mRetired = nullptr;
}

ZEVO_RESULT AsyncCommandBuffer::grow()
{
    char* bigger = (char*)ZEVO_Memory_Alloc((unsigned int)mSize * 2);
    if (!bigger) {
        ZEVO_ASSERT_FAILED("newData");
        return ZEVO_ERR_MEMORY;
    }
    // An open read keeps its records where they are (the reader carries them out in place, without the lock)
    // until it ends; only what follows it moves. Its bytes stay counted, so the read's end frees them.
    const int32_t from = mReadOpen ? mPendingReadCount : mCurReadCount;
    const int32_t reading = (int32_t)((uint32_t)from - (uint32_t)mCurReadCount);
    const int32_t moved = (int32_t)((uint32_t)mCurWriteCount - (uint32_t)from);
    const int32_t unpublished = (int32_t)((uint32_t)mCurWriteCount - (uint32_t)mCommittedWriteCount);
    const int32_t startPos = from & (mSize - 1);
    if (startPos + moved <= mSize) {
        memcpy(bigger, mData + startPos, (size_t)moved);
    } else {
        const int32_t untilWrap = mSize - startPos;
        memcpy(bigger, mData + startPos, (size_t)untilWrap);
        memcpy(bigger + untilWrap, mData, (size_t)(moved - untilWrap));
    }
    if (mReadOpen && !mRetired)
        mRetired = mData; // the open read's memory, freed as it ends
    else
        ZEVO_Memory_Free(mData);
    mData = bigger;
    mPendingReadCount = 0;
    mCurReadCount = (int32_t)(0u - (uint32_t)reading);
    mCurWriteCount = moved;
    mCommittedWriteCount = moved - unpublished;
    mPendingWriteSize = mPendingWritePad = 0;
    mSize *= 2;
    return ZEVO_OK;
}

} // namespace Zevo
