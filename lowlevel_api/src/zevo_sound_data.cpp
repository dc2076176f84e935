// Sound data through the codec: reading, positioning, stream buffer fill and release.
#include "zevo_sound.h"

#include "zevo_async.h"
#include "zevo_autocleanup.h"
#include "zevo_channel_stream.h"
#include "zevo_channeli.h"
#include "zevo_codec.h"
#include "zevo_debug.h"
#include "zevo_file.h"
#include "zevo_globals.h"
#include "zevo_memory.h"
#include "zevo_net.h"
#include "zevo_os_misc.h"
#include "zevo_sample_software.h"
#include "zevo_soundgroupi.h"
#include "zevo_statewait.h"
#include "zevo_systemi.h"

#include <string.h>

#include <chrono>
#include <thread>

namespace Zevo {

namespace {

// A transfer that broke off: what came before it is the source's own data.
bool isReadFailure(ZEVO_RESULT result)
{
    return result == ZEVO_ERR_HTTP || result == ZEVO_ERR_HTTP_TIMEOUT || result == ZEVO_ERR_NET_SOCKET;
}

} // namespace

ZEVO_RESULT SoundI::releaseStreamChannel()
{
    ChannelStream* stream = mChannelStream;
    SystemI* system = mSystem;
    debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "SoundI::release", "remove stream samples. (%p)\n", (void*)this);
    // A voice still on the stream channel lets go of it first.
    if (stream->mParent && stream->mParent->getRealChannel() == stream)
        stream->mParent->stop();
    stream->setFinished(true);
    // Out of the stream service's lists, so that no later pass reaches the stream or the sound. Of the passes,
    // only one working on this very stream right now can still hold it: the release waits for that one refill,
    // never for a pass of the service.
    const bool locked = system && system->mCrit[ZEVO_CRIT_SOUND_LIST];
    if (locked)
        system->enterCrit(ZEVO_CRIT_SOUND_LIST);
    if (system && system->mStreamListNext == &stream->mStreamNode)
        __atomic_store_n(&system->mStreamListNext, stream->mStreamNode.getNext(), __ATOMIC_RELEASE);
    stream->mStreamNode.removeNode();
    mStreamNode.removeNode();
    const bool held = system && __atomic_load_n(&system->mStreamListCurrent, __ATOMIC_ACQUIRE) == stream;
    if (held)
        system->mStreamCurrentWaited = true;
    if (locked)
        system->leaveCrit(ZEVO_CRIT_SOUND_LIST);
    if (held)
        soundWaits().waitUntil(
            [system, stream] { return __atomic_load_n(&system->mStreamListCurrent, __ATOMIC_ACQUIRE) != stream; });
    setFlags(ZEVO_SOUND_FLAG_DETACHED);
    mChannelStream = nullptr;
    ZEVO_DELETE(stream);
    return ZEVO_OK;
}

