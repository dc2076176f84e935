/*
 * Generates one of six waveforms into the first channel of an output block. getDescription fills
 * the parameter records that createInternal takes its defaults from, so it has to run first. The
 * setters leave the wanted wave and the phase step in fields of their own; processInternal takes
 * the wave over at the start of a block and generate reads the step once per block, so a change is
 * heard from the next block on. Phase, level and noise state carry over between blocks, which
 * keeps the waveform continuous.
 */
#include "zevo_dsp_oscillator.h"

#include "zevo_debug.h"
#include "zevo_dsp_effect_params.h"
#include "zevo_dsp_systemunit.h"
#include "zevo_dsp_unit_callbacks.h"
#include "zevo_string.h"
#include "zevo_systemi.h"
#include "zevo_xorshift.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

namespace Zevo {

namespace {

// Indexed by the WAVE_ values, so order and count have to match that enum and the 0 to 5 range set
// in getDescription.
const char* const kWaveNames[] = {"Sine", "Square", "Saw Up", "Saw Down", "Triangle", "Noise"};
constexpr float kTwoPi = 6.2831855f;

ZEVO_DSP_PARAMETER_DESC sParameterRecords[DSPOscillator::NUM_PARAMS];
ZEVO_DSP_PARAMETER_DESC* sParameters[DSPOscillator::NUM_PARAMS] = {&sParameterRecords[0], &sParameterRecords[1]};
ZEVO_DSP_DESCRIPTION sDescription;
DSPClassDescription sClass;

using Callbacks = DSPUnitCallbacks<DSPOscillator>;
DSPOscillator* unitOf(ZEVO_DSP_STATE* state) { return Callbacks::unitOf(state); }

ZEVO_RESULT processCallback(ZEVO_DSP_STATE* state, unsigned int length, const ZEVO_DSP_BUFFER_ARRAY*,
                            ZEVO_DSP_BUFFER_ARRAY* out, int, ZEVO_DSP_PROCESS_OPERATION op)
{
    return unitOf(state)->processInternal(length, out, op);
}

// Brings a phase that passed `period` back into [0, period) by whole periods, however far a step took it.
inline float wrapPhase(float phase, float period) noexcept
{
    // Phase 2.75 with period 1 loses 2 and becomes 0.75; subtracting the period once would leave
    // 1.75.
    if (phase >= period)
        phase -= period * floorf(phase / period);
    return phase;
}

} // namespace

const DSPClassDescription* DSPOscillator::getDescription()
{
    ZEVO_DSP_PARAMETER_DESC type;
    memset(&type, 0, sizeof(type));
    type.type = ZEVO_DSP_PARAMETER_TYPE_INT;
    stringCopy(type.name, "Oscillator type", (int)sizeof(type.name));
    type.description = "Select a waveform type";
    type.intdesc.min = 0;
    type.intdesc.max = 5;
    type.intdesc.defaultval = 0;
    type.intdesc.valuenames = kWaveNames;
    sParameterRecords[PARAM_TYPE] = type;
    describeFloatParameter(&sParameterRecords[PARAM_FREQUENCY], "Frequency", "hz",
                           "Playback frequency of tone, for example music note A above middle C is 440.0.", 1.0f,
                           22000.0f, 220.0f);
    ZEVO_DSP_DESCRIPTION d;
    DSPClassDescription cls;
    describeSystemUnit(&d, &cls, "Zevo Oscillator", 0x20000, sParameters, NUM_PARAMS, (int)sizeof(DSPOscillator),
                       ZEVO_DSP_TYPE_OSCILLATOR, 0, nullptr);
    // These fields are set after describeSystemUnit, which is handed d uninitialised and has to
    // write to it first.
    d.numinputbuffers = 0;
    d.create = Callbacks::create;
    d.process = processCallback;
    d.setparameterfloat = Callbacks::setFloat;
    d.getparameterfloat = Callbacks::getFloat;
    d.setparameterint = Callbacks::setInt;
    d.getparameterint = Callbacks::getInt;
    return keepSystemUnit(d, cls, &sDescription, &sClass);
}

ZEVO_RESULT DSPOscillator::createInternal()
{
    // The level is the sign of the square wave and the direction of the triangle. It has to be 1
    // or -1: with 0 the square would be silent and the triangle would stand still.
    mLevel = 1;
    const uint32_t r = xorshift128Step(mSystem->mRandomState);
    // A xorshift generator whose state is all zero yields zeros forever. A word and its complement
    // cannot both be zero, so these two lines rule that out for every r.
    mNoise[0] = r;
    mNoise[1] = ~r;
    mNoise[2] = r * 0x2220C267u;
    mNoise[3] = ~r * 0xA8215EC9u;
    ZEVO_RESULT result = setParameterInt(PARAM_TYPE, sParameterRecords[PARAM_TYPE].intdesc.defaultval);
    if (result == ZEVO_OK)
        result = setParameterFloat(PARAM_FREQUENCY, sParameterRecords[PARAM_FREQUENCY].floatdesc.defaultval);
    if (result != ZEVO_OK)
        return ZEVO_TRACE(result);
    return ZEVO_OK;
}

void DSPOscillator::generate(float* out, unsigned int length, int stride) noexcept
{
    const float s = loadFloat(&mStep);
    float phase = mPhase;
    switch (mWave) {
    case WAVE_SINE:
        for (unsigned int i = 0; i < length; i++) {
            out[(size_t)i * stride] = sinf(phase);
            phase = wrapPhase(phase + s * kTwoPi, kTwoPi);
        }
        break;
    case WAVE_SQUARE:
        for (unsigned int i = 0; i < length; i++) {
            out[(size_t)i * stride] = (float)mLevel;
            phase += s;
            if (phase >= 1.0f) {
                // Each whole pass turns the level once.
                const float passes = floorf(phase);
                phase -= passes;
                // An even number of passes cancels out: a phase of 2.3 keeps the level and goes on
                // from 0.3, while 3.3 turns it.
                if (fmodf(passes, 2.0f) != 0.0f)
                    mLevel = -mLevel;
            }
        }
        break;
    case WAVE_SAWUP:
    case WAVE_SAWDOWN: {
        const float scale = mWave == WAVE_SAWUP ? 2.0f : -2.0f;
        for (unsigned int i = 0; i < length; i++) {
            // Maps phase 0..1 to the full range: at phase 0.75 the rising wave gives 0.75 * 2 - 1
            // = 0.5, the falling one -1.5 + 1 = -0.5.
            out[(size_t)i * stride] = phase * scale - scale * 0.5f;
            phase = wrapPhase(phase + s, 1.0f);
        }
        break;
    }
    case WAVE_TRIANGLE:
        for (unsigned int i = 0; i < length; i++) {
            out[(size_t)i * stride] = phase;
            const float next = phase + (float)mLevel * s * 2.0f;
            // Here the phase is the sample itself, within [-1, 1]. A step that would leave the
            // range turns the direction and keeps the phase, so the sample repeats once: 0.95 with
            // step 0.05 would reach 1.05, so 0.95 comes again and then 0.85. The last test keeps a
            // NaN out of the phase.
            if (next > 1.0f || next < -1.0f || next != next)
                mLevel = -mLevel;
            else
                phase = next;
        }
        break;
    default:
        for (unsigned int i = 0; i < length; i++) {
            const uint32_t w = xorshift128Step(mNoise);
            // The low 31 bits are scaled by 1/2^31 to 0..1 and then to -1..1; 0x40000000 gives 0.5
            // and so 0.
            out[(size_t)i * stride] = (float)(w & 0x7FFFFFFFu) * 4.656612873e-10f * 2.0f - 1.0f;
        }
        break;
    }
    mPhase = phase;
}

ZEVO_RESULT DSPOscillator::processInternal(unsigned int length, ZEVO_DSP_BUFFER_ARRAY* out,
                                           ZEVO_DSP_PROCESS_OPERATION op) noexcept
{
    if (op == ZEVO_DSP_PROCESS_QUERY) {
        if (out && out->buffernumchannels)
            out->buffernumchannels[0] = 1;
        return ZEVO_OK;
    }
    if (!out || !out->buffers || !out->buffers[0])
        return ZEVO_OK;
    const int wave = __atomic_load_n(&mWaveTarget, __ATOMIC_RELAXED);
    // The waves use different phase ranges, up to two pi for the sine and down to -1 for the
    // triangle, so a new wave starts from zero, which is valid in each of them.
    if (wave != mWave) {
        mWave = wave;
        mPhase = 0.0f;
    }
    const int n = out->buffernumchannels ? out->buffernumchannels[0] : 1;
    float* samples = out->buffers[0];
    // Only channel 0 is written below, with a stride of n, so the other channels are silenced
    // first. A single channel is overwritten completely and needs no clearing.
    if (n > 1)
        memset(samples, 0, sizeof(float) * (size_t)length * (size_t)n);
    generate(samples, length, n > 0 ? n : 1);
    return ZEVO_OK;
}

ZEVO_RESULT DSPOscillator::setParameterFloatInternal(int index, float value) noexcept
{
    if (index == PARAM_FREQUENCY)
        storeFloat(&mFrequency, value);
    // Cycles per sample: 440 Hz at a rate of 48000 gives about 0.00917. The rate is the one in
    // force when the parameter is set.
    storeFloat(&mStep, loadFloat(&mFrequency) / (float)mSystem->mSampleRate);
    return ZEVO_OK;
}

ZEVO_RESULT DSPOscillator::getParameterFloatInternal(int index, float* value, char* text) noexcept
{
    if (index != PARAM_FREQUENCY)
        return ZEVO_OK;
    const float v = loadFloat(&mFrequency);
    if (value)
        *value = v;
    if (text)
        snprintf(text, 32, "%.02f", (double)v);
    return ZEVO_OK;
}

ZEVO_RESULT DSPOscillator::setParameterIntInternal(int index, int value) noexcept
{
    if (index == PARAM_TYPE)
        __atomic_store_n(&mWaveTarget, value, __ATOMIC_RELAXED);
    return ZEVO_OK;
}

ZEVO_RESULT DSPOscillator::getParameterIntInternal(int index, int* value, char* text) noexcept
{
    if (index != PARAM_TYPE)
        return ZEVO_ERR_INVALID_PARAM;
    if (value)
        *value = __atomic_load_n(&mWaveTarget, __ATOMIC_RELAXED);
    if (text) {
        // The text names the wave of the last block, while value gives the wanted one. An index
        // outside the table falls back to the first name.
        const int current = mWave >= 0 && mWave <= WAVE_NOISE ? mWave : 0;
        stringCopy(text, kWaveNames[current], 32);
    }
    return ZEVO_OK;
}

} // namespace Zevo
