// Wave-table unit: plays a sample held in memory as PCM in place, at a 32.32 position advanced by the
// channel's frequency, with normal and ping-pong loops and a loop count.
#pragma once

#include "zevo_dspi.h"

namespace Zevo {

class ChannelReal;
class SoundI;

class DSPWaveTable : public DSPI
{
public:
    DSPWaveTable();

    static const DSPClassDescription* getClassDescription();
    /// Makes a wave-table unit of the engine; with `placement` (room for a DSPWaveTable, 16-byte aligned) the
    /// unit is built there and its memory stays the owner's.
    static ZEVO_RESULT create(SystemI* system, void* placement, DSPWaveTable** unit);

    virtual ZEVO_RESULT setFinished(bool finished, bool immediate);
    virtual bool isFinished();

    /// Plays the channel's sound, following the channel's mode, loop points and loop count.
    ZEVO_RESULT setSound(ChannelReal* channel);
    ZEVO_RESULT setFrequency(float frequency);
    /// Frame to play from at the next block (clamped to the sound's length); 31 without a sound.
    ZEVO_RESULT setWavePosition(unsigned int frame);
    /// Back to the state of a fresh unit.
    void resetUnit();
    /// Fills `frames` frames of the sound's channel count into `output`.
    ZEVO_RESULT processBlock(float* output, unsigned int frames);
    unsigned int currentTick();

    /// The play position the mixer published after its last block: the frames before it are read. Other
    /// threads (the stream service refilling behind it) read it here.
    uint64_t wavePosition() const { return __atomic_load_n(&mWavePosition, __ATOMIC_ACQUIRE); }
    /// Frame asked for by setWavePosition and not yet taken by the mixer, -1 without one.
    int pendingPosition() const { return __atomic_load_n(&mPendingPosition, __ATOMIC_ACQUIRE); }
    /// Replaces the fraction of the play position (the mixer may be advancing it meanwhile).
    void setPositionFraction(unsigned int fraction);
    /// Playback rate in Hz (without the sign), set from the API thread while the mixer reads it.
    float frequency() const
    {
        float value;
        __atomic_load(&mFrequency, &value, __ATOMIC_RELAXED);
        return value;
    }

    int mDirection;
    float mFrequency;
    ChannelReal* mChannel;
    SoundI* mSound;
    unsigned int mFinishedTick;
    int mMixerRate;
    int mInterpolation;
    // Written by the mixer, read by other threads: accessed through __atomic builtins.
    uint64_t mWavePosition; // 32.32 frames
    int mPendingPosition;
    /// A normal loop has wrapped since the last seek: frames before the loop start are the loop's end. Mixer only.
    bool mWrapped;
};

} // namespace Zevo
