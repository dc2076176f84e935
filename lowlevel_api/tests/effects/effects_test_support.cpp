/*
 * These helpers create an engine, build units on it and push blocks through them by calling their
 * callbacks directly, in the order a mixer would. Parameter changes and resets go through the
 * engine's queue, so the helpers flush it after queuing them. Units are recorded when made and
 * released before the engine. Output buffers start at -7, so samples a unit fails to write stand
 * out from silence.
 */
#include "effects_test_support.h"

#include "zevo_memory.h"

#include <algorithm>
#include <cstdlib>

using namespace Zevo;

namespace EffectsTest {

namespace {

void* failingAlloc(unsigned int, unsigned int, const char*) { return nullptr; }
void* plainRealloc(void* ptr, unsigned int size, unsigned int, const char*) { return std::realloc(ptr, size); }
void plainFree(void* ptr, unsigned int, const char*) { std::free(ptr); }

} // namespace

// The callbacks belong to the global pool, so this affects all engine code that allocates from it,
// not just the unit under test. Scopes do not nest: the destructor clears the callbacks outright,
// so the end of an inner scope also ends the outer one.
FailingAllocations::FailingAllocations() { gGlobals->mMemPool->setCallbacks(failingAlloc, plainRealloc, plainFree); }
FailingAllocations::~FailingAllocations() { gGlobals->mMemPool->setCallbacks(nullptr, nullptr, nullptr); }

void EffectFixture::SetUp()
{
    ASSERT_EQ(createSystem(&system), ZEVO_OK);
    s = (SystemI*)system;
    // The output type is chosen before init, which opens the engine with it.
    ASSERT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
    ASSERT_EQ(system->init(8, ZEVO_INIT_NORMAL, nullptr), ZEVO_OK);
}

void EffectFixture::TearDown()
{
    // Units go first, since they belong to the engine released next. Both steps cope with a set-up
    // that failed before the engine existed, because the pointers start as null.
    releaseUnits();
    if (system) {
        EXPECT_EQ(system->release(), ZEVO_OK);
    }
}

DSPI* EffectFixture::makeUnit(const DSPClassDescription* cls)
{
    DSPI* unit = nullptr;
    // EXPECT is used because googletest's ASSERT macros only compile in functions returning void.
    // On failure the caller gets null and nothing is recorded for release.
    EXPECT_EQ(s->createDSPInternal(cls, nullptr, &unit, true), ZEVO_OK);
    if (unit)
        units.push_back(unit);
    return unit;
}

void EffectFixture::releaseUnits()
{
    for (DSPI* unit : units)
        EXPECT_EQ(unit->release(), ZEVO_OK);
    // Clearing the list keeps TearDown from releasing the same units again, so a test may call
    // this midway to start afresh. Pointers it still holds to earlier units are then invalid. The
    // flush runs the work that the releases queued.
    units.clear();
    if (s)
        s->flushDSPQueue(true);
}

std::vector<float> EffectFixture::runBlocks(DSPI* unit, const std::vector<float>& input, int channels,
                                            unsigned int blockFrames)
{
    std::vector<float> output(input.size(), -7.0f);
    const size_t frames = input.size() / (size_t)channels;
    std::vector<float> in;
    for (size_t at = 0; at < frames; at += blockFrames) {
        // The last block may be shorter: 2500 frames in blocks of 1024 run as 1024, 1024 and 452.
        const unsigned int length = (unsigned int)std::min<size_t>(blockFrames, frames - at);
        // Each block from its own copy, so that a unit reading past its block would show.
        in.assign(input.begin() + (ptrdiff_t)(at * (size_t)channels),
                  input.begin() + (ptrdiff_t)((at + length) * (size_t)channels));
        int inChannels = channels;
        unsigned int inMask = 0;
        float* inBuffer = in.data();
        int outChannels = channels;
        unsigned int outMask = 0;
        float* outBuffer = output.data() + at * (size_t)channels;
        ZEVO_DSP_BUFFER_ARRAY inArray = {1, &inChannels, &inMask, &inBuffer, 0};
        ZEVO_DSP_BUFFER_ARRAY outArray = {1, &outChannels, &outMask, &outBuffer, 0};
        // Query and perform share the same arrays, so what the query writes to the output format
        // is what perform sees. The channel check afterwards catches a unit that changed the
        // width, for which the output buffer has no room.
        EXPECT_EQ(unit->mProcess(&unit->mState, length, &inArray, &outArray, 0, ZEVO_DSP_PROCESS_QUERY), ZEVO_OK);
        EXPECT_EQ(unit->mProcess(&unit->mState, length, &inArray, &outArray, 0, ZEVO_DSP_PROCESS_PERFORM), ZEVO_OK);
        EXPECT_EQ(outChannels, channels);
    }
    return output;
}

void expectFloatParameters(const ZEVO_DSP_DESCRIPTION* d, const char* name, const std::vector<FloatParameterRow>& rows,
                           int parameterCount)
{
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->name, name);
    EXPECT_EQ(d->sdkversion, 110u);
    EXPECT_EQ(d->version, 0x20000u);
    EXPECT_EQ(d->numinputbuffers, 1);
    EXPECT_EQ(d->numoutputbuffers, 1);
    // This must be fatal, since the loop indexes the records by row. A caller that passes its own
    // count must give at least the number of rows; the extra records are left unchecked.
    ASSERT_EQ(d->numparameters, parameterCount < 0 ? (int)rows.size() : parameterCount);
    for (size_t i = 0; i < rows.size(); i++) {
        SCOPED_TRACE(testing::Message() << "parameter " << i << " " << rows[i].name);
        expectFloatParameter(d->paramdesc[i], rows[i]);
    }
}

