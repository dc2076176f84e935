// Sounds, units and voices let go of while a real-time mixer thread plays them: a release may free them, and a
// stopped voice may be handed out again, only once no block reads them any more.
#include "mixer_gate.h"
#include "zevo.h"
#include "zevo_channel_real.h"
#include "zevo_channeli.h"
#include "zevo_systemi.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

using namespace Zevo;
using namespace MixingTest;

namespace {

struct ReleaseCase
{
    const char* name;
    unsigned int frames;
    bool loop;
    // Released from the block in which the update finds the voice ended, else while the voice plays.
    bool afterEnd;
};

void PrintTo(const ReleaseCase& c, std::ostream* os) { *os << c.name; }

class SoundReleaseWhileMixing : public ::testing::TestWithParam<ReleaseCase>
{
};

// Each round holds the mixer in a block that plays the sound (or its just-ended voice) and releases the sound
// meanwhile, as a game does when an instrument is stopped or ends; the block then runs on.
TEST_P(SoundReleaseWhileMixing, TheMixerNeverReadsTheReleasedSampleAndKeepsGoing)
{
    const ReleaseCase& c = GetParam();
    const int kRounds = 25;
    // Errors and failed assertions of either thread, the mixer's included.
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    System* system = nullptr;
    ASSERT_EQ(createSystem(&system), ZEVO_OK);
    ASSERT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND), ZEVO_OK); // real time: its own mixer thread
    MixerGate gate((SystemI*)system);
    ReleaseAtEnd releaseAtEnd{system};
    ASSERT_EQ(system->init(16, 0, nullptr), ZEVO_OK);

    for (int round = 0; round < kRounds; round++) {
        SCOPED_TRACE(round);
        Sound* sound = makeSample(system, c.frames, c.loop);
        ASSERT_TRUE(sound);
        Channel* channel = nullptr;
        ASSERT_EQ(system->playSound(sound, nullptr, false, &channel), ZEVO_OK);
        if (!c.afterEnd) {
            // Into the graph with the next block, then played by the one held.
            ASSERT_TRUE(gate.waitForBlocks(gate.blocks() + 2));
            ASSERT_TRUE(gate.holdNextBlock());
            EXPECT_EQ(sound->release(), ZEVO_OK);
            gate.letGo();
            continue;
        }
        // The game's loop: an update per block; the one that finds the voice ended releases its sound.
        bool released = false;
        for (int block = 0; block < 50 && !released; block++) {
            ASSERT_TRUE(gate.holdNextBlock());
            ASSERT_EQ(system->update(), ZEVO_OK);
            bool playing = false;
            if (channel->isPlaying(&playing) != ZEVO_OK || !playing) {
                EXPECT_EQ(sound->release(), ZEVO_OK);
                released = true;
            }
            gate.letGo();
        }
        ASSERT_TRUE(released) << "the voice ends";
    }

    // The mixer goes on, and a sound played now is heard.
    ASSERT_TRUE(gate.waitForBlocks(gate.blocks() + 3));
    Sound* sound = makeSample(system, 48000, true);
    ASSERT_TRUE(sound);
    Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(sound, nullptr, false, &channel), ZEVO_OK);
    ASSERT_TRUE(gate.waitForBlocks(gate.blocks() + 3));
    ASSERT_EQ(system->update(), ZEVO_OK);
    expectHeard(channel);
    EXPECT_EQ(sound->release(), ZEVO_OK);
    EXPECT_EQ(system->release(), ZEVO_OK);
    system = nullptr;
    for (const ZevoTest::LogLine& line : log.lines())
        ADD_FAILURE() << line.function << ": " << line.message;
}

INSTANTIATE_TEST_SUITE_P(Samples, SoundReleaseWhileMixing,
                         ::testing::Values(ReleaseCase{"PlayingLoop", 48000, true, false},
                                           ReleaseCase{"JustEnded", 300, false, true}),
                         [](const ::testing::TestParamInfo<ReleaseCase>& info) { return std::string(info.param.name); });

