/*
 * Adds to each channel a delayed copy of itself whose delay is swept by a cosine, with three
 * voices of different phase shared out over the channels. Setters store only targets; each read
 * picks them up, recomputes gains and sweep depth, and lets the depth glide. The delay line is
 * allocated by the first read and again when the channel count changes, which also resets the
 * effect.
 */
#include "zevo_dsp_chorus.h"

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

ZEVO_DSP_PARAMETER_DESC sParameterRecords[DSPChorus::NUM_PARAMS];
ZEVO_DSP_PARAMETER_DESC* sParameters[DSPChorus::NUM_PARAMS] = {&sParameterRecords[0], &sParameterRecords[1],
                                                               &sParameterRecords[2]};
ZEVO_DSP_DESCRIPTION sDescription;
DSPClassDescription sClass;

using Callbacks = DSPUnitCallbacks<DSPChorus>;

inline float clampPercent(float x) noexcept { return x < 0.0f ? 0.0f : x > 100.0f ? 100.0f : x; }

// Largest change of the sweep depth per sample, in frames: a change of 32 frames takes 1024
// samples.
constexpr float kGlideStep = 1.0f / 32.0f;

} // namespace

// Holds only the first quarter of a cosine, from 1 down to just above 0; cosLookup derives the
// other three quarters.
void fillCosTable(float* table) noexcept
{
    for (int i = 0; i < kCosTableSize; i++)
        table[i] = (float)cos((double)i * (3.14159265358979323846 / 2.0) / (double)kCosTableSize);
}

// The phase x counts cycles, with 32768 steps to each: 0.5 becomes step 16384, half a cycle. The
// mirrored quarters read backwards from the last entry, so k = 0 stays inside the table.
float cosLookup(const float* table, float x) noexcept
{
    const float scaled = x * 32768.0f;
    // Out-of-range and NaN phases land in the table like any other value instead of overflowing the conversion.
    const long long whole = scaled == scaled && fabsf(scaled) < 9.2e18f ? (long long)scaled : 0;
    // Cosine is even, so a negative phase can use its absolute value: -0.25 and 0.25 both give
    // step 8192. The mask then removes whole cycles.
    const unsigned int u = (unsigned int)(whole < 0 ? -whole : whole) & 0x7FFFu;
    const unsigned int q = u / kCosTableSize;
    const unsigned int k = u % kCosTableSize;
    switch (q) {
    case 0:
        return table[k];
    case 1:
        return -table[kCosTableSize - 1 - k];
    case 2:
        return -table[k];
    default:
        return table[kCosTableSize - 1 - k];
    }
}

const DSPClassDescription* DSPChorus::getDescription()
{
    describeFloatParameter(&sParameterRecords[PARAM_MIX], "Mix", "%",
                           "Volume of original signal to pass to output.  0.0 to 100.0. Default = 100.", 0.0f, 100.0f,
                           100.0f);
    describeFloatParameter(&sParameterRecords[PARAM_RATE], "Rate", "Hz",
                           "Chorus modulation rate in Hz.  0.0 to 20.0.  Default = 0.8 Hz.", 0.0f, 20.0f, 0.8f);
    describeFloatParameter(&sParameterRecords[PARAM_DEPTH], "Depth", "%",
                           "Chorus modulation depth.  0.0 to 100.0.  Default = 3.0.", 0.0f, 100.0f, 3.0f);
    ZEVO_DSP_DESCRIPTION d;
    DSPClassDescription cls;
    describeSystemUnit(&d, &cls, "Zevo Chorus", 0x20000, sParameters, NUM_PARAMS, (int)sizeof(DSPChorus),
                       ZEVO_DSP_TYPE_CHORUS, 0, nullptr);
    d.create = Callbacks::create;
    d.release = Callbacks::release;
    d.reset = Callbacks::reset;
    d.read = Callbacks::read;
    d.setparameterfloat = Callbacks::setFloat;
    d.getparameterfloat = Callbacks::getFloat;
    d.shouldiprocess = SimpleFilter::shouldIProcessCallback;
    return keepSystemUnit(d, cls, &sDescription, &sClass);
}

// Voices enter one after another as the mix rises: the first up to 50, the second from 50 to 75,
// the third from 75 to 100. The dry gain falls meanwhile to make room: at 50 it is 0.8 and only
// voice 0 sounds, also at 0.8; at 100 the dry gain and all three voices are at about 0.667.
void DSPChorus::updateGains() noexcept
{
    const float m = mMix;
    mDryGain = 200.0f / (m + 200.0f);
    mWetGain[0] = clampPercent(2.0f * m) * 0.01f * mDryGain;
    mWetGain[1] = clampPercent(4.0f * m - 200.0f) * 0.01f * mDryGain;
    mWetGain[2] = clampPercent(4.0f * m - 300.0f) * 0.01f * mDryGain;
    mPhaseStep = mRate / (float)mOutputRate;
}

// Depth acts by its square: at 48000 Hz, 100 percent sweeps 4800 frames (100 ms), while the
// default of 3 percent sweeps about 4.3.
float DSPChorus::sweepFrames() const noexcept
{
    return (float)mOutputRate * mDepth * mDepth * 0.0001f * 0.001f * 100.0f;
}

ZEVO_RESULT DSPChorus::createInternal()
{
    fillCosTable(mCosTable);
    mOutputRate = mSystem->mSampleRate;
    mLine = ModulatedLine();
    mPhase = 0.0f;
    // Defaults go in before the reset because the reset copies the targets into the working
    // values. The output rate must be known by then too, since updateGains divides by it.
    const ZEVO_RESULT result = applyFloatDefaults(this, &sDescription, ZEVO_SRC, __LINE__);
    if (result != ZEVO_OK)
        return result;
    return resetInternal();
}