ZEVO_RESULT SoundI::release()
{
    if (heldBySharingParent())
        return ZEVO_ERR_SUBSOUND_SHARED;
    __atomic_store_n(&mReleasing, (unsigned char)1, __ATOMIC_RELEASE);
    // A loop's seek or a blocking seek on an open thread is given up, and a non-blocking open still working on
    // the sound finishes first (its callback may still use the handle).
    settleLoopSeek();
    settleSeekAway();
    waitForOpen();
    // The handle is invalid from here on: no call reaches the sound while it is taken apart.
    HandleTable<SoundI, 8u>::instance().retire(mHandleEntry);
    // Channels still counting this sound end now: none may reach it once it is gone.
    if (__atomic_load_n(&mPlayingChannels, __ATOMIC_ACQUIRE) > 0 && mSystem && mSystem->mInitialized)
        mSystem->stopSoundChannels(this);
    releaseSyncPoints();
    // What a sub-sound stream shares with its parent stays the parent's.
    SoundI* parent = mSubSoundParent;
    if (parent && mIsStream) {
        if (mAsyncRequest == parent->mAsyncRequest)
            mAsyncRequest = nullptr;
        if (mChannelStream == parent->mChannelStream)
            mChannelStream = nullptr;
        if (mDecodeBuffer == parent->mDecodeBuffer)
            mDecodeBuffer = nullptr;
    }
    // And a stream's sub-sound streams let go of what they borrowed before it is freed below.
    for (int i = 0; mIsStream && mSubSound && i < mNumSubSounds; i++) {
        SoundI* sub = mSubSound[i];
        if (!sub || sub == this)
            continue;
        if (sub->mAsyncRequest == mAsyncRequest)
            sub->mAsyncRequest = nullptr;
        if (sub->mChannelStream == mChannelStream)
            sub->mChannelStream = nullptr;
        if (sub->mDecodeBuffer == mDecodeBuffer)
            sub->mDecodeBuffer = nullptr;
    }
    if (mAsyncRequest) {
        mAsyncRequest->release();
        mAsyncRequest = nullptr;
    }
    if (mLoopSeekRequest) {
        mLoopSeekRequest->release();
        mLoopSeekRequest = nullptr;
    }
    if (mSeekRequest) {
        mSeekRequest->release();
        mSeekRequest = nullptr;
    }
    if (mChannelStream)
        releaseStreamChannel();
    // It leaves its sound group with the engine's sound list: a group released later (at the engine's close at
    // the latest) must find no record of it, and a later sound at the same address none of its group.
    SoundGroupI::forgetSound(this);
    // Whether it is linked is asked under the list's lock too: a non-blocking open adding another sound behind
    // this one writes this node's links.
    Globals* g = gGlobals;
    if (g->mSoundCrit)
        ZEVO_OS_CriticalSection_Enter(g->mSoundCrit);
    if (mNode.isLinked())
        mNode.removeNode();
    if (g->mSoundCrit)
        ZEVO_OS_CriticalSection_Leave(g->mSoundCrit);
    if (mSubSound) {
        debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "SoundI::release", "release subsounds. (%p)\n", (void*)this);
        for (int i = 0; i < mNumSubSounds; i++) {
            SoundI* sub = mSubSound[i];
            if (!sub || sub == this)
                continue;
            // A shared sub-sound stream fills several entries: it is released once.
            for (int j = i + 1; j < mNumSubSounds; j++)
                if (mSubSound[j] == sub)
                    mSubSound[j] = nullptr;
            mSubSound[i] = nullptr;
            sub->mCodec = nullptr;
            sub->release();
        }
        ZEVO_Memory_Free(mSubSound);
        mSubSound = nullptr;
    }
    mSharedSubSound = nullptr;
    // A sub-sound released on its own leaves its parent's table.
    if (parent && !__atomic_load_n(&parent->mReleasing, __ATOMIC_ACQUIRE) && parent->mSubSound) {
        for (int i = 0; i < parent->mNumSubSounds; i++) {
            if (parent->mSubSound[i] == this) {
                parent->mSubSound[i] = nullptr;
                parent->mNumActiveSubSounds--;
            }
        }
    }
    if (mDecodeBuffer) {
        mDecodeBuffer->mCodec = nullptr;
        mDecodeBuffer->release();
        mDecodeBuffer = nullptr;
    }
    if (mData && !mDataIsUserMemory)
        ZEVO_Memory_Free(mData);
    mData = nullptr;
    if (mCodec && !mSubSoundParent) {
        mCodec->release(true);
    }
    mCodec = nullptr;
    ZEVO_DELETE(this);
    return ZEVO_OK;
}

ZEVO_RESULT SoundI::read(void* buffer, unsigned int lengthBytes, unsigned int* bytesRead)
{
    if (bytesRead)
        *bytesRead = 0;
    if (!buffer)
        return ZEVO_ERR_INVALID_PARAM;
    if (!mCodec)
        return ZEVO_ERR_UNSUPPORTED;
    int bytes = soundBytesPerSample(mFormat);
    ZEVO_RESULT result = ZEVO_OK;
    unsigned int got = 0;
    if (bytes == 0 || (mMode & ZEVO_CREATECOMPRESSEDSAMPLE)) {
        // Compressed data is kept as it is in the file.
        result = mCodec->fileRead(buffer, 1, lengthBytes, &got);
    } else {
        unsigned int frameBytes = (unsigned int)(bytes * (mChannels > 0 ? mChannels : 1));
        unsigned int frames = lengthBytes / frameBytes;
        unsigned int framesRead = 0;
        result = mCodec->read(buffer, frames, &framesRead);
        got = framesRead * frameBytes;
    }
    if (got && mPCMReadCallback)
        mPCMReadCallback(
            (ZEVO_SOUND*)SoundI::publicHandle(mCallbackSound ? mCallbackSound : this), buffer, got);
    if (bytesRead)
        *bytesRead = got;
    return result;
}

