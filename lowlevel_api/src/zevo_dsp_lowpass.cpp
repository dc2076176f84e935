/*
 * Low-pass filters audio with two second-order sections in series, designed from an analogue
 * Butterworth prototype. Setters only store target values; readInternal hands each block to
 * ChannelFilter::glide first and filters the length that it returns. The coefficients and the
 * per-channel history belong together, so updateCoefficients() adjusts the history whenever it
 * replaces the design. getDescription() has to run before a unit is created, since
 * createInternal() applies the defaults from the static description.
 */
#include "zevo_dsp_lowpass.h"

#include "zevo_dsp_effect_params.h"
#include "zevo_dsp_systemunit.h"
#include "zevo_dsp_unit_callbacks.h"
#include "zevo_systemi.h"

#include <math.h>
#include <stdio.h>

namespace Zevo {

namespace {

ZEVO_DSP_PARAMETER_DESC sParameterRecords[DSPLowPass::NUM_PARAMS];
ZEVO_DSP_PARAMETER_DESC* sParameters[DSPLowPass::NUM_PARAMS] = { &sParameterRecords[0], &sParameterRecords[1] };
ZEVO_DSP_DESCRIPTION sDescription;
DSPClassDescription sClass;

using Callbacks = DSPUnitCallbacks<DSPLowPass>;

ZEVO_RESULT shouldIProcessCallback(ZEVO_DSP_STATE* state, int inputsIdle, unsigned int length, unsigned int, int,
                                   int)
{
    return Callbacks::unitOf(state)->shouldIProcess(inputsIdle != 0, length);
}

/// Denominator damping of the two sections of the fourth-order Butterworth prototype: 2cos(3pi/8), 2cos(pi/8).
const float kPrototypeDamping[2] = { 0.765367f, 1.847759f };

} // namespace

const DSPClassDescription* DSPLowPass::getDescription()
{
    // The cutoff text names 1.0 as the lowest cutoff; the range, which the engine enforces, starts at 10.
    describeFloatParameter(&sParameterRecords[PARAM_CUTOFF], "Cutoff freq", "hz",
                           "Lowpass cutoff frequency in hz.   1.0 to output 22000.0.  Default = 5000.0.", 10.0f,
                           22000.0f, 5000.0f);
    describeFloatParameter(&sParameterRecords[PARAM_RESONANCE], "Resonance", "",
                           "Lowpass resonance Q value. 1.0 to 10.0.  Default = 1.0.", 1.0f, 10.0f, 1.0f);
    ZEVO_DSP_DESCRIPTION d;
    DSPClassDescription cls;
    describeSystemUnit(&d, &cls, "Zevo Lowpass", 0x20000, sParameters, NUM_PARAMS, (int)sizeof(DSPLowPass),
                       ZEVO_DSP_TYPE_LOWPASS, 0, nullptr);
    d.create = Callbacks::create;
    d.reset = Callbacks::reset;
    d.read = Callbacks::read;
    d.setparameterfloat = Callbacks::setFloat;
    d.getparameterfloat = Callbacks::getFloat;
    d.shouldiprocess = shouldIProcessCallback;
    return keepSystemUnit(d, cls, &sDescription, &sClass);
}

DSPLowPass::Coefficients DSPLowPass::design(float resonance, float cutoff, int rate) noexcept
{
    const float fs = (float)rate;
    // The tangent below has its pole at half the sample rate, so a cutoff above that is moved 10
    // Hz under it: 30000 at 48000 Hz becomes 23990.
    if (cutoff > fs * 0.5f)
        cutoff = fs * 0.5f - 10.0f;
    const float pi = 4.0f * atanf(1.0f);
    // The bilinear transform compresses the frequency axis; warping the cutoff beforehand makes it
    // land at the requested frequency. For 12000 at 48000 Hz the tangent is 1 and wp is 96000.
    const float wp = 2.0f * fs * tanf(pi * cutoff / fs);
    const float fs2 = fs * fs;
    Coefficients c;
    c.k = 1.0f;
    for (int i = 0; i < 2; i++) {
        // Prototype 1 / (1 + b1 s + s^2); the numerator has no s terms, so ad = 1, alpha1 = 2, alpha2 = 1.
        const float b1 = kPrototypeDamping[i] / (resonance * wp);
        // Resonance divides only the damping term b1, so a higher value sharpens the peak without
        // moving the cutoff.
        const float b2 = 1.0f / (wp * wp);
        // The constant term of the digital denominator, by which the others are divided. In the
        // 12000 Hz example with resonance 1, the first section has bd = 2.765, a gain of 0.3616
        // and feedback terms 0 and 0.4465, which gives a gain of 1 at zero frequency.
        const float bd = 4.0f * b2 * fs2 + 2.0f * b1 * fs + 1.0f;
        c.sectionGain[i] = 1.0f / bd;
        // k gathers the gains of both sections, so each numerator can stay at 1, 2, 1.
        c.k *= c.sectionGain[i];
        c.section[i][0] = (2.0f - 8.0f * b2 * fs2) / bd;
        c.section[i][1] = (4.0f * b2 * fs2 - 2.0f * b1 * fs + 1.0f) / bd;
        c.section[i][2] = 2.0f;
        c.section[i][3] = 1.0f;
    }
    return c;
}

void DSPLowPass::updateCoefficients() noexcept
{
    // Has to be read before the new design overwrites it.
    const float oldGain = mCoefficients.sectionGain[1];
    mCoefficients = design(mResonance, mCutoff, mSystem->mSampleRate);
    // The first section's history holds the input scaled by the second section's gain (the second section's
    // own history does not depend on it): rescale it, or a cutoff that falls by decades leaves it far too large.
    if (oldGain != 0.0f && oldGain != mCoefficients.sectionGain[1]) {
        // If the gain falls from 0.01 to 0.0001, the first section's two history values shrink by
        // the same factor of 0.01. The test above keeps a gain of 0 out of this division.
        const float ratio = mCoefficients.sectionGain[1] / oldGain;
        for (auto& history : mHistory) {
            history[0] *= ratio;
            history[1] *= ratio;
        }
    }
}

ZEVO_RESULT DSPLowPass::createInternal()
{
    mTail = 0;
    // Must be set before the defaults are applied, because the cutoff setter clamps against it. At
    // 48000 Hz it is 23990.
    mMaxCutoff = (float)mSystem->mSampleRate * 0.5f - 10.0f;
    mGuard = ChannelFilter::kDenormalGuard;
    const ZEVO_RESULT result = applyFloatDefaults(this, &sDescription, ZEVO_SRC, __LINE__);
    if (result != ZEVO_OK)
        return result;
    // The working values start at their targets, so a new unit begins with its defaults in force
    // and has no distance to glide.
    mResonance = mResonanceTarget;
    mCutoff = mCutoffTarget;
    updateCoefficients();
    return ZEVO_OK;
}

ZEVO_RESULT DSPLowPass::resetInternal() noexcept
{
    // Only the signal history is cleared; cutoff, resonance and coefficients stay as they are.
    memset(mHistory, 0, sizeof(mHistory));
    return ZEVO_OK;
}

ZEVO_RESULT DSPLowPass::readInternal(const float* in, float* out, unsigned int length, int channels) noexcept
{
    if (!in)
        return ZEVO_OK;
    if (!out || channels <= 0)
        return ZEVO_OK;
    length = ChannelFilter::glide(*this, in, out, length, channels);
    if (length == 0)
        return ZEVO_OK;
    // A cutoff at the limit bypasses the filter. At 32000 Hz the limit is 15990, so a requested
    // 22000 is stored as 15990 and, once reached, the audio is copied through.
    if (mCutoff >= mMaxCutoff) {
        if (out != in)
            memmove(out, in, sizeof(float) * (size_t)length * (size_t)channels);
        return ZEVO_OK;
    }
    ChannelFilter::run(mCoefficients, in, out, length, channels, mHistory, &mGuard);
    return ZEVO_OK;
}

ZEVO_RESULT DSPLowPass::setParameterFloatInternal(int index, float value) noexcept
{
    // The working cutoff and the coefficients are not touched here, so a block being filtered
    // keeps a consistent design. Other indices are ignored without an error.
    if (index == PARAM_CUTOFF)
        storeFloat(&mCutoffTarget, value >= mMaxCutoff ? mMaxCutoff : value);
    else if (index == PARAM_RESONANCE)
        storeFloat(&mResonanceTarget, value);
    return ZEVO_OK;
}

ZEVO_RESULT DSPLowPass::getParameterFloatInternal(int index, float* value, char* text) noexcept
{
    if (index != PARAM_CUTOFF && index != PARAM_RESONANCE)
        return ZEVO_OK;
    // Reports the target, so a caller reads back what it has set even while the working value is
    // still on its way.
    reportFloatParameter(index == PARAM_CUTOFF ? &mCutoffTarget : &mResonanceTarget, value, text);
    return ZEVO_OK;
}

ZEVO_RESULT DSPLowPass::shouldIProcess(bool inputsIdle, unsigned int length) noexcept
{
    // Live input rearms a tail of 4 frames, for which the filter keeps running once its inputs go
    // idle.
    if (!inputsIdle) {
        mTail = 4;
        return ZEVO_OK;
    }
    if (mTail == 0)
        return ZEVO_ERR_DSP_SILENCE;
    // Held at 0 because the unsigned difference would wrap. With blocks of 1024 one idle block is
    // still processed and the next reports silence; with blocks of 1 it takes four.
    mTail = mTail > length ? mTail - length : 0;
    return ZEVO_OK;
}

} // namespace Zevo
