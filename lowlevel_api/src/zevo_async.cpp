#include "zevo_async.h"

#include "zevo_autocleanup.h"
#include "zevo_channel_stream.h"
#include "zevo_os_misc.h"
#include "zevo_debug.h"
#include "zevo_globals.h"
#include "zevo_memory.h"
#include "zevo_net.h"
#include "zevo_statewait.h"
#include "zevo_string.h"
#include "zevo_systemi.h"

#include <stdio.h>
#include <string.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace Zevo {

namespace {

const char* kThreadFunc = "AsyncThread::threadFunc";

// Slots 0..4; written under the global non-blocking lock, read without it first.
AsyncThread* sThreads[ZEVO_MAX_ASYNC_THREADS] = {};

size_t textBytes(const char* text) { return text ? strlen(text) + 1 : 0; }

// The sub-sound switch that a non-blocking stream's getSubSound queued: switch, go to the start, refill.
ZEVO_RESULT switchSubSoundNow(SoundI* sound)
{
    ZEVO_RESULT result = sound->switchSubSound(sound->mSubSoundIndex, true);
    if (result != ZEVO_OK)
        return result;
    sound->mInitialPosition = 0;
    if (sound->mSubSoundParent)
        sound->mSubSoundParent->mInitialPosition = 0;
    result = sound->setPosition(0, ZEVO_TIMEUNIT_PCM);
    if (result != ZEVO_OK) {
        debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, kThreadFunc, "stream->setPosition returned %d\n", (int)result);
        return result;
    }
    debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, kThreadFunc, "done setposition\n");
    result = sound->flush();
    if (result != ZEVO_OK)
        debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, kThreadFunc, "stream->flush returned %d\n", (int)result);
    else
        debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, kThreadFunc, "done flush\n");
    return result;
}

// The reposition that a playing non-blocking stream's channel queued: once the stream service has seen it
// pending (or let go of the stream), the stream is sought and refilled while its voice waits paused.
ZEVO_RESULT repositionNow(SoundI* sound, AsyncOpenRequest* request)
{
    ChannelStream* stream = sound->mChannelStream;
    if (!stream)
        return ZEVO_OK;
    // Each pass of the stream service, and a release that drops the reposition, signals.
    soundWaits().waitUntil([&] {
        return sound->hasFlags(ZEVO_SOUND_FLAG_DETACHED | ZEVO_SOUND_FLAG_STREAM_SEEK_FOUND) || stream->isFinished();
    });
    if (sound->hasFlags(ZEVO_SOUND_FLAG_DETACHED) || stream->isFinished()) {
        stream->clearPendingReposition();
        return ZEVO_OK;
    }
    ZEVO_RESULT result = stream->repositionPending(request->mPosition, request->mPositionUnit);
    return result == ZEVO_ERR_INVALID_HANDLE ? ZEVO_OK : result;
}

// A blocking stream's seek whose caller waits for it without the engine's locks (ChannelStream::handSeekAway):
// made as a non-blocking stream's reposition, with the stream's codec (a game's read of the stream holds it),
// then its caller is told the outcome. A seek whose reads failed fails the stream, which says so; one given up
// (by a later seek or a release) leaves the stream to that.
void seekAwayNow(SoundI* sound, AsyncOpenRequest* request)
{
    ChannelStream* stream = sound->mChannelStream;
    auto abandoned = [sound] { return __atomic_load_n(&sound->mSeekAbandoned, __ATOMIC_ACQUIRE); };
    std::recursive_mutex& codec = sound->streamCodecOwner()->mStreamCodecLock;
    bool held = false;
    while (!abandoned() && !(held = codec.try_lock()))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ZEVO_RESULT result = ZEVO_ERR_FILE_BAD;
    bool failed = false;
    if (stream && held && !abandoned()) {
        // Each read waits for the game within the time-out, and ends at once when the seek is given up.
        netSetOpenAbandon(&sound->mSeekAbandoned);
        result = stream->repositionAway(
            request->mPosition, request->mPositionUnit, &sound->mSeekAbandoned, &failed);
        netSetOpenAbandon(nullptr);
    } else if (stream) {
        stream->clearPendingReposition();
    }
    if (held)
        codec.unlock();
    if (failed)
        __atomic_store_n(&sound->mStreamError, result, __ATOMIC_RELAXED);
    __atomic_store_n(&request->mResult, result, __ATOMIC_RELEASE);
    __atomic_store_n(&sound->mBusy, (unsigned char)1, __ATOMIC_RELEASE);
    const int state = failed ? ZEVO_OPENSTATE_FAILED : ZEVO_OPENSTATE_READY;
    // A sub-sound's bank failed with it: the bank's stream is the sub-sound's.
    if (SoundI* parent = sound->mSubSoundParent) {
        if (failed)
            __atomic_store_n(&parent->mStreamError, result, __ATOMIC_RELAXED);
        __atomic_exchange_n(&parent->mOpenState, state, __ATOMIC_ACQ_REL);
    }
    __atomic_exchange_n(&sound->mOpenState, state, __ATOMIC_ACQ_REL);
    if (stream)
        stream->resumeAfterReposition();
    // The sound may be released as soon as this is seen: nothing of it is touched after.
    soundWaits().change([&] {
        if (StreamSeekWait* waiter = sound->mSeekWaiter) {
            waiter->mResult = result;
            waiter->mDone = true;
            waiter->mSound = nullptr;
            sound->mSeekWaiter = nullptr;
        }
        __atomic_store_n(&sound->mSeekAway, false, __ATOMIC_RELEASE);
        __atomic_store_n(&sound->mBusy, (unsigned char)0, __ATOMIC_RELEASE);
    });
}

} // namespace

