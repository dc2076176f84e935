// A generator played on a voice inside nested channel groups, mixed block by block from the master group:
// volume, mute, pause, group volumes and fade points reach the mixed output sample for sample.
#include "channel_test_support.h"

#include "zevo_dsp_fader.h"

#include <cmath>

using namespace Zevo;

namespace ChannelTest {

namespace {

const unsigned int kBlock = 256;

// Chains a constant 0.5 generator through voice, inner, outer and the master group, so the gain of
// the whole path can be read from an output sample: 0.125 in the output means a total gain of
// 0.25.
class ChannelMixTest : public ChannelFixture
{
protected:
    void SetUp() override
    {
        ChannelFixture::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone; without this check
        // the setup would go on with a system that may not exist.
        if (HasFatalFailure())
            return;
        outer = makeGroup("outer", s->mMasterChannelGroup);
        inner = makeGroup("inner", outer);
        ASSERT_NE(inner, nullptr);
        generator.value = 0.5f;
        unit = makeGenerator(&generator);
        voice = play(unit, inner);
        ASSERT_NE(voice, nullptr);
    }

    /// Mixes until every 64-sample ramp has settled and returns the last block.
    std::vector<float> settle()
    {
        // The first block absorbs the ramps, since 64 frames fit well inside 256, so the second
        // one is steady from its first sample.
        mix(kBlock);
        return mix(kBlock);
    }

    static void expectAll(const std::vector<float>& block, float expected)
    {
        // An empty block would let the loop below pass without comparing anything.
        ASSERT_FALSE(block.empty());
        for (size_t i = 0; i < block.size(); i++)
            ASSERT_NEAR(block[i], expected, 1e-5f) << "sample " << i;
    }

