// Sound settings that callers read and change: playback defaults, 3D settings, loop region, mode, open state,
// direct data access and the codec's tags.
#include "zevo_sound.h"

#include "zevo_async.h"
#include "zevo_channel_stream.h"
#include "zevo_codec.h"
#include "zevo_debug.h"
#include "zevo_file.h"
#include "zevo_metadata.h"
#include "zevo_sample_software.h"
#include "zevo_statewait.h"
#include "zevo_systemi.h"

#include <math.h>
#include <string.h>

namespace Zevo {

namespace {

float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

bool loopUnit(unsigned int unit)
{
    return unit == ZEVO_TIMEUNIT_MS || unit == ZEVO_TIMEUNIT_PCM || unit == ZEVO_TIMEUNIT_PCMBYTES;
}

} // namespace

unsigned int SoundI::toFrames(unsigned int value, unsigned int unit) const
{
    if (unit == ZEVO_TIMEUNIT_MS)
        return (unsigned int)((double)value * 0.001 * (double)mDefaultFrequency);
    if (unit == ZEVO_TIMEUNIT_PCMBYTES) {
        unsigned int frameBytes = (unsigned int)soundBytesPerSample(mFormat) * (unsigned int)(mChannels > 0 ? mChannels : 0);
        return frameBytes ? value / frameBytes : 0;
    }
    return value;
}

unsigned int SoundI::fromFrames(unsigned int frames, unsigned int unit) const
{
    if (unit == ZEVO_TIMEUNIT_MS)
        return mDefaultFrequency > 0 ? (unsigned int)((unsigned long long)frames * 1000u / (unsigned)mDefaultFrequency)
                                     : 0;
    if (unit == ZEVO_TIMEUNIT_PCMBYTES)
        return frames * (unsigned int)soundBytesPerSample(mFormat) * (unsigned int)(mChannels > 0 ? mChannels : 0);
    return frames;
}

bool SoundI::isReady() const
{
    int state = __atomic_load_n(&mOpenState, __ATOMIC_ACQUIRE);
    return state == ZEVO_OPENSTATE_READY || state == ZEVO_OPENSTATE_POSITIONING;
}

bool SoundI::playedRecently() const
{
    if (__atomic_load_n(&mPlayingChannels, __ATOMIC_ACQUIRE) > 0)
        return true;
    if (!mSystem)
        return false;
    const unsigned int tick = __atomic_load_n(&mSystem->mUpdateTick, __ATOMIC_RELAXED);
    return tick - __atomic_load_n(&mLastPlayTick, __ATOMIC_RELAXED) <= 1u;
}

StateWait& soundWaits()
{
    // The step is the longest a waiter goes without looking again.
    struct SoundWaits : StateWait
    {
        SoundWaits() : StateWait(2) { }
    };
    return lastingInstance<SoundWaits>();
}

void SoundI::cancelBackgroundWork()
{
    // A loop's seek or a blocking seek on an open thread ends first: the release then takes the codec without
    // waiting for its reads.
    settleLoopSeek();
    settleSeekAway();
    // While the open runs, its thread is still building the codec and file: they are not reached from here, but
    // the open looks at this flag wherever it waits on a server.
    if (__atomic_load_n(&mOpenState, __ATOMIC_ACQUIRE) == ZEVO_OPENSTATE_OPENING) {
        __atomic_store_n(&mOpenAbandoned, true, __ATOMIC_RELEASE);
        // A game's read the open waits for is cancelled by its waiter, who looks again now.
        wakeFileWaiters();
        // An open still queued behind others runs here, given up from its start.
        AsyncThread::runQueuedNow(mAsyncRequest);
        return;
    }
    if (mCodec && mCodec->mFile)
        mCodec->mFile->cancel();
    if (ChannelStream* stream = mChannelStream)
        if (__atomic_load_n(&mOpenState, __ATOMIC_ACQUIRE) == ZEVO_OPENSTATE_POSITIONING) {
            // The reposition waiting for the stream service sees it at once.
            stream->setFinished(true);
            soundWaits().signal();
        }
}

void SoundI::waitForOpen() const
{
    // The open thread clears the busy flag, after the state settled, and then signals.
    soundWaits().waitUntil([this] {
        int state = __atomic_load_n(&mOpenState, __ATOMIC_ACQUIRE);
        bool settled = state == ZEVO_OPENSTATE_READY || state == ZEVO_OPENSTATE_FAILED;
        return settled && !__atomic_load_n(&mBusy, __ATOMIC_ACQUIRE);
    });
}

ZEVO_RESULT SoundI::setDefaults(float frequency, int priority)
{
    // NaN and the infinities are no frequency; below 1 Hz or above the channels' largest rate none plays.
    if (!isfinite(frequency))
        return ZEVO_ERR_INVALID_FLOAT;
    if (!(frequency >= kSoundMinDefaultFrequency && frequency <= kSoundMaxDefaultFrequency))
        return ZEVO_ERR_INVALID_PARAM;
    mDefaultFrequency = (int)lroundf(frequency);
    mPriority = priority < 0 ? 0 : (priority > 256 ? 256 : priority);
    return ZEVO_OK;
}

ZEVO_RESULT SoundI::getDefaults(float* frequency, int* priority)
{
    if (frequency)
        *frequency = (float)mDefaultFrequency;
    if (priority)
        *priority = mPriority;
    return ZEVO_OK;
}

ZEVO_RESULT SoundI::set3DMinMaxDistance(float minDistance, float maxDistance)
{
    if (!(minDistance >= 0.0f) || !(maxDistance >= 0.0f) || minDistance > maxDistance) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "SoundI::set3DMinMaxDistance",
                 "ERROR! Invalid parameter passed in.  min = %.02f = max %.02f\n", minDistance, maxDistance);
        return ZEVO_ERR_INVALID_PARAM;
    }
    mMinDistance = minDistance;
    mMaxDistance = maxDistance;
    return ZEVO_OK;
}

