/*
 * Supplies the test units and the fixture that the graph tests are built on. A unit created by
 * makeUnit carries a pointer to the test's TestUnit as user data; the callbacks read their
 * settings from it and write counters and positions back, so a test can check both the samples and
 * the calls. Parameter callbacks write to one shared log instead. SetUp brings up an instance with
 * an empty command queue, mix runs one block and copies it out, and TearDown releases the units
 * before the system.
 */
#include "graph_test_support.h"

#include "zevo_dsp_graph.h"
#include "zevo_expandingpool.h"

#include <cmath>
#include <cstring>

using namespace Zevo;

namespace GraphTest {

// Shared by every unit with the parameter description. It keeps the latest values only, and the
// callbacks here never reset it, so compare dataCalls with its value before the call.
ParameterLog gParameterLog;

namespace {

TestUnit* unitOf(ZEVO_DSP_STATE* state)
{
    // Goes from the callback state to the unit and on to its user data. The result is null for
    // units created without a config, so callers have to check it.
    return (TestUnit*)((DSPI*)state->instance)->mUserData;
}

ZEVO_RESULT generatorProcess(ZEVO_DSP_STATE* state, unsigned int length, const ZEVO_DSP_BUFFER_ARRAY*,
                             ZEVO_DSP_BUFFER_ARRAY* out, int, ZEVO_DSP_PROCESS_OPERATION op)
{
    TestUnit* unit = unitOf(state);
    if (!unit)
        return ZEVO_ERR_DSP_DONTPROCESS;
    // The query announces the channel count and returns before processCount and produced change,
    // so asking does not move the signal on.
    if (op == ZEVO_DSP_PROCESS_QUERY) {
        if (out) {
            out->buffernumchannels[0] = unit->channels;
            out->bufferchannelmask[0] = 0;
            out->speakermode = 0;
        }
        return ZEVO_OK;
    }
    unit->processCount++;
    float* samples = out->buffers[0];
    const int ch = out->buffernumchannels[0];
    for (unsigned int k = 0; k < length; k++) {
        float v = unit->value;
        // The position comes from produced, which lives in the TestUnit, so the wave continues
        // without a break from block to block.
        if (unit->kind == TestUnit::Sine)
            v = sineAt(unit->frequency, unit->produced);
        else if (unit->kind == TestUnit::Impulse)
            v = unit->produced == 0 ? unit->value : 0.0f;
        for (int c = 0; c < ch; c++)
            samples[k * ch + c] = v;
        // Counts frames, not single samples: a stereo block of 64 advances it by 64.
        unit->produced++;
    }
    return ZEVO_OK;
}

ZEVO_RESULT gainProcess(ZEVO_DSP_STATE* state, unsigned int length, const ZEVO_DSP_BUFFER_ARRAY* in,
                        ZEVO_DSP_BUFFER_ARRAY* out, int inputsIdle, ZEVO_DSP_PROCESS_OPERATION op)
{
    TestUnit* unit = unitOf(state);
    DSPI* dsp = (DSPI*)state->instance;
    if (op == ZEVO_DSP_PROCESS_QUERY) {
        if (in && out) {
            out->buffernumchannels[0] = in->buffernumchannels[0];
            out->bufferchannelmask[0] = in->bufferchannelmask[0];
            out->speakermode = in->speakermode;
        }
        // With useTail the unit keeps running for a while after its inputs fall idle; otherwise it
        // refuses at once.
        if (unit && unit->useTail)
            return dsp->processCheckTail(inputsIdle != 0, length);
        return inputsIdle ? ZEVO_ERR_DSP_DONTPROCESS : ZEVO_OK;
    }
    if (unit)
        unit->processCount++;
    // Without a config the unit passes its input on at unity gain.
    const float gain = unit ? unit->gain : 1.0f;
    const int ch = in->buffernumchannels[0];
    out->buffernumchannels[0] = ch;
    // Samples are interleaved, so one flat loop covers all channels: 64 frames of stereo are 128
    // values.
    for (unsigned int k = 0; k < length * (unsigned int)ch; k++)
        out->buffers[0][k] = in->buffers[0][k] * gain;
    return ZEVO_OK;
}

ZEVO_RESULT recordPosition(ZEVO_DSP_STATE* state, unsigned int position)
{
    // Appends instead of overwriting, so a test can check that each queued position arrived once
    // and in order.
    if (TestUnit* unit = unitOf(state))
        unit->positions.push_back(position);
    return ZEVO_OK;
}

ZEVO_RESULT setFloat(ZEVO_DSP_STATE*, int, float value)
{
    gParameterLog.lastFloat = value;
    return ZEVO_OK;
}
ZEVO_RESULT setInt(ZEVO_DSP_STATE*, int, int value)
{
    gParameterLog.lastInt = value;
    return ZEVO_OK;
}
ZEVO_RESULT setBool(ZEVO_DSP_STATE*, int, bool value)
{
    gParameterLog.lastBool = value;
    return ZEVO_OK;
}
ZEVO_RESULT setData(ZEVO_DSP_STATE*, int, void* data, unsigned int length)
{
    gParameterLog.lastData = data;
    gParameterLog.lastLength = length;
    gParameterLog.dataCalls++;
    // Keeps a copy of the contents when the size matches, since lastData is only the caller's
    // pointer and may not stay valid after the call.
    if (data && length == sizeof(ZEVO_DSP_PARAMETER_3DATTRIBUTES))
        memcpy(&gParameterLog.lastAttributes, data, length);
    return ZEVO_OK;
}
ZEVO_RESULT getInt(ZEVO_DSP_STATE*, int, int* value, char* text)
{
    *value = gParameterLog.lastInt;
    // The text buffer is optional; the value is whatever setInt stored last.
    if (text)
        strcpy(text, "mode text");
    return ZEVO_OK;
}

ZEVO_DSP_DESCRIPTION makeDescription(const char* name, int inputs, ZEVO_DSP_PROCESS_CALLBACK process)
{
    ZEVO_DSP_DESCRIPTION d;
    // Clearing the structure leaves every callback not set here null. It also ends the name with a
    // zero, as strncpy copies at most one byte less than the field holds.
    memset(&d, 0, sizeof(d));
    d.sdkversion = 110;
    strncpy(d.name, name, sizeof(d.name) - 1);
    d.version = 0x00010000;
    d.numinputbuffers = inputs;
    d.numoutputbuffers = 1;
    d.process = process;
    d.setposition = recordPosition;
    return d;
}

ZEVO_DSP_PARAMETER_DESC makeParameter(ZEVO_DSP_PARAMETER_TYPE type, const char* name)
{
    ZEVO_DSP_PARAMETER_DESC p;
    memset(&p, 0, sizeof(p));
    p.type = type;
    strncpy(p.name, name, sizeof(p.name) - 1);
    return p;
}

} // namespace

float sineAt(float frequency, unsigned long long n)
{
    // Computed in double so that large sample numbers keep their precision. At 1000 Hz and 48000
    // samples per second the wave repeats every 48 samples and peaks at n = 12.
    return (float)std::sin(2.0 * M_PI * frequency * (double)n / 48000.0);
}

ZEVO_DSP_DESCRIPTION* generatorDescription()
{
    // One static object for all tests, handed out by pointer. A test that needs other callbacks
    // must change a copy.
    static ZEVO_DSP_DESCRIPTION d = makeDescription("Test Generator", 0, generatorProcess);
    return &d;
}

ZEVO_DSP_DESCRIPTION* gainDescription()
{
    static ZEVO_DSP_DESCRIPTION d = makeDescription("Test Gain", 1, gainProcess);
    return &d;
}

ZEVO_DSP_DESCRIPTION* noInputDescription()
{
    static ZEVO_DSP_DESCRIPTION d = makeDescription("Test Oscillator", 0, generatorProcess);
    return &d;
}

ZEVO_DSP_DESCRIPTION* parameterDescription()
{
    static ZEVO_DSP_PARAMETER_DESC level = [] {
        ZEVO_DSP_PARAMETER_DESC p = makeParameter(ZEVO_DSP_PARAMETER_TYPE_FLOAT, "Level");
        p.floatdesc.min = -10.0f;
        p.floatdesc.max = 10.0f;
        return p;
    }();
    static ZEVO_DSP_PARAMETER_DESC mode = [] {
        ZEVO_DSP_PARAMETER_DESC p = makeParameter(ZEVO_DSP_PARAMETER_TYPE_INT, "Mode");
        p.intdesc.min = 0;
        p.intdesc.max = 5;
        return p;
    }();
    static ZEVO_DSP_PARAMETER_DESC flag = makeParameter(ZEVO_DSP_PARAMETER_TYPE_BOOL, "Flag");
    static ZEVO_DSP_PARAMETER_DESC blob = makeParameter(ZEVO_DSP_PARAMETER_TYPE_DATA, "Blob");
    static ZEVO_DSP_PARAMETER_DESC attributes = [] {
        ZEVO_DSP_PARAMETER_DESC p = makeParameter(ZEVO_DSP_PARAMETER_TYPE_DATA, "3D");
        p.datadesc.datatype = ZEVO_DSP_DATA_3DATTRIBUTES;
        return p;
    }();
    // The position in this table is the parameter index: 0 is the float, 1 the int, 2 the bool, 3
    // the plain data and 4 the 3D attributes. Adding an entry also means raising numparameters.
    static ZEVO_DSP_PARAMETER_DESC* table[] = { &level, &mode, &flag, &blob, &attributes };
    static ZEVO_DSP_DESCRIPTION d = [] {
        ZEVO_DSP_DESCRIPTION x = makeDescription("Test Parameters", 1, gainProcess);
        x.numparameters = 5;
        x.paramdesc = table;
        x.setparameterfloat = setFloat;
        x.setparameterint = setInt;
        x.setparameterbool = setBool;
        x.setparameterdata = setData;
        x.getparameterint = getInt;
        return x;
    }();
    return &d;
}

void GraphFixture::SetUp()
{
    ASSERT_EQ(createSystem(&system), ZEVO_OK);
    s = (SystemI*)system;
    ASSERT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
    ASSERT_EQ(system->init(0, ZEVO_INIT_STREAM_FROM_UPDATE, nullptr), ZEVO_OK);
    // Edits the instance queued for its own units run now, so every test starts from an empty queue.
    ASSERT_EQ(s->flushDSPQueue(true), ZEVO_OK);
    // Read after the flush, so it includes the instance's own connections. Tests add the number
    // they expect to it.
    ASSERT_EQ(s->mConnectionPool->getUsed(&mPoolBaseline), ZEVO_OK);
}

int GraphFixture::poolBaseline() const
{
    return mPoolBaseline;
}

void GraphFixture::TearDown()
{
    // Units a test released itself were taken off the list; the rest go through the queue.
    for (DSPI* unit : units)
        EXPECT_EQ(unit->release(), ZEVO_OK);
    units.clear();
    // Null when creating the system failed in SetUp, as TearDown runs even then.
    if (system) {
        EXPECT_EQ(system->release(), ZEVO_OK);
    }
}

DSPI* GraphFixture::makeUnit(ZEVO_DSP_DESCRIPTION* description, TestUnit* config)
{
    DSPI* unit = nullptr;
    EXPECT_EQ(s->createDSP(description, &unit), ZEVO_OK);
    if (!unit)
        return nullptr;
    // Only the pointer is kept, so the TestUnit must live for as long as the unit is mixed. It is
    // set before the unit becomes active, because a generator without one refuses to run.
    unit->setUserData(config);
    EXPECT_EQ(unit->setActive(true, true), ZEVO_OK);
    // Hands the unit to TearDown. A test that releases it itself must take it off this list, or it
    // would be released twice.
    units.push_back(unit);
    return unit;
}

DSPI* GraphFixture::makeMixer()
{
    DSPI* unit = nullptr;
    EXPECT_EQ(s->createDSPByType(1, &unit), ZEVO_OK);
    if (!unit)
        return nullptr;
    EXPECT_EQ(unit->setActive(true, true), ZEVO_OK);
    units.push_back(unit);
    return unit;
}

std::vector<float> GraphFixture::mix(DSPI* head, unsigned int length, int* channels)
{
    DSPBufferHandle result;
    // Each block gets a new pass number, so the graph can tell this run from the one before.
    EXPECT_EQ(mixDSPGraph(s, head, length, ++pass, &result), ZEVO_OK);
    std::vector<float> block;
    if (channels)
        *channels = result.mChannels;
    // The samples are copied because the result handle ends with this function. A result without a
    // buffer gives an empty vector, so tests check the size before they index.
    if (result.getBuffer())
        block.assign(result.getBuffer(), result.getBuffer() + (size_t)length * (size_t)result.mChannels);
    return block;
}

} // namespace GraphTest