void SoundI::dropReadThrough()
{
    mReadThroughStart = mReadThroughNext = mReadThroughEnd = 0;
    mReadRewind = false;
}

ZEVO_RESULT SoundI::setPosition(unsigned int position, unsigned int unit)
{
    if (!mCodec)
        return ZEVO_ERR_UNSUPPORTED;
    dropReadThrough();
    // A loop's seek still to come is overtaken by this one.
    settleLoopSeek();
    mLoopSeekPending = false;
    mJustWentBack = false;
    const bool pcm = unit == ZEVO_TIMEUNIT_PCM;
    if (mIsStream) {
        const unsigned int last = (mMode & ZEVO_LOOP_DISABLED) || !mLoopLength ? (mLength ? mLength - 1 : 0)
                                                                                : mLoopStart + mLoopLength - 1;
        if (pcm && mLength != 0xFFFFFFFFu && position > last)
            return ZEVO_ERR_INVALID_POSITION;
        clearFlags(ZEVO_SOUND_FLAG_STREAM_ENDED | ZEVO_SOUND_FLAG_DETACHED);
        if (mSubSoundParent)
            mSubSoundParent->clearFlags(ZEVO_SOUND_FLAG_STREAM_ENDED | ZEVO_SOUND_FLAG_DETACHED);
        // A stream with sub-sounds positions the sub-sound it decodes; the stream reports where that landed.
        SoundI* decoded = decodedSound();
        if (decoded != this) {
            if (!decoded)
                return ZEVO_OK;
            ZEVO_CHECK_RESULT(decoded->setPosition(position, unit));
            mPosition = decoded->mPosition;
            mLastDecodedPosition = decoded->mLastDecodedPosition;
            return ZEVO_OK;
        }
        // A source that cannot seek can only be "sought" to where it already is: its start, before any decoding.
        if (mCodec->mFile && !mCodec->mFile->hasFlag(ZEVO_FILE_FLAG_SEEKABLE))
            return position == 0 && mPosition == 0 && mLastDecodedPosition == 0 ? ZEVO_OK : ZEVO_ERR_FILE_NOSEEK;
        // A body whose end has not come yet (a network body without a length) has no length to find a frame's
        // place by: such a decoder decodes its way to the frame, on from where it is or again from the start.
        if (position && mCodec->mFile && (mCodec->mFlags & CODEC_FLAG_SEEKS_BY_LENGTH)
            && mCodec->mFile->windowLength() < 0) {
            if (!pcm)
                return ZEVO_ERR_FILE_NOSEEK;
            ZEVO_CHECK_RESULT(decodeForwardTo(position));
        } else {
            if (mCodec->mDescription.reset)
                mCodec->mDescription.reset(mCodec);
            ZEVO_CHECK_RESULT(mCodec->setPosition(mCodec->numsubsounds ? mSubSoundIndex : 0, position, unit));
        }
    } else {
        ZEVO_CHECK_RESULT(mCodec->setPosition(mCodec->numsubsounds ? mSubSoundIndex : 0, position, unit));
    }
    if (mSubSoundParent && mIsStream)
        __atomic_store_n(&mSubSoundParent->mSubSoundIndex, mSubSoundIndex, __ATOMIC_RELAXED);
    if (mPCMSetPosCallback)
        mPCMSetPosCallback((ZEVO_SOUND*)SoundI::publicHandle(mCallbackSound ? mCallbackSound : this),
            mSubSoundIndex, position, unit);
    // Other units land where the codec says: the decoder's frame is the stream's position from now on.
    unsigned int frame = position;
    if (!pcm)
        ZEVO_CHECK_RESULT(mCodec->getPosition(&frame, ZEVO_TIMEUNIT_PCM));
    __atomic_store_n(&mPosition, frame, __ATOMIC_RELAXED);
    mLastDecodedPosition = frame;
    return ZEVO_OK;
}

