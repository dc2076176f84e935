/*
 * Bends each sample x through x * (1 + k) / (1 + k * |x|), a curve that leaves 0 and +-1 where
 * they are and lifts what lies between. getDescription fills the static records that carry the
 * callbacks, and it must run before a unit is created because createInternal takes its default
 * from them. The callbacks find the unit behind the state and forward to its methods. The setter
 * writes only mLevelTarget, which readInternal copies into mLevel at the start of a block.
 */
#include "zevo_dsp_distortion.h"

#include "zevo_dsp_filter_simple.h"
#include "zevo_string.h"

#include <stdio.h>
#include <string.h>

namespace Zevo {

namespace {

ZEVO_DSP_PARAMETER_DESC sLevel;
ZEVO_DSP_PARAMETER_DESC* sParameters[DSPDistortion::NUM_PARAMS] = {&sLevel};
DSPClassDescription sClass;

// The instance is taken as a DSPI pointer first and cast down from there, so the compiler can
// adjust the address if base and derived differ.
DSPDistortion* unitOf(ZEVO_DSP_STATE* state) { return (DSPDistortion*)(DSPI*)state->instance; }

ZEVO_RESULT createCallback(ZEVO_DSP_STATE* state) { return unitOf(state)->createInternal(); }
// Release and reset have nothing to do, since the unit owns no memory and keeps no samples between
// blocks.
ZEVO_RESULT releaseCallback(ZEVO_DSP_STATE*) { return ZEVO_OK; }
ZEVO_RESULT resetCallback(ZEVO_DSP_STATE*) { return ZEVO_OK; }

ZEVO_RESULT readCallback(ZEVO_DSP_STATE* state, float* in, float* out, unsigned int length, int inChannels, int*)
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

ZEVO_DSP_DESCRIPTION sDescription;

} // namespace

const DSPClassDescription* DSPDistortion::getDescription()
{
    // Built aside and copied whole: running units read these records while the tool asks for them again, and
    // every call writes the same bytes.
    ZEVO_DSP_PARAMETER_DESC level;
    memset(&level, 0, sizeof(level));
    level.type = ZEVO_DSP_PARAMETER_TYPE_FLOAT;
    stringCopy(level.name, "Level", (int)sizeof(level.name));
    stringCopy(level.label, "", (int)sizeof(level.label));
    level.description = "Distortion value.  0.0 to 1.0.  Default = 0.5.";
    level.floatdesc.min = 0.0f;
    level.floatdesc.max = 1.0f;
    level.floatdesc.defaultval = 0.5f;
    level.floatdesc.mappingtype = 1;
    sLevel = level;

    ZEVO_DSP_DESCRIPTION d;
    memset(&d, 0, sizeof(d));
    d.sdkversion = ZEVO_PLUGIN_SDK_VERSION;
    stringCopy(d.name, "Zevo Distortion", (int)sizeof(d.name));
    d.version = 0x20000;
    d.numinputbuffers = 1;
    d.numoutputbuffers = 1;
    d.create = createCallback;
    d.release = releaseCallback;
    d.reset = resetCallback;
    d.read = readCallback;
    d.numparameters = NUM_PARAMS;
    d.paramdesc = sParameters;
    d.setparameterfloat = setParameterFloatCallback;
    d.getparameterfloat = getParameterFloatCallback;
    d.shouldiprocess = SimpleFilter::shouldIProcessCallback;
    sDescription = d;

    DSPClassDescription cls = DSPClassDescription();
    cls.mDescription = &sDescription;
    cls.mObjectSize = (int)sizeof(DSPDistortion);
    cls.mType = ZEVO_DSP_TYPE_DISTORTION;
    sClass = cls;
    return &sClass;
}

float DSPDistortion::steepness(float level) noexcept
{
    // The formula below divides by 1 - level, so level 1 and above take a fixed steep value
    // instead. Level 0.5 gives k = 2 * 0.5 / 0.5 = 2.
    if (level >= 1.0f)
        return 19994.68164f;
    return 2.0f * level / (1.0f - level);
}

ZEVO_RESULT DSPDistortion::createInternal() { return setParameterFloat(PARAM_LEVEL, sLevel.floatdesc.defaultval); }

ZEVO_RESULT DSPDistortion::readInternal(const float* in, float* out, unsigned int length, int channels) noexcept
{
    // One level holds for the whole block, even if the setter runs meanwhile.
    if (mLevelTarget != mLevel)
        mLevel = mLevelTarget;
    if (!in || !out || channels <= 0)
        return ZEVO_OK;
    const float k = steepness(mLevel);
    const float gain = 1.0f + k;
    const size_t samples = (size_t)length * (size_t)channels;
    // Whole groups of eight: 20 samples give 16 here and leave 4 to the second loop, which applies
    // the same curve.
    const size_t grouped = samples & ~(size_t)7;
    size_t i = 0;
    for (; i < grouped; i += 8) {
        for (size_t j = 0; j < 8; j++) {
            const float x = in[i + j];
            // With k = 2 the gain is 3, so 0.5 becomes 1.5 / 2 = 0.75. Output depends only on the
            // input at the same index, so both buffers may be the same.
            out[i + j] = x * gain / (1.0f + k * (x < 0.0f ? -x : x));
        }
    }
    for (; i < samples; i++) {
        const float x = in[i];
        out[i] = x * gain / (1.0f + k * (x < 0.0f ? -x : x));
    }
    return ZEVO_OK;
}

ZEVO_RESULT DSPDistortion::setParameterFloatInternal(int, float value) noexcept
{
    mLevelTarget = value;
    return ZEVO_OK;
}

ZEVO_RESULT DSPDistortion::getParameterFloatInternal(int, float* value, char* text) noexcept
{
    if (value)
        *value = mLevelTarget;
    // The caller's text buffer must hold 32 bytes.
    if (text)
        snprintf(text, 32, "%.02f", (double)mLevelTarget);
    return ZEVO_OK;
}

} // namespace Zevo