ZEVO_RESULT AsyncOpenRequest::create(const char* nameOrData, bool memorySource, const ZEVO_CREATESOUNDEXINFO* exinfo,
                                     AsyncOpenRequest** out)
{
    if (!out)
        return ZEVO_ERR_INVALID_PARAM;
    *out = nullptr;
    size_t listBytes = exinfo && exinfo->inclusionlist && exinfo->inclusionlistnum > 0
        ? sizeof(int) * (size_t)exinfo->inclusionlistnum
        : 0;
    size_t dlsBytes = exinfo ? textBytes(exinfo->dlsname) : 0;
    size_t keyBytes = exinfo ? textBytes(exinfo->encryptionkey) : 0;
    size_t bytes = sizeof(AsyncOpenRequest) + listBytes + dlsBytes + keyBytes;
    void* memory = ZEVO_Memory_Calloc(bytes);
    if (!memory)
        return ZEVO_ERR_MEMORY;
    AsyncOpenRequest* r = new (memory) AsyncOpenRequest();
    r->mResult = ZEVO_OK;
    r->mNode.setData(r);
    if (memorySource) {
        r->mMemory = nameOrData;
    } else if (nameOrData) {
        size_t n = strlen(nameOrData) + 1;
        r->mName = (char*)ZEVO_Memory_Alloc(n);
        if (!r->mName) {
            r->release();
            return ZEVO_ERR_MEMORY;
        }
        memcpy(r->mName, nameOrData, n);
    }
    if (exinfo) {
        r->mExInfo = *exinfo;
        r->mHasExInfo = true;
        char* tail = (char*)(r + 1);
        if (listBytes) {
            memcpy(tail, exinfo->inclusionlist, listBytes);
            r->mExInfo.inclusionlist = (int*)tail;
            tail += listBytes;
        }
        if (dlsBytes) {
            memcpy(tail, exinfo->dlsname, dlsBytes);
            r->mExInfo.dlsname = tail;
            tail += dlsBytes;
        }
        if (keyBytes) {
            memcpy(tail, exinfo->encryptionkey, keyBytes);
            r->mExInfo.encryptionkey = tail;
        }
    }
    *out = r;
    return ZEVO_OK;
}

void AsyncOpenRequest::release()
{
    if (mName)
        ZEVO_Memory_Free(mName);
    mName = nullptr;
    mNode.removeNode();
    this->~AsyncOpenRequest();
    ZEVO_Memory_Free(this);
}

AsyncThread::AsyncThread() : mQueueCrit(nullptr), mIndex(0) { }

ZEVO_RESULT AsyncThread::get(SystemI* system, int index, AsyncThread** thread)
{
    if (!thread || index < 0 || index >= ZEVO_MAX_ASYNC_THREADS)
        return ZEVO_ERR_INVALID_PARAM;
    AsyncThread* existing = __atomic_load_n(&sThreads[index], __ATOMIC_ACQUIRE);
    if (existing) {
        *thread = existing;
        return ZEVO_OK;
    }
    Globals* g = gGlobals;
    if (!g->mAsyncCrit)
        return ZEVO_ERR_NOT_STARTED;
    ZEVO_OS_CriticalSection_Enter(g->mAsyncCrit);
    existing = __atomic_load_n(&sThreads[index], __ATOMIC_ACQUIRE);
    ZEVO_RESULT result = ZEVO_OK;
    if (!existing) {
        AsyncThread* made = ZEVO_NEW(AsyncThread);
        if (!made) {
            ZEVO_ASSERT_FAILED("asyncthread");
            result = ZEVO_ERR_MEMORY;
        } else {
            result = made->init(index, system);
            if (result == ZEVO_OK) {
                __atomic_store_n(&sThreads[index], made, __ATOMIC_RELEASE);
                existing = made;
            } else {
                traceResult(result, ZEVO_SRC, __LINE__);
                made->releaseThread();
            }
        }
    }
    ZEVO_OS_CriticalSection_Leave(g->mAsyncCrit);
    *thread = existing;
    return result;
}

