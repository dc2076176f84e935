// The fader unit on its own: a generator feeds a fader that is the head of the mixed graph.
#include "channel_test_support.h"

#include "../outputs/zevo_output_test_support.h"
#include "zevo_dsp_connectioni.h"
#include "zevo_dsp_fader.h"

#include <cstring>
#include <string>

using namespace Zevo;

namespace ChannelTest {

namespace {

const unsigned int kBlock = 256;
// One sample in the fader's clock units, which carry 20 fractional bits: 100 * kSample is sample
// 100. The channel group calls further down take whole samples instead.
const unsigned long long kSample = 1ull << 20;

// The fader heads the graph, so mixFrom() on it advances its clock, runs its hooks and returns
// what it made of a constant signal. With a generator value of 1, each output sample equals the
// fader's gain at that sample. Tests may change `generator` between blocks, as the source keeps
// reading it through the pointer.
class FaderTest : public ChannelFixture
{
protected:
    void SetUp() override
    {
        ChannelFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(DSPFader::create(s, nullptr, false, &fader), ZEVO_OK);
        ASSERT_EQ(fader->setActive(true, true), ZEVO_OK);
        units.push_back(fader);
        generator.value = 1.0f;
        DSPI* source = makeGenerator(&generator);
        ASSERT_EQ(fader->addInput(source, nullptr, 0, false, nullptr), ZEVO_OK);
    }

    /// Left channel of the next `blocks` blocks.
    std::vector<float> run(int blocks)
    {
        std::vector<float> out;
        for (int b = 0; b < blocks; b++) {
            std::vector<float> block = mixFrom(fader, kBlock);
            // The mixed block is interleaved stereo, so the left channel sits at the even
            // elements.
            for (unsigned int f = 0; f < kBlock; f++)
                out.push_back(block[2 * f]);
        }
        return out;
    }

    // The end of the last mixed block is the first sample of the next one, already in kSample
    // units. Tests that place points relative to it mix a block first.
    unsigned long long nextBlockClock() const { return fader->mDSPClockEnd; }

