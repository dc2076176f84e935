// Non-blocking open threads: up to five process-wide threads, each opening the ZEVO_NONBLOCKING sounds queued to
// it in order, so that a caller gets its sound at once and learns the outcome from the open state.
#pragma once

#include "zevo_linkedlist.h"
#include "zevo_sound.h"
#include "zevo_thread.h"

namespace Zevo {

class AsyncThread;

/// A queued non-blocking operation, owned by its sound from creation until the sound is released. The copies of
/// the inclusion list and of the two texts of the extended info lie behind it in the same block.
struct AsyncOpenRequest
{
    /// Copy of the file name (owned), or the caller's memory for memory sources.
    char* mName;
    const char* mMemory;
    unsigned int mStreamBufferSize;
    unsigned int mStreamBufferSizeType;
    AsyncThread* mThread;
    LinkedListNode mNode;
    SoundI* mSound;
    ZEVO_CREATESOUNDEXINFO mExInfo;
    bool mHasExInfo;
    unsigned int mPosition;
    unsigned int mPositionUnit;
    /// Outcome of the last operation; read by callers while the thread writes it.
    ZEVO_RESULT mResult;
    /// The request carries a stream's loop seek (SoundI::runLoopSeekAway), not an open or a reposition.
    bool mLoopSeek;
    /// The request carries a blocking stream's seek whose caller waits for it (ChannelStream::handSeekAway).
    bool mSeekAway;

    /// Allocates a request with room for the extended info's inclusion list and texts, copied into it.
    static ZEVO_RESULT create(const char* nameOrData, bool memorySource, const ZEVO_CREATESOUNDEXINFO* exinfo,
                              AsyncOpenRequest** request);
    void release();
};

class AsyncThread : public Thread
{
public:
    AsyncThread();

    /// The thread of index 0..4, started on first use.
    static ZEVO_RESULT get(SystemI* system, int index, AsyncThread** thread);
    /// Stops and frees every thread; with the last engine instance.
    static void shutdownAll();

    /// Appends a request to the queue and wakes the thread for it.
    ZEVO_RESULT enqueue(AsyncOpenRequest* request, SoundI* sound);
    int index() const { return mIndex; }
    /// Runs `request` on the calling thread at once when it still waits in its thread's queue, so that a release
    /// that gave its open up does not wait behind the opens queued before it; false when a thread has it already.
    static bool runQueuedNow(AsyncOpenRequest* request);

protected:
    ZEVO_RESULT threadFunc() override;

private:
    ZEVO_RESULT init(int index, SystemI* system);
    void releaseThread();
    ZEVO_RESULT runRequest(AsyncOpenRequest* request);

    LinkedListNode mQueue;
    ZEVO_OS_CRITICALSECTION* mQueueCrit;
    int mIndex;
};

} // namespace Zevo
