#include "effects_test_support.h"

#include <algorithm>

using namespace Zevo;

namespace EffectsTest {

void EffectFixture::SetUp()
{
    ASSERT_EQ(createSystem(&system), ZEVO_OK);
    s = (SystemI*)system;
    ASSERT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
    ASSERT_EQ(system->init(8, ZEVO_INIT_NORMAL, nullptr), ZEVO_OK);
}

void EffectFixture::TearDown()
{
    releaseUnits();
    if (system) {
        EXPECT_EQ(system->release(), ZEVO_OK);
    }
}

DSPI* EffectFixture::makeUnit(const DSPClassDescription* cls)
{
    DSPI* unit = nullptr;
    EXPECT_EQ(s->createDSPInternal(cls, nullptr, &unit, true), ZEVO_OK);
    if (unit)
        units.push_back(unit);
    return unit;
}

void EffectFixture::releaseUnits()
{
    for (DSPI* unit : units)
        EXPECT_EQ(unit->release(), ZEVO_OK);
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
        EXPECT_EQ(unit->mProcess(&unit->mState, length, &inArray, &outArray, 0, ZEVO_DSP_PROCESS_QUERY), ZEVO_OK);
        EXPECT_EQ(unit->mProcess(&unit->mState, length, &inArray, &outArray, 0, ZEVO_DSP_PROCESS_PERFORM), ZEVO_OK);
        EXPECT_EQ(outChannels, channels);
    }
    return output;
}

void EffectFixture::resetUnit(DSPI* unit)
{
    ASSERT_EQ(unit->reset(), ZEVO_OK);
    ASSERT_EQ(s->flushDSPQueue(true), ZEVO_OK);
}

} // namespace EffectsTest
