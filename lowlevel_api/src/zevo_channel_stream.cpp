#include "zevo_channel_stream.h"

#include "zevo_async.h"

#include "zevo_channelcontroli.h"
#include "zevo_channeli.h"
#include "zevo_codec.h"
#include "zevo_debug.h"
#include "zevo_file.h"
#include "zevo_memory.h"
#include "zevo_net.h"
#include "zevo_os_misc.h"
#include "zevo_output.h"
#include "zevo_sample_software.h"
#include "zevo_sound.h"
#include "zevo_statewait.h"
#include "zevo_systemi.h"

#include <algorithm>
#include <chrono>
#include <string.h>

namespace Zevo {

namespace {

// The longest one pass of the stream service on a non-real-time output waits for the game's reads.
constexpr int kGameReadWaitPerPassMs = 15;

thread_local std::chrono::steady_clock::time_point tServicePassDeadline;

} // namespace

void ChannelStream::beginServicePass()
{
    tServicePassDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGameReadWaitPerPassMs);
}

namespace {

const unsigned int kLoopBits = CHANNEL_MODE_LOOP_OFF | CHANNEL_MODE_LOOP_NORMAL | CHANNEL_MODE_LOOP_BIDI;
// Frames before the play position that the voice's interpolation still reads (the spline's window starts two
// frames back): a block is refilled once the position is that far past its end.
const unsigned int kHistoryFrames = 2;

// Sound types whose data cannot be held as it is in the file: they always play through the circle.
bool alwaysCircles(int type) { return type == 6 || type == 7 || type == 8 || type == 12 || type == 16; }

} // namespace

ChannelStream::ChannelStream()
    : mFinished(0), mLastInnerPosition(0), mWritePosition(0), mConsumed(0), mDecoded(0), mInner(nullptr)
{
    mSpareNode.setData(this);
    mStreamNode.setData(this);
}

ChannelStream::~ChannelStream()
{
    if (mStreamNode.isLinked()) {
        enter(ZEVO_CRIT_SOUND_LIST);
        if (mSystem && mSystem->mStreamListNext == &mStreamNode)
            __atomic_store_n(&mSystem->mStreamListNext, mStreamNode.getNext(), __ATOMIC_RELEASE);
        mStreamNode.removeNode();
        leave(ZEVO_CRIT_SOUND_LIST);
    }
}

bool ChannelStream::isStream() const { return true; }

void ChannelStream::enter(int crit)
{
    if (mSystem && mSystem->mCrit[crit])
        mSystem->enterCrit(crit);
}

void ChannelStream::leave(int crit)
{
    if (mSystem && mSystem->mCrit[crit])
        mSystem->leaveCrit(crit);
}

bool ChannelStream::onStreamThread() const
{
    if (!mSystem || !mSystem->mStreamThreadActive)
        return false;
    uint64_t id = 0;
    return ZEVO_OS_Thread_GetCurrentID(&id) == ZEVO_OK && id == mSystem->mStreamThread.getThreadId();
}

bool ChannelStream::wholeSoundInBuffer() const
{
    return mSound && mSound->hasFlags(ZEVO_SOUND_FLAG_STREAM_WHOLE);
}

