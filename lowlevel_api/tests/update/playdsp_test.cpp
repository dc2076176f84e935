// Units played as voices: what the unit produces reaches the mix, a unit feeds one voice at a time, and bad
// arguments are refused.
#include "update_test_support.h"

#include "zevo.h"

#include <gtest/gtest.h>

using namespace Zevo;
using namespace UpdateTest;

namespace {

// Every frame of block `block` equals (left, right).
void expectBlock(const std::vector<float>& samples, unsigned int block, float left, float right)
{
    // Indexing a vector checks no bounds, so the length is tested first. Block 3, for example,
    // needs 4 * kBlock frames of two samples; a longer file is fine.
    ASSERT_GE(samples.size(), (size_t)(block + 1) * kBlock * 2) << "block " << block << " was not written";
    for (unsigned int f = block * kBlock; f < (block + 1) * kBlock; f++) {
        // Samples are interleaved: frame f has its left value at f * 2 and its right one just
        // after. ASSERT stops at the first wrong frame instead of reporting each one in the block.
        ASSERT_NEAR(samples[f * 2], left, 1e-4f) << "frame " << f;
        ASSERT_NEAR(samples[f * 2 + 1], right, 1e-4f) << "frame " << f;
    }
}

// A stopped channel lost its handle (or, when it was stolen, was reused) or reports that it no longer plays.
void expectStopped(Channel* channel)
{
    // Starting from true, a call that returns ZEVO_OK without writing the value does not pass as
    // stopped.
    bool playing = true;
    const ZEVO_RESULT result = channel->isPlaying(&playing);
    EXPECT_TRUE(result == ZEVO_ERR_INVALID_HANDLE || result == ZEVO_ERR_CHANNEL_REUSED
                || (result == ZEVO_OK && !playing))
        << "result " << result;
}

TEST(PlayDSP, TheUnitsOutputIsMixed)
{
    TempFolder folder;
    const std::string mix = folder.file("mix.wav");
    {
        // The inner scope ends the engine before the mix is read back from disk.
        WavEngine engine(mix, 8);
        ASSERT_EQ(engine.initResult, ZEVO_OK);
        ZEVO_DSP_DESCRIPTION description = constantDescription(0, 0.25f, -0.5f);
        DSP* unit = nullptr;
        ASSERT_EQ(engine.system->createDSP(&description, &unit), ZEVO_OK);
        Channel* channel = nullptr;
        ASSERT_EQ(engine.system->playDSP(unit, nullptr, false, &channel), ZEVO_OK);
        ASSERT_NE(channel, nullptr);
        DSP* current = nullptr;
        ASSERT_EQ(channel->getCurrentDSP(&current), ZEVO_OK);
        EXPECT_EQ(current, unit);
        ChannelGroup* group = nullptr;
        ChannelGroup* master = nullptr;
        ASSERT_EQ(channel->getChannelGroup(&group), ZEVO_OK);
        ASSERT_EQ(engine.system->getMasterChannelGroup(&master), ZEVO_OK);
        EXPECT_EQ(group, master) << "a null group means the master group";

        for (int i = 0; i < 4; i++)
            ASSERT_EQ(engine.system->update(), ZEVO_OK);
        // Starts as false, so the value has to come from the call.
        bool playing = false;
        ASSERT_EQ(channel->isPlaying(&playing), ZEVO_OK);
        EXPECT_TRUE(playing) << "a unit has no end: its voice keeps playing";

        // The voice is stopped first, so the unit is released while nothing plays it. The opposite
        // order has a test of its own below.
        ASSERT_EQ(channel->stop(), ZEVO_OK);
        ASSERT_EQ(unit->release(), ZEVO_OK);
        ASSERT_EQ(engine.release(), ZEVO_OK);
    }
    const std::vector<float> samples = readFloatData(mix);
    // Four updates write blocks 0 to 3. Block 0 is left out because a voice is first heard in the
    // block after its start.
    for (unsigned int block = 1; block < 4; block++)
        ASSERT_NO_FATAL_FAILURE(expectBlock(samples, block, 0.25f, -0.5f));
}

TEST(PlayDSP, PlayingTheSameUnitAgainStopsItsFirstVoice)
{
    TempFolder folder;
    const std::string mix = folder.file("mix.wav");
    {
        WavEngine engine(mix, 8);
        ASSERT_EQ(engine.initResult, ZEVO_OK);
        ZEVO_DSP_DESCRIPTION description = constantDescription(0, 0.25f, -0.5f);
        DSP* unit = nullptr;
        ASSERT_EQ(engine.system->createDSP(&description, &unit), ZEVO_OK);
        Channel* first = nullptr;
        ASSERT_EQ(engine.system->playDSP(unit, nullptr, false, &first), ZEVO_OK);
        // This update lets the first voice start before the unit is played again.
        ASSERT_EQ(engine.system->update(), ZEVO_OK);
        Channel* second = nullptr;
        ASSERT_EQ(engine.system->playDSP(unit, nullptr, false, &second), ZEVO_OK);
        ASSERT_NE(second, nullptr);
        EXPECT_NE(first, second);
        // No update lies between the second play and this check: the first voice has to be stopped
        // by the time playDSP returns.
        expectStopped(first);
        bool playing = false;
        ASSERT_EQ(second->isPlaying(&playing), ZEVO_OK);
        EXPECT_TRUE(playing);
        for (int i = 0; i < 3; i++)
            ASSERT_EQ(engine.system->update(), ZEVO_OK);
        ASSERT_EQ(second->stop(), ZEVO_OK);
        ASSERT_EQ(unit->release(), ZEVO_OK);
        ASSERT_EQ(engine.release(), ZEVO_OK);
    }
    // One voice, not two: the mix never doubles the unit's level.
    const std::vector<float> samples = readFloatData(mix);
    // The second play comes after block 0, so the checks begin at block 2, past the change from
    // one voice to the other. Two voices together would read 0.5 and -1.0 here.
    for (unsigned int block = 2; block < 4; block++)
        ASSERT_NO_FATAL_FAILURE(expectBlock(samples, block, 0.25f, -0.5f));
}

TEST(PlayDSP, ReleasingAPlayingUnitStopsItsVoice)
{
    TempFolder folder;
    const std::string mix = folder.file("mix.wav");
    {
        WavEngine engine(mix, 8);
        ASSERT_EQ(engine.initResult, ZEVO_OK);
        ZEVO_DSP_DESCRIPTION description = constantDescription(0, 0.25f, -0.5f);
        DSP* unit = nullptr;
        ASSERT_EQ(engine.system->createDSP(&description, &unit), ZEVO_OK);
        Channel* channel = nullptr;
        ASSERT_EQ(engine.system->playDSP(unit, nullptr, false, &channel), ZEVO_OK);
        // These write blocks 0 and 1, and the unit is heard in block 1.
        for (int i = 0; i < 2; i++)
            ASSERT_EQ(engine.system->update(), ZEVO_OK);
        // The unit is released with its voice still playing, and the check that follows expects
        // the voice stopped before any further update.
        ASSERT_EQ(unit->release(), ZEVO_OK);
        expectStopped(channel);
        // The unit is freed by the next update; the mix goes on without it.
        for (int i = 0; i < 3; i++)
            ASSERT_EQ(engine.system->update(), ZEVO_OK);
        ChannelGroup* master = nullptr;
        // Starts at -1, so the expected 0 can only come from the call.
        int playing = -1;
        ASSERT_EQ(engine.system->getMasterChannelGroup(&master), ZEVO_OK);
        ASSERT_EQ(master->getNumChannels(&playing), ZEVO_OK);
        EXPECT_EQ(playing, 0);
        ASSERT_EQ(engine.release(), ZEVO_OK);
    }
    const std::vector<float> samples = readFloatData(mix);
    ASSERT_NO_FATAL_FAILURE(expectBlock(samples, 1, 0.25f, -0.5f));
    // The release falls between blocks 1 and 2. Block 2, where the sound gives way to silence, is
    // not checked; blocks 3 and 4 must be fully silent.
    ASSERT_NO_FATAL_FAILURE(expectBlock(samples, 3, 0.0f, 0.0f));
    ASSERT_NO_FATAL_FAILURE(expectBlock(samples, 4, 0.0f, 0.0f));
}

TEST(PlayDSP, TwoUnitsPlayTogetherAndWithoutAFreeChannelTheLeastImportantIsStolen)
{
    TempFolder folder;
    const std::string mix = folder.file("mix.wav");
    // Two channels for three units, so the third play finds none free.
    WavEngine engine(mix, 2);
    ASSERT_EQ(engine.initResult, ZEVO_OK);
    DSP* units[3] = {};
    Channel* channels[3] = {};
    for (int i = 0; i < 3; i++) {
        ZEVO_DSP_DESCRIPTION description = constantDescription(i, 0.1f, 0.1f);
        ASSERT_EQ(engine.system->createDSP(&description, &units[i]), ZEVO_OK);
    }
    ASSERT_EQ(engine.system->playDSP(units[0], nullptr, false, &channels[0]), ZEVO_OK);
    ASSERT_EQ(engine.system->playDSP(units[1], nullptr, false, &channels[1]), ZEVO_OK);
    // A lower number means more important. The first channel keeps the priority it started with,
    // which makes it the one to give way.
    ASSERT_EQ(channels[1]->setPriority(0), ZEVO_OK); // the second is the more important one
    ASSERT_EQ(engine.system->update(), ZEVO_OK);
    // With both channels taken, the play still succeeds, at the cost of the first one.
    ASSERT_EQ(engine.system->playDSP(units[2], nullptr, false, &channels[2]), ZEVO_OK);
    expectStopped(channels[0]);
    // Checking the current unit as well as the playing state shows that each remaining channel
    // still carries its own unit and that the new play went to neither of the wrong ones.
    for (int i = 1; i < 3; i++) {
        bool playing = false;
        ASSERT_EQ(channels[i]->isPlaying(&playing), ZEVO_OK) << "channel " << i;
        EXPECT_TRUE(playing) << "channel " << i;
        DSP* current = nullptr;
        ASSERT_EQ(channels[i]->getCurrentDSP(&current), ZEVO_OK);
        EXPECT_EQ(current, units[i]);
    }
    for (int i = 1; i < 3; i++)
        ASSERT_EQ(channels[i]->stop(), ZEVO_OK);
    // This includes the unit whose channel was stolen: losing its voice does not release a unit,
    // so the test still has to.
    for (DSP* unit : units)
        ASSERT_EQ(unit->release(), ZEVO_OK);
}

TEST(PlayDSP, RefusesWhatCannotBePlayed)
{
    TempFolder folder;
    WavEngine engine(folder.file("mix.wav"), 4);
    ASSERT_EQ(engine.initResult, ZEVO_OK);
    ZEVO_DSP_DESCRIPTION description = constantDescription(0, 0.25f, -0.5f);
    DSP* released = nullptr;
    ASSERT_EQ(engine.system->createDSP(&description, &released), ZEVO_OK);
    // The pointer is kept and passed to playDSP below, which has to refuse it as an invalid
    // handle.
    ASSERT_EQ(released->release(), ZEVO_OK);
    ChannelGroup* master = nullptr;
    ASSERT_EQ(engine.system->getMasterChannelGroup(&master), ZEVO_OK);
    DSP* masterHead = nullptr;
    // Index 0 is the head of the group's chain, the unit the last case tries to play.
    ASSERT_EQ(master->getDSP(0, &masterHead), ZEVO_OK);

    struct Case
    {
        const char* what;
        DSP* unit;
        ZEVO_RESULT expected;
    };
    const Case cases[] = {
        { "no unit", nullptr, ZEVO_ERR_INVALID_PARAM },
        { "a released unit", released, ZEVO_ERR_INVALID_HANDLE },
        // Playing the master's own head would feed the mix into itself.
        { "the master group's head", masterHead, ZEVO_ERR_DSP_CONNECTION },
    };
    for (const Case& c : cases) {
        // A non-null marker that is never dereferenced; it shows that a refused call really writes
        // null instead of leaving the argument alone.
        Channel* channel = (Channel*)(uintptr_t)0x1;
        EXPECT_EQ(engine.system->playDSP(c.unit, nullptr, false, &channel), c.expected) << c.what;
        EXPECT_EQ(channel, nullptr) << c.what << ": the out value is cleared";
    }
    // A refused play leaves no channel behind: all four channels can still be taken.
    DSP* units[4] = {};
    // Each unit gets its own slot and a level of zero, since only the number of voices matters
    // here.
    for (int i = 0; i < 4; i++) {
        ZEVO_DSP_DESCRIPTION d = constantDescription(i, 0.0f, 0.0f);
        ASSERT_EQ(engine.system->createDSP(&d, &units[i]), ZEVO_OK);
        // The channel argument may be null when the caller has no use for the handle.
        ASSERT_EQ(engine.system->playDSP(units[i], nullptr, false, nullptr), ZEVO_OK) << "unit " << i;
    }
    int playing = 0;
    ASSERT_EQ(master->getNumChannels(&playing), ZEVO_OK);
    // Successful plays alone would not prove the point, since a full engine steals a channel
    // instead of refusing. Had a refused play kept one of the four, a later play would have pushed
    // another out and the count would fall short.
    EXPECT_EQ(playing, 4);
    // The units are still playing here; releasing each one also stops its voice.
    for (DSP* unit : units)
        ASSERT_EQ(unit->release(), ZEVO_OK);
}

} // namespace
