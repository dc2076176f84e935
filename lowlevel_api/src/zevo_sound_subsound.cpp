// Sub-sounds of a stream: one decoder and one decode buffer serve every sub-sound through one sub-sound stream
// object, switched on request.
#include "zevo_sound.h"

#include "zevo_async.h"
#include "zevo_codec.h"
#include "zevo_debug.h"
#include "zevo_file.h"
#include "zevo_statewait.h"
#include "zevo_string.h"
#include "zevo_systemi.h"
#include "zevo_thread.h"

#include <string.h>

namespace Zevo {

SoundI* SoundI::decodedSound()
{
    if (!mIsStream || !mSubSound || mNumSubSounds <= 0)
        return this;
    const int index = mSubSoundIndex >= 0 && mSubSoundIndex < mNumSubSounds ? mSubSoundIndex : 0;
    return mSubSound[index];
}

SoundI* SoundI::subSoundStream() const
{
    if (!mIsStream || !mSubSound)
        return nullptr;
    for (int i = 0; i < mNumSubSounds; i++)
        if (mSubSound[i] && mSubSound[i] != this)
            return mSubSound[i];
    return nullptr;
}

void SoundI::takeSubSoundFormat(const ZEVO_CODEC_WAVEFORMAT& wf, int index)
{
    // The index and the peak are read by the stream service and the update as the open thread switches.
    __atomic_store_n(&mSubSoundIndex, index, __ATOMIC_RELAXED);
    if (wf.name && wf.name[0]) {
        stringCopy(mName, wf.name, (int)sizeof(mName));
        mHasName = true;
    }
    mDefaultFrequency = wf.frequency;
    mFormat = wf.format;
    __atomic_store_n(&mChannels, wf.channels, __ATOMIC_RELAXED);
    mChannelMask = wf.channelmask;
    mChannelOrder = wf.channelorder;
    float peak = wf.peakvolume;
    __atomic_store(&mPeakVolume, &peak, __ATOMIC_RELAXED);
    mLength = wf.lengthpcm;
    mLengthBytes = wf.lengthbytes;
    mLoopStart = 0;
    mLoopLength = mLength;
    setLoopPoints(wf.loopstart, wf.loopend);
}

ZEVO_RESULT SoundI::switchSubSound(int index, bool force)
{
    // The parent of a shared sub-sound stream switches that object; it follows the index itself.
    if (mSharedSubSound && mSharedSubSound != this) {
        if (index < 0 || index >= mNumSubSounds)
            return ZEVO_ERR_INVALID_PARAM;
        mSubSoundIndex = index;
        return mSharedSubSound->switchSubSound(index, force);
    }
    SoundI* parent = mSubSoundParent;
    const int count = parent ? parent->mNumSubSounds : mNumSubSounds;
    if (!mIsStream || !mCodec || (!parent && !mSubSound) || index < 0 || index >= count)
        return ZEVO_ERR_INVALID_PARAM;
    SystemI* system = mSystem;
    if (!force && !isEngineThread(system ? system->mThreadIds : nullptr)) {
        // Whatever plays the stream stops before its decoder changes under it; parent and sub-sound stream
        // share that decoder.
        if (system && system->mInitialized) {
            ZEVO_CHECK_RESULT(system->stopSoundChannels(this));
            if (parent)
                ZEVO_CHECK_RESULT(system->stopSoundChannels(parent));
            // A mixer thread still reads the decode buffer through the units of the voices just stopped.
            ZEVO_CHECK_RESULT(system->letMixerGoOfStoppedVoices());
        }
        __atomic_store_n(&mSubSoundIndex, index, __ATOMIC_RELAXED);
        if (parent)
            __atomic_store_n(&parent->mSubSoundIndex, index, __ATOMIC_RELAXED);
        if (mMode & ZEVO_NONBLOCKING)
            return ZEVO_OK; // the open thread switches
    }

    // A refill of a played stream runs under the stream read lock: the switch waits for it.
    const bool played = hasFlags(ZEVO_SOUND_FLAG_PLAYED) || (parent && parent->hasFlags(ZEVO_SOUND_FLAG_PLAYED));
    const bool lockRead = played && !hasFlags(ZEVO_SOUND_FLAG_STREAM_ENDED) && system
                          && system->mCrit[ZEVO_CRIT_STREAM_READ];
    // And so does a game's read of the stream.
    std::unique_lock<std::recursive_mutex> codec(streamCodecOwner()->mStreamCodecLock, std::defer_lock);
    if (lockRead) {
        codec.lock();
        system->enterCrit(ZEVO_CRIT_STREAM_READ);
    }
    // So does a fill of its file, whose end wakes the switch.
    if (File* file = mCodec->mFile)
        file->waitForFill();

    clearFlags(ZEVO_SOUND_FLAG_PLAYED | ZEVO_SOUND_FLAG_STREAM_ENDED | ZEVO_SOUND_FLAG_DETACHED
               | ZEVO_SOUND_FLAG_STREAM_WHOLE);
    if (parent) {
        parent->clearFlags(ZEVO_SOUND_FLAG_STREAM_ENDED | ZEVO_SOUND_FLAG_DETACHED | ZEVO_SOUND_FLAG_STREAM_WHOLE);
        const unsigned int loopBits = ZEVO_LOOP_DISABLED | ZEVO_LOOP_FORWARD | ZEVO_LOOP_PINGPONG;
        mMode = (mMode & ~loopBits) | (parent->mMode & loopBits);
    }
    ZEVO_CODEC_WAVEFORMAT wf;
    memset(&wf, 0, sizeof(wf));
    ZEVO_RESULT result = mCodec->getWaveFormat(index, &wf);
    if (result == ZEVO_OK) {
        // The parent, which plays whatever its sub-sound stream decodes, describes the same data.
        SoundI* targets[2] = { this, parent };
        for (SoundI* target : targets)
            if (target)
                target->takeSubSoundFormat(wf, index);
        if (SoundI* buffer = mDecodeBuffer) {
            buffer->mChannelMask = wf.channelmask;
            buffer->mPeakVolume = wf.peakvolume;
            buffer->mSubSoundIndex = index;
            buffer->mChannels = wf.channels;
        }
    }
    if (lockRead)
        system->leaveCrit(ZEVO_CRIT_STREAM_READ);
    return result;
}

namespace {

// Stops the voices of a stream (and of the container it decodes for) and waits until the mixer has let go of them.
// The engine's own threads (the stream service, an open thread) never stop voices.
ZEVO_RESULT stopVoicesBeforeRefill(SoundI* stream)
{
    SystemI* system = stream->mSystem;
    if (!system || !system->mInitialized || isEngineThread(system->mThreadIds))
        return ZEVO_OK;
    SoundI* parent = stream->mSubSoundParent;
    if (!stream->playedSinceStop() && !(parent && parent->playedSinceStop()))
        return ZEVO_OK;
    ZEVO_CHECK_RESULT(system->stopSoundChannels(stream));
    if (parent)
        ZEVO_CHECK_RESULT(system->stopSoundChannels(parent));
    return system->letMixerGoOfStoppedVoices();
}

} // namespace

ZEVO_RESULT SoundI::getStreamSubSound(int index, SoundI** sound)
{
    if (!sound)
        return ZEVO_ERR_INVALID_PARAM;
    *sound = nullptr;
    debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "SoundI::getSubSound", "sound %p.  Subsound index %d / %d\n",
             (void*)this, index, mNumSubSounds);
    if (index < 0 || index >= mNumSubSounds || !mSubSound)
        return ZEVO_ERR_INVALID_PARAM;
    const bool nonBlocking = (mMode & ZEVO_NONBLOCKING) != 0;
    SoundI* entry = mSubSound[index];
    if (nonBlocking && entry && __atomic_load_n(&entry->mOpenState, __ATOMIC_ACQUIRE) == ZEVO_OPENSTATE_SUBSOUNDSEEK)
        return ZEVO_ERR_NOT_READY;
    if (!entry) {
        debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "SoundI::getSubSound",
                 "The 'subsound' passed in to the user suddenly became null!  Did you clear it from an end "
                 "callback?\n");
        return ZEVO_ERR_INVALID_PARAM;
    }
    // A user stream's entries are the stream itself; the others decode through their sub-sound stream.
    SoundI* decoder = entry;
    SoundI* buffer = mDecodeBuffer;
    // The decode buffer still holds the sub-sound from its start: nothing to switch, seek or refill.
    const unsigned int held = buffer && buffer->mLength < decoder->mLength ? buffer->mLength : decoder->mLength;
    const bool primed = buffer && buffer->mSubSoundIndex == index && decoder->mSubSoundIndex == index
                        && __atomic_load_n(&decoder->mPosition, __ATOMIC_RELAXED) == mInitialPosition + held
                        && !hasFlags(ZEVO_SOUND_FLAG_STREAM_REFILLED)
                        && !decoder->hasFlags(ZEVO_SOUND_FLAG_STREAM_REFILLED);
    if (!primed && (entry == this || entry->mSharedSubSound == entry))
        ZEVO_CHECK_RESULT(entry->switchSubSound(index, false));
    // The stream service reads the index of a playing container without the caller's lock.
    __atomic_store_n(&mSubSoundIndex, index, __ATOMIC_RELAXED);
    *sound = entry;
    if (primed)
        return ZEVO_OK;
    // The entry is sought to its start and refilled (here, or on its open thread): a voice still playing it would
    // mix a decode buffer rewritten under it while the stream service decodes the same codec. It stops first, as
    // a switch to another sub-sound stops it, and as playing the entry again would.
    ZEVO_CHECK_RESULT(stopVoicesBeforeRefill(entry));

    if (nonBlocking) {
        AsyncOpenRequest* request = mAsyncRequest;
        AsyncThread* thread = nullptr;
        if (!request)
            return ZEVO_ERR_INTERNAL;
        ZEVO_CHECK_RESULT(AsyncThread::get(mSystem, request->mHasExInfo ? request->mExInfo.asyncthreadindex : 0,
                                           &thread));
        debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "SoundI::getSubSound",
                 "starting non blocking seek and setting sound to not ready state\n");
        __atomic_exchange_n(&entry->mOpenState, (int)ZEVO_OPENSTATE_SUBSOUNDSEEK, __ATOMIC_ACQ_REL);
        if (entry != this)
            __atomic_exchange_n(&mOpenState, (int)ZEVO_OPENSTATE_SUBSOUNDSEEK, __ATOMIC_ACQ_REL);
        ZEVO_RESULT queued = thread->enqueue(request, entry);
        if (queued != ZEVO_OK) {
            __atomic_exchange_n(&entry->mOpenState, (int)ZEVO_OPENSTATE_READY, __ATOMIC_ACQ_REL);
            __atomic_exchange_n(&mOpenState, (int)ZEVO_OPENSTATE_READY, __ATOMIC_ACQ_REL);
            soundWaits().signal();
            return ZEVO_TRACE(queued);
        }
        debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "SoundI::getSubSound",
                 "finished preparing nonblocking getSubSound seek\n");
        return ZEVO_OK;
    }
    // Sought back and refilled as the open thread does it, also when the decoder already stands on the
    // sub-sound: an open-only stream's buffer is first filled here, or its first buffer's length plays silence.
    // The sub-sound plays and reads from its start.
    mInitialPosition = 0;
    entry->mInitialPosition = 0;
    ZEVO_CHECK_RESULT(entry->setPosition(0, ZEVO_TIMEUNIT_PCM));
    return entry->flush();
}

