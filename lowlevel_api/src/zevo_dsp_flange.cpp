/*
 * Mixes a signal with a copy read back from a modulated delay line, one cosine sweep serving all
 * channels. Setters only store into mTargets; readInternal compares those with its working values
 * at the start of a block and derives gains, sweep and phase step again when they differ. The line
 * itself is allocated by the first read, since the channel count is not known before then.
 * getDescription has to run before createInternal, which takes the defaults from sDescription.
 */
#include "zevo_dsp_flange.h"

#include "zevo_debug.h"
#include "zevo_dsp_effect_params.h"
#include "zevo_dsp_filter_simple.h"
#include "zevo_dsp_systemunit.h"
#include "zevo_dsp_unit_callbacks.h"
#include "zevo_systemi.h"

#include <stdio.h>
#include <string.h>

namespace Zevo {

namespace {

ZEVO_DSP_PARAMETER_DESC sParameterRecords[DSPFlange::NUM_PARAMS];
// Listed in enum order, because the index given to the setter and getter selects the same slot in
// mTargets. A new parameter needs its pointer here too.
ZEVO_DSP_PARAMETER_DESC* sParameters[DSPFlange::NUM_PARAMS] = {&sParameterRecords[0], &sParameterRecords[1],
                                                               &sParameterRecords[2]};
ZEVO_DSP_DESCRIPTION sDescription;
DSPClassDescription sClass;

using Callbacks = DSPUnitCallbacks<DSPFlange>;

// In samples of delay per output frame. Going from a sweep of 960 to 240 takes 720 * 64 = 46080
// frames, so a depth change bends the pitch slightly instead of jumping.
constexpr float kGlideStep = 1.0f / 64.0f;

} // namespace

const DSPClassDescription* DSPFlange::getDescription()
{
    describeFloatParameter(&sParameterRecords[PARAM_MIX], "Mix", "%",
                           "Percentage of wet signal in mix.  0.0 to 100.0. Default = 50.0.", 0.0f, 100.0f, 50.0f);
    describeFloatParameter(&sParameterRecords[PARAM_DEPTH], "Depth", "",
                           "Flange depth in ms.  0.01 to 1.0.  Default = 1.0.", 0.01f, 1.0f, 1.0f);
    describeFloatParameter(&sParameterRecords[PARAM_RATE], "Rate", "Hz", "Flange speed in Hz.  0.0 to 20.0.  Default = 0.1.",
                           0.0f, 20.0f, 0.1f);
    ZEVO_DSP_DESCRIPTION d;
    DSPClassDescription cls;
    describeSystemUnit(&d, &cls, "Zevo Flange", 0x20000, sParameters, NUM_PARAMS, (int)sizeof(DSPFlange),
                       ZEVO_DSP_TYPE_FLANGE, 0, nullptr);
    d.create = Callbacks::create;
    d.release = Callbacks::release;
    d.reset = Callbacks::reset;
    d.read = Callbacks::read;
    d.setparameterfloat = Callbacks::setFloat;
    d.getparameterfloat = Callbacks::getFloat;
    d.shouldiprocess = SimpleFilter::shouldIProcessCallback;
    return keepSystemUnit(d, cls, &sDescription, &sClass);
}

void DSPFlange::updateValues(bool depthChanged) noexcept
{
    mWetGain = mMix * 0.01f;
    mDryGain = 1.0f - mWetGain;
    if (depthChanged) {
        // Depth counts squared: at 48000 Hz, depth 1.0 gives 1920 * 0.5 = 960 samples (20 ms) and
        // depth 0.5 gives 960 * 0.25 = 240 (5 ms). Depth 0.01 would give about 0.1, so the floor
        // of 4 applies.
        mSweepTarget = mDepth * 40.0f * (float)mOutputRate * 0.001f * (mDepth * 0.5f);
        if (mSweepTarget < 4.0f)
            mSweepTarget = 4.0f;
    }
    mPhaseStep = mRate / (float)mOutputRate;
}

ZEVO_RESULT DSPFlange::createInternal()
{
    fillCosTable(mCosTable);
    // Must be set before the reset below, where updateValues divides by it.
    mOutputRate = mSystem->mSampleRate;
    mLine = ModulatedLine();
    const ZEVO_RESULT result = applyFloatDefaults(this, &sDescription, ZEVO_SRC, __LINE__);
    if (result != ZEVO_OK)
        return result;
    return resetInternal();
}

ZEVO_RESULT DSPFlange::releaseInternal()
{
    mLine.release();
    return ZEVO_OK;
}

ZEVO_RESULT DSPFlange::resetInternal() noexcept
{
    mLine.clear();
    mPhase = 0.0f;
    mMix = loadFloat(&mTargets[PARAM_MIX]);
    mDepth = loadFloat(&mTargets[PARAM_DEPTH]);
    mRate = loadFloat(&mTargets[PARAM_RATE]);
    updateValues(true);
    // A reset starts at the full target, without the glide.
    mSweep = mSweepTarget;
    return ZEVO_OK;
}

ZEVO_RESULT DSPFlange::readInternal(const float* in, float* out, unsigned int length, int channels) noexcept
{
    if (channels <= 0)
        return ZEVO_OK;
    if (channels != mLine.mChannels || !mLine.mLine) {
        // A failed allocation is tried again at the next read; meanwhile the input passes through.
        ZEVO_RESULT result = mLine.allocate(mSystem, mOutputRate, 40.0f, channels);
        if (result == ZEVO_OK)
            result = resetInternal();
        if (result != ZEVO_OK) {
            if (in && out && out != in)
                memmove(out, in, sizeof(float) * (size_t)length * (size_t)channels);
            return result;
        }
    }
    if (!in || !out)
        return ZEVO_OK;
    const float mix = loadFloat(&mTargets[PARAM_MIX]);
    const float depth = loadFloat(&mTargets[PARAM_DEPTH]);
    const float rate = loadFloat(&mTargets[PARAM_RATE]);
    // Mix and rate apply from this block's first frame; a new depth only moves mSweepTarget, which
    // mSweep then approaches.
    if (mix != mMix || depth != mDepth || rate != mRate) {
        const bool depthChanged = depth != mDepth;
        mMix = mix;
        mDepth = depth;
        mRate = rate;
        updateValues(depthChanged);
    }
    const int L = mLine.mLength;
    const float W = mLine.wrapLimit();
    const int C = channels;
    unsigned int remaining = length;
    while (remaining > 0) {
        // A chunk stops at the end of the line: with L = 1000, mWrite = 900 and 256 frames left,
        // it is 100 frames, then 156.
        const unsigned int chunk =
            remaining < (unsigned int)(L - mLine.mWrite) ? remaining : (unsigned int)(L - mLine.mWrite);
        // Written before any output, so in and out may be the same buffer and a delay of zero
        // finds its sample.
        mLine.write(in, chunk);
        for (unsigned int j = 0; j < chunk; j++) {
            if (mSweep < mSweepTarget - kGlideStep)
                mSweep += kGlideStep;
            else if (mSweep > mSweepTarget + kGlideStep)
                mSweep -= kGlideStep;
            else
                mSweep = mSweepTarget;
            const float l = cosLookup(mCosTable, mPhase);
            // The cosine term runs from 0 down to -mSweep, so the position never passes the frame
            // being processed.
            const float p = ModulatedLine::wrapPosition((l - 1.0f) * 0.5f * mSweep + (float)(mLine.mWrite + (int)j), W);
            for (int c = 0; c < C; c++) {
                const size_t at = (size_t)j * C + c;
                out[at] = mLine.read(p, c) * mWetGain + in[at] * mDryGain;
            }
            mPhase += mPhaseStep;
            if (mPhase > 1.0f)
                mPhase -= 1.0f;
        }
        mLine.mWrite += (int)chunk;
        // Keeps mWrite below L, so the next chunk is never empty.
        if (mLine.mWrite >= L)
            mLine.mWrite = 0;
        const size_t samples = (size_t)chunk * (size_t)C;
        in += samples;
        out += samples;
        remaining -= chunk;
    }
    return ZEVO_OK;
}

ZEVO_RESULT DSPFlange::setParameterFloatInternal(int index, float value) noexcept
{
    // An unknown index is ignored and still returns ZEVO_OK.
    if (index >= 0 && index < NUM_PARAMS)
        storeFloat(&mTargets[index], value);
    return ZEVO_OK;
}

ZEVO_RESULT DSPFlange::getParameterFloatInternal(int index, float* value, char* text) noexcept
{
    if (index < 0 || index >= NUM_PARAMS)
        return ZEVO_OK;
    const float v = loadFloat(&mTargets[index]);
    if (value)
        *value = v;
    // The caller's text buffer must hold 32 bytes.
    if (text)
        snprintf(text, 32, index == PARAM_MIX ? "%.1f" : "%.02f", (double)v);
    return ZEVO_OK;
}

} // namespace Zevo