    Generator generator;
    DSPI* unit = nullptr;
    ChannelI* voice = nullptr;
    ChannelGroupI* outer = nullptr;
    ChannelGroupI* inner = nullptr;
};

TEST_F(ChannelMixTest, UnityChainPassesTheSignal)
{
    expectAll(settle(), 0.5f);
}

TEST_F(ChannelMixTest, VoiceAndGroupVolumesMultiply)
{
    struct Case
    {
        float voice, inner, outer, master;
    };
    const Case cases[] = {
        { 0.5f, 1.0f, 1.0f, 1.0f },
        { 1.0f, 0.25f, 1.0f, 1.0f },
        { 1.0f, 1.0f, 0.5f, 0.5f },
        { 0.5f, 0.5f, 2.0f, 1.0f },
        { 0.0f, 1.0f, 1.0f, 1.0f },
    };
    // Each row sets all four volumes, so nothing carries over from the row before. Row four gives
    // 0.5 * 0.5 * 0.5 * 2.0 = 0.25, which also shows that a group volume above 1 amplifies.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.voice << " " << c.inner << " " << c.outer << " " << c.master);
        ASSERT_EQ(voice->setVolume(c.voice, false), ZEVO_OK);
        ASSERT_EQ(inner->setVolume(c.inner, false), ZEVO_OK);
        ASSERT_EQ(outer->setVolume(c.outer, false), ZEVO_OK);
        ASSERT_EQ(s->mMasterChannelGroup->setVolume(c.master, false), ZEVO_OK);
        expectAll(settle(), 0.5f * c.voice * c.inner * c.outer * c.master);
    }
}

TEST_F(ChannelMixTest, VolumeChangeRampsOver64Samples)
{
    // The level must rest at 0.5 before the change, or the ramp would start from some other value.
    settle();
    ASSERT_EQ(inner->setVolume(0.0f, false), ZEVO_OK);
    std::vector<float> block = mix(kBlock);
    // Stereo frames: the ramp runs from 0.5 down to 0 over the first 64 frames, then stays silent.
    EXPECT_GT(block[0], 0.4f);
    // Samples are interleaved, so index 64 is the left channel of frame 32, halfway down the ramp,
    // where about 0.25 is expected.
    EXPECT_LT(block[2 * 32], 0.3f);
    EXPECT_GT(block[2 * 32], 0.2f);
    for (unsigned int f = 64; f < kBlock; f++)
        ASSERT_NEAR(block[2 * f], 0.0f, 1e-6f) << "frame " << f;
}

TEST_F(ChannelMixTest, MuteSilencesAndUnmuteRestores)
{
    settle();
    ChannelControlI* targets[] = { voice, inner, outer };
    // One control is muted at a time and the level returns to 0.5 before the next, so each one is
    // shown to silence the path alone.
    for (ChannelControlI* target : targets) {
        ASSERT_EQ(target->setMute(true), ZEVO_OK);
        expectAll(settle(), 0.0f);
        bool muted = false;
        EXPECT_EQ(target->getMute(&muted), ZEVO_OK);
        EXPECT_TRUE(muted);
        ASSERT_EQ(target->setMute(false), ZEVO_OK);
        expectAll(settle(), 0.5f);
    }
}

TEST_F(ChannelMixTest, PausingTheVoiceOrAnAncestorSilences)
{
    settle();
    ASSERT_EQ(voice->setPaused(true), ZEVO_OK);
    expectAll(settle(), 0.0f);
    ASSERT_EQ(voice->setPaused(false), ZEVO_OK);
    expectAll(settle(), 0.5f);

    // Here the outer group alone is paused; inner keeps its own state, and its audibility of 0
    // comes from the ancestor.
    ASSERT_EQ(outer->setPaused(true), ZEVO_OK);
    expectAll(settle(), 0.0f);
    float audibility = 1.0f;
    EXPECT_EQ(inner->getAudibility(&audibility), ZEVO_OK);
    EXPECT_EQ(audibility, 0.0f) << "a group under a paused group is not audible";
    ASSERT_EQ(outer->setPaused(false), ZEVO_OK);
    expectAll(settle(), 0.5f);
}

TEST_F(ChannelMixTest, GroupFadePointsAreSampleAccurate)
{
    settle();
    unsigned long long clock = 0;
    ASSERT_EQ(outer->getDSPClock(nullptr, &clock), ZEVO_OK);
    // The next block starts where the parent's clock ended.
    const unsigned long long start = s->mMasterChannelGroup->mDSPHead->mDSPClockEnd;
    // A length in samples. Clocks carry 20 fraction bits, so it is shifted by 20 when added to
    // start, which is already in clock units. Halfway, at n = 500, the gain is 0.5 and the sample
    // 0.25.
    const unsigned long long span = 1000;
    ASSERT_EQ(outer->addFadePoint(start, 1.0f), ZEVO_OK);
    ASSERT_EQ(outer->addFadePoint(start + (span << 20), 0.0f), ZEVO_OK);
    std::vector<float> samples;
    // Five blocks give 1280 frames: the 1000 of the fade and 280 that must stay silent after it.
    for (int b = 0; b < 5; b++) {
        std::vector<float> block = mix(kBlock);
        for (unsigned int f = 0; f < kBlock; f++)
            samples.push_back(block[2 * f]);
    }
    for (unsigned int n = 0; n < samples.size(); n++) {
        const float gain = n < span ? 1.0f - (float)n / (float)span : 0.0f;
        ASSERT_NEAR(samples[n], 0.5f * gain, 1e-4f) << "sample " << n;
    }
}

TEST_F(ChannelMixTest, VoiceFadePointRampEndsAtTheClock)
{
    settle();
    const unsigned long long start = s->mMasterChannelGroup->mDSPHead->mDSPClockEnd;
    // 200 samples ahead, in clock units. The 64-sample ramp therefore starts at 136, and at n =
    // 168 the gain is 0.5.
    const unsigned long long end = start + (200ull << 20);
    ASSERT_EQ(voice->setFadePointRamp(end, 0.0f), ZEVO_OK);
    std::vector<float> samples;
    for (int b = 0; b < 2; b++) {
        std::vector<float> block = mix(kBlock);
        for (unsigned int f = 0; f < kBlock; f++)
            samples.push_back(block[2 * f]);
    }
    // Full level until 64 samples before the clock, then a straight line to silence at the clock.
    for (unsigned int n = 0; n < samples.size(); n++) {
        float gain = 1.0f;
        if (n >= 200)
            gain = 0.0f;
        else if (n >= 136)
            gain = 1.0f - (float)(n - 136) / 64.0f;
        ASSERT_NEAR(samples[n], 0.5f * gain, 1e-4f) << "sample " << n;
    }
}

TEST_F(ChannelMixTest, MixMatricesOfVoiceAndGroupRouteTheChannels)
{
    generator.perChannel = true; // left 0.5, right 1.0
    std::vector<float> block = settle();
    EXPECT_NEAR(block[0], 0.5f, 1e-5f);
    EXPECT_NEAR(block[1], 1.0f, 1e-5f);

    // Rows are outputs and columns are inputs: row 0 is { 0, 1 }, so the left output takes the
    // right input.
    const float swap[4] = { 0, 1, 1, 0 };
    ASSERT_EQ(inner->setMixMatrix(swap, 2, 2, 0, true), ZEVO_OK);
    block = settle();
    EXPECT_NEAR(block[0], 1.0f, 1e-5f);
    EXPECT_NEAR(block[1], 0.5f, 1e-5f);

    // The voice sends its left input to both outputs; the group then swaps (a no-op on equal channels).
    const float leftToBoth[4] = { 1, 0, 1, 0 };
    ASSERT_EQ(voice->setMixMatrix(leftToBoth, 2, 2, 0, true), ZEVO_OK);
    block = settle();
    EXPECT_NEAR(block[0], 0.5f, 1e-5f);
    EXPECT_NEAR(block[1], 0.5f, 1e-5f);

    ASSERT_EQ(inner->setMixMatrix(nullptr, 0, 0, 0, true), ZEVO_OK);
    ASSERT_EQ(voice->setMixMatrix(nullptr, 0, 0, 0, true), ZEVO_OK);
    block = settle();
    EXPECT_NEAR(block[0], 0.5f, 1e-5f) << "removing the matrices restores the straight routing";
    EXPECT_NEAR(block[1], 1.0f, 1e-5f);
}

TEST_F(ChannelMixTest, StoppedVoiceLeavesItsGroupSilent)
{
    settle();
    // Copied before the stop, so that validate below is asked about the handle the playing voice
    // had.
    const uint64_t handle = voice->mHandleCurrent;
    ASSERT_EQ(voice->stop(), ZEVO_OK);
    expectAll(settle(), 0.0f);
    // Starts at -1 so that a call which leaves it unwritten cannot pass for a count of 0.
    int count = -1;
    EXPECT_EQ(inner->getNumChannels(&count), ZEVO_OK);
    EXPECT_EQ(count, 0);
    ChannelI* found = nullptr;
    EXPECT_EQ(ChannelI::validate(handle, &found, nullptr), ZEVO_ERR_INVALID_HANDLE);
}

TEST_F(ChannelMixTest, MovingTheVoiceToAnotherGroupFollowsThatGroupsVolume)
{
    ChannelGroupI* quiet = makeGroup("quiet", s->mMasterChannelGroup);
    ASSERT_EQ(quiet->setVolume(0.25f, false), ZEVO_OK);
    settle();
    // The new group hangs directly under the master, so inner and outer drop out of the path and
    // 0.5 * 0.25 = 0.125 remains.
    ASSERT_EQ(voice->setChannelGroup(quiet), ZEVO_OK);
    expectAll(settle(), 0.5f * 0.25f);
    int count = -1;
    EXPECT_EQ(inner->getNumChannels(&count), ZEVO_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(quiet->getNumChannels(&count), ZEVO_OK);
    EXPECT_EQ(count, 1);
}

TEST_F(ChannelMixTest, ReleasedGroupHandsItsVoiceToTheMaster)
{
    ASSERT_EQ(outer->setVolume(0.5f, false), ZEVO_OK);
    expectAll(settle(), 0.25f);
    // The voice goes to the master and not to outer, the released group's parent: under outer the
    // level would stay at 0.25.
    ASSERT_EQ(inner->release(), ZEVO_OK);
    // The voice now feeds the master directly.
    expectAll(settle(), 0.5f);
    int count = 0;
    EXPECT_EQ(s->mMasterChannelGroup->getNumChannels(&count), ZEVO_OK);
    EXPECT_EQ(count, 1);
}

} // namespace

} // namespace ChannelTest