ZEVO_RESULT ChannelStream::attach(ChannelI* voice, SoundI* sound)
{
    if (!voice || !sound || !sound->mIsStream || !sound->mChannelStream)
        return ZEVO_OK;
    ChannelReal* real = voice->getRealChannel();
    if (!real || real->isStream())
        return ZEVO_OK;
    bool isVirtual = false;
    ZEVO_CHECK_RESULT(real->isVirtual(&isVirtual));
    if (isVirtual)
        return ZEVO_OK; // an emulated voice only keeps the time
    ChannelStream* stream = sound->mChannelStream;
    // One stream plays on one voice at a time.
    if (stream->mParent && stream->mParent != voice && stream->mParent->getRealChannel() == stream)
        ZEVO_CHECK_RESULT(stream->mParent->stop());
    stream->mSystem = sound->mSystem;
    stream->mInner = real;
    stream->mParent = voice;
    real->mParent = voice;
    voice->mRealChannel = stream;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelStream::alloc()
{
    SoundI* sound = mSound;
    if (!sound || !sound->mDecodeBuffer)
        return ZEVO_ERR_INVALID_PARAM;
    if (!mInner)
        return ZEVO_ERR_INVALID_HANDLE;
    mSystem = sound->mSystem;
    enter(ZEVO_CRIT_STREAM_STATE);
    clearFlagBits(CHANNELREAL_FLAG_STOPPED);
    leave(ZEVO_CRIT_STREAM_STATE);
    setFinished(false);
    mLastInnerPosition = 0;
    mWritePosition = 0;
    mStarved = false;
    mResume = false;
    mFailed = false;
    resetSilence();

    sound->clearFlags(ZEVO_SOUND_FLAG_DETACHED);
    sound->setFlags(ZEVO_SOUND_FLAG_STREAM_PLAYING);
    // A stream that moved on from its start must be sought back before it plays from there.
    if (mPosition != 0)
        sound->setFlags(ZEVO_SOUND_FLAG_STREAM_REFILLED);
    if (sound->mSubSoundParent)
        sound->mSubSoundParent->clearFlags(ZEVO_SOUND_FLAG_DETACHED);
    mPosition = sound->mSubSoundParent ? sound->mSubSoundParent->mInitialPosition : sound->mInitialPosition;
    mConsumed = 0;
    mDecoded = 0;
    // Each play starts with the loops the voice was given.
    sound->mLoopsLeft.set(mLoopCount.get());
    mMinFrequency = mInner->mMinFrequency < 100.0f ? 100.0f : mInner->mMinFrequency;
    mMaxFrequency = mInner->mMaxFrequency;

    SampleSoftware* ring = static_cast<SampleSoftware*>(sound->mDecodeBuffer);
    const bool circle = (sound->mMode & ZEVO_OPENUSER) || alwaysCircles(sound->mType) || ring->mLength < sound->mLength;
    if (circle) {
        // The buffer plays round and round while the stream service refills it.
        sound->clearFlags(ZEVO_SOUND_FLAG_STREAM_WHOLE);
        ring->mMode = (ring->mMode & ~kLoopBits) | CHANNEL_MODE_LOOP_NORMAL;
        ring->setLoopPoints(0, ring->mLength);
    } else {
        // The buffer holds the whole sound and plays it as a sample with the stream's own loop.
        sound->setFlags(ZEVO_SOUND_FLAG_STREAM_WHOLE | ZEVO_SOUND_FLAG_STREAM_ENDED);
        ring->mMode = (ring->mMode & ~kLoopBits)
                      | ((mMode & (CHANNEL_MODE_LOOP_NORMAL | CHANNEL_MODE_LOOP_BIDI)) ? (mMode & (CHANNEL_MODE_LOOP_NORMAL | CHANNEL_MODE_LOOP_BIDI))
                                                                                      : CHANNEL_MODE_LOOP_OFF);
        ring->setLoopPoints(mLoopStart, mLoopLength);
    }

    mInner->mMode = ring->mMode;
    mInner->mLoopStart = ring->mLoopStart;
    mInner->mLoopLength = ring->mLoopLength;
    mInner->mLength = ring->mLength;
    mInner->mSound = ring;
    mInner->mDSP = nullptr;
    mInner->mLoopCount.set(circle ? -1 : mLoopCount.get());
    mInner->mParent = mParent;
    ZEVO_CHECK_RESULT(mInner->alloc());

    if (mSystem) {
        enter(ZEVO_CRIT_SOUND_LIST);
        mSystem->mStreamChannelHead.addTail(&mStreamNode);
        leave(ZEVO_CRIT_SOUND_LIST);
    }
    return ZEVO_OK;
}

ZEVO_RESULT ChannelStream::start()
{
    if (!mInner)
        return ZEVO_ERR_INVALID_HANDLE;
    // The stream service already sees the stream: it asks the inner channel's state under the same lock.
    enter(ZEVO_CRIT_STREAM_STATE);
    ZEVO_RESULT result = mInner->start();
    if (result == ZEVO_OK)
        result = ChannelReal::start();
    leave(ZEVO_CRIT_STREAM_STATE);
    return ZEVO_TRACE(result);
}

ZEVO_RESULT ChannelStream::update(int elapsedMs)
{
    if (!mInner)
        return ZEVO_OK;
    return mInner->update(elapsedMs);
}

ZEVO_RESULT ChannelStream::updateStream()
{
    enter(ZEVO_CRIT_STREAM_STATE);
    ZEVO_RESULT result = [&]() -> ZEVO_RESULT {
        SoundI* sound = mSound;
        if (!sound)
            return ZEVO_OK;
        int state = __atomic_load_n(&sound->mOpenState, __ATOMIC_ACQUIRE);
        // A stream that failed in its refill still plays out what it decoded.
        if (state != ZEVO_OPENSTATE_READY && !(mFailed && state == ZEVO_OPENSTATE_FAILED)) {
            if (state == ZEVO_OPENSTATE_POSITIONING)
                sound->setFlags(ZEVO_SOUND_FLAG_STREAM_SEEK_FOUND);
            return ZEVO_ERR_NOT_READY;
        }
        if (sound->hasFlags(ZEVO_SOUND_FLAG_STREAM_SEEK_FOUND))
            sound->clearFlags(ZEVO_SOUND_FLAG_STREAM_SEEK_FOUND);
        if ((loadFlags() & CHANNELREAL_FLAG_STOPPED) || !mInner)
            return ZEVO_OK;
        bool playing = false;
        ZEVO_CHECK_RESULT(mInner->isPlaying(&playing));
        if (!playing)
            setFinished(true);
        if (isFinished()) {
            sound->setFlags(ZEVO_SOUND_FLAG_STREAM_ENDED);
            return ZEVO_OK;
        }
        // A mixer that runs beside this service may be in a block that began before the voice was held.
        const bool mixerBeside = mSystem && mSystem->mOutput
            && (mSystem->mOutput->mMixerThread.isRunning() || onStreamThread());
        const unsigned int tickBefore = mixTick();
        unsigned int innerPosition = 0;
        ZEVO_CHECK_RESULT(mInner->getPosition(&innerPosition, CHANNEL_TIMEUNIT_PCM));

        SoundI* ring = sound->mDecodeBuffer;
        const unsigned int ringLength = ring ? ring->mLength : 0;
        const unsigned int block = sound->mBlockLength ? sound->mBlockLength : 1;
        // A voice that has played all that was decoded while its source had nothing more is held where it is,
        // over the silence after it, until the source has data: then the refills go on ahead of it.
        if (mDraining && !mStarved && !mFailed && ringLength
            && (long long)(int)(mConsumed - mDecoded) + playedSinceLastPass(innerPosition) >= (long long)ringLength) {
            mStarved = true;
            mInner->setPaused(true);
            mHoldTick = mixTick();
        }
        // A stop marks the stream finished before it cancels the source's reads: no new read starts after it.
        while (ringLength && (int)(mConsumed - mDecoded) >= (int)(block + kHistoryFrames)
            && !(loadFlags() & CHANNELREAL_FLAG_STOPPED) && !isFinished() && !mFailed && !wholeSoundInBuffer()) {
            unsigned int count = block;
            if (mWritePosition + count > ringLength)
                count = mWritePosition < ringLength ? ringLength - mWritePosition : 0;
            if (!count) {
                mWritePosition = 0;
                continue;
            }
            if (!sourceReady(sound, count, ringLength, innerPosition))
                break;
            // Data came while the voice plays over the end of what was decoded, too near it to refill before
            // it: it is held, so that the refills go on ahead of it. So too once this pass's first refills have
            // ended the draining, while the voice still plays on towards the silence they write over: a mix beside
            // the pass moves it on meanwhile, and the frames decoded past would be lost, the voice hearing that
            // silence in their place.
            if ((mDraining || mSilent) && !mStarved && reachesReader(ringLength)) {
                mStarved = true;
                mResume = true;
                mInner->setPaused(true);
                mHoldTick = mixTick();
            }
            if (mStarved) {
                // The held voice stands at or past the last frame decoded: the refills go on from where it
                // stands, and the frames passed over are silence it plays before the data. Where its position was
                // read before a block that began after the hold, the mixer may still be running ahead in a block
                // it began: then they go on a guard ahead of it. (Once they went on, the voice is more than the
                // guard behind them.)
                const unsigned int blockFrames = mSystem && mSystem->mDSPBlockSize ? mSystem->mDSPBlockSize : 1024;
                const bool settled = !mixerBeside || (int)(tickBefore - mHoldTick) >= 1;
                const long long guard = settled ? 0 : std::min(kReaderGuardBlocks * blockFrames, ringLength / 2);
                const long long past
                    = (long long)(int)(mConsumed - mDecoded) + playedSinceLastPass(innerPosition) - ringLength;
                if (past > -guard) {
                    const unsigned int skip = (unsigned int)std::min<long long>(past + guard, ringLength - block);
                    silenceAfterWrite(skip, ringLength);
                    mSilenceStart = mDecoded;
                    __atomic_store_n(&mDecoded, mDecoded + skip, __ATOMIC_RELEASE);
                    mSilenceEnd = mDecoded;
                    mWritePosition = (mWritePosition + skip) % ringLength;
                    mSilent -= skip;
                    continue;
                }
            }
            // The frames the voice reads now are too late for a refill: they are decoded past, not written.
            void* past = nullptr;
            if (reachesReader(ringLength)) {
                const unsigned int frameBytes = (unsigned int)(soundBytesPerSample(ring->mFormat) * ring->mChannels);
                past = frameBytes ? ZEVO_Memory_Alloc((size_t)count * frameBytes) : nullptr;
                if (!past) {
                    __atomic_store_n(&sound->mStreamError, ZEVO_ERR_MEMORY, __ATOMIC_RELAXED);
                    __atomic_store_n(&sound->mOpenState, (int)ZEVO_OPENSTATE_FAILED, __ATOMIC_RELEASE);
                    setFinished(true);
                    return ZEVO_TRACE(ZEVO_ERR_MEMORY);
                }
            }
            // The decoder runs without the state lock, so position and pause queries are not held up.
            leave(ZEVO_CRIT_STREAM_STATE);
            unsigned int written = 0;
            File* file = sound->mCodec ? sound->mCodec->mFile : nullptr;
            const unsigned int fileBefore = file ? file->mCurrentPosition : 0;
            mRefilled = true;
            ZEVO_RESULT fill = sound->fill(mWritePosition, count, &written, true, past, true);
            // A refill that read on through its file (not round a loop or a seek) tells what the next one reads.
            // (Bytes a decoder took in as they came, before its refill, are the refill's too.)
            const unsigned int taken = sound->mCodec ? sound->mCodec->mTakenAtHand : 0;
            if (sound->mCodec)
                sound->mCodec->mTakenAtHand = 0;
            if (file && file->mCurrentPosition >= fileBefore && file->mCurrentPosition - fileBefore + taken && written) {
                const unsigned int bytes = file->mCurrentPosition - fileBefore + taken;
                mRefillBytes += bytes;
                mRefillFrames += written;
                mMostRefillBytes = std::max(mMostRefillBytes, bytes);
            }
            if (sound->mCodec)
                mMostRefillBytes
                    = std::max(mMostRefillBytes, __atomic_load_n(&sound->mCodec->mLargestRead, __ATOMIC_RELAXED));
            if (past)
                ZEVO_Memory_Free(past);
            enter(ZEVO_CRIT_STREAM_STATE);
            if (fill != ZEVO_OK && fill != ZEVO_ERR_FILE_EJECTED && fill != ZEVO_ERR_FILE_EOF
                && fill != ZEVO_ERR_NOT_READY) {
                // The source failed: the stream says so at once, and its voice plays out what was decoded
                // before the failure (the rest of this block is silence), then stops.
                __atomic_store_n(&sound->mStreamError, fill, __ATOMIC_RELAXED);
                __atomic_store_n(&sound->mOpenState, (int)ZEVO_OPENSTATE_FAILED, __ATOMIC_RELEASE);
                mFailed = true;
                // Frames free after this block: they hold what played a lap before.
                const long long after = (long long)(int)(mConsumed - mDecoded) + playedSinceLastPass(innerPosition)
                    - (long long)count;
                mWritePosition += count;
                if (mWritePosition >= ringLength)
                    mWritePosition -= ringLength;
                __atomic_store_n(&mDecoded, mDecoded + written, __ATOMIC_RELEASE);
                // The voice, which the mixer runs ahead of this service, meets silence there until it stops.
                const unsigned int frameBytes = (unsigned int)(soundBytesPerSample(ring->mFormat) * ring->mChannels);
                unsigned int clear = after > 0 ? (unsigned int)std::min<long long>(after, ringLength) : 0u;
                unsigned int at = mWritePosition;
                while (clear && frameBytes && ring->mData) {
                    if (at >= ringLength)
                        at = 0;
                    const unsigned int run = std::min(clear, ringLength - at);
                    memset((unsigned char*)ring->mData + (size_t)at * frameBytes, 0, (size_t)run * frameBytes);
                    clear -= run;
                    at += run;
                }
                static_cast<SampleSoftware*>(ring)->prepareLoopGuard();
                break;
            }
            sound->setFlags(ZEVO_SOUND_FLAG_STREAM_REFILLED);
            // A fill that went back to the loop start ends there: the next looks at the loop start's data first.
            const unsigned int advanced = fill == ZEVO_ERR_NOT_READY ? written : count;
            mWritePosition += advanced;
            if (mWritePosition >= ringLength)
                mWritePosition -= ringLength;
            __atomic_store_n(&mDecoded, mDecoded + advanced, __ATOMIC_RELEASE);
            mSilent = mSilent > advanced ? mSilent - advanced : 0;
            if (advanced)
                mDraining = false;
        }
        // A held voice goes on once the refills have all the data that came, or half the buffer of it.
        const bool halfRefilled = mStarved && mInner && ringLength
            && (long long)(int)(mConsumed - mDecoded) + playedSinceLastPass(innerPosition) <= (long long)(ringLength / 2);
        if (mStarved && (mResume || mFailed || halfRefilled)) {
            mStarved = false;
            mResume = false;
            if (mInner)
                mInner->setPaused((loadFlags() & CHANNELREAL_FLAG_PAUSED) != 0);
        }
        if (!mInner)
            return ZEVO_OK;

        const unsigned int c = playedSinceLastPass(innerPosition);

        // The API thread changes the loop and its count without the lock: each is read once here, so that the
        // loops taken back are worked out from the region and count the end was, and a count set meanwhile
        // stands.
        const unsigned int length = sound->mLength;
        const unsigned int mode = __atomic_load_n(&mMode, __ATOMIC_RELAXED);
        const unsigned int loopStart = __atomic_load_n(&mLoopStart, __ATOMIC_RELAXED);
        unsigned int loopLength = __atomic_load_n(&mLoopLength, __ATOMIC_RELAXED);
        const int loopCount = mLoopCount.get();
        if ((unsigned long long)loopStart + loopLength > length)
            loopLength = length > loopStart ? length - loopStart : 0;
        const bool loops = (mode & CHANNEL_MODE_LOOP_NORMAL) && loopCount != 0 && loopLength;
        const unsigned long long end
            = loops ? (unsigned long long)loopStart + loopLength - 1 : (unsigned long long)length - 1;
        // Silence a held voice played is no part of the stream. (A buffer that holds the whole sound is never
        // refilled: its voice plays it round.)
        const bool refilled = !wholeSoundInBuffer();
        unsigned long long position = (unsigned long long)mPosition + c - (refilled ? silenceIn(c, ringLength) : 0);
        if (position > end) {
            if (loops) {
                unsigned long long n = (position - loopStart) / loopLength;
                if (loopCount > 0) {
                    if (n > (unsigned long long)loopCount)
                        n = (unsigned long long)loopCount;
                    mLoopCount.take(loopCount, n);
                }
                position -= n * loopLength;
            } else if (length == 0xFFFFFFFFu) {
                position = 0;
            } else if (sound->hasFlags(ZEVO_SOUND_FLAG_STREAM_ENDED)) {
                position = length;
                mInner->setPaused(true);
                setFinished(true);
            }
        }
        // A failed stream ends when its voice has played all that was decoded.
        if (mFailed && (long long)(int)(mConsumed + c - mDecoded) >= (long long)ringLength) {
            mInner->setPaused(true);
            setFinished(true);
        }
        mPosition = (unsigned int)position;
        __atomic_store_n(&mConsumed, mConsumed + c, __ATOMIC_RELEASE);
        mLastInnerPosition = innerPosition;
        // The stream starves while its voice is held for data or plays the silence in front of it.
        const long long next = (long long)(int)(mConsumed - mDecoded) - (long long)ringLength;
        const bool starving = !mFailed && refilled
            && (mStarved || next >= 0
                || (next >= (long long)(int)(mSilenceStart - mDecoded) && next < (long long)(int)(mSilenceEnd - mDecoded)));
        if (starving != mStarving) {
            mStarving = starving;
            if (File* file = sound->mCodec ? sound->mCodec->mFile : nullptr)
                file->setFlag(ZEVO_FILE_FLAG_WAITING, starving);
        }
        return ZEVO_OK;
    }();
    leave(ZEVO_CRIT_STREAM_STATE);
    return result;
}

bool ChannelStream::sourceReady(SoundI* sound, unsigned int frames, unsigned int ringLength, unsigned int innerPosition)
{
    File* file = sound->mCodec ? sound->mCodec->mFile : nullptr;
    if (!file)
        return true;
    // The voice goes on over all that is decoded, and then over silence, never over frames played before, until
    // the stream service holds it: only then is the stream starving.
    auto answer = [&](bool ready) {
        if (ready) {
            mResume = mStarved;
            return true;
        }
        mResume = false;
        mDraining = true;
        const long long freed = (long long)(int)(mConsumed - mDecoded) + playedSinceLastPass(innerPosition);
        if (freed > (long long)kHistoryFrames)
            silenceAfterWrite((unsigned int)std::min<long long>(freed - kHistoryFrames, ringLength), ringLength);
        return false;
    };
    // While an open thread makes the loop's seek, the codec and its file are that thread's: the stream
    // starves.
    if (mCodecAway || sound->loopSeekAway())
        return answer(false);
    // A non-real-time output renders as fast as data comes: there the service waits for a disk or network
    // source, within the network time-out that ends every read. The game's own reads may take any time: a pass
    // waits for them a part of a frame at most, all its streams together, and beyond it the stream starves and
    // catches up as on a real-time output, so that no update is held up by the game's file system.
    const bool offline = mSystem
        && (mSystem->mOutputType == ZEVO_OUTPUTTYPE_NOSOUND_NRT || mSystem->mOutputType == ZEVO_OUTPUTTYPE_WAVWRITER_NRT);
    unsigned int waitMs = 0;
    if (offline && !file->servedByGame()) {
        waitMs = (unsigned int)netGetTimeout() + 1000u;
    } else if (offline) {
        const auto now = std::chrono::steady_clock::now();
        if (now < tServicePassDeadline)
            waitMs = (unsigned int)std::chrono::ceil<std::chrono::milliseconds>(tServicePassDeadline - now).count();
    }
    // A decoder that tells the frames it can give from what its file has at hand decodes them whatever comes
    // after: all that arrived before a stall plays. The game's files are filled ahead by the file thread
    // instead (below), which also holds a loop's seek until its data is there.
    unsigned int atHand = file->servedByGame() ? Codec::kAtHandUnknown : sound->mCodec->framesAtHand(frames);
    if (atHand != Codec::kAtHandUnknown) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        while (atHand != Codec::kAtHandUnknown && atHand < frames && waitMs
            && std::chrono::steady_clock::now() < deadline) {
            file->sourceReady(1, 10);
            atHand = sound->mCodec->framesAtHand(frames);
        }
        if (atHand != Codec::kAtHandUnknown)
            return answer(atHand >= frames);
    }
    // The file's own bytes for the frames and a whole frame of the decoder more, where it decodes more at once
    // (its bytes per frame: from its length, else from what the refills read, else those of the decoded frames),
    // and as many again as the most one refill or one read of the decoder took: a decoder reads whole pages,
    // frames or chunks ahead of what it gives.
    frames += sound->mCodec->mDecodeFrames;
    unsigned long long need;
    const unsigned int length = sound->mLength;
    const unsigned int lengthBytes = sound->mLengthBytes;
    if (length && length != 0xFFFFFFFFu && lengthBytes && lengthBytes != 0xFFFFFFFFu)
        need = ((unsigned long long)frames * lengthBytes + length - 1) / length;
    else if (mRefillFrames)
        need = ((unsigned long long)frames * mRefillBytes + mRefillFrames - 1) / mRefillFrames;
    else {
        SoundI* ring = sound->mDecodeBuffer;
        need = (unsigned long long)frames * (unsigned int)(soundBytesPerSample(ring->mFormat) * ring->mChannels);
    }
    // Before the first refill, the largest read of the open (its decode buffer's first fill) stands for it; the
    // largest read the decoder asked for at all (a whole chunk, however little of it it needs) always counts. What
    // the file holds of its block is the reader's already; the rest comes in whole blocks (a double-buffered
    // file fills the block after the next as well).
    const unsigned int most
        = mRefilled ? mMostRefillBytes : __atomic_load_n(&sound->mCodec->mLargestRead, __ATOMIC_RELAXED);
    const unsigned int blocks = file->mBufferSize > file->mBlockSize ? 2u : 1u;
    need += (unsigned long long)most + (unsigned long long)blocks * file->mBlockSize;
    // The game's reads are never made by the refill itself: a read position the file's blocks do not hold (a
    // loop start, or where the reader caught up) has its block filled by the file thread first, and a loop's
    // seek that found its data missing waits for the fill it queued.
    const unsigned int bytes = need > 0xFFFFFFFFull ? 0xFFFFFFFFu : (unsigned int)need;
    const bool ready = !file->servedByGame() ? file->sourceReady(bytes, waitMs)
        : sound->loopSeekPending()           ? sound->loopSeekDone() || file->queuedFillEnded(waitMs)
                                             : file->filledAhead(bytes, waitMs);
    return answer(ready);
}

