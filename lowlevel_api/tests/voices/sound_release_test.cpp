// Sounds, units and voices let go of while a real-time mixer thread plays them: a release may free them, and a
// stopped voice may be handed out again, only once no block reads them any more.
#include "zevo.h"
#include "zevo_channel_real.h"
#include "zevo_channeli.h"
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
const uint32_t kQueueTaken = 0x10000; // not a callback type: the block has just taken the queued graph edits
// How long a held block waits for the test thread by default: ample for a release that does not wait for the
// block to return, and what each release that does wait costs.
const std::chrono::milliseconds kHold(20);
const std::chrono::seconds kTimeout(10);

// Holds the mixer thread at a step of a block until the test thread lets it go (or the hold has passed), and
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
    bool holdNextBlock(uint32_t step = kMidMix, std::chrono::milliseconds hold = kHold)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        if (!mChanged.wait_for(lock, kTimeout, [&] { return !mHeld; }))
            return false;
        mGo = false;
        return armAndWait(lock, step, hold);
    }

    void letGo()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mGo = true;
        mChanged.notify_all();
    }

    /// Lets the held step go on and waits until the mixer is held at the next `step`.
    bool letGoUntil(uint32_t step, std::chrono::milliseconds hold = kHold)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mGo = true;
        mChanged.notify_all();
        return armAndWait(lock, step, hold);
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

    /// A step of the mixer thread.
    void reached(uint32_t step)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        if (step == mArmed) {
            mArmed = 0;
            mHeld = true;
            mHolds++;
            mChanged.notify_all();
            mChanged.wait_for(lock, mHoldFor, [&] { return mGo; });
            mGo = false;
            mHeld = false;
            mChanged.notify_all();
        } else if (step == kPostMix) {
            mBlocks++;
            mChanged.notify_all();
        }
    }

private:
    bool armAndWait(std::unique_lock<std::mutex>& lock, uint32_t step, std::chrono::milliseconds hold)
    {
        const int holds = mHolds;
        mArmed = step;
        mHoldFor = hold;
        return mChanged.wait_for(lock, kTimeout, [&] { return mHolds > holds; });
    }

    static ZEVO_RESULT callback(ZEVO_SYSTEM*, uint32_t type, void*, void*, void* user)
    {
        ((MixerGate*)user)->reached(type);
        return ZEVO_OK;
    }

    mutable std::mutex mMutex;
    std::condition_variable mChanged;
    uint32_t mArmed = 0;
    std::chrono::milliseconds mHoldFor = kHold;
    bool mHeld = false;
    bool mGo = false;
    int mHolds = 0;
    int mBlocks = 0;
};

// Releases the engine when a test ends early, before its gate goes: the mixer thread runs until then.
struct ReleaseAtEnd
{
    System*& system;
    ~ReleaseAtEnd()
    {
        if (system)
            system->release();
    }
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
    bool playing = false;
    EXPECT_EQ(channel->isPlaying(&playing), ZEVO_OK);
    EXPECT_TRUE(playing);
    unsigned int position = 0;
    EXPECT_EQ(channel->getPosition(&position, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_GT(position, 0u);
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

MixerGate* gQueueGate = nullptr;

ZEVO_RESULT queueTakenHook(ZEVO_DSP_STATE*, int stage)
{
    // Stage 0 runs once the block has taken the queued edits, before it makes its job list.
    if (stage == 0 && gQueueGate)
        gQueueGate->reached(kQueueTaken);
    return ZEVO_OK;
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
    ZEVO_DSP_DESCRIPTION hook;
    memset(&hook, 0, sizeof(hook));
    hook.sdkversion = ZEVO_PLUGIN_SDK_VERSION;
    strcpy(hook.name, "Queue Taken Hook");
    hook.sys_mix = queueTakenHook;
    gQueueGate = &gate;
    unsigned int handle = 0;
    ASSERT_EQ(system->registerDSP(&hook, &handle), ZEVO_OK);
    Sound* sound = makeSample(system, 48000, true);
    ASSERT_TRUE(sound);
    for (int round = 0; round < 10; round++) {
        SCOPED_TRACE(round);
        Channel* channel = nullptr;
        ASSERT_EQ(system->playSound(sound, nullptr, false, &channel), ZEVO_OK);
        ChannelI* played = nullptr;
        ASSERT_EQ(ChannelI::validate((uint32_t)(uintptr_t)channel, &played, nullptr), ZEVO_OK);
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
    gQueueGate = nullptr;
    for (const ZevoTest::LogLine& line : log.lines())
        ADD_FAILURE() << line.function << ": " << line.message;
}

} // namespace
