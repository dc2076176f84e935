/*
 * Scales each frame by the inverse of a decaying peak, so quiet material rises toward full scale.
 * getDescription ties the callbacks and parameter records into static tables; createInternal takes
 * the sample rate and applies the defaults. Setting a parameter also refreshes mStep, the amount
 * the peak falls per frame. readInternal loads the settings once per block and carries the peak
 * between blocks in mPeak.
 */
#include "zevo_dsp_normalize.h"

#include "zevo_dsp_effect_params.h"
#include "zevo_dsp_filter_simple.h"
#include "zevo_dsp_systemunit.h"
#include "zevo_dsp_unit_callbacks.h"
#include "zevo_systemi.h"

#include <math.h>
#include <stdio.h>

namespace Zevo {

namespace {

ZEVO_DSP_PARAMETER_DESC sParameterRecords[DSPNormalize::NUM_PARAMS];
// A parameter added to the enum needs its entry here too, as an unlisted element would be a null
// pointer.
ZEVO_DSP_PARAMETER_DESC* sParameters[DSPNormalize::NUM_PARAMS] = { &sParameterRecords[0], &sParameterRecords[1],
                                                                    &sParameterRecords[2] };
ZEVO_DSP_DESCRIPTION sDescription;
DSPClassDescription sClass;

using Callbacks = DSPUnitCallbacks<DSPNormalize>;

} // namespace

const DSPClassDescription* DSPNormalize::getDescription()
{
    // The fade time is in milliseconds though its label reads "seconds"; the amplification's range starts at 0
    // though its text names 1.0.
    describeFloatParameter(&sParameterRecords[PARAM_FADETIME], "Fade in time", "seconds",
                           "Time to ramp the silence to full in ms.  0.0 to 20000.0. Default = 5000.0.", 0.0f,
                           20000.0f, 5000.0f);
    describeFloatParameter(&sParameterRecords[PARAM_THRESHOLD], "Lowest volume", "",
                           "Lower volume range threshold to ignore.  0.0 to 1.0.  Default = 0.1.  Raise higher to stop "
                           "amplification of very quiet signals.",
                           0.0f, 1.0f, 0.1f);
    describeFloatParameter(&sParameterRecords[PARAM_MAXAMP], "Maximum amp", "x",
                           "Maximum amplification allowed.  1.0 to 100000.0.  Default = 20.0.  1.0 = no "
                           "amplifaction, higher values allow more boost.",
                           0.0f, 100000.0f, 20.0f);
    ZEVO_DSP_DESCRIPTION d;
    DSPClassDescription cls;
    describeSystemUnit(&d, &cls, "Zevo Normalize", 0x20000, sParameters, NUM_PARAMS, (int)sizeof(DSPNormalize),
                       ZEVO_DSP_TYPE_NORMALIZE, 0, nullptr);
    d.create = Callbacks::create;
    d.release = Callbacks::release;
    d.reset = Callbacks::reset;
    d.read = Callbacks::read;
    d.setparameterfloat = Callbacks::setFloat;
    d.getparameterfloat = Callbacks::getFloat;
    d.shouldiprocess = SimpleFilter::shouldIProcessCallback;
    return keepSystemUnit(d, cls, &sDescription, &sClass);
}

ZEVO_RESULT DSPNormalize::createInternal()
{
    mPeak = 1.0f;
    // setParameterFloatInternal divides by mRate to get the step, so the rate has to be in place
    // before the defaults.
    mRate = mSystem->mSampleRate;
    return applyFloatDefaults(this, &sDescription, ZEVO_SRC, __LINE__);
}

ZEVO_RESULT DSPNormalize::resetInternal() noexcept
{
    mPeak = 1.0f;
    return ZEVO_OK;
}

ZEVO_RESULT DSPNormalize::readInternal(const float* in, float* out, unsigned int length, int channels) noexcept
{
    if (!in || !out || length == 0 || channels <= 0)
        return ZEVO_OK;
    const float step = loadFloat(&mStep), floor = loadFloat(&mThreshold), maxAmp = loadFloat(&mMaxAmp);
    float peak = mPeak;
    for (unsigned int i = 0; i < length; i++) {
        const float* frameIn = in + (size_t)i * (size_t)channels;
        float* frameOut = out + (size_t)i * (size_t)channels;
        peak -= step;
        if (peak < floor)
            peak = floor;
        // The peak covers all channels before any is scaled: one gain per frame keeps their
        // balance, and a louder frame already meets its own peak. With 0.5 held, a 0.8 sample
        // gives a gain of 1.25 and comes out at 1.0.
        for (int c = 0; c < channels; c++) {
            // Only finite samples raise the peak: one infinite sample would hold it there for good.
            const float magnitude = fabsf(frameIn[c]);
            if (magnitude > peak && magnitude <= 3.4028235e38f)
                peak = magnitude;
        }
        float gain = 1.0f / peak;
        // A floor of 0 lets the peak reach 0 and its inverse become infinite; the negated test
        // replaces that, and NaN, with the maximum.
        if (!(gain <= maxAmp))
            gain = maxAmp;
        for (int c = 0; c < channels; c++)
            frameOut[c] = gain * frameIn[c];
    }
    mPeak = peak;
    return ZEVO_OK;
}

ZEVO_RESULT DSPNormalize::setParameterFloatInternal(int index, float value) noexcept
{
    if (index == PARAM_FADETIME)
        storeFloat(&mFadeTime, value);
    else if (index == PARAM_THRESHOLD)
        storeFloat(&mThreshold, value);
    else if (index == PARAM_MAXAMP)
        storeFloat(&mMaxAmp, value);
    const float fade = loadFloat(&mFadeTime);
    // A fall of 1.0 is spread over the fade time: 5000 ms at 48000 Hz is 240000 frames, so the
    // step is 1/240000. A fade of 0 would divide by zero and gets a full step of 1.0 per frame
    // instead.
    storeFloat(&mStep, fade != 0.0f ? 1.0f / ((float)mRate * fade * 0.001f) : 1.0f);
    return ZEVO_OK;
}

ZEVO_RESULT DSPNormalize::getParameterFloatInternal(int index, float* value, char* text) noexcept
{
    const float* stored = index == PARAM_FADETIME ? &mFadeTime : index == PARAM_THRESHOLD ? &mThreshold
                        : index == PARAM_MAXAMP   ? &mMaxAmp
                                                  : nullptr;
    if (!stored)
        return ZEVO_OK;
    reportFloatParameter(stored, value, text);
    return ZEVO_OK;
}

} // namespace Zevo
