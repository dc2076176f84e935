// Software channels under the per-channel filter init flags: which units a channel gets, where they sit in
// the voice's chain, and how occlusion, the low-pass gain and the distance filter drive them.
#include "voice_rig.h"

#include "zevo_channelgroupi.h"
#include "zevo_dsp_highpass_simple.h"
#include "zevo_dsp_lowpass_simple.h"
#include "zevo_globals.h"
#include "zevo_memory.h"

#include <cmath>

using namespace Zevo;
using namespace EffectsTest;

namespace {

const double kLow = 100.0;
const double kHigh = 8000.0;
// Tone frames measured after the ramps and filters settled: a whole number of periods of both tones.
const size_t kSettle = 2400;
const size_t kMeasured = 4800;

int typeOf(DSPI* unit)
{
    int type = -1;
    EXPECT_EQ(unit->getType(&type), ZEVO_OK);
    return type;
}

float cutoffOf(DSPI* unit)
{
    float value = -1.0f;
    EXPECT_EQ(unit->getParameterFloat(0, &value, nullptr, 0), ZEVO_OK);
    return value;
}

bool bypassed(DSPI* unit)
{
    bool bypass = false;
    EXPECT_EQ(unit->getBypass(&bypass), ZEVO_OK);
    return bypass;
}

/// The unit feeding `unit` (its only input), or null.
DSPI* inputOf(DSPI* unit)
{
    int count = 0;
    EXPECT_EQ(unit->getNumInputs(&count, false, true), ZEVO_OK);
    if (count != 1)
        return nullptr;
    DSPI* input = nullptr;
    EXPECT_EQ(unit->getInput(0, &input, nullptr, false, true), ZEVO_OK);
    return input;
}

class ChannelFilterTest : public ::testing::Test
{
protected:
    void TearDown() override { rig.finish(); }

    ChannelSoftware* channelOf(ChannelI* voice) { return (ChannelSoftware*)voice->mRealChannel; }

    /// Amplitudes of the low and the high tone in the left channel after settling.
    std::pair<double, double> measure()
    {
        std::vector<float> out = rig.mix((unsigned int)(kSettle + kMeasured));
        std::vector<float> tail = frames(out, 2, kSettle, kSettle + kMeasured);
        return {amplitudeAt(tail, 2, 0, kLow, rig.rate), amplitudeAt(tail, 2, 0, kHigh, rig.rate)};
    }

    VoiceRig rig;
};

TEST_F(ChannelFilterTest, InitFlagsGiveChannelsTheirFiltersBetweenSourceAndTail)
{
    struct Case
    {
        unsigned int flags;
        bool lowPass;
        bool highPass;
    };
    const Case cases[] = {
        {0, false, false},
        {ZEVO_INIT_CHANNEL_LOWPASS, true, false},
        {ZEVO_INIT_CHANNEL_DISTANCEFILTER, true, true},
        {ZEVO_INIT_CHANNEL_LOWPASS | ZEVO_INIT_CHANNEL_DISTANCEFILTER, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        // Measured from here: what tests before this one left behind is not this engine's.
        const unsigned int before = gGlobals->mMemPool->getCurrentAlloced();
        rig.start(c.flags);
        ChannelSoftware& channel = rig.channels[0];
        ASSERT_EQ(channel.mLowPass != nullptr, c.lowPass);
        ASSERT_EQ(channel.mHighPass != nullptr, c.highPass);
        if (c.lowPass) {
            EXPECT_EQ(typeOf(channel.mLowPass), ZEVO_DSP_TYPE_LOWPASS_SIMPLE);
            EXPECT_TRUE(bypassed(channel.mLowPass));
        }
        if (c.highPass) {
            EXPECT_EQ(typeOf(channel.mHighPass), ZEVO_DSP_TYPE_HIGHPASS_SIMPLE);
            EXPECT_TRUE(bypassed(channel.mHighPass));
        }

        // Played twice: the second voice must find the filters in its own chain only.
        SoundI* sound = rig.loadTones({{kLow, 0.5}});
        ASSERT_NE(sound, nullptr);
        for (int round = 0; round < 2; round++) {
            ChannelI* voice = rig.play(sound);
            ASSERT_NE(voice, nullptr);
            ChannelSoftware* real = channelOf(voice);
            rig.flush();
            DSPI* at = inputOf(voice->mDSPTail);
            if (real->mLowPass) {
                EXPECT_EQ(at, real->mLowPass);
                at = inputOf(at);
            }
            if (real->mHighPass) {
                EXPECT_EQ(at, real->mHighPass);
                at = inputOf(at);
            }
            EXPECT_EQ(at, real->mWaveTable);
            std::vector<float> out = rig.mix(1024);
            EXPECT_GT(amplitudeAt(frames(out, 2, 64, 1024), 2, 0, kLow, rig.rate), 0.05);
            ASSERT_EQ(voice->stopEx(0x5B), ZEVO_OK);
            rig.mix(1024);
            rig.flush();
            if (real->mLowPass) {
                int outputs = -1;
                ASSERT_EQ(real->mLowPass->getNumOutputs(&outputs, false, true), ZEVO_OK);
                EXPECT_EQ(outputs, 0);
            }
        }
        rig.finish();
        // Every filter unit went with its channel.
        EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), before);
    }
}

