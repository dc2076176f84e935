#include "zevo_channel_real.h"

#include "zevo_channelcontroli.h"
#include "zevo_channeli.h"
#include "zevo_channelpool.h"
#include "zevo_debug.h"
#include "zevo_sound.h"

namespace Zevo {

namespace {

// Bytes per sample when converting a byte position to frames (PCM24 handled by the caller).
unsigned int bytesPerSampleForSeek(int format)
{
    switch (format) {
    case 1:
        return 1;
    case 2:
        return 2;
    case 4:
    case 5:
        return 4;
    default:
        return 0;
    }
}

// Bytes per sample when reporting a position in bytes.
unsigned int bytesPerSampleForReport(int format)
{
    switch (format) {
    case 2:
        return 2;
    case 3:
        return 3;
    case 4:
    case 5:
        return 4;
    default:
        return 1;
    }
}

} // namespace

ChannelReal::ChannelReal()
    : mSystem(nullptr), mPool(nullptr), mParent(nullptr), mOutput(nullptr), mSound(nullptr), mDSP(nullptr), mMode(0),
      mFlags(0), mIndex(0), mPosition(0), mDirection(0), mLoopCount(-1), mLoopStart(0), mLoopLength(0), mLength(0),
      mMaxFrequency(1000000.0f), mMinFrequency(100.0f)
{
}

ChannelReal::~ChannelReal() = default;

bool ChannelReal::isStream() const { return false; }

ZEVO_RESULT ChannelReal::init(int index, SystemI* system, Output* output)
{
    mIndex = index;
    mSystem = system;
    mOutput = output;
    mLoopCount.set(-1);
    mSound = nullptr;
    mDSP = nullptr;
    mMode = 0;
    storeFlags(0);
    mPosition = 0;
    mDirection = 0;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelReal::close()
{
    ZEVO_CHECK_RESULT(stop());
    return ZEVO_OK;
}

ZEVO_RESULT ChannelReal::alloc(DSPI*)
{
    if (mPool)
        mPool->mChannelsUsed++;
    mPosition = 0;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelReal::alloc()
{
    if (mPool)
        mPool->mChannelsUsed++;
    mPosition = 0;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelReal::start()
{
    changeFlagBits(CHANNELREAL_FLAG_ALLOCATED | CHANNELREAL_FLAG_STOPPED, CHANNELREAL_FLAG_PLAYING);
    return ZEVO_OK;
}

ZEVO_RESULT ChannelReal::update(int) { return ZEVO_OK; }

ZEVO_RESULT ChannelReal::updateStream() { return ZEVO_OK; }

ZEVO_RESULT ChannelReal::stop()
{
    if (mPool)
        mPool->mChannelsUsed--;
    const unsigned int running = CHANNELREAL_FLAG_ALLOCATED | CHANNELREAL_FLAG_PAUSED | CHANNELREAL_FLAG_PLAYING
        | CHANNELREAL_FLAG_IN_USE;
    changeFlagBits(running, CHANNELREAL_FLAG_STOPPED);
    return onStop();
}

ZEVO_RESULT ChannelReal::setPaused(bool paused)
{
    if (paused)
        setFlagBits(CHANNELREAL_FLAG_PAUSED);
    else
        clearFlagBits(CHANNELREAL_FLAG_PAUSED);
    return ZEVO_OK;
}

ZEVO_RESULT ChannelReal::getPaused(bool* paused)
{
    if (!paused)
        return ZEVO_ERR_INVALID_PARAM;
    *paused = (loadFlags() & CHANNELREAL_FLAG_PAUSED) != 0;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelReal::setVolume(float, bool) { return ZEVO_OK; }

ZEVO_RESULT ChannelReal::setFrequency(float) { return ZEVO_OK; }

ZEVO_RESULT ChannelReal::reserved14() { return ZEVO_OK; }

ZEVO_RESULT ChannelReal::setPosition(unsigned int position, unsigned int unit)
{
    if (unit != CHANNEL_TIMEUNIT_MS && unit != CHANNEL_TIMEUNIT_PCM && unit != CHANNEL_TIMEUNIT_PCMBYTES)
        return ZEVO_ERR_FORMAT;
    if (!mSound)
        return ZEVO_OK;
    const unsigned int length = mSound->mLength;
    unsigned int frames = position;
    if (unit == CHANNEL_TIMEUNIT_PCMBYTES) {
        if (mSound->mFormat == 3) {
            frames = (unsigned int)((unsigned long long)frames * 8 / 24);
        } else {
            const unsigned int bytes = bytesPerSampleForSeek(mSound->mFormat);
            if (bytes)
                frames /= bytes;
        }
        frames = mSound->mChannels > 0 ? frames / (unsigned int)mSound->mChannels : 0;
    } else if (unit == CHANNEL_TIMEUNIT_MS) {
        frames = (unsigned int)((float)position * 0.001f * (float)mSound->mDefaultFrequency);
    }
    mPosition = frames < length ? frames : length;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelReal::setPositionEx(unsigned int position, unsigned int unit, bool)
{
    return setPosition(position, unit);
}

ZEVO_RESULT ChannelReal::getPosition(unsigned int* position, unsigned int unit)
{
    if (!position)
        return ZEVO_ERR_INVALID_PARAM;
    unit &= ~(unsigned int)CHANNEL_TIMEUNIT_BUFFERED;
    if (!mSound && !mDSP)
        return ZEVO_ERR_INVALID_PARAM;
    if (!mSound) {
        *position = 0;
        return ZEVO_OK;
    }
    switch (unit) {
    case CHANNEL_TIMEUNIT_PCM:
        *position = mPosition;
        return ZEVO_OK;
    case CHANNEL_TIMEUNIT_PCMBYTES:
        *position = mPosition * (unsigned int)(mSound->mChannels > 0 ? mSound->mChannels : 0)
                    * bytesPerSampleForReport(mSound->mFormat);
        return ZEVO_OK;
    case CHANNEL_TIMEUNIT_MS:
        *position = mSound->mDefaultFrequency > 0
                        ? (unsigned int)((float)mPosition / (float)mSound->mDefaultFrequency * 1000.0f)
                        : 0;
        return ZEVO_OK;
    default:
        return ZEVO_ERR_FORMAT;
    }
}

ZEVO_RESULT ChannelReal::setLoopPoints(unsigned int start, unsigned int length)
{
    if (!mSound)
        return ZEVO_ERR_INVALID_PARAM;
    const unsigned long long soundLength = mSound->mLength;
    if (start >= soundLength || (unsigned long long)start + length > soundLength)
        return ZEVO_ERR_INVALID_PARAM;
    // A mixer playing the channel reads the loop while it runs.
    __atomic_store_n(&mLoopStart, start, __ATOMIC_RELAXED);
    __atomic_store_n(&mLoopLength, length, __ATOMIC_RELAXED);
    return ZEVO_OK;
}

ZEVO_RESULT ChannelReal::setLoopCount(int count)
{
    mLoopCount.set(count);
    return ZEVO_OK;
}

ZEVO_RESULT ChannelReal::getLoopCount(int* count)
{
    if (!count)
        return ZEVO_ERR_INVALID_PARAM;
    *count = mLoopCount.get();
    return ZEVO_OK;
}

ZEVO_RESULT ChannelReal::setLowPassGain(float) { return ZEVO_OK; }

ZEVO_RESULT ChannelReal::setReverbProperties(int, float) { return ZEVO_OK; }

ZEVO_RESULT ChannelReal::isPlaying(bool* playing)
{
    if (!playing)
        return ZEVO_ERR_INVALID_PARAM;
    *playing = (loadFlags() & (CHANNELREAL_FLAG_PLAYING | CHANNELREAL_FLAG_ALLOCATED)) != 0;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelReal::isVirtual(bool* isVirtual)
{
    if (!isVirtual)
        return ZEVO_ERR_INVALID_PARAM;
    *isVirtual = false;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelReal::setMode(unsigned int mode)
{
    // Worked out whole, then stored once: a mixer playing the channel reads the loop bits while it runs.
    unsigned int merged = mergeChannelModeBits(mMode, mode);
    if (mode & CHANNEL_MODE_2D) {
        if (mParent) {
            merged |= CHANNEL_MODE_2D;
            merged &= ~(unsigned int)CHANNEL_MODE_3D;
            mParent->mDistanceGain = 1.0f;
            mParent->mGeometryOcclusion[0] = 0.0f;
            mParent->mConeGain = 1.0f;
            mParent->mDopplerFactor = 1.0f;
        }
    } else if (mode & CHANNEL_MODE_3D) {
        merged |= CHANNEL_MODE_3D;
        merged &= ~(unsigned int)CHANNEL_MODE_2D;
    }
    __atomic_store_n(&mMode, merged, __ATOMIC_RELAXED);
    return ZEVO_OK;
}

ZEVO_RESULT ChannelReal::onStop() { return ZEVO_OK; }

} // namespace Zevo