ZEVO_RESULT DSPChorus::releaseInternal()
{
    mLine.release();
    return ZEVO_OK;
}

// Takes the targets over at once, without a glide, and restarts the modulation with the voices a
// quarter cycle apart.
ZEVO_RESULT DSPChorus::resetInternal() noexcept
{
    mLine.clear();
    mPhase = 0.0f;
    mMix = loadFloat(&mMixTarget);
    mRate = loadFloat(&mRateTarget);
    mDepth = loadFloat(&mDepthTarget);
    updateGains();
    mSweepTarget = sweepFrames();
    mSweep = mSweepTarget;
    mVoiceOffset[0] = 0.0f;
    mVoiceOffset[1] = 0.25f;
    mVoiceOffset[2] = 0.5f;
    return ZEVO_OK;
}

ZEVO_RESULT DSPChorus::allocateLine() noexcept
{
    const ZEVO_RESULT result = mLine.allocate(mSystem, mOutputRate, 120.0f, mLine.mChannels);
    if (result != ZEVO_OK)
        return result;
    return resetInternal();
}

ZEVO_RESULT DSPChorus::readInternal(const float* in, float* out, unsigned int length, int channels) noexcept
{
    if (channels <= 0)
        return ZEVO_OK;
    // The count is stored before allocation is tried, so after a failure only the test for a
    // missing line leads to another attempt.
    if (channels != mLine.mChannels || !mLine.mLine) {
        // A failed allocation is tried again at the next read; meanwhile the input passes through.
        mLine.mChannels = channels;
        const ZEVO_RESULT result = allocateLine();
        if (result != ZEVO_OK) {
            if (in && out && out != in)
                memmove(out, in, sizeof(float) * (size_t)length * (size_t)channels);
            return result;
        }
    }
    if (!in || !out)
        return ZEVO_OK;
    // Each target is loaded once, so the comparison and the copy below use the same value even if
    // a setter runs in between.
    const float depth = loadFloat(&mDepthTarget);
    const float mix = loadFloat(&mMixTarget);
    const float rate = loadFloat(&mRateTarget);
    if (depth != mDepth || mix != mMix || rate != mRate) {
        const bool depthChanged = depth != mDepth;
        mDepth = depth;
        mMix = mix;
        mRate = rate;
        updateGains();
        if (depthChanged)
            mSweepTarget = sweepFrames();
    }
    const int L = mLine.mLength;
    const float W = mLine.wrapLimit();
    const int C = channels;
    unsigned int remaining = length;
    while (remaining > 0) {
        // A chunk stops at the end of the line, so the write position wraps only between chunks:
        // with L = 5760 and the position at 5500, 1024 frames split into 260 and 764.
        const unsigned int chunk =
            remaining < (unsigned int)(L - mLine.mWrite) ? remaining : (unsigned int)(L - mLine.mWrite);
        // The whole chunk is stored before any output is written, so a delay of 0 can read the
        // present frame, and processing in place does not overwrite input the line still needs.
        mLine.write(in, chunk);
        for (unsigned int j = 0; j < chunk; j++) {
            // Within one step of the target the depth lands on it exactly instead of swinging
            // around it.
            if (mSweep < mSweepTarget - kGlideStep)
                mSweep += kGlideStep;
            else if (mSweep > mSweepTarget + kGlideStep)
                mSweep -= kGlideStep;
            else
                mSweep = mSweepTarget;
            for (int c = 0; c < C; c++) {
                // Voices repeat every three channels, so channel 3 uses voice 0 again.
                const int voice = c % 3;
                const float l = cosLookup(mCosTable, mVoiceOffset[voice] + mPhase);
                // The delay runs from 0 at l = 1 to the sweep depth at l = -1.
                const float p = ModulatedLine::wrapPosition((l - 1.0f) * 0.5f * mSweep + (float)(mLine.mWrite + (int)j), W);
                const size_t at = (size_t)j * C + c;
                out[at] = mLine.read(p, c) * mWetGain[voice] + in[at] * mDryGain;
            }
            // Advances once per frame, after all channels have used the same phase. Folding back
            // past 1 keeps the value small, so the tiny step is not lost to float rounding.
            mPhase += mPhaseStep;
            if (mPhase > 1.0f)
                mPhase -= 1.0f;
        }
        mLine.mWrite += (int)chunk;
        if (mLine.mWrite >= L)
            mLine.mWrite = 0;
        const size_t samples = (size_t)chunk * (size_t)C;
        in += samples;
        out += samples;
        remaining -= chunk;
    }
    return ZEVO_OK;
}

ZEVO_RESULT DSPChorus::setParameterFloatInternal(int index, float value) noexcept
{
    // The order must follow the parameter indices, here and in the getter; an index out of range
    // is ignored.
    float* targets[] = {&mMixTarget, &mRateTarget, &mDepthTarget};
    if (index >= 0 && index < NUM_PARAMS)
        storeFloat(targets[index], value);
    return ZEVO_OK;
}

ZEVO_RESULT DSPChorus::getParameterFloatInternal(int index, float* value, char* text) noexcept
{
    float* targets[] = {&mMixTarget, &mRateTarget, &mDepthTarget};
    if (index < 0 || index >= NUM_PARAMS)
        return ZEVO_OK;
    const float v = loadFloat(targets[index]);
    if (value)
        *value = v;
    if (text)
        snprintf(text, 32, "%.02f", (double)v);
    return ZEVO_OK;
}

} // namespace Zevo