void ChannelStream::silenceAfterWrite(unsigned int frames, unsigned int ringLength)
{
    SoundI* ring = mSound ? mSound->mDecodeBuffer : nullptr;
    if (!ring || !ring->mData || frames <= mSilent || !ringLength)
        return;
    const unsigned int frameBytes = (unsigned int)(soundBytesPerSample(ring->mFormat) * ring->mChannels);
    unsigned int at = (mWritePosition + mSilent) % ringLength;
    unsigned int left = std::min(frames, ringLength) - mSilent;
    while (left && frameBytes) {
        const unsigned int run = std::min(left, ringLength - at);
        memset((unsigned char*)ring->mData + (size_t)at * frameBytes, 0, (size_t)run * frameBytes);
        left -= run;
        at = (at + run) % ringLength;
    }
    mSilent = std::min(frames, ringLength);
    static_cast<SampleSoftware*>(ring)->prepareLoopGuard();
}

unsigned int ChannelStream::silenceIn(unsigned int played, unsigned int ringLength) const
{
    // The frame the refills wrote as the n-th plays as the voice's (n + buffer length)-th: counted from the next
    // frame to write, these played from `first` on.
    const long long first = (long long)(int)(mConsumed - mDecoded) - (long long)ringLength;
    const long long last = first + played;
    long long silent = 0;
    // Past all that was written.
    if (last > 0)
        silent += last - std::max<long long>(first, 0);
    // Passed over for a held voice.
    const long long start = (long long)(int)(mSilenceStart - mDecoded);
    const long long end = (long long)(int)(mSilenceEnd - mDecoded);
    const long long from = std::max(first, start), to = std::min(last, end);
    if (to > from)
        silent += to - from;
    return (unsigned int)std::min<long long>(silent, played);
}

