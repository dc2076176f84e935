/*
 * Filters audio block by block with one peaking band whose settings may be changed between blocks.
 * Setters write to mTarget; at the start of a block readInternal copies the targets into mCurrent
 * and redesigns the coefficients if a value differs. The filter memory in mHistory carries over
 * from block to block, also across a redesign, and is cleared on creation and reset.
 * getDescription ties these methods to the unit's callbacks and parameter ranges.
 */
#include "zevo_dsp_parameq.h"

#include "zevo_dsp_effect_params.h"
#include "zevo_dsp_filter_simple.h"
#include "zevo_dsp_systemunit.h"
#include "zevo_dsp_unit_callbacks.h"
#include "zevo_systemi.h"

#include <math.h>
#include <stdio.h>

namespace Zevo {

namespace {

ZEVO_DSP_PARAMETER_DESC sParameterRecords[DSPParamEQ::NUM_PARAMS];
// One pointer per record, in enum order. A new parameter needs its own entry here, since an array
// sized by NUM_PARAMS would otherwise end in a null pointer.
ZEVO_DSP_PARAMETER_DESC* sParameters[DSPParamEQ::NUM_PARAMS] = { &sParameterRecords[0], &sParameterRecords[1],
                                                                  &sParameterRecords[2] };
ZEVO_DSP_DESCRIPTION sDescription;
DSPClassDescription sClass;

using Callbacks = DSPUnitCallbacks<DSPParamEQ>;

} // namespace

const DSPClassDescription* DSPParamEQ::getDescription()
{
    describeFloatParameter(&sParameterRecords[PARAM_CENTER], "Center freq", "Hz",
                           "Frequency center.  20.0 to 22000.0.  Default = 8000.0.", 20.0f, 22000.0f, 8000.0f);
    describeFloatParameter(&sParameterRecords[PARAM_BANDWIDTH], "Octave range", "Octaves",
                           "Octave range around the center frequency to filter.  0.2 to 5.0.  Default = 1.0.", 0.2f,
                           5.0f, 1.0f);
    // The text names 1.0 as the default gain; the default is 0 dB.
    describeFloatParameter(&sParameterRecords[PARAM_GAIN], "Frequency gain", "dB",
                           "Frequency Gain.  -30.0 to 30.0.  Default = 1.0.", -30.0f, 30.0f, 0.0f);
    ZEVO_DSP_DESCRIPTION d;
    DSPClassDescription cls;
    describeSystemUnit(&d, &cls, "Zevo ParamEQ", 0x20000, sParameters, NUM_PARAMS, (int)sizeof(DSPParamEQ),
                       ZEVO_DSP_TYPE_PARAMEQ, 0, nullptr);
    d.create = Callbacks::create;
    d.reset = Callbacks::reset;
    d.read = Callbacks::read;
    d.setparameterfloat = Callbacks::setFloat;
    d.getparameterfloat = Callbacks::getFloat;
    d.shouldiprocess = SimpleFilter::shouldIProcessCallback;
    return keepSystemUnit(d, cls, &sDescription, &sClass);
}

// The coefficients are divided by the leading feedback term, so that term becomes 1 and is not
// stored. At 8000 Hz, 1 octave and a rate of 48000, w0 is 1.047 and alpha 0.433. With 0 dB, a is
// 1, so b0 is 1, b1 equals a1 and b2 equals a2: the band then leaves the signal unchanged.
ChannelFilter::DirectForm1 DSPParamEQ::design(float center, float octaves, float gainDB, int rate) noexcept
{
    const float a = powf(10.0f, gainDB * 0.05f);
    const float w0 = center * 6.2831855f / (float)rate;
    const float alpha = sinf(w0) / ((1.0f / octaves) * 2.0f);
    const float cosine = -2.0f * cosf(w0);
    const float inverse = 1.0f / (1.0f + alpha / a);
    ChannelFilter::DirectForm1 c;
    c.b0 = (1.0f + alpha * a) * inverse;
    c.b1 = cosine * inverse;
    c.b2 = (1.0f - alpha * a) * inverse;
    c.a1 = cosine * inverse;
    c.a2 = (1.0f - alpha / a) * inverse;
    return c;
}

ZEVO_RESULT DSPParamEQ::createInternal()
{
    const ZEVO_RESULT result = applyFloatDefaults(this, &sDescription, ZEVO_SRC, __LINE__);
    if (result != ZEVO_OK)
        return result;
    memset(mHistory, 0, sizeof(mHistory));
    mNoGuard = 0.0f;
    // With current and target equal and the coefficients designed here, the first block redesigns
    // only if a setting has changed since.
    for (int i = 0; i < NUM_PARAMS; i++)
        mCurrent[i] = mTarget[i];
    mCoefficients = design(mCurrent[PARAM_CENTER], mCurrent[PARAM_BANDWIDTH], mCurrent[PARAM_GAIN],
                           mSystem->mSampleRate);
    return ZEVO_OK;
}

ZEVO_RESULT DSPParamEQ::resetInternal() noexcept
{
    memset(mHistory, 0, sizeof(mHistory));
    return ZEVO_OK;
}

ZEVO_RESULT DSPParamEQ::readInternal(const float* in, float* out, unsigned int length, int channels) noexcept
{
    if (!in)
        return ZEVO_OK;
    bool changed = false;
    // Each target is loaded once, so the whole block runs on one set of coefficients. This happens
    // before the output check, so a call without output still takes up new settings.
    for (int i = 0; i < NUM_PARAMS; i++) {
        const float target = loadFloat(&mTarget[i]);
        changed |= target != mCurrent[i];
        mCurrent[i] = target;
    }
    if (changed)
        mCoefficients = design(mCurrent[PARAM_CENTER], mCurrent[PARAM_BANDWIDTH], mCurrent[PARAM_GAIN],
                               mSystem->mSampleRate);
    if (!out || channels <= 0)
        return ZEVO_OK;
    // The peaking band adds no denormal guard: its guard stays 0.
    ChannelFilter::run(mCoefficients, in, out, length, channels, mHistory, &mNoGuard);
    return ZEVO_OK;
}

ZEVO_RESULT DSPParamEQ::setParameterFloatInternal(int index, float value) noexcept
{
    if (index < 0 || index >= NUM_PARAMS)
        return ZEVO_OK;
    // The centre stays 100 Hz below half the sample rate, which keeps w0 under pi and the sine in
    // design positive: at 44100 a request for 22000 becomes 21950.
    if (index == PARAM_CENTER) {
        const float top = (float)mSystem->mSampleRate * 0.5f - 100.0f;
        if (value >= top)
            value = top;
    }
    storeFloat(&mTarget[index], value);
    return ZEVO_OK;
}

ZEVO_RESULT DSPParamEQ::getParameterFloatInternal(int index, float* value, char* text) noexcept
{
    if (index < 0 || index >= NUM_PARAMS)
        return ZEVO_OK;
    // Reports the target, with the centre as limited by the setter, even if no block has used it
    // yet.
    reportFloatParameter(&mTarget[index], value, text);
    return ZEVO_OK;
}

} // namespace Zevo