ZEVO_RESULT SoundI::decodeForwardTo(unsigned int position)
{
    const int sub = mCodec->numsubsounds ? mSubSoundIndex : 0;
    unsigned int at = __atomic_load_n(&mPosition, __ATOMIC_RELAXED);
    if (position < at) {
        if (mCodec->mDescription.reset)
            mCodec->mDescription.reset(mCodec);
        ZEVO_CHECK_RESULT(mCodec->setPosition(sub, 0, ZEVO_TIMEUNIT_PCM));
        at = 0;
    }
    ZEVO_CODEC_WAVEFORMAT wf;
    memset(&wf, 0, sizeof(wf));
    ZEVO_CHECK_RESULT(mCodec->getWaveFormat(sub, &wf));
    const unsigned int frameBytes
        = (unsigned int)(codecBytesPerSample(wf.format) * (wf.channels > 0 ? wf.channels : 1));
    const unsigned int step = 4096;
    void* scratch = ZEVO_Memory_Alloc((size_t)step * (frameBytes ? frameBytes : 1));
    if (!scratch)
        return ZEVO_ERR_MEMORY;
    ZEVO_RESULT result = ZEVO_OK;
    while (at < position) {
        unsigned int got = 0;
        result = mCodec->read(scratch, position - at < step ? position - at : step, &got);
        at += got;
        if (result != ZEVO_OK || !got) {
            // The data ended before the frame: there is no such position.
            if (result == ZEVO_OK || result == ZEVO_ERR_FILE_EOF)
                result = ZEVO_ERR_INVALID_POSITION;
            break;
        }
    }
    ZEVO_Memory_Free(scratch);
    return ZEVO_TRACE(result);
}

ZEVO_RESULT SoundI::getCodecPosition(unsigned int* position, unsigned int unit)
{
    int state = __atomic_load_n(&mOpenState, __ATOMIC_ACQUIRE);
    if (state != ZEVO_OPENSTATE_READY && state != ZEVO_OPENSTATE_POSITIONING)
        return ZEVO_ERR_NOT_READY;
    if (!position)
        return ZEVO_ERR_INVALID_PARAM;
    if (unit == ZEVO_TIMEUNIT_PCM) {
        *position = mLastDecodedPosition;
        return ZEVO_OK;
    }
    if (unit == ZEVO_TIMEUNIT_PCMBYTES) {
        *position = mLastDecodedPosition * (unsigned int)soundBytesPerSample(mFormat) * (unsigned int)mChannels;
        return ZEVO_OK;
    }
    if (!mCodec)
        return ZEVO_ERR_UNSUPPORTED;
    return mCodec->getPosition(position, unit);
}

ZEVO_RESULT SoundI::setLoopCount(int count)
{
    int state = __atomic_load_n(&mOpenState, __ATOMIC_ACQUIRE);
    if (state != ZEVO_OPENSTATE_READY && state != ZEVO_OPENSTATE_POSITIONING)
        return ZEVO_ERR_NOT_READY;
    if (count < -1)
        return ZEVO_ERR_INVALID_PARAM;
    mLoopsLeft.set(count);
    mLoopCount = count;
    return ZEVO_OK;
}

namespace {

// The decode buffer's guard frames copy its first frames for interpolation across its wrap: they follow the data.
void refreshLoopGuard(SoundI* buffer) { static_cast<SampleSoftware*>(buffer)->prepareLoopGuard(); }

// Writes silence over `frames` frames of `buffer` from frame `at` on, wrapping at its end.
void clearFrames(SoundI* buffer, unsigned int at, unsigned int frames, unsigned int frameBytes)
{
    unsigned char* data = (unsigned char*)buffer->mData;
    while (frames && buffer->mLength) {
        if (at >= buffer->mLength)
            at = 0;
        unsigned int run = buffer->mLength - at;
        if (run > frames)
            run = frames;
        memset(data + (size_t)at * frameBytes, 0, (size_t)run * frameBytes);
        frames -= run;
        at += run;
    }
}

} // namespace

namespace {

// Tries of a loop's seek that found their data missing, after which an open thread makes the seek, waiting
// for its reads: a seek that reads more than the file's two blocks hold finds the first of them gone again at
// each try.
constexpr unsigned int kLoopSeekTries = 2;

} // namespace

ZEVO_RESULT SoundI::seekToLoopStart(SoundI* S, bool noWait)
{
    File* file = mCodec->mFile;
    noWait = noWait && file;
    if (noWait)
        file->setReadsWait(false);
    if (mCodec->mDescription.reset)
        mCodec->mDescription.reset(mCodec);
    const ZEVO_RESULT seek
        = mCodec->setPosition(mCodec->numsubsounds ? S->mSubSoundIndex : 0, mLoopSeekTarget, ZEVO_TIMEUNIT_PCM);
    if (noWait) {
        const bool refused = file->readRefused();
        file->setReadsWait(true);
        if (refused) {
            mLoopSeekTries++;
            return ZEVO_ERR_NOT_READY;
        }
    }
    mLoopSeekPending = false;
    S->mPosition = mLoopSeekTarget;
    return ZEVO_TRACE(seek);
}

