// The chorus: its records, gains by mix, voices by channel, the quarter-cycle cosine lookup, the sweep at full
// depth, channel changes, and loud or non-finite input in the 16-bit line.
#include "effects_test_support.h"

#include "zevo_dsp_chorus.h"

#include <cmath>
#include <limits>

using namespace Zevo;
using EffectsTest::EffectFixture;

namespace {

// The cast in makeChorus is valid only because the unit is created from the chorus's own
// description. It gives the tests direct access to the gains, the sweep target and the delay line,
// so they check internal state as well as output.
class ChorusTest : public EffectFixture
{
protected:
    DSPChorus* makeChorus() { return (DSPChorus*)makeUnit(DSPChorus::getDescription()); }
};

TEST_F(ChorusTest, DescriptionRecords)
{
    const DSPClassDescription* cls = DSPChorus::getDescription();
    EXPECT_EQ(cls->mType, 14);
    EXPECT_EQ(cls->mHookMask, 0);
    EffectsTest::expectFloatParameters(
        cls->mDescription, "Zevo Chorus",
        {
            { "Mix", "%", 0.0f, 100.0f, 100.0f,
              "Volume of original signal to pass to output.  0.0 to 100.0. Default = 100." },
            { "Rate", "Hz", 0.0f, 20.0f, 0.8f, "Chorus modulation rate in Hz.  0.0 to 20.0.  Default = 0.8 Hz." },
            { "Depth", "%", 0.0f, 100.0f, 3.0f, "Chorus modulation depth.  0.0 to 100.0.  Default = 3.0." },
        });
}

// The phase is counted in cycles. The range -1.5 to 1.5 covers three cycles, negative phases
// included, and the step of 0.0137 does not divide a quarter, so the samples fall at different
// places in each quarter.
TEST_F(ChorusTest, CosineLookupCoversTheCycleByQuarters)
{
    std::vector<float> table(kCosTableSize);
    fillCosTable(table.data());
    for (double x = -1.5; x <= 1.5; x += 0.0137) {
        SCOPED_TRACE(x);
        EXPECT_NEAR(cosLookup(table.data(), (float)x), std::cos(2.0 * M_PI * x), 1e-3);
    }
    EXPECT_EQ(cosLookup(table.data(), 0.0f), 1.0f);
    // Converting NaN or a value as large as 1e30 to an integer index is undefined in C++, so the
    // lookup has to cope with both. The result need only be finite; no particular value is
    // expected.
    EXPECT_TRUE(std::isfinite(cosLookup(table.data(), std::numeric_limits<float>::quiet_NaN())));
    EXPECT_TRUE(std::isfinite(cosLookup(table.data(), 1e30f)));
}

TEST_F(ChorusTest, GainsFollowTheMix)
{
    DSPChorus* c = makeChorus();
    struct Case
    {
        float mix;
        float dry, wet0, wet1, wet2;
    };
    // Every row fits dry = 200 / (200 + mix): mix 50 gives 200 / 250 = 0.8. The voices come in one
    // after another: at 60 the first is at full level, the second at 0.4 of it and the third still
    // silent.
    const Case cases[] = {
        { 0.0f, 1.0f, 0.0f, 0.0f, 0.0f },
        { 50.0f, 0.8f, 0.8f, 0.0f, 0.0f },
        { 100.0f, 2.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f },
        { 60.0f, 200.0f / 260.0f, 200.0f / 260.0f, 0.4f * 200.0f / 260.0f, 0.0f },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mix);
        ASSERT_EQ(c->setParameterFloat(DSPChorus::PARAM_MIX, k.mix), ZEVO_OK);
        // A block is processed between setting the mix and reading the gains, so the gains checked
        // are those in force after processing.
        readBlock(c, std::vector<float>(64, 0.0f), 1);
        EXPECT_NEAR(c->mDryGain, k.dry, 1e-6);
        EXPECT_NEAR(c->mWetGain[0], k.wet0, 1e-6);
        EXPECT_NEAR(c->mWetGain[1], k.wet1, 1e-6);
        EXPECT_NEAR(c->mWetGain[2], k.wet2, 1e-6);
    }
    // Mix 0 passes the input unchanged.
    ASSERT_EQ(c->setParameterFloat(DSPChorus::PARAM_MIX, 0.0f), ZEVO_OK);
    std::vector<float> in(2048);
    for (size_t i = 0; i < in.size(); i++)
        in[i] = (float)std::sin(0.01 * (double)i);
    // The comparison is exact, so at mix 0 the dry gain must be exactly 1 and the voices must add
    // nothing at all.
    EXPECT_EQ(readBlocks(c, in, 2, 512), in);
}