ZEVO_RESULT SoundI::loadSubSound(int index, unsigned int mode)
{
    if (mNumSubSounds <= 0 || !mSubSound || !mCodec)
        return ZEVO_ERR_INVALID_HANDLE;
    if (index < 0 || index >= mNumSubSounds)
        return ZEVO_ERR_INVALID_PARAM;
    // A loaded sub-sound may be playing: it stays as it is.
    if (mSubSound[index])
        return ZEVO_OK;
    ZEVO_CODEC_WAVEFORMAT wf;
    memset(&wf, 0, sizeof(wf));
    ZEVO_RESULT result = mCodec->getWaveFormat(index, &wf);
    if (result != ZEVO_OK)
        return ZEVO_TRACE(result);
    const bool overwritten
        = !(mode & (ZEVO_OPENONLY | ZEVO_OPENMEMORY_POINT)) && mCodec->mType != ZEVO_SOUND_TYPE_USER;
    SoundI* sample = nullptr;
    result = SystemI::createSample(mSystem, mode, &wf, &sample, !overwritten);
    if (result != ZEVO_OK)
        return ZEVO_TRACE(result);
    float distanceFactor = mSystem ? mSystem->mDistanceFactor : 1.0f;
    sample->mSubSoundIndex = index;
    sample->mSubSoundParent = this;
    sample->mType = mCodec->mType;
    sample->mCodec = mCodec;
    sample->mMinDistance = 1.0f * distanceFactor;
    sample->mMaxDistance = 10000.0f * distanceFactor;
    sample->mUserData = mUserData;
    sample->mCallbackSound = this;
    sample->mPCMReadCallback = mPCMReadCallback;
    sample->mPCMSetPosCallback = mPCMSetPosCallback;
    result = readSubSoundData(sample, this, mCodec, index, mNumSubSounds, mode, overwritten);
    if (result != ZEVO_OK) {
        // The codec belongs to this sound, not to the failed sample.
        sample->mCodec = nullptr;
        sample->mSubSoundParent = nullptr;
        sample->release();
        return ZEVO_TRACE(result);
    }
    mSubSound[index] = sample;
    mNumActiveSubSounds++;
    return ZEVO_OK;
}

} // namespace Zevo