ZEVO_RESULT SoundI::get3DMinMaxDistance(float* minDistance, float* maxDistance)
{
    if (minDistance)
        *minDistance = mMinDistance;
    if (maxDistance)
        *maxDistance = mMaxDistance;
    return ZEVO_OK;
}

ZEVO_RESULT SoundI::set3DCone(float insideAngle, float outsideAngle, float outsideVolume)
{
    mConeInsideAngle = isnan(insideAngle) ? 0.0f : clampf(insideAngle, 0.0f, 360.0f);
    mConeOutsideAngle = isnan(outsideAngle) ? 0.0f : clampf(outsideAngle, 0.0f, 360.0f);
    mConeOutsideVolume = isnan(outsideVolume) ? 0.0f : clampf(outsideVolume, 0.0f, 1.0f);
    return ZEVO_OK;
}

ZEVO_RESULT SoundI::get3DCone(float* insideAngle, float* outsideAngle, float* outsideVolume)
{
    if (insideAngle)
        *insideAngle = mConeInsideAngle;
    if (outsideAngle)
        *outsideAngle = mConeOutsideAngle;
    if (outsideVolume)
        *outsideVolume = mConeOutsideVolume;
    return ZEVO_OK;
}

ZEVO_RESULT SoundI::set3DRolloffPoints(ZEVO_VECTOR* points, int numPoints)
{
    if (numPoints < 0)
        return ZEVO_ERR_INVALID_PARAM;
    if (points) {
        for (int i = 0; i < numPoints; i++) {
            if (i > 0 && !(points[i].x > points[i - 1].x))
                return ZEVO_ERR_INVALID_PARAM;
            if (!(points[i].y >= 0.0f && points[i].y <= 1.0f))
                return ZEVO_ERR_INVALID_PARAM;
        }
    }
    mRolloffPoints = points;
    mNumRolloffPoints = points ? numPoints : 0;
    return ZEVO_OK;
}

ZEVO_RESULT SoundI::get3DRolloffPoints(ZEVO_VECTOR** points, int* numPoints)
{
    if (points)
        *points = mRolloffPoints;
    if (numPoints)
        *numPoints = mNumRolloffPoints;
    return ZEVO_OK;
}