void ChannelStream::resetSilence()
{
    if (mStarving && mSound && mSound->mCodec && mSound->mCodec->mFile)
        mSound->mCodec->mFile->setFlag(ZEVO_FILE_FLAG_WAITING, false);
    mStarving = false;
    mDraining = false;
    mSilent = 0;
    mSilenceStart = mSilenceEnd = 0;
}

unsigned int ChannelStream::playedSinceLastPass(unsigned int innerPosition) const
{
    // The inner channel's position wraps at the buffer's loop.
    long long played = (long long)innerPosition - (long long)mLastInnerPosition;
    if (played < 0)
        played += mInner->mLoopLength;
    return played < 0 ? 0u : (unsigned int)played;
}

unsigned int ChannelStream::mixTick() const
{
    return mSystem && mSystem->mOutput ? __atomic_load_n(&mSystem->mOutput->mMixTick, __ATOMIC_ACQUIRE) : 0;
}

bool ChannelStream::reachesReader(unsigned int ringLength)
{
    // The voice reads the block being mixed, and those the mixer makes before a refill ends, at and after the
    // position it published: a refill that fell that far behind (the voice played round the buffer faster than the
    // stream service came) would write them as they are read. A mix run by the update reads nothing while the
    // update serves the streams, but does while the stream thread refills.
    if (!mSystem || !mSystem->mOutput || (!mSystem->mOutput->mMixerThread.isRunning() && !onStreamThread()))
        return false;
    // A voice held for its starved source reads nothing until this pass has refilled what it waits for.
    if (mStarved)
        return false;
    unsigned int innerPosition = 0;
    if (!mInner || mInner->getPosition(&innerPosition, CHANNEL_TIMEUNIT_PCM) != ZEVO_OK)
        return false;
    const unsigned int played = playedSinceLastPass(innerPosition);
    const unsigned int blockFrames = mSystem->mDSPBlockSize ? mSystem->mDSPBlockSize : 1024;
    unsigned int guard = kReaderGuardBlocks * blockFrames;
    if (guard > ringLength / 2)
        guard = ringLength / 2;
    // Frames the voice freed up to now: the next refill starts ringLength - freed frames ahead of it.
    const long long freed = (long long)(int)(mConsumed - mDecoded) + played;
    return freed > (long long)(ringLength - guard);
}

