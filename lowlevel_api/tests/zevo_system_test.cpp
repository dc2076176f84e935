// Engine instance lifecycle: init, close, release, the output and what init builds.
#include "tone_file.h"
#include "zevo.h"
#include "zevo_channeli.h"
#include "zevo_channelgroupi.h"
#include "zevo_dsp_connectioni.h"
#include "zevo_output.h"
#include "zevo_pluginfactory.h"
#include "zevo_systemi.h"

#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Zevo::SystemI;

// Owns one engine instance for the length of a scope. Tests call the public interface through
// s.system and look at internals through s->. A test that releases the system by hand must set the
// pointer to null afterwards, or the destructor releases it a second time.
struct Instance
{
    Instance() { EXPECT_EQ(Zevo::createSystem(&system), ZEVO_OK); }
    ~Instance()
    {
        if (system) {
            EXPECT_EQ(system->release(), ZEVO_OK);
        }
    }
    SystemI* operator->() const { return (SystemI*)system; }
    Zevo::System* system = nullptr;
};

TEST(SystemLifecycle, InitBuildsTheInstanceAndReleaseGivesEverythingBack)
{
    // Read before the instance exists and compared after its scope has closed, so that what
    // createSystem itself takes is part of the balance, not just what init adds.
    unsigned int before = Zevo::gGlobals->mMemPool->getCurrentAlloced();
    {
        Instance s;
        ZevoTest::LogCapture capture(ZEVO_DEBUG_LOG);
        ASSERT_EQ(s.system->init(32, ZEVO_INIT_NORMAL, nullptr), ZEVO_OK);
        EXPECT_TRUE(capture.contains("Zevo Sarnel Version: 00010906 (88495)"));
        EXPECT_TRUE(s->mInitialized);
        // The count is shared by the whole process, so the value 1 relies on no other initialized
        // instance being alive when this test runs.
        EXPECT_EQ(Zevo::gGlobals->mInitCount, 1);
        for (auto* crit : s->mCrit)
            EXPECT_NE(crit, nullptr);
        ASSERT_NE(s->mOutput, nullptr);
        EXPECT_EQ(s->mOutputType, (unsigned int)ZEVO_OUTPUTTYPE_NOSOUND);
        EXPECT_EQ(s->mSpeakerMode, ZEVO_SPEAKERMODE_STEREO) << "the no-sound device answers stereo";
        EXPECT_EQ(s->mSpeakerModeChannels, 2);
        EXPECT_EQ(s->mMixBufferChannels, 2);
        EXPECT_EQ(s->mOutput->mRate, 48000);
        EXPECT_EQ(s->mOutput->mFormat, ZEVO_SOUND_FORMAT_PCM16);
        ASSERT_NE(s->mMasterChannelGroup, nullptr);
        EXPECT_STREQ(s->mMasterChannelGroup->mName, "Zevo master");
        EXPECT_EQ(s->mNumChannels, 32);
        ASSERT_NE(s->mEmulatedOutput, nullptr);
        // The emulated voices follow the channel count passed to init, while the software output
        // has 64 voices with no count set by this test.
        EXPECT_EQ(s->mEmulatedOutput->mNumVoices, 32);
        EXPECT_EQ(s->mSoftwareOutput->mNumVoices, 64);
        // The free list runs from the highest index down.
        EXPECT_EQ(s->mChannelFreeHead.count(), 32);
        EXPECT_EQ(((Zevo::ChannelI*)s->mChannelFreeHead.getNext()->getData())->mIndex, 31);
        EXPECT_TRUE(s->mStreamThreadActive);
        EXPECT_NE(s->mThreadIds[2], 0u) << "the stream thread records itself in slot 2";
        EXPECT_TRUE(s->mDSPLevelsPool.isHeapPool());
        EXPECT_TRUE(s->mDSPCachePool.isHeapPool());
        EXPECT_EQ(s->mReverbProperties[3][11], -80.0f);
        EXPECT_EQ(s->mReverbProperties[0][0], 1000.0f);
        EXPECT_EQ(s.system->init(32, 0, nullptr), ZEVO_ERR_AFTER_INIT);
        // Emptied so that the messages looked for below can come from the release alone and not
        // from init.
        capture.clear();
        // Released by hand instead of by the destructor, because the log has to be read while the
        // capture still exists.
        EXPECT_EQ(s.system->release(), ZEVO_OK);
        s.system = nullptr;
        EXPECT_TRUE(capture.contains("Free master channel group."));
        EXPECT_TRUE(capture.contains("Stream thread destroyed"));
        EXPECT_TRUE(capture.contains("done."));
    }
    EXPECT_EQ(Zevo::gGlobals->mInitCount, 0);
    EXPECT_EQ(Zevo::gGlobals->mMemPool->getCurrentAlloced(), before);
}

