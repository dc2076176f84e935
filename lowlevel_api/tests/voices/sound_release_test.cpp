// Sounds and units released while a real-time mixer thread plays them: the release may free them only once no
// block reads them any more, whether their voice still plays or has just ended.
#include "zevo.h"
#include "zevo_systemi.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <ostream>
#include <string>

using namespace Zevo;

namespace {

const uint32_t kPreMix = 0x20;  // before the block takes the graph
const uint32_t kMidMix = 0x100; // the block's graph is taken and its job list made; nothing of it played yet
const uint32_t kPostMix = 0x40;
// How long a held block waits for the test thread: ample for a release that does not wait for the block to
// return, and what each release that does wait costs.
const std::chrono::milliseconds kHold(20);
const std::chrono::seconds kTimeout(10);

// Holds the mixer thread at a step of a block until the test thread lets it go (or kHold has passed), and
// counts the blocks mixed.
class MixerGate
{
public:
    /// Call before init: the callback is in place before the mixer thread runs.
    explicit MixerGate(SystemI* system)
    {
        system->mCallback = callback;
        system->mCallbackMask |= kPreMix | kMidMix | kPostMix;
        system->mCallbackUserData = this;
    }

    /// Waits until the mixer is held at `step` of its next block (once it has left the step held before).
    bool holdNextBlock(uint32_t step = kMidMix)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        if (!mChanged.wait_for(lock, kTimeout, [&] { return !mHeld; }))
            return false;
        mArmed = step;
        mGo = false;
        return mChanged.wait_for(lock, kTimeout, [&] { return mHeld; });
    }

    void letGo()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mGo = true;
        mChanged.notify_all();
    }

    int blocks() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mBlocks;
    }

    bool waitForBlocks(int count)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        return mChanged.wait_for(lock, kTimeout, [&] { return mBlocks >= count; });
    }

private:
    static ZEVO_RESULT callback(ZEVO_SYSTEM*, uint32_t type, void*, void*, void* user)
    {
        MixerGate* gate = (MixerGate*)user;
        std::unique_lock<std::mutex> lock(gate->mMutex);
        if (type == gate->mArmed) {
            gate->mArmed = 0;
            gate->mHeld = true;
            gate->mChanged.notify_all();
            gate->mChanged.wait_for(lock, kHold, [&] { return gate->mGo; });
            gate->mHeld = false;
            gate->mChanged.notify_all();
        } else if (type == kPostMix) {
            gate->mBlocks++;
            gate->mChanged.notify_all();
        }
        return ZEVO_OK;
    }

    mutable std::mutex mMutex;
    std::condition_variable mChanged;
    uint32_t mArmed = 0;
    bool mHeld = false;
    bool mGo = false;
    int mBlocks = 0;
};

ZEVO_RESULT fillRamp(ZEVO_SOUND*, void* data, unsigned int bytes)
{
    int16_t* samples = (int16_t*)data;
    for (unsigned int i = 0; i < bytes / 2; i++)
        samples[i] = (int16_t)((i % 200) * 100 - 10000);
    return ZEVO_OK;
}

Sound* makeSample(System* system, unsigned int frames, bool loop)
{
    ZEVO_CREATESOUNDEXINFO exinfo;
    memset(&exinfo, 0, sizeof(exinfo));
    exinfo.cbsize = (int)sizeof(exinfo);
    exinfo.format = ZEVO_SOUND_FORMAT_PCM16;
    exinfo.numchannels = 2;
    exinfo.defaultfrequency = 44100; // resampled to the mixer's rate
    exinfo.length = frames * 4;
    exinfo.pcmreadcallback = fillRamp;
    Sound* sound = nullptr;
    const unsigned int mode = ZEVO_OPENUSER | ZEVO_CREATESAMPLE | (loop ? ZEVO_LOOP_FORWARD : 0u);
    EXPECT_EQ(system->createSound(nullptr, mode, &exinfo, &sound), ZEVO_OK);
    return sound;
}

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
    bool playing = false;
    EXPECT_EQ(channel->isPlaying(&playing), ZEVO_OK);
    EXPECT_TRUE(playing);
    unsigned int position = 0;
    EXPECT_EQ(channel->getPosition(&position, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_GT(position, 0u);
    EXPECT_EQ(sound->release(), ZEVO_OK);
    EXPECT_EQ(system->release(), ZEVO_OK);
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
    for (const ZevoTest::LogLine& line : log.lines())
        ADD_FAILURE() << line.function << ": " << line.message;
}

} // namespace