ZEVO_RESULT ChannelStream::stop()
{
    setFinished(true);
    // A refill may be waiting for the source under the update lock: its reads are cancelled before the lock is
    // taken, so that a stop never waits for a slow source. A non-blocking stream is stopped without the lock
    // from the API thread; the stream service itself holds it already.
    const bool lockUpdate = !(mMode & ZEVO_NONBLOCKING) || onStreamThread();
    if (lockUpdate) {
        SoundI* sound = mSound;
        // A blocking seek on an open thread is given up with them: it starts no read after the cancel.
        if (sound && sound->seekAway())
            __atomic_store_n(&sound->mSeekAbandoned, true, __ATOMIC_RELEASE);
        if (sound && sound->mCodec && sound->mCodec->mFile)
            sound->mCodec->mFile->cancel();
        enter(ZEVO_CRIT_STREAM_READ);
    }
    enter(ZEVO_CRIT_STREAM_STATE);
    ZEVO_RESULT result = ZEVO_OK;
    if (mInner) {
        result = mInner->stop();
        mInner->mSound = nullptr;
        mInner->mDSP = nullptr;
        mInner->mParent = nullptr;
        mInner = nullptr;
    }
    if (mSound)
        mSound->clearFlags(ZEVO_SOUND_FLAG_STREAM_PLAYING);
    ChannelReal::stop();
    leave(ZEVO_CRIT_STREAM_STATE);
    if (lockUpdate)
        leave(ZEVO_CRIT_STREAM_READ);

    enter(ZEVO_CRIT_SOUND_LIST);
    if (mSystem && mSystem->mStreamListNext == &mStreamNode)
        __atomic_store_n(&mSystem->mStreamListNext, mStreamNode.getNext(), __ATOMIC_RELEASE);
    mStreamNode.removeNode();
    leave(ZEVO_CRIT_SOUND_LIST);
    return result;
}

ZEVO_RESULT ChannelStream::setPaused(bool paused)
{
    enter(ZEVO_CRIT_STREAM_STATE);
    ZEVO_RESULT result = ChannelReal::setPaused(paused);
    if (result == ZEVO_OK && mInner && !(loadFlags() & CHANNELREAL_FLAG_SEEK_PENDING) && !mStarved)
        result = mInner->setPaused(paused);
    leave(ZEVO_CRIT_STREAM_STATE);
    return result;
}

ZEVO_RESULT ChannelStream::setVolume(float volume, bool force)
{
    if (!mInner)
        return ZEVO_ERR_INVALID_HANDLE;
    return mInner->setVolume(volume, force);
}

ZEVO_RESULT ChannelStream::setFrequency(float hz)
{
    if (!mInner)
        return ZEVO_OK;
    return mInner->setFrequency(hz);
}

ZEVO_RESULT ChannelStream::reserved14()
{
    if (!mInner)
        return ZEVO_ERR_INVALID_HANDLE;
    return mInner->reserved14();
}

ZEVO_RESULT ChannelStream::setPosition(unsigned int position, unsigned int unit)
{
    return setPositionEx(position, unit, false);
}