// A group's name comes back whole whatever its length (short ones are kept inside the group, long ones in a
// copy of their own), and releasing the groups, then the system, gives back every byte they took.
TEST(SystemLifecycle, GroupNamesOfEveryLengthComeBackWholeAndGoWithTheirGroups)
{
    const unsigned int before = Zevo::gGlobals->mMemPool->getCurrentAlloced();
    {
        Instance s;
        ASSERT_EQ(s.system->init(8, ZEVO_INIT_NORMAL, nullptr), ZEVO_OK);
        std::vector<std::string> names;
        // Length 0 is an empty but non-null name, a different input from the null name used below.
        // The lengths 22 to 25 go up one at a time, so that an off-by-one at a storage limit in
        // that range would show.
        for (size_t length : { 0, 1, 22, 23, 24, 25, 47, 300 })
            names.push_back(std::string(length, 'g'));
        names.push_back("ReturnBus with a name too long to be kept inside its group");
        std::vector<Zevo::ChannelGroup*> groups;
        for (const std::string& name : names) {
            Zevo::ChannelGroup* group = nullptr;
            ASSERT_EQ(s.system->createChannelGroup(name.c_str(), &group), ZEVO_OK) << name.size();
            groups.push_back(group);
        }
        Zevo::ChannelGroup* unnamed = nullptr;
        ASSERT_EQ(s.system->createChannelGroup(nullptr, &unnamed), ZEVO_OK);
        for (size_t i = 0; i < names.size(); i++) {
            // Eight bytes larger than the name and filled with 'x', so the string ends in the
            // right place only if getName writes the terminator itself.
            std::vector<char> back(names[i].size() + 8, 'x');
            ASSERT_EQ(groups[i]->getName(back.data(), (int)back.size()), ZEVO_OK);
            EXPECT_EQ(std::string(back.data()), names[i]) << "length " << names[i].size();
        }
        char back[8] = "x";
        ASSERT_EQ(unnamed->getName(back, (int)sizeof(back)), ZEVO_OK);
        EXPECT_STREQ(back, "");
        // groups.back() is the "ReturnBus" group, since the unnamed one is not put in the vector.
        // Nothing but its name sets it apart from the others, so the flag must come from the name.
        Zevo::ChannelGroupI* returnBus = nullptr;
        ASSERT_EQ(Zevo::ChannelGroupI::validate(groups.back(), &returnBus, nullptr), ZEVO_OK);
        EXPECT_TRUE(returnBus->loadFlags() & Zevo::CHANNELCONTROL_FLAG_RETURN_BUS);
        // Released one by one in both orders of length, then the rest with the system.
        for (size_t i = 0; i < groups.size(); i += 2)
            EXPECT_EQ(groups[i]->release(), ZEVO_OK);
    }
    EXPECT_EQ(Zevo::gGlobals->mMemPool->getCurrentAlloced(), before);
}

// A 16-bit mono WAV file of `frames` frames at 48 kHz: a square wave of 24-frame halves.
std::vector<char> toneWav(int frames)
{
    // Frames 0 to 23 are at -0x2000, 24 to 47 at +0x2000 and so on: a period of 48 frames, which
    // is 1 kHz at 48 kHz. A call for 24000 frames gives half a second of sound.
    return ZevoTest::toneFile(frames, [](int n) { return int16_t((n / 24) % 2 ? 0x2000 : -0x2000); });
}