ZEVO_RESULT SoundI::setLoopPoints(unsigned int start, unsigned int startUnit, unsigned int end, unsigned int endUnit)
{
    if (!loopUnit(startUnit) || !loopUnit(endUnit))
        return ZEVO_ERR_FORMAT;
    unsigned int s = toFrames(start, startUnit);
    unsigned int e = toFrames(end, endUnit);
    const unsigned int last = mLength ? mLength - 1 : 0;
    if (e == 0 || e >= mLength)
        e = last;
    if (s >= mLength)
        s = 0;
    if (s >= e)
        return ZEVO_ERR_INVALID_PARAM;
    if (mIsSample && mData)
        ZEVO_CHECK_RESULT(static_cast<SampleSoftware*>(this)->setLoopPoints(s, e - s + 1));
    // A stream's decoder reads the loop while it fills.
    __atomic_store_n(&mLoopStart, s, __ATOMIC_RELAXED);
    __atomic_store_n(&mLoopLength, e - s + 1, __ATOMIC_RELAXED);
    if (mIsStream && (mMode & (ZEVO_LOOP_FORWARD | ZEVO_LOOP_PINGPONG)) && !(s == 0 && e == last))
        setFlags(ZEVO_SOUND_FLAG_STREAM_REFILLED);
    return ZEVO_OK;
}

ZEVO_RESULT SoundI::getLoopPoints(unsigned int* start, unsigned int startUnit, unsigned int* end, unsigned int endUnit)
{
    if (!loopUnit(startUnit) || !loopUnit(endUnit))
        return ZEVO_ERR_FORMAT;
    if (start)
        *start = fromFrames(mLoopStart, startUnit);
    if (end)
        *end = fromFrames(mLoopLength ? mLoopStart + mLoopLength - 1 : mLoopStart, endUnit);
    return ZEVO_OK;
}

ZEVO_RESULT SoundI::setRepeatCount(int count)
{
    if (mIsStream)
        return setLoopCount(count);
    if (count < -1)
        return ZEVO_ERR_INVALID_PARAM;
    mLoopCount = count;
    return ZEVO_OK;
}

ZEVO_RESULT SoundI::getRepeatCount(int* count)
{
    if (!count)
        return ZEVO_ERR_INVALID_PARAM;
    *count = mLoopCount;
    return ZEVO_OK;
}

ZEVO_RESULT SoundI::getOpenState(ZEVO_OPENSTATE* stateOut, unsigned int* percentBuffered, bool* starving,
                                 bool* diskBusy)
{
    int state = __atomic_load_n(&mOpenState, __ATOMIC_ACQUIRE);
    // While a non-blocking open runs, the thread builds the codec and file: only the state is safe to read. Once
    // the thread has published the outcome (its finished callback may still be running) they are complete.
    const bool settled = state != ZEVO_OPENSTATE_OPENING;
    File* file = settled && mCodec ? mCodec->mFile : nullptr;
    ZEVO_RESULT fileError = ZEVO_OK;
    bool failedByFile = false;
    if (settled && hasFlags(ZEVO_SOUND_FLAG_PLAYED) && state == ZEVO_OPENSTATE_READY) {
        if (!mIsStream) {
            if (playedRecently())
                state = ZEVO_OPENSTATE_STREAMING;
        } else {
            fileError = file ? __atomic_load_n(&file->mFlipResult, __ATOMIC_ACQUIRE) : ZEVO_OK;
            if (fileError != ZEVO_OK && fileError != ZEVO_ERR_FILE_EOF) {
                state = ZEVO_OPENSTATE_FAILED;
                failedByFile = true;
                if (mAsyncRequest)
                    __atomic_store_n(&mAsyncRequest->mResult, fileError, __ATOMIC_RELEASE);
            } else if (!hasFlags(ZEVO_SOUND_FLAG_DETACHED) || (file && file->hasFlag(ZEVO_FILE_FLAG_BUSY))
                       || playedRecently() || (decodedSound() && decodedSound()->playedRecently())) {
                // A stream the service has let go of, with an idle file, streams only while it still plays.
                state = ZEVO_OPENSTATE_STREAMING;
            }
        }
    }
    if (stateOut)
        *stateOut = (ZEVO_OPENSTATE)state;
    if (percentBuffered)
        *percentBuffered = file && (state == ZEVO_OPENSTATE_READY || state == ZEVO_OPENSTATE_NETBUFFER
                                    || state == ZEVO_OPENSTATE_STREAMING)
                               ? (unsigned int)__atomic_load_n(&file->mPercentBuffered, __ATOMIC_RELAXED)
                               : 0;
    if (starving)
        *starving = file && file->hasFlag(ZEVO_FILE_FLAG_WAITING);
    if (diskBusy)
        *diskBusy = file && file->hasFlag(ZEVO_FILE_FLAG_BUSY);
    // A stream that failed in its refill after a good open says why.
    const ZEVO_RESULT streamError = state == ZEVO_OPENSTATE_FAILED && !failedByFile
        ? __atomic_load_n(&mStreamError, __ATOMIC_RELAXED)
        : ZEVO_OK;
    if (streamError != ZEVO_OK)
        return streamError;
    if (mAsyncRequest)
        return __atomic_load_n(&mAsyncRequest->mResult, __ATOMIC_ACQUIRE);
    return failedByFile ? fileError : ZEVO_OK;
}