ZEVO_RESULT ChannelStream::setPositionEx(unsigned int position, unsigned int unit, bool synchronous)
{
    if (loadFlags() & CHANNELREAL_FLAG_STOPPED)
        return ZEVO_ERR_INVALID_HANDLE;
    SoundI* sound = mSound;
    if (!sound)
        return ZEVO_ERR_INVALID_PARAM;
    // A blocking seek still on the open thread is overtaken by this one; a non-blocking stream's reposition is not.
    if (!synchronous && sound->seekAway())
        sound->settleSeekAway();
    // A stream whose source failed (a read of its refill, or of a seek made away, which has ended by now) says so,
    // and stops once its voice played out what was decoded: a seek does not read that source again, it says the
    // stream's failure. (A failed read ahead the stream has not reached, or one a seek gave up, is read anew.)
    enter(ZEVO_CRIT_STREAM_STATE);
    const bool failed = mFailed;
    leave(ZEVO_CRIT_STREAM_STATE);
    if (failed || __atomic_load_n(&sound->mOpenState, __ATOMIC_ACQUIRE) == ZEVO_OPENSTATE_FAILED) {
        const ZEVO_RESULT failure = __atomic_load_n(&sound->mStreamError, __ATOMIC_RELAXED);
        return failure != ZEVO_OK ? failure : ZEVO_ERR_FILE_BAD;
    }
    if (__atomic_load_n(&sound->mOpenState, __ATOMIC_ACQUIRE) == ZEVO_OPENSTATE_POSITIONING && !synchronous)
        return ZEVO_ERR_NOT_READY;

    if (unit == CHANNEL_TIMEUNIT_MS) {
        position = (unsigned int)((double)position * 0.001 * (double)sound->mDefaultFrequency);
        unit = CHANNEL_TIMEUNIT_PCM;
    } else if (unit == CHANNEL_TIMEUNIT_PCMBYTES) {
        if (sound->mChannels > 0) {
            // Data without a fixed size per sample has no frame at a given byte offset.
            const int bytes = soundBytesPerSample(sound->mFormat);
            if (!bytes)
                return ZEVO_ERR_FORMAT;
            position = position / (unsigned int)bytes / (unsigned int)sound->mChannels;
        }
        unit = CHANNEL_TIMEUNIT_PCM;
    }
    if (!mParent || !mInner)
        return ZEVO_OK;

    if (wholeSoundInBuffer()) {
        if (unit != CHANNEL_TIMEUNIT_PCM && unit != CHANNEL_TIMEUNIT_PCMFRACTION) {
            // The buffer holds the decoded sound, but only the decoder knows which frame another unit names.
            // The buffer is not refilled, so the data stays ended for the stream service.
            ZEVO_CHECK_RESULT(sound->setPosition(position, unit));
            sound->setFlags(ZEVO_SOUND_FLAG_STREAM_ENDED);
            position = sound->mPosition;
        }
        enter(ZEVO_CRIT_STREAM_STATE);
        ZEVO_RESULT result = mInner->setPosition(position, CHANNEL_TIMEUNIT_PCM);
        if (result == ZEVO_OK) {
            mLastInnerPosition = position;
            mPosition = position;
            mWritePosition = 0;
            mConsumed = 0;
            mDecoded = 0;
            resetSilence();
        }
        leave(ZEVO_CRIT_STREAM_STATE);
        return result;
    }
    if (unit == CHANNEL_TIMEUNIT_PCMFRACTION) {
        enter(ZEVO_CRIT_STREAM_STATE);
        ZEVO_RESULT result = mInner->setPosition(position, CHANNEL_TIMEUNIT_PCMFRACTION);
        leave(ZEVO_CRIT_STREAM_STATE);
        return result;
    }

    const bool playingReal = (loadFlags() & CHANNELREAL_FLAG_PLAYING)
        && !(mParent->loadFlags() & CHANNELCONTROL_FLAG_EMULATED_START);
    const bool seek = unit != CHANNEL_TIMEUNIT_PCM || sound->hasFlags(ZEVO_SOUND_FLAG_STREAM_REFILLED) || playingReal
                      || (sound->mCodec && sound->mCodec->numsubsounds
                          && sound->mCodec->mCurrentSubSound != sound->mSubSoundIndex);
    if (!seek)
        return ZEVO_OK; // the decode buffer already holds the stream from its start
    if (!synchronous && (sound->mMode & ZEVO_NONBLOCKING) && sound->mAsyncRequest) {
        // A loop's seek on the open thread is given up first: the reposition queues behind it. No pass of the
        // stream service comes between the give-up and the positioning state: it would take the seek's failure,
        // or its cancelled read's, for the stream's own and fail the stream.
        enter(ZEVO_CRIT_STREAM_READ);
        sound->settleLoopSeek();
        const ZEVO_RESULT queued = queueReposition(position, unit);
        leave(ZEVO_CRIT_STREAM_READ);
        return queued;
    }
    // The public call of a blocking stream whose reads the game serves waits for them once it let go of the
    // engine's locks; the engine's own seek (a virtual voice that takes up a real one, in an update) waits for
    // nothing: the stream positions until they came.
    StreamSeekWait* waiter = StreamSeekWait::current();
    if (!synchronous && !(waiter && waiter->mArmed) && seekGoesAway()
        && __atomic_load_n(&sound->mOpenState, __ATOMIC_ACQUIRE) == ZEVO_OPENSTATE_READY)
        return handSeekAway(position, unit, waiter);

    // Seek the decoder and refill the buffer while the inner channel waits, and no game's read uses the
    // codec. A loop's seek on an open thread is given up first: the caller does not wait for its reads.
    sound->settleLoopSeek();
    bool wasPaused = false;
    std::unique_lock<std::recursive_mutex> codec(sound->streamCodecOwner()->mStreamCodecLock, std::defer_lock);
    if (!synchronous) {
        codec.lock();
        enter(ZEVO_CRIT_STREAM_READ);
        ZEVO_RESULT result = mInner->getPaused(&wasPaused);
        if (result != ZEVO_OK) {
            leave(ZEVO_CRIT_STREAM_READ);
            return ZEVO_TRACE(result);
        }
        mInner->setPaused(true);
        // A block the mixer thread has begun may still read the decode buffer: the refill waits for its end,
        // and the blocks after it find the inner channel paused.
        ZEVO_RESULT waited = mSystem->letMixerGoOfStoppedVoices();
        if (waited != ZEVO_OK) {
            mInner->setPaused(wasPaused);
            leave(ZEVO_CRIT_STREAM_READ);
            return ZEVO_TRACE(waited);
        }
    }
    ZEVO_RESULT result = sound->setPosition(position, unit);
    if (result == ZEVO_OK) {
        enter(ZEVO_CRIT_STREAM_STATE);
        result = mInner->setPosition(0, CHANNEL_TIMEUNIT_PCM);
        mLastInnerPosition = 0;
        mWritePosition = 0;
        mConsumed = 0;
        mDecoded = 0;
        resetSilence();
        // The frame the decoder landed on (the position itself for a position in frames).
        mPosition = sound->mPosition;
        leave(ZEVO_CRIT_STREAM_STATE);
        if (result == ZEVO_OK)
            result = sound->flush();
    }
    if (!synchronous) {
        if (mInner)
            mInner->setPaused(wasPaused);
        leave(ZEVO_CRIT_STREAM_READ);
    }
    return result;
}

ZEVO_RESULT ChannelStream::holdVoiceForSeek()
{
    setFlagBits(CHANNELREAL_FLAG_SEEK_PENDING);
    mInner->setPaused(true);
    // A block the mixer thread has begun may still read the decode buffer: the seek rewrites it once that block
    // ended, and the blocks after it find the inner channel paused. The mixer thread takes no stream lock.
    const ZEVO_RESULT waited = mSystem->letMixerGoOfStoppedVoices();
    if (waited != ZEVO_OK) {
        clearFlagBits(CHANNELREAL_FLAG_SEEK_PENDING);
        mInner->setPaused((loadFlags() & CHANNELREAL_FLAG_PAUSED) != 0);
    }
    return waited;
}

ZEVO_RESULT ChannelStream::queueReposition(unsigned int position, unsigned int unit)
{
    SoundI* sound = mSound;
    AsyncOpenRequest* request = sound->mAsyncRequest;
    AsyncThread* thread = nullptr;
    ZEVO_CHECK_RESULT(
        AsyncThread::get(mSystem, request->mHasExInfo ? request->mExInfo.asyncthreadindex : 0, &thread));
    enter(ZEVO_CRIT_STREAM_STATE);
    if ((loadFlags() & CHANNELREAL_FLAG_SEEK_PENDING) || !mInner) {
        const bool pending = (loadFlags() & CHANNELREAL_FLAG_SEEK_PENDING) != 0;
        leave(ZEVO_CRIT_STREAM_STATE);
        return pending ? ZEVO_ERR_NOT_READY : ZEVO_ERR_INVALID_HANDLE;
    }
    const ZEVO_RESULT waited = holdVoiceForSeek();
    if (waited != ZEVO_OK) {
        leave(ZEVO_CRIT_STREAM_STATE);
        return ZEVO_TRACE(waited);
    }
    request->mPosition = position;
    request->mPositionUnit = unit;
    sound->clearFlags(ZEVO_SOUND_FLAG_STREAM_SEEK_FOUND);
    __atomic_exchange_n(&sound->mOpenState, (int)ZEVO_OPENSTATE_POSITIONING, __ATOMIC_ACQ_REL);
    if (SoundI* parent = sound->mSubSoundParent)
        __atomic_exchange_n(&parent->mOpenState, (int)ZEVO_OPENSTATE_POSITIONING, __ATOMIC_ACQ_REL);
    leave(ZEVO_CRIT_STREAM_STATE);
    ZEVO_RESULT result = thread->enqueue(request, sound);
    if (result != ZEVO_OK) {
        clearPendingReposition();
        __atomic_exchange_n(&sound->mOpenState, (int)ZEVO_OPENSTATE_READY, __ATOMIC_ACQ_REL);
        return ZEVO_TRACE(result);
    }
    return ZEVO_OK;
}