TEST_F(ChannelFilterTest, UnoccludedVoicePassesUnfiltered)
{
    rig.start(ZEVO_INIT_CHANNEL_DISTANCEFILTER);
    ChannelI* voice = rig.play(rig.loadTones({{kLow, 0.3}, {kHigh, 0.3}}));
    ASSERT_NE(voice, nullptr);
    ASSERT_EQ(voice->setVolume(1.0f, false), ZEVO_OK);
    EXPECT_TRUE(bypassed(channelOf(voice)->mLowPass));
    EXPECT_TRUE(bypassed(channelOf(voice)->mHighPass));
    const auto a = measure();
    EXPECT_NEAR(a.second / a.first, 1.0, 0.01);
}

TEST_F(ChannelFilterTest, DirectOcclusionAndLowPassGain)
{
    struct Case
    {
        const char* name;
        unsigned int flags;
        float occlusion;
        float lowPassGain;
        float cutoff;    // expected low-pass cutoff; 0: no low-pass unit
        double lowGain;  // expected change of the low tone, within 10 %
        double highMax;  // the high tone's change stays below this
        double highMin;  // ... and above this
    };
    const Case cases[] = {
        // Without the filter the occlusion attenuates every frequency alike.
        {"attenuates", 0, 0.8f, 1.0f, 0.0f, 0.2, 0.22, 0.18},
        // With it the level stays and the top end goes: 22050 x 0.2^2 = 882 Hz.
        {"filters", ZEVO_INIT_CHANNEL_LOWPASS, 0.8f, 1.0f, 882.0f, 1.0, 0.03, 0.0},
        // The voice's low-pass gain adds to the occlusion: 22050 x (0.5 x 0.5)^2.
        {"gain", ZEVO_INIT_CHANNEL_LOWPASS, 0.5f, 0.5f, 1378.125f, 1.0, 0.08, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.start(c.flags);
        ChannelI* voice = rig.play(rig.loadTones({{kLow, 0.3}, {kHigh, 0.3}}));
        ASSERT_NE(voice, nullptr);
        ASSERT_EQ(voice->setVolume(1.0f, false), ZEVO_OK);
        const auto before = measure();

        voice->mUserOcclusion[0] = c.occlusion;
        if (c.lowPassGain != 1.0f) {
            ASSERT_EQ(voice->setLowPassGain(c.lowPassGain), ZEVO_OK);
        } else {
            ASSERT_EQ(voice->setVolume(1.0f, false), ZEVO_OK);
        }
        ChannelSoftware* real = channelOf(voice);
        if (c.cutoff > 0.0f) {
            EXPECT_FALSE(bypassed(real->mLowPass));
            EXPECT_NEAR(cutoffOf(real->mLowPass), c.cutoff, 0.01f);
        }
        rig.mix(2048); // the new cutoff and gain settle
        const auto after = measure();
        EXPECT_NEAR(after.first / before.first, c.lowGain, c.lowGain * 0.1);
        EXPECT_LT(after.second / before.second, c.highMax);
        EXPECT_GT(after.second / before.second, c.highMin);

        // Clearing the occlusion bypasses the filter again.
        voice->mUserOcclusion[0] = 0.0f;
        ASSERT_EQ(voice->setLowPassGain(1.0f), ZEVO_OK);
        if (real->mLowPass) {
            EXPECT_TRUE(bypassed(real->mLowPass));
        }
        rig.finish();
    }
}

TEST_F(ChannelFilterTest, DistanceDrivesTheHighPassAndTheLowPass)
{
    struct Case
    {
        const char* name;
        unsigned int flags;
        bool custom;
        float level;    // custom level
        float distance; // with minimum 10 and maximum 20
        float highCut;  // 0: bypassed or missing
        float lowCut;   // 0: bypassed
    };
    // Centre 1500 Hz. Half-way (e = 0.5): high-pass 1490 x 0.25 + 10, low-pass 20550 x 0.25 + 1500.
    const Case cases[] = {
        {"custom half", ZEVO_INIT_CHANNEL_DISTANCEFILTER, true, 0.5f, 0.0f, 382.5f, 6637.5f},
        {"half-way", ZEVO_INIT_CHANNEL_DISTANCEFILTER, false, 0.0f, 15.0f, 382.5f, 6637.5f},
        {"within minimum", ZEVO_INIT_CHANNEL_DISTANCEFILTER, false, 0.0f, 5.0f, 0.0f, 0.0f},
        {"beyond maximum", ZEVO_INIT_CHANNEL_DISTANCEFILTER, false, 0.0f, 30.0f, 1500.0f, 1500.0f},
        // Without the distance flag there is no distance filter.
        {"low-pass only", ZEVO_INIT_CHANNEL_LOWPASS, true, 0.5f, 30.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.start(c.flags);
        ChannelI* voice = rig.play(rig.loadTones({{kLow, 0.3}, {kHigh, 0.3}}));
        ASSERT_NE(voice, nullptr);
        voice->mDistanceFilterCentreFrequency = 1500.0f;
        voice->mMinDistance = 10.0f;
        voice->mMaxDistance = 20.0f;
        voice->mDistance = c.distance;
        if (c.custom) {
            voice->mFlags |= CHANNELCONTROL_FLAG_CUSTOM_DISTANCE_FILTER;
            voice->mDistanceFilterLevel = c.level;
        }
        ASSERT_EQ(voice->setVolume(1.0f, false), ZEVO_OK);
        ChannelSoftware* real = channelOf(voice);
        if (real->mHighPass) {
            EXPECT_EQ(bypassed(real->mHighPass), c.highCut == 0.0f);
            if (c.highCut > 0.0f) {
                EXPECT_NEAR(cutoffOf(real->mHighPass), c.highCut, 0.01f);
            }
        }
        EXPECT_EQ(bypassed(real->mLowPass), c.lowCut == 0.0f);
        if (c.lowCut > 0.0f) {
            EXPECT_NEAR(cutoffOf(real->mLowPass), c.lowCut, 0.01f);
        }
        rig.finish();
    }
}

TEST_F(ChannelFilterTest, FarVoiceLosesBothEnds)
{
    // Beyond the maximum both filters sit at the centre: the 100 Hz and the 8 kHz tone both drop.
    rig.start(ZEVO_INIT_CHANNEL_DISTANCEFILTER);
    ChannelI* voice = rig.play(rig.loadTones({{kLow, 0.3}, {kHigh, 0.3}}));
    ASSERT_NE(voice, nullptr);
    ASSERT_EQ(voice->setVolume(1.0f, false), ZEVO_OK);
    const auto near = measure();
    voice->mDistanceFilterCentreFrequency = 1500.0f;
    voice->mMinDistance = 1.0f;
    voice->mMaxDistance = 2.0f;
    voice->mDistance = 3.0f;
    ASSERT_EQ(voice->setVolume(1.0f, false), ZEVO_OK);
    rig.mix(2048);
    const auto far = measure();
    EXPECT_LT(far.first / near.first, 0.1);
    EXPECT_LT(far.second / near.second, 0.1);
}

} // namespace
