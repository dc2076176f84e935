// Reverb sends of software channels: a voice's tail feeds the unit of each of the system's reverb slots
// through a send whose level follows the voice's volume, wet level and reverb occlusion. The slot's unit here
// is a capture unit of our own that records the peak it receives and outputs silence.
#include "voice_rig.h"

#include "zevo_channelgroupi.h"
#include "zevo_dsp_connectioni.h"
#include "zevo_soundgroupi.h"

#include <cmath>
#include <cstring>

using namespace Zevo;
using namespace EffectsTest;

namespace {

float sCapturedPeak = 0.0f;

ZEVO_RESULT captureRead(ZEVO_DSP_STATE*, float* in, float* out, unsigned int length, int inChannels, int*)
{
    const size_t n = (size_t)length * (size_t)inChannels;
    for (size_t i = 0; in && i < n; i++)
        sCapturedPeak = std::fmax(sCapturedPeak, std::fabs(in[i]));
    if (out)
        memset(out, 0, n * sizeof(float));
    return ZEVO_OK;
}

ZEVO_DSP_DESCRIPTION captureDescription()
{
    ZEVO_DSP_DESCRIPTION d;
    memset(&d, 0, sizeof(d));
    d.sdkversion = ZEVO_PLUGIN_SDK_VERSION;
    strcpy(d.name, "Test reverb capture");
    d.numinputbuffers = 1;
    d.numoutputbuffers = 1;
    d.read = captureRead;
    return d;
}

class ChannelReverbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rig.start(0);
        if (::testing::Test::HasFatalFailure())
            return;
        description = captureDescription();
        ASSERT_EQ(rig.s->createDSP(&description, &reverb), ZEVO_OK);
        // Where a reverb slot's unit lives: an input of the master group's tail.
        ASSERT_EQ(rig.s->mMasterChannelGroup->mDSPTail->addInput(reverb, nullptr, 0, false, nullptr), ZEVO_OK);
        ASSERT_EQ(reverb->setActive(true, true), ZEVO_OK);
        rig.s->mReverbGlobal[0].mDSP = reverb;
        // A looping sine of amplitude 0.5: the captured peak is 0.5 x the send level.
        sound = rig.loadTones({{kTone, 0.5}});
        ASSERT_NE(sound, nullptr);
    }
    void TearDown() override
    {
        if (rig.s) {
            rig.s->mReverbGlobal[0].mDSP = nullptr;
            for (int i = 0; i < rig.s->mNumChannels; i++) {
                ChannelI* voice = &rig.s->mChannelPool[i];
                if (voice->mRealChannel) {
                    EXPECT_EQ(voice->stopEx(0x5B), ZEVO_OK);
                }
            }
            if (reverb) {
                EXPECT_EQ(reverb->release(), ZEVO_OK);
            }
        }
        rig.finish();
    }

    /// Peak the reverb unit receives over a settled stretch.
    float capturedPeak()
    {
        rig.mix(1024);
        sCapturedPeak = 0.0f;
        rig.mix(kPeriodFrames * 4);
        return sCapturedPeak;
    }

    int reverbInputs()
    {
        rig.flush();
        int count = -1;
        EXPECT_EQ(reverb->getNumInputs(&count, false, true), ZEVO_OK);
        return count;
    }

    static constexpr double kTone = 100.0;
    static constexpr unsigned int kPeriodFrames = 480;
    VoiceRig rig;
    ZEVO_DSP_DESCRIPTION description;
    DSPI* reverb = nullptr;
    SoundI* sound = nullptr;
};

TEST_F(ChannelReverbTest, VoiceSendsItsTailIntoTheSlotAtItsLevel)
{
    ChannelI* voice = rig.play(sound);
    ASSERT_NE(voice, nullptr);
    ChannelSoftware* real = (ChannelSoftware*)voice->mRealChannel;
    // The voice has only its fader, which applies the voice's gain: the send taps what enters it.
    ASSERT_EQ(voice->mDSPTail, voice->mDSPFader);
    ASSERT_EQ(real->mReverbSource, real->mWaveTable);
    ASSERT_NE(voice->mReverbConnection[0], nullptr);
    EXPECT_EQ(voice->mReverbConnection[1], nullptr); // slot without a unit
    EXPECT_EQ(reverbInputs(), 1);

    ASSERT_EQ(voice->setVolume(0.5f, false), ZEVO_OK);
    EXPECT_NEAR(capturedPeak(), 0.25f, 0.01f);

    struct Step
    {
        const char* name;
        float wet;
        float reverbOcclusion;
        float volume;
        float distanceGain; // of a fully 3D voice
        float peak;         // 0.5 x volume x wet x (1 - occlusion) x distance gain
    };
    const Step steps[] = {
        {"half wet", 0.5f, 0.0f, 0.5f, 1.0f, 0.125f},
        {"occluded", 0.5f, 0.5f, 0.5f, 1.0f, 0.0625f},
        {"louder", 1.0f, 0.5f, 1.0f, 1.0f, 0.25f},
        {"distant", 1.0f, 0.0f, 1.0f, 0.25f, 0.125f},
        {"muted send", 1.0f, 1.0f, 1.0f, 1.0f, 0.0f},
    };
    voice->m3DLevel = 1.0f;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        voice->mDistanceGain = step.distanceGain;
        voice->mUserOcclusion[1] = step.reverbOcclusion;
        ASSERT_EQ(voice->setReverbProperties(0, step.wet), ZEVO_OK);
        ASSERT_EQ(voice->setVolume(step.volume, false), ZEVO_OK);
        EXPECT_NEAR(capturedPeak(), step.peak, 0.01f);
    }
}