bool ChannelStream::seekGoesAway() const
{
    // Only the game's reads are waited for away from the call: a disk or network source is read in place. (A PCM
    // set-position callback is told of the seek on the open thread, as a non-blocking stream's is.)
    const SoundI* sound = mSound;
    return sound && sound->mIsStream && sound->mCodec && sound->mCodec->mFile && sound->mCodec->mFile->servedByGame()
        && sound->mDecodeBuffer;
}

ZEVO_RESULT ChannelStream::handSeekAway(unsigned int position, unsigned int unit, StreamSeekWait* waiter)
{
    SoundI* sound = mSound;
    if (!sound->mSeekRequest) {
        ZEVO_CHECK_RESULT(AsyncOpenRequest::create(nullptr, false, nullptr, &sound->mSeekRequest));
        sound->mSeekRequest->mSeekAway = true;
    }
    AsyncThread* thread = nullptr;
    ZEVO_CHECK_RESULT(AsyncThread::get(mSystem, 0, &thread));
    // No refill runs while the stream service is kept out: once the stream is positioning, the service leaves it
    // alone, and the open thread seeks it and refills its buffer while its voice waits paused, as a non-blocking
    // stream's reposition is made. A loop's seek on an open thread is given up first (the codec is the caller's),
    // the service kept out already: it would take the seek's failure, or its cancelled read's, for the stream's.
    enter(ZEVO_CRIT_STREAM_READ);
    sound->settleLoopSeek();
    enter(ZEVO_CRIT_STREAM_STATE);
    if (!mInner) {
        leave(ZEVO_CRIT_STREAM_STATE);
        leave(ZEVO_CRIT_STREAM_READ);
        return ZEVO_ERR_INVALID_HANDLE;
    }
    const ZEVO_RESULT waited = holdVoiceForSeek();
    if (waited != ZEVO_OK) {
        leave(ZEVO_CRIT_STREAM_STATE);
        leave(ZEVO_CRIT_STREAM_READ);
        return ZEVO_TRACE(waited);
    }
    AsyncOpenRequest* request = sound->mSeekRequest;
    request->mPosition = position;
    request->mPositionUnit = unit;
    request->mResult = ZEVO_OK;
    __atomic_store_n(&sound->mSeekAbandoned, false, __ATOMIC_RELEASE);
    // Away before positioning: a release that finds the stream positioning gives the seek up.
    soundWaits().change([&] {
        if (waiter) {
            waiter->mSound = sound;
            waiter->mDone = false;
            waiter->mArmed = true;
        }
        sound->mSeekWaiter = waiter;
        __atomic_store_n(&sound->mSeekAway, true, __ATOMIC_RELEASE);
    });
    // A sub-sound's bank, whose codec the seek takes, positions with it.
    SoundI* parent = sound->mSubSoundParent;
    __atomic_exchange_n(&sound->mOpenState, (int)ZEVO_OPENSTATE_POSITIONING, __ATOMIC_ACQ_REL);
    if (parent)
        __atomic_exchange_n(&parent->mOpenState, (int)ZEVO_OPENSTATE_POSITIONING, __ATOMIC_ACQ_REL);
    leave(ZEVO_CRIT_STREAM_STATE);
    leave(ZEVO_CRIT_STREAM_READ);
    ZEVO_RESULT result = thread->enqueue(request, sound);
    if (result != ZEVO_OK) {
        soundWaits().change([&] {
            sound->mSeekWaiter = nullptr;
            if (waiter) {
                waiter->mSound = nullptr;
                waiter->mArmed = false;
            }
            __atomic_store_n(&sound->mSeekAway, false, __ATOMIC_RELEASE);
        });
        __atomic_exchange_n(&sound->mOpenState, (int)ZEVO_OPENSTATE_READY, __ATOMIC_ACQ_REL);
        if (parent)
            __atomic_exchange_n(&parent->mOpenState, (int)ZEVO_OPENSTATE_READY, __ATOMIC_ACQ_REL);
        clearPendingReposition();
        return ZEVO_TRACE(result);
    }
    return ZEVO_OK;
}

SoundI* ChannelStream::soundToReposition()
{
    // A stop on the API thread lets the sound go under the state lock.
    enter(ZEVO_CRIT_STREAM_STATE);
    SoundI* sound = mSound;
    const bool gone = (loadFlags() & CHANNELREAL_FLAG_STOPPED) || !mInner || !sound;
    leave(ZEVO_CRIT_STREAM_STATE);
    if (!gone)
        return sound;
    clearPendingReposition();
    return nullptr;
}

ZEVO_RESULT ChannelStream::repositionPending(unsigned int position, unsigned int unit)
{
    SoundI* sound = soundToReposition();
    if (!sound)
        return ZEVO_ERR_INVALID_HANDLE;
    // The stream service leaves a repositioning stream alone: the decoder and the buffer are this thread's. (A
    // refill the service began before the reposition was queued ended before the pass that found it.) What the
    // buffer holds belongs to the old position: the voice hears silence if the refill fails.
    if (SoundI* ring = sound->mDecodeBuffer) {
        const unsigned int frameBytes = (unsigned int)(soundBytesPerSample(ring->mFormat) * ring->mChannels);
        if (ring->mData && frameBytes)
            memset(ring->mData, 0, (size_t)ring->mLength * frameBytes);
        static_cast<SampleSoftware*>(ring)->prepareLoopGuard();
    }
    // A refill's read ahead of the old position is not waited for.
    if (File* file = sound->mCodec ? sound->mCodec->mFile : nullptr)
        file->dropReadAhead();
    ZEVO_RESULT result = sound->setPosition(position, unit);
    // The frame the decoder landed on (the position itself for a position in frames).
    const unsigned int landed = sound->mPosition;
    if (result == ZEVO_OK)
        result = sound->flush();
    enter(ZEVO_CRIT_STREAM_STATE);
    if (result == ZEVO_OK && mInner) {
        result = mInner->setPosition(0, CHANNEL_TIMEUNIT_PCM);
        mLastInnerPosition = 0;
        mWritePosition = 0;
        mConsumed = 0;
        mDecoded = 0;
        resetSilence();
        mPosition = landed;
    }
    // The voice stays held until the stream is ready again (resumeAfterReposition): the stream service leaves a
    // positioning stream alone, and a voice let go before then would play past what the refill wrote.
    leave(ZEVO_CRIT_STREAM_STATE);
    return result;
}