// Engines that a process starts on several threads at once, its first ones among them: each starts, mixes and
// stops. Run in a process of its own, so that the first creations are the ones that race (under the thread
// sanitizer a race there fails the child's exit).
TEST(SystemLifecycle, EnginesStartOnSeveralThreadsAtOnceInAFreshProcess)
{
    // The "threadsafe" style runs the test binary again for the child instead of just forking, so
    // the engine's globals there have not been touched by the tests that ran before this one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const int kThreads = 6;
            std::atomic<int> ready { 0 };
            std::atomic<int> failures { 0 };
            std::vector<std::thread> threads;
            for (int t = 0; t < kThreads; t++)
                threads.emplace_back([&, t] {
                    // A start gate: the threads count themselves in and spin until all six have
                    // arrived, so that the createSystem calls begin as close together as possible.
                    // Without it the first thread could be done before the last one starts.
                    ready++;
                    while (ready.load() < kThreads)
                        std::this_thread::yield();
                    Zevo::System* system = nullptr;
                    // With no system there is nothing to set up or release, so the thread counts
                    // one failure and leaves.
                    if (Zevo::createSystem(&system) != ZEVO_OK || !system) {
                        failures++;
                        return;
                    }
                    const int output = t % 2 ? ZEVO_OUTPUTTYPE_NOSOUND_NRT : ZEVO_OUTPUTTYPE_NOSOUND;
                    // The chain stops at the first call that fails and counts one failure for it.
                    // Release still runs afterwards, so a failed start is closed as well.
                    if (system->setOutput(output) != ZEVO_OK
                        || system->init(8, ZEVO_INIT_STREAM_FROM_UPDATE, nullptr) != ZEVO_OK
                        || system->update() != ZEVO_OK)
                        failures++;
                    if (system->release() != ZEVO_OK)
                        failures++;
                });
            for (std::thread& thread : threads)
                thread.join();
            std::exit(failures.load() == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(SystemLifecycle, ReleaseFreesTheSoundsTheCallerLeft)
{
    const std::vector<char> wav = toneWav(24000);
    const struct
    {
        const char* what;
        unsigned int mode;
        int count;
        bool play;
    } Cases[] = {
        { "a sample", ZEVO_CREATESAMPLE, 1, false },
        { "a stream", ZEVO_CREATESTREAM, 1, false },
        { "samples playing", ZEVO_CREATESAMPLE, 3, true },
        { "a stream playing", ZEVO_CREATESTREAM, 1, true },
        { "a compressed sample playing", ZEVO_CREATECOMPRESSEDSAMPLE, 2, true },
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.what);
        // Taken again for each case, so that bytes left by one case are not blamed on the next.
        const unsigned int before = Zevo::gGlobals->mMemPool->getCurrentAlloced();
        {
            Instance s;
            ASSERT_EQ(s.system->init(32, ZEVO_INIT_MIX_FROM_UPDATE | ZEVO_INIT_STREAM_FROM_UPDATE, nullptr), ZEVO_OK);
            for (int n = 0; n < c.count; n++) {
                // A sound opened from memory comes as a bare pointer, so the byte count has to be
                // passed in info.length, and cbsize tells the engine how large the structure is.
                // The wav vector is declared outside the loop and outlives the engines that read
                // from it.
                ZEVO_CREATESOUNDEXINFO info {};
                info.cbsize = sizeof info;
                info.length = unsigned(wav.size());
                Zevo::Sound* sound = nullptr;
                ASSERT_EQ(s.system->createSound(wav.data(), ZEVO_OPENMEMORY | c.mode, &info, &sound), ZEVO_OK);
                if (c.play) {
                    ASSERT_EQ(s.system->playSound(sound, nullptr, false, nullptr), ZEVO_OK);
                }
            }
            // With ZEVO_INIT_MIX_FROM_UPDATE and ZEVO_INIT_STREAM_FROM_UPDATE this call does the
            // mixing and streaming on the test's own thread, so the sounds being played are in use
            // when the system is released.
            ASSERT_EQ(s.system->update(), ZEVO_OK);
            // Makes sure the engine still holds sounds at this point; otherwise the balance below
            // would prove nothing about release.
            EXPECT_FALSE(s->mSoundHead.isEmpty());
            EXPECT_EQ(s.system->release(), ZEVO_OK);
            s.system = nullptr;
        }
        EXPECT_EQ(Zevo::gGlobals->mMemPool->getCurrentAlloced(), before) << "the sounds were left in the engine's pool";
    }
}

// A game's unit of its own description, counting the engine's calls of its create and release callbacks.
std::atomic<int> gMadeUnitsCreated { 0 };
// Global because the callbacks are plain functions with no place for a test's own data. The test
// that reads the two counters sets them to zero at the start of each case.
std::atomic<int> gMadeUnitsReleased { 0 };

ZEVO_RESULT countCreate(ZEVO_DSP_STATE*)
{
    gMadeUnitsCreated++;
    return ZEVO_OK;
}

ZEVO_RESULT countRelease(ZEVO_DSP_STATE*)
{
    gMadeUnitsReleased++;
    return ZEVO_OK;
}

// The output channel count has to be reported through outChannels. The buffers are interleaved, so
// the size is frames times channels: 256 frames of stereo are 512 floats. The copy is skipped when
// both pointers are equal, as memcpy does not allow overlapping ranges.
ZEVO_RESULT passThrough(ZEVO_DSP_STATE*, float* in, float* out, unsigned int length, int inChannels, int* outChannels)
{
    // As a voice's source the unit reads in place.
    if (in != out)
        std::memcpy(out, in, sizeof(float) * length * (unsigned int)inChannels);
    *outChannels = inChannels;
    return ZEVO_OK;
}

// Starts from an all-zero structure, so callbacks not named here stay null. snprintf cuts a long
// name to fit the fixed field and keeps its terminator.
ZEVO_DSP_DESCRIPTION countedDescription(const char* name)
{
    ZEVO_DSP_DESCRIPTION description {};
    std::snprintf(description.name, sizeof description.name, "%s", name);
    description.numinputbuffers = 1;
    description.numoutputbuffers = 1;
    description.create = countCreate;
    description.release = countRelease;
    description.read = passThrough;
    return description;
}

// What a game made on an instance and left there: a unit from each public create call (every built-in type, a
// description, a registered plug-in), a group and a sound, the connections it was given; the units left alone,
// wired into the graph (one into the next, into the master's or the game's group's chain, as a voice's source)
// or released with no update after. The instance's release frees each (a unit's own release callback runs once
// for each create), leaves nothing in the engine's pool, and each handle kept past it is refused, without the
// freed object being read (the sanitized build), also once a new instance is made. A connection the game
// disconnected is refused as well.
TEST(SystemLifecycle, ReleaseFreesWhatTheCallerMadeAndLeftAndRefusesItsHandles)
{
    // Each value stands for a different state in which release can find the units: unconnected,
    // wired to each other, held by a channel group, feeding a voice, or already released by the
    // game.
    enum Use { Alone, Chained, InMasterChain, InGroupChain, Played, ReleasedWithoutUpdate };
    const struct
    {
        const char* what;
        Use use;
    } Cases[] = {
        { "left alone", Alone },
        { "each the input of the one made before", Chained },
        { "in the master group's chain", InMasterChain },
        { "in the game's group's chain", InGroupChain },
        { "each a voice's source", Played },
        { "released, no update after", ReleasedWithoutUpdate },
    };
    const std::vector<char> wav = toneWav(4800);
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.what);
        const unsigned int before = Zevo::gGlobals->mMemPool->getCurrentAlloced();
        gMadeUnitsCreated = 0;
        gMadeUnitsReleased = 0;
        // The handles live outside the instance's scope because they are used again after its
        // release, to check that they are refused.
        std::vector<Zevo::DSP*> units;
        std::vector<Zevo::DSPConnection*> connections;
        Zevo::ChannelGroup* group = nullptr;
        Zevo::Sound* sound = nullptr;
        {
            Instance s;
            ASSERT_EQ(s.system->init(32, ZEVO_INIT_MIX_FROM_UPDATE | ZEVO_INIT_STREAM_FROM_UPDATE, nullptr), ZEVO_OK);
            int types = 0;
            // A type that cannot be created is passed over without failing the test. The check for
            // at least 25 below keeps this from hiding a loop that created next to nothing.
            for (int type = Zevo::ZEVO_DSP_TYPE_UNKNOWN + 1; type < Zevo::ZEVO_DSP_TYPE_MAX; type++) {
                Zevo::DSP* unit = nullptr;
                if (s.system->createDSPByType(type, &unit) == ZEVO_OK) {
                    units.push_back(unit);
                    types++;
                }
            }
            EXPECT_GE(types, 25) << "the built-in types";
            const ZEVO_DSP_DESCRIPTION described = countedDescription("Game unit");
            const ZEVO_DSP_DESCRIPTION registered = countedDescription("Game plug-in");
            Zevo::DSP* unit = nullptr;
            ASSERT_EQ(s.system->createDSP(&described, &unit), ZEVO_OK);
            units.push_back(unit);
            unsigned int plugin = 0;
            ASSERT_EQ(s.system->registerDSP(&registered, &plugin), ZEVO_OK);
            ASSERT_EQ(s.system->createDSPByPlugin(plugin, &unit), ZEVO_OK);
            units.push_back(unit);
            // One unit comes straight from a description and one through the registered plug-in.
            // The count of 2 also shows that registering alone does not run the create callback.
            EXPECT_EQ(gMadeUnitsCreated.load(), 2);
            ASSERT_EQ(s.system->createChannelGroup("Game group", &group), ZEVO_OK);
            ZEVO_CREATESOUNDEXINFO info {};
            info.cbsize = sizeof info;
            info.length = unsigned(wav.size());
            ASSERT_EQ(s.system->createSound(wav.data(), ZEVO_OPENMEMORY | ZEVO_CREATESAMPLE, &info, &sound), ZEVO_OK);
            Zevo::ChannelGroup* master = nullptr;
            ASSERT_EQ(s.system->getMasterChannelGroup(&master), ZEVO_OK);
            Zevo::ChannelGroup* subGroup = nullptr;
            ASSERT_EQ(s.system->createChannelGroup("Game subgroup", &subGroup), ZEVO_OK);
            Zevo::DSPConnection* groupConnection = nullptr;
            ASSERT_EQ(group->addGroup(subGroup, true, &groupConnection), ZEVO_OK);
            ASSERT_NE(groupConnection, nullptr);
            connections.push_back(groupConnection);
            // Keeps left on left and right on right at half level. Setting it now with success
            // shows that the handles worked before the release, so that the refusal later means
            // something.
            float half[4] = { 0.5f, 0.0f, 0.0f, 0.5f };
            for (Zevo::DSPConnection* connection : connections)
                EXPECT_EQ(connection->setMixMatrix(half, 2, 2, 0), ZEVO_OK);
            // A unit that takes no input (the oscillator) goes last into a chain, which holds it at the tail.
            std::vector<Zevo::DSP*> order = units;
            // The predicate is true for units that stay in front, so the oscillator moves to the
            // end, as would a unit whose type cannot be read. The partition is stable: the others
            // keep the order in which they were made.
            std::stable_partition(order.begin(), order.end(), [](Zevo::DSP* u) {
                int type = 0;
                return u->getType(&type) == ZEVO_OK && type != Zevo::ZEVO_DSP_TYPE_OSCILLATOR;
            });
            int wired = 0;
            for (size_t i = 0; i < order.size(); i++) {
                Zevo::DSP* u = order[i];
                ZEVO_RESULT result = ZEVO_OK;
                switch (c.use) {
                case Chained:
                    if (i > 0) {
                        Zevo::DSPConnection* connection = nullptr;
                        result = u->addInput(order[i - 1], &connection, Zevo::ZEVO_DSPCONNECTION_TYPE_STANDARD);
                        // Stored only on success, since the handles in this vector are called
                        // later and a failed addInput may leave the pointer null.
                        if (result == ZEVO_OK)
                            connections.push_back(connection);
                    }
                    break;
                case InMasterChain:
                    result = master->addDSP(Zevo::ZEVO_CHANNELCONTROL_DSP_HEAD, u);
                    break;
                case InGroupChain:
                    result = group->addDSP(Zevo::ZEVO_CHANNELCONTROL_DSP_HEAD, u);
                    break;
                case Played:
                    result = s.system->playDSP(u, group, false, nullptr);
                    break;
                case ReleasedWithoutUpdate:
                    result = u->release();
                    break;
                default:
                    break;
                }
                // Counts the units that accepted the use. In the chained case the first unit has
                // nothing to connect to, so its result stays ZEVO_OK and it counts too.
                wired += result == ZEVO_OK;
            }
            if (c.use != Alone) {
                // One unit may turn the use down without failing the test; a second refusal fails
                // it.
                EXPECT_GE(wired, int(units.size()) - 1) << "units the use took";
            }
            if (c.use == Alone) {
                Zevo::DSPConnection* dropped = nullptr;
                ASSERT_EQ(units[0]->addInput(units[2], &dropped, Zevo::ZEVO_DSPCONNECTION_TYPE_STANDARD), ZEVO_OK);
                // Runs a mix with the connection in place before it is taken away again.
                ASSERT_EQ(s.system->update(), ZEVO_OK);
                ASSERT_EQ(units[0]->disconnectFrom(units[2], dropped), ZEVO_OK);
                // The mixer carries the disconnection out at its next block.
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                Zevo::DSPConnectionI* live = nullptr;
                // disconnectFrom returns before the connection is gone, so the handle is checked
                // until it is refused. Each pass calls update, which is what mixes in this
                // configuration, and the ten-second limit turns a disconnection that does not
                // happen into a failure instead of a hang.
                while (Zevo::DSPConnectionI::validate(dropped, &live, nullptr) == ZEVO_OK) {
                    ASSERT_LT(std::chrono::steady_clock::now(), until) << "the disconnection was not carried out";
                    ASSERT_EQ(s.system->update(), ZEVO_OK);
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                EXPECT_EQ(dropped->setMixMatrix(half, 2, 2, 0), ZEVO_ERR_INVALID_HANDLE) << "a disconnected connection";
                EXPECT_EQ(units[0]->disconnectFrom(units[2], dropped), ZEVO_ERR_INVALID_HANDLE);
            }
            // The last case leaves the updates out, so that the system is released with the units'
            // own releases just made and no mix in between.
            if (c.use != ReleasedWithoutUpdate) {
                ASSERT_EQ(s.system->update(), ZEVO_OK);
                ASSERT_EQ(s.system->update(), ZEVO_OK);
            }
            EXPECT_EQ(s.system->release(), ZEVO_OK);
            s.system = nullptr;
        }
        // Comparing the two counters catches a unit that was not released as well as one released
        // twice. It holds for both game units in every case, whether the game or the system
        // released them.
        EXPECT_EQ(gMadeUnitsReleased.load(), gMadeUnitsCreated.load()) << "each unit's release callback ran once";
        EXPECT_EQ(Zevo::gGlobals->mMemPool->getCurrentAlloced(), before) << "what the game made was left behind";
        // Goes through the kept handles and expects ZEVO_ERR_INVALID_HANDLE from calls on them,
        // release included. It is a lambda because it runs twice: once with no instance left and
        // once with a new one.
        const auto refusedAll = [&](const char* when) {
            SCOPED_TRACE(when);
            for (Zevo::DSP* u : units) {
                int type = -1;
                EXPECT_EQ(u->getType(&type), ZEVO_ERR_INVALID_HANDLE);
                EXPECT_EQ(u->setBypass(true), ZEVO_ERR_INVALID_HANDLE);
                EXPECT_EQ(u->release(), ZEVO_ERR_INVALID_HANDLE);
            }
            int channels = -1;
            EXPECT_EQ(group->getNumChannels(&channels), ZEVO_ERR_INVALID_HANDLE);
            unsigned int length = 0;
            EXPECT_EQ(sound->getLength(&length, 2), ZEVO_ERR_INVALID_HANDLE);
            float half[4] = { 0.5f, 0.0f, 0.0f, 0.5f };
            for (Zevo::DSPConnection* connection : connections)
                EXPECT_EQ(connection->setMixMatrix(half, 2, 2, 0), ZEVO_ERR_INVALID_HANDLE);
        };
        refusedAll("after the release");
        // A new instance with a new unit may take over memory or handle slots of the old one. An
        // old handle must still be refused then and not reach the new object by chance.
        Instance next;
        ASSERT_EQ(next.system->init(32, ZEVO_INIT_MIX_FROM_UPDATE | ZEVO_INIT_STREAM_FROM_UPDATE, nullptr), ZEVO_OK);
        Zevo::DSP* fresh = nullptr;
        ASSERT_EQ(next.system->createDSPByType(ZEVO_DSP_TYPE_LOWPASS, &fresh), ZEVO_OK);
        refusedAll("with a new instance");
    }
}

