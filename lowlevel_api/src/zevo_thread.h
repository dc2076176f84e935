// Named engine threads on the OS layer: one-shot or looping, with start and end handshakes.
#pragma once

#include "zevo_os_misc.h"

namespace Zevo {

class SystemI;

typedef void (*ThreadCallback)(void* userData);

class Thread
{
public:
    Thread();
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    /// Starts the thread and returns once it runs. `threadIndex` 1 to 6 records its id in the
    /// instance's thread table; 0 records nothing.
    ZEVO_RESULT initThread(const char* name, ThreadCallback callback, void* userData, int threadIndex, int priority,
                           unsigned int stackSize, bool useWakeSemaphore, int sleepTime, SystemI* system,
                           bool looping);
    /// Stops a looping thread, waits for the end and frees its handles. OK for a thread never started.
    ZEVO_RESULT closeThread();
    /// Wakes one pass of a thread that waits on its wake semaphore.
    ZEVO_RESULT wake();

    bool isRunning() const { return __atomic_load_n(&mRunning, __ATOMIC_ACQUIRE) != 0; }
    uint64_t getThreadId() const { return mThreadId; }
    const char* getName() const { return mName; }

protected:
    /// Run on each pass when no callback is set.
    virtual ZEVO_RESULT threadFunc() { return ZEVO_OK; }

private:
    static void callback(void* arg);
    void report(uint32_t type);
    void freeSemaphores();

    char mName[256];
    ZEVO_OS_THREAD mHandle;
    uint64_t mThreadId;
    uint8_t mRunning;
    uint8_t mLooping;
    int mSleepTime;
    void* mUserData;
    ZEVO_OS_SEMAPHORE mWakeSemaphore;
    ZEVO_OS_SEMAPHORE mDoneSemaphore;
    // Ends the pause between passes at once when the thread is closed (made for threads that pause).
    ZEVO_OS_SEMAPHORE mStopSemaphore;
    SystemI* mSystem;
    int mThreadIndex;
    ThreadCallback mCallback;
};

/// True when the calling thread is one of the instance's threads (slots 1 to 6 of `threadIds`),
/// the file thread or a non-blocking open thread.
bool isEngineThread(const uint64_t* threadIds);

} // namespace Zevo
