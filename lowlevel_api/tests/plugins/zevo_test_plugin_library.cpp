// Plug-in libraries of our own for the loading tests. One source, built several times: each
// build picks what the library exports with ZEVO_TEST_PLUGIN_VARIANT.
#include "zevo_codec_description.h"
#include "zevo_dsp_description.h"
#include "zevo_output.h"

#include <cmath>
#include <cstring>

#define ZEVO_TEST_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The parameters of a unit: "Gain" in dB scales the audio, "Mix" and the integer "Mode" are only kept.
struct Values
{
    float values[2];
    int mode;
};

ZEVO_RESULT createValues(ZEVO_DSP_STATE* state)
{
    state->plugindata = new Values { { 0.0f, 50.0f }, 2 };
    return ZEVO_OK;
}

ZEVO_RESULT releaseValues(ZEVO_DSP_STATE* state)
{
    delete static_cast<Values*>(state->plugindata);
    state->plugindata = nullptr;
    return ZEVO_OK;
}

ZEVO_RESULT setFloat(ZEVO_DSP_STATE* state, int index, float value)
{
    if (index < 0 || index > 1)
        return ZEVO_ERR_INVALID_PARAM;
    static_cast<Values*>(state->plugindata)->values[index] = value;
    return ZEVO_OK;
}

ZEVO_RESULT getFloat(ZEVO_DSP_STATE* state, int index, float* value, char*)
{
    if (index < 0 || index > 1)
        return ZEVO_ERR_INVALID_PARAM;
    *value = static_cast<Values*>(state->plugindata)->values[index];
    return ZEVO_OK;
}

ZEVO_RESULT setInt(ZEVO_DSP_STATE* state, int index, int value)
{
    if (index != 2)
        return ZEVO_ERR_INVALID_PARAM;
    static_cast<Values*>(state->plugindata)->mode = value;
    return ZEVO_OK;
}

ZEVO_RESULT getInt(ZEVO_DSP_STATE* state, int index, int* value, char*)
{
    if (index != 2)
        return ZEVO_ERR_INVALID_PARAM;
    *value = static_cast<Values*>(state->plugindata)->mode;
    return ZEVO_OK;
}

// Passes audio through, scaled by the unit's "Gain" (unchanged at its default of 0 dB).
ZEVO_RESULT applyGain(ZEVO_DSP_STATE* state, float* in, float* out, unsigned int length, int inChannels, int* outChannels)
{
    const float decibels = static_cast<Values*>(state->plugindata)->values[0];
    const float gain = std::pow(10.0f, decibels / 20.0f);
    for (unsigned int i = 0; i < length * unsigned(inChannels); ++i)
        out[i] = in[i] * gain;
    *outChannels = inChannels;
    return ZEVO_OK;
}

// A gain keeps no tail: it has nothing to do once its inputs are idle, and says so, so that the engine can
// take the unit (and what waits for it, such as an event's end) as idle.
ZEVO_RESULT gainShouldProcess(ZEVO_DSP_STATE*, int inputsIdle, unsigned int, unsigned int, int, int)
{
    return inputsIdle ? ZEVO_ERR_DSP_DONTPROCESS : ZEVO_OK;
}

ZEVO_DSP_PARAMETER_DESC makeFloat(const char* name, float minimum, float maximum, float defaultValue)
{
    ZEVO_DSP_PARAMETER_DESC p;
    std::memset(&p, 0, sizeof(p));
    p.type = ZEVO_DSP_PARAMETER_TYPE_FLOAT;
    std::strncpy(p.name, name, sizeof(p.name) - 1);
    p.floatdesc.min = minimum;
    p.floatdesc.max = maximum;
    p.floatdesc.defaultval = defaultValue;
    return p;
}

ZEVO_DSP_PARAMETER_DESC makeInt(const char* name, int minimum, int maximum, int defaultValue)
{
    ZEVO_DSP_PARAMETER_DESC p;
    std::memset(&p, 0, sizeof(p));
    p.type = ZEVO_DSP_PARAMETER_TYPE_INT;
    std::strncpy(p.name, name, sizeof(p.name) - 1);
    p.intdesc.min = minimum;
    p.intdesc.max = maximum;
    p.intdesc.defaultval = defaultValue;
    return p;
}

ZEVO_DSP_PARAMETER_DESC gGain = makeFloat("Gain", -80.0f, 10.0f, 0.0f);
ZEVO_DSP_PARAMETER_DESC gMix = makeFloat("Mix", 0.0f, 100.0f, 50.0f);
ZEVO_DSP_PARAMETER_DESC gMode = makeInt("Mode", 0, 8, 2);
ZEVO_DSP_PARAMETER_DESC* gParameters[] = { &gGain, &gMix, &gMode };

// `takesInts` false: a unit that declares the integer "Mode" but has no integer callbacks, as some
// plug-ins of other makers do.
ZEVO_DSP_DESCRIPTION makeDsp(const char* name, int inputs, int outputs, bool takesInts = true)
{
    ZEVO_DSP_DESCRIPTION d;
    std::memset(&d, 0, sizeof(d));
    d.sdkversion = 105;
    std::strncpy(d.name, name, sizeof(d.name) - 1);
    d.version = 0x00010000;
    d.numinputbuffers = inputs;
    d.numoutputbuffers = outputs;
    d.create = createValues;
    d.release = releaseValues;
    d.read = applyGain;
    d.shouldiprocess = gainShouldProcess;
    d.setparameterfloat = setFloat;
    d.getparameterfloat = getFloat;
    if (takesInts) {
        d.setparameterint = setInt;
        d.getparameterint = getInt;
    }
    d.numparameters = 3;
    d.paramdesc = gParameters;
    return d;
}

