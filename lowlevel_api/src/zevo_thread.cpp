/*
 * Runs a pass function on an OS thread, once or in a loop, and pairs its start and its end with
 * the caller that opens and closes it. The object is shared by both sides, so initThread fills the
 * fields and creates the semaphores before the thread exists. One done semaphore serves twice:
 * callback signals it after start-up, where initThread collects it, and again after the last pass,
 * where closeThread does. The running flag, together with the wake and stop semaphores, carries
 * the request to end. Separately, isEngineThread looks the calling thread's id up in the tables of
 * recorded ids.
 */
#include "zevo_thread.h"

#include "zevo_debug.h"
#include "zevo_globals.h"
#include "zevo_string.h"
#include "zevo_systemi.h"

namespace Zevo {

Thread::Thread()
    : mName(), mHandle(nullptr), mThreadId(0), mRunning(0), mLooping(0), mSleepTime(0), mUserData(nullptr),
      mWakeSemaphore(ZEVO_OS_SEMAPHORE_NONE), mDoneSemaphore(ZEVO_OS_SEMAPHORE_NONE),
      mStopSemaphore(ZEVO_OS_SEMAPHORE_NONE), mSystem(nullptr),
      mThreadIndex(0), mCallback(nullptr)
{
}

Thread::~Thread() { }

ZEVO_RESULT Thread::initThread(const char* name, ThreadCallback callbackFn, void* userData, int threadIndex,
                               int priority, unsigned int stackSize, bool useWakeSemaphore, int sleepTime,
                               SystemI* system, bool looping)
{
    if (!name)
        ZEVO_ASSERT_FAILED("name");
    if (!stackSize)
        ZEVO_ASSERT_FAILED("stacksize");
    debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "Thread::initThread",
             "Init %s. Priority: %d, Stack Size: %d, Semaphore: %s, Sleep Time: %d, Looping: %s.\n",
             name ? name : "", priority, (int)stackSize, useWakeSemaphore ? "Yes" : "No", sleepTime,
             looping ? "Yes" : "No");

    mUserData = userData;
    mSleepTime = sleepTime;
    mCallback = callbackFn;
    mThreadIndex = threadIndex;
    mSystem = system;
    mLooping = looping ? 1 : 0;
    mRunning = 0;

    ZEVO_RESULT result = ZEVO_OS_Semaphore_Create(&mDoneSemaphore);
    if (result != ZEVO_OK) {
        mDoneSemaphore = ZEVO_OS_SEMAPHORE_NONE;
        traceResult(result, "zevo_thread", __LINE__);
        return result;
    }
    if (useWakeSemaphore) {
        result = ZEVO_OS_Semaphore_Create(&mWakeSemaphore);
        if (result != ZEVO_OK) {
            mWakeSemaphore = ZEVO_OS_SEMAPHORE_NONE;
            freeSemaphores();
            traceResult(result, "zevo_thread", __LINE__);
            return result;
        }
    }
    // A thread that pauses between passes waits on this instead of sleeping, so that closing it does not wait out
    // the pause.
    if (sleepTime > 0) {
        result = ZEVO_OS_Semaphore_Create(&mStopSemaphore);
        if (result != ZEVO_OK) {
            mStopSemaphore = ZEVO_OS_SEMAPHORE_NONE;
            freeSemaphores();
            traceResult(result, "zevo_thread", __LINE__);
            return result;
        }
    }
    stringCopy(mName, name ? name : "", sizeof(mName));

    // The new thread receives this object itself, so the object has to stay in place until
    // closeThread has collected the end.
    result = ZEVO_OS_Thread_Create(mName, callback, this, priority, stackSize, &mHandle);
    if (result != ZEVO_OK) {
        traceResult(result, "zevo_thread", __LINE__);
        freeSemaphores();
        mHandle = nullptr;
        return result;
    }
    // Once this returns, the id is recorded and mRunning is already 1. A closeThread that follows
    // can therefore clear the flag without the starting thread setting it again.
    ZEVO_OS_Semaphore_Wait(mDoneSemaphore);
    report(ZEVO_CALLBACK_TYPE_THREADCREATED);
    return ZEVO_OK;
}

void Thread::report(uint32_t type)
{
    // The instance's callback comes first; the global one is the fallback when there is no
    // instance, no callback or the type is not in the instance's mask.
    if (mSystem && (mSystem->mCallbackMask & type) && mSystem->mCallback) {
        mSystem->mCallback((ZEVO_SYSTEM*)mSystem, type, mHandle, mName, mSystem->mCallbackUserData);
        return;
    }
    Globals* g = gGlobals;
    if (g->mErrorCallback && (g->mErrorCallbackMask & type))
        g->mErrorCallback(nullptr, type, mHandle, mName, g->mErrorCallbackUserData);
}

