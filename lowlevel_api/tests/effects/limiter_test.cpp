// The limiter: its records and parameter conversions, the ceiling on loud random input, the release, linked and
// independent channels, the maximizer gain and non-finite samples.
#include "effects_test_support.h"

#include "zevo_dsp_limiter.h"

#include <cmath>
#include <limits>
#include <random>

using namespace Zevo;
using EffectsTest::EffectFixture;

namespace {

// The tests drive the unit through its public setters or the Internal ones, then compare the
// output with a gain computed by hand, or read mEnvelope, the tracked peak level that the gain is
// derived from.
class LimiterTest : public EffectFixture
{
protected:
    DSPLimiter* makeLimiter() { return (DSPLimiter*)makeUnit(DSPLimiter::getDescription()); }
};

TEST_F(LimiterTest, DescriptionRecords)
{
    const DSPClassDescription* cls = DSPLimiter::getDescription();
    EXPECT_EQ(cls->mType, 11);
    const ZEVO_DSP_DESCRIPTION* d = cls->mDescription;
    // Mismatches of text and record (a 1.0 default, a range from 1.0) are kept as they are.
    EffectsTest::expectFloatParameters(d, "Zevo Limiter", {
        { "Release Time", "ms", 1.0f, 1000.0f, 10.0f,
          "Time to ramp the silence to full in ms.  0.0 to 1000.0. Default = 10.0." },
        { "Ceiling", "dB", -12.0f, 0.0f, 0.0f,
          "Maximum level of the output signal in dB.  -12.0 to 0.0.  Default = 0.0." },
        { "Maximizer Gain", "dB", 0.0f, 12.0f, 1.0f,
          "Maximum amplification allowed in dB.  0.0 to 12.0.  Default = 0.0. 0.0 = no amplifaction, higher values "
          "allow more boost." },
    }, 4);
    // Mode is a bool, so it has no row in the float table above and its record is checked by hand.
    EXPECT_EQ(d->paramdesc[3]->type, ZEVO_DSP_PARAMETER_TYPE_BOOL);
    EXPECT_STREQ(d->paramdesc[3]->name, "Mode");
    EXPECT_EQ(d->paramdesc[3]->booldesc.valuenames, nullptr);
}

TEST_F(LimiterTest, ParameterConversionsAndTexts)
{
    DSPLimiter* l = makeLimiter();
    // The default of 1 dB as a linear factor: 10^(1/20) = 1.1220185.
    EXPECT_NEAR(l->mMaximizerGain, 1.1220185f, 1e-6);
    // The default release of 10 ms is 480 samples at 48 kHz, and the coefficient matches 480 /
    // 481. The envelope is multiplied by it once per sample.
    EXPECT_NEAR(l->mReleaseCoefficient, 0.997921f, 1e-6);
    ASSERT_EQ(l->setParameterFloat(1, -6.0f), ZEVO_OK);
    EXPECT_NEAR(l->mCeiling, 0.5011872f, 1e-6);
    EXPECT_EQ(EffectsTest::readParameter(l, 1).text, "-6.00");
    // -80 lies below the record's minimum of 0 dB, yet the Internal setter takes it. It maps to a
    // gain of exactly 0, not to 10^(-4), while the dB value still reads back unchanged.
    ASSERT_EQ(l->setParameterFloatInternal(2, -80.0f), ZEVO_OK);
    EXPECT_EQ(l->mMaximizerGain, 0.0f);
    EXPECT_EQ(EffectsTest::readParameter(l, 2).value, -80.0f);
    // Starts as true so that the false seen below must have been written by the unit.
    bool linked = true;
    char text[32] = {};
    ASSERT_EQ(l->getParameterBool(3, &linked, text, (int)sizeof(text)), ZEVO_OK);
    EXPECT_FALSE(linked);
    EXPECT_STREQ(text, "Independent");
    ASSERT_EQ(l->setParameterBool(3, true), ZEVO_OK);
    ASSERT_EQ(l->getParameterBool(3, &linked, text, (int)sizeof(text)), ZEVO_OK);
    EXPECT_STREQ(text, "Linked");
    float value = 0;
    // Each accessor refuses an index of the other type: 3 is the bool, 0 and 2 are floats.
    EXPECT_EQ(l->setParameterFloatInternal(3, 1.0f), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(l->getParameterFloatInternal(3, &value, nullptr), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(l->setParameterBoolInternal(0, true), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(l->getParameterBoolInternal(2, &linked, nullptr), ZEVO_ERR_INVALID_PARAM);
}

TEST_F(LimiterTest, LoudRandomInputNeverExceedsTheCeiling)
{
    // The fixed seed repeats the same samples on each run, so a failure can be reproduced.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> dist(-8.0f, 8.0f);
    for (float ceiling : { 0.0f, -3.0f, -12.0f }) {
        for (bool linked : { false, true }) {
            for (int channels : { 1, 2, 6, 8 }) {
                SCOPED_TRACE(testing::Message() << ceiling << " dB, linked " << linked << ", " << channels << " ch");
                releaseUnits();
                DSPLimiter* l = makeLimiter();
                ASSERT_EQ(l->setParameterFloat(1, ceiling), ZEVO_OK);
                // 12 dB is a factor of about 3.98, so peaks near 8 would reach almost 32 without
                // limiting.
                ASSERT_EQ(l->setParameterFloat(2, 12.0f), ZEVO_OK);
                ASSERT_EQ(l->setParameterBool(3, linked), ZEVO_OK);
                std::vector<float> in((size_t)channels * 9600);
                // Runs of 2000 samples alternate between peaks of 8 and 0.08. The quiet runs let
                // the gain recover, so each loud run hits a limiter that has opened up again.
                for (size_t i = 0; i < in.size(); i++)
                    in[i] = dist(rng) * ((i / 2000) % 2 ? 0.01f : 1.0f);
                const std::vector<float> out = readBlocks(l, in, channels, 1024);
                // For -12 dB the limit is about 0.2512. The extra factor allows for float rounding
                // alone.
                const float limit = std::pow(10.0f, ceiling / 20.0f) * (1.0f + 1e-6f);
                for (size_t i = 0; i < out.size(); i++)
                    ASSERT_LE(std::fabs(out[i]), limit) << i;
            }
        }
    }
}

TEST_F(LimiterTest, EnvelopeFallsToOneOverEInTheReleaseTime)
{
    for (float ms : { 10.0f, 100.0f }) {
        SCOPED_TRACE(ms);
        releaseUnits();
        DSPLimiter* l = makeLimiter();
        ASSERT_EQ(l->setParameterFloat(0, ms), ZEVO_OK);
        // The release time in samples at 48 kHz: 480 for 10 ms, 4800 for 100 ms.
        const int frames = (int)(ms * 48.0f);
        std::vector<float> in((size_t)frames, 0.0f);
        readBlocks(l, in, 1, 1024);
        // The envelope starts at 1, and on silence it just decays. After 480 steps of 480 / 481 it
        // is about 0.3683 against 1/e = 0.3679, hence the tolerance of 0.002.
        EXPECT_NEAR(l->mEnvelope[0], std::exp(-1.0), 0.002);
    }
}

TEST_F(LimiterTest, QuietSignalRisesByTheMaximizerGain)
{
    DSPLimiter* l = makeLimiter();
    // 4800 samples are ten release times, so by the end the gain has risen to its cap, the
    // maximizer gain.
    std::vector<float> in(4800, 0.1f);
    const std::vector<float> out = readBlocks(l, in, 1, 1024);
    EXPECT_NEAR(out.back(), 0.1f * 1.1220185f, 1e-5);
    // The envelope starts at a full-scale peak and falls by one release step before the first sample.
    EXPECT_NEAR(out[0], 0.1f / 0.997921f, 1e-6);
}

TEST_F(LimiterTest, IndependentChannelsLimitApartAndLinkedOnesTogether)
{
    std::vector<float> in(2 * 2048);
    for (size_t f = 0; f < 2048; f++) {
        in[f * 2] = 4.0f;
        in[f * 2 + 1] = 0.5f;
    }
    DSPLimiter* apart = makeLimiter();
    DSPLimiter* together = makeLimiter();
    ASSERT_EQ(together->setParameterBool(3, true), ZEVO_OK);
    const std::vector<float> a = readBlocks(apart, in, 2, 1024);
    const std::vector<float> t = readBlocks(together, in, 2, 1024);
    EXPECT_NEAR(a.back(), 0.5f * 1.1220185f, 1e-5);
    // Linked channels share the louder peak of 4, so the right channel is turned down to a quarter
    // as well: 0.5 becomes 0.125. On its own it was raised to about 0.561.
    EXPECT_NEAR(t.back(), 0.5f / 4.0f, 1e-5);
    EXPECT_NEAR(a[a.size() - 2], 1.0f, 1e-6);
}

TEST_F(LimiterTest, NonFiniteSamplesDoNotRaiseTheEnvelope)
{
    DSPLimiter* l = makeLimiter();
    std::vector<float> in(4800, 0.1f);
    // An infinity taken into the envelope would stay there, since multiplying it by the release
    // coefficient still gives infinity, and the output would never recover.
    in[100] = std::numeric_limits<float>::infinity();
    in[200] = std::numeric_limits<float>::quiet_NaN();
    in[300] = -std::numeric_limits<float>::infinity();
    const std::vector<float> out = readBlocks(l, in, 1, 1024);
    EXPECT_TRUE(std::isfinite(l->mEnvelope[0]));
    EXPECT_NEAR(out.back(), 0.1f * 1.1220185f, 1e-5);
}

TEST_F(LimiterTest, LongSilenceKeepsTheEnvelopeNormal)
{
    DSPLimiter* l = makeLimiter();
    ASSERT_EQ(l->setParameterFloat(0, 1.0f), ZEVO_OK);
    // Twenty seconds at the shortest release. A plain decay would leave the normal float range
    // after a few thousand samples, and isnormal fails on both zero and subnormal values.
    readBlocks(l, std::vector<float>(48000 * 20, 0.0f), 1, 1024);
    EXPECT_TRUE(std::isnormal(l->mEnvelope[0]));
    const std::vector<float> out = readBlocks(l, std::vector<float>(64, 0.25f), 1, 64);
    EXPECT_NEAR(out[10], 0.25f * 1.1220185f, 1e-6);
}

} // namespace
