/*
 * Modulates the volume of up to kChannels channels with an LFO whose cycle rises, holds at 1,
 * falls and rests at a floor of 1 - depth. placeEdges sets the corners of that cycle as fractions,
 * updateTiming turns them into samples, and buildTable holds the curve of the rise, which the fall
 * reads backwards. The gain is then a chain of straight ramps: evaluate starts a ramp and advance
 * steps along it until mNext. readInternal applies parameter changes between blocks in the order
 * edges, timing, channel positions, since each builds on the one before.
 */
#include "zevo_dsp_tremolo.h"

#include "zevo_debug.h"
#include "zevo_dsp_effect_params.h"
#include "zevo_dsp_filter_simple.h"
#include "zevo_dsp_systemunit.h"
#include "zevo_dsp_unit_callbacks.h"
#include "zevo_systemi.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

namespace Zevo {

namespace {

ZEVO_DSP_PARAMETER_DESC sParameterRecords[DSPTremolo::NUM_PARAMS];
// The entries follow the PARAM_ order. A new parameter needs its own entry here, or the list would
// end in a null pointer.
ZEVO_DSP_PARAMETER_DESC* sParameters[DSPTremolo::NUM_PARAMS] = {
    &sParameterRecords[0], &sParameterRecords[1], &sParameterRecords[2], &sParameterRecords[3],
    &sParameterRecords[4], &sParameterRecords[5], &sParameterRecords[6], &sParameterRecords[7]};
ZEVO_DSP_DESCRIPTION sDescription;
DSPClassDescription sClass;

using Callbacks = DSPUnitCallbacks<DSPTremolo>;

ZEVO_RESULT releaseCallback(ZEVO_DSP_STATE*) { return ZEVO_OK; }

// Rounds halves up and is right for values of zero or more, which is what evaluate passes.
inline int nearest(float x) noexcept { return (int)(x + 0.5f); }

// Channel offsets in cycles per unit of spread, for the layouts that have them.
float layoutOffset(int channels, int channel) noexcept
{
    static const float k2[] = {-0.25f, 0.25f};
    static const float k4[] = {-0.125f, 0.125f, -0.375f, 0.375f};
    static const float k5[] = {-0.2f, 0.2f, 0.0f, -0.4f, 0.4f};
    static const float k6[] = {-0.2f, 0.2f, 0.0f, 0.0f, -0.4f, 0.4f};
    static const float k8[] = {-0.143f, 0.143f, 0.0f, 0.0f, -0.286f, 0.286f, -0.429f, 0.429f};
    switch (channels) {
    case 2:
        return k2[channel];
    case 4:
        return k4[channel];
    case 5:
        return k5[channel];
    case 6:
        return k6[channel];
    case 8:
        return k8[channel];
    default:
        return 5.0f / (float)channels;
    }
}

} // namespace

const DSPClassDescription* DSPTremolo::getDescription()
{
    describeFloatParameter(&sParameterRecords[PARAM_FREQUENCY], "Frequency", "Hz",
                           "LFO frequency in Hz.  0.01 to 20.  Default = 5.", 0.01f, 20.0f, 5.0f);
    describeFloatParameter(&sParameterRecords[PARAM_DEPTH], "Depth", "", "Tremolo depth.  0 to 1.  Default = 1.", 0.0f,
                           1.0f, 1.0f);
    describeFloatParameter(&sParameterRecords[PARAM_SHAPE], "Shape", "",
                           "LFO shape morph between triangle and sine.  0 to 1.  Default = 0.", 0.0f, 1.0f, 0.0f);
    describeFloatParameter(&sParameterRecords[PARAM_SKEW], "Skew", "",
                           "Time-skewing of LFO cycle.  -1 to 1.  Default = 0.", -1.0f, 1.0f, 0.0f);
    describeFloatParameter(&sParameterRecords[PARAM_DUTY], "Duty", "", "LFO on-time.  0 to 1.  Default = 0.5.", 0.0f,
                           1.0f, 0.5f);
    describeFloatParameter(&sParameterRecords[PARAM_SQUARE], "Square", "",
                           "Flatness of the LFO shape.  0 to 1.  Default = 0.", 0.0f, 1.0f, 0.0f);
    describeFloatParameter(&sParameterRecords[PARAM_PHASE], "Phase", "",
                           "Instantaneous LFO phase.  0 to 1.  Default = 0.", 0.0f, 1.0f, 0.0f);
    describeFloatParameter(&sParameterRecords[PARAM_SPREAD], "Spread", "",
                           "Rotation / auto-pan effect.  -1 to 1.  Default = 0.", -1.0f, 1.0f, 0.0f);
    ZEVO_DSP_DESCRIPTION d;
    DSPClassDescription cls;
    describeSystemUnit(&d, &cls, "Zevo Tremolo", 0x20000, sParameters, NUM_PARAMS, (int)sizeof(DSPTremolo),
                       ZEVO_DSP_TYPE_TREMOLO, 0, nullptr);
    d.create = Callbacks::create;
    d.release = releaseCallback;
    d.reset = Callbacks::reset;
    d.read = Callbacks::read;
    d.setparameterfloat = Callbacks::setFloat;
    d.getparameterfloat = Callbacks::getFloat;
    d.shouldiprocess = SimpleFilter::shouldIProcessCallback;
    return keepSystemUnit(d, cls, &sDescription, &sClass);
}

// The slopes turn a difference between two table entries into gain change per sample. A step of
// zero length gives slope 0 instead of a division by zero. updateTiming must set the step lengths
// before calling this.
void DSPTremolo::updateDepth() noexcept
{
    mFloor = 1.0f - mDepth;
    mFallSlope = mFallStep > 0.0f ? mDepth / mFallStep : 0.0f;
    mRiseSlope = mRiseStep > 0.0f ? mDepth / mRiseStep : 0.0f;
}

// Fills kSteps + 1 points rising from 0 to 1, blended between a straight line and half a sine
// wave. A quarter of the way up, shape 0 gives 0.25 and shape 1 about 0.146; both give 0.5 in the
// middle.
void DSPTremolo::buildTable() noexcept
{
    const float s = mShape;
    for (int i = 0; i <= kSteps; i++)
        mTable[i] = (1.0f - s) * (float)i / (float)kSteps
                    + s * (sinf(-1.5707964f + (float)i * 3.1415927f / (float)kSteps) + 1.0f) * 0.5f;
}

// Places the rise between mT0 and mT1 and the fall between mT2 and mT3, as fractions of a cycle.
// Skew 0, duty 0.5 and square 0 give 0, 0.5, 0.5 and 1, a plain triangle. Square 1 shrinks both
// ramps to steps at 0.25 and 0.75, and skew 1 with square 0 gives one long rise from 0 to 1.
void DSPTremolo::placeEdges() noexcept
{
    const float c = (mSkew + 1.0f) * 0.5f;
    const float u = mDuty;
    const float q = mSquare;
    const float d = (1.0f - u) * c;
    const float e = (1.0f - q) * fminf(d, c - d);
    mT0 = d - e;
    mT1 = d + e;
    const float a = (1.0f - c) * u + c;
    const float h = (1.0f - q) * fminf(a - c, 1.0f - a);
    mT2 = a - h;
    mT3 = a + h;
}

// Recomputes the sample counts after a change of rate, frequency or edges. Positions are kept as
// fractions of the old period and scaled to the new one, so the LFO carries on from the same point
// in its cycle.
void DSPTremolo::updateTiming() noexcept
{
    float keptPosition[kChannels];
    float keptNext[kChannels];
    for (int i = 0; i < kChannels; i++) {
        keptPosition[i] = (float)mPosition[i] * mInversePeriod;
        keptNext[i] = (float)mNext[i] * mInversePeriod;
    }
    mPeriod = (float)mRate / mFrequency;
    mInversePeriod = 1.0f / mPeriod;
    // Positions are whole samples, so the fraction is kept for advance to spread over several
    // cycles. At 48000 Hz, 5 Hz gives exactly 9600 samples, while 7 Hz gives 6857 and a fraction
    // of about 0.14.
    mWholePeriod = (int)floorf(mPeriod);
    mFraction = mPeriod - (float)mWholePeriod;
    mAccumulator = 0.0f;
    mExtra = 0;
    // Length in samples of one table step. A rise over half of a 9600-sample period has 4800
    // samples to divide among kSteps steps.
    mRiseStep = (mT1 - mT0) * mPeriod * mStepFraction;
    mFallStep = (mT3 - mT2) * mPeriod * mStepFraction;
    // Written as a negated test so that a NaN also becomes 0.
    if (!(mRiseStep > 0.0f))
        mRiseStep = 0.0f;
    if (!(mFallStep > 0.0f))
        mFallStep = 0.0f;
    updateDepth();
    mB0 = (int)(mT0 * mPeriod);
    mB1 = (int)(mT1 * mPeriod);
    mB2 = (int)(mT2 * mPeriod);
    mB3 = (int)(mT3 * mPeriod);
    for (int i = 0; i < kChannels; i++) {
        const int position = (int)(keptPosition[i] * mPeriod);
        mPosition[i] = (float)position < mPeriod ? position : 0;
        const int next = (int)(keptNext[i] * mPeriod);
        mNext[i] = next < mWholePeriod ? next : 0;
    }
}

// Sets the starting point of each channel from phase and spread. In stereo with a period of 9600,
// phase 0 and spread 1, the left channel starts at 2400 and the right at -2400, which wraps to
// 7200: half a cycle apart, so the sound pans from side to side.
void DSPTremolo::placeChannels(int channels) noexcept
{
    const int count = channels < kChannels ? channels : kChannels;
    for (int i = 0; i < count; i++) {
        int position = (int)(mPeriod * (mPhase - mSpread * layoutOffset(channels, i)));
        if (position >= mWholePeriod)
            position -= mWholePeriod;
        else if (position < 0)
            position += mWholePeriod;
        mPosition[i] = position;
    }
}

// Computes the gain at position a directly, without touching the running ramps, so readInternal
// can look ahead. Halfway up a rise with depth 0.5 the table gives 0.5 and the gain is 0.5 * 0.5 +
// 0.5 = 0.75.
float DSPTremolo::lfoGain(int a) const noexcept
{
    const float depth = mDepth;
    if (a < mB0 || a >= mB3)
        return 1.0f - depth;
    if (a >= mB1 && a < mB2)
        return 1.0f;
    if (a < mB1) {
        // The divisor can't be 0: a is at least mB0 and below mB1 here. The same holds for the
        // fall, where a lies between mB2 and mB3.
        const int k = (kSteps * (a - mB0)) / (mB1 - mB0);
        const float s = k < kSteps ? (mTable[k + 1] - mTable[k]) * mRiseSlope : 0.0f;
        return mTable[k] * depth + (1.0f - depth) + ((float)a - ((float)k * mRiseStep + (float)mB0)) * s;
    }
    const int k = (kSteps * (a - mB2)) / (mB3 - mB2);
    // The fall reads the table from the top down, so step 0 starts at entry kSteps, which is 1.
    const int m = kSteps - k;
    const float s = m > 0 ? (mTable[m - 1] - mTable[m]) * mFallSlope : 0.0f;
    return mTable[m] * depth + (1.0f - depth) + ((float)a - ((float)k * mFallStep + (float)mB2)) * s;
}

// Starts the ramp for the segment at the channel's position and notes in mNext where it ends.
// Within a rise or fall a segment is one table step.
void DSPTremolo::evaluate(int ch) noexcept
{
    const int a = mPosition[ch];
    const float depth = mDepth;
    int next;
    if (a >= mB3) {
        mGain[ch] = 1.0f - depth;
        mSlope[ch] = 0.0f;
        next = mB0;
    } else if (a >= mB2) {
        const int k = (kSteps * (a - mB2)) / (mB3 - mB2);
        const int m = kSteps - k;
        // The last step ends exactly at the edge instead of at a rounded multiple of the step
        // length, so rounding can't carry the ramp past it.
        next = k + 1 == kSteps ? mB3 : nearest((float)(k + 1) * mFallStep) + mB2;
        mSlope[ch] = m > 0 ? (mTable[m - 1] - mTable[m]) * mFallSlope : 0.0f;
        // On a step boundary the gain the last ramp arrived at is kept and just the slope changes,
        // which avoids a small jump. Off a boundary, as at the start of a block, the gain is
        // computed from the table, and step 0 sets it outright.
        if (a != nearest((float)k * mFallStep) + mB2)
            mGain[ch] = mTable[m] * depth + (1.0f - depth) + ((float)a - ((float)k * mFallStep + (float)mB2)) * mSlope[ch];
        else if (k == 0)
            mGain[ch] = mTable[kSteps] * depth + (1.0f - depth);
    } else if (a >= mB1) {
        mGain[ch] = 1.0f;
        mSlope[ch] = 0.0f;
        next = mB2;
    } else if (a >= mB0) {
        const int k = (kSteps * (a - mB0)) / (mB1 - mB0);
        next = k + 1 == kSteps ? mB1 : nearest((float)(k + 1) * mRiseStep) + mB0;
        mSlope[ch] = k < kSteps ? (mTable[k + 1] - mTable[k]) * mRiseSlope : 0.0f;
        if (a != nearest((float)k * mRiseStep) + mB0)
            mGain[ch] = mTable[k] * depth + (1.0f - depth) + ((float)a - ((float)k * mRiseStep + (float)mB0)) * mSlope[ch];
        else if (k == 0)
            mGain[ch] = mTable[0] * depth + (1.0f - depth);
    } else {
        mGain[ch] = 1.0f - depth;
        mSlope[ch] = 0.0f;
        next = mB0;
    }
    // The position wraps before it could reach an end at or past the whole period. With 0 the test
    // in readInternal holds on the following samples, so the gain is recomputed until the cycle
    // restarts.
    mNext[ch] = next >= mWholePeriod ? 0 : next;
}

void DSPTremolo::advance(int ch, int channels) noexcept
{
    mGain[ch] += mSlope[ch];
    if (++mPosition[ch] < mWholePeriod)
        return;
    // Cycles of Pw samples, one longer whenever the fractions add up to a sample: on average P.
    if (ch == 0) {
        mAccumulator += mFraction;
        if (mAccumulator >= 1.0f) {
            mAccumulator -= 1.0f;
            mExtra = channels;
        }
    }
    if (mExtra > 0) {
        // Starting at -1 instead of 0 is what adds the sample to the cycle.
        mPosition[ch] = -1;
        mExtra--;
    } else {
        mPosition[ch] = 0;
    }
}

ZEVO_RESULT DSPTremolo::createInternal()
{
    mChannels = 0;
    const ZEVO_RESULT result = applyFloatDefaults(this, &sDescription, ZEVO_SRC, __LINE__);
    if (result != ZEVO_OK)
        return result;
    const SystemI* sys = mSystem;
    mRate = sys->mSampleRate;
    // In raw mode the channel count is taken from the engine's own setting rather than derived
    // from the speaker mode.
    mChannels = sys->mSpeakerMode == ZEVO_SPEAKERMODE_RAW ? sys->mSpeakerModeChannels
                                                           : getChannelsFromSpeakerMode(sys->mSpeakerMode);
    mFrequency = mTargets[PARAM_FREQUENCY];
    mDepth = mTargets[PARAM_DEPTH];
    mShape = mTargets[PARAM_SHAPE];
    mSkew = mTargets[PARAM_SKEW];
    mDuty = mTargets[PARAM_DUTY];
    mSquare = mTargets[PARAM_SQUARE];
    mPhase = mTargets[PARAM_PHASE];
    mSpread = mTargets[PARAM_SPREAD];
    mGlide = 1.0f / 128.0f;
    mStepFraction = 1.0f / (float)kSteps;
    mFloor = 1.0f - mDepth;
    resetInternal();
    buildTable();
    // The edges must be placed before updateTiming turns them into samples, and placeChannels
    // needs the period that updateTiming sets.
    placeEdges();
    updateTiming();
    placeChannels(mChannels);
    return ZEVO_OK;
}

ZEVO_RESULT DSPTremolo::resetInternal() noexcept
{
    memset(mPosition, 0, sizeof(mPosition));
    memset(mGain, 0, sizeof(mGain));
    memset(mSlope, 0, sizeof(mSlope));
    memset(mNext, 0, sizeof(mNext));
    // Makes the next read put the channels back at the phase parameter. As the gains are now 0,
    // the sound then glides up from silence.
    __atomic_store_n(&mPhasePending, 1, __ATOMIC_RELAXED);
    return ZEVO_OK;
}

ZEVO_RESULT DSPTremolo::readInternal(const float* in, float* out, unsigned int length, int channels) noexcept
{
    if (!in || !out || channels <= 0)
        return ZEVO_OK;
    bool changed = false;
    bool placeAgain = false;
    bool timing = false;
    if (channels != mChannels) {
        mChannels = channels;
        placeAgain = true;
    }
    if (mSystem->mSampleRate != mRate) {
        mRate = mSystem->mSampleRate;
        timing = true;
    }
    float t[NUM_PARAMS];
    // Takes one copy of the targets for the block, so a value set from elsewhere meanwhile waits
    // for the next block.
    for (int i = 0; i < NUM_PARAMS; i++)
        t[i] = loadFloat(&mTargets[i]);
    if (t[PARAM_FREQUENCY] != mFrequency) {
        mFrequency = t[PARAM_FREQUENCY];
        timing = true;
    }
    if (t[PARAM_DEPTH] != mDepth) {
        mDepth = t[PARAM_DEPTH];
        updateDepth();
        changed = true;
    }
    if (t[PARAM_SHAPE] != mShape) {
        mShape = t[PARAM_SHAPE];
        buildTable();
        changed = true;
    }
    bool edges = false;
    if (t[PARAM_SKEW] != mSkew || t[PARAM_DUTY] != mDuty || t[PARAM_SQUARE] != mSquare) {
        mSkew = t[PARAM_SKEW];
        mDuty = t[PARAM_DUTY];
        mSquare = t[PARAM_SQUARE];
        edges = true;
    }
    // Phase is an action rather than a setting: the flag, not a comparison of values, triggers the
    // move, so writing the same phase again moves the LFO again.
    if (__atomic_exchange_n(&mPhasePending, 0, __ATOMIC_RELAXED)) {
        mPhase = t[PARAM_PHASE];
        placeAgain = true;
    }
    if (t[PARAM_SPREAD] != mSpread) {
        mSpread = t[PARAM_SPREAD];
        placeAgain = true;
    }
    if (edges)
        placeEdges();
    if (edges || timing)
        updateTiming();
    if (placeAgain)
        placeChannels(channels);
    changed = changed || edges || timing || placeAgain;

    const int count = channels < kChannels ? channels : kChannels;
    for (unsigned int f = 0; f < length; f++) {
        const size_t base = (size_t)f * (size_t)channels;
        for (int c = 0; c < count; c++) {
            if (f == 0 && changed) {
                // After a change the gain glides in a straight line to the value the LFO will have
                // 128 samples on, instead of jumping. From position 100 it aims at the gain for
                // 228, where evaluate takes over.
                int next = mPosition[c] + 128;
                if (next >= mWholePeriod)
                    next = 0;
                mNext[c] = next;
                mSlope[c] = (lfoGain(next) - mGain[c]) * mGlide;
            } else if (f == 0 || mPosition[c] >= mNext[c]) {
                evaluate(c);
            }
            out[base + c] = in[base + c] * mGain[c];
            // Passes the number of modulated channels, not the buffer's width: just these take a
            // share of mExtra, so a larger number would leave shares over.
            advance(c, count);
        }
        // Channels past kChannels are copied without modulation.
        for (int c = count; c < channels; c++)
            out[base + c] = in[base + c];
    }
    return ZEVO_OK;
}

ZEVO_RESULT DSPTremolo::setParameterFloatInternal(int index, float value) noexcept
{
    if (index < 0 || index >= NUM_PARAMS)
        return ZEVO_OK;
    storeFloat(&mTargets[index], value);
    // A phase of 0 doesn't move the LFO; it also withdraws a move that no read has picked up yet.
    if (index == PARAM_PHASE)
        __atomic_store_n(&mPhasePending, (uint8_t)(value > 0.0f ? 1 : 0), __ATOMIC_RELAXED);
    return ZEVO_OK;
}

ZEVO_RESULT DSPTremolo::getParameterFloatInternal(int index, float* value, char* text) noexcept
{
    if (index < 0 || index >= NUM_PARAMS)
        return ZEVO_OK;
    // Returns the target last set, which the audio may not use until the next block. A text buffer
    // must hold 32 characters.
    const float v = loadFloat(&mTargets[index]);
    if (value)
        *value = v;
    if (text)
        snprintf(text, 32, "%.02f", (double)v);
    return ZEVO_OK;
}

} // namespace Zevo
