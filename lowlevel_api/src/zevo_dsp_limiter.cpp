/*
 * Keeps interleaved float audio under a ceiling by dividing that ceiling by a running peak
 * envelope. The float setter turns dB values into linear gains and the release time into a
 * per-frame decay factor, and stores them atomically; readInternal loads them once per block and
 * sends each sample through limit(). The envelopes live in the unit and carry over from block to
 * block, one per channel, or only the first one in linked mode. getDescription() must have filled
 * the static parameter records before a unit is created, because createInternal() takes its
 * defaults from them.
 */
#include "zevo_dsp_limiter.h"

#include "zevo_debug.h"
#include "zevo_dsp_effect_params.h"
#include "zevo_dsp_filter_simple.h"
#include "zevo_dsp_systemunit.h"
#include "zevo_dsp_unit_callbacks.h"
#include "zevo_string.h"
#include "zevo_systemi.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

namespace Zevo {

namespace {

ZEVO_DSP_PARAMETER_DESC sParameterRecords[DSPLimiter::NUM_PARAMS];
ZEVO_DSP_PARAMETER_DESC* sParameters[DSPLimiter::NUM_PARAMS] = {&sParameterRecords[0], &sParameterRecords[1],
                                                                &sParameterRecords[2], &sParameterRecords[3]};
ZEVO_DSP_DESCRIPTION sDescription;
DSPClassDescription sClass;

using Callbacks = DSPUnitCallbacks<DSPLimiter>;

// The unit holds only plain values, so there is nothing to give back.
ZEVO_RESULT releaseCallback(ZEVO_DSP_STATE*) { return ZEVO_OK; }

// The floor of -80 stands in for the minus infinity that log10f gives for 0. A gain of 0.5 gives
// about -6.02.
float gainToLevel(float gain) noexcept { return gain > 0.0f ? 20.0f * log10f(gain) : -80.0f; }

// One sample through an envelope; a non-finite sample leaves the envelope where it is.
inline float limit(float x, float& envelope, float ceiling, float maximizer) noexcept
{
    const float magnitude = fabsf(x);
    // NaN fails the first comparison and infinity the second, so neither can enter the envelope.
    if (magnitude > envelope && magnitude <= 3.4028235e38f)
        envelope = magnitude;
    // The envelope is now at least as large as a finite sample, so the product cannot exceed the
    // ceiling beyond rounding. With ceiling 0.5 and envelope 2.0 the gain is 0.25 and a sample of
    // 2.0 leaves as 0.5. With envelope 0.1 the ratio would be 5, and a maximizer gain of 1 holds
    // it at 1.
    float gain = ceiling / envelope;
    if (gain > maximizer)
        gain = maximizer;
    return gain * x;
}

} // namespace

const DSPClassDescription* DSPLimiter::getDescription()
{
    describeFloatParameter(&sParameterRecords[PARAM_RELEASETIME], "Release Time", "ms",
                           "Time to ramp the silence to full in ms.  0.0 to 1000.0. Default = 10.0.", 1.0f, 1000.0f,
                           10.0f);
    describeFloatParameter(&sParameterRecords[PARAM_CEILING], "Ceiling", "dB",
                           "Maximum level of the output signal in dB.  -12.0 to 0.0.  Default = 0.0.", -12.0f, 0.0f,
                           0.0f);
    describeFloatParameter(&sParameterRecords[PARAM_MAXIMIZERGAIN], "Maximizer Gain", "dB",
                           "Maximum amplification allowed in dB.  0.0 to 12.0.  Default = 0.0. 0.0 = no amplifaction, "
                           "higher values allow more boost.",
                           0.0f, 12.0f, 1.0f);
    ZEVO_DSP_PARAMETER_DESC mode;
    // Zeroing also sets the default value to false, which is the independent mode.
    memset(&mode, 0, sizeof(mode));
    mode.type = ZEVO_DSP_PARAMETER_TYPE_BOOL;
    stringCopy(mode.name, "Mode", (int)sizeof(mode.name));
    mode.description = "Channel processing mode.  true or false.  Default = false.  false = Independent (limiter per "
                       "channel), true = Linked";
    sParameterRecords[PARAM_MODE] = mode;

    ZEVO_DSP_DESCRIPTION d;
    DSPClassDescription cls;
    describeSystemUnit(&d, &cls, "Zevo Limiter", 0x20000, sParameters, NUM_PARAMS, (int)sizeof(DSPLimiter),
                       ZEVO_DSP_TYPE_LIMITER, 0, nullptr);
    d.create = Callbacks::create;
    d.release = releaseCallback;
    d.reset = Callbacks::reset;
    d.read = Callbacks::read;
    d.setparameterfloat = Callbacks::setFloat;
    d.getparameterfloat = Callbacks::getFloat;
    d.setparameterbool = Callbacks::setBool;
    d.getparameterbool = Callbacks::getBool;
    d.shouldiprocess = SimpleFilter::shouldIProcessCallback;
    return keepSystemUnit(d, cls, &sDescription, &sClass);
}

ZEVO_RESULT DSPLimiter::createInternal()
{
    // Starting at full scale makes the first gain equal the ceiling instead of a boost, and keeps
    // the division in limit() away from 0.
    for (float& e : mEnvelope)
        e = 1.0f;
    // The rate has to be known before the defaults are applied, since the float setter divides by
    // it for the release coefficient.
    mRate = mSystem->mSampleRate;
    // The release time has index 0, so it is set before the later float parameters recompute the
    // coefficient from it.
    for (int i = 0; i < NUM_PARAMS; i++) {
        const ZEVO_DSP_PARAMETER_DESC* p = sParameters[i];
        const ZEVO_RESULT result = p->type == ZEVO_DSP_PARAMETER_TYPE_BOOL
                                       ? setParameterBool(i, p->booldesc.defaultval != 0)
                                       : setParameterFloat(i, p->floatdesc.defaultval);
        if (result != ZEVO_OK)
            return ZEVO_TRACE(result);
    }
    return ZEVO_OK;
}

ZEVO_RESULT DSPLimiter::resetInternal() noexcept
{
    for (float& e : mEnvelope)
        e = 1.0f;
    return ZEVO_OK;
}

ZEVO_RESULT DSPLimiter::readInternal(const float* in, float* out, unsigned int length, int channels) noexcept
{
    // More channels than envelopes would index past mEnvelope. In all these cases the output is
    // left unwritten.
    if (!in || !out || length == 0 || channels <= 0 || channels > kMaxChannels)
        return ZEVO_OK;
    const float release = loadFloat(&mReleaseCoefficient);
    const float ceiling = loadFloat(&mCeiling);
    const float maximizer = loadFloat(&mMaximizerGain);
    if (__atomic_load_n(&mLinked, __ATOMIC_RELAXED)) {
        float& e = mEnvelope[0];
        for (unsigned int f = 0; f < length; f++) {
            // The shared envelope decays once per frame, not once per sample, so the release time
            // does not shorten as channels are added.
            e *= release;
            const size_t base = (size_t)f * (size_t)channels;
            for (int c = 0; c < channels; c++)
                out[base + c] = limit(in[base + c], e, ceiling, maximizer);
        }
    } else {
        for (unsigned int f = 0; f < length; f++) {
            const size_t base = (size_t)f * (size_t)channels;
            for (int c = 0; c < channels; c++) {
                mEnvelope[c] *= release;
                out[base + c] = limit(in[base + c], mEnvelope[c], ceiling, maximizer);
            }
        }
    }
    // In silence the envelopes fall towards 0 and would turn subnormal. Any envelope far below the ceiling gives
    // the maximizer gain alike, so a floor of 1e-20 changes no output and keeps every block normal.
    for (int c = 0; c < channels; c++) {
        // The test is negated so that a NaN envelope, which fails every comparison, is also
        // brought back to the floor.
        if (!(mEnvelope[c] >= 1e-20f))
            mEnvelope[c] = 1e-20f;
        else if (mEnvelope[c] > 3.4028235e38f)
            mEnvelope[c] = 1.0f;
    }
    return ZEVO_OK;
}

ZEVO_RESULT DSPLimiter::setParameterFloatInternal(int index, float value) noexcept
{
    switch (index) {
    case PARAM_RELEASETIME:
        // Kept in milliseconds, unlike the two levels below, which are kept as linear gains: -12
        // dB is stored as about 0.251.
        storeFloat(&mReleaseTime, value);
        break;
    case PARAM_CEILING:
        storeFloat(&mCeiling, levelToGain(value));
        break;
    case PARAM_MAXIMIZERGAIN:
        storeFloat(&mMaximizerGain, levelToGain(value));
        break;
    default:
        return ZEVO_ERR_INVALID_PARAM;
    }
    // Recomputed after a change to any of the three values. For 10 ms at 48000 Hz, t is 0.01 and
    // the coefficient is 0.01 / (0.0000208 + 0.01), about 0.99792; after 480 frames an undisturbed
    // envelope has fallen to about 37 percent.
    const float t = loadFloat(&mReleaseTime) * 0.001f;
    storeFloat(&mReleaseCoefficient, t / (1.0f / (float)mRate + t));
    return ZEVO_OK;
}

ZEVO_RESULT DSPLimiter::getParameterFloatInternal(int index, float* value, char* text) noexcept
{
    float v;
    switch (index) {
    case PARAM_RELEASETIME:
        v = loadFloat(&mReleaseTime);
        break;
    case PARAM_CEILING:
        // The gain is turned back into dB, so the caller reads the unit it has set, give or take
        // rounding.
        v = gainToLevel(loadFloat(&mCeiling));
        break;
    case PARAM_MAXIMIZERGAIN:
        v = gainToLevel(loadFloat(&mMaximizerGain));
        break;
    default:
        return ZEVO_ERR_INVALID_PARAM;
    }
    if (value)
        *value = v;
    // The caller's text buffer must hold 32 characters.
    if (text)
        snprintf(text, 32, "%.02f", (double)v);
    return ZEVO_OK;
}

ZEVO_RESULT DSPLimiter::setParameterBoolInternal(int index, bool value) noexcept
{
    if (index != PARAM_MODE)
        return ZEVO_ERR_INVALID_PARAM;
    // Relaxed order is enough, as the flag publishes no other data; readInternal picks it up at
    // its next block.
    __atomic_store_n(&mLinked, value ? 1 : 0, __ATOMIC_RELAXED);
    return ZEVO_OK;
}

ZEVO_RESULT DSPLimiter::getParameterBoolInternal(int index, bool* value, char* text) noexcept
{
    if (index != PARAM_MODE)
        return ZEVO_ERR_INVALID_PARAM;
    const bool linked = __atomic_load_n(&mLinked, __ATOMIC_RELAXED) != 0;
    if (value)
        *value = linked;
    if (text)
        snprintf(text, 32, "%s", linked ? "Linked" : "Independent");
    return ZEVO_OK;
}

} // namespace Zevo