ZEVO_RESULT SoundI::handLoopSeekAway(int subsound)
{
    if (!mLoopSeekRequest) {
        ZEVO_CHECK_RESULT(AsyncOpenRequest::create(nullptr, false, nullptr, &mLoopSeekRequest));
        mLoopSeekRequest->mLoopSeek = true;
    }
    AsyncThread* thread = nullptr;
    const int index
        = mAsyncRequest && mAsyncRequest->mHasExInfo ? mAsyncRequest->mExInfo.asyncthreadindex : 0;
    ZEVO_CHECK_RESULT(AsyncThread::get(mSystem, index, &thread));
    mLoopSeekSubSound = subsound;
    __atomic_store_n(&mLoopSeekAbandoned, false, __ATOMIC_RELEASE);
    __atomic_store_n(&mLoopSeekAway, (int)kLoopSeekRunning, __ATOMIC_RELEASE);
    const ZEVO_RESULT queued = thread->enqueue(mLoopSeekRequest, this);
    if (queued != ZEVO_OK)
        __atomic_store_n(&mLoopSeekAway, (int)kLoopSeekHome, __ATOMIC_RELEASE);
    return ZEVO_TRACE(queued);
}

void SoundI::runLoopSeekAway()
{
    // A game's read of the stream may hold its codec: the seek waits for it, unless it is given up meanwhile
    // (by a seek or release that may hold the codec itself).
    std::recursive_mutex& codec = streamCodecOwner()->mStreamCodecLock;
    bool held = false;
    while (!__atomic_load_n(&mLoopSeekAbandoned, __ATOMIC_ACQUIRE) && !(held = codec.try_lock()))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ZEVO_RESULT result = ZEVO_ERR_FILE_BAD;
    if (held) {
        if (!__atomic_load_n(&mLoopSeekAbandoned, __ATOMIC_ACQUIRE)) {
            // Each read waits for the game within the time-out, and ends at once when the seek is given up.
            netSetOpenAbandon(&mLoopSeekAbandoned);
            if (mCodec->mDescription.reset)
                mCodec->mDescription.reset(mCodec);
            result = mCodec->setPosition(mLoopSeekSubSound, mLoopSeekTarget, ZEVO_TIMEUNIT_PCM);
            netSetOpenAbandon(nullptr);
        }
        codec.unlock();
    }
    mLoopSeekResult = result;
    // The sound may be released as soon as this is seen: nothing of it is touched after.
    __atomic_store_n(&mLoopSeekAway, (int)kLoopSeekDone, __ATOMIC_RELEASE);
    soundWaits().signal();
}

void SoundI::settleLoopSeek()
{
    if (__atomic_load_n(&mLoopSeekAway, __ATOMIC_ACQUIRE) == kLoopSeekHome)
        return;
    if (loopSeekAway()) {
        __atomic_store_n(&mLoopSeekAbandoned, true, __ATOMIC_RELEASE);
        // The read it waits for ends now, on its thread or the file thread.
        if (mCodec && mCodec->mFile)
            mCodec->mFile->cancel();
        wakeFileWaiters();
        // Still queued behind other work, it ends here at once.
        AsyncThread::runQueuedNow(mLoopSeekRequest);
        soundWaits().waitUntil([this] { return !loopSeekAway(); });
    }
    __atomic_store_n(&mLoopSeekAway, (int)kLoopSeekHome, __ATOMIC_RELEASE);
    mLoopSeekPending = false;
}

void SoundI::settleSeekAway()
{
    if (!seekAway())
        return;
    __atomic_store_n(&mSeekAbandoned, true, __ATOMIC_RELEASE);
    // The read it waits for ends now, on its thread or the file thread, and it starts no other.
    if (mCodec && mCodec->mFile)
        mCodec->mFile->cancel();
    wakeFileWaiters();
    // Still queued behind other work, it ends here at once.
    AsyncThread::runQueuedNow(mSeekRequest);
    soundWaits().waitUntil([this] { return !seekAway(); });
}

namespace {

thread_local StreamSeekWait* tSeekWait = nullptr;

} // namespace

