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

// An engine of one real voice and a few more channels (every other channel plays virtually), mixing in its
// updates, and a tone file for its sounds.
template <typename Param> class OneRealVoice : public ::testing::TestWithParam<Param>
{
protected:
    static constexpr int kChannels = 4;

    void startEngine()
    {
        ASSERT_EQ(createSystem(&system), ZEVO_OK);
        ASSERT_EQ(system->setSoftwareFormat(kRate, ZEVO_SPEAKERMODE_STEREO, 0), ZEVO_OK);
        internal = internalOf(system);
        ASSERT_NE(internal, nullptr);
        internal->mNumSoftwareChannels = 1;
        ASSERT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
        ASSERT_EQ(system->init(kChannels, ZEVO_INIT_STREAM_FROM_UPDATE, nullptr), ZEVO_OK);
    }
    void releaseEngine()
    {
        if (system) {
            EXPECT_EQ(system->release(), ZEVO_OK);
        }
    }
    /// A mono tone of `frames` at `hz` in the file `name` of the test's folder.
    std::string toneFile(const char* name, unsigned int frames, double hz)
    {
        std::vector<float> tone(frames);
        for (size_t i = 0; i < tone.size(); i++)
            tone[i] = 0.25f * (float)sin(2.0 * M_PI * hz * (double)i / kRate);
        const std::string path = folder.file(name);
        EXPECT_TRUE(ZevoTest::writeMonoFloatWav(path, kRate, tone));
        return path;
    }
    /// Whether a channel plays on the voice.
    bool heldByAChannel(const ChannelReal* voice) const
    {
        for (int c = 0; c < internal->mNumChannels; c++)
            if (internal->mChannelPool[c].mRealChannel == voice)
                return true;
        return false;
    }

    ZevoTest::TempFolder folder;
    System* system = nullptr;
    SystemI* internal = nullptr;
};

class VoiceSwapRestore : public OneRealVoice<EndCase>
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startEngine());
        const std::string path = toneFile("tone.wav", kFrames, 330.0);
        ASSERT_EQ(system->createSound(path.c_str(), ZEVO_CREATESAMPLE | GetParam().loop, nullptr, &sound), ZEVO_OK);
    }
    void TearDown() override
    {
        if (sound) {
            EXPECT_EQ(sound->release(), ZEVO_OK);
        }
        releaseEngine();
    }
    ChannelI* internalChannel(Channel* channel)
    {
        ChannelI* found = nullptr;
        EXPECT_EQ(ChannelI::validate((uintptr_t)channel, &found, nullptr), ZEVO_OK);
        return found;
    }
    /// Virtual voices that no channel holds and that the pool would not hand out.
    int lostVirtualVoices()
    {
        ChannelPool* pool = internal->mEmulatedOutput->mChannelPool;
        int lost = 0;
        for (int i = 0; i < pool->mNumChannels; i++) {
            ChannelReal* voice = pool->mChannel[i];
            if (!heldByAChannel(voice) && (voice->loadFlags() & CHANNELREAL_FLAG_SAVED_STATE))
                lost++;
        }
        return lost;
    }

    static constexpr unsigned int kFrames = 4800;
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

// A demotion that finds no virtual voice free leaves the channel it would demote playing where it is: never in
// use, in its group, on a stopped voice that its sound's release or the engine's close frees under it.
enum class Release
{
    GroupThenSound,
    SoundThenGroup,
    EngineOnly // the engine's close with the sounds and the group still there
};

struct DemotionCase
{
    const char* name;
    bool stream; // the channel to demote plays a stream (its voice is the stream's channel)
    bool ownGroup; // it plays in a group of its own, else in the master group
    bool groupPaused;
    Release release;
};

void PrintTo(const DemotionCase& c, std::ostream* os) { *os << c.name; }

class VoiceDemotion : public OneRealVoice<DemotionCase>
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startEngine());
        const std::string path = toneFile("loop.wav", kFrames, 440.0);
        ASSERT_EQ(system->createSound(path.c_str(), ZEVO_CREATESAMPLE | ZEVO_LOOP_FORWARD, nullptr, &sample), ZEVO_OK);
        if (GetParam().stream) {
            ASSERT_EQ(system->createStream(path.c_str(), ZEVO_LOOP_FORWARD, nullptr, &stream), ZEVO_OK);
        }
    }
    void TearDown() override
    {
        if (stream) {
            EXPECT_EQ(stream->release(), ZEVO_OK);
        }
        if (group) {
            EXPECT_EQ(group->release(), ZEVO_OK);
        }
        if (sample) {
            EXPECT_EQ(sample->release(), ZEVO_OK);
        }
        releaseEngine();
    }
    /// Channels in use on a stopped voice: the engine never ends nor frees them, and their voice goes without them.
    int channelsOnStoppedVoices()
    {
        int count = 0;
        for (LinkedListNode* n = internal->mChannelUsedHead.getNext(); n != &internal->mChannelUsedHead;
             n = n->getNext()) {
            const ChannelI* c = static_cast<ChannelI*>((ChannelControlI*)n->getData());
            if (c->mRealChannel && (c->mRealChannel->loadFlags() & CHANNELREAL_FLAG_STOPPED))
                count++;
        }
        return count;
    }
    /// Marks every virtual voice no channel holds as the lost ones were left: holding a saved state, never handed
    /// out again. Returns them, to give them back.
    std::vector<ChannelReal*> loseFreeVirtualVoices()
    {
        std::vector<ChannelReal*> lost;
        ChannelPool* pool = internal->mEmulatedOutput->mChannelPool;
        for (int i = 0; i < pool->mNumChannels; i++) {
            ChannelReal* voice = pool->mChannel[i];
            if (!heldByAChannel(voice)) {
                voice->setFlagBits(CHANNELREAL_FLAG_SAVED_STATE);
                lost.push_back(voice);
            }
        }
        return lost;
    }
    bool isVirtual(Channel* channel)
    {
        bool virtualNow = false;
        EXPECT_EQ(channel->isVirtual(&virtualNow), ZEVO_OK);
        return virtualNow;
    }

    static constexpr unsigned int kFrames = 9600;
    Sound* sample = nullptr;
    Sound* stream = nullptr;
    ChannelGroup* group = nullptr;
};

