/*
 * Tracks the power of the input or side-chain signal with separate attack and release speeds and
 * passes the audio through unchanged. Setters store targets that readInternal compares at the
 * start of a block to renew its coefficients. The running power lives in mEnvelope, which
 * readInternal updates once per block, the getter reports, and shouldIProcess uses to decide when
 * an idle unit may stop.
 */
#include "zevo_dsp_envelopefollower.h"

#include "zevo_dsp_effect_params.h"
#include "zevo_dsp_systemunit.h"
#include "zevo_dsp_unit_callbacks.h"
#include "zevo_systemi.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

namespace Zevo {

namespace {

ZEVO_DSP_PARAMETER_DESC sParameterRecords[DSPEnvelopeFollower::NUM_PARAMS];
ZEVO_DSP_PARAMETER_DESC* sParameters[DSPEnvelopeFollower::NUM_PARAMS] = {
    &sParameterRecords[0], &sParameterRecords[1], &sParameterRecords[2], &sParameterRecords[3]};
ZEVO_DSP_DESCRIPTION sDescription;
DSPClassDescription sClass;

using Callbacks = DSPUnitCallbacks<DSPEnvelopeFollower>;
DSPEnvelopeFollower* unitOf(ZEVO_DSP_STATE* state) { return Callbacks::unitOf(state); }

ZEVO_RESULT shouldIProcessCallback(ZEVO_DSP_STATE* state, int inputsIdle, unsigned int, unsigned int, int, int)
{
    return unitOf(state)->shouldIProcess(inputsIdle != 0);
}

} // namespace

const DSPClassDescription* DSPEnvelopeFollower::getDescription()
{
    describeFloatParameter(&sParameterRecords[PARAM_ATTACK], "Attack", "ms",
                           "EnvelopeFollower attack time. [0.1ms,500ms]  Default = 20ms.", 0.1f, 500.0f, 20.0f);
    describeFloatParameter(&sParameterRecords[PARAM_RELEASE], "Release", "ms",
                           "EnvelopeFollower release time. [10ms,5000ms]  Default = 200ms.", 10.0f, 5000.0f, 200.0f);
    describeFloatParameter(&sParameterRecords[PARAM_ENVELOPE], "Envelope", "", "Envelope level (read-only)", 0.0f,
                           1.0f, 0.0f);
    describeSideChainParameter(&sParameterRecords[PARAM_USESIDECHAIN]);
    ZEVO_DSP_DESCRIPTION d;
    DSPClassDescription cls;
    describeSystemUnit(&d, &cls, "Zevo Envelope Follower", 0x20000, sParameters, NUM_PARAMS,
                       (int)sizeof(DSPEnvelopeFollower), ZEVO_DSP_TYPE_ENVELOPEFOLLOWER, 0, nullptr);
    d.create = Callbacks::create;
    d.reset = Callbacks::reset;
    d.read = Callbacks::read;
    d.setparameterfloat = Callbacks::setFloat;
    d.getparameterfloat = Callbacks::getFloat;
    d.setparameterdata = Callbacks::setData;
    d.getparameterdata = Callbacks::getData;
    d.shouldiprocess = shouldIProcessCallback;
    return keepSystemUnit(d, cls, &sDescription, &sClass);
}

// The share of the remaining distance covered per frame. For 20 ms at 48000 Hz, 1 - exp(-2.2 /
// 960) is about 0.00229, so after those 960 frames exp(-2.2), about 11 percent, of a step is left.
float DSPEnvelopeFollower::timeCoefficient(float ms, int rate) noexcept
{
    return 1.0f - expf(-2.2f / (ms * 0.001f * (float)rate));
}

ZEVO_RESULT DSPEnvelopeFollower::createInternal()
{
    mUseSideChain = 0;
    // The read-only "Envelope" refuses its default; that failure is expected and ignored.
    for (int i = 0; i < NUM_PARAMS; i++) {
        // The side-chain switch is a data parameter without a float default, so it is skipped here
        // and set to 0 above.
        if (sParameters[i]->type == ZEVO_DSP_PARAMETER_TYPE_FLOAT)
            setParameterFloat(i, sParameters[i]->floatdesc.defaultval);
    }
    mEnvelope = 0.0f;
    // The coefficients aren't computed yet, so this makes the first block derive both, whatever
    // the stored times hold.
    mRecompute = 1;
    return ZEVO_OK;
}

// Only the envelope is history; times and coefficients stay valid across a reset.
ZEVO_RESULT DSPEnvelopeFollower::resetInternal() noexcept
{
    storeFloat(&mEnvelope, 0.0f);
    return ZEVO_OK;
}

ZEVO_RESULT DSPEnvelopeFollower::readInternal(const float* in, float* out, unsigned int length, int channels) noexcept
{
    if (!in || !out || channels <= 0)
        return ZEVO_OK;
    // Only the analysis uses this signal; the output is copied from the input at the end.
    const float* z = detectorSignal(&mState, __atomic_load_n(&mUseSideChain, __ATOMIC_RELAXED) == 1, in, channels);
    const int rate = mSystem->mSampleRate;
    const float attack = loadFloat(&mAttackTarget);
    // The exponential runs once per change and not per block. Both times are checked before
    // mRecompute is cleared.
    if (mRecompute || attack != mAttack) {
        mAttack = attack;
        mAttackCoefficient = timeCoefficient(attack, rate);
    }
    const float release = loadFloat(&mReleaseTarget);
    if (mRecompute || release != mRelease) {
        mRelease = release;
        mReleaseCoefficient = timeCoefficient(release, rate);
    }
    mRecompute = 0;
    const float inverseChannels = 1.0f / (float)channels;
    // Worked on locally, so a getter on another thread sees only block-end values.
    float e = mEnvelope;
    for (unsigned int f = 0; f < length; f++) {
        const float* frame = z + (size_t)f * (size_t)channels;
        float p = 0.0f;
        for (int c = 0; c < channels; c++) {
            // Scaled by the channel count before squaring: one channel at 0.5 gives 0.25, two at
            // 0.5 give 2 * 0.0625 = 0.125.
            const float v = frame[c] * inverseChannels;
            p += v * v;
        }
        // A power above the envelope rises at the attack speed, otherwise it falls at the release
        // speed. From 0 towards 0.25 with 0.00229, the first frame reaches about 0.00057.
        const float a = p > e ? mAttackCoefficient : mReleaseCoefficient;
        e = e + a * (p - e);
    }
    // A non-finite envelope would never decay again: start it from silence.
    if (!isfinite(e))
        e = 0.0f;
    storeFloat(&mEnvelope, e);
    if (out != in)
        memmove(out, in, sizeof(float) * (size_t)length * (size_t)channels);
    return ZEVO_OK;
}

ZEVO_RESULT DSPEnvelopeFollower::setParameterFloatInternal(int index, float value) noexcept
{
    switch (index) {
    case PARAM_ATTACK:
        storeFloat(&mAttackTarget, value);
        return ZEVO_OK;
    case PARAM_RELEASE:
        storeFloat(&mReleaseTarget, value);
        return ZEVO_OK;
    // The envelope is a result that readInternal writes, so setting it is refused with a different
    // error than an unknown index.
    case PARAM_ENVELOPE:
        return ZEVO_ERR_UNSUPPORTED;
    default:
        return ZEVO_ERR_INVALID_PARAM;
    }
}

ZEVO_RESULT DSPEnvelopeFollower::getParameterFloatInternal(int index, float* value, char* text) noexcept
{
    float v = 0.0f;
    float shown = 0.0f;
    switch (index) {
    case PARAM_ATTACK:
        v = shown = loadFloat(&mAttackTarget);
        break;
    case PARAM_RELEASE:
        v = shown = loadFloat(&mReleaseTarget);
        break;
    case PARAM_ENVELOPE:
        shown = loadFloat(&mEnvelope);
        // The envelope is stored as a power, so the root turns it into an amplitude: 0.25 is
        // reported as 0.5.
        v = sqrtf(shown);
        break;
    default:
        return ZEVO_OK;
    }
    if (value)
        *value = v;
    if (text)
        snprintf(text, 32, "%.02f", (double)shown);
    return ZEVO_OK;
}

ZEVO_RESULT DSPEnvelopeFollower::setParameterDataInternal(int index, void* data, unsigned int length) noexcept
{
    if (index != PARAM_USESIDECHAIN)
        return ZEVO_ERR_INVALID_PARAM;
    // Stored as a flag, so only exactly 1 turns the side chain on, which matches the comparisons
    // with 1 in readInternal and shouldIProcess.
    return setSideChainSwitch(&mUseSideChain, data, length, true);
}

ZEVO_RESULT DSPEnvelopeFollower::getParameterDataInternal(int index, void** data, unsigned int* length,
                                                          char* text) noexcept
{
    // Another index returns ZEVO_OK with the outputs untouched.
    if (index == PARAM_USESIDECHAIN)
        getSideChainSwitch(&mUseSideChain, data, length, text);
    return ZEVO_OK;
}

ZEVO_RESULT DSPEnvelopeFollower::shouldIProcess(bool inputsIdle) noexcept
{
    // With the side chain on, the detector can have signal while the inputs are idle, so the unit
    // keeps running.
    if (!inputsIdle || __atomic_load_n(&mUseSideChain, __ATOMIC_RELAXED) == 1)
        return ZEVO_OK;
    // Idle input keeps being processed until the envelope has decayed. The limit applies to the
    // power, so 0.0001 corresponds to an amplitude of 0.01.
    return fabsf(loadFloat(&mEnvelope)) < 0.0001f ? ZEVO_ERR_DSP_DONTPROCESS : ZEVO_OK;
}

} // namespace Zevo