// A unit played by a voice, stopped and released in the update before a block together with a played sound
// (whose release applies the queued graph edits at once): the update frees the unit, and the block that follows
// builds its job list anew without reaching into the one that still named the unit.
TEST(UnitReleaseWhileMixing, AUnitFreedBetweenBlocksIsNotTouchedByTheNextOne)
{
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    System* system = nullptr;
    ASSERT_EQ(createSystem(&system), ZEVO_OK);
    ASSERT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND), ZEVO_OK);
    MixerGate gate((SystemI*)system);
    ReleaseAtEnd releaseAtEnd{system};
    ASSERT_EQ(system->init(16, 0, nullptr), ZEVO_OK);
    for (int round = 0; round < 10; round++) {
        SCOPED_TRACE(round);
        DSP* unit = nullptr;
        ASSERT_EQ(system->createDSPByType(ZEVO_DSP_TYPE_OSCILLATOR, &unit), ZEVO_OK);
        Channel* voice = nullptr;
        ASSERT_EQ(system->playDSP(unit, nullptr, false, &voice), ZEVO_OK);
        Sound* sound = makeSample(system, 48000, true);
        ASSERT_TRUE(sound);
        ASSERT_EQ(system->playSound(sound, nullptr, false, nullptr), ZEVO_OK);
        // Both in the graph and in the job list of the blocks mixed meanwhile.
        ASSERT_TRUE(gate.waitForBlocks(gate.blocks() + 2));
        ASSERT_TRUE(gate.holdNextBlock(kPreMix));
        EXPECT_EQ(voice->stop(), ZEVO_OK);
        EXPECT_EQ(unit->release(), ZEVO_OK);
        EXPECT_EQ(sound->release(), ZEVO_OK);
        EXPECT_EQ(system->update(), ZEVO_OK);
        gate.letGo();
    }
    ASSERT_TRUE(gate.waitForBlocks(gate.blocks() + 3));
    EXPECT_EQ(system->release(), ZEVO_OK);
    system = nullptr;
    for (const ZevoTest::LogLine& line : log.lines())
        ADD_FAILURE() << line.function << ": " << line.message;
}

// A voice stopped just after a block took the queued graph edits: that block still plays the voice's units, so
// the voice is not free for another sound before a later block has taken the stop's edits.
TEST(VoiceStopWhileMixing, AVoiceStoppedAfterABlockTookTheQueueStaysBusyWhileThatBlockPlaysIt)
{
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    System* system = nullptr;
    ASSERT_EQ(createSystem(&system), ZEVO_OK);
    ASSERT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND), ZEVO_OK);
    MixerGate gate((SystemI*)system);
    ReleaseAtEnd releaseAtEnd{system};
    ASSERT_EQ(system->init(16, 0, nullptr), ZEVO_OK);
    ASSERT_EQ(addMixStageHook(system, &gate), ZEVO_OK);
    Sound* sound = makeSample(system, 48000, true);
    ASSERT_TRUE(sound);
    for (int round = 0; round < 10; round++) {
        SCOPED_TRACE(round);
        Channel* channel = nullptr;
        ASSERT_EQ(system->playSound(sound, nullptr, false, &channel), ZEVO_OK);
        ChannelI* played = nullptr;
        ASSERT_EQ(ChannelI::validate((uintptr_t)channel, &played, nullptr), ZEVO_OK);
        ChannelReal* voice = played->mRealChannel;
        ASSERT_TRUE(voice);
        ASSERT_TRUE(gate.waitForBlocks(gate.blocks() + 2));
        ASSERT_TRUE(gate.holdNextBlock(kQueueTaken, kTimeout));
        EXPECT_EQ(channel->stop(), ZEVO_OK);
        ASSERT_TRUE(gate.letGoUntil(kMidMix, kTimeout));
        // The block's job list is made, its tick has moved on and it is about to play the stopped voice.
        bool busy = false;
        EXPECT_EQ(voice->isPlaying(&busy), ZEVO_OK);
        EXPECT_TRUE(busy) << "the voice is still played by this block";
        gate.letGo();
        // Free once the next block has taken the stop's edits.
        ASSERT_TRUE(gate.waitForBlocks(gate.blocks() + 2));
        EXPECT_EQ(voice->isPlaying(&busy), ZEVO_OK);
        EXPECT_FALSE(busy);
    }
    EXPECT_EQ(sound->release(), ZEVO_OK);
    EXPECT_EQ(system->release(), ZEVO_OK);
    system = nullptr;
    gStageGate = nullptr;
    for (const ZevoTest::LogLine& line : log.lines())
        ADD_FAILURE() << line.function << ": " << line.message;
}

} // namespace