ZEVO_RESULT ChannelStream::repositionAway(
    unsigned int position, unsigned int unit, const bool* abandoned, bool* failsStream)
{
    *failsStream = false;
    SoundI* sound = soundToReposition();
    if (!sound)
        return ZEVO_ERR_INVALID_HANDLE;
    // The stream service leaves the positioning stream alone: the decoder and the buffer are this thread's. A
    // refill's read ahead of the old position is not waited for.
    File* file = sound->mCodec ? sound->mCodec->mFile : nullptr;
    if (file)
        file->dropReadAhead();
    ZEVO_RESULT result = sound->setPosition(position, unit);
    const unsigned int landed = sound->mPosition;
    const bool refused = result != ZEVO_OK && !(file && file->sourceFailure() != ZEVO_OK);
    SoundI* ring = sound->mDecodeBuffer;
    if (!refused && ring) {
        // What the buffer holds belongs to the old position: the voice hears silence if the refill fails.
        const unsigned int frameBytes = (unsigned int)(soundBytesPerSample(ring->mFormat) * ring->mChannels);
        if (ring->mData && frameBytes)
            memset(ring->mData, 0, (size_t)ring->mLength * frameBytes);
        static_cast<SampleSoftware*>(ring)->prepareLoopGuard();
    }
    if (result == ZEVO_OK)
        result = sound->flush();
    enter(ZEVO_CRIT_STREAM_STATE);
    // A stop meanwhile cancelled the reads: the seek failed for that alone. (The stop marks the stream finished
    // before it cancels them.)
    const bool stopped = (loadFlags() & CHANNELREAL_FLAG_STOPPED) || !mInner || isFinished();
    const bool fails
        = result != ZEVO_OK && !refused && !stopped && !__atomic_load_n(abandoned, __ATOMIC_ACQUIRE);
    if (!refused && mInner) {
        const ZEVO_RESULT restarted = mInner->setPosition(0, CHANNEL_TIMEUNIT_PCM);
        if (result == ZEVO_OK)
            result = restarted;
        mLastInnerPosition = 0;
        mWritePosition = 0;
        mConsumed = 0;
        mDecoded = 0;
        resetSilence();
        if (result == ZEVO_OK)
            mPosition = landed;
        if (fails && ring) {
            // Nothing decoded is left to play: the stream service stops the voice at its next pass.
            mConsumed = ring->mLength;
            mFailed = true;
        }
    }
    *failsStream = fails;
    // The voice stays held until the stream's state says how the seek ended (resumeAfterReposition).
    leave(ZEVO_CRIT_STREAM_STATE);
    if (stopped && result != ZEVO_OK) {
        // The next play reads those bytes anew. The stop's cancel also ended a fill the seek queued ahead of it:
        // its failure goes with it, and the stream's state does not take it for the source's.
        if (file)
            file->dropReadAhead();
        result = ZEVO_ERR_INVALID_HANDLE;
    }
    return result;
}

void ChannelStream::resumeAfterReposition()
{
    enter(ZEVO_CRIT_STREAM_STATE);
    if (loadFlags() & CHANNELREAL_FLAG_SEEK_PENDING) {
        clearFlagBits(CHANNELREAL_FLAG_SEEK_PENDING);
        if (mInner)
            mInner->setPaused((loadFlags() & CHANNELREAL_FLAG_PAUSED) != 0);
    }
    leave(ZEVO_CRIT_STREAM_STATE);
}

void ChannelStream::clearPendingReposition()
{
    enter(ZEVO_CRIT_STREAM_STATE);
    clearFlagBits(CHANNELREAL_FLAG_SEEK_PENDING);
    if (mInner)
        mInner->setPaused((loadFlags() & CHANNELREAL_FLAG_PAUSED) != 0);
    leave(ZEVO_CRIT_STREAM_STATE);
}

bool ChannelStream::repositionPending() const
{
    const_cast<ChannelStream*>(this)->enter(ZEVO_CRIT_STREAM_STATE);
    const bool pending = (loadFlags() & CHANNELREAL_FLAG_SEEK_PENDING) != 0;
    const_cast<ChannelStream*>(this)->leave(ZEVO_CRIT_STREAM_STATE);
    return pending;
}

ZEVO_RESULT ChannelStream::getPosition(unsigned int* position, unsigned int unit)
{
    if (!position || !mSound)
        return ZEVO_ERR_INVALID_PARAM;
    unit &= ~(unsigned int)CHANNEL_TIMEUNIT_BUFFERED;
    // The stream service advances the position under the state lock.
    enter(ZEVO_CRIT_STREAM_STATE);
    unsigned int p = mPosition;
    // While a reposition waits, the position is where it goes.
    AsyncOpenRequest* request = mSound->seekAway() ? mSound->mSeekRequest : mSound->mAsyncRequest;
    if ((loadFlags() & CHANNELREAL_FLAG_SEEK_PENDING) && request
        && request->mPositionUnit == CHANNEL_TIMEUNIT_PCM)
        p = request->mPosition;
    leave(ZEVO_CRIT_STREAM_STATE);
    switch (unit) {
    case CHANNEL_TIMEUNIT_PCMFRACTION:
        if (!mInner) {
            *position = 0;
            return ZEVO_OK;
        }
        return mInner->getPosition(position, CHANNEL_TIMEUNIT_PCMFRACTION);
    case CHANNEL_TIMEUNIT_PCM:
        *position = p;
        return ZEVO_OK;
    case CHANNEL_TIMEUNIT_MS:
        *position = mSound->mDefaultFrequency > 0
                        ? (unsigned int)((double)p / (double)mSound->mDefaultFrequency * 1000.0)
                        : 0;
        return ZEVO_OK;
    case CHANNEL_TIMEUNIT_PCMBYTES: {
        const int bytes = soundBytesPerSample(mSound->mFormat);
        *position = p * (unsigned int)(bytes ? bytes : 1) * (unsigned int)(mSound->mChannels > 0 ? mSound->mChannels : 0);
        return ZEVO_OK;
    }
    default:
        return mSound->getCodecPosition(position, unit);
    }
}

ZEVO_RESULT ChannelStream::setLoopPoints(unsigned int start, unsigned int length)
{
    if (ChannelReal::setLoopPoints(start, length) == ZEVO_OK && mSound)
        mSound->setLoopPoints(start, start + length - 1);
    return ZEVO_OK;
}

ZEVO_RESULT ChannelStream::setLoopCount(int count)
{
    if (!mInner)
        return ZEVO_ERR_INVALID_HANDLE;
    ZEVO_CHECK_RESULT(ChannelReal::setLoopCount(count));
    if (mSound)
        ZEVO_CHECK_RESULT(mSound->setLoopCount(count));
    if (wholeSoundInBuffer())
        ZEVO_CHECK_RESULT(mInner->setLoopCount(count));
    return ZEVO_OK;
}

ZEVO_RESULT ChannelStream::setLowPassGain(float gain)
{
    if (!mInner)
        return ZEVO_ERR_INVALID_HANDLE;
    return mInner->setLowPassGain(gain);
}

ZEVO_RESULT ChannelStream::setReverbProperties(int instance, float wet)
{
    if (!mInner)
        return ZEVO_ERR_INVALID_HANDLE;
    return mInner->setReverbProperties(instance, wet);
}

ZEVO_RESULT ChannelStream::isPlaying(bool* playing)
{
    if (!playing)
        return ZEVO_ERR_INVALID_PARAM;
    *playing = !isFinished();
    return ZEVO_OK;
}

ZEVO_RESULT ChannelStream::setMode(unsigned int mode)
{
    ZEVO_CHECK_RESULT(ChannelReal::setMode(mode));
    // The stream's decoder follows the sound's mode: a stream that loops again has not ended.
    if (mSound)
        ZEVO_CHECK_RESULT(mSound->setMode(mode));
    if (!mInner)
        return ZEVO_OK;
    return mInner->setMode(wholeSoundInBuffer() ? mode : (mode & ~kLoopBits));
}

} // namespace Zevo
