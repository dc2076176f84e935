// The delay unit: its 17 parameter records, per-channel delays in frames, the maximum that bounds them and
// sizes the line, and channels beyond the sixteen it delays.
#include "effects_test_support.h"

#include "zevo_dsp_delay.h"

#include <string>

using namespace Zevo;
using EffectsTest::EffectFixture;

namespace {

class DelayTest : public EffectFixture
{
protected:
    // Gives the concrete type, so that tests can read mDelayFrames and mLineLength directly.
    DSPDelay* makeDelay() { return (DSPDelay*)makeUnit(DSPDelay::getDescription()); }

    // Each sample tells where it came from: frame 47 of channel 1 is 48.001. Values start at 1, so
    // a 0 in the output can only be the empty delay line.
    static std::vector<float> ramp(size_t frames, int channels)
    {
        std::vector<float> v(frames * (size_t)channels);
        for (size_t f = 0; f < frames; f++)
            for (int c = 0; c < channels; c++)
                v[f * (size_t)channels + (size_t)c] = (float)(f + 1) + 0.001f * (float)c;
        return v;
    }
};

TEST_F(DelayTest, DescriptionHasSixteenChannelDelaysAndTheMaximum)
{
    std::vector<EffectsTest::FloatParameterRow> rows;
    // The rows keep only c_str pointers, so the strings live in fixed arrays that never move while
    // the rows are in use.
    static std::string names[16], texts[16];
    for (int k = 0; k < 16; k++) {
        names[k] = "Delay ch" + std::to_string(k);
        texts[k] = "Channel #" + std::to_string(k) + " delay in ms.  0  to 10000.  Default = 0.";
        rows.push_back({ names[k].c_str(), "ms", 0.0f, 10000.0f, 0.0f, texts[k].c_str() });
    }
    rows.push_back({ "Max delay", "ms", 1.0f, 10000.0f, 10.0f, "Maximum delay in ms.  1  to 10000.  Default = 10." });
    const DSPClassDescription* cls = DSPDelay::getDescription();
    EXPECT_EQ(cls->mType, 21);
    EXPECT_EQ(cls->mHookMask, 0);
    EffectsTest::expectFloatParameters(cls->mDescription, "Zevo Delay", rows);
    // The state is null and the inputs are idle, yet the answer is ZEVO_OK, so the callback must
    // not touch the state.
    EXPECT_EQ(cls->mDescription->shouldiprocess(nullptr, 1, 1024, 0, 2, 0), ZEVO_OK);
}

TEST_F(DelayTest, AllDelaysZeroPassTheInput)
{
    DSPDelay* delay = makeDelay();
    const std::vector<float> in = ramp(3000, 2);
    EXPECT_EQ(readBlocks(delay, in, 2, 1024), in);
}

TEST_F(DelayTest, OneMillisecondIs48FramesAndOtherChannelsStay)
{
    DSPDelay* delay = makeDelay();
    ASSERT_EQ(delay->setParameterFloat(0, 1.0f), ZEVO_OK);
    const std::vector<float> in = ramp(3000, 2);
    const std::vector<float> out = readBlocks(delay, in, 2, 1000);
    // 1 ms at 48000 Hz is 48 frames. It is read after processing, once the setting has been
    // applied.
    EXPECT_EQ(delay->mDelayFrames[0], 48);
    for (size_t f = 0; f < 3000; f++) {
        // The first 48 frames come from the empty line; after that the input returns exactly, also
        // across the 1000-frame block borders.
        ASSERT_EQ(out[f * 2], f < 48 ? 0.0f : in[(f - 48) * 2]) << f;
        ASSERT_EQ(out[f * 2 + 1], in[f * 2 + 1]) << f;
    }
}

TEST_F(DelayTest, DelaysAreBoundedByTheMaximumWhichSizesTheLine)
{
    DSPDelay* delay = makeDelay();
    EXPECT_EQ(delay->mLineLength, 481); // 10 ms at 48000 Hz, plus one
    // A delay over the maximum is accepted here and limited later: 500 ms reads back as 10 ms,
    // which is 480 frames and fits the line of 481.
    ASSERT_EQ(delay->setParameterFloat(1, 500.0f), ZEVO_OK);
    readBlocks(delay, ramp(100, 2), 2, 100);
    const auto reading = EffectsTest::readParameter(delay, 1);
    EXPECT_EQ(reading.value, 10.0f);
    EXPECT_EQ(reading.text, "10.00");
    EXPECT_EQ(delay->mDelayFrames[1], 480);
}

TEST_F(DelayTest, ChangingTheMaximumClearsTheDelayedContent)
{
    DSPDelay* delay = makeDelay();
    ASSERT_EQ(delay->setParameterFloat(0, 5.0f), ZEVO_OK);
    // Fills the 240-frame delay with signal. If it survived the change below, the output would
    // begin with 761 instead of silence.
    readBlocks(delay, ramp(1000, 1), 1, 500);
    ASSERT_EQ(delay->setParameterFloat(DSPDelay::PARAM_MAXDELAY, 20.0f), ZEVO_OK);
    const std::vector<float> out = readBlocks(delay, ramp(300, 1), 1, 300);
    // 20 ms is 960 frames, plus one.
    EXPECT_EQ(delay->mLineLength, 961);
    for (size_t f = 0; f < 240; f++)
        ASSERT_EQ(out[f], 0.0f) << f;
    // The first sample of the new ramp arrives right after the 240 silent frames, so the 5 ms
    // delay itself outlives the change.
    EXPECT_EQ(out[240], 1.0f);
}

TEST_F(DelayTest, ChannelsBeyondSixteenPassUnchanged)
{
    DSPDelay* delay = makeDelay();
    for (int k = 0; k < 16; k++)
        ASSERT_EQ(delay->setParameterFloat(k, 0.5f), ZEVO_OK); // 24 frames
    const int channels = 20;
    const std::vector<float> in = ramp(200, channels);
    const std::vector<float> out = readBlocks(delay, in, channels, 64);
    for (size_t f = 0; f < 200; f++) {
        for (int c = 0; c < channels; c++) {
            // Stepping back 24 * channels samples reaches the same channel 24 frames earlier.
            const size_t at = f * channels + (size_t)c;
            if (c >= 16)
                ASSERT_EQ(out[at], in[at]) << f << "/" << c;
            else
                ASSERT_EQ(out[at], f < 24 ? 0.0f : in[at - 24 * (size_t)channels]) << f << "/" << c;
        }
    }
}

TEST_F(DelayTest, EngineCreatesItByType)
{
    DSP* dsp = nullptr;
    ASSERT_EQ(system->createDSPByType(ZEVO_DSP_TYPE_DELAY, &dsp), ZEVO_OK);
    char name[64] = {};
    ASSERT_EQ(dsp->getInfo(name, nullptr, nullptr, nullptr, nullptr), ZEVO_OK);
    EXPECT_STREQ(name, "Zevo Delay");
    EXPECT_EQ(dsp->release(), ZEVO_OK);
}

} // namespace
