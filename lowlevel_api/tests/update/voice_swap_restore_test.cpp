// A virtual voice that ran to the end of its sound gets a real voice, where its position is refused: the virtual
// voice it leaves must go back to its pool all the same. Left marked as holding a saved state, it would never be
// handed out again, and once every virtual voice is lost so, each demotion, and with it the update, fails. The
// channel itself keeps the pause the game gave it and ends at its last frame: neither a paused channel that plays
// for ever (its event never ends) nor its sound played again from the start.
#include "update_test_support.h"

#include "zevo.h"
#include "zevo_channel_real.h"
#include "zevo_channeli.h"
#include "zevo_channelpool.h"
#include "zevo_output.h"
#include "zevo_systemi.h"

#include <gtest/gtest.h>

#include <math.h>

#include <chrono>

#include <string>
#include <vector>

using namespace Zevo;
using namespace UpdateTest;

namespace {

struct EndCase
{
    const char* name;
    unsigned int loop; // the sound's loop mode
    int loopCount; // the channel's loop count (a loop that is done plays on to the end)
    int pastEnd; // frames the virtual voice stands past the last frame (1: at the length itself)
    bool held; // paused by the game while it waits (it cannot end there) or playing on
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class VoiceSwapRestore : public ::testing::TestWithParam<EndCase>
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(createSystem(&system), ZEVO_OK);
        ASSERT_EQ(system->setSoftwareFormat(kRate, ZEVO_SPEAKERMODE_STEREO, 0), ZEVO_OK);
        internal = internalOf(system);
        ASSERT_NE(internal, nullptr);
        // One real voice and a few more channels: every other channel plays virtually.
        internal->mNumSoftwareChannels = 1;
        ASSERT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
        ASSERT_EQ(system->init(kChannels, ZEVO_INIT_STREAM_FROM_UPDATE, nullptr), ZEVO_OK);
        std::vector<float> tone(kFrames);
        for (size_t i = 0; i < tone.size(); i++)
            tone[i] = 0.25f * (float)sin(2.0 * M_PI * 330.0 * (double)i / kRate);
        const std::string path = folder.file("tone.wav");
        ASSERT_TRUE(ZevoTest::writeMonoFloatWav(path, kRate, tone));
        ASSERT_EQ(system->createSound(path.c_str(), ZEVO_CREATESAMPLE | GetParam().loop, nullptr, &sound), ZEVO_OK);
    }
    void TearDown() override
    {
        if (sound) {
            EXPECT_EQ(sound->release(), ZEVO_OK);
        }
        if (system) {
            EXPECT_EQ(system->release(), ZEVO_OK);
        }
    }
    ChannelI* internalChannel(Channel* channel)
    {
        ChannelI* found = nullptr;
        EXPECT_EQ(ChannelI::validate((uint32_t)(uintptr_t)channel, &found, nullptr), ZEVO_OK);
        return found;
    }
    /// Virtual voices that no channel holds and that the pool would not hand out.
    int lostVirtualVoices()
    {
        ChannelPool* pool = internal->mEmulatedOutput->mChannelPool;
        int lost = 0;
        for (int i = 0; i < pool->mNumChannels; i++) {
            ChannelReal* voice = pool->mChannel[i];
            bool held = false;
            for (int c = 0; c < internal->mNumChannels; c++)
                held = held || internal->mChannelPool[c].mRealChannel == voice;
            if (!held && (voice->loadFlags() & CHANNELREAL_FLAG_SAVED_STATE))
                lost++;
        }
        return lost;
    }

    static constexpr int kChannels = 4;
    static constexpr unsigned int kFrames = 4800;
    ZevoTest::TempFolder folder;
    System* system = nullptr;
    SystemI* internal = nullptr;
    Sound* sound = nullptr;
};