StreamSeekWait::StreamSeekWait() : mOuter(tSeekWait) { tSeekWait = this; }

StreamSeekWait::~StreamSeekWait()
{
    letGo();
    tSeekWait = mOuter;
}

StreamSeekWait* StreamSeekWait::current() { return tSeekWait; }

void StreamSeekWait::letGo()
{
    if (!mArmed)
        return;
    // A sound still naming this waiter is alive: its release waits for the seek's end, which lets go of it.
    soundWaits().change([&] {
        if (mSound)
            mSound->mSeekWaiter = nullptr;
        mSound = nullptr;
    });
    mArmed = false;
}

ZEVO_RESULT StreamSeekWait::wait()
{
    if (!mArmed)
        return ZEVO_OK;
    const int timeout = netGetTimeout() > 0 ? netGetTimeout() : 1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout + 500);
    StateWait& waits = soundWaits();
    {
        std::unique_lock<std::mutex> lock(waits.mutex);
        while (!mDone) {
            const auto now = std::chrono::steady_clock::now();
            if (now >= deadline)
                break;
            const auto step = now + std::chrono::milliseconds(waits.stepMs);
            waits.changed.wait_until(lock, step < deadline ? step : deadline);
        }
        mArmed = false;
        if (mDone)
            return mResult;
        // Given up: the sound, alive while it names this waiter, forgets it.
        if (mSound)
            mSound->mSeekWaiter = nullptr;
        mSound = nullptr;
    }
    return ZEVO_ERR_NOT_READY;
}