    DSPFader* fader = nullptr;
    Generator generator;
};

// The 1000-sample fade is no multiple of the block size, so it ends inside the fourth block, at
// its sample 232. mLevel has to hold the level at the end of each block: after the first, 1 - 256
// / 1000 = 0.744.
TEST_F(FaderTest, LinearFadeAcrossBlocksReportsTheLevelReached)
{
    run(1);
    const unsigned long long start = nextBlockClock();
    const unsigned int span = 1000;
    ASSERT_EQ(fader->addFadePoint(start, 1.0f), ZEVO_OK);
    ASSERT_EQ(fader->addFadePoint(start + span * kSample, 0.0f), ZEVO_OK);
    EXPECT_EQ(fader->mMaxVolume, 1.0f);
    std::vector<float> samples;
    for (int b = 0; b < 5; b++) {
        std::vector<float> block = run(1);
        samples.insert(samples.end(), block.begin(), block.end());
        const unsigned int end = (unsigned int)(b + 1) * kBlock;
        // From the fourth block on the end, 1024 or more, lies past the fade and the level stays
        // 0.
        const float reached = end < span ? 1.0f - (float)end / (float)span : 0.0f;
        EXPECT_NEAR(fader->mLevel, reached, 1e-4f) << "after block " << b;
    }
    for (unsigned int n = 0; n < samples.size(); n++) {
        const float expected = n < span ? 1.0f - (float)n / (float)span : 0.0f;
        ASSERT_NEAR(samples[n], expected, 1e-4f) << "sample " << n;
    }
}

TEST_F(FaderTest, PointsAddedAfterQuietBlocksAreHeardAndForgottenOnceDone)
{
    // Blocks in which nothing changes take the clock hook's unlocked path.
    std::vector<float> quiet = run(3);
    for (float sample : quiet)
        ASSERT_EQ(sample, 1.0f);
    EXPECT_EQ(fader->mNoFadePoints, 1);
    // The fade runs from sample 100 to 200 of the next block, so sample 99 is still at 1 and
    // sample 150, halfway, is at 0.75.
    const unsigned long long start = nextBlockClock() + 100 * kSample;
    ASSERT_EQ(fader->addFadePoint(start, 1.0f), ZEVO_OK);
    ASSERT_EQ(fader->addFadePoint(start + 100 * kSample, 0.5f), ZEVO_OK);
    std::vector<float> samples = run(1);
    EXPECT_NEAR(samples[99], 1.0f, 1e-5f);
    EXPECT_NEAR(samples[150], 0.75f, 1e-4f);
    EXPECT_NEAR(samples[200], 0.5f, 1e-4f);
    EXPECT_EQ(fader->mNoFadePoints, 0);
    // Once the last point lies behind the block, the list empties and the level stays.
    samples = run(2);
    EXPECT_NEAR(samples.back(), 0.5f, 1e-5f);
    // Preset to a nonzero value so that the 0 below can only come from the call.
    unsigned int count = 4;
    ASSERT_EQ(fader->getFadePoints(&count, nullptr, nullptr), ZEVO_OK);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(fader->mNoFadePoints, 1);
    // Removing from an empty list changes nothing, but the next hook still reports the state anew.
    ASSERT_EQ(fader->removeFadePoints(10 * kSample, 20 * kSample, true), ZEVO_OK);
    EXPECT_EQ(fader->mNoFadePoints, 0);
    run(1);
    EXPECT_EQ(fader->mNoFadePoints, 1);
}

// Seven points 20 samples apart all fall into one block, more than the four cached at a time, so
// the fader must fetch further points mid-block without a jump. Sample 30 is halfway from point 1
// to point 2: 1 + (0.5 - 1) * 0.5 = 0.75. The two equal volumes in the middle cover a flat
// segment.
TEST_F(FaderTest, MoreThanFourPointsInOneBlockRefillTheCache)
{
    run(1);
    const unsigned long long start = nextBlockClock();
    const float volumes[] = { 0.0f, 1.0f, 0.5f, 0.5f, 0.0f, 1.0f, 0.25f };
    const unsigned int step = 20;
    for (unsigned int i = 0; i < 7; i++)
        ASSERT_EQ(fader->addFadePoint(start + i * step * kSample, volumes[i]), ZEVO_OK);
    std::vector<float> samples = run(1);
    // Stopping at sample 120 keeps i at 5 or less, so volumes[i + 1] stays inside the array.
    for (unsigned int n = 0; n < 6 * step; n++) {
        const unsigned int i = n / step;
        const float t = (float)(n % step) / (float)step;
        const float expected = volumes[i] + (volumes[i + 1] - volumes[i]) * t;
        ASSERT_NEAR(samples[n], expected, 1e-4f) << "sample " << n;
    }
    // After the last point its volume holds for the rest of the block.
    for (unsigned int n = 6 * step; n < kBlock; n++)
        ASSERT_NEAR(samples[n], 0.25f, 1e-5f) << "sample " << n;
}

// The points go in out of order, and the third shares its clock with the first, so two remain,
// with 0.75 in place of 0.5.
TEST_F(FaderTest, PointsAreSortedAndReplacedAtTheSameClock)
{
    ASSERT_EQ(fader->addFadePoint(300 * kSample, 0.5f), ZEVO_OK);
    ASSERT_EQ(fader->addFadePoint(100 * kSample, 0.25f), ZEVO_OK);
    ASSERT_EQ(fader->addFadePoint(300 * kSample, 0.75f), ZEVO_OK);
    // With null arrays the count passed in does not act as a capacity: 0 goes in and the total of
    // 2 comes out.
    unsigned int count = 0;
    ASSERT_EQ(fader->getFadePoints(&count, nullptr, nullptr), ZEVO_OK);
    EXPECT_EQ(count, 2u);
    unsigned long long clocks[4] = {};
    float volumes[4] = {};
    count = 1;
    ASSERT_EQ(fader->getFadePoints(&count, clocks, volumes), ZEVO_OK);
    EXPECT_EQ(count, 1u) << "the capacity limits what is written";
    EXPECT_EQ(clocks[0], 100 * kSample);
    count = 4;
    ASSERT_EQ(fader->getFadePoints(&count, clocks, volumes), ZEVO_OK);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(clocks[1], 300 * kSample);
    EXPECT_EQ(volumes[1], 0.75f);
    // The maximum follows the replacement, not the overwritten 0.5.
    EXPECT_EQ(fader->mMaxVolume, 0.75f);
    EXPECT_EQ(fader->getFadePoints(nullptr, clocks, volumes), ZEVO_ERR_INVALID_PARAM);
}

TEST_F(FaderTest, RemovingPoints)
{
    ASSERT_EQ(fader->addFadePoint(100 * kSample, 0.25f), ZEVO_OK);
    ASSERT_EQ(fader->addFadePoint(200 * kSample, 0.9f), ZEVO_OK);
    ASSERT_EQ(fader->addFadePoint(300 * kSample, 0.5f), ZEVO_OK);
    // A range whose end lies before its start is refused, and the three points stay for the next
    // call.
    EXPECT_EQ(fader->removeFadePoints(300 * kSample, 100 * kSample, true), ZEVO_ERR_INVALID_PARAM);
    // Only the point at 200 lies in this range. It was the loudest, so the maximum must be worked
    // out again from the points left.
    ASSERT_EQ(fader->removeFadePoints(150 * kSample, 250 * kSample, true), ZEVO_OK);
    unsigned int count = 0;
    ASSERT_EQ(fader->getFadePoints(&count, nullptr, nullptr), ZEVO_OK);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(fader->mMaxVolume, 0.5f) << "the loudest remaining point";

    // A value the fader would not set here itself, so that the later reset to 1 is visible.
    fader->mConnection->mGain = 0.3f;
    ASSERT_EQ(fader->removeFadePoints(0, ZEVO_CHANNELCONTROL_MAX_CLOCK, true), ZEVO_OK);
    ASSERT_EQ(fader->getFadePoints(&count, nullptr, nullptr), ZEVO_OK);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(fader->mMaxVolume, 1.0f);
    // The mixer owns the fade gain while it plays: clearing everything resets it at the unit's next update.
    EXPECT_EQ(fader->mConnection->mGain, 0.3f);
    ASSERT_EQ(fader->updateHook(), ZEVO_OK);
    EXPECT_EQ(fader->mConnection->mGain, 1.0f) << "clearing everything resets the fade gain";
    EXPECT_EQ(fader->mConnection->mGainTarget, 1.0f);
}

// A ramp point places its start 64 samples before its end. For an end at sample 40 that would fall
// below zero and wrap round in the unsigned clock, so the start is held at 0.
TEST_F(FaderTest, RampBelow64SamplesStartsAtClockZero)
{
    ASSERT_EQ(fader->setFadePointRamp(40 * kSample, 0.0f), ZEVO_OK);
    unsigned long long clocks[4] = {};
    float volumes[4] = {};
    unsigned int count = 4;
    ASSERT_EQ(fader->getFadePoints(&count, clocks, volumes), ZEVO_OK);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(clocks[0], 0u);
    EXPECT_EQ(volumes[0], 1.0f) << "before any point the ramp starts from the current level";
    EXPECT_EQ(clocks[1], 40 * kSample);
    EXPECT_EQ(volumes[1], 0.0f);
}

// The ramp starts at 564 - 64 = 500, where the fade from 1 at sample 0 to 0 at sample 1000 has
// reached 0.5. The points at 1000 and 2000 lie after the new end and are dropped, which leaves 0,
// 500 and 564.
TEST_F(FaderTest, RampStartsAtTheInterpolatedLevelAndDropsLaterPoints)
{
    ASSERT_EQ(fader->addFadePoint(0, 1.0f), ZEVO_OK);
    ASSERT_EQ(fader->addFadePoint(1000 * kSample, 0.0f), ZEVO_OK);
    ASSERT_EQ(fader->addFadePoint(2000 * kSample, 1.0f), ZEVO_OK);
    ASSERT_EQ(fader->setFadePointRamp(564 * kSample, 0.8f), ZEVO_OK);
    unsigned long long clocks[4] = {};
    float volumes[4] = {};
    unsigned int count = 4;
    ASSERT_EQ(fader->getFadePoints(&count, clocks, volumes), ZEVO_OK);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(clocks[1], 500 * kSample);
    EXPECT_NEAR(volumes[1], 0.5f, 1e-6f);
    EXPECT_EQ(clocks[2], 564 * kSample);
    EXPECT_EQ(volumes[2], 0.8f);
}

TEST_F(FaderTest, FadeThatPassedBetweenUpdatesBecomesA64SampleRamp)
{
    run(1);
    // Both points lie before the next block; the level would jump from 1 to 0.2.
    ASSERT_EQ(fader->addFadePoint(10 * kSample, 1.0f), ZEVO_OK);
    ASSERT_EQ(fader->addFadePoint(20 * kSample, 0.2f), ZEVO_OK);
    std::vector<float> samples = run(1);
    EXPECT_NEAR(samples[0], 1.0f, 1e-4f);
    // Halfway through the 64 samples the level is (1 + 0.2) / 2 = 0.6.
    EXPECT_NEAR(samples[32], 0.6f, 1e-4f);
    for (unsigned int n = 64; n < kBlock; n++)
        ASSERT_NEAR(samples[n], 0.2f, 1e-5f) << "sample " << n;
    EXPECT_NEAR(fader->mLevel, 0.2f, 1e-6f);
}

// Asks the unit directly, without mixing. The buffer pointers may be null because the query is
// given only channel counts and masks to decide on. The steps build on each other through the
// connection's volumes, so their order matters.
TEST_F(FaderTest, QueryAnswers)
{
    int inChannels = 1;
    unsigned int inMask = 0;
    int outChannels = 1;
    unsigned int outMask = 0x1;
    float* none = nullptr;
    ZEVO_DSP_BUFFER_ARRAY in = { 1, &inChannels, &inMask, &none, 0 };
    ZEVO_DSP_BUFFER_ARRAY out = { 1, &outChannels, &outMask, &none, 0 };
    DSPConnectionI* c = fader->mConnection;

    EXPECT_EQ(fader->query(&in, &out, false), ZEVO_ERR_DSP_DONTPROCESS) << "unity with nothing to do";
    // Both the volume and the current volume have to be 0 for silence; with only one of them
    // changed there is still a ramp to play.
    c->mVolume = c->mVolumeCurrent = 0.0f;
    EXPECT_EQ(fader->query(&in, &out, false), ZEVO_ERR_DSP_SILENCE);
    // The current volume is still 0, so this leaves a change pending.
    c->mVolume = 0.5f;
    EXPECT_EQ(fader->query(&in, &out, true), ZEVO_ERR_DSP_SILENCE) << "idle inputs are silence";
    EXPECT_TRUE(fader->mStateFlags & DSP_STATE_FADER_APPLY_NOW) << "a pending volume is applied at the update";
    EXPECT_EQ(fader->query(&in, &out, false), ZEVO_OK);

    // Two output rows by one input column: the mono input goes to the left at full level and to
    // the right at half.
    const float matrix[2] = { 1.0f, 0.5f };
    ASSERT_EQ(c->setMixMatrix(matrix, 2, 1, 0, 0, false), ZEVO_OK);
    EXPECT_EQ(fader->query(&in, &out, false), ZEVO_OK);
    EXPECT_EQ(outChannels, 2) << "a 2-row matrix makes the output stereo";
}

// A volume change ramps over 64 samples against a click only where the block before it was heard: over a signal
// below hearing (a reverb's tail) it holds from the first sample, as after silence.
TEST_F(FaderTest, AVolumeChangeRampsOverAHeardSignalAndStepsOverOneBelowHearing)
{
    struct Case
    {
        const char* name;
        float level;
        bool heard;
    };
    // The threshold itself counts as heard; only a peak strictly below it makes the change a step.
    const Case cases[] = { { "full scale", 1.0f, true }, { "-60 dB", 1e-3f, true },
        { "just at the threshold", kInaudiblePeak, true }, { "just below it", kInaudiblePeak * 0.99f, false },
        { "-120 dB", 1e-6f, false } };
    DSPConnectionI* c = fader->mConnection;
    for (const Case& k : cases) {
        for (const float target : { 0.0f, 0.25f }) {
            SCOPED_TRACE(std::string(k.name) + " to volume " + std::to_string(target));
            // Back to unity without a ramp, since the case before left the volume at its target.
            ASSERT_EQ(c->setMixNow(1.0f, 0, false), ZEVO_OK);
            generator.value = k.level;
            // Whether the change ramps depends on the block before it, so that block has to carry
            // this case's level at full volume.
            run(2);
            ASSERT_EQ(c->setMixNow(target, 64, false), ZEVO_OK);
            const std::vector<float> block = run(1);
            // For level 1 and target 0.25, sample 0 is still 1, sample 32 is about 0.625 and
            // sample 63 is still above 0.25. The tolerance scales with the level, or it would
            // prove nothing at -60 dB.
            if (k.heard) {
                EXPECT_FLOAT_EQ(block[0], k.level) << "the ramp starts at the level heard";
                EXPECT_NEAR(block[32], k.level * (1.0f + target) * 0.5f, k.level * 0.02f) << "halfway";
                EXPECT_GT(block[63], k.level * target) << "the ramp takes 64 samples";
            } else {
                EXPECT_FLOAT_EQ(block[0], k.level * target) << "the change holds from the first sample";
                EXPECT_FLOAT_EQ(block[32], k.level * target);
            }
            // Both kinds of change have arrived by sample 64, so the rest of the block is held to
            // the same value.
            for (unsigned int f = 64; f < kBlock; f++)
                ASSERT_FLOAT_EQ(block[f], k.level * target) << "sample " << f;
        }
    }
}

TEST_F(FaderTest, ResetRestoresUnityAndForgetsTheCache)
{
    ASSERT_EQ(fader->addFadePoint(0, 0.5f), ZEVO_OK);
    run(1);
    // A single point has nothing to fade to: its volume holds from its clock on.
    EXPECT_EQ(fader->mLevel, 0.5f);
    ASSERT_EQ(fader->resetAll(), ZEVO_OK);
    run(1);
    // The full reset runs on the mixer before that block; the points themselves stay listed.
    EXPECT_EQ(fader->mConnection->mApiVolume, 1.0f);
    unsigned int count = 0;
    ASSERT_EQ(fader->getFadePoints(&count, nullptr, nullptr), ZEVO_OK);
    EXPECT_EQ(count, 1u);
}

// Fills the sound with a constant 16384, which is half of 16-bit full scale. Each sample takes two
// bytes, hence bytes / 2.
ZEVO_RESULT fillHalf(ZEVO_SOUND*, void* data, unsigned int bytes)
{
    int16_t* samples = (int16_t*)data;
    for (unsigned int i = 0; i < bytes / 2; i++)
        samples[i] = 16384;
    return ZEVO_OK;
}

// A group fader faded from the API thread while a real-time mixer thread runs its clock hook: each fade is
// played to its end and forgotten, and quiet blocks in between leave the fader as it was.
TEST(FaderThreads, FadesAddedWhileTheMixerRunsArePlayedAndForgotten)
{
    ZevoOutputTest::Instance s;
    ASSERT_EQ(s.system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND), ZEVO_OK);
    ZevoOutputTest::MixCounter counter(s.get());
    ASSERT_EQ(s.system->init(8, 0, nullptr), ZEVO_OK);
    // Zeroed first so that the fields not set below do not hold stack garbage.
    ZEVO_CREATESOUNDEXINFO exinfo;
    memset(&exinfo, 0, sizeof(exinfo));
    exinfo.cbsize = (int)sizeof(exinfo);
    exinfo.format = ZEVO_SOUND_FORMAT_PCM16;
    exinfo.numchannels = 1;
    exinfo.defaultfrequency = 48000;
    // The length is in bytes: 48000 mono samples of two bytes, one second, looped so the channel
    // keeps playing through all rounds.
    exinfo.length = 48000 * 2;
    exinfo.pcmreadcallback = fillHalf;
    Zevo::Sound* sound = nullptr;
    ASSERT_EQ(s.system->createSound(nullptr, ZEVO_OPENUSER | ZEVO_CREATESAMPLE | ZEVO_LOOP_FORWARD, &exinfo, &sound),
              ZEVO_OK);
    Zevo::ChannelGroup* group = nullptr;
    ASSERT_EQ(s.system->createChannelGroup("faded", &group), ZEVO_OK);
    Zevo::Channel* channel = nullptr;
    ASSERT_EQ(s.system->playSound(sound, group, false, &channel), ZEVO_OK);
    int blocks = counter.postMix();
    for (int round = 0; round < 8; round++) {
        unsigned long long now = 0;
        ASSERT_EQ(group->getDSPClock(&now, nullptr), ZEVO_OK);
        // Even rounds fade to 0.5 and odd rounds to 1. The clocks are whole samples read from the
        // running mixer, so the first point lies 256 samples after the clock just read.
        ASSERT_EQ(group->addFadePoint(now + 256, 1.0f), ZEVO_OK);
        ASSERT_EQ(group->addFadePoint(now + 512, round % 2 ? 1.0f : 0.5f), ZEVO_OK);
        // In rounds 0, 3 and 6 a range without points is removed: the list stays the same, but the
        // removal runs against the mixer thread's hook.
        if (round % 3 == 0) {
            ASSERT_EQ(group->removeFadePoints(now + 2, now + 3), ZEVO_OK);
        }
        ASSERT_EQ(s.system->update(), ZEVO_OK);
        // Enough blocks for both points to lie behind the mixer's clock.
        unsigned long long end = now;
        // Leaves once the clock is more than 4096 samples past `now`, well beyond the last point
        // at 512. The limit of 50 blocks keeps a stalled clock from hanging the test.
        for (int wait = 0; wait < 50 && end <= now + 4096; wait++) {
            blocks += 1;
            ASSERT_TRUE(counter.waitForPostMix(blocks, std::chrono::seconds(10)));
            ASSERT_EQ(group->getDSPClock(&end, nullptr), ZEVO_OK);
        }
        // The clock can be read in the middle of a mix, so one more block is awaited before the
        // list is expected to be empty.
        blocks = counter.postMix() + 1;
        ASSERT_TRUE(counter.waitForPostMix(blocks, std::chrono::seconds(10)));
        // Starts at 99 so that a count the call failed to write cannot pass for an empty list.
        unsigned int points = 99;
        ASSERT_EQ(group->getFadePoints(&points, nullptr, nullptr), ZEVO_OK);
        EXPECT_EQ(points, 0u) << "round " << round;
    }
    ASSERT_EQ(channel->stop(), ZEVO_OK);
    ASSERT_EQ(group->release(), ZEVO_OK);
    ASSERT_EQ(sound->release(), ZEVO_OK);
    ASSERT_EQ(s.system->release(), ZEVO_OK);
    // The system is gone after its release, so the instance must not keep the pointer.
    s.system = nullptr;
    counter.detach();
}

} // namespace

} // namespace ChannelTest