void expectFloatParameter(const ZEVO_DSP_PARAMETER_DESC* p, const FloatParameterRow& row)
{
    // A null record ends only this helper, and the caller goes on with its next row.
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->type, ZEVO_DSP_PARAMETER_TYPE_FLOAT);
    EXPECT_STREQ(p->name, row.name);
    EXPECT_STREQ(p->label, row.label);
    EXPECT_STREQ(p->description, row.description);
    EXPECT_EQ(p->floatdesc.min, row.minimum);
    EXPECT_EQ(p->floatdesc.max, row.maximum);
    EXPECT_EQ(p->floatdesc.defaultval, row.defaultValue);
    EXPECT_EQ(p->floatdesc.mappingtype, 1);
}

ParameterReading readParameter(DSPI* unit, int index)
{
    // The odd start value exposes a getter that reports success without writing the value.
    ParameterReading r{ -12345.0f, "" };
    char text[64] = {};
    EXPECT_EQ(unit->getParameterFloat(index, &r.value, text, (int)sizeof(text)), ZEVO_OK);
    r.text = text;
    return r;
}

void EffectFixture::setAndApply(DSPI* unit, int index, float value)
{
    ASSERT_EQ(unit->setParameterFloat(index, value), ZEVO_OK);
    ASSERT_EQ(s->flushDSPQueue(true), ZEVO_OK);
}

std::vector<float> EffectFixture::readBlock(DSPI* unit, const std::vector<float>& input, int channels,
                                            ZEVO_RESULT expected)
{
    // `expected` applies to the hook's result alone and has no effect for a class without the
    // hook. The read callback runs whatever the hook returned and must succeed.
    if ((unit->mClass.mHookMask & DSP_HOOK_CLOCK) && unit->mClass.mHook) {
        EXPECT_EQ(unit->mClass.mHook(&unit->mState, DSP_HOOK_CLOCK, nullptr, nullptr), expected);
    }
    std::vector<float> out(input.size(), -7.0f);
    std::vector<float> in = input;
    int outChannels = channels;
    const ZEVO_DSP_DESCRIPTION* d = unit->mClass.mDescription;
    EXPECT_EQ(d->read(&unit->mState, in.data(), out.data(), (unsigned int)(input.size() / (size_t)channels), channels,
                      &outChannels),
              ZEVO_OK);
    EXPECT_EQ(outChannels, channels);
    // The unit's state has to be updated by hand here, because no mixer does it in these tests.
    unit->mLastChannels = outChannels;
    return out;
}

std::vector<float> EffectFixture::readBlocks(DSPI* unit, const std::vector<float>& input, int channels,
                                             unsigned int blockFrames)
{
    std::vector<float> output;
    output.reserve(input.size());
    const size_t frames = input.size() / (size_t)channels;
    for (size_t at = 0; at < frames; at += blockFrames) {
        const size_t length = std::min<size_t>(blockFrames, frames - at);
        const std::vector<float> block(input.begin() + (ptrdiff_t)(at * (size_t)channels),
                                       input.begin() + (ptrdiff_t)((at + length) * (size_t)channels));
        // Unit state carries over from block to block, and between calls too, so consecutive calls
        // continue one signal.
        const std::vector<float> out = readBlock(unit, block, channels);
        output.insert(output.end(), out.begin(), out.end());
    }
    return output;
}

void EffectFixture::resetUnit(DSPI* unit)
{
    ASSERT_EQ(unit->reset(), ZEVO_OK);
    ASSERT_EQ(s->flushDSPQueue(true), ZEVO_OK);
}

} // namespace EffectsTest
