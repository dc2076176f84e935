// The SFX reverb's signal network: the channels summed to one signal, a two-stage high cut and an optional low
// shelf, a pre-delay line with nine taps, early reflections from one tap through two all-passes and a seven-tap
// delay, and eight damped feedback lines coupled by three butterfly stages. It holds only targets (gains,
// coefficients, delays), which it reaches within one block by ramps and crossfades.
#pragma once

#include <stdint.h>

namespace Zevo {

class SystemI;

class SfxReverbCore
{
public:
    static constexpr int kLines = 8;
    static constexpr int kPreTaps = 9;
    static constexpr int kMultiTaps = 7;
    static constexpr int kAllPasses = 2;

    /// Results of the allocations, which the unit turns into its out-of-memory result.
    enum
    {
        kErrAllPass = 4500,
        kErrPreDelay = 4501,
        kErrMultiTap = 4502,
        kErrLines = 4503,
        kErrInput = 4505
    };

    /// A scalar the network moves to within one block.
    struct Ramp
    {
        float target;
        float current;
        float start;
        float last;
        uint8_t flag;

        void set(float v) noexcept { target = current = start = last = v; }
        void beginBlock() noexcept;
        float at(int i, int n, float invN) const noexcept
        {
            return flag ? ((float)(n - i) * start + (float)i * current) * invN : current;
        }
    };

    /// Buffer length for a time: the smallest power of two above trunc(t * rate) + 1.
    static int bufferLength(float seconds, int rate) noexcept;

    /// Sets every delay and buffer up for the rate and clears the network; 0 or the failed allocation's code.
    int init(int rate) noexcept;
    /// Sizes the mono input block for `length` frames (kept when unchanged); 0 or kErrInput.
    int allocateInput(int length) noexcept;
    void clear() noexcept;
    void release() noexcept;
    bool hasInput() const noexcept { return mInput != nullptr; }

    /// Line times base * ratio^k, their delays, and the output taps tapBase * rate * tapRatio^k.
    void setLineDelays(float base, float ratio, float tapBase, float tapRatio, int rate) noexcept;
    /// The late tap at `lateTime` and seven taps at lateTime + offset * ratio^k.
    void setLateTaps(float lateTime, float offset, float ratio, int rate) noexcept;
    void setEarlyTap(float seconds, int delay) noexcept
    {
        mEarlyTime = seconds;
        mTapDelay[0] = delay;
    }

    /// One block: `channels` interleaved channels in and out, the dry input scaled by `dry` (omitted at 0).
    void process(const float* in, float* out, int channels, int length, float dry) noexcept;

    // Targets written by the unit.
    SystemI* mSystem;
    Ramp mHighCut;
    float mShelf[5]; // b0, b1, b2, feedback 1, feedback 2
    float mShelfGain;
    float mDampingTarget[kLines];
    float mGainTarget[kLines];
    Ramp mRotation;
    Ramp mNormaliser;
    Ramp mEarlyGain;
    Ramp mLateGain;
    float mLineTime[kLines];
    int mLineDelay[kLines];
    int mOutTapDelay[kLines];
    float mEarlyTime, mLateTime;
    float mLateOffsetTime[kMultiTaps];
    int mTapDelay[kPreTaps];

    // Running state (mixer thread).
    float mHighCutState[2];
    float mShelfState[2];
    float mState[kLines];
    float mDamping[kLines], mDampingComplement[kLines], mDampingStart[kLines], mDampingLast[kLines];
    uint8_t mDampingFlag[kLines];
    float mGain[kLines], mGainStart[kLines], mGainLast[kLines];
    float mAllPassGain;

    float* mInput;
    void* mInputMemory;
    int mInputLength;

    float* mLine[kLines];
    int mLineLength[kLines], mLineMask[kLines], mLineWrite[kLines];
    int mLineRead[kLines], mLineStartRead[kLines], mOutTapRead[kLines];
    int mPrevLineDelay[kLines];
    uint8_t mLineFlag[kLines];

    float* mPre;
    int mPreLength, mPreMask, mPreWrite;
    int mPrevTapDelay[kPreTaps];
    int mTapRead[kPreTaps], mTapStartRead[kPreTaps];
    uint8_t mTapFlag[kPreTaps];

    float* mMulti;
    float mMultiTime[kMultiTaps];
    int mMultiDelay[kMultiTaps];
    int mMultiLength, mMultiMask, mMultiWrite;
    int mMultiRead[kMultiTaps];

    float* mAllPass[kAllPasses];
    float mAllPassTime[kAllPasses];
    int mAllPassDelay[kAllPasses];
    int mAllPassLength[kAllPasses], mAllPassMask[kAllPasses], mAllPassWrite[kAllPasses], mAllPassRead[kAllPasses];

private:
    void beginBlock() noexcept;
    void runFrames(const float* mono, const float* in, float* out, int channels, int n, float dry) noexcept;
    bool stateFinite() const noexcept;
};

} // namespace Zevo