TEST_F(ChannelReverbTest, WetLevelZeroRemovesTheSendAndAnotherLevelMakesANewOne)
{
    ChannelI* voice = rig.play(sound);
    ASSERT_NE(voice, nullptr);
    ChannelSoftware* real = (ChannelSoftware*)voice->mRealChannel;
    ASSERT_EQ(voice->setVolume(1.0f, false), ZEVO_OK);
    EXPECT_GT(capturedPeak(), 0.4f);

    ASSERT_EQ(voice->setReverbProperties(0, 0.0f), ZEVO_OK);
    EXPECT_EQ(voice->mReverbConnection[0], nullptr);
    EXPECT_EQ(real->mReverbSource, nullptr);
    EXPECT_EQ(reverbInputs(), 0);
    EXPECT_EQ(capturedPeak(), 0.0f);
    // The dry path is untouched.
    std::vector<float> dry = rig.mix(1024);
    EXPECT_GT(std::fabs(dry[1000]), 0.1f);

    ASSERT_EQ(voice->setReverbProperties(0, 0.5f), ZEVO_OK);
    ASSERT_NE(voice->mReverbConnection[0], nullptr);
    EXPECT_NE(real->mReverbSource, nullptr);
    EXPECT_EQ(reverbInputs(), 1);
    EXPECT_NEAR(capturedPeak(), 0.25f, 0.01f);
}

TEST_F(ChannelReverbTest, RemovingOneSlotKeepsTheOthersRemovable)
{
    DSPI* second = nullptr;
    ASSERT_EQ(rig.s->createDSP(&description, &second), ZEVO_OK);
    ASSERT_EQ(rig.s->mMasterChannelGroup->mDSPTail->addInput(second, nullptr, 0, false, nullptr), ZEVO_OK);
    rig.s->mReverbGlobal[2].mDSP = second;
    ChannelI* voice = rig.play(sound);
    ASSERT_NE(voice, nullptr);
    ChannelSoftware* real = (ChannelSoftware*)voice->mRealChannel;
    ASSERT_NE(voice->mReverbConnection[2], nullptr);

    ASSERT_EQ(voice->setReverbProperties(0, 0.0f), ZEVO_OK);
    // Slot 2 still takes a send from the tail: stopping must be able to remove it.
    EXPECT_NE(real->mReverbSource, nullptr);
    ASSERT_EQ(voice->stopEx(0x5B), ZEVO_OK);
    rig.flush();
    int count = -1;
    ASSERT_EQ(second->getNumInputs(&count, false, true), ZEVO_OK);
    EXPECT_EQ(count, 0);
    rig.s->mReverbGlobal[2].mDSP = nullptr;
    EXPECT_EQ(second->release(), ZEVO_OK);
}

TEST_F(ChannelReverbTest, StopRemovesTheSends)
{
    ChannelI* voice = rig.play(sound);
    ASSERT_NE(voice, nullptr);
    ChannelSoftware* real = (ChannelSoftware*)voice->mRealChannel;
    ASSERT_EQ(reverbInputs(), 1);
    ASSERT_EQ(voice->stopEx(0x5B), ZEVO_OK);
    EXPECT_EQ(real->mReverbSource, nullptr);
    EXPECT_EQ(reverbInputs(), 0);
    EXPECT_EQ(capturedPeak(), 0.0f);

    // A new voice sends again.
    ChannelI* again = rig.play(sound);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(reverbInputs(), 1);
}

TEST_F(ChannelReverbTest, SoundGroupVolumeScalesTheDryPathAndTheSend)
{
    ChannelI* voice = rig.play(sound);
    ASSERT_NE(voice, nullptr);
    ASSERT_EQ(voice->setVolume(1.0f, false), ZEVO_OK);
    const float sendBefore = capturedPeak();
    std::vector<float> dryBefore = rig.mix(kPeriodFrames * 4);

    SoundGroupI* group = nullptr;
    ASSERT_EQ(rig.s->createSoundGroup("half", &group), ZEVO_OK);
    ASSERT_EQ(SoundGroupI::assignGroup(rig.s, sound, group), ZEVO_OK);
    group->mVolume = 0.5f;
    ASSERT_EQ(voice->setVolume(1.0f, false), ZEVO_OK);
    EXPECT_NEAR(capturedPeak(), sendBefore * 0.5f, 0.01f);
    std::vector<float> dryAfter = rig.mix(kPeriodFrames * 4);
    EXPECT_NEAR(amplitudeAt(dryAfter, 2, 0, kTone, rig.rate) / amplitudeAt(dryBefore, 2, 0, kTone, rig.rate), 0.5,
                0.01);
    ASSERT_EQ(group->release(), ZEVO_OK);
}

TEST_F(ChannelReverbTest, SlotsWithoutAUnitAndBadInstances)
{
    ChannelI* voice = rig.play(sound);
    ASSERT_NE(voice, nullptr);
    ASSERT_EQ(voice->setReverbProperties(1, 1.0f), ZEVO_OK);
    EXPECT_EQ(voice->mReverbConnection[1], nullptr);
    EXPECT_EQ(voice->setReverbProperties(4, 1.0f), ZEVO_ERR_REVERB_INSTANCE);
    ChannelSoftware* real = (ChannelSoftware*)voice->mRealChannel;
    EXPECT_EQ(real->connectReverb(nullptr, 0), ZEVO_ERR_INVALID_PARAM);
    // An existing send is not made twice.
    DSPConnectionI* first = voice->mReverbConnection[0];
    ASSERT_EQ(real->connectReverb(real->mReverbSource, 0), ZEVO_OK);
    EXPECT_EQ(voice->mReverbConnection[0], first);
    EXPECT_EQ(reverbInputs(), 1);
}

} // namespace
