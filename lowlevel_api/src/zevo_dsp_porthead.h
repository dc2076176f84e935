// Port head unit: the end of an output port's chain. It passes its input on and keeps it in a ring of three
// blocks, from which the output back-end pulls the port's audio at the port's own rate (linear resampling when
// the rates differ). The mixer writes and the back-end reads without a lock: every position is atomic.
#pragma once

#include "zevo_dspi.h"

namespace Zevo {

class DSPPortHead : public DSPI
{
public:
    enum
    {
        PARAM_PORT_RATE = 0,
        NUM_PARAMS
    };

    static const DSPClassDescription* getClassDescription();

    ZEVO_RESULT createInternal();
    ZEVO_RESULT releaseInternalState();
    ZEVO_RESULT setParameterIntInternal(int index, int value);
    /// Mixer thread: the block goes into the ring.
    void write(const float* in, unsigned int frames, int channels);
    /// Back-end thread: `frames` frames of `channels` channels at the port rate; `framesOut` gives how many.
    ZEVO_RESULT read(float* out, unsigned int frames, unsigned int* framesOut, int channels);

    int pullCount() const { return __atomic_load_n(&mPullCount, __ATOMIC_ACQUIRE); }
    int pushCount() const { return __atomic_load_n(&mPushCount, __ATOMIC_ACQUIRE); }

    float* mRing;
    void* mRingMemory;
    /// Ring length in frames (three blocks), its frame width and the block length.
    unsigned int mLength;
    int mRingChannels;
    unsigned int mBlockLength;
    int mMixerRate;
    int mPortRate;
    /// Mixer frames per port frame, 32.32.
    unsigned long long mSpeed;
    /// Frames written so far and the read position (32.32), both counted from the first frame ever written.
    unsigned long long mWritten;
    unsigned long long mReadPosition;
    int mPushCount;
    int mPullCount;
};

} // namespace Zevo
