// The ring buffer that carries command records from the calling threads to the update thread: one writer,
// one reader, records never split at the wrap point (a filler record covers the gap), writes published in
// batches once per game-thread update. Every call is made under the command-queue lock, but the reader carries
// out the records of its open read without it: a writer that finds the buffer full grows it at once, the open
// read's records left in the old memory until the read ends, so a game never waits for the update's commands.
#pragma once

#include "zevo_common.h"

namespace Zevo {

class AsyncCommandBuffer
{
public:
    struct ReadInfo
    {
        char* mStartPtr = nullptr;
        char* mEndPtr = nullptr;
        char* mWrapStartPtr = nullptr;
        char* mWrapEndPtr = nullptr;
        /// Steps over a record of `size` bytes; false when the read is exhausted.
        bool advance(int size)
        {
            if (mStartPtr + size < mEndPtr) {
                mStartPtr += size;
                return true;
            }
            return advanceToEnd(size);
        }
        /// The step that reaches the end of the first part (and goes on in the wrapped part, if any).
        bool advanceToEnd(int size);
    };

    AsyncCommandBuffer() = default;
    ~AsyncCommandBuffer() { release(); }

    /// `size` must be a power of two (31 otherwise).
    ZEVO_RESULT init(int size);
    void release();

    /// Reserves `size` bytes (a multiple of 16): 65 when they do not fit. A filler of `fillerSize` bytes at
    /// `filler` must be written when the size is above 0.
    ZEVO_RESULT beginWrite(int size, void** record, void** filler, int* fillerSize);
    /// Ends the reserved write with its final size (at most the reserved size).
    void endWrite(int size);
    /// Publishes every ended write to the reader.
    void commitWrites();
    /// Opens a read of everything committed; false when nothing is.
    bool beginRead(ReadInfo* info, int* bytes);
    void endRead();
    /// Doubles the capacity keeping unread and unpublished bytes; the records of an open read stay where the
    /// reader has them.
    ZEVO_RESULT grow();

    int capacity() const { return mSize; }

    // Counters, read by tests.
    int32_t curReadCount() const { return mCurReadCount; }
    int32_t curWriteCount() const { return mCurWriteCount; }
    int32_t committedWriteCount() const { return mCommittedWriteCount; }
    int32_t pendingReadCount() const { return mPendingReadCount; }
    char* data() const { return mData; }

private:
    char* mData = nullptr;
    /// The memory of the open read after a grow, freed when the read ends.
    char* mRetired = nullptr;
    bool mReadOpen = false;
    int32_t mSize = 0;
    int32_t mCurReadCount = 0;
    int32_t mPendingReadCount = 0;
    // The writer ends and commits; the reader reads both under the command-queue lock, and reads the read
    // count from the writer's side without it.
    int32_t mCurWriteCount = 0;
    int32_t mCommittedWriteCount = 0;
    int32_t mPendingWriteSize = 0;
    int32_t mPendingWritePad = 0;
};

} // namespace Zevo
