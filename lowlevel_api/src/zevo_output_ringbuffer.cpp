// Byte ring between a back-end's mixing thread (single writer) and its device thread (single reader).
#include "zevo_debug.h"
#include "zevo_memory.h"
#include "zevo_output.h"

#include <string.h>

namespace Zevo {

Output::RingBuffer::RingBuffer()
    : mBuffer(nullptr), mBlockLength(0), mBlockSizeBytes(0), mTotalLength(0), mSizeBytes(0), mBytesPerFrame(0),
      mWritePosBytes(0), mReadPosBytes(0), mTotalBytesRead(0), mTotalBytesWritten(0)
{
}

ZEVO_RESULT Output::RingBuffer::init(int blockLength, int numBlocks, int bytesPerFrame)
{
    // The modulo operations by mBlockSizeBytes and mSizeBytes in the other methods rely on these
    // sizes being positive.
    if (blockLength <= 0 || numBlocks <= 0 || bytesPerFrame <= 0)
        return ZEVO_ERR_INVALID_PARAM;
    // Frees an earlier ring first, so a repeated init with other sizes does not leak it.
    release();
    mBlockLength = blockLength;
    mBlockSizeBytes = blockLength * bytesPerFrame;
    mTotalLength = blockLength * numBlocks;
    mSizeBytes = mTotalLength * bytesPerFrame;
    mBytesPerFrame = bytesPerFrame;
    mWritePosBytes = 0;
    mReadPosBytes = 0;
    mTotalBytesRead = 0;
    // A fresh ring reads as full: the reader starts one whole ring behind the writer.
    mTotalBytesWritten = (unsigned int)mSizeBytes;
    mBuffer = (char*)ZEVO_Memory_Calloc(mSizeBytes);
    return mBuffer ? ZEVO_OK : ZEVO_ERR_MEMORY;
}

// Hands out the next block in place for the caller to fill. The block counts as written on
// hand-out, so there is no separate commit call.
void* Output::RingBuffer::getWriteBlock()
{
    if (!ZEVO_ASSERT(mBuffer))
        return nullptr;
    // The position moves in whole blocks and the ring is a whole number of blocks, so a block
    // never straddles the end.
    ZEVO_ASSERT(mWritePosBytes % mBlockSizeBytes == 0);
    char* block = mBuffer + mWritePosBytes;
    __atomic_add_fetch(&mTotalBytesWritten, (unsigned int)mBlockSizeBytes, __ATOMIC_RELEASE);
    mWritePosBytes = (mWritePosBytes + mBlockSizeBytes) % mSizeBytes;
    return block;
}

ZEVO_RESULT Output::RingBuffer::read(void* destination, int bytes)
{
    if (!destination) {
        ZEVO_ASSERT_FAILED("ptr");
        return ZEVO_ERR_INTERNAL;
    }
    if (bytes <= 0) {
        ZEVO_ASSERT_FAILED("bytes > 0");
        return ZEVO_ERR_INTERNAL;
    }
    if (!mBuffer) {
        ZEVO_ASSERT_FAILED("mBuffer");
        return ZEVO_ERR_INTERNAL;
    }
    // More than the whole ring cannot be met even when it is full, so the request yields zeros and
    // consumes nothing.
    if (bytes > mSizeBytes) {
        debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "Output::RingBuffer::read",
                 "Insufficient buffer size detected, requested %d bytes, buffer size is %d bytes.\n", bytes,
                 mSizeBytes);
        memset(destination, 0, (size_t)bytes);
        return ZEVO_OK;
    }
    const unsigned int written = __atomic_load_n(&mTotalBytesWritten, __ATOMIC_ACQUIRE);
    // The unsigned totals may wrap: written 0x100 minus read 0xFFFFFF00 still gives 512 bytes.
    int available = (int)(written - mTotalBytesRead);
    int toRead = bytes;
    if (available < bytes) {
        debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "Output::RingBuffer::read",
                 "Buffer starvation detected, requested %d bytes, %d / %d bytes available.\n", bytes, available,
                 mSizeBytes);
        // Zeroes the full request before the partial copy, so the missing tail stays zero.
        memset(destination, 0, (size_t)bytes);
        toRead = available;
    }
    char* out = (char*)destination;
    // Splits the copy at the ring's end: with 4096 bytes, position 3584 and 1024 to read, 512 come
    // from the end and 512 from the start, which leaves position 512.
    int first = mSizeBytes - mReadPosBytes;
    if (first > toRead)
        first = toRead;
    memcpy(out, mBuffer + mReadPosBytes, (size_t)first);
    if (toRead > first)
        memcpy(out + first, mBuffer, (size_t)(toRead - first));
    mReadPosBytes = (mReadPosBytes + toRead) % mSizeBytes;
    __atomic_add_fetch(&mTotalBytesRead, (unsigned int)toRead, __ATOMIC_RELEASE);
    return ZEVO_OK;
}

void Output::RingBuffer::release()
{
    // The null pointer makes a second release do nothing, and it is what read and getWriteBlock
    // test.
    if (mBuffer) {
        ZEVO_Memory_Free(mBuffer);
        mBuffer = nullptr;
    }
}

} // namespace Zevo