TEST_F(ChorusTest, DepthZeroReadsTheFrameJustWrittenWithVoicesByChannel)
{
    DSPChorus* c = makeChorus();
    ASSERT_EQ(c->setParameterFloat(DSPChorus::PARAM_DEPTH, 0.0f), ZEVO_OK);
    // Mix 60 gives the three voices three different gains (about 0.769, 0.308 and 0), so a voice
    // applied to the wrong channel shows up in the output.
    ASSERT_EQ(c->setParameterFloat(DSPChorus::PARAM_MIX, 60.0f), ZEVO_OK);
    const int channels = 6;
    std::vector<float> in((size_t)channels * 3000);
    for (size_t i = 0; i < in.size(); i++)
        in[i] = 0.5f * (float)std::sin(0.003 * (double)i);
    const std::vector<float> out = readBlocks(c, in, channels, 1024);
    const float dry = 200.0f / 260.0f;
    const float wet[3] = { dry, 0.4f * dry, 0.0f }; // channels 0 and 3, 1 and 4, 2 and 5
    for (size_t i = 0; i < in.size(); i++) {
        // The line stores 16-bit values at 16384 per unit and the cast drops the fraction: 0.3
        // becomes 4915.2, stored as 4915. One step is about 6e-5, far above the 1e-6 tolerance, so
        // rounding to nearest would fail here.
        const float quantised = (float)(int)(in[i] * 16384.0f) / 16384.0f;
        ASSERT_NEAR(out[i], quantised * wet[(i % channels) % 3] + in[i] * dry, 1e-6) << i;
    }
}

TEST_F(ChorusTest, FullDepthSweepsTheDelayBetween0And4800Frames)
{
    DSPChorus* c = makeChorus();
    ASSERT_EQ(c->setParameterFloat(DSPChorus::PARAM_DEPTH, 100.0f), ZEVO_OK);
    ASSERT_EQ(c->setParameterFloat(DSPChorus::PARAM_RATE, 2.0f), ZEVO_OK);
    // A ramp whose 16-bit image is the frame number tells from which frame each output was read.
    const size_t frames = 32000;
    // The last frame stores 31999, still below the 16-bit limit of 32767, so the ramp never
    // saturates.
    std::vector<float> in(frames);
    for (size_t n = 0; n < frames; n++)
        in[n] = (float)n / 16384.0f;
    const std::vector<float> out = readBlocks(c, in, 1, 1024);
    EXPECT_EQ(c->mLine.mLength, 6144);
    EXPECT_NEAR(c->mSweepTarget, 4800.0f, 1e-2);
    double smallest = 1e9, largest = -1e9;
    const float g = 2.0f / 3.0f;
    // Starting at 6000 keeps even the longest delay, 4800 frames, on ramp frames that have really
    // been written.
    for (size_t n = 6000; n < frames; n++) {
        // Takes the dry part off and undoes the wet gain, which leaves the frame number that was
        // read. With n = 10000 and a delay of 3000, the output is g x (10000 + 7000) / 16384, so
        // read is 7000 and delay 3000.
        const double read = (out[n] - in[n] * g) / g * 16384.0;
        const double delay = (double)n - read;
        smallest = std::min(smallest, delay);
        largest = std::max(largest, delay);
    }
    EXPECT_NEAR(smallest, 0.0, 1.0);
    EXPECT_NEAR(largest, 4800.0, 2.0);
}

TEST_F(ChorusTest, ChannelChangeRebuildsAndClearsTheLine)
{
    DSPChorus* c = makeChorus();
    // Leaves loud mono data in the line. If it survived the switch to two channels, the delayed
    // voices would replay it into the silent block, which must come out as exact zeros.
    readBlocks(c, std::vector<float>(2048, 0.9f), 1, 1024);
    const std::vector<float> out = readBlocks(c, std::vector<float>(2 * 1024, 0.0f), 2, 1024);
    EXPECT_EQ(c->mLine.mChannels, 2);
    for (float v : out)
        ASSERT_EQ(v, 0.0f);
}

TEST_F(ChorusTest, LoudAndNonFiniteInputSaturatesInTheLine)
{
    DSPChorus* c = makeChorus();
    ASSERT_EQ(c->setParameterFloat(DSPChorus::PARAM_DEPTH, 0.0f), ZEVO_OK);
    std::vector<float> in = { 3.0f, -3.0f, std::numeric_limits<float>::quiet_NaN(), 1.5f };
    readBlock(c, in, 1);
    // At 16384 per unit, 3.0 would be 49152 and is held at 32767, while -3.0 stops at -32768. NaN
    // is stored as 0, and 1.5 fits as 24576. A new mono unit writes from the start of the line, so
    // index equals frame.
    EXPECT_EQ(c->mLine.mLine[0], 32767);
    EXPECT_EQ(c->mLine.mLine[1], -32768);
    EXPECT_EQ(c->mLine.mLine[2], 0);
    EXPECT_EQ(c->mLine.mLine[3], 24576);
}

TEST_F(ChorusTest, EngineCreatesItByType)
{
    // This unit comes from the engine and not from makeUnit, so the test releases it itself.
    DSP* dsp = nullptr;
    ASSERT_EQ(system->createDSPByType(ZEVO_DSP_TYPE_CHORUS, &dsp), ZEVO_OK);
    char name[64] = {};
    ASSERT_EQ(dsp->getInfo(name, nullptr, nullptr, nullptr, nullptr), ZEVO_OK);
    EXPECT_STREQ(name, "Zevo Chorus");
    EXPECT_EQ(dsp->release(), ZEVO_OK);
}

} // namespace
