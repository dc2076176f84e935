// Real channels: the object a voice plays through, with the position, loop and frequency state that all
// kinds share. The emulated kind only advances in time; audible kinds feed the DSP graph.
#pragma once

#include "zevo_common.h"
#include "zevo_loopcount.h"

#include <atomic>

namespace Zevo {

class ChannelI;
class ChannelPool;
class DSPI;
class Output;
class SoundI;
class SystemI;

/// State bits of a real channel.
enum
{
    CHANNELREAL_FLAG_ALLOCATED = 0x10,
    CHANNELREAL_FLAG_PAUSED = 0x20,
    CHANNELREAL_FLAG_PLAYING = 0x40,
    CHANNELREAL_FLAG_STOPPED = 0x80,
    CHANNELREAL_FLAG_IN_USE = 0x100,
    CHANNELREAL_FLAG_RESERVED = 0x1000,
    CHANNELREAL_FLAG_SEEK_PENDING = 0x4000,
    CHANNELREAL_FLAG_SAVED_STATE = 0x8000,
    CHANNELREAL_FLAG_IN_MIXER = 0x10000
};

/// Time units of positions.
enum
{
    CHANNEL_TIMEUNIT_MS = 1,
    CHANNEL_TIMEUNIT_PCM = 2,
    CHANNEL_TIMEUNIT_PCMBYTES = 4,
    CHANNEL_TIMEUNIT_RAWBYTES = 8,
    CHANNEL_TIMEUNIT_PCMFRACTION = 16,
    CHANNEL_TIMEUNIT_BUFFERED = 0x10000000
};

class ChannelReal
{
public:
    ChannelReal();

    virtual bool isStream() const;
    virtual ~ChannelReal();
    virtual ZEVO_RESULT init(int index, SystemI* system, Output* output);
    virtual ZEVO_RESULT close();
    virtual ZEVO_RESULT alloc(DSPI* unit);
    virtual ZEVO_RESULT alloc();
    virtual ZEVO_RESULT start();
    virtual ZEVO_RESULT update(int elapsedMs);
    virtual ZEVO_RESULT updateStream();
    virtual ZEVO_RESULT stop();
    virtual ZEVO_RESULT setPaused(bool paused);
    virtual ZEVO_RESULT getPaused(bool* paused);
    virtual ZEVO_RESULT setVolume(float volume, bool force);
    virtual ZEVO_RESULT setFrequency(float hz);
    virtual ZEVO_RESULT reserved14();
    virtual ZEVO_RESULT setPosition(unsigned int position, unsigned int unit);
    virtual ZEVO_RESULT setPositionEx(unsigned int position, unsigned int unit, bool synchronous);
    virtual ZEVO_RESULT getPosition(unsigned int* position, unsigned int unit);
    virtual ZEVO_RESULT setLoopPoints(unsigned int start, unsigned int length);
    virtual ZEVO_RESULT setLoopCount(int count);
    virtual ZEVO_RESULT getLoopCount(int* count);
    virtual ZEVO_RESULT setLowPassGain(float gain);
    virtual ZEVO_RESULT setReverbProperties(int instance, float wet);
    virtual ZEVO_RESULT isPlaying(bool* playing);
    virtual ZEVO_RESULT isVirtual(bool* isVirtual);
    virtual ZEVO_RESULT setMode(unsigned int mode);
    virtual ZEVO_RESULT onStop();

    /// The state bits. Threads other than the API thread change them too: the open thread ends a stream's
    /// reposition, the stream service marks a stream's inner channel ended, while the API thread may move the
    /// channel's voice. Each change is one atomic operation, so that no thread's bits are lost to another's.
    unsigned int loadFlags() const { return mFlags.load(std::memory_order_acquire); }
    void setFlagBits(unsigned int bits) { mFlags.fetch_or(bits, std::memory_order_acq_rel); }
    void clearFlagBits(unsigned int bits) { mFlags.fetch_and(~bits, std::memory_order_acq_rel); }
    /// Clears `clear` and sets `set` in one step: no thread sees the word between the two.
    void changeFlagBits(unsigned int clear, unsigned int set)
    {
        unsigned int flags = mFlags.load(std::memory_order_relaxed);
        while (!mFlags.compare_exchange_weak(
            flags, (flags & ~clear) | set, std::memory_order_acq_rel, std::memory_order_relaxed)) { }
    }
    void storeFlags(unsigned int flags) { mFlags.store(flags, std::memory_order_release); }

    SystemI* mSystem;
    ChannelPool* mPool;
    ChannelI* mParent;
    Output* mOutput;
    SoundI* mSound;
    DSPI* mDSP;
    unsigned int mMode;

private:
    std::atomic<unsigned int> mFlags;

public:
    int mIndex;
    unsigned int mPosition;
    int mDirection;
    /// Loops left. The mixer (a sample's wave-table unit) or the stream service counts it down while the API
    /// thread sets it.
    LoopCount mLoopCount;
    unsigned int mLoopStart;
    unsigned int mLoopLength;
    unsigned int mLength;
    float mMaxFrequency;
    float mMinFrequency;
};

} // namespace Zevo