TEST(SystemLifecycle, InitArgumentChecks)
{
    Instance s;
    // 4095 is the highest channel count accepted, so 4096 and -1 mark the two sides of the range.
    // A refused init leaves the instance as it was, and the last call can still start it.
    EXPECT_EQ(s.system->init(4096, 0, nullptr), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(s.system->init(-1, 0, nullptr), ZEVO_ERR_INVALID_PARAM);
    EXPECT_FALSE(s->mInitialized);
    EXPECT_EQ(s->mOutput, nullptr) << "nothing changed";
    EXPECT_EQ(s.system->init(4095, ZEVO_INIT_STREAM_FROM_UPDATE, nullptr), ZEVO_OK);
}

// With no channels neither the channel pool nor the emulated output is made, so code that uses
// them has to expect null. Streaming from update means that no thread is started, and slot 2 keeps
// its 0.
TEST(SystemLifecycle, ZeroChannelsAndNoStreamThread)
{
    Instance s;
    ASSERT_EQ(s.system->init(0, ZEVO_INIT_STREAM_FROM_UPDATE, nullptr), ZEVO_OK);
    EXPECT_EQ(s->mChannelPool, nullptr);
    EXPECT_EQ(s->mEmulatedOutput, nullptr);
    EXPECT_FALSE(s->mStreamThreadActive);
    EXPECT_EQ(s->mThreadIds[2], 0u);
}

TEST(SystemLifecycle, ProfileMeterFlagImpliesTheProfiler)
{
    Instance s;
    ZEVO_ADVANCEDSETTINGS settings;
    memset(&settings, 0, sizeof(settings));
    settings.cbSize = sizeof(settings);
    // The current settings are read first and written back with one field changed, so the others
    // keep their values. cbSize has to be set before the read, as it gives the size of the
    // caller's structure.
    ASSERT_EQ(s.system->getAdvancedSettings(&settings), ZEVO_OK);
    // The loopback address keeps the profiler reachable from this machine alone while the test
    // runs.
    settings.profilerBindAddress = "127.0.0.1";
    ASSERT_EQ(s.system->setAdvancedSettings(&settings), ZEVO_OK);
    ASSERT_EQ(s.system->init(0, ZEVO_INIT_PROFILE_METER_ALL, nullptr), ZEVO_OK);
    EXPECT_NE(s->mFlags & ZEVO_INIT_PROFILE_ENABLE, 0u);
    EXPECT_NE(s->getProfile(), nullptr);
}

TEST(SystemLifecycle, RandomStateSeededFromTheAdvancedSetting)
{
    Instance s;
    ZEVO_ADVANCEDSETTINGS settings;
    memset(&settings, 0, sizeof(settings));
    settings.cbSize = sizeof(settings);
    ASSERT_EQ(s.system->getAdvancedSettings(&settings), ZEVO_OK);
    settings.randomSeed = 0x12345678u;
    ASSERT_EQ(s.system->setAdvancedSettings(&settings), ZEVO_OK);
    ASSERT_EQ(s.system->init(0, ZEVO_INIT_STREAM_FROM_UPDATE, nullptr), ZEVO_OK);
    // The two constants are bitwise complements, so w1 is the complement of w0: this seed gives
    // 0xE1390895 and 0x1EC6F76A. The other two words are products that wrap at 32 bits.
    uint32_t w0 = 0x12345678u ^ 0xF30D5EEDu;
    uint32_t w1 = 0x12345678u ^ 0x0CF2A112u;
    EXPECT_EQ(s->mRandomState[0], w0);
    EXPECT_EQ(s->mRandomState[1], w1);
    EXPECT_EQ(s->mRandomState[2], w0 * 572572263u);
    EXPECT_EQ(s->mRandomState[3], w1 * 0xA8215EC9u);
}

// Outputs with scripted init answers, registered through the plug-in factory.
struct ScriptedOutput
{
    // Static because the output description takes plain function pointers, so the script cannot
    // live in an object. The values carry over from test to test, which is why a test calls reset
    // before it sets its own.
    static ZEVO_RESULT sResult;
    static int sRate;
    static int sSpeakerMode;
    static int sChannels;
    static int sFormat;
    static int sInits;
    static int sCloses;

    // Plays the device's part: the engine passes in the format it would like and the script
    // overwrites it. A rate of 0, or -1 for the others, leaves the engine's value alone, so a test
    // can bend one answer at a time.
    static ZEVO_RESULT init(ZEVO_OUTPUT_STATE*, int, unsigned int, int* rate, ZEVO_SPEAKERMODE* mode, int* channels,
                            ZEVO_SOUND_FORMAT* format, int, int, void*)
    {
        sInits++;
        if (sRate)
            *rate = sRate;
        if (sSpeakerMode >= 0)
            *mode = (ZEVO_SPEAKERMODE)sSpeakerMode;
        if (sChannels >= 0)
            *channels = sChannels;
        if (sFormat >= 0)
            *format = (ZEVO_SOUND_FORMAT)sFormat;
        return sResult;
    }
    static ZEVO_RESULT close(ZEVO_OUTPUT_STATE*)
    {
        sCloses++;
        return ZEVO_OK;
    }
    static ZEVO_RESULT numDrivers(ZEVO_OUTPUT_STATE*, int* n)
    {
        *n = 1;
        return ZEVO_OK;
    }
    static void reset()
    {
        sResult = ZEVO_OK;
        sRate = 0;
        sSpeakerMode = ZEVO_SPEAKERMODE_STEREO;
        sChannels = 2;
        sFormat = -1;
        sInits = 0;
        sCloses = 0;
    }
    // Has to run before the system's init, while the output can still be chosen. initPlugins comes
    // first because the registration goes through mPluginFactory. The handle returned is what
    // setOutputByPlugin expects.
    static unsigned int install(SystemI* s)
    {
        EXPECT_EQ(s->initPlugins(), ZEVO_OK);
        ZEVO_OUTPUT_DESCRIPTION d;
        memset(&d, 0, sizeof(d));
        d.apiversion = 2;
        d.name = "Scripted Output";
        d.getnumdrivers = numDrivers;
        d.init = init;
        d.close = close;
        d.type = 100;
        unsigned int handle = 0;
        EXPECT_EQ(s->mPluginFactory->registerOutputEx(&d, &handle), ZEVO_OK);
        return handle;
    }
};
ZEVO_RESULT ScriptedOutput::sResult;
int ScriptedOutput::sRate, ScriptedOutput::sSpeakerMode, ScriptedOutput::sChannels, ScriptedOutput::sFormat;
int ScriptedOutput::sInits, ScriptedOutput::sCloses;

TEST(SystemOutput, NoDriversFallsBackToNoSound)
{
    ScriptedOutput::reset();
    // The scripted init reports that there are no drivers. The engine takes this as a reason to
    // change outputs and not as an error, so the system's init still succeeds.
    ScriptedOutput::sResult = ZEVO_ERR_OUTPUT_NO_DRIVERS;
    Instance s;
    unsigned int handle = ScriptedOutput::install((SystemI*)s.system);
    ASSERT_EQ(s.system->setOutputByPlugin(handle), ZEVO_OK);
    ZevoTest::LogCapture capture(ZEVO_DEBUG_WARNING);
    ASSERT_EQ(s.system->init(0, ZEVO_INIT_STREAM_FROM_UPDATE, nullptr), ZEVO_OK);
    EXPECT_EQ(capture.count("No output sound devices found - switching output mode to ZEVO_OUTPUTTYPE_NOSOUND"), 1);
    // Closed for the fallback and again when the failed output is released: a back-end's close runs safely twice.
    EXPECT_GE(ScriptedOutput::sCloses, 1);
    int type = 0;
    EXPECT_EQ(s.system->getOutput(&type), ZEVO_OK);
    EXPECT_EQ(type, ZEVO_OUTPUTTYPE_NOSOUND);
}

TEST(SystemOutput, OutOfRangeAnswersFailInit)
{
    struct Case
    {
        int rate, mode, channels, format;
        const char* assertion;
    };
    // Each row breaks one rule and keeps to the others: rates just outside 8000 to 192000, a mode
    // and a format past their last value, raw with 33 channels, and 5.1 (mode 6) reported with 2
    // channels instead of 6.
    const Case cases[] = {
        { 7999, 3, 2, -1, "(rate >= 8000) && (rate <= 192000)" },
        { 192001, 3, 2, -1, "(rate >= 8000) && (rate <= 192000)" },
        { 0, 8, 2, -1, "(speakermode > ZEVO_SPEAKERMODE_DEFAULT) && (speakermode < ZEVO_SPEAKERMODE_MAX)" },
        { 0, 3, 2, 6, "(format >= ZEVO_SOUND_FORMAT_PCM8) && (format <= ZEVO_SOUND_FORMAT_PCMFLOAT)" },
        { 0, 1, 33, -1, "(speakermodechannels > 0) && (speakermodechannels <= 32)" },
        { 0, 6, 2, -1, "getChannelsFromSpeakerMode(speakermode)" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assertion);
        ScriptedOutput::reset();
        ScriptedOutput::sRate = c.rate;
        ScriptedOutput::sSpeakerMode = c.mode;
        ScriptedOutput::sChannels = c.channels;
        ScriptedOutput::sFormat = c.format;
        Instance s;
        unsigned int handle = ScriptedOutput::install((SystemI*)s.system);
        ASSERT_EQ(s.system->setOutputByPlugin(handle), ZEVO_OK);
        ZevoTest::LogCapture capture(ZEVO_DEBUG_ERROR);
        EXPECT_EQ(s.system->init(0, ZEVO_INIT_STREAM_FROM_UPDATE, nullptr), ZEVO_ERR_INTERNAL);
        // The rows share one error code, so the logged condition is what tells that the intended
        // check failed and not an earlier one.
        EXPECT_TRUE(capture.contains(c.assertion));
        EXPECT_FALSE(s->mInitialized);
        EXPECT_NE(s->mOutput, nullptr) << "a failed init keeps the output object";
        EXPECT_EQ(Zevo::gGlobals->mInitCount, 0);
    }
}

TEST(SystemOutput, DifferentRateNeedsTheResamplerUnit)
{
    ScriptedOutput::reset();
    // 44100 is inside the accepted range, so what matters here is that it differs from the rate
    // the engine mixes at.
    ScriptedOutput::sRate = 44100;
    Instance s;
    unsigned int handle = ScriptedOutput::install((SystemI*)s.system);
    ASSERT_EQ(s.system->setOutputByPlugin(handle), ZEVO_OK);
    ZevoTest::LogCapture capture(ZEVO_DEBUG_WARNING);
    // The resampling unit belongs to the DSP graph; until it exists this init fails instead of pretending.
    EXPECT_EQ(s.system->init(0, ZEVO_INIT_STREAM_FROM_UPDATE, nullptr), ZEVO_ERR_UNSUPPORTED);
    EXPECT_TRUE(capture.contains("Output requires a sample rate of 44100Hz, resampling will occur."));
}

TEST(SystemOutput, DriverQueriesBeforeInit)
{
    Instance s;
    // Choosing an output creates its object at once, which lets the driver queries work before
    // init. The no-sound output has one driver, so index 0 is valid and 1 is refused.
    ASSERT_EQ(s.system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND), ZEVO_OK);
    int count = 0;
    ASSERT_EQ(s.system->getNumDrivers(&count), ZEVO_OK);
    EXPECT_EQ(count, 1);
    char name[64];
    ZEVO_GUID guid;
    int rate = 0, channels = 0;
    ZEVO_SPEAKERMODE mode = ZEVO_SPEAKERMODE_DEFAULT;
    ASSERT_EQ(s.system->getDriverInfo(0, name, sizeof(name), &guid, &rate, &mode, &channels), ZEVO_OK);
    EXPECT_STREQ(name, "NoSound Driver");
    EXPECT_EQ(rate, 48000);
    EXPECT_EQ(mode, ZEVO_SPEAKERMODE_STEREO);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(s.system->getDriverInfo(1, name, sizeof(name), &guid, &rate, &mode, &channels), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(s.system->setDriver(0), ZEVO_OK);
    EXPECT_EQ(s.system->setDriver(1), ZEVO_ERR_INVALID_PARAM);
    int driver = -1;
    EXPECT_EQ(s.system->getDriver(&driver), ZEVO_OK);
    EXPECT_EQ(driver, 0);
    EXPECT_EQ(s.system->setOutput(57), ZEVO_ERR_PLUGIN_UNAVAILABLE);
    // Setting the same output again keeps the object.
    ASSERT_EQ(s.system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND), ZEVO_OK);
    Zevo::Output* output = s->mOutput;
    ASSERT_EQ(s.system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND), ZEVO_OK);
    EXPECT_EQ(s->mOutput, output);
    // A different type does replace the output, even before init.
    ASSERT_EQ(s.system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
    EXPECT_EQ(s->mOutputType, (unsigned int)ZEVO_OUTPUTTYPE_NOSOUND_NRT);
}

