// DSP connection: the per-block mix on the mixer thread (ramps, working matrix, kernel choice).
#include "zevo_dsp_connectioni.h"

#include "zevo_debug.h"
#include "zevo_kernels.h"

#include <emmintrin.h>
#include <math.h>
#include <string.h>

namespace Zevo {

namespace {

const int kRow = ZEVO_MIX_MATRIX_SIZE;
const float kSilence = 2e-5f;

// Both mixing paths use this to keep a requested shape inside the stored matrix, since neither
// side is guaranteed to be the smaller one.
int minInt(int a, int b)
{
    return a < b ? a : b;
}

} // namespace

// The matrix must already hold the whole outchannels x inchannels corner with its gains applied,
// because the test looks at final values. mix uses the result to choose a cheaper diagonal kernel,
// so a cross term up to 2e-5 is dropped as inaudible there.
ZEVO_RESULT DSPConnectionI::checkMatrixDiagonal(int outchannels, int inchannels, const float* m) noexcept
{
    // A stereo matrix has just two cross terms: m[1] is right input into left output, m[kRow] is
    // left input into right output.
    if (outchannels == 2)
        return fabsf(m[1]) > kSilence || fabsf(m[kRow]) > kSilence ? ZEVO_ERR_DSP_NOTFOUND : ZEVO_OK;
    if (outchannels == 8) {
        for (int o = 0; o < 8; o++) {
            float sum = 0.0f;
            for (int i = 0; i < 8; i++)
                sum += fabsf(m[o * kRow + i]);
            // Seven terms of 1e-5 each pass the single-entry test but add up to 7e-5 here, so this
            // row counts as not diagonal.
            if (sum - fabsf(m[o * kRow + o]) > kSilence)
                return ZEVO_ERR_DSP_NOTFOUND;
        }
        return ZEVO_OK;
    }
    for (int o = 0; o < outchannels; o++)
        for (int i = 0; i < inchannels; i++)
            if (o != i && fabsf(m[o * kRow + i]) > kSilence)
                return ZEVO_ERR_DSP_NOTFOUND;
    return ZEVO_OK;
}

// Mixes the frames in which the volume, matrix or gain still moves, stepping the gains once per
// frame. mix passes a length no longer than the longer of the two ramps and handles the rest of
// the block itself. Both counters and mGain are written back, so a ramp can span several blocks.
void DSPConnectionI::rampedMix(float* out, const float* in, bool raw, int outchannels, int inchannels,
                               unsigned int inMask, unsigned int length, bool replace, float previous,
                               float target) noexcept
{
    const bool gainRamp = mGainRampCount != 0;
    const float gainStep = gainRamp ? (mGainTarget - mGain) / (float)mGainRampCount : 0.0f;
    unsigned int gainCount = mGainRampCount;
    unsigned int rampCount = mRampCount;

    // Working gains and their per-frame steps, rows kRow apart; only the rows x cols corner is read.
    float w[kRow * kRow];
    float s[kRow * kRow];
    // The current matrix already has the volume multiplied in, so previous is not needed on this
    // path; only the gain is applied on top.
    const bool hasMatrix = mMixMatrixCurrent.mData != nullptr;
    int rows = outchannels;
    int cols = inchannels;
    if (hasMatrix) {
        const int numout = mMixMatrixCurrent.mNumOut;
        const int numin = mMixMatrixCurrent.mNumIn;
        if (outchannels > numout)
            ZEVO_ASSERT_FAILED("outchannels <= mMixMatrixCurrent.numout()");
        if (inchannels > numin)
            ZEVO_ASSERT_FAILED("inchannels <= mMixMatrixCurrent.numin()");
        rows = minInt(outchannels, numout);
        cols = minInt(inchannels, numin);
        for (int o = 0; o < rows; o++) {
            for (int i = 0; i < cols; i++) {
                w[o * kRow + i] = mMixMatrixCurrent.mData[o * numin + i];
                if (rampCount) {
                    const float t = (o < mMixMatrix.mNumOut && i < mMixMatrix.mNumIn)
                        ? mMixMatrix.mData[o * mMixMatrix.mNumIn + i]
                        : 0.0f;
                    // The distance is divided by the frames left, not by the original ramp length.
                    // With a target volume of 0.5, a matrix entry of 1.0, a current value of 0.2
                    // and 3 frames left, the step is (0.5 - 0.2) / 3 = 0.1.
                    s[o * kRow + i] = (target * t - w[o * kRow + i]) / (float)rampCount;
                }
            }
        }
    } else if (previous != target && rampCount) {
        buildDefaultMixMatrix(w, previous, raw, outchannels, inchannels, inMask);
        // The routing is built a second time with the volume step as its gain, which gives each
        // cell its own per-frame step. Going from 0.2 to 1.0 over 64 frames, that gain is 0.0125.
        buildDefaultMixMatrix(s, (target - previous) / (float)rampCount, raw, outchannels, inchannels, inMask);
    } else {
        buildDefaultMixMatrix(w, target, raw, outchannels, inchannels, inMask);
        // The loops add s whenever rampCount is nonzero, so it must hold zeros when the volume has
        // nowhere to go. With no ramp count s is never read and stays unset.
        if (rampCount)
            memset(s, 0, sizeof(s));
    }

    if (cols == 1 && rows == outchannels) {
        // A mono source, the usual shape of a ramping 3D voice: one gain per output.
        unsigned int k = 0;
        // A running gain ramp changes mGain on each frame, which this path cannot follow because
        // it loads the gain once. Without one, the caller only comes here with a volume ramp
        // running, so s is filled.
        if (rows == 2 && !gainCount) {
            // Two frames per register: gains (left, right) of frame k and of frame k + 1, stepping by two.
            const __m128 g = _mm_set1_ps(mGain);
            __m128 gains = _mm_setr_ps(w[0], w[kRow], w[0] + s[0], w[kRow] + s[kRow]);
            const __m128 step = _mm_setr_ps(2.0f * s[0], 2.0f * s[kRow], 2.0f * s[0], 2.0f * s[kRow]);
            const size_t hop = (size_t)inchannels;
            // As many pairs as both the block and the ramp hold, counted once, walked by pointer.
            const unsigned int pairs = (length < rampCount ? length : rampCount) / 2;
            const float* x = in;
            float* y = out;
            for (unsigned int p = 0; p < pairs; p++, x += 2 * hop, y += 4) {
                const __m128 v = _mm_mul_ps(_mm_mul_ps(g, gains), _mm_setr_ps(x[0], x[0], x[hop], x[hop]));
                _mm_storeu_ps(y, replace ? v : _mm_add_ps(_mm_loadu_ps(y), v));
                gains = _mm_add_ps(gains, step);
            }
            k = 2 * pairs;
            rampCount -= 2 * pairs;
            // The two low lanes hold the left and right gains of the next unprocessed frame. They
            // go back into w because the scalar loop continues from it, and the matrix is later
            // stored from it.
            float lanes[4];
            _mm_storeu_ps(lanes, gains);
            w[0] = lanes[0];
            w[kRow] = lanes[1];
        }
        for (; k < length; k++) {
            // The frame uses the gain from before the step, so the first frame of a ramp plays at
            // the old gain.
            const float g = mGain;
            if (gainCount) {
                gainCount--;
                mGain += gainStep;
            }
            const float x = in[(size_t)k * (size_t)inchannels];
            float* y = out + (size_t)k * (size_t)outchannels;
            for (int o = 0; o < rows; o++) {
                const float v = g * w[o * kRow] * x;
                y[o] = replace ? v : y[o] + v;
            }
            if (rampCount) {
                for (int o = 0; o < rows; o++)
                    w[o * kRow] += s[o * kRow];
                rampCount--;
            }
        }
    } else {
        for (unsigned int k = 0; k < length; k++) {
            const float g = mGain;
            if (gainCount) {
                gainCount--;
                mGain += gainStep;
            }
            const float* x = in + (size_t)k * (size_t)inchannels;
            float* y = out + (size_t)k * (size_t)outchannels;
            for (int o = 0; o < outchannels; o++) {
                float sum = 0.0f;
                // Outputs beyond the stored matrix get a sum of 0, which writes silence when
                // replacing and changes nothing when adding.
                if (o < rows) {
                    const float* row = w + o * kRow;
                    for (int i = 0; i < cols; i++)
                        sum += g * row[i] * x[i];
                }
                if (replace)
                    y[o] = sum;
                else
                    y[o] += sum;
            }
            if (rampCount) {
                for (int o = 0; o < rows; o++)
                    for (int i = 0; i < cols; i++)
                        w[o * kRow + i] += s[o * kRow + i];
                rampCount--;
            }
        }
    }

    mRampCount = rampCount;
    mGainRampCount = gainCount;
    if (hasMatrix) {
        // The reached gains are stored so that the next block computes its steps from where this
        // one stopped.
        const int numin = mMixMatrixCurrent.mNumIn;
        for (int o = 0; o < rows; o++)
            for (int i = 0; i < cols; i++)
                mMixMatrixCurrent.mData[o * numin + i] = w[o * kRow + i];
        if (!rampCount) {
            // Snap exactly onto the target so no drift accumulates.
            const int count = mMixMatrix.mNumIn * mMixMatrix.mNumOut;
            // The flat index relies on both matrices having the same shape.
            for (int e = 0; e < count; e++)
                mMixMatrixCurrent.mData[e] = mMixMatrix.mData[e] * mVolume;
            mVolumeCurrent = mVolume;
        }
    }
    // Added steps can miss the target by a rounding error, and mix compares mGain with mGainTarget
    // for equality.
    if (gainRamp && !gainCount)
        mGain = mGainTarget;
}

// Runs in two stages: rampedMix covers the leading frames while something is ramping, then one
// kernel covers the rest with constant gains. The caller's outchannels and inchannels may differ
// from the stored matrix's shape.
ZEVO_RESULT DSPConnectionI::mix(float* out, const float* in, bool raw, int outchannels, int inchannels,
                                unsigned int inMask, unsigned int length, bool replace) noexcept
{
    const float previous = mVolumeCurrent;
    const float target = mVolume;
    // Set before the early return, so a block with nothing to mix still brings the current volume
    // to the target.
    mVolumeCurrent = target;
    if (!in || !out || !length || outchannels < 1 || inchannels < 1 || outchannels > kRow || inchannels > kRow)
        return ZEVO_OK;
    // A mask equal to the default layout needs no speaker mapping, so it is treated as no mask.
    if (inMask == defaultChannelMask(inchannels))
        inMask = 0;

    const bool hasMatrix = mMixMatrixCurrent.mData != nullptr && mMixMatrix.mData != nullptr;
    // mRampPending is the length of a ramp not yet started. Without a matrix, a changed volume
    // with nothing pending gives a count of 0 and takes effect at once.
    if (previous != target || mRampPending) {
        if (hasMatrix)
            startRamp(mRampPending);
        else
            mRampCount = mRampPending;
        mRampPending = 0;
    } else if (mRampCount && !hasMatrix) {
        mRampCount = 0;
    }

    if (mRampCount || (mGainRampCount && mGain != mGainTarget)) {
        const unsigned int startCount = mRampCount;
        // The longer ramp decides how many frames go the slow way; the shorter one simply holds
        // its end value for the remainder.
        unsigned int n = mRampCount > mGainRampCount ? mRampCount : mGainRampCount;
        if (n > length)
            n = length;
        rampedMix(out, in, raw, outchannels, inchannels, inMask, n, replace, previous, target);
        out += (size_t)n * (size_t)outchannels;
        in += (size_t)n * (size_t)inchannels;
        length -= n;
        if (mRampCount && startCount) {
            // The block ended mid-ramp: the next block restarts the ramp from where this one stopped.
            const unsigned int remaining = mRampCount;
            mRampPending = remaining;
            // Interpolates the volume reached so far. From 0 to 1 over 1024 frames with a block of
            // 256, 768 frames remain and the volume is 0.25; the next block then steps by 0.75 /
            // 768, the same slope as before.
            mVolumeCurrent = (previous * (float)remaining + target * (float)(startCount - remaining)) / (float)startCount;
        }
    }

    // A gain already at its target needs no ramped mixing, but its counter must still run down by
    // the frames not consumed above.
    if (mGainRampCount && mGain == mGainTarget)
        mGainRampCount = mGainRampCount > length ? mGainRampCount - length : 0;

    // Either the volume is silent or the ramp used up the block. When adding, silence leaves the
    // output as it is; when replacing, the remaining frames must be cleared.
    if (fabsf(target) < kSilence || !length) {
        if (replace && length)
            memset(out, 0, sizeof(float) * (size_t)length * (size_t)outchannels);
        return ZEVO_OK;
    }

    float m[kRow * kRow];
    if (hasMatrix) {
        // The kernels read only the outchannels x inchannels corner.
        for (int o = 0; o < outchannels; o++)
            memset(m + o * kRow, 0, sizeof(float) * (size_t)inchannels);
        const int numout = mMixMatrixCurrent.mNumOut;
        const int numin = mMixMatrixCurrent.mNumIn;
        const int rows = minInt(outchannels, numout);
        if (inMask) {
            // The buffer holds only the speakers whose bits are set, in bit order.
            int m2 = 0;
            // k walks the speakers and m2 the channels actually present. With mask 0xB (bits 0, 1
            // and 3), buffer channels 0, 1 and 2 take matrix columns 0, 1 and 3.
            for (int k = 0; k < numin && k < 32 && m2 < inchannels; k++) {
                if (!(inMask & (1u << k)))
                    continue;
                for (int o = 0; o < rows; o++)
                    m[o * kRow + m2] = mGain * mMixMatrixCurrent.mData[o * numin + k];
                m2++;
            }
        } else {
            const int cols = minInt(numin, inchannels);
            for (int o = 0; o < rows; o++)
                for (int i = 0; i < cols; i++)
                    m[o * kRow + i] = mGain * mMixMatrixCurrent.mData[o * numin + i];
        }
    } else {
        buildDefaultMixCorner(m, mGain * target, raw, outchannels, inchannels, inMask);
    }

    // Both pointers may have been moved by the ramp: 3 stereo frames advance them by 24 bytes,
    // which breaks a 16-byte alignment. The scalar table then takes over for the rest of the
    // block.
    const uintptr_t align = gVectorKernels.mAlignment ? gVectorKernels.mAlignment : 4;
    const VectorKernelTable& table
        = ((uintptr_t)in % align == 0 && (uintptr_t)out % align == 0) ? gVectorKernels : gVectorKernelsScalar;
    // The general kernel stays selected for shapes that have no entry below.
    MixKernel kernel = table.mixMatrix;
    const int r = replace ? 1 : 0;
    if (outchannels == 1 && inchannels == 1)
        kernel = table.mix1To1;
    else if (outchannels == 2 && inchannels == 1)
        kernel = table.mix1To2;
    else if (outchannels == 2 && inchannels == 2)
        kernel = checkMatrixDiagonal(2, 2, m) == ZEVO_OK ? table.mix2To2Diagonal : table.mix2To2;
    else if (outchannels == 6 && inchannels == 1)
        kernel = table.mix1To6;
    else if (outchannels == 6 && inchannels == 2)
        kernel = table.mix2To6;
    else if (outchannels == 6 && inchannels == 6) {
        // The diagonal test comes first because it also holds for small matrices. Otherwise a
        // stored matrix with one or two outputs has gains only in its first rows, as the others
        // were cleared above.
        if (checkMatrixDiagonal(6, 6, m) == ZEVO_OK)
            kernel = table.mix6To6Diagonal;
        else if (hasMatrix && mMixMatrixCurrent.mNumOut == 1)
            kernel = table.mix6To6FirstRow;
        else if (hasMatrix && mMixMatrixCurrent.mNumOut == 2)
            kernel = table.mix6To6FirstTwoRows;
        else
            kernel = table.mix6To6;
    } else if (outchannels == 8 && inchannels == 1)
        kernel = table.mix1To8;
    else if (outchannels == 8 && inchannels == 2)
        kernel = table.mix2To8;
    else if (outchannels == 8 && inchannels == 8)
        kernel = checkMatrixDiagonal(8, 8, m) == ZEVO_OK ? table.mix8To8Diagonal : table.mix8To8;
    kernel(in, out, length, m, inchannels, outchannels, r);
    return ZEVO_OK;
}

ZEVO_RESULT connectionMixCallback(DSPConnectionI* connection, float* out, const float* in, int outchannels,
                                  int inchannels, unsigned int length, bool overwrite) noexcept
{
    return connection->mix(out, in, false, outchannels, inchannels, 0, length, overwrite);
}

} // namespace Zevo