TEST_P(VoiceSwapRestore, TheVirtualVoiceLeftGoesBackToItsPool)
{
    const EndCase& c = GetParam();
    // More rounds than virtual voices: a voice lost in each would leave none for the last demotions.
    for (int round = 0; round < kChannels * 2; round++) {
        SCOPED_TRACE("round " + std::to_string(round));
        Channel* important = nullptr;
        ASSERT_EQ(system->playSound(sound, nullptr, false, &important), ZEVO_OK);
        ASSERT_EQ(important->setPriority(0), ZEVO_OK);
        Channel* quiet = nullptr;
        ASSERT_EQ(system->playSound(sound, nullptr, false, &quiet), ZEVO_OK);
        ASSERT_EQ(quiet->setPriority(200), ZEVO_OK);
        ASSERT_EQ(quiet->setLoopCount(c.loopCount), ZEVO_OK);
        ASSERT_EQ(system->update(), ZEVO_OK);
        ChannelI* voice = internalChannel(quiet);
        ASSERT_NE(voice, nullptr);
        bool isVirtual = false;
        ASSERT_EQ(quiet->isVirtual(&isVirtual), ZEVO_OK);
        ASSERT_TRUE(isVirtual) << "the one real voice is the important channel's";
        // Where its virtual voice ran to the end, it is the one virtual candidate once the important channel lets
        // its real voice go. Held there by a pause, it cannot end first.
        if (c.held) {
            ASSERT_EQ(quiet->setPaused(true), ZEVO_OK);
        }
        voice->mRealChannel->mPosition = kFrames - 1 + (unsigned int)c.pastEnd;
        ASSERT_EQ(important->stop(), ZEVO_OK);
        bool playing = true;
        for (int u = 0; u < 50 && isVirtual && playing; u++) {
            ASSERT_EQ(system->update(), ZEVO_OK) << "update " << u;
            const ZEVO_RESULT asked = quiet->isPlaying(&playing);
            if (asked != ZEVO_OK) {
                playing = false;
            } else {
                ASSERT_EQ(quiet->isVirtual(&isVirtual), ZEVO_OK);
            }
        }
        if (c.held) {
            ASSERT_FALSE(isVirtual) << "the paused channel never took the freed real voice";
        }
        EXPECT_EQ(lostVirtualVoices(), 0);
        if (playing) {
            bool paused = !c.held;
            ASSERT_EQ(quiet->getPaused(&paused), ZEVO_OK);
            EXPECT_EQ(paused, c.held) << "the swap changed the channel's pause";
            unsigned int position = 0;
            ASSERT_EQ(quiet->getPosition(&position, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
            EXPECT_GE(position, kFrames - 1) << "the sound starts again on its new voice";
            ASSERT_EQ(quiet->setPaused(false), ZEVO_OK);
        }
        // Each update mixes a block of the non-real-time output: the last frame is behind it within a few.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (playing && std::chrono::steady_clock::now() < deadline) {
            ASSERT_EQ(system->update(), ZEVO_OK);
            if (quiet->isPlaying(&playing) != ZEVO_OK)
                playing = false;
        }
        EXPECT_FALSE(playing) << "the channel plays on past the end of its sound";
        if (playing) {
            ASSERT_EQ(quiet->stop(), ZEVO_OK);
        }
        ASSERT_EQ(system->update(), ZEVO_OK);
    }
}

const EndCase kEndCases[] = {
    { "OneShotAtItsLength", ZEVO_LOOP_DISABLED, 0, 1, true },
    { "OneShotPastItsLength", ZEVO_LOOP_DISABLED, 0, 200, true },
    { "FinishedLoopAtItsLength", ZEVO_LOOP_FORWARD, 0, 1, true },
    { "PlayingOneShotAtItsLength", ZEVO_LOOP_DISABLED, 0, 1, false },
    { "PlayingOneShotPastItsLength", ZEVO_LOOP_DISABLED, 0, 200, false },
    { "PlayingFinishedLoopPastItsLength", ZEVO_LOOP_FORWARD, 0, 50, false },
};

INSTANTIATE_TEST_SUITE_P(Ends, VoiceSwapRestore, ::testing::ValuesIn(kEndCases),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return info.param.name; });

} // namespace
