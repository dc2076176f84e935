// A virtual voice that ran to the end of its sound gets a real voice, where its position is refused: the virtual
// voice it leaves must go back to its pool all the same. Left marked as holding a saved state, it would never be
// handed out again, and once every virtual voice is lost so, each demotion, and with it the update, fails.
#include "update_test_support.h"

#include "zevo.h"
#include "zevo_channel_real.h"
#include "zevo_channeli.h"
#include "zevo_channelpool.h"
#include "zevo_output.h"
#include "zevo_systemi.h"

#include <gtest/gtest.h>

#include <math.h>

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
        // Held where its virtual voice ran to the end (paused, so that it does not end there), it is the one
        // virtual candidate once the important channel lets its real voice go.
        ASSERT_EQ(quiet->setPaused(true), ZEVO_OK);
        voice->mRealChannel->mPosition = kFrames - 1 + (unsigned int)c.pastEnd;
        ASSERT_EQ(important->stop(), ZEVO_OK);
        for (int u = 0; u < 50 && isVirtual; u++) {
            ASSERT_EQ(system->update(), ZEVO_OK) << "update " << u;
            ASSERT_EQ(quiet->isVirtual(&isVirtual), ZEVO_OK);
        }
        ASSERT_FALSE(isVirtual) << "the paused channel never took the freed real voice";
        EXPECT_EQ(lostVirtualVoices(), 0);
        ASSERT_EQ(quiet->stop(), ZEVO_OK);
        ASSERT_EQ(system->update(), ZEVO_OK);
    }
}

const EndCase kEndCases[] = {
    { "OneShotAtItsLength", ZEVO_LOOP_DISABLED, 0, 1 },
    { "OneShotPastItsLength", ZEVO_LOOP_DISABLED, 0, 200 },
    { "FinishedLoopAtItsLength", ZEVO_LOOP_FORWARD, 0, 1 },
};

INSTANTIATE_TEST_SUITE_P(Ends, VoiceSwapRestore, ::testing::ValuesIn(kEndCases),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return info.param.name; });

} // namespace
