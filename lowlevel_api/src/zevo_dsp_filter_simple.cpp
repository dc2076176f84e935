/*
 * Holds the parts of the one-parameter filters that do not depend on the filter type: description,
 * cutoff handling and the choice of what to do with a block. A derived class passes its
 * coefficient function and block loop to createWith and readWith. The setter only stores a target
 * cutoff; readWith turns it into a coefficient at the start of the next block, so the coefficient
 * stays constant within a block.
 */
#include "zevo_dsp_filter_simple.h"

#include "zevo_debug.h"
#include "zevo_string.h"
#include "zevo_systemi.h"

#include <stdio.h>
#include <string.h>

namespace Zevo {

namespace SimpleFilter {

// Zero times a finite value is zero, but times infinity or NaN it is NaN, which compares unequal
// to 0. One bad value therefore clears all the given channels. This needs strict floating-point
// rules; a build that assumes finite maths could remove the test.
void clearNonFiniteHistory(float (*history)[2], int channels) noexcept
{
    float sum = 0.0f;
    for (int c = 0; c < channels; c++)
        sum += history[c][0] * 0.0f + history[c][1] * 0.0f;
    if (sum != 0.0f)
        memset(history, 0, sizeof(history[0]) * (size_t)channels);
}

ZEVO_RESULT resetCallback(ZEVO_DSP_STATE* state) { return unitOf<DSPFilterSimple>(state)->resetInternal(); }

ZEVO_RESULT setParameterFloatCallback(ZEVO_DSP_STATE* state, int index, float value)
{
    return unitOf<DSPFilterSimple>(state)->setParameterFloatInternal(index, value);
}

ZEVO_RESULT getParameterFloatCallback(ZEVO_DSP_STATE* state, int index, float* value, char* text)
{
    return unitOf<DSPFilterSimple>(state)->getParameterFloatInternal(index, value, text);
}

// Uses only the DSPI base, so units that are not simple filters can install it too, as DSPFFT
// does.
ZEVO_RESULT shouldIProcessCallback(ZEVO_DSP_STATE* state, int inputsIdle, unsigned int length, unsigned int, int, int)
{
    return ((DSPI*)state->instance)->processCheckTail(inputsIdle != 0, length);
}

ZEVO_DSP_DESCRIPTION makeDescription(const char* name, ZEVO_DSP_PARAMETER_DESC** parameters,
                                     ZEVO_DSP_CREATE_CALLBACK create, ZEVO_DSP_READ_CALLBACK read)
{
    ZEVO_DSP_DESCRIPTION d;
    // Callbacks not set below stay null.
    memset(&d, 0, sizeof(d));
    d.sdkversion = ZEVO_PLUGIN_SDK_VERSION;
    stringCopy(d.name, name, (int)sizeof(d.name));
    d.version = 0x20000;
    d.numinputbuffers = 1;
    d.numoutputbuffers = 1;
    d.create = create;
    d.reset = resetCallback;
    d.read = read;
    d.numparameters = DSPFilterSimple::NUM_PARAMS;
    // Keeps the pointer, so the caller's array must outlive the description.
    d.paramdesc = parameters;
    d.setparameterfloat = setParameterFloatCallback;
    d.getparameterfloat = getParameterFloatCallback;
    d.shouldiprocess = shouldIProcessCallback;
    return d;
}

void describeCutoff(ZEVO_DSP_PARAMETER_DESC* cutoff, const char* description, float minimum, float defaultValue)
{
    memset(cutoff, 0, sizeof(*cutoff));
    cutoff->type = ZEVO_DSP_PARAMETER_TYPE_FLOAT;
    stringCopy(cutoff->name, "Cutoff freq", (int)sizeof(cutoff->name));
    stringCopy(cutoff->label, "hz", (int)sizeof(cutoff->label));
    // Stored by pointer, unlike the name and label, so the text must stay valid.
    cutoff->description = description;
    cutoff->floatdesc.min = minimum;
    cutoff->floatdesc.max = 22000.0f;
    cutoff->floatdesc.defaultval = defaultValue;
    cutoff->floatdesc.mappingtype = 1;
}

} // namespace SimpleFilter

ZEVO_RESULT DSPFilterSimple::createWith(float defaultCutoff, Coefficient coefficient)
{
    ZEVO_RESULT result = setParameterFloat(PARAM_CUTOFF, defaultCutoff);
    if (result != ZEVO_OK) {
        traceResult(result, ZEVO_SRC, __LINE__);
        return result;
    }
    memset(mHistory, 0, sizeof(mHistory));
    mGuard = SimpleFilter::kDenormalGuard;
    // Starting equal to the target keeps the first readWith from computing the coefficient again.
    mCutoff = mCutoffTarget;
    mAlpha = coefficient(mCutoff, mSystem ? mSystem->mSampleRate : 48000);
    return ZEVO_OK;
}

// Leaves the cutoff, coefficient and guard sign as they are.
ZEVO_RESULT DSPFilterSimple::resetInternal()
{
    memset(mHistory, 0, sizeof(mHistory));
    return ZEVO_OK;
}

ZEVO_RESULT DSPFilterSimple::readWith(const float* in, float* out, unsigned int length, int channels,
                                      Coefficient coefficient, BlockFilter filter)
{
    if (!in)
        return ZEVO_OK;
    // Comes before the output check, so a block without output still takes up a new cutoff.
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
        // Filtering later resumes from silence. The history has 32 rows, hence the limit.
        memset(mHistory, 0, sizeof(mHistory[0]) * (size_t)(channels < 32 ? channels : 32));
        return ZEVO_OK;
    }
    // The filter writes only the first 32 channels of each frame, so the rest must be copied
    // beforehand; in place they are already there.
    if (channels > 32 && out != in)
        memmove(out, in, samples * sizeof(float));
    // The guard goes by pointer because its sign carries over: 441 frames flip it, 1024 leave it.
    filter(in, out, length, channels, mHistory, mAlpha, &mGuard);
    return ZEVO_OK;
}

// Another index is ignored and still returns ZEVO_OK.
ZEVO_RESULT DSPFilterSimple::setParameterFloatInternal(int index, float value)
{
    if (index == PARAM_CUTOFF)
        mCutoffTarget = value;
    return ZEVO_OK;
}

ZEVO_RESULT DSPFilterSimple::getParameterFloatInternal(int index, float* value, char* text)
{
    if (index != PARAM_CUTOFF)
        return ZEVO_OK;
    // The requested cutoff, which may differ from mCutoff until the next block.
    if (value)
        *value = mCutoffTarget;
    if (text)
        snprintf(text, 32, "%.02f", (double)mCutoffTarget);
    return ZEVO_OK;
}

} // namespace Zevo
