/*
 * Runs a recursive two-pole low-pass whose three coefficients are worked out from cutoff,
 * resonance and the mixer's sample rate. The setter stores only the two targets; the next read
 * compares them with the settings in use, redesigns on a difference and then filters the block
 * through ChannelFilter::run with the per-channel history. Create applies the defaults and makes
 * the first design, so reading starts with coefficients that match the targets. The descriptions
 * are shared statics that getDescription fills, and create reads sDescription, so the description
 * has to be built first.
 */
#include "zevo_dsp_lowpass2.h"

#include "zevo_debug.h"
#include "zevo_dsp_effect_params.h"
#include "zevo_dsp_filter_simple.h"
#include "zevo_dsp_systemunit.h"
#include "zevo_dsp_unit_callbacks.h"
#include "zevo_systemi.h"

#include <math.h>
#include <stdio.h>

namespace Zevo {

namespace {

ZEVO_DSP_PARAMETER_DESC sParameterRecords[DSPITLowPass::NUM_PARAMS];
ZEVO_DSP_PARAMETER_DESC* sParameters[DSPITLowPass::NUM_PARAMS] = { &sParameterRecords[0], &sParameterRecords[1] };
ZEVO_DSP_DESCRIPTION sDescription;
DSPClassDescription sClass;

using Callbacks = DSPUnitCallbacks<DSPITLowPass>;

} // namespace

const DSPClassDescription* DSPITLowPass::getDescription()
{
    describeFloatParameter(&sParameterRecords[PARAM_CUTOFF], "Cutoff freq", "hz",
                           "Lowpass cutoff frequency in hz.  1.0 to 22000.0.  Default = 5000.0", 1.0f, 22000.0f,
                           5000.0f);
    // The text names 0.0 as the lowest resonance; the range, which the engine enforces, starts at 1.
    describeFloatParameter(&sParameterRecords[PARAM_RESONANCE], "Resonance", "",
                           "Lowpass resonance Q value. 0.0 to 127.0.  Default = 1.0", 1.0f, 127.0f, 1.0f);
    ZEVO_DSP_DESCRIPTION d;
    DSPClassDescription cls;
    describeSystemUnit(&d, &cls, "Zevo IT Lowpass", 0x20000, sParameters, NUM_PARAMS, (int)sizeof(DSPITLowPass),
                       ZEVO_DSP_TYPE_ITLOWPASS, 0, nullptr);
    d.create = Callbacks::create;
    d.reset = Callbacks::reset;
    d.read = Callbacks::read;
    d.setparameterfloat = Callbacks::setFloat;
    d.getparameterfloat = Callbacks::getFloat;
    d.shouldiprocess = SimpleFilter::shouldIProcessCallback;
    return keepSystemUnit(d, cls, &sDescription, &sClass);
}

DSPITLowPass::Coefficients DSPITLowPass::design(float resonance, float cutoff, int rate) noexcept
{
    // Turns the resonance into a linear damping factor: 1 gives about 0.979, while 127 lowers it
    // by 23.8 dB to about 0.065.
    const float damping = powf(10.0f, resonance * 0.1875f * -0.05f);
    const float w = (6.2831855f / (float)rate) * cutoff;
    const float inverse = 1.0f / w;
    const float e = powf(inverse, 2.0f);
    float f = (1.0f - 2.0f * damping) * w;
    if (f > 2.0f)
        f = 2.0f;
    const float b = inverse * (2.0f * damping - f);
    // g scales the recursion to unity gain at DC, since 1 - b0 - b1 comes out as g. At 48000 Hz
    // with cutoff 5000 and resonance 1, e is about 2.33, b 3.95 and g 0.137, giving b0 1.183 and
    // b1 -0.320.
    const float g = 1.0f / (b + 1.0f + e);
    Coefficients c;
    c.b0 = (e + b + e) * g;
    c.b1 = -(g * e);
    c.a0 = g >= 0.00001f ? g : 0.0f;
    if (c.b0 > 1.999f && !(c.b1 >= -0.999f)) {
        // A double integrator: with any input gain left it would run away on DC, so it is silenced.
        c.b0 = 2.0f;
        c.b1 = -1.0f;
        c.a0 = 0.0f;
    }
    return c;
}

ZEVO_RESULT DSPITLowPass::createInternal()
{
    const ZEVO_RESULT result = applyFloatDefaults(this, &sDescription, ZEVO_SRC, __LINE__);
    if (result != ZEVO_OK)
        return result;
    memset(mHistory, 0, sizeof(mHistory));
    mGuard = ChannelFilter::kDenormalGuard;
    mResonance = mResonanceTarget;
    mCutoff = mCutoffTarget;
    mCoefficients = design(mResonance, mCutoff, mSystem->mSampleRate);
    return ZEVO_OK;
}

ZEVO_RESULT DSPITLowPass::resetInternal() noexcept
{
    memset(mHistory, 0, sizeof(mHistory));
    return ZEVO_OK;
}

ZEVO_RESULT DSPITLowPass::readInternal(const float* in, float* out, unsigned int length, int channels) noexcept
{
    if (!in)
        return ZEVO_OK;
    const float resonance = loadFloat(&mResonanceTarget), cutoff = loadFloat(&mCutoffTarget);
    // The powf calls in design are paid for only when a setting has changed. This comes before the
    // output test, so a call without an output buffer still takes up new settings.
    if (resonance != mResonance || cutoff != mCutoff) {
        mResonance = resonance;
        mCutoff = cutoff;
        mCoefficients = design(mResonance, mCutoff, mSystem->mSampleRate);
    }
    if (!out || channels <= 0)
        return ZEVO_OK;
    if (mCoefficients.silent()) {
        memset(out, 0, sizeof(float) * (size_t)length * (size_t)channels);
        // The history goes together with the output, so old samples do not ring on once the
        // settings leave the silent case. At most 32 channels are cleared.
        memset(mHistory, 0, sizeof(mHistory[0]) * (size_t)(channels < 32 ? channels : 32));
        return ZEVO_OK;
    }
    ChannelFilter::run(mCoefficients, in, out, length, channels, mHistory, &mGuard);
    return ZEVO_OK;
}

ZEVO_RESULT DSPITLowPass::setParameterFloatInternal(int index, float value) noexcept
{
    if (index == PARAM_CUTOFF)
        storeFloat(&mCutoffTarget, value);
    else if (index == PARAM_RESONANCE)
        storeFloat(&mResonanceTarget, value);
    return ZEVO_OK;
}

ZEVO_RESULT DSPITLowPass::getParameterFloatInternal(int index, float* value, char* text) noexcept
{
    if (index != PARAM_CUTOFF && index != PARAM_RESONANCE)
        return ZEVO_OK;
    reportFloatParameter(index == PARAM_CUTOFF ? &mCutoffTarget : &mResonanceTarget, value, text);
    return ZEVO_OK;
}

} // namespace Zevo