ZEVO_DSP_DESCRIPTION gFirstDsp = makeDsp("Zevo Test Gain", 1, 1);
ZEVO_DSP_DESCRIPTION gSecondDsp = makeDsp("Zevo Test Splitter", 1, 2);

struct ListEntry
{
    unsigned int kind;
    unsigned int padding;
    const void* description;
};

ZEVO_CODEC_DESCRIPTION makeCodec()
{
    ZEVO_CODEC_DESCRIPTION c;
    std::memset(&c, 0, sizeof(c));
    c.name = "Zevo Test Codec";
    c.version = 1;
    return c;
}

ZEVO_OUTPUT_DESCRIPTION makeOutput()
{
    ZEVO_OUTPUT_DESCRIPTION o;
    std::memset(&o, 0, sizeof(o));
    o.apiversion = ZEVO_OUTPUT_PLUGIN_VERSION;
    o.name = "Zevo Test Output";
    o.version = 1;
    return o;
}

ZEVO_CODEC_DESCRIPTION gCodec = makeCodec();
ZEVO_OUTPUT_DESCRIPTION gOutput = makeOutput();

} // namespace

#if ZEVO_TEST_PLUGIN_VARIANT == 1
// Two DSPs; the second has two output buffers.
ZEVO_TEST_EXPORT const ListEntry* ZevoGetPluginDescriptionList()
{
    static const ListEntry list[] = { { 2, 0, &gFirstDsp }, { 2, 0, &gSecondDsp }, { 3, 0, nullptr } };
    return list;
}
#elif ZEVO_TEST_PLUGIN_VARIANT == 2
// A DSP, a codec and an output.
ZEVO_TEST_EXPORT const ListEntry* ZevoGetPluginDescriptionList()
{
    static const ListEntry list[] = { { 2, 0, &gFirstDsp }, { 1, 0, &gCodec }, { 0, 0, &gOutput }, { 3, 0, nullptr } };
    return list;
}
#elif ZEVO_TEST_PLUGIN_VARIANT == 3
// An entry of an unknown kind first.
ZEVO_TEST_EXPORT const ListEntry* ZevoGetPluginDescriptionList()
{
    static const ListEntry list[] = { { 7, 0, &gFirstDsp }, { 2, 0, &gFirstDsp }, { 3, 0, nullptr } };
    return list;
}
#elif ZEVO_TEST_PLUGIN_VARIANT == 4
// A list and a single getter: the list decides.
ZEVO_TEST_EXPORT const ListEntry* ZevoGetPluginDescriptionList()
{
    static const ListEntry list[] = { { 2, 0, &gFirstDsp }, { 3, 0, nullptr } };
    return list;
}
ZEVO_TEST_EXPORT ZEVO_DSP_DESCRIPTION* ZevoGetDSPDescription()
{
    return &gSecondDsp;
}
#elif ZEVO_TEST_PLUGIN_VARIANT == 5
// Nothing the engine looks for.
ZEVO_TEST_EXPORT int zevoTestSomethingElse()
{
    return 1;
}
#elif ZEVO_TEST_PLUGIN_VARIANT == 6
// A list without entries.
ZEVO_TEST_EXPORT const ListEntry* ZevoGetPluginDescriptionList()
{
    static const ListEntry list[] = { { 3, 0, nullptr } };
    return list;
}
#elif ZEVO_TEST_PLUGIN_VARIANT == 7
// One DSP through the single getter.
ZEVO_TEST_EXPORT ZEVO_DSP_DESCRIPTION* ZevoGetDSPDescription()
{
    return &gFirstDsp;
}
#endif

#if ZEVO_TEST_PLUGIN_VARIANT == 10
namespace {

// A generator: no input, a mono output holding a steady level.
ZEVO_RESULT steadyTone(ZEVO_DSP_STATE*, unsigned int length, const ZEVO_DSP_BUFFER_ARRAY*, ZEVO_DSP_BUFFER_ARRAY* out,
    int, ZEVO_DSP_PROCESS_OPERATION operation)
{
    if (!out)
        return ZEVO_OK;
    if (operation == ZEVO_DSP_PROCESS_QUERY) {
        out->buffernumchannels[0] = 1;
        out->bufferchannelmask[0] = 0;
        out->speakermode = ZEVO_SPEAKERMODE_MONO;
        return ZEVO_OK;
    }
    for (unsigned int i = 0; i < length; ++i)
        out->buffers[0][i] = 0.25f;
    return ZEVO_OK;
}

} // namespace

ZEVO_TEST_EXPORT ZEVO_DSP_DESCRIPTION* ZevoGetDSPDescription()
{
    static ZEVO_DSP_DESCRIPTION tone = [] {
        ZEVO_DSP_DESCRIPTION d = makeDsp("Zevo Test Tone", 0, 1);
        d.read = nullptr;
        d.shouldiprocess = nullptr;
        d.process = steadyTone;
        return d;
    }();
    return &tone;
}
#endif

#if ZEVO_TEST_PLUGIN_VARIANT == 8 || ZEVO_TEST_PLUGIN_VARIANT == 9
// A DSP whose name begins with "VST", or only contains it; it takes no integers.
ZEVO_TEST_EXPORT ZEVO_DSP_DESCRIPTION* ZevoGetDSPDescription()
{
    static ZEVO_DSP_DESCRIPTION named
        = makeDsp(ZEVO_TEST_PLUGIN_VARIANT == 8 ? "VSTChorus" : "MyVST", 1, 1, false);
    return &named;
}
#endif
