// The flanger: its records, the wet and dry mix, the minimum sweep, a frozen LFO and stereo channels sharing one
// delay.
#include "effects_test_support.h"

#include "zevo_dsp_flange.h"

#include <cmath>

using namespace Zevo;
using EffectsTest::EffectFixture;

namespace {

// The tests use signals whose output reveals the delay: at full wet mix each output sample is a
// value read from the delay line, so the delay in frames can be worked out from it.
class FlangeTest : public EffectFixture
{
protected:
    DSPFlange* makeFlange() { return (DSPFlange*)makeUnit(DSPFlange::getDescription()); }

    static std::vector<float> ramp(size_t frames, int channels)
    {
        // Each channel's 16-bit image is the frame number (channel 1 negated), so reads show their delay.
        std::vector<float> v(frames * (size_t)channels);
        // The largest value is 29999, which still fits a signed 16-bit sample when scaled back by
        // 16384. Frame 8192 gives 0.5 on channel 0 and -0.5 on channel 1. The wrap at 30000 would
        // break the delay arithmetic, so callers stay below that many frames.
        for (size_t n = 0; n < frames; n++)
            for (int c = 0; c < channels; c++)
                v[n * channels + (size_t)c] = (c ? -1.0f : 1.0f) * (float)(n % 30000) / 16384.0f;
        return v;
    }
};

TEST_F(FlangeTest, DescriptionRecordsAndTexts)
{
    const DSPClassDescription* cls = DSPFlange::getDescription();
    EXPECT_EQ(cls->mType, 8);
    EffectsTest::expectFloatParameters(
        cls->mDescription, "Zevo Flange",
        {
            { "Mix", "%", 0.0f, 100.0f, 50.0f, "Percentage of wet signal in mix.  0.0 to 100.0. Default = 50.0." },
            { "Depth", "", 0.01f, 1.0f, 1.0f, "Flange depth in ms.  0.01 to 1.0.  Default = 1.0." },
            { "Rate", "Hz", 0.0f, 20.0f, 0.1f, "Flange speed in Hz.  0.0 to 20.0.  Default = 0.1." },
        });
    DSPFlange* f = makeFlange();
    EXPECT_EQ(EffectsTest::readParameter(f, 0).text, "50.0");
    EXPECT_EQ(EffectsTest::readParameter(f, 2).text, "0.10");
}

TEST_F(FlangeTest, SweepDepthInFrames)
{
    struct Case
    {
        float depth;
        float frames;
    };
    // The sweep follows 960 times the depth squared, with a floor of 4 frames: 0.5 gives 240 and
    // 0.1 gives 9.6, while 0.01 would give 0.096 and is raised to 4.
    const Case cases[] = { { 1.0f, 960.0f }, { 0.5f, 240.0f }, { 0.01f, 4.0f }, { 0.1f, 9.6f } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        releaseUnits();
        DSPFlange* f = makeFlange();
        ASSERT_EQ(f->setParameterFloat(DSPFlange::PARAM_DEPTH, c.depth), ZEVO_OK);
        readBlock(f, std::vector<float>(64, 0.0f), 1);
        EXPECT_NEAR(f->mSweepTarget, c.frames, 1e-3);
        // After the first block the current sweep already equals its target, so a new unit doesn't
        // glide in from another depth.
        EXPECT_NEAR(f->mSweep, c.frames, 1e-3);
        EXPECT_EQ(f->mLine.mLength, 2048);
    }
}

TEST_F(FlangeTest, MixZeroPassesAndMixHundredIsOnlyTheDelayedCopy)
{
    DSPFlange* f = makeFlange();
    ASSERT_EQ(f->setParameterFloat(DSPFlange::PARAM_MIX, 0.0f), ZEVO_OK);
    std::vector<float> in(4096);
    for (size_t i = 0; i < in.size(); i++)
        in[i] = 0.3f * (float)std::sin(0.02 * (double)i);
    // Exact equality: with no wet part the output must not pick up the rounding of the 16-bit
    // line.
    EXPECT_EQ(readBlocks(f, in, 1, 1024), in);
    resetUnit(f);
    ASSERT_EQ(f->setParameterFloat(DSPFlange::PARAM_MIX, 100.0f), ZEVO_OK);
    ASSERT_EQ(f->setParameterFloat(DSPFlange::PARAM_RATE, 0.0f), ZEVO_OK);
    // Reset puts the LFO at phase 0, where the delay is 0: the output is the input through the 16-bit line.
    resetUnit(f);
    const std::vector<float> out = readBlocks(f, in, 1, 1024);
    // The cast to int truncates towards zero, as the line does. A sample of 0.3 becomes 4915.2, is
    // stored as 4915 and comes back as about 0.29999.
    for (size_t i = 0; i < in.size(); i++)
        ASSERT_NEAR(out[i], (float)(int)(in[i] * 16384.0f) / 16384.0f, 1e-7) << i;
}

TEST_F(FlangeTest, StereoChannelsShareTheSweptDelay)
{
    DSPFlange* f = makeFlange();
    ASSERT_EQ(f->setParameterFloat(DSPFlange::PARAM_MIX, 100.0f), ZEVO_OK);
    // At 5 Hz the 24000 frames, half a second, hold two and a half LFO cycles, enough for the
    // sweep to reach its full depth.
    ASSERT_EQ(f->setParameterFloat(DSPFlange::PARAM_RATE, 5.0f), ZEVO_OK);
    const std::vector<float> in = ramp(24000, 2);
    const std::vector<float> out = readBlocks(f, in, 2, 1024);
    double largest = 0;
    // Skipping the first 2000 frames, more than the deepest delay of 960, ensures that reads land
    // on the ramp and not on the empty line before it.
    for (size_t n = 2000; n < 24000; n++) {
        // A read delayed by d frames returns n - d on the ramp, so subtracting it from n leaves d.
        // At frame 5000 with a delay of 400 the left output is 4600 / 16384, and 5000 - 4600 is
        // 400. The right channel is negated, hence the plus sign below.
        const double left = (double)n - out[n * 2] * 16384.0;
        const double right = (double)n + out[n * 2 + 1] * 16384.0;
        ASSERT_NEAR(left, right, 1e-3) << n;
        ASSERT_GE(left, -1e-3);
        largest = std::max(largest, left);
    }
    EXPECT_NEAR(largest, 960.0, 1.0);
}

} // namespace