ZEVO_RESULT SoundI::lock(unsigned int offset, unsigned int length, void** ptr1, void** ptr2, unsigned int* len1,
                         unsigned int* len2)
{
    if (mIsStream || (!mIsSample && mNumSubSounds == 0))
        return ZEVO_ERR_BADCOMMAND_TYPE;
    if (!ptr1)
        return ZEVO_ERR_INVALID_PARAM;
    // A container holds no data, also when it is the sample object a non-blocking open started with.
    if (!mIsSample || mNumSubSounds > 0)
        return ZEVO_ERR_SUBSOUNDS;
    return static_cast<SampleSoftware*>(this)->lock(offset, length, ptr1, ptr2, len1, len2);
}

ZEVO_RESULT SoundI::unlock(void* ptr1, void* ptr2, unsigned int len1, unsigned int len2)
{
    if (mIsStream || (!mIsSample && mNumSubSounds == 0))
        return ZEVO_ERR_BADCOMMAND_TYPE;
    if (!ptr1 || !len1)
        return ZEVO_ERR_INVALID_PARAM;
    if (!mIsSample || mNumSubSounds > 0)
        return ZEVO_OK;
    return static_cast<SampleSoftware*>(this)->unlock(ptr1, ptr2, len1, len2);
}

ZEVO_RESULT SoundI::readData(void* buffer, unsigned int length, unsigned int* readOut)
{
    if (readOut)
        *readOut = 0;
    if (!mCodec)
        return ZEVO_ERR_PLUGIN_UNAVAILABLE;
    if (!buffer)
        return ZEVO_ERR_INVALID_PARAM;
    if (!mIsStream && !mCodec->mFile)
        return ZEVO_ERR_UNSUPPORTED;
    const bool compressed = (mMode & ZEVO_CREATECOMPRESSEDSAMPLE) || soundBytesPerSample(mFormat) == 0;
    const unsigned int frameBytes = compressed ? 1u
                                               : (unsigned int)soundBytesPerSample(mFormat)
                                                     * (unsigned int)(mChannels > 0 ? mChannels : 1);
    // A sub-sound shares its container's codec: make sure the codec decodes this one, where this one was.
    if (mSubSoundParent && !mIsStream && mCodec->numsubsounds && mCodec->mCurrentSubSound != mSubSoundIndex)
        ZEVO_CHECK_RESULT(seekDataInternal(mSubSoundIndex, mPosition));
    if (mIsStream && mReadRewind) {
        const unsigned int start = mReadThroughStart;
        dropReadThrough();
        ZEVO_CHECK_RESULT(seekData(start));
    }
    // A stream's flush decoded its first frames into the buffer: they come first, then the codec's from where the
    // flush left it.
    const bool throughBuffer = mIsStream && !compressed && mReadThroughNext < mReadThroughEnd && mDecodeBuffer
        && mDecodeBuffer->mData;
    const unsigned int from = throughBuffer ? mReadThroughNext : mPosition;
    const unsigned int end = compressed ? mLengthBytes : mLength;
    unsigned int wanted = length / frameBytes;
    if (end != 0xFFFFFFFFu) {
        unsigned int left = from < end ? end - from : 0;
        if (wanted > left)
            wanted = left;
    }
    unsigned char* out = (unsigned char*)buffer;
    unsigned int done = 0;
    if (throughBuffer) {
        unsigned int n = mReadThroughEnd - mReadThroughNext;
        if (n > wanted)
            n = wanted;
        memcpy(out, (const unsigned char*)mDecodeBuffer->mData + (size_t)(mReadThroughNext - mReadThroughStart) * frameBytes,
               (size_t)n * frameBytes);
        done = n;
        mReadThroughNext += n;
        if (mReadThroughNext >= mReadThroughEnd)
            dropReadThrough();
    }
    ZEVO_RESULT result = ZEVO_OK;
    while (done < wanted) {
        unsigned int got = 0;
        result = read(out + (size_t)done * frameBytes, (wanted - done) * frameBytes, &got);
        got /= frameBytes;
        done += got;
        mPosition += got;
        if (result != ZEVO_OK || got == 0)
            break;
    }
    if (readOut)
        *readOut = done * frameBytes;
    if (result != ZEVO_OK && result != ZEVO_ERR_FILE_EOF)
        return ZEVO_TRACE(result);
    return done * frameBytes < length / frameBytes * frameBytes ? ZEVO_ERR_FILE_EOF : ZEVO_OK;
}

