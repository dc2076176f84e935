// The tremolo: its records, the cycle at the defaults, square and depth, spread between channels, cycles of
// whole samples that average the period, the phase parameter and channels beyond sixteen.
#include "effects_test_support.h"

#include "zevo_dsp_tremolo.h"

#include <cmath>

using namespace Zevo;
using EffectsTest::EffectFixture;

namespace {

class TremoloTest : public EffectFixture
{
protected:
    DSPTremolo* makeTremolo() { return (DSPTremolo*)makeUnit(DSPTremolo::getDescription()); }

    /// The gains of `frames` frames: the unit run over a constant 1.0 input.
    std::vector<float> gains(DSPTremolo* t, size_t frames, int channels = 1, unsigned int block = 1024)
    {
        // With a constant input of 1.0 each output sample is the gain itself. The unit keeps its
        // place in the cycle between calls, so a second call goes on where the first ended.
        return readBlocks(t, std::vector<float>(frames * (size_t)channels, 1.0f), channels, block);
    }
};

TEST_F(TremoloTest, DescriptionRecords)
{
    const DSPClassDescription* cls = DSPTremolo::getDescription();
    EXPECT_EQ(cls->mType, 22);
    EffectsTest::expectFloatParameters(
        cls->mDescription, "Zevo Tremolo",
        {
            { "Frequency", "Hz", 0.01f, 20.0f, 5.0f, "LFO frequency in Hz.  0.01 to 20.  Default = 5." },
            { "Depth", "", 0.0f, 1.0f, 1.0f, "Tremolo depth.  0 to 1.  Default = 1." },
            { "Shape", "", 0.0f, 1.0f, 0.0f, "LFO shape morph between triangle and sine.  0 to 1.  Default = 0." },
            { "Skew", "", -1.0f, 1.0f, 0.0f, "Time-skewing of LFO cycle.  -1 to 1.  Default = 0." },
            { "Duty", "", 0.0f, 1.0f, 0.5f, "LFO on-time.  0 to 1.  Default = 0.5." },
            { "Square", "", 0.0f, 1.0f, 0.0f, "Flatness of the LFO shape.  0 to 1.  Default = 0." },
            { "Phase", "", 0.0f, 1.0f, 0.0f, "Instantaneous LFO phase.  0 to 1.  Default = 0." },
            { "Spread", "", -1.0f, 1.0f, 0.0f, "Rotation / auto-pan effect.  -1 to 1.  Default = 0." },
        });
}

TEST_F(TremoloTest, DefaultCycleRisesAndFallsOver4800SamplesEach)
{
    DSPTremolo* t = makeTremolo();
    // 48000 samples a second at the default 5 Hz make 9600 samples a cycle.
    EXPECT_EQ(t->mPeriod, 9600.0f);
    const std::vector<float> g = gains(t, 9600 * 2);
    // After the 128-sample fade-in the gain follows the triangle: up over 4800 samples, down over the next.
    for (size_t i = 128; i < g.size(); i++) {
        const double at = (double)(i % 9600);
        // For example, the gain is 0.5 at position 2400 on the way up and again at 7200 on the way
        // down.
        const double expected = at < 4800.0 ? at / 4800.0 : (9600.0 - at) / 4800.0;
        // The gain moves by about 0.0002 a sample, so this tolerance allows the cycle to be off by
        // nearly ten samples.
        ASSERT_NEAR(g[i], expected, 2e-3) << i;
    }
    EXPECT_EQ(g[0], 0.0f); // gains start at 0 after create
}

TEST_F(TremoloTest, SquareAndDepth)
{
    DSPTremolo* t = makeTremolo();
    ASSERT_EQ(t->setParameterFloat(DSPTremolo::PARAM_SQUARE, 1.0f), ZEVO_OK);
    ASSERT_EQ(t->setParameterFloat(DSPTremolo::PARAM_DEPTH, 0.75f), ZEVO_OK);
    const std::vector<float> g = gains(t, 9600 * 3);
    // Square 1, duty 0.5: full gain for the middle half of the cycle, 1 - depth for the rest.
    for (size_t i = 9600; i < g.size(); i++) {
        // The first cycle is left out because it contains the fade-in. The high part, 2400 up to
        // 7200, is 4800 samples long, and the depth of 0.75 leaves 0.25 outside it.
        const size_t at = i % 9600;
        const bool high = at >= 2400 && at < 7200;
        ASSERT_NEAR(g[i], high ? 1.0f : 0.25f, 1e-5) << i;
    }
    ASSERT_EQ(t->setParameterFloat(DSPTremolo::PARAM_DEPTH, 0.0f), ZEVO_OK);
    const std::vector<float> flat = gains(t, 9600);
    // Depth 0 removes the modulation even with the square shape still set. The first 128 samples
    // are skipped, since the gain needs them to move from its old value.
    for (size_t i = 128; i < flat.size(); i++)
        ASSERT_NEAR(flat[i], 1.0f, 1e-5) << i;
}

TEST_F(TremoloTest, SpreadOffsetsStereoChannelsByHalfACycle)
{
    DSPTremolo* t = makeTremolo();
    ASSERT_EQ(t->setParameterFloat(DSPTremolo::PARAM_SPREAD, 1.0f), ZEVO_OK);
    const std::vector<float> g = gains(t, 9600 * 3, 2);
    // The right channel at frame f has to equal the left one 4800 frames later; the bound keeps
    // that later frame inside the buffer.
    for (size_t f = 9600; f + 4800 < 9600 * 3; f++)
        ASSERT_NEAR(g[f * 2 + 1], g[(f + 4800) * 2], 2e-3) << f;
    // Frame 12000 is 2400 into the second cycle, where a triangle without spread would be at 0.5.
    // The left channel therefore runs a quarter cycle ahead and the right a quarter behind.
    EXPECT_NEAR(g[12000 * 2], 1.0f, 2e-3); // left at its peak while right is at its floor
    EXPECT_NEAR(g[12000 * 2 + 1], 0.0f, 2e-3);
}

TEST_F(TremoloTest, SevenHertzCyclesAreWholeSamplesAveragingThePeriod)
{
    DSPTremolo* t = makeTremolo();
    ASSERT_EQ(t->setParameterFloat(DSPTremolo::PARAM_FREQUENCY, 7.0f), ZEVO_OK);
    ASSERT_EQ(t->setParameterFloat(DSPTremolo::PARAM_SQUARE, 1.0f), ZEVO_OK);
    const std::vector<float> g = gains(t, 48000 * 3);
    // Rising steps of the square mark the cycles.
    std::vector<size_t> rises;
    // Starting at 200 skips the fade-in and keeps i - 1 in range.
    for (size_t i = 200; i < g.size(); i++)
        if (g[i - 1] < 0.5f && g[i] >= 0.5f)
            rises.push_back(i);
    // Three seconds at 7 Hz give about 21 rises. This has to be an ASSERT, because front(), back()
    // and the division below need at least two.
    ASSERT_GT(rises.size(), 10u);
    for (size_t k = 1; k < rises.size(); k++) {
        const size_t length = rises[k] - rises[k - 1];
        // 48000 / 7 is about 6857.14, so the lengths have to mix: six cycles of 6857 and one of
        // 6858 make exactly 48000.
        EXPECT_TRUE(length == 6857 || length == 6858) << length;
    }
    const double average = (double)(rises.back() - rises.front()) / (double)(rises.size() - 1);
    EXPECT_NEAR(average, 48000.0 / 7.0, 0.2);
}

TEST_F(TremoloTest, PhaseMovesTheCycleOnlyWhenAboveZero)
{
    DSPTremolo* t = makeTremolo();
    gains(t, 4096);
    const int before = t->mPosition[0];
    ASSERT_EQ(t->setParameterFloat(DSPTremolo::PARAM_PHASE, 0.0f), ZEVO_OK);
    gains(t, 1024);
    // Writing phase 0 leaves the cycle alone: 4096 + 1024 puts the position at 5120.
    EXPECT_EQ(t->mPosition[0], (before + 1024) % 9600);
    ASSERT_EQ(t->setParameterFloat(DSPTremolo::PARAM_PHASE, 0.25f), ZEVO_OK);
    gains(t, 1024);
    // A phase of 0.25 sets the position to 0.25 * 9600 = 2400, whatever it was before, and the
    // block then advances it to 3424. An offset added to the old 5120 would end elsewhere.
    EXPECT_EQ(t->mPosition[0], 2400 + 1024);
}

TEST_F(TremoloTest, ChannelsBeyondSixteenPassUnchanged)
{
    DSPTremolo* t = makeTremolo();
    const int channels = 20;
    std::vector<float> in((size_t)channels * 2048);
    // 997 shares no factor with the 20 channels, so the ramp doesn't repeat in step with the
    // frames and swapped channels would show.
    for (size_t i = 0; i < in.size(); i++)
        in[i] = 0.001f * (float)(i % 997);
    const std::vector<float> out = readBlocks(t, in, channels, 1024);
    for (size_t f = 0; f < 2048; f++) {
        for (int c = 16; c < channels; c++)
            ASSERT_EQ(out[f * channels + c], in[f * channels + c]);
        // Channel 0 is modulated with a gain of at most 1, so it can't come out louder than it
        // went in.
        ASSERT_LE(std::fabs(out[f * channels]), std::fabs(in[f * channels]) + 1e-6f);
    }
}

TEST_F(TremoloTest, ResetFadesInFromSilence)
{
    DSPTremolo* t = makeTremolo();
    // Leaves the unit in mid-cycle at a gain well above zero, so the reset has something to undo.
    gains(t, 3000);
    resetUnit(t);
    const std::vector<float> g = gains(t, 256);
    EXPECT_EQ(g[0], 0.0f);
    // The fade-in is over by sample 128, and the gain equals the LFO at position 128, so the reset
    // restarts the cycle as well as the fade.
    EXPECT_NEAR(g[128], t->lfoGain(128), 1e-4);
}

} // namespace
