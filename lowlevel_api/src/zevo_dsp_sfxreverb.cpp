/*
 * Adds reverberation from a core of recirculating delay lines, whose coefficients are derived here
 * from the public parameters. A parameter call stores a raw target and queues an update; on the
 * command event the changed targets are taken over, clamped and turned into coefficients. Density
 * sets the line times, these set the decay gains, and these the late level, so the update
 * functions call one another in that order. A countdown in samples keeps the unit running while
 * its tail rings out.
 */
#include "zevo_dsp_sfxreverb.h"

#include "zevo_debug.h"
#include "zevo_dsp_effect_params.h"
#include "zevo_dsp_systemunit.h"
#include "zevo_dsp_unit_callbacks.h"
#include "zevo_systemi.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

namespace Zevo {

namespace {

ZEVO_DSP_PARAMETER_DESC sParameterRecords[DSPSfxReverb::NUM_PARAMS];
ZEVO_DSP_PARAMETER_DESC* sParameters[DSPSfxReverb::NUM_PARAMS] = {
    &sParameterRecords[0], &sParameterRecords[1], &sParameterRecords[2],  &sParameterRecords[3],
    &sParameterRecords[4], &sParameterRecords[5], &sParameterRecords[6],  &sParameterRecords[7],
    &sParameterRecords[8], &sParameterRecords[9], &sParameterRecords[10], &sParameterRecords[11],
    &sParameterRecords[12]
};
ZEVO_DSP_DESCRIPTION sDescription;
DSPClassDescription sClass;

using Callbacks = DSPUnitCallbacks<DSPSfxReverb>;

struct ParameterRow
{
    const char* name;
    const char* label;
    float minimum, maximum, defaultValue;
};

// Rows stand in the order of the parameter indices, which pick them directly. The same limits
// serve the description and clampProperty.
const ParameterRow kRows[DSPSfxReverb::NUM_PARAMS] = {
    { "Decay Time", "ms", 100.0f, 20000.0f, 1500.0f },
    { "Early Delay", "ms", 0.0f, 300.0f, 20.0f },
    { "Late Delay", "ms", 0.0f, 100.0f, 40.0f },
    { "HF Reference", "Hz", 20.0f, 20000.0f, 5000.0f },
    { "HF Decay Ratio", "%", 10.0f, 200.0f, 50.0f },
    { "Diffusion", "%", 0.0f, 100.0f, 100.0f },
    { "Density", "%", 0.0f, 100.0f, 100.0f },
    { "Low Shelf Frequency", "Hz", 20.0f, 1000.0f, 250.0f },
    { "Low Shelf Gain", "dB", -48.0f, 12.0f, 0.0f },
    { "High Cut", "Hz", 20.0f, 20000.0f, 20000.0f },
    { "Early/Late Mix", "%", 0.0f, 100.0f, 50.0f },
    { "Wet Level", "dB", -80.0f, 20.0f, -6.0f },
    { "Dry Level", "dB", -80.0f, 20.0f, 0.0f },
};

ZEVO_RESULT shouldIProcessCallback(ZEVO_DSP_STATE* state, int inputsIdle, unsigned int length, unsigned int, int,
                                   int)
{
    return Callbacks::unitOf(state)->shouldIProcess(inputsIdle != 0, length);
}

constexpr float kPi = 3.14159265358979f;

} // namespace

const DSPClassDescription* DSPSfxReverb::getDescription()
{
    for (int i = 0; i < NUM_PARAMS; i++) {
        const ParameterRow& r = kRows[i];
        describeFloatParameter(&sParameterRecords[i], r.name, r.label, r.name, r.minimum, r.maximum,
                               r.defaultValue);
    }
    ZEVO_DSP_DESCRIPTION d;
    DSPClassDescription cls;
    describeSystemUnit(&d, &cls, "Zevo Reverb", 0x20000, sParameters, NUM_PARAMS, (int)sizeof(DSPSfxReverb),
                       ZEVO_DSP_TYPE_SFXREVERB, DSP_HOOK_COMMAND, classHook);
    d.create = Callbacks::create;
    d.release = Callbacks::release;
    d.reset = Callbacks::reset;
    d.read = Callbacks::read;
    d.setparameterfloat = Callbacks::setFloat;
    d.getparameterfloat = Callbacks::getFloat;
    d.shouldiprocess = shouldIProcessCallback;
    return keepSystemUnit(d, cls, &sDescription, &sClass);
}

ZEVO_RESULT DSPSfxReverb::classHook(ZEVO_DSP_STATE* state, unsigned int event, void*, void*)
{
    if (event == DSP_HOOK_COMMAND)
        Callbacks::unitOf(state)->applyTargets();
    return ZEVO_OK;
}

float DSPSfxReverb::dampingPole(float gain, float frequency, int rate) noexcept
{
    // Also catches NaN. A gain of exactly 1 would make `a` zero and the division below
    // meaningless.
    if (!(gain < 1.0f))
        return 0.0f;
    // Finds the pole p of the low-pass y = (1 - p) * x + p * (last y) that has the wanted gain at
    // `frequency`, from a * p * p + b * p + a = 0. The roots multiply to 1 and the smaller, stable
    // one is taken. Gain 0.5 at a quarter of the rate gives c = 0, b = 2, a = -0.75 and p of about
    // 0.45.
    const float c = cosf(2.0f * kPi * frequency / (float)rate);
    const float g2 = gain * gain;
    const float b = 2.0f * (1.0f - c * g2);
    const float a = g2 - 1.0f;
    float d = b * b - 4.0f * a * a;
    if (d < 0.0f)
        d = 0.0f;
    float p = (sqrtf(d) - b) / (2.0f * a);
    if (!(p >= 0.0f))
        p = 0.0f;
    if (p > 0.99f)
        p = 0.99f;
    return p;
}

void DSPSfxReverb::clampProperty(int index) noexcept
{
    const float v = mCurrent[index];
    // The negated test sends NaN to the minimum as well.
    if (!(v >= kRows[index].minimum))
        mCurrent[index] = kRows[index].minimum;
    else if (v > kRows[index].maximum)
        mCurrent[index] = kRows[index].maximum;
}

void DSPSfxReverb::updateDecay() noexcept
{
    clampProperty(PARAM_DECAYTIME);
    const float t = mCurrent[PARAM_DECAYTIME] * 0.001f;
    const float ratio = mCurrent[PARAM_HFDECAYRATIO] * 0.01f;
    const float reference = mCurrent[PARAM_HFREFERENCE];
    if (t != 0.0f) {
        for (int k = 0; k < SfxReverbCore::kLines; k++) {
            const float lineTime = mCore.mLineTime[k];
            // Each line has to lose 60 dB in t seconds, so a longer line gets a lower gain per
            // trip. With t = 1.5 and a line of 0.03 s that is -1.2 dB, a gain of 0.871.
            const float attenuation = -60.0f / t * lineTime;
            mCore.mGainTarget[k] = powf(10.0f, 0.05f * attenuation);
            // The further loss at the reference frequency: a ratio of 0.5 needs -2.4 dB in that
            // example, so -1.2 dB extra. Above a ratio of 1 the extra is positive and dampingPole
            // returns 0, no damping.
            const float extra = (-60.0f / (ratio * t)) * lineTime - attenuation;
            mCore.mDampingTarget[k] = 1.0f - dampingPole(powf(10.0f, 0.05f * extra), reference, mRate);
        }
    }
    // The late gain depends on the line gains just set.
    updateMix();
}

void DSPSfxReverb::updateHighCut() noexcept
{
    clampProperty(PARAM_HIGHCUT);
    // 10^-0.075 is about 0.841, so the filter is 1.5 dB down at the cut frequency.
    mCore.mHighCut.target = 1.0f - dampingPole(powf(10.0f, -0.075f), mCurrent[PARAM_HIGHCUT], mRate);
}

void DSPSfxReverb::updateLowShelf() noexcept
{
    clampProperty(PARAM_LOWSHELFGAIN);
    const float gain = mCurrent[PARAM_LOWSHELFGAIN];
    mCore.mShelfGain = gain;
    const float root2 = 1.41421356f;
    const float e = tanf(kPi * mCurrent[PARAM_LOWSHELFFREQUENCY] / (float)mRate);
    // 0.0575646 is ln(10) / 40, so the gain at DC, (e / a) squared, comes to 10^(gain / 20). At 0
    // dB a equals e and the signal passes unchanged. Entries 3 and 4 are the feedback terms with
    // their signs already turned.
    const float a = e / expf(0.057564627f * gain);
    const float k = 1.0f / (a * a + root2 * a + 1.0f);
    mCore.mShelf[0] = (e * e + root2 * e + 1.0f) * k;
    mCore.mShelf[1] = 2.0f * (e * e - 1.0f) * k;
    mCore.mShelf[2] = (e * e - root2 * e + 1.0f) * k;
    mCore.mShelf[3] = -2.0f * (a * a - 1.0f) * k;
    mCore.mShelf[4] = -(a * a - root2 * a + 1.0f) * k;
}

void DSPSfxReverb::updateDiffusion() noexcept
{
    clampProperty(PARAM_DIFFUSION);
    // 0 to 100 % becomes an angle of 0 to 45 degrees. With mLineExponent at 3, 100 % gives a
    // rotation of 1 and a normaliser of 0.354; 0 % gives 0 and 1.
    const float theta = mCurrent[PARAM_DIFFUSION] * 0.01f * kPi * 0.25f;
    mCore.mRotation.target = tanf(theta);
    mCore.mNormaliser.target = powf(cosf(theta), (float)mLineExponent);
}

void DSPSfxReverb::updateDensity() noexcept
{
    const float density = mCurrent[PARAM_DENSITY] * 0.01f;
    // The cube spreads the line scale over 0.1 to 1: 50 % gives 0.9 * 0.125 + 0.1 = 0.2125.
    float s = 0.9f * density * density * density + 0.1f;
    s = s < 0.1f ? 0.1f : (s > 1.0f ? 1.0f : s);
    mCore.setLineDelays(0.061f * s, 1.32f, 0.0015f, 1.47f, mRate);
    // New line times need new gains, or the decay time would shift with the density.
    updateDecay();
}

void DSPSfxReverb::updateEarlyDelay() noexcept
{
    clampProperty(PARAM_EARLYDELAY);
    const float seconds = mCurrent[PARAM_EARLYDELAY] * 0.001f;
    const int delay = (int)((float)mRate * seconds);
    mCore.setEarlyTap(seconds, delay < 1 ? 1 : delay);
    // The late taps are placed after the early delay, so they move with it.
    updateLateDelay();
}

void DSPSfxReverb::updateLateDelay() noexcept
{
    clampProperty(PARAM_LATEDELAY);
    mCore.setLateTaps((mCurrent[PARAM_LATEDELAY] + mCurrent[PARAM_EARLYDELAY]) * 0.001f, 0.0187f, 1.29f, mRate);
}

void DSPSfxReverb::updateMix() noexcept
{
    clampProperty(PARAM_EARLYLATEMIX);
    const float wet = mCurrent[PARAM_WETLEVEL];
    const float w = wet > -80.0f ? powf(10.0f, 0.05f * wet) : 0.0f;
    const float m = mCurrent[PARAM_EARLYLATEMIX] * 0.01f;
    // Before the wet gain, the squares of the early and late gains add up to 2: at m = 0.5 n is 2
    // and both are 1; at m = 0 the early gain is 1.414.
    const float n = sqrtf(2.0f / (m * m + (1.0f - m) * (1.0f - m)));
    const float eighth = sqrtf(0.125f);
    mCore.mEarlyGain.target = (1.0f - m) * n * w * eighth;
    float mean = 0.0f;
    for (int k = 0; k < SfxReverbCore::kLines; k++)
        mean += mCore.mGainTarget[k] * mCore.mGainTarget[k];
    mean /= (float)SfxReverbCore::kLines;
    // Equals 1 / (1 - mean), the energy that builds up as sound recirculates. Dividing by its root
    // evens out the late level across decay times: line gains of 0.871 give a mean of 0.759, x of
    // 4.14 and a factor of 0.49.
    const float x = mean == 1.0f ? 1.0f : mean / (1.0f - mean) + 1.0f;
    float late = m * n * w;
    if (x > 0.0f)
        late /= sqrtf(x);
    mCore.mLateGain.target = late * eighth;
}

ZEVO_RESULT DSPSfxReverb::createInternal()
{
    mRate = mSystem->mSampleRate;
    mTail = 0;
    if (mCore.init(mRate) != 0)
        return ZEVO_ERR_MEMORY;
    mCore.mSystem = mSystem;
    if (mCore.allocateInput((int)mSystem->mDSPBlockSize) != 0) {
        // The unit is not made: nothing releases what its core holds but this.
        mCore.release();
        return ZEVO_ERR_MEMORY;
    }
    // Gives 3, which updateDiffusion needs. The added 0.5 rounds; a quotient just under 3 would
    // otherwise be cut to 2.
    mLineExponent = (int)(logf(8.0f) / logf(2.0f) + 0.5f);
    mCore.clear();
    for (int i = 0; i < NUM_PARAMS; i++) {
        const ZEVO_RESULT result = setParameterFloatInternal(i, kRows[i].defaultValue, false);
        // No update is queued: the loop only fills the targets, and the calls below apply them
        // directly.
        if (result != ZEVO_OK)
            return ZEVO_TRACE(result);
    }
    memcpy(mCurrent, mTarget, sizeof(mCurrent));
    updateDecay();
    updateEarlyDelay();
    updateLateDelay();
    clampProperty(PARAM_HFREFERENCE);
    updateDecay();
    clampProperty(PARAM_HFDECAYRATIO);
    updateDecay();
    updateDiffusion();
    clampProperty(PARAM_DENSITY);
    // Sets the line delays and repeats the decay step, so the gains match the final line times.
    updateDensity();
    clampProperty(PARAM_LOWSHELFFREQUENCY);
    updateLowShelf();
    updateHighCut();
    clampProperty(PARAM_WETLEVEL);
    updateMix();
    return ZEVO_OK;
}

ZEVO_RESULT DSPSfxReverb::releaseInternal()
{
    mCore.release();
    return ZEVO_OK;
}

ZEVO_RESULT DSPSfxReverb::resetInternal() noexcept
{
    const int result = mCore.allocateInput((int)mSystem->mDSPBlockSize);
    mCore.clear();
    return result == 0 ? ZEVO_OK : ZEVO_ERR_MEMORY;
}

void DSPSfxReverb::applyTargets() noexcept
{
    for (int i = 0; i < kProperties; i++) {
        const float target = loadFloat(&mTarget[i]);
        // Skips unchanged values and also NaN, for which both comparisons are false, so NaN stays
        // out of the filters.
        if (!(target < mCurrent[i] || target > mCurrent[i]))
            continue;
        mCurrent[i] = target;
        switch (i) {
        case PARAM_DECAYTIME:
            updateDecay();
            break;
        case PARAM_EARLYDELAY:
            updateEarlyDelay();
            break;
        case PARAM_LATEDELAY:
            updateLateDelay();
            break;
        case PARAM_HFREFERENCE:
        case PARAM_HFDECAYRATIO:
            // updateDecay clamps the decay time only, so the other two values it reads are clamped
            // here.
            clampProperty(i);
            updateDecay();
            break;
        case PARAM_DIFFUSION:
            updateDiffusion();
            break;
        case PARAM_DENSITY:
            clampProperty(i);
            updateDensity();
            break;
        case PARAM_LOWSHELFFREQUENCY:
            clampProperty(i);
            updateLowShelf();
            break;
        case PARAM_LOWSHELFGAIN:
            updateLowShelf();
            break;
        case PARAM_HIGHCUT:
            updateHighCut();
            break;
        case PARAM_EARLYLATEMIX:
            updateMix();
            break;
        case PARAM_WETLEVEL:
            clampProperty(i);
            updateMix();
            break;
        default:
            break;
        }
    }
}

ZEVO_RESULT DSPSfxReverb::setParameterFloatInternal(int index, float value, bool queueUpdate) noexcept
{
    if (index < 0 || index > PARAM_DRYLEVEL)
        return ZEVO_ERR_INVALID_PARAM;
    // The dry level bypasses the targets: readInternal loads its gain at the next block.
    if (index == PARAM_DRYLEVEL) {
        storeFloat(&mDryLevel, value);
        storeFloat(&mDryGain, levelToGain(value));
    } else {
        storeFloat(&mTarget[index], value);
    }
    if (!queueUpdate)
        return ZEVO_OK;
    const ZEVO_RESULT result = queueUnitUpdate(this);
    return result == ZEVO_OK ? ZEVO_OK : ZEVO_TRACE(result);
}

ZEVO_RESULT DSPSfxReverb::getParameterFloatInternal(int index, float* value, char* text) noexcept
{
    if (index < 0 || index > PARAM_DRYLEVEL)
        return ZEVO_ERR_INVALID_PARAM;
    // Reads back the value in use, so a new setting shows only after applyTargets has taken it
    // over; the dry level shows at once.
    const float v = index == PARAM_DRYLEVEL ? loadFloat(&mDryLevel) : loadFloat(&mCurrent[index]);
    if (value)
        *value = v;
    if (text) {
        if (index == PARAM_EARLYLATEMIX || index == PARAM_WETLEVEL)
            snprintf(text, 32, "%d", (int)v);
        else
            snprintf(text, 32, "%f", (double)v);
    }
    return ZEVO_OK;
}

ZEVO_RESULT DSPSfxReverb::shouldIProcess(bool inputsIdle, unsigned int length) noexcept
{
    if (inputsIdle && mTail == 0)
        return ZEVO_ERR_DSP_SILENCE;
    if (!inputsIdle) {
        const float wet = mCurrent[PARAM_WETLEVEL];
        // Time for the tail to fall from the wet level to -100 dB at 60 dB per decay time;
        // 1.6666667e-5 is 1 / (60 * 1000). At -6 dB, 1500 ms and 48000 Hz: 94 * 1500 / 60000 =
        // 2.35 s, about 112800 samples. At -80 dB the count is not renewed.
        if (wet > -80.0f)
            mTail = (int)((wet + 100.0f) * mCurrent[PARAM_DECAYTIME] * 1.6666667e-5f * (float)mRate);
    }
    // Counts down one block per call, so a second call for the same block would shorten the tail.
    mTail = mTail > (int)length ? mTail - (int)length : 0;
    return ZEVO_OK;
}

ZEVO_RESULT DSPSfxReverb::readInternal(const float* in, float* out, unsigned int length, int channels) noexcept
{
    if (!in || !out || channels <= 0)
        return ZEVO_OK;
    const float dry = loadFloat(&mDryGain);
    // Reached with active input while the wet level is off; the core is skipped and only the dry
    // signal is written.
    if (mTail == 0) {
        const size_t samples = (size_t)length * (size_t)channels;
        for (size_t i = 0; i < samples; i++)
            out[i] = in[i] * dry;
        return ZEVO_OK;
    }
    mCore.process(in, out, channels, (int)length, dry);
    return ZEVO_OK;
}

} // namespace Zevo
