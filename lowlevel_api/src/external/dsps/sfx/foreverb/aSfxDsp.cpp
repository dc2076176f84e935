/*
 * Runs a mono mix of the input through a feedback delay network and adds the result to the dry
 * signal. The input is filtered into a shared pre-delay ring; one tap feeds early reflections
 * through all-pass filters, and the others feed eight damped lines that are mixed into each other
 * and written back. Setters change only targets and delays, which beginBlock() turns into
 * one-block ramps for runFrames() to follow. init() must succeed before allocateInput() and
 * process(), and release() gives back the memory. Without an input block, process() outputs only
 * the dry signal.
 */
#include "external/dsps/sfx/foreverb/aSfxDsp.h"

#include "zevo_memory.h"

#include <math.h>
#include <string.h>

namespace Zevo {

namespace {

// Tiny offsets added to the signal so that decaying feedback stays well above float's denormal
// range (below about 1.2e-38), where arithmetic can be much slower.
constexpr float kEarlyGuard = 1e-20f;
constexpr float kLineGuard = 1e-15f;

// Rings run backwards: the write position falls by one per frame, so older samples sit at higher
// indices. The mask wraps -1 to the last slot, which works only for power-of-two lengths.
inline int step(int index, int mask) noexcept { return (index - 1) & mask; }

/// A zeroed float buffer of `length` samples.
float* allocateBuffer(int length) noexcept { return (float*)ZEVO_Memory_Calloc((size_t)length * sizeof(float)); }

void freeBuffer(float*& buffer) noexcept
{
    if (buffer)
        ZEVO_Memory_Free(buffer);
    buffer = nullptr;
}

} // namespace

// Latches the target for the coming block. A change sets the flag and keeps the old value as the
// start; if the target then stays put, the next call clears the flag, so a ramp lasts exactly one
// block.
void SfxReverbCore::Ramp::beginBlock() noexcept
{
    current = target;
    if (current == last) {
        flag = 0;
    } else {
        start = last;
        last = current;
        flag = 1;
    }
}

// Returns a power of two strictly above the delay in samples plus one, so that length - 1 can
// serve as the wrap mask. For 0.5 s at 48000, n is 24001, bits ends at 14 and the result is 32768.
int SfxReverbCore::bufferLength(float seconds, int rate) noexcept
{
    const int n = (int)(seconds * (float)rate) + 1;
    int bits = 0;
    while ((n >> bits) > 1)
        bits++;
    return 1 << (bits + 1);
}

// Sets default delays, then sizes the rings from them, so the times must be computed before the
// allocations. Returns 0, or an error code after releasing everything. Pointers are overwritten
// without being freed, so an object already in use needs release() first.
int SfxReverbCore::init(int rate) noexcept
{
    // Every buffer starts unset, so that a failure part-way frees exactly those made before it.
    mPre = nullptr;
    mMulti = nullptr;
    mInput = nullptr;
    mInputMemory = nullptr;
    mInputLength = 0;
    for (int k = 0; k < kLines; k++)
        mLine[k] = nullptr;
    for (int k = 0; k < kAllPasses; k++)
        mAllPass[k] = nullptr;
    mMultiWrite = 0;
    mPreWrite = 0;
    for (int k = 0; k < kAllPasses; k++)
        mAllPassWrite[k] = 0;
    for (int k = 0; k < kLines; k++)
        mLineWrite[k] = 0;

    mEarlyTime = 0.04f;
    mTapDelay[0] = (int)((float)rate * 0.04f);
    setLateTaps(0.06f, 0.0187f, 1.29f, rate);
    for (int k = 0; k < kPreTaps; k++)
        mPrevTapDelay[k] = mTapDelay[k];

    // setLineDelays() below reads the masks and write positions, so both need values before the
    // rings exist. The read positions it derives from a zero mask are provisional; beginBlock()
    // computes them again.
    for (int k = 0; k < kLines; k++)
        mLineMask[k] = 0;
    float multiTime = 0.005f;
    for (int k = 0; k < kMultiTaps; k++) {
        mMultiTime[k] = multiTime;
        mMultiDelay[k] = (int)(multiTime * (float)rate);
        // This distance from write position 0 is set once: both positions step together every
        // frame, and beginBlock() does not recompute them. The all-pass positions below work the
        // same way.
        mMultiRead[k] = mMultiDelay[k] - 1;
        multiTime *= 1.59f;
    }
    mAllPassTime[0] = 0.0059f;
    mAllPassTime[1] = 0.0077f;
    for (int k = 0; k < kAllPasses; k++) {
        mAllPassDelay[k] = (int)((float)rate * mAllPassTime[k]);
        mAllPassRead[k] = mAllPassDelay[k] - 1;
    }
    setLineDelays(0.061f, 1.32f, 0.0015f, 1.47f, rate);
    for (int k = 0; k < kLines; k++) {
        mPrevLineDelay[k] = mLineDelay[k];
        mLineFlag[k] = 0;
        mDampingFlag[k] = 0;
    }

    for (int k = 0; k < kLines; k++) {
        mLineLength[k] = bufferLength(mLineTime[k], rate);
        mLine[k] = allocateBuffer(mLineLength[k]);
        if (!mLine[k]) {
            release();
            return kErrLines;
        }
        mLineMask[k] = mLineLength[k] - 1;
        mLineWrite[k] = 0;
    }
    // The late time cancels out, leaving the spread of the last tap plus 0.4 s. The ring therefore
    // has room for the late time to be raised to 0.4 s later with the same spread.
    mPreLength = bufferLength(mLateOffsetTime[kMultiTaps - 1] + 0.4f - mLateTime, rate);
    mPre = allocateBuffer(mPreLength);
    if (!mPre) {
        release();
        return kErrPreDelay;
    }
    mPreMask = mPreLength - 1;
    mPreWrite = 0;
    for (int k = 0; k < kAllPasses; k++) {
        mAllPassLength[k] = bufferLength(mAllPassTime[k], rate);
        mAllPass[k] = allocateBuffer(mAllPassLength[k]);
        if (!mAllPass[k]) {
            release();
            return kErrAllPass;
        }
        mAllPassMask[k] = mAllPassLength[k] - 1;
        mAllPassWrite[k] = 0;
    }
    mMultiLength = bufferLength(mMultiTime[kMultiTaps - 1], rate);
    mMulti = allocateBuffer(mMultiLength);
    if (!mMulti) {
        release();
        return kErrMultiTap;
    }
    mMultiMask = mMultiLength - 1;
    mMultiWrite = 0;

    mInput = nullptr;
    mInputMemory = nullptr;
    mInputLength = 0;

    for (int k = 0; k < kLines; k++) {
        mGainTarget[k] = mGain[k] = mGainLast[k] = mGainStart[k] = 0.32f;
        mDampingTarget[k] = mDamping[k] = mDampingStart[k] = mDampingLast[k] = 0.4f;
        mDampingComplement[k] = 0.6f;
    }
    mRotation.set(1.0f);
    mNormaliser.set(1.0f);
    // Only the target moves, so the first beginBlock() picks up 0.25 as the block value.
    mNormaliser.target = 0.25f;
    mHighCut.set(0.98f);
    mHighCut.flag = 0;
    mShelf[0] = 1.0f;
    mShelf[1] = mShelf[2] = mShelf[3] = mShelf[4] = 0.0f;
    mShelfGain = 0.0f;
    mAllPassGain = 0.63f;
    mEarlyGain.set(0.0f);
    mLateGain.set(0.0f);
    clear();
    return 0;
}

// Replaces the mono work block, whose length is also the longest block process() runs at once. The
// old block is freed first, so a failure or a length of zero or less leaves none and process()
// falls back to the dry path.
int SfxReverbCore::allocateInput(int length) noexcept
{
    if (length == mInputLength && mInput)
        return 0;
    if (mInputMemory)
        ZEVO_Memory_Free(mInputMemory);
    mInputMemory = nullptr;
    mInput = nullptr;
    mInputLength = 0;
    // The 16 spare bytes allow the start to be rounded up to a 16-byte boundary. The raw pointer
    // is kept separately because that is the one that must be freed.
    void* memory = length > 0 ? ZEVO_Memory_Calloc((size_t)length * sizeof(float) + 16) : nullptr;
    if (!memory)
        return kErrInput;
    mInputMemory = memory;
    mInput = (float*)(((uintptr_t)memory + 15) & ~(uintptr_t)15);
    mInputLength = length;
    return 0;
}

// Silences the signal history but keeps gains, delays and ring positions; with zeroed rings the
// positions need no reset. Null buffers are skipped.
void SfxReverbCore::clear() noexcept
{
    for (int k = 0; k < kLines; k++) {
        if (mLine[k])
            memset(mLine[k], 0, (size_t)mLineLength[k] * sizeof(float));
        mState[k] = 0.0f;
    }
    if (mPre)
        memset(mPre, 0, (size_t)mPreLength * sizeof(float));
    if (mMulti)
        memset(mMulti, 0, (size_t)mMultiLength * sizeof(float));
    for (int k = 0; k < kAllPasses; k++) {
        if (mAllPass[k])
            memset(mAllPass[k], 0, (size_t)mAllPassLength[k] * sizeof(float));
    }
    if (mInput)
        memset(mInput, 0, (size_t)mInputLength * sizeof(float));
    mHighCutState[0] = mHighCutState[1] = 0.0f;
    mShelfState[0] = mShelfState[1] = 0.0f;
}

// Resets each pointer after freeing it, so it can run after a partial init() or twice in a row.
void SfxReverbCore::release() noexcept
{
    if (mInputMemory)
        ZEVO_Memory_Free(mInputMemory);
    mInputMemory = nullptr;
    mInput = nullptr;
    mInputLength = 0;
    for (int k = 0; k < kLines; k++)
        freeBuffer(mLine[k]);
    freeBuffer(mPre);
    for (int k = 0; k < kAllPasses; k++)
        freeBuffer(mAllPass[k]);
    freeBuffer(mMulti);
}

// Spaces the lines geometrically: base 0.061 s and ratio 1.32 at 48000 give 2928, then 3865
// samples. The previous delays are left alone so that beginBlock() sees the change and crossfades.
// Delays must fit the rings sized in init(); a longer one would wrap to a shorter delay.
void SfxReverbCore::setLineDelays(float base, float ratio, float tapBase, float tapRatio, int rate) noexcept
{
    float time = base;
    float tap = tapBase * (float)rate;
    for (int k = 0; k < kLines; k++) {
        mLineTime[k] = time;
        mLineDelay[k] = (int)(time * (float)rate + 0.5f);
        mLineRead[k] = (mLineWrite[k] + mLineDelay[k] - 1) & mLineMask[k];
        mOutTapDelay[k] = (int)(tap + 0.5f);
        mOutTapRead[k] = (mLineWrite[k] + mOutTapDelay[k] - 1) & mLineMask[k];
        time *= ratio;
        tap *= tapRatio;
    }
}

void SfxReverbCore::setLateTaps(float lateTime, float offset, float ratio, int rate) noexcept
{
    mLateTime = lateTime;
    const int late = (int)(lateTime * (float)rate);
    // A delay of 1 reads the sample just written. Zero would step one slot past it, onto the
    // oldest sample in the ring.
    mTapDelay[1] = late < 1 ? 1 : late;
    float scale = 1.0f;
    for (int k = 0; k < kMultiTaps; k++) {
        mLateOffsetTime[k] = lateTime + offset * scale;
        mTapDelay[k + 2] = (int)(mLateOffsetTime[k] * (float)rate);
        scale *= ratio;
    }
}

// Must run before each runFrames() call: it fixes the read positions and decides which values ramp
// during the block.
void SfxReverbCore::beginBlock() noexcept
{
    for (int k = 0; k < kPreTaps; k++) {
        mTapRead[k] = (mPreWrite + mTapDelay[k] - 1) & mPreMask;
        if (mTapDelay[k] != mPrevTapDelay[k]) {
            mTapFlag[k] = 1;
            // The old delay gives the second read position that runFrames() fades out from. It
            // must be taken before the previous delay is overwritten.
            mTapStartRead[k] = (mPreWrite + mPrevTapDelay[k] - 1) & mPreMask;
            mPrevTapDelay[k] = mTapDelay[k];
        } else {
            mTapFlag[k] = 0;
        }
    }
    for (int k = 0; k < kLines; k++) {
        const int mask = mLineMask[k];
        const int write = mLineWrite[k];
        mLineRead[k] = (write + mLineDelay[k] - 1) & mask;
        mOutTapRead[k] = (write + mOutTapDelay[k] - 1) & mask;
        if (mLineDelay[k] != mPrevLineDelay[k]) {
            mLineFlag[k] = 1;
            mLineStartRead[k] = (write + mPrevLineDelay[k] - 1) & mask;
            mPrevLineDelay[k] = mLineDelay[k];
        } else {
            mLineFlag[k] = 0;
        }
        mGain[k] = mGainTarget[k];
        if (mGain[k] != mGainLast[k]) {
            // A gain change shares the delay crossfade. If the delay did not change, both
            // positions read the same sample and only the gain blends. If it did, the start
            // position is already set and must stay, since the previous delay now holds the new
            // one.
            if (!mLineFlag[k]) {
                mLineFlag[k] = 1;
                mLineStartRead[k] = (write + mPrevLineDelay[k] - 1) & mask;
            }
            mGainStart[k] = mGainLast[k];
            mGainLast[k] = mGain[k];
        } else {
            // A crossfade caused by the delay alone then uses the same gain at both ends.
            mGainStart[k] = mGain[k];
        }
        mDamping[k] = mDampingTarget[k];
        mDampingComplement[k] = 1.0f - mDamping[k];
        if (mDamping[k] != mDampingLast[k]) {
            mDampingFlag[k] = 1;
            mDampingStart[k] = mDampingLast[k];
            mDampingLast[k] = mDamping[k];
        } else {
            mDampingFlag[k] = 0;
        }
    }
    mLateGain.beginBlock();
    mEarlyGain.beginBlock();
    mHighCut.beginBlock();
    mRotation.beginBlock();
    mNormaliser.beginBlock();
}

void SfxReverbCore::runFrames(const float* mono, const float* in, float* out, int channels, int n, float dry) noexcept
{
    const float invN = 1.0f / (float)n;
    const bool shelf = mShelfGain != 0.0f;
    const int perChannel = kLines / channels;
    float y1 = mHighCutState[0], y2 = mHighCutState[1];
    float s1 = mShelfState[0], s2 = mShelfState[1];
    float tap[kLines];
    float x[kLines];
    float y[kLines];
    for (int i = 0; i < n; i++) {
        // Crossfade weights for new and old values, scaled by invN. With n = 4 the new share runs
        // 0, 0.25, 0.5, 0.75, and the next block starts fully on the new value.
        const float fi = (float)i, fr = (float)(n - i);
        // Input filters.
        const float c = mHighCut.at(i, n, invN);
        // Two one-pole low-passes in series; c = 1 passes the input unchanged and smaller values
        // cut more treble.
        y1 = (1.0f - c) * y1 + c * mono[i];
        y2 = (1.0f - c) * y2 + c * y1;
        float v = y2;
        if (shelf) {
            // A biquad in transposed direct form II. Entries 0 to 2 weight the input, and 3 and 4
            // weight the output and are added, so their signs are opposite to the usual a1 and a2.
            // s1 must be updated before s2, as it needs the old s2.
            const float o = mShelf[0] * v + s1;
            s1 = mShelf[1] * v + s2 + mShelf[3] * o;
            s2 = mShelf[4] * o + mShelf[2] * v;
            v = o;
        }
        // Written before any tap reads, so the taps can reach the current sample.
        mPreWrite = step(mPreWrite, mPreMask);
        mPre[mPreWrite] = v;

        // Early reflections.
        const float earlyGain = mEarlyGain.at(i, n, invN);
        mTapRead[0] = step(mTapRead[0], mPreMask);
        float e = earlyGain * mPre[mTapRead[0]];
        if (mTapFlag[0]) {
            mTapStartRead[0] = step(mTapStartRead[0], mPreMask);
            e = (fr * earlyGain * mPre[mTapStartRead[0]] + fi * e) * invN;
        }
        e += kEarlyGuard;
        for (int k = 0; k < kAllPasses; k++) {
            mAllPassRead[k] = step(mAllPassRead[k], mAllPassMask[k]);
            mAllPassWrite[k] = step(mAllPassWrite[k], mAllPassMask[k]);
            // Schroeder all-pass: the delayed value is read before the slot is written, and the
            // output of the first stage feeds the second.
            const float u = mAllPass[k][mAllPassRead[k]] - mAllPassGain * e;
            mAllPass[k][mAllPassWrite[k]] = e + mAllPassGain * u;
            e = u;
        }
        mMultiWrite = step(mMultiWrite, mMultiMask);
        mMulti[mMultiWrite] = e;
        tap[0] = e;
        for (int k = 0; k < kMultiTaps; k++) {
            mMultiRead[k] = step(mMultiRead[k], mMultiMask);
            tap[k + 1] = mMulti[mMultiRead[k]];
        }

        // Late lines.
        const float lateGain = mLateGain.at(i, n, invN);
        const float normaliser = mNormaliser.at(i, n, invN);
        for (int j = 0; j < kLines; j++) {
            const int t = j + 1;
            mTapRead[t] = step(mTapRead[t], mPreMask);
            float xj = mPre[mTapRead[t]];
            if (mTapFlag[t]) {
                mTapStartRead[t] = step(mTapStartRead[t], mPreMask);
                xj = (fr * mPre[mTapStartRead[t]] + fi * xj) * invN;
            }
            xj *= lateGain;
            const float* line = mLine[j];
            const int mask = mLineMask[j];
            mLineRead[j] = step(mLineRead[j], mask);
            if (mLineFlag[j]) {
                mLineStartRead[j] = step(mLineStartRead[j], mask);
                xj += (fr * mGainStart[j] * line[mLineStartRead[j]] + fi * mGain[j] * line[mLineRead[j]]) * invN;
            } else {
                xj += mGain[j] * line[mLineRead[j]];
            }
            // The offset alternates in sign, so over the eight lines it sums to zero.
            xj = xj * normaliser + ((j & 1) ? kLineGuard : -kLineGuard);
            if (mDampingFlag[j]) {
                const float w = (fi * mDamping[j] + fr * mDampingStart[j]) * invN;
                mState[j] = (1.0f - w) * mState[j] + w * xj;
            } else {
                // One-pole damping: a weight of 1 leaves the line undamped. The filter memory is
                // also the line's value entering the mix below.
                mState[j] = mDampingComplement[j] * mState[j] + mDamping[j] * xj;
            }
            mLineWrite[j] = step(mLineWrite[j], mask);
        }

        // Three butterfly stages.
        const float d = mRotation.at(i, n, invN);
        // Each stage scales energy by 1 + d², so at d = 1 the three together raise amplitude by
        // √8, about 2.83. The normaliser and line gains must hold the loop below 1: 2.83 * 0.25 *
        // 0.32 is about 0.23. The index arithmetic assumes eight lines.
        for (int p = 0; p < kLines; p += 2) {
            x[p] = mState[p] + d * mState[p + 1];
            x[p + 1] = mState[p + 1] - d * mState[p];
        }
        for (int p = 0; p < kLines; p += 4) {
            for (int q = p; q < p + 2; q++) {
                y[q] = x[q] + d * x[q + 2];
                y[q + 2] = x[q + 2] - d * x[q];
            }
        }
        for (int p = 0; p < 4; p++) {
            x[p] = y[p] + d * y[p + 4];
            x[p + 4] = y[p + 4] - d * y[p];
        }
        // Shifting by one sends each result to the neighbouring line, so signal still circulates
        // between lines when d is 0. All lines have been read by now, so no write affects this
        // frame's mix.
        for (int k = 0; k < kLines; k++)
            mLine[k][mLineWrite[k]] = x[(k + 1) & 7];

        // Outputs.
        const float* frameIn = in + (size_t)i * (size_t)channels;
        float* frameOut = out + (size_t)i * (size_t)channels;
        for (int ch = 0; ch < channels; ch++) {
            float sum = 0.0f;
            for (int m = 0; m < perChannel; m++) {
                const int l = ch + m * channels;
                mOutTapRead[l] = step(mOutTapRead[l], mLineMask[l]);
                sum += tap[l] + mLine[l][mOutTapRead[l]];
            }
            // The input sample is read just before its output slot is written, so both may be the
            // same buffer.
            frameOut[ch] = dry != 0.0f ? dry * frameIn[ch] + sum : sum;
        }
    }
    mHighCutState[0] = y1;
    mHighCutState[1] = y2;
    mShelfState[0] = s1;
    mShelfState[1] = s2;
}

// Multiplying by zero gives 0 for a finite value and NaN for infinity or NaN, and NaN never equals
// 0. This relies on IEEE behaviour; a build mode that assumes finite maths could fold the test
// away.
bool SfxReverbCore::stateFinite() const noexcept
{
    float sum = mHighCutState[0] * 0.0f + mHighCutState[1] * 0.0f + mShelfState[0] * 0.0f + mShelfState[1] * 0.0f;
    for (int k = 0; k < kLines; k++)
        sum += mState[k] * 0.0f;
    return sum == 0.0f;
}

void SfxReverbCore::process(const float* in, float* out, int channels, int length, float dry) noexcept
{
    if (channels <= 0 || length <= 0)
        return;
    if (!mInput || mInputLength <= 0) {
        // No input block (its allocation failed): the dry path alone.
        const size_t samples = (size_t)length * (size_t)channels;
        for (size_t i = 0; i < samples; i++)
            out[i] = in[i] * dry;
        return;
    }
    // Blocks longer than the input block run as several blocks.
    for (int at = 0; at < length; at += mInputLength) {
        const int n = length - at < mInputLength ? length - at : mInputLength;
        const float* blockIn = in + (size_t)at * (size_t)channels;
        float* blockOut = out + (size_t)at * (size_t)channels;
        if (channels == 1) {
            memcpy(mInput, blockIn, (size_t)n * sizeof(float));
        } else {
            for (int i = 0; i < n; i++) {
                const float* frame = blockIn + (size_t)i * (size_t)channels;
                // Channels are summed, not averaged, so two equal channels drive the network at
                // twice the level of one.
                float sum = 0.0f;
                for (int ch = 0; ch < channels; ch++)
                    sum += frame[ch];
                mInput[i] = sum;
            }
        }
        beginBlock();
        runFrames(mInput, blockIn, blockOut, channels, n, dry);
    }
    // A state that turned non-finite would never recover: start the network afresh.
    if (!stateFinite())
        clear();
}

} // namespace Zevo