TEST_P(VoiceDemotion, WithNoVirtualVoiceFreeTheChannelPlaysOnWhereItIs)
{
    const DemotionCase& c = GetParam();
    if (c.ownGroup) {
        ASSERT_EQ(system->createChannelGroup("bus", &group), ZEVO_OK);
    }
    // The channel to demote holds the one real voice; a more important one then plays virtually.
    Channel* quiet = nullptr;
    ASSERT_EQ(system->playSound(c.stream ? stream : sample, group, false, &quiet), ZEVO_OK);
    ASSERT_EQ(quiet->setPriority(200), ZEVO_OK);
    ASSERT_EQ(system->update(), ZEVO_OK);
    ASSERT_FALSE(isVirtual(quiet));
    Channel* important = nullptr;
    ASSERT_EQ(system->playSound(sample, nullptr, false, &important), ZEVO_OK);
    ASSERT_EQ(important->setPriority(0), ZEVO_OK);
    ASSERT_TRUE(isVirtual(important)) << "the one real voice is the quiet channel's";
    if (c.groupPaused) {
        ASSERT_EQ(group->setPaused(true), ZEVO_OK);
    }
    // Every update now wants the quiet channel's voice for the important one, and no virtual voice is free for it.
    const std::vector<ChannelReal*> lost = loseFreeVirtualVoices();
    ASSERT_FALSE(lost.empty());
    unsigned int importantAt = 0;
    ASSERT_EQ(important->getPosition(&importantAt, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    for (int u = 0; u < 4; u++) {
        SCOPED_TRACE("update " + std::to_string(u) + " with no virtual voice free");
        EXPECT_EQ(system->update(), ZEVO_OK);
        EXPECT_EQ(channelsOnStoppedVoices(), 0);
        EXPECT_FALSE(isVirtual(quiet));
        bool playing = false;
        EXPECT_EQ(quiet->isPlaying(&playing), ZEVO_OK);
        EXPECT_TRUE(playing);
    }
    // The important channel that found no voice keeps its time virtually.
    unsigned int importantNow = 0;
    ASSERT_EQ(important->getPosition(&importantNow, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_NE(importantNow, importantAt);
    // Virtual voices free again: the demotion happens.
    for (ChannelReal* voice : lost)
        voice->clearFlagBits(CHANNELREAL_FLAG_SAVED_STATE);
    for (int u = 0; u < 20 && isVirtual(important); u++)
        ASSERT_EQ(system->update(), ZEVO_OK);
    EXPECT_FALSE(isVirtual(important));
    EXPECT_TRUE(isVirtual(quiet));
    EXPECT_EQ(channelsOnStoppedVoices(), 0);

    switch (c.release) {
    case Release::GroupThenSound:
        if (group) {
            ASSERT_EQ(group->release(), ZEVO_OK);
            group = nullptr;
        }
        ASSERT_EQ(system->update(), ZEVO_OK);
        break;
    case Release::SoundThenGroup:
        if (stream) {
            ASSERT_EQ(stream->release(), ZEVO_OK);
            stream = nullptr;
        }
        ASSERT_EQ(system->update(), ZEVO_OK);
        break;
    case Release::EngineOnly:
        break;
    }
    EXPECT_EQ(channelsOnStoppedVoices(), 0);
}

const DemotionCase kDemotionCases[] = {
    { "SampleInTheMasterGroup", false, false, false, Release::EngineOnly },
    { "SampleInItsGroup", false, true, false, Release::GroupThenSound },
    { "StreamInTheMasterGroup", true, false, false, Release::SoundThenGroup },
    { "StreamInItsGroupReleasedFirst", true, true, false, Release::SoundThenGroup },
    { "StreamInItsPausedGroupReleasedFirst", true, true, true, Release::SoundThenGroup },
    { "StreamInItsGroupTheGroupFirst", true, true, false, Release::GroupThenSound },
    { "StreamInItsGroupAtTheEnginesClose", true, true, false, Release::EngineOnly },
};

INSTANTIATE_TEST_SUITE_P(Demotions, VoiceDemotion, ::testing::ValuesIn(kDemotionCases),
                         [](const ::testing::TestParamInfo<DemotionCase>& info) { return info.param.name; });

} // namespace