ZEVO_RESULT AsyncThread::init(int index, SystemI* system)
{
    mIndex = index;
    mQueue.setData(nullptr);
    ZEVO_CHECK_RESULT(ZEVO_OS_CriticalSection_Create(&mQueueCrit, false));
    char name[256];
    snprintf(name, sizeof(name), "Zevo nonblocking thread (%d)", index);
    unsigned int stack = system && system->mAdvancedSettings.nonBlockingThreadStackSize
        ? system->mAdvancedSettings.nonBlockingThreadStackSize
        : 81920u;
    // The thread serves every engine instance and outlives the one that started it: it reports to none of them.
    ZEVO_CHECK_RESULT(initThread(name, nullptr, nullptr, 0, 1, stack, true, 0, nullptr, true));
    __atomic_store_n(&gGlobals->mAsyncThreadIds[index], getThreadId(), __ATOMIC_RELAXED);
    return ZEVO_OK;
}

void AsyncThread::releaseThread()
{
    closeThread();
    __atomic_store_n(&gGlobals->mAsyncThreadIds[mIndex], (uint64_t)0, __ATOMIC_RELAXED);
    // Requests still queued belong to their sounds.
    if (mQueueCrit) {
        ZEVO_OS_CriticalSection_Enter(mQueueCrit);
        while (!mQueue.isEmpty())
            mQueue.getNext()->removeNode();
        ZEVO_OS_CriticalSection_Leave(mQueueCrit);
        ZEVO_OS_CriticalSection_Free(mQueueCrit, false);
        mQueueCrit = nullptr;
    }
    ZEVO_DELETE(this);
}

void AsyncThread::shutdownAll()
{
    Globals* g = gGlobals;
    if (!g->mAsyncCrit)
        return;
    ZEVO_OS_CriticalSection_Enter(g->mAsyncCrit);
    for (AsyncThread*& slot : sThreads) {
        AsyncThread* thread = __atomic_exchange_n(&slot, (AsyncThread*)nullptr, __ATOMIC_ACQ_REL);
        if (thread)
            thread->releaseThread();
    }
    ZEVO_OS_CriticalSection_Leave(g->mAsyncCrit);
}

ZEVO_RESULT AsyncThread::enqueue(AsyncOpenRequest* request, SoundI* sound)
{
    if (!request || !sound)
        return ZEVO_ERR_INVALID_PARAM;
    ZEVO_OS_CriticalSection_Enter(mQueueCrit);
    debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "SystemI::createSound",
             "add node to async list : head = %p.  list count = %d\n", (void*)&mQueue, mQueue.count());
    request->mSound = sound;
    request->mThread = this;
    mQueue.addTail(&request->mNode);
    ZEVO_OS_CriticalSection_Leave(mQueueCrit);
    return wake();
}

ZEVO_RESULT AsyncThread::threadFunc()
{
    ZEVO_OS_CriticalSection_Enter(mQueueCrit);
    AsyncOpenRequest* request = nullptr;
    if (!mQueue.isEmpty()) {
        LinkedListNode* node = mQueue.getNext();
        request = (AsyncOpenRequest*)node->getData();
        node->removeNode();
    }
    ZEVO_OS_CriticalSection_Leave(mQueueCrit);
    // A request that a release ran itself leaves its wake behind.
    if (!request)
        return ZEVO_OK;
    if (!request->mSound) {
        ZEVO_ASSERT_FAILED("sound");
        return ZEVO_OK;
    }
    return runRequest(request);
}

bool AsyncThread::runQueuedNow(AsyncOpenRequest* request)
{
    AsyncThread* thread = request ? request->mThread : nullptr;
    if (!thread || !request->mSound)
        return false;
    ZEVO_OS_CriticalSection_Enter(thread->mQueueCrit);
    const bool queued = request->mNode.isLinked();
    if (queued)
        request->mNode.removeNode();
    ZEVO_OS_CriticalSection_Leave(thread->mQueueCrit);
    if (queued)
        thread->runRequest(request);
    return queued;
}

