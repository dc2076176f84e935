// IT Echo: its records, line lengths in samples, per-channel lines and passing channels, mix and feedback,
// queued changes that clear both lines, the pan flag, and overflow of the float line.
#include "effects_test_support.h"

#include "zevo_dsp_itecho.h"

#include <cmath>

using namespace Zevo;
using EffectsTest::EffectFixture;

namespace {

// This unit has a process callback and no read callback, so the tests run it with runBlocks where
// other effects use readBlocks. Parameter changes are queued, which is why they go through
// setAndApply before the audio that depends on them.
class ITEchoTest : public EffectFixture
{
protected:
    DSPITEcho* makeEcho() { return (DSPITEcho*)makeUnit(DSPITEcho::getDescription()); }

    // One non-zero frame at `at`, with 0.1 on the first channel, 0.2 on the second and so on. The
    // different levels make a mix-up between channels visible.
    static std::vector<float> impulse(size_t frames, int channels, size_t at = 0)
    {
        std::vector<float> v(frames * (size_t)channels, 0.0f);
        for (int c = 0; c < channels; c++)
            v[at * channels + (size_t)c] = 0.1f * (float)(c + 1);
        return v;
    }
};

TEST_F(ITEchoTest, DescriptionRecordsAndTexts)
{
    const DSPClassDescription* cls = DSPITEcho::getDescription();
    EXPECT_EQ(cls->mType, 17);
    EXPECT_EQ(cls->mHookMask, 2);
    EXPECT_EQ(cls->mDescription->read, nullptr);
    EXPECT_NE(cls->mDescription->process, nullptr);
    EXPECT_EQ(cls->mDescription->shouldiprocess, nullptr);
    EffectsTest::expectFloatParameters(
        cls->mDescription, "Zevo IT Echo",
        {
            { "WetDryMix", "", 0.0f, 100.0f, 50.0f,
              "Ratio of wet (processed) signal to dry (unprocessed) signal. Must be in the range from 0.0 through 100.0 "
              "(all wet). The default value is 50." },
            { "Feedback", "%", 0.0f, 100.0f, 50.0f,
              "Percentage of output fed back into input, in the range from 0.0 through 100.0. The default value is 50." },
            { "LeftDelay", "ms", 1.0f, 2000.0f, 500.0f,
              "Delay for left channel, in milliseconds, in the range from 1.0 through 2000.0. The default value is 500 "
              "ms." },
            { "RightDelay", "ms", 1.0f, 2000.0f, 500.0f,
              "Delay for right channel, in milliseconds, in the range from 1.0 through 2000.0. The default value is "
              "500 ms." },
            { "PanDelay", "", 0.0f, 1.0f, 0.0f,
              "Value that specifies whether to swap left and right delays with each successive echo. The default value "
              "is zero, meaning no swap. Possible values are defined as 0.0 (equivalent to FALSE) and 1.0 (equivalent "
              "to TRUE)." },
        });
    DSPITEcho* e = makeEcho();
    EXPECT_EQ(EffectsTest::readParameter(e, 0).text, "50.0");
    EXPECT_EQ(EffectsTest::readParameter(e, 2).text, "500.00");
    EXPECT_EQ(EffectsTest::readParameter(e, 4).text, "off");
    // Any fraction isn't kept: 0.7 switches the flag on and reads back as 1.0.
    setAndApply(e, DSPITEcho::PARAM_PANDELAY, 0.7f);
    const auto pan = EffectsTest::readParameter(e, 4);
    EXPECT_EQ(pan.value, 1.0f);
    EXPECT_EQ(pan.text, "on");
}

TEST_F(ITEchoTest, LinesInSamplesAndChannelsBeyondTwoPass)
{
    DSPITEcho* e = makeEcho();
    // 500 ms at 48 kHz is 24000 samples.
    EXPECT_EQ(e->mLines[0].mLength, 24000);
    EXPECT_EQ(e->mLines[1].mLength, 24000);
    EXPECT_EQ((uintptr_t)e->mLines[0].mSamples % 128, 0u);
    setAndApply(e, DSPITEcho::PARAM_RIGHTDELAY, 250.0f);
    EXPECT_EQ(e->mLines[1].mLength, 12000);
    const int channels = 6;
    // 30000 frames are enough for the first left repeat and the second right repeat, both due at
    // frame 24005.
    const std::vector<float> in = impulse(30000, channels, 5);
    const std::vector<float> out = runBlocks(e, in, channels, 1024);
    // Half dry at the impulse, half wet one delay later: 500 ms left, 250 ms right; the rest pass.
    EXPECT_FLOAT_EQ(out[5 * channels], 0.05f);
    EXPECT_FLOAT_EQ(out[(5 + 24000) * channels], 0.05f);
    // The right impulse is 0.2, and half of it is wet: 0.1.
    EXPECT_FLOAT_EQ(out[(5 + 12000) * channels + 1], 0.1f);
    // The second pass is scaled by the feedback as well: 0.2 * 0.5 * 0.5 = 0.05.
    EXPECT_FLOAT_EQ(out[(5 + 24000) * channels + 1], 0.05f); // second repeat at feedback 0.5
    for (size_t i = 0; i < in.size(); i++)
        if (i % channels >= 2) {
            ASSERT_EQ(out[i], in[i]) << i;
        }
}

TEST_F(ITEchoTest, MixAndFeedback)
{
    struct Case
    {
        float mix, feedback;
        float atImpulse, firstRepeat, secondRepeat;
    };
    // The impulse comes out at the dry share, the first repeat at the wet share, and the second at
    // wet times feedback. In the last row that is 0.5, 0.5 and 0.5 * 0.5 = 0.25.
    const Case cases[] = {
        { 0.0f, 50.0f, 1.0f, 0.0f, 0.0f },
        { 100.0f, 0.0f, 0.0f, 1.0f, 0.0f },
        { 100.0f, 100.0f, 0.0f, 1.0f, 1.0f },
        { 50.0f, 50.0f, 0.5f, 0.5f, 0.25f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mix << "/" << c.feedback);
        releaseUnits();
        DSPITEcho* e = makeEcho();
        setAndApply(e, DSPITEcho::PARAM_WETDRYMIX, c.mix);
        setAndApply(e, DSPITEcho::PARAM_FEEDBACK, c.feedback);
        setAndApply(e, DSPITEcho::PARAM_LEFTDELAY, 10.0f); // 480 samples
        std::vector<float> in(2000, 0.0f);
        in[3] = 1.0f;
        // With blocks of 256 a delay of 480 samples reaches back into earlier blocks, so the line
        // has to carry its contents and position from one call to the next.
        const std::vector<float> out = runBlocks(e, in, 1, 256);
        EXPECT_FLOAT_EQ(out[3], c.atImpulse);
        EXPECT_FLOAT_EQ(out[3 + 480], c.firstRepeat);
        EXPECT_FLOAT_EQ(out[3 + 960], c.secondRepeat);
    }
}

TEST_F(ITEchoTest, ADelayChangeClearsBothLines)
{
    DSPITEcho* e = makeEcho();
    // Stops long before the first echo at frame 24000, so the impulse is still waiting in both
    // lines when the delay changes.
    runBlocks(e, impulse(2048, 2), 2, 1024);
    // Just the right delay changes. If the left line weren't cleared too, its echo would appear
    // 21952 frames into the silence below, well within the 30000 that are checked.
    setAndApply(e, DSPITEcho::PARAM_RIGHTDELAY, 100.0f);
    const std::vector<float> out = runBlocks(e, std::vector<float>(2 * 30000, 0.0f), 2, 1024);
    for (float v : out)
        ASSERT_EQ(v, 0.0f);
}

TEST_F(ITEchoTest, OverflowingLineStartsAgainFromSilence)
{
    DSPITEcho* e = makeEcho();
    setAndApply(e, DSPITEcho::PARAM_FEEDBACK, 100.0f);
    setAndApply(e, DSPITEcho::PARAM_LEFTDELAY, 1.0f); // 48 samples: the line grows by the input every 48
    // At full feedback the line gains 1e37 on each pass of 48 samples. The largest float is about
    // 3.4e38, so it overflows on about the 35th pass, near sample 1680 of 4096.
    std::vector<float> in(4096, 1e37f);
    const std::vector<float> out = runBlocks(e, in, 1, 1024);
    // One infinity or NaN left in the line would circulate for good at this feedback, so each
    // stored sample is checked.
    for (int k = 0; k < e->mLines[0].mLength; k++)
        ASSERT_TRUE(std::isfinite(e->mLines[0].mSamples[k])) << k;
    // Finite input afterwards echoes normally.
    std::vector<float> quiet(512, 0.0f);
    quiet[0] = 0.5f;
    setAndApply(e, DSPITEcho::PARAM_FEEDBACK, 0.0f);
    // Drops the huge values still in the line; otherwise they would echo over the quiet impulse.
    resetUnit(e);
    const std::vector<float> after = runBlocks(e, quiet, 1, 512);
    // The impulse of 0.5 returns after 48 samples at the default half wet mix: 0.25.
    EXPECT_FLOAT_EQ(after[48], 0.25f);
}

TEST_F(ITEchoTest, EngineCreatesItByType)
{
    DSP* dsp = nullptr;
    ASSERT_EQ(system->createDSPByType(ZEVO_DSP_TYPE_ITECHO, &dsp), ZEVO_OK);
    char name[64] = {};
    ASSERT_EQ(dsp->getInfo(name, nullptr, nullptr, nullptr, nullptr), ZEVO_OK);
    EXPECT_STREQ(name, "Zevo IT Echo");
    // The unit came from the system and not from makeUnit, so the test releases it itself.
    EXPECT_EQ(dsp->release(), ZEVO_OK);
}

} // namespace
