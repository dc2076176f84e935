#include "zevo_dsp_highpass_simple.h"

#include "zevo_debug.h"
#include "zevo_string.h"
#include "zevo_systemi.h"

#include <stdio.h>
#include <string.h>

namespace Zevo {

namespace {

// Against denormals: added to every input sample, its sign flips after every frame. Shared by all units.
float sDenormalGuard = 1e-20f;

DSPHighPassSimple* unitOf(ZEVO_DSP_STATE* state) { return (DSPHighPassSimple*)(DSPI*)state->instance; }

ZEVO_RESULT createCallback(ZEVO_DSP_STATE* state) { return unitOf(state)->createInternal(); }

ZEVO_RESULT resetCallback(ZEVO_DSP_STATE* state) { return unitOf(state)->resetInternal(); }

ZEVO_RESULT readCallback(ZEVO_DSP_STATE* state, float* in, float* out, unsigned int length, int inChannels,
                         int* /*outChannels*/)
{
    return unitOf(state)->readInternal(in, out, length, inChannels);
}

ZEVO_RESULT setParameterFloatCallback(ZEVO_DSP_STATE* state, int index, float value)
{
    return unitOf(state)->setParameterFloatInternal(index, value);
}

ZEVO_RESULT getParameterFloatCallback(ZEVO_DSP_STATE* state, int index, float* value, char* text)
{
    return unitOf(state)->getParameterFloatInternal(index, value, text);
}

ZEVO_RESULT shouldIProcessCallback(ZEVO_DSP_STATE* state, int inputsIdle, unsigned int length, unsigned int, int, int)
{
    return ((DSPI*)state->instance)->processCheckTail(inputsIdle != 0, length);
}

ZEVO_DSP_PARAMETER_DESC sCutoff;
ZEVO_DSP_PARAMETER_DESC* sParameters[DSPHighPassSimple::NUM_PARAMS] = { &sCutoff };

ZEVO_DSP_DESCRIPTION sDescription = {
    ZEVO_PLUGIN_SDK_VERSION,
    "Zevo Highpass Simple",
    0x20000,
    1,
    1,
    createCallback,
    nullptr,
    resetCallback,
    readCallback,
    nullptr,
    nullptr,
    DSPHighPassSimple::NUM_PARAMS,
    sParameters,
    setParameterFloatCallback,
    nullptr,
    nullptr,
    nullptr,
    getParameterFloatCallback,
    nullptr,
    nullptr,
    nullptr,
    shouldIProcessCallback,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

DSPClassDescription sClass;

// First-order high-pass per channel over an interleaved block; CHANNELS 0 takes the count at run time.
// Every channel sees the same guard sequence, so both forms give the same samples.
template <int CHANNELS>
void filterBlock(const float* in, float* out, unsigned int length, int runtimeChannels, float (*history)[2],
                 float alpha)
{
    const int channels = CHANNELS ? CHANNELS : runtimeChannels;
    // History exists for 32 channels; any further ones (never sent by the engine) pass unchanged.
    const int filtered = channels < 32 ? channels : 32;
    if constexpr (CHANNELS != 0) {
        float xp[CHANNELS];
        float yp[CHANNELS];
        for (int c = 0; c < channels; c++) {
            xp[c] = history[c][0];
            yp[c] = history[c][1];
        }
        float guard = sDenormalGuard;
        for (unsigned int i = 0; i < length; i++) {
            for (int c = 0; c < channels; c++) {
                const float x = in[c];
                const float y = alpha * (yp[c] + x + guard - xp[c]);
                xp[c] = x;
                yp[c] = y;
                out[c] = y;
            }
            in += channels;
            out += channels;
            guard = -guard;
        }
        for (int c = 0; c < channels; c++) {
            history[c][0] = xp[c];
            history[c][1] = yp[c];
        }
        sDenormalGuard = guard;
        return;
    }
    const float first = sDenormalGuard;
    for (int c = 0; c < filtered; c++) {
        float xp = history[c][0];
        float yp = history[c][1];
        float guard = first;
        for (unsigned int i = 0; i < length; i++) {
            const size_t at = (size_t)i * (size_t)channels + (size_t)c;
            const float x = in[at];
            yp = alpha * (yp + x + guard - xp);
            xp = x;
            out[at] = yp;
            guard = -guard;
        }
        history[c][0] = xp;
        history[c][1] = yp;
    }
    sDenormalGuard = (length & 1) ? -first : first;
}

} // namespace

const DSPClassDescription* DSPHighPassSimple::getDescription()
{
    memset(&sCutoff, 0, sizeof(sCutoff));
    sCutoff.type = ZEVO_DSP_PARAMETER_TYPE_FLOAT;
    stringCopy(sCutoff.name, "Cutoff freq", (int)sizeof(sCutoff.name));
    stringCopy(sCutoff.label, "hz", (int)sizeof(sCutoff.label));
    sCutoff.description = "Highpass cutoff frequency in hz.  10.0 to 22000.0.  Default = 1000.0";
    sCutoff.floatdesc.min = 10.0f;
    sCutoff.floatdesc.max = 22000.0f;
    sCutoff.floatdesc.defaultval = 1000.0f;
    sCutoff.floatdesc.mappingtype = 1;

    memset(&sClass, 0, sizeof(sClass));
    sClass.mDescription = &sDescription;
    sClass.mObjectSize = (int)sizeof(DSPHighPassSimple);
    sClass.mType = ZEVO_DSP_TYPE_HIGHPASS_SIMPLE;
    return &sClass;
}

float DSPHighPassSimple::coefficient(float cutoff, int rate)
{
    const float fs = (float)rate;
    const float f1 = fs * 0.31830987f;
    if (cutoff >= 22000.0f)
        return 0.0f;
    if (cutoff > f1)
        return (22000.0f - cutoff) / ((22000.0f - f1) * 3.0f);
    const float rc = 1.0f / (cutoff * 6.2831855f);
    return rc / (1.0f / fs + rc);
}

ZEVO_RESULT DSPHighPassSimple::createInternal()
{
    ZEVO_RESULT result = setParameterFloat(PARAM_CUTOFF, sCutoff.floatdesc.defaultval);
    if (result != ZEVO_OK) {
        traceResult(result, ZEVO_SRC, __LINE__);
        return result;
    }
    memset(mHistory, 0, sizeof(mHistory));
    mCutoff = mCutoffTarget;
    mAlpha = coefficient(mCutoff, mSystem ? mSystem->mSampleRate : 48000);
    return ZEVO_OK;
}

ZEVO_RESULT DSPHighPassSimple::resetInternal()
{
    memset(mHistory, 0, sizeof(mHistory));
    return ZEVO_OK;
}

ZEVO_RESULT DSPHighPassSimple::readInternal(const float* in, float* out, unsigned int length, int channels)
{
    if (!in)
        return ZEVO_OK;
    if (mCutoffTarget != mCutoff) {
        mCutoff = mCutoffTarget;
        mAlpha = coefficient(mCutoff, mSystem ? mSystem->mSampleRate : 48000);
    }
    if (channels <= 0 || !out)
        return ZEVO_OK;
    const size_t samples = (size_t)length * (size_t)channels;
    if (mAlpha == 1.0f) {
        if (out != in)
            memmove(out, in, samples * sizeof(float));
        return ZEVO_OK;
    }
    if (mAlpha == 0.0f) {
        memset(out, 0, samples * sizeof(float));
        memset(mHistory, 0, sizeof(mHistory[0]) * (size_t)(channels < 32 ? channels : 32));
        return ZEVO_OK;
    }
    if (channels > 32 && out != in)
        memmove(out, in, samples * sizeof(float));
    switch (channels) {
    case 1: filterBlock<1>(in, out, length, 1, mHistory, mAlpha); break;
    case 2: filterBlock<2>(in, out, length, 2, mHistory, mAlpha); break;
    case 6: filterBlock<6>(in, out, length, 6, mHistory, mAlpha); break;
    case 8: filterBlock<8>(in, out, length, 8, mHistory, mAlpha); break;
    default: filterBlock<0>(in, out, length, channels, mHistory, mAlpha); break;
    }
    return ZEVO_OK;
}

ZEVO_RESULT DSPHighPassSimple::setParameterFloatInternal(int index, float value)
{
    if (index == PARAM_CUTOFF)
        mCutoffTarget = value;
    return ZEVO_OK;
}

ZEVO_RESULT DSPHighPassSimple::getParameterFloatInternal(int index, float* value, char* text)
{
    if (index != PARAM_CUTOFF)
        return ZEVO_OK;
    if (value)
        *value = mCutoffTarget;
    if (text)
        snprintf(text, 32, "%.02f", (double)mCutoffTarget);
    return ZEVO_OK;
}

} // namespace Zevo
