/*
 * Designs and runs a second-order high-pass whose coefficients come from a cutoff, a resonance and
 * the output rate. Setters store only target values; the read path glides the working values
 * toward them, then filters what is left of the block with settled coefficients. The cutoff
 * ceiling has to exist before the parameter defaults are applied, because the setter clamps
 * against it. Once the working cutoff sits at that ceiling, the unit writes silence instead of
 * filtering.
 */
#include "zevo_dsp_highpass.h"

#include "zevo_dsp_effect_params.h"
#include "zevo_dsp_filter_simple.h"
#include "zevo_dsp_systemunit.h"
#include "zevo_dsp_unit_callbacks.h"
#include "zevo_systemi.h"

#include <math.h>
#include <stdio.h>

namespace Zevo {

namespace {

ZEVO_DSP_PARAMETER_DESC sParameterRecords[DSPHighPass::NUM_PARAMS];
ZEVO_DSP_PARAMETER_DESC* sParameters[DSPHighPass::NUM_PARAMS] = { &sParameterRecords[0], &sParameterRecords[1] };
ZEVO_DSP_DESCRIPTION sDescription;
DSPClassDescription sClass;

using Callbacks = DSPUnitCallbacks<DSPHighPass>;

} // namespace

const DSPClassDescription* DSPHighPass::getDescription()
{
    describeFloatParameter(&sParameterRecords[PARAM_CUTOFF], "Cutoff freq", "hz",
                           "Highpass cutoff frequency in hz.   10.0 to 22000.0.  Default = 5000.0.", 10.0f,
                           22000.0f, 5000.0f);
    describeFloatParameter(&sParameterRecords[PARAM_RESONANCE], "Resonance", "",
                           "Highpass resonance Q value. 1.0 to 10.0.  Default = 1.0.", 1.0f, 10.0f, 1.0f);
    ZEVO_DSP_DESCRIPTION d;
    DSPClassDescription cls;
    describeSystemUnit(&d, &cls, "Zevo Highpass", 0x20000, sParameters, NUM_PARAMS, (int)sizeof(DSPHighPass),
                       ZEVO_DSP_TYPE_HIGHPASS, 0, nullptr);
    d.create = Callbacks::create;
    d.reset = Callbacks::reset;
    d.read = Callbacks::read;
    d.setparameterfloat = Callbacks::setFloat;
    d.getparameterfloat = Callbacks::getFloat;
    d.shouldiprocess = SimpleFilter::shouldIProcessCallback;
    return keepSystemUnit(d, cls, &sDescription, &sClass);
}

DSPHighPass::Coefficients DSPHighPass::design(float resonance, float cutoff, int rate) noexcept
{
    // Angle of the cutoff on the unit circle. At 5000 Hz, 48000 Hz and resonance 1, w0 is about
    // 0.654, alpha 0.304 and a0 1.304, which gives b0 0.687, b1 -1.375, a1 -1.216 and a2 0.533.
    const float w0 = 2.0f * 3.14159265f * cutoff / (float)rate;
    const float cosine = cosf(w0);
    const float alpha = sinf(w0) / (2.0f * resonance);
    const float a0 = 1.0f + alpha;
    Coefficients c;
    // The numerator is b0 times 1, -2, 1, so it sums to zero and a constant input is removed
    // completely. Dividing by a0 leaves the newest output with a weight of one.
    c.b0 = (1.0f + cosine) * 0.5f / a0;
    c.b1 = -(1.0f + cosine) / a0;
    c.b2 = c.b0;
    c.a1 = -2.0f * cosine / a0;
    c.a2 = (1.0f - alpha) / a0;
    return c;
}

void DSPHighPass::updateCoefficients() noexcept
{
    mCoefficients = design(mResonance, mCutoff, mSystem->mSampleRate);
}

ZEVO_RESULT DSPHighPass::createInternal()
{
    // Keeps the cutoff 10 Hz below half the output rate, where sinf(w0) would reach zero. At 48000
    // Hz this is 23990, above the described maximum of 22000; at 32000 Hz it is 15990 and does
    // limit the parameter.
    mMaxCutoff = (float)mSystem->mSampleRate * 0.5f - 10.0f;
    mGuard = ChannelFilter::kDenormalGuard;
    const ZEVO_RESULT result = applyFloatDefaults(this, &sDescription, ZEVO_SRC, __LINE__);
    if (result != ZEVO_OK)
        return result;
    memset(mHistory, 0, sizeof(mHistory));
    // The working values start on the targets, so the first block does not glide in from stale
    // settings.
    mResonance = mResonanceTarget;
    mCutoff = mCutoffTarget;
    updateCoefficients();
    return ZEVO_OK;
}

ZEVO_RESULT DSPHighPass::resetInternal() noexcept
{
    // Only the filter memory is cleared; cutoff, resonance and any distance still to glide remain.
    memset(mHistory, 0, sizeof(mHistory));
    return ZEVO_OK;
}

ZEVO_RESULT DSPHighPass::readInternal(const float* in, float* out, unsigned int length, int channels) noexcept
{
    if (!in)
        return ZEVO_OK;
    if (!out || channels <= 0)
        return ZEVO_OK;
    // From here on, length is the count that the glide left over; zero means that the whole block
    // is already done.
    length = ChannelFilter::glide(*this, in, out, length, channels);
    if (length == 0)
        return ZEVO_OK;
    if (mCutoff >= mMaxCutoff) {
        memset(out, 0, sizeof(float) * (size_t)length * (size_t)channels);
        // Forgets the samples from before the silence, so that filtering later resumes from a
        // clean state. At most 32 channel rows are cleared, however many channels the block has.
        memset(mHistory, 0, sizeof(mHistory[0]) * (size_t)(channels < 32 ? channels : 32));
        return ZEVO_OK;
    }
    ChannelFilter::run(mCoefficients, in, out, length, channels, mHistory, &mGuard);
    return ZEVO_OK;
}

ZEVO_RESULT DSPHighPass::setParameterFloatInternal(int index, float value) noexcept
{
    // The clamped value is what the getter later reports: at 32000 Hz, a request for 22000 reads
    // back as 15990. Resonance is stored as given.
    if (index == PARAM_CUTOFF)
        storeFloat(&mCutoffTarget, value >= mMaxCutoff ? mMaxCutoff : value);
    else if (index == PARAM_RESONANCE)
        storeFloat(&mResonanceTarget, value);
    return ZEVO_OK;
}

ZEVO_RESULT DSPHighPass::getParameterFloatInternal(int index, float* value, char* text) noexcept
{
    if (index != PARAM_CUTOFF && index != PARAM_RESONANCE)
        return ZEVO_OK;
    reportFloatParameter(index == PARAM_CUTOFF ? &mCutoffTarget : &mResonanceTarget, value, text);
    return ZEVO_OK;
}

} // namespace Zevo