ZEVO_RESULT AsyncThread::runRequest(AsyncOpenRequest* request)
{
    SoundI* sound = request->mSound;
    // A stream's loop seek leaves the open state, and the game's callback, alone.
    if (request->mLoopSeek) {
        sound->runLoopSeekAway();
        return ZEVO_OK;
    }
    if (request->mSeekAway) {
        seekAwayNow(sound, request);
        return ZEVO_OK;
    }
    Globals* g = gGlobals;
    debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, kThreadFunc, "Starting Asynchronous operation on sound %p\n",
             (void*)sound);
    __atomic_add_fetch(&g->mDebugIndent, 4, __ATOMIC_RELAXED);

    ZEVO_RESULT result = ZEVO_OK;
    int state = __atomic_load_n(&sound->mOpenState, __ATOMIC_ACQUIRE);
    // The engine waits in its close for the opens it queued; it is told last, when the sound is let go.
    SystemI* opener = state == ZEVO_OPENSTATE_OPENING ? sound->mSystem : nullptr;
    if (state == ZEVO_OPENSTATE_OPENING) {
        SoundI* target = sound;
        const char* source = request->mMemory ? request->mMemory : request->mName;
        netSetOpenAbandon(&sound->mOpenAbandoned);
        result = SystemI::createSoundInternal(sound->mSystem, source, sound->mMode, request->mStreamBufferSize,
                                              request->mStreamBufferSizeType,
                                              request->mHasExInfo ? &request->mExInfo : nullptr, true, &target);
        netSetOpenAbandon(nullptr);
        if (result != ZEVO_OK && opener) {
            // A sound whose open failed is still the game's to release: until then it is listed with the
            // instance's sounds, which the instance's release frees.
            if (g->mSoundCrit)
                ZEVO_OS_CriticalSection_Enter(g->mSoundCrit);
            if (!sound->mNode.isLinked())
                opener->mSoundHead.addTail(&sound->mNode);
            if (g->mSoundCrit)
                ZEVO_OS_CriticalSection_Leave(g->mSoundCrit);
        }
        if (request->mName) {
            ZEVO_Memory_Free(request->mName);
            request->mName = nullptr;
        }
        if (result == ZEVO_OK && request->mHasExInfo)
            sound->mUserData = request->mExInfo.userdata;
    } else if (state == ZEVO_OPENSTATE_SUBSOUNDSEEK) {
        result = switchSubSoundNow(sound);
    } else if (state == ZEVO_OPENSTATE_POSITIONING) {
        result = repositionNow(sound, request);
    } else {
        debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, kThreadFunc,
                 "AsyncThread::threadFunc: unexpected mOpenState (%d).  Result = %d\n", state, (int)result);
    }

    __atomic_store_n(&request->mResult, result, __ATOMIC_RELEASE);
    SoundI* parent = sound->mSubSoundParent;
    __atomic_store_n(&sound->mBusy, (unsigned char)1, __ATOMIC_RELEASE);
    if (parent)
        __atomic_store_n(&parent->mBusy, (unsigned char)1, __ATOMIC_RELEASE);
    const int finalState = result == ZEVO_OK ? ZEVO_OPENSTATE_READY : ZEVO_OPENSTATE_FAILED;
    __atomic_exchange_n(&sound->mOpenState, finalState, __ATOMIC_ACQ_REL);
    if (parent)
        __atomic_exchange_n(&parent->mOpenState, finalState, __ATOMIC_ACQ_REL);
    // The sub-sound stream of a stream follows it (an open, or a reposition of the stream itself).
    if (SoundI* sub = sound->subSoundStream())
        __atomic_exchange_n(&sub->mOpenState, finalState, __ATOMIC_ACQ_REL);
    // A repositioned stream's voice goes on once the stream service serves the stream again.
    if (state == ZEVO_OPENSTATE_POSITIONING && sound->mChannelStream)
        sound->mChannelStream->resumeAfterReposition();

    if (request->mHasExInfo && request->mExInfo.nonblockcallback) {
        SystemI* system = sound->mSystem;
        ZEVO_RESULT entered = system ? system->enterUserCallback(false) : ZEVO_OK;
        if (entered != ZEVO_OK)
            traceResult(entered, ZEVO_SRC, __LINE__);
        request->mExInfo.nonblockcallback((ZEVO_SOUND*)SoundI::publicHandle(sound), result);
        if (entered == ZEVO_OK && system) {
            ZEVO_RESULT left = system->leaveUserCallback();
            if (left != ZEVO_OK)
                traceResult(left, ZEVO_SRC, __LINE__);
        }
    }

    __atomic_sub_fetch(&g->mDebugIndent, 4, __ATOMIC_RELAXED);
    debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, kThreadFunc, "Finished Asynchronous operation on sound %p\n",
             (void*)sound);
    // From here on the sound may be released: neither it nor anything else of its caller is touched any more,
    // and the release (or the engine's close) waiting for it wakes through the wait that outlives them.
    StateWait& waits = soundWaits();
    if (parent)
        __atomic_store_n(&parent->mBusy, (unsigned char)0, __ATOMIC_RELEASE);
    __atomic_store_n(&sound->mBusy, (unsigned char)0, __ATOMIC_RELEASE);
    if (opener)
        __atomic_sub_fetch(&opener->mAsyncOpens, 1, __ATOMIC_ACQ_REL);
    waits.signal();
    return ZEVO_OK;
}

} // namespace Zevo