TEST(SystemOutput, ChangingOutputAfterInitRestartsTheDriver)
{
    Instance s;
    ASSERT_EQ(s.system->init(0, ZEVO_INIT_STREAM_FROM_UPDATE, nullptr), ZEVO_OK);
    // On a running instance the new output has to be brought up as part of the change: it is
    // started and has the two channels of the running format without another call to init, and
    // update goes on working.
    ASSERT_EQ(s.system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
    EXPECT_EQ(s->mOutputType, (unsigned int)ZEVO_OUTPUTTYPE_NOSOUND_NRT);
    EXPECT_TRUE(s->mOutput->mStarted);
    EXPECT_EQ(s->mOutput->mChannels, 2);
    EXPECT_EQ(s.system->update(), ZEVO_OK);
}

TEST(SystemUpdate, CallbacksAndListenerFlags)
{
    Instance s;
    // Mixing from update: the callbacks are installed with no mixer thread reading them.
    ASSERT_EQ(s.system->init(0, ZEVO_INIT_STREAM_FROM_UPDATE | ZEVO_INIT_MIX_FROM_UPDATE, nullptr), ZEVO_OK);
    // Static so that the callback below can use it without a capture; a lambda that captures would
    // not convert to the function pointer mCallback holds. It is cleared because it outlives a
    // single run of the test.
    static std::vector<uint32_t> seen;
    seen.clear();
    s->mCallback = [](ZEVO_SYSTEM*, uint32_t type, void*, void*, void*) -> ZEVO_RESULT {
        seen.push_back(type);
        return ZEVO_OK;
    };
    s->mCallbackMask = ZEVO_CALLBACK_TYPE_PREUPDATE | ZEVO_CALLBACK_TYPE_POSTUPDATE;
    ZEVO_VECTOR pos = { 1, 2, 3 };
    ASSERT_EQ(s.system->set3DListenerAttributes(0, &pos, nullptr, nullptr, nullptr), ZEVO_OK);
    // Setting the position marks the listener as moved, and update clears the mark once it has
    // run.
    EXPECT_EQ(s->mListener[0].mMoved, 1);
    ASSERT_EQ(s.system->update(), ZEVO_OK);
    EXPECT_EQ(s->mListener[0].mMoved, 0);
    EXPECT_EQ(seen, (std::vector<uint32_t> { ZEVO_CALLBACK_TYPE_PREUPDATE, ZEVO_CALLBACK_TYPE_POSTUPDATE }));
    // Taken away before s goes out of scope, so that the release does not call back into the test.
    s->mCallback = nullptr;
}

} // namespace