void Thread::callback(void* arg)
{
    Thread* t = (Thread*)arg;
    uint64_t id = 0;
    ZEVO_OS_Thread_GetCurrentID(&id);
    t->mThreadId = id;
    if (t->mSystem && t->mThreadIndex > 0 && t->mThreadIndex < ZEVO_SYSTEM_THREAD_SLOTS)
        __atomic_store_n(&t->mSystem->mThreadIds[t->mThreadIndex], id, __ATOMIC_RELAXED);
    __atomic_store_n(&t->mRunning, (uint8_t)1, __ATOMIC_RELEASE);
    ZEVO_OS_Semaphore_Signal(t->mDoneSemaphore);

    while (t->isRunning()) {
        if (t->mWakeSemaphore != ZEVO_OS_SEMAPHORE_NONE)
            ZEVO_OS_Semaphore_Wait(t->mWakeSemaphore);
        // closeThread clears the flag and then signals the wake semaphore, so a thread woken that
        // way leaves here without running a pass.
        if (!t->isRunning())
            break;
        if (t->mCallback)
            t->mCallback(t->mUserData);
        else
            t->threadFunc();
        if (t->mStopSemaphore != ZEVO_OS_SEMAPHORE_NONE) {
            bool stopped = false;
            ZEVO_OS_Semaphore_WaitTimeout(t->mStopSemaphore, (unsigned int)t->mSleepTime, &stopped);
            if (stopped)
                break;
        }
        if (!t->mLooping)
            break;
    }

    // The slot is emptied before the end signal, because the closer may go on as soon as it has
    // that signal.
    if (t->mSystem && t->mThreadIndex > 0 && t->mThreadIndex < ZEVO_SYSTEM_THREAD_SLOTS)
        __atomic_store_n(&t->mSystem->mThreadIds[t->mThreadIndex], (uint64_t)0, __ATOMIC_RELAXED);
    debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "Thread::callback", "%s finished.\n", t->mName);
    ZEVO_OS_Semaphore_Signal(t->mDoneSemaphore);
}

void Thread::freeSemaphores()
{
    // Resetting to the none value makes a repeated call harmless, and lets initThread use this
    // after a partial set-up.
    ZEVO_OS_SEMAPHORE* semaphores[] = { &mWakeSemaphore, &mDoneSemaphore, &mStopSemaphore };
    for (ZEVO_OS_SEMAPHORE* semaphore : semaphores) {
        if (*semaphore != ZEVO_OS_SEMAPHORE_NONE)
            ZEVO_OS_Semaphore_Free(*semaphore);
        *semaphore = ZEVO_OS_SEMAPHORE_NONE;
    }
}

ZEVO_RESULT Thread::wake()
{
    if (mWakeSemaphore == ZEVO_OS_SEMAPHORE_NONE)
        return ZEVO_ERR_INVALID_PARAM;
    return ZEVO_OS_Semaphore_Signal(mWakeSemaphore);
}

ZEVO_RESULT Thread::closeThread()
{
    if (!mHandle)
        return ZEVO_OK;
    // A looping thread (or one still waiting for its wake) is asked to stop; a plain one-shot thread runs
    // its pass and ends by itself, and its end signal stays pending until collected here.
    if (mLooping || mWakeSemaphore != ZEVO_OS_SEMAPHORE_NONE) {
        // The flag has to fall before the signal: woken first, the thread could still see 1, run
        // another pass and wait again with no signal left to end it.
        __atomic_store_n(&mRunning, (uint8_t)0, __ATOMIC_RELEASE);
        if (mWakeSemaphore != ZEVO_OS_SEMAPHORE_NONE)
            ZEVO_OS_Semaphore_Signal(mWakeSemaphore);
    }
    // Its pause after a pass ends now: the one-shot thread's pass itself still runs to its end.
    if (mStopSemaphore != ZEVO_OS_SEMAPHORE_NONE)
        ZEVO_OS_Semaphore_Signal(mStopSemaphore);

    // Called from the thread itself, this would block for good, since the signal comes from the
    // end of its own callback.
    ZEVO_OS_Semaphore_Wait(mDoneSemaphore);
    freeSemaphores();
    ZEVO_RESULT result = ZEVO_OS_Thread_Destroy(mHandle);
    // Reported while mHandle is still set, because the callback is given the handle.
    report(ZEVO_CALLBACK_TYPE_THREADDESTROYED);
    mHandle = nullptr;
    mThreadId = 0;
    if (result != ZEVO_OK) {
        traceResult(result, "zevo_thread", __LINE__);
        return result;
    }
    return ZEVO_OK;
}

bool isEngineThread(const uint64_t* threadIds)
{
    uint64_t id = 0;
    ZEVO_OS_Thread_GetCurrentID(&id);
    // The tables change as threads start and end, while any thread may ask.
    if (threadIds) {
        // Relaxed loads are enough for this table: a match can only be the id that the calling
        // thread stored itself.
        for (int i = 1; i < ZEVO_SYSTEM_THREAD_SLOTS; i++)
            if (__atomic_load_n(&threadIds[i], __ATOMIC_RELAXED) == id)
                return true;
    }
    Globals* g = gGlobals;
    if (__atomic_load_n(&g->mFileThreadId, __ATOMIC_RELAXED) == id)
        return true;
    for (const uint64_t& asyncId : g->mAsyncThreadIds)
        if (__atomic_load_n(&asyncId, __ATOMIC_RELAXED) == id)
            return true;
    return false;
}

} // namespace Zevo