ZEVO_RESULT SoundI::fill(unsigned int start, unsigned int frames, unsigned int* written, bool followLoop, void* into,
    bool mayNotWait)
{
    if (written)
        *written = 0;
    SoundI* buffer = mSubSoundParent && mSubSoundParent->mDecodeBuffer ? mSubSoundParent->mDecodeBuffer : mDecodeBuffer;
    if (!mIsStream || !buffer || !buffer->mData || !buffer->mLength)
        return ZEVO_ERR_INVALID_PARAM;
    if (!mCodec)
        return ZEVO_ERR_UNSUPPORTED;
    const unsigned int frameBytes = (unsigned int)(soundBytesPerSample(buffer->mFormat) * buffer->mChannels);
    if (!frameBytes)
        return ZEVO_ERR_FORMAT;
    dropReadThrough();
    // Only the game's reads are left to the file thread at a loop: a disk or network source is read in place.
    const bool waitless = mayNotWait && mCodec->mFile && mCodec->mFile->servedByGame();
    // The sound whose data is decoded: the current sub-sound of a stream with sub-sounds, else the stream. A
    // released sub-sound leaves nothing to decode. The loop region is the played stream's own (a parent takes its
    // sub-sound's at each switch, and its channel may change it).
    SoundI* S = decodedSound();
    // The API thread may change the loop meanwhile: the region is read once, so that a pass that went back to
    // one loop start is not held to another region's end, where it would find no frames and end the stream as
    // bad. A change applies from the next fill on.
    const unsigned int loopStart = __atomic_load_n(&mLoopStart, __ATOMIC_RELAXED);
    const unsigned int loopLength = __atomic_load_n(&mLoopLength, __ATOMIC_RELAXED);
    const bool loopForward = followLoop && (__atomic_load_n(&mMode, __ATOMIC_RELAXED) & ZEVO_LOOP_FORWARD);
    const unsigned int ringLength = into ? frames : buffer->mLength;
    unsigned char* data = into ? (unsigned char*)into : (unsigned char*)buffer->mData;
    unsigned int done = 0;
    unsigned int at = start < ringLength && !into ? start : 0;
    ZEVO_RESULT result = ZEVO_OK;
    ZEVO_RESULT failure = ZEVO_OK;
    // Frames read since the fill last went back to the loop start; a whole loop that gives none cannot play.
    bool wentBack = mJustWentBack;
    mJustWentBack = false;
    unsigned int sinceBack = 0;
    // Marks the data over on the stream, the decoded sound and its parent.
    auto markEnded = [&]() {
        setFlags(ZEVO_SOUND_FLAG_STREAM_ENDED);
        if (mSubSoundParent)
            mSubSoundParent->setFlags(ZEVO_SOUND_FLAG_STREAM_ENDED);
        if (S && S != this) {
            S->setFlags(ZEVO_SOUND_FLAG_STREAM_ENDED);
            if (S->mSubSoundParent)
                S->mSubSoundParent->setFlags(ZEVO_SOUND_FLAG_STREAM_ENDED);
        }
    };

    if (mLoopSeekPending && S) {
        // The loop's seek that waited for its data: the next fill reads from the loop start once it is sought.
        const int away = __atomic_load_n(&mLoopSeekAway, __ATOMIC_ACQUIRE);
        if (away == kLoopSeekRunning) {
            mJustWentBack = wentBack;
            return ZEVO_ERR_NOT_READY;
        }
        if (away == kLoopSeekDone) {
            // The open thread has made the seek: the stream reads on from the loop start, or fails as it did.
            __atomic_store_n(&mLoopSeekAway, (int)kLoopSeekHome, __ATOMIC_RELAXED);
            mLoopSeekPending = false;
            if (mLoopSeekResult != ZEVO_OK)
                return ZEVO_TRACE(mLoopSeekResult);
            S->mPosition = mLoopSeekTarget;
            if (waitless) {
                mJustWentBack = wentBack;
                return ZEVO_ERR_NOT_READY;
            }
        } else if (waitless && mLoopSeekTries >= kLoopSeekTries) {
            ZEVO_CHECK_RESULT(handLoopSeekAway(mCodec->numsubsounds ? S->mSubSoundIndex : 0));
            mJustWentBack = wentBack;
            return ZEVO_ERR_NOT_READY;
        }
    }
    if (mLoopSeekPending && S) {
        const ZEVO_RESULT seek = seekToLoopStart(S, waitless);
        if (seek != ZEVO_OK && seek != ZEVO_ERR_NOT_READY)
            return seek;
        if (waitless) {
            mJustWentBack = wentBack;
            return ZEVO_ERR_NOT_READY;
        }
    }
    while (S && !hasFlags(ZEVO_SOUND_FLAG_STREAM_ENDED) && done < frames) {
        const int loopsLeft = mLoopsLeft.get();
        const bool loops = loopForward && loopsLeft != 0 && loopLength;
        const bool knownLength = S->mLength != 0xFFFFFFFFu;
        // The last frame this pass may decode: the loop end, else the end of the data.
        const unsigned long long last = loops
            ? (unsigned long long)loopStart + loopLength - 1
            : (knownLength && S->mLength ? (unsigned long long)S->mLength - 1 : 0xFFFFFFFFull);
        unsigned int count = frames - done;
        if (count > ringLength - at)
            count = ringLength - at;
        if ((unsigned long long)S->mPosition > last)
            count = 0;
        else if ((unsigned long long)count > last - S->mPosition + 1)
            count = (unsigned int)(last - S->mPosition + 1);

        unsigned int got = 0;
        if (count) {
            unsigned int bytes = 0;
            result = buffer->read(data + (size_t)at * frameBytes, count * frameBytes, &bytes);
            // A failed read still gives the frames it decoded before the failure: they are kept and counted.
            if (result != ZEVO_OK && result != ZEVO_ERR_FILE_EJECTED && result != ZEVO_ERR_FILE_EOF) {
                failure = result;
                result = ZEVO_OK;
            }
            got = bytes / frameBytes;
            if (result == ZEVO_OK && got == 0)
                result = ZEVO_ERR_FILE_EOF;
        } else {
            result = ZEVO_ERR_FILE_EOF;
        }
        S->mLastDecodedPosition = S->mPosition;
        // An API thread asking for the sub-sound again reads the position of the stream this service decodes.
        __atomic_store_n(&S->mPosition, S->mPosition + got, __ATOMIC_RELAXED);
        done += got;
        sinceBack += got;
        at += got;
        if (at >= ringLength)
            at = 0;
        if (failure != ZEVO_OK)
            break;

        if ((unsigned long long)S->mPosition <= last && result != ZEVO_ERR_FILE_EOF) {
            if (got)
                continue;
            break;
        }

        // The end of the region: the data is over, or the stream goes back to its loop start.
        if (!loops) {
            // Data that ends before the length its header claimed (a streaming placeholder, a damaged count)
            // ends the sound there: the rest would be silence that never ends.
            if (!knownLength || S->mPosition < S->mLength)
                S->mLength = S->mPosition;
            else
                S->mPosition = S->mLength;
            markEnded();
            break;
        }
        if (wentBack && sinceBack == 0) {
            // The codec gives nothing at the loop start (a loop past the decodable data): the rest is silence.
            markEnded();
            result = ZEVO_ERR_FILE_BAD;
            break;
        }
        wentBack = true;
        sinceBack = 0;
        // A source whose length was unknown has shown its end: it goes back by a seek like any other (one that
        // cannot seek fails here instead of playing on over nothing).
        if (!knownLength)
            S->mLength = S->mPosition;
        S->mPosition = loopStart;
        // One loop fewer, unless the API thread set a new count meanwhile.
        mLoopsLeft.take(loopsLeft, 1);
        mLoopSeekTarget = loopStart;
        mLoopSeekTries = 0;
        mLoopSeekPending = true;
        ZEVO_RESULT seek = seekToLoopStart(S, waitless);
        if (seek != ZEVO_OK && seek != ZEVO_ERR_NOT_READY)
            return seek;
        if (waitless) {
            // The stream service looks at the data of the loop start before the next fill reads it.
            mJustWentBack = true;
            result = ZEVO_ERR_NOT_READY;
            break;
        }
        result = ZEVO_OK;
    }
    if (S && S != this) {
        // The stream reports the position of the sub-sound it plays.
        mPosition = S->mPosition;
        mLastDecodedPosition = S->mLastDecodedPosition;
        if (mLength == 0xFFFFFFFFu)
            mLength = S->mLength;
    }

    if (into) {
        if (done < frames)
            memset(data + (size_t)done * frameBytes, 0, (size_t)(frames - done) * frameBytes);
    } else {
        if (done < frames)
            clearFrames(buffer, at, frames - done, frameBytes);
        if (frames)
            refreshLoopGuard(buffer);
    }
    if (written)
        *written = done;
    if (failure != ZEVO_OK)
        return ZEVO_TRACE(failure);
    return result == ZEVO_ERR_FILE_BAD ? ZEVO_TRACE(result) : result;
}