ZEVO_RESULT SoundI::seekData(unsigned int pcm)
{
    if (!mCodec)
        return ZEVO_ERR_PLUGIN_UNAVAILABLE;
    dropReadThrough();
    mCodec->mPCMBufferFilled = 0;
    mCodec->mPCMBufferPosition = 0;
    if (mCodec->mDescription.reset)
        mCodec->mDescription.reset(mCodec);
    return seekDataInternal(mSubSoundIndex < 0 ? 0 : mSubSoundIndex, pcm);
}

ZEVO_RESULT SoundI::seekDataInternal(int subsound, unsigned int pcm)
{
    if (!mCodec)
        return ZEVO_ERR_PLUGIN_UNAVAILABLE;
    const bool music = mType == ZEVO_SOUND_TYPE_IT || mType == ZEVO_SOUND_TYPE_MOD || mType == ZEVO_SOUND_TYPE_S3M
        || mType == ZEVO_SOUND_TYPE_XM;
    if (!mCodec->mFile && !music)
        return ZEVO_ERR_FILE_NOSEEK;
    ZEVO_RESULT result = mCodec->setPosition(mCodec->numsubsounds ? subsound : 0, pcm, ZEVO_TIMEUNIT_PCM);
    if (result != ZEVO_OK)
        return ZEVO_TRACE(result);
    unsigned int actual = pcm;
    if (mCodec->getPosition(&actual, ZEVO_TIMEUNIT_PCM) != ZEVO_OK)
        actual = pcm;
    mPosition = actual;
    if (mPCMSetPosCallback)
        mPCMSetPosCallback((ZEVO_SOUND*)SoundI::publicHandle(mCallbackSound ? mCallbackSound : this),
            subsound, actual, ZEVO_TIMEUNIT_PCM);
    return ZEVO_OK;
}

ZEVO_RESULT SoundI::getTagCount(int* count, int* updated)
{
    if (!count && !updated)
        return ZEVO_ERR_INVALID_PARAM;
    int n = 0, u = 0;
    if (mCodec && mCodec->mMetadata)
        mCodec->mMetadata->count(&n, &u);
    if (count)
        *count = n;
    if (updated)
        *updated = u;
    return ZEVO_OK;
}

ZEVO_RESULT SoundI::findTag(const char* name, int index, ZEVO_TAGINFO* tag)
{
    if (!tag)
        return ZEVO_ERR_INVALID_PARAM;
    if (!mCodec || !mCodec->mMetadata)
        return ZEVO_ERR_TAG_NOTFOUND;
    return mCodec->mMetadata->findTag(name, index, tag);
}

} // namespace Zevo
