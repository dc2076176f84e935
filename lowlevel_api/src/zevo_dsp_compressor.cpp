/*
 * Compresses by following the power of a detector signal through two smoothing stages per detector
 * and scaling the input by the resulting gain. Parameter setters store target values; readInternal
 * picks them up once per block through updateParameters, which derives the coefficients the
 * kernels need. Detection is either linked, with one detector for all channels, or separate per
 * channel. When the inputs go idle, shouldIProcess notes the clock and stops processing, and the
 * next readInternal makes up the missed release in one step through catchUpIdle.
 */
#include "zevo_dsp_compressor.h"

#include "zevo_debug.h"
#include "zevo_dsp_effect_params.h"
#include "zevo_dsp_systemunit.h"
#include "zevo_dsp_unit_callbacks.h"
#include "zevo_kernels.h"
#include "zevo_kernels_effects_math.h"
#include "zevo_string.h"
#include "zevo_systemi.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

namespace Zevo {

namespace {

ZEVO_DSP_PARAMETER_DESC sParameterRecords[DSPCompressor::NUM_PARAMS];
// The pointers are fixed here, but the records they lead to are filled by getDescription.
// createInternal reads types and defaults from them, so the description must be built before a
// unit is created.
ZEVO_DSP_PARAMETER_DESC* sParameters[DSPCompressor::NUM_PARAMS] = {
    &sParameterRecords[0], &sParameterRecords[1], &sParameterRecords[2], &sParameterRecords[3],
    &sParameterRecords[4], &sParameterRecords[5], &sParameterRecords[6]};
ZEVO_DSP_DESCRIPTION sDescription;
DSPClassDescription sClass;

using Callbacks = DSPUnitCallbacks<DSPCompressor>;
DSPCompressor* unitOf(ZEVO_DSP_STATE* state) { return Callbacks::unitOf(state); }

ZEVO_RESULT shouldIProcessCallback(ZEVO_DSP_STATE* state, int inputsIdle, unsigned int, unsigned int, int, int)
{
    return unitOf(state)->shouldIProcess(inputsIdle != 0);
}

// Per-channel detection: every channel its own stage pair and gain.
void compressUnlinked(const float* in, float* out, const float* z, int frames, int channels, float* s1, float* s2,
                      float exponent, float makeUp, float attack, float release, float threshold,
                      float inverseThreshold) noexcept
{
    for (int f = 0; f < frames; f++) {
        for (int k = 0; k < channels; k++) {
            // Samples are interleaved: in stereo, frame 3 of channel 1 is at index 7.
            const size_t at = (size_t)f * (size_t)channels + (size_t)k;
            const float g = Kernels::compressorGain(z[at] * z[at], s1[k], s2[k], exponent, makeUp, attack, release,
                                                    threshold, inverseThreshold);
            out[at] = g * in[at];
        }
    }
}

// Linked detection over a channel count without a kernel of its own: the kernels' arithmetic.
void compressLinkedAny(const float* in, float* out, const float* z, int frames, int channels, float* s1, float* s2,
                       float exponent, float makeUp, float attack, float release, float threshold,
                       float inverseThreshold) noexcept
{
    for (int f = 0; f < frames; f++) {
        const size_t base = (size_t)f * (size_t)channels;
        // Powers are summed, not averaged. Two channels at 0.5 give 0.25 + 0.25 = 0.5, so the same
        // level on both reaches the threshold 3 dB earlier than on one channel alone.
        float p = 0.0f;
        for (int k = 0; k < channels; k++)
            p += z[base + k] * z[base + k];
        const float g = Kernels::compressorGain(p, *s1, *s2, exponent, makeUp, attack, release, threshold,
                                                inverseThreshold);
        // The same gain goes to each channel of the frame, which keeps the balance between
        // channels unchanged.
        for (int k = 0; k < channels; k++)
            out[base + k] = g * in[base + k];
    }
}

} // namespace

// Fills the parameter records in place and then registers the unit's callbacks. The defaults given
// here are the values createInternal applies.
const DSPClassDescription* DSPCompressor::getDescription()
{
    describeFloatParameter(&sParameterRecords[PARAM_THRESHOLD], "Threshold", "dB",
                           "Compressor threshold [-60dB, 0dB]  Default = 0dB.", -60.0f, 0.0f, 0.0f);
    describeFloatParameter(&sParameterRecords[PARAM_RATIO], "Ratio", "", "Compressor ratio. [1,50]  Default = 2.5.",
                           1.0f, 50.0f, 2.5f);
    describeFloatParameter(&sParameterRecords[PARAM_ATTACK], "Attack", "ms",
                           "Compressor attack time. [0.1ms,500ms]  Default = 20ms.", 0.1f, 500.0f, 20.0f);
    describeFloatParameter(&sParameterRecords[PARAM_RELEASE], "Release", "ms",
                           "Compressor release time. [10ms,5000ms]  Default = 200ms.", 10.0f, 5000.0f, 200.0f);
    describeFloatParameter(&sParameterRecords[PARAM_GAINMAKEUP], "Make up gain", "dB",
                           "Compressor make up gain [-30dB, 30dB]  Default = 0dB.", -30.0f, 30.0f, 0.0f);
    describeSideChainParameter(&sParameterRecords[PARAM_USESIDECHAIN]);
    // Built in a zeroed local and copied as a whole, so fields not set here are zero in the
    // record.
    ZEVO_DSP_PARAMETER_DESC linked;
    memset(&linked, 0, sizeof(linked));
    linked.type = ZEVO_DSP_PARAMETER_TYPE_BOOL;
    stringCopy(linked.name, "Linked", (int)sizeof(linked.name));
    linked.description =
        "input signal [TRUE = summed together, FALSE = use each channel separately].  Default = TRUE.";
    linked.booldesc.defaultval = 1;
    sParameterRecords[PARAM_LINKED] = linked;

    ZEVO_DSP_DESCRIPTION d;
    DSPClassDescription cls;
    describeSystemUnit(&d, &cls, "Zevo Compressor", 0x20000, sParameters, NUM_PARAMS, (int)sizeof(DSPCompressor),
                       ZEVO_DSP_TYPE_COMPRESSOR, 0, nullptr);
    d.create = Callbacks::create;
    d.reset = Callbacks::reset;
    d.read = Callbacks::read;
    d.setparameterfloat = Callbacks::setFloat;
    d.getparameterfloat = Callbacks::getFloat;
    d.setparameterbool = Callbacks::setBool;
    d.getparameterbool = Callbacks::getBool;
    d.setparameterdata = Callbacks::setData;
    d.getparameterdata = Callbacks::getData;
    d.shouldiprocess = shouldIProcessCallback;
    return keepSystemUnit(d, cls, &sDescription, &sClass);
}

// Share of the remaining distance that one smoothing stage covers per sample. For 20 ms at 48000
// Hz the time is 960 samples and the result about 0.00324; after those 960 samples a single stage
// has about 4.5 percent of a step left. Both ms and rate must be above 0.
float DSPCompressor::timeCoefficient(float ms, int rate) noexcept
{
    return 1.0f - expf(-3.11127f / (ms * 0.001f * (float)rate));
}

ZEVO_RESULT DSPCompressor::createInternal()
{
    // Failures of the defaults are ignored: every value is inside its range.
    for (int i = 0; i < NUM_PARAMS; i++) {
        const ZEVO_DSP_PARAMETER_DESC* p = sParameters[i];
        if (p->type == ZEVO_DSP_PARAMETER_TYPE_FLOAT)
            setParameterFloat(i, p->floatdesc.defaultval);
        else if (p->type == ZEVO_DSP_PARAMETER_TYPE_BOOL)
            setParameterBool(i, p->booldesc.defaultval != 0);
    }
    resetInternal();
    // Makes the first updateParameters derive everything, since the stored current values have not
    // been computed from the targets yet.
    mRecompute = 1;
    return ZEVO_OK;
}

// Clears detector history and the idle mark, where 0 stands for "not idle". Parameters and their
// derived coefficients are left alone.
ZEVO_RESULT DSPCompressor::resetInternal() noexcept
{
    memset(mFirstStage, 0, sizeof(mFirstStage));
    memset(mEnvelope, 0, sizeof(mEnvelope));
    mIdleClock = 0;
    return ZEVO_OK;
}

// Recomputes a derived value when its target differs from the one last used, which spares the powf
// and expf calls on blocks where nothing moved. Each target is loaded once into a local, so the
// comparison and the derivation see the same number even if a setter runs meanwhile.
void DSPCompressor::updateParameters() noexcept
{
    const int rate = mSystem->mSampleRate;
    const bool all = mRecompute != 0;
    const float threshold = loadFloat(&mThresholdTarget);
    if (all || threshold != mThreshold) {
        mThreshold = threshold;
        // Decibels become a power, not an amplitude, because the detector works on squared
        // samples: -20 dB gives 0.01, and its inverse 100.
        mThresholdPower = powf(10.0f, threshold * 0.1f);
        mInverseThresholdPower = 1.0f / mThresholdPower;
    }
    const float ratio = loadFloat(&mRatioTarget);
    if (all || ratio != mRatio) {
        mRatio = ratio;
        // The half converts from power to amplitude. A ratio of 2.5 gives -0.3: a power 10 times
        // the threshold, 10 dB over, raised to -0.3 is a gain of about 0.5 or -6 dB, which leaves
        // 4 dB over, as 10 / 2.5 requires. A ratio of 1 gives 0 and so no reduction.
        mExponent = (1.0f / ratio - 1.0f) * 0.5f;
    }
    mLinked = __atomic_load_n(&mLinkedTarget, __ATOMIC_RELAXED);
    const float attack = loadFloat(&mAttackTarget);
    if (all || attack != mAttack) {
        mAttack = attack;
        mAttackCoefficient = timeCoefficient(attack, rate);
    }
    const float release = loadFloat(&mReleaseTarget);
    if (all || release != mRelease) {
        mRelease = release;
        mReleaseCoefficient = timeCoefficient(release, rate);
    }
    const float makeUp = loadFloat(&mGainMakeUpTarget);
    if (all || makeUp != mGainMakeUp) {
        mGainMakeUp = makeUp;
        mMakeUpGain = levelToGain(makeUp);
    }
    mRecompute = 0;
}

// Ages the detector by the time spent idle, so the gain resumes where a continuous run over
// silence would have left it. It uses mReleaseCoefficient, so updateParameters must have run
// first.
ZEVO_RESULT DSPCompressor::catchUpIdle(int channels) noexcept
{
    unsigned long long now = 0;
    // If the clock cannot be read, the idle mark stays set and the next block tries again.
    const ZEVO_RESULT result = mState.functions->getclock(&mState, &now, nullptr, nullptr);
    if (result != ZEVO_OK)
        return ZEVO_TRACE(result);
    // n release steps with zero input, in closed form.
    const float n = (float)(now - mIdleClock);
    const float a = mReleaseCoefficient;
    const float c = powf(1.0f - a, n);
    for (int k = 0; k < channels && k < kMaxChannels; k++) {
        // The envelope comes first because it needs the first stage's old value. With a = 0.5, n =
        // 2, a first stage of 1 and an envelope of 0, c is 0.25 and the envelope becomes 2 * 0.5 *
        // 0.25 = 0.25, the same as two single steps give.
        mEnvelope[k] = n * a * c * mFirstStage[k] + c * mEnvelope[k];
        mFirstStage[k] = c * mFirstStage[k];
    }
    mIdleClock = 0;
    return ZEVO_OK;
}

// Missing buffers or no channels count as nothing to do and return ZEVO_OK. Otherwise the order is
// fixed: parameters, then idle catch-up, then the gain loop, since each step uses the results of
// the one before.
ZEVO_RESULT DSPCompressor::readInternal(const float* in, float* out, unsigned int length, int channels) noexcept
{
    if (!in || !out || channels <= 0)
        return ZEVO_OK;
    // z is what the detector listens to, chosen by the side chain switch; the gain it yields is
    // applied to in either way.
    const float* z = detectorSignal(&mState, __atomic_load_n(&mUseSideChain, __ATOMIC_RELAXED), in, channels);
    updateParameters();
    if (mIdleClock != 0) {
        const ZEVO_RESULT result = catchUpIdle(channels);
        if (result != ZEVO_OK)
            return result;
    }
    const int frames = (int)length;
    const int stateChannels = channels < kMaxChannels ? channels : kMaxChannels;
    // Linked detection uses one stage pair, entry 0, whatever the channel count. Unlinked
    // detection needs a pair per channel, and the arrays hold kMaxChannels of them.
    if (mLinked) {
        CompressLinkedKernel kernel = nullptr;
        // Mono, stereo, 6 and 8 channels have kernels of their own; other counts leave the pointer
        // null and take the generic loop.
        switch (channels) {
        case 1:
            kernel = gVectorKernels.compressLinkedMono;
            break;
        case 2:
            kernel = gVectorKernels.compressLinkedStereo;
            break;
        case 6:
            kernel = gVectorKernels.compressLinked6;
            break;
        case 8:
            kernel = gVectorKernels.compressLinked8;
            break;
        default:
            break;
        }
        if (kernel)
            kernel(in, out, z, frames, &mFirstStage[0], &mEnvelope[0], mExponent, mMakeUpGain, mAttackCoefficient,
                   mReleaseCoefficient, mThresholdPower, mInverseThresholdPower);
        else
            compressLinkedAny(in, out, z, frames, channels, &mFirstStage[0], &mEnvelope[0], mExponent, mMakeUpGain,
                              mAttackCoefficient, mReleaseCoefficient, mThresholdPower, mInverseThresholdPower);
    } else if (channels <= kMaxChannels) {
        compressUnlinked(in, out, z, frames, channels, mFirstStage, mEnvelope, mExponent, mMakeUpGain,
                         mAttackCoefficient, mReleaseCoefficient, mThresholdPower, mInverseThresholdPower);
    }
    // A detector that turned non-finite would hold its gain for good: start it again from silence.
    for (int k = 0; k < stateChannels; k++) {
        // Both stages are cleared together, because the envelope is fed from the first stage and
        // would pick up the bad value again.
        if (!isfinite(mFirstStage[k]) || !isfinite(mEnvelope[k])) {
            mFirstStage[k] = 0.0f;
            mEnvelope[k] = 0.0f;
        }
    }
    return ZEVO_OK;
}

// The array must list the targets in the order of the parameter indices, with PARAM_GAINMAKEUP
// last, because the index selects straight from it. The value takes effect at the next block.
ZEVO_RESULT DSPCompressor::setParameterFloatInternal(int index, float value) noexcept
{
    float* targets[] = {&mThresholdTarget, &mRatioTarget, &mAttackTarget, &mReleaseTarget, &mGainMakeUpTarget};
    if (index < 0 || index > PARAM_GAINMAKEUP)
        return ZEVO_ERR_INVALID_PARAM;
    storeFloat(targets[index], value);
    return ZEVO_OK;
}

// Reports the target, which may be newer than the value the last block used. Both outputs are
// optional; text must have room for 32 characters.
ZEVO_RESULT DSPCompressor::getParameterFloatInternal(int index, float* value, char* text) noexcept
{
    float* targets[] = {&mThresholdTarget, &mRatioTarget, &mAttackTarget, &mReleaseTarget, &mGainMakeUpTarget};
    if (index < 0 || index > PARAM_GAINMAKEUP)
        return ZEVO_ERR_INVALID_PARAM;
    const float v = loadFloat(targets[index]);
    if (value)
        *value = v;
    if (text)
        snprintf(text, 32, "%.02f", (double)v);
    return ZEVO_OK;
}

// Stored as an integer 0 or 1, to be loaded atomically by updateParameters at the start of a
// block.
ZEVO_RESULT DSPCompressor::setParameterBoolInternal(int index, bool value) noexcept
{
    if (index != PARAM_LINKED)
        return ZEVO_ERR_INVALID_PARAM;
    __atomic_store_n(&mLinkedTarget, value ? 1 : 0, __ATOMIC_RELAXED);
    return ZEVO_OK;
}

ZEVO_RESULT DSPCompressor::getParameterBoolInternal(int index, bool* value, char* text) noexcept
{
    if (index != PARAM_LINKED)
        return ZEVO_ERR_INVALID_PARAM;
    const bool linked = __atomic_load_n(&mLinkedTarget, __ATOMIC_RELAXED) != 0;
    if (value)
        *value = linked;
    if (text)
        snprintf(text, 32, "%s", linked ? "TRUE" : "FALSE");
    return ZEVO_OK;
}

// The side chain switch is the one data parameter here, and readInternal loads it directly instead
// of through updateParameters.
ZEVO_RESULT DSPCompressor::setParameterDataInternal(int index, void* data, unsigned int length) noexcept
{
    if (index != PARAM_USESIDECHAIN)
        return ZEVO_ERR_INVALID_PARAM;
    return setSideChainSwitch(&mUseSideChain, data, length, false);
}

ZEVO_RESULT DSPCompressor::getParameterDataInternal(int index, void** data, unsigned int* length, char* text) noexcept
{
    if (index == PARAM_USESIDECHAIN)
        getSideChainSwitch(&mUseSideChain, data, length, text);
    return ZEVO_OK;
}

// Returns ZEVO_ERR_DSP_DONTPROCESS as the signal to skip the block, not as a failure. With active
// inputs it leaves the idle mark in place, since the following readInternal needs it for
// catchUpIdle.
ZEVO_RESULT DSPCompressor::shouldIProcess(bool inputsIdle) noexcept
{
    if (!inputsIdle)
        return ZEVO_OK;
    // Only the first idle call records the clock. Stamping again on later calls would shorten the
    // measured pause and leave the detector too high afterwards.
    if (mIdleClock == 0) {
        unsigned long long now = 0;
        const ZEVO_RESULT result = mState.functions->getclock(&mState, &now, nullptr, nullptr);
        if (result != ZEVO_OK)
            return ZEVO_TRACE(result);
        mIdleClock = now;
    }
    return ZEVO_ERR_DSP_DONTPROCESS;
}

} // namespace Zevo
