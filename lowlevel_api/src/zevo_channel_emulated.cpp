#include "zevo_channel_emulated.h"

#include "zevo_channeli.h"
#include "zevo_debug.h"
#include "zevo_dspi.h"
#include "zevo_sound.h"

namespace Zevo {

ChannelEmulated::ChannelEmulated() = default;

ChannelEmulated::~ChannelEmulated() = default;

ZEVO_RESULT ChannelEmulated::init(int index, SystemI* system, Output* output)
{
    ZEVO_CHECK_RESULT(ChannelReal::init(index, system, output));
    mMinFrequency = -mMaxFrequency;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelEmulated::isVirtual(bool* isVirtual)
{
    if (!isVirtual)
        return ZEVO_ERR_INVALID_PARAM;
    *isVirtual = true;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelEmulated::start()
{
    mPausedAtUpdate = false;
    return ChannelReal::start();
}

ZEVO_RESULT ChannelEmulated::stop()
{
    mPausedAtUpdate = false;
    // A stream's own stream channel is marked finished by the stream layer when it sees this channel stop.
    return ChannelReal::stop();
}

ZEVO_RESULT ChannelEmulated::update(int elapsedMs)
{
    const unsigned int flags = loadFlags();
    if (!(flags & CHANNELREAL_FLAG_PLAYING))
        return ZEVO_OK;
    if (flags & CHANNELREAL_FLAG_PAUSED) {
        mPausedAtUpdate = true;
        return ZEVO_OK;
    }
    // A voice resumed since the last update plays from where it paused: a real one is not mixed before the
    // next block either.
    if (mPausedAtUpdate) {
        mPausedAtUpdate = false;
        return ZEVO_OK;
    }
    ChannelI* voice = mParent;
    if (voice && (voice->mFlags & CHANNELCONTROL_FLAG_EMULATED_START)
        && !(voice->mFlags & CHANNELCONTROL_FLAG_FORCED_VIRTUAL))
        return ZEVO_OK;
    if (mMode & CHANNEL_MODE_VIRTUAL_PLAYFROMSTART)
        return ZEVO_OK;

    float frequency = 0.0f;
    float pitch = 1.0f;
    float level = 1.0f;
    float doppler = 1.0f;
    float groupPitch = 1.0f;
    if (voice) {
        unsigned long long delayStart = 0, delayEnd = 0;
        bool stopVoices = false;
        ZEVO_CHECK_RESULT(voice->getDelay(&delayStart, &delayEnd, &stopVoices));
        DSPI* head = voice->mDSPHead;
        unsigned long long now = head ? head->dspClock() : 0;
        // The head of a voice that went virtual before it was ever mixed keeps the clock it started with; the
        // delay counts in the clock of its group, which the mixer moves on.
        const DSPI* groupHead = voice->mParent ? voice->mParent->mDSPHead : nullptr;
        if (groupHead && groupHead->dspClock() > now)
            now = groupHead->dspClock();
        if (now < delayStart)
            return ZEVO_OK;
        if (delayEnd && now >= delayEnd) {
            if (stopVoices)
                clearFlagBits(CHANNELREAL_FLAG_PLAYING);
            return ZEVO_OK;
        }
        if (head && head->loadEnded()) {
            clearFlagBits(CHANNELREAL_FLAG_PLAYING);
            return ZEVO_OK;
        }
        frequency = voice->mFrequency;
        pitch = voice->mPitch;
        level = voice->m3DLevel;
        doppler = voice->mDopplerFactor;
        if (voice->mParent)
            groupPitch = voice->mParent->mCombinedPitch;
    }

    const float rate = (level * doppler + (1.0f - level)) * frequency * pitch * groupPitch;
    long long frames = (long long)elapsedMs * (long long)(int)rate / 1000;
    if (mDirection == 1)
        frames = -frames;
    const long long moved = (long long)mPosition + frames;
    mPosition = moved < 1 ? 0 : (unsigned int)moved;

    if (!mSound)
        return ZEVO_OK;

    const bool loopNormal = (mMode & CHANNEL_MODE_LOOP_NORMAL) != 0;
    const bool loopBidi = (mMode & CHANNEL_MODE_LOOP_BIDI) != 0;
    if (loopNormal || (loopBidi && mLoopCount.get() != 0)) {
        const float f = frequency;
        for (;;) {
            bool atEnd = false;
            if (f > 0.0f)
                atEnd = mPosition >= mLoopStart + mLoopLength;
            else if (f < 0.0f)
                atEnd = mPosition <= mLoopStart;
            if (!atEnd)
                return ZEVO_OK;
            const int loopsLeft = mLoopCount.get();
            if (loopsLeft == 0) {
                clearFlagBits(CHANNELREAL_FLAG_PLAYING);
                mPosition = (mDirection == 1 || f <= 0.0f) ? mLoopStart : mLoopStart + mLoopLength;
                return ZEVO_OK;
            }
            if (loopNormal) {
                if (f > 0.0f)
                    mPosition -= mLoopLength;
                else
                    mPosition += mLoopLength;
            } else {
                mDirection = mDirection ? 0 : 1;
                mPosition = (unsigned int)((long long)mPosition - frames);
            }
            mLoopCount.take(loopsLeft, 1);
            // A zero-length loop would never leave the test.
            if (mLoopLength == 0 && loopNormal)
                return ZEVO_OK;
        }
    }

    if (mPosition < mLength)
        return ZEVO_OK;
    clearFlagBits(CHANNELREAL_FLAG_PLAYING);
    mPosition = mLength;
    return ZEVO_OK;
}

} // namespace Zevo