ZEVO_RESULT SoundI::flush()
{
    if (!mIsStream || !mDecodeBuffer || !mDecodeBuffer->mData)
        return ZEVO_ERR_INVALID_PARAM;
    SoundI* buffer = mDecodeBuffer;
    SoundI* decoded = decodedSound();
    const unsigned int length = decoded ? decoded->mLength : mLength;
    const bool whole = !(mMode & ZEVO_OPENUSER) && length != 0xFFFFFFFFu && buffer->mLength >= length;
    const unsigned int amount = whole ? length : buffer->mLength;
    // A sound that fits the buffer is held as it is in the file: the buffer then loops it itself. Its loops
    // left stay as they are, for the API thread may set them meanwhile.
    unsigned int written = 0;
    const unsigned int from = mPosition;
    // A decoder may read the buffer's whole fill at once, which no refill of a stream does: the refill gate takes
    // a decoder's largest read for the chunk it reads ahead of what it gives, not for the fill's.
    const unsigned int largestRead = mCodec ? __atomic_load_n(&mCodec->mLargestRead, __ATOMIC_RELAXED) : 0;
    ZEVO_RESULT result = fill(0, amount, &written, !whole);
    if (mCodec && mIsStream)
        __atomic_store_n(&mCodec->mLargestRead, largestRead, __ATOMIC_RELAXED);
    // A source that fails after some frames opens with them (the rest of the buffer silent): they play, and the
    // refill after them meets the failure and reports it.
    if (result != ZEVO_OK && result != ZEVO_ERR_FILE_EOF && !(written && isReadFailure(result)))
        return result;
    // readData starts where the flush did: from the frames it decoded, held in the buffer as readData gives
    // them, or else by going back there.
    if (decoded == this && buffer->mFormat == mFormat && buffer->mChannels == mChannels && mPosition == from + written) {
        mReadThroughStart = mReadThroughNext = from;
        mReadThroughEnd = mPosition;
    } else {
        mReadRewind = true;
        mReadThroughStart = from;
    }
    const unsigned int frameBytes = (unsigned int)(soundBytesPerSample(buffer->mFormat) * buffer->mChannels);
    if (amount < buffer->mLength)
        clearFrames(buffer, amount, buffer->mLength - amount, frameBytes);
    clearFlags(ZEVO_SOUND_FLAG_STREAM_REFILLED);
    refreshLoopGuard(buffer);
    return ZEVO_OK;
}

} // namespace Zevo
