// A composite event ends with its sound, however deep its nesting: on the example project's banks, every event
// the banks hold (but the snapshot, which plays nothing of its own) is played alone, and through chains of 1 and
// 20 events each nesting the one below it, added to the example's banks here. The top instance's group is read
// block by block (one mixer block per update): its STOPPED callback must come in one of the two updates after
// the last block it handed anything on in (or after the innermost event's own content, silent at its end, ran
// out), whether that event ends by itself, its region cuts it or the game stops the top; an end from within
// reaches the top in the update it happens in. Every programmer sound the game made is handed back to it before
// DESTROYED.
#include "example_game_support.h"
#include "nesting_chains.h"
#include "tone_file.h"
#include "traffic_game.h"
#include "zevo.h"
#include "zevo_globals.h"
#include "zevo_memory.h"
#include "zevo_instrumentmodel.h"
#include "zevo_playback_event.h"
#include "zevo_playback_instrument.h"
#include "zevo_sarnel.h"
#include "zevo_shadow_event.h"
#include "zevo_weakhandle_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace Zevo::Sarnel;

namespace NestedEndsTest {

const double WaitSeconds = 60.0;
/// Levels of nesting above the example's event.
const int Depth = 20;
/// The region each nesting event gives the event it nests (at 48 kHz): shorter than the example's finite events,
/// so that those end by themselves, while one that loops or holds is cut at the region's end.
const uint32_t RegionSamples = 9600;
/// Game time after which the test stops what still plays (events that loop, hold or play longer).
const double StopAfterSeconds = 2.5;
/// STOPPED may come at most this many updates after the update whose block last sounded: the graph reports
/// idle after the first block that had nothing.
const int MostUpdatesLate = 2;

ZEVO_GUID nestingEventId(size_t chain, int level)
{
    return NestingChains::eventId(chain, level, Depth);
}

using ZevoTest::toneFile;

/// What the runtime reported of one top instance.
struct Played
{
    Zevo::System* engine = nullptr;
    const std::vector<char>* tone = nullptr;
    int update = 0; // the update running now
    int stoppedAt = -1;
    int stops = 0;
    bool destroyed = false;
    bool soundFailed = false;
    int programmerSounds = 0; // made and not yet handed back
    int handedBackLate = 0; // handed back after DESTROYED

    static ZEVO_RESULT callback(uint32_t type, EventInstance* instance, void* parameters)
    {
        void* data = nullptr;
        if (instance->getUserData(&data) != ZEVO_OK || !data)
            return ZEVO_OK;
        Played& p = *static_cast<Played*>(data);
        auto* record = static_cast<ZEVO_SARNEL_PROGRAMMER_SOUND_RECORD*>(parameters);
        if (type == ZEVO_SARNEL_EVENT_CALLBACK_CREATE_PROGRAMMER_SOUND && record) {
            ZEVO_CREATESOUNDEXINFO info {};
            info.cbsize = sizeof info;
            info.length = unsigned(p.tone->size());
            if (p.engine->createSound(p.tone->data(), ZEVO_OPENMEMORY | ZEVO_CREATESAMPLE, &info, &record->sound)
                != ZEVO_OK)
                p.soundFailed = true;
            else
                p.programmerSounds++;
        } else if (type == ZEVO_SARNEL_EVENT_CALLBACK_DESTROY_PROGRAMMER_SOUND && record && record->sound) {
            record->sound->release();
            p.programmerSounds--;
            p.handedBackLate += p.destroyed ? 1 : 0;
        } else if (type == ZEVO_SARNEL_EVENT_CALLBACK_STOPPED) {
            p.stoppedAt = p.update;
            p.stops++;
        } else if (type == ZEVO_SARNEL_EVENT_CALLBACK_DESTROYED) {
            p.destroyed = true;
        }
        return ZEVO_OK;
    }
};

struct Example
{
    EventDescription* description = nullptr;
    ZEVO_GUID id {};
    std::string name;
};

/// Loads the example's banks into `system`, each with its chains `Depth` levels deep (read from memory, whose
/// sample data loads at once), appending the chains' nested events to `nested`. Empty when every bank loaded,
/// else what failed.
std::string loadChained(System* system, Zevo::System* engine, std::vector<ZEVO_GUID>* nested,
    std::vector<Bank*>* banks = nullptr)
{
    const std::string folder = traffic::exampleFolder();
    ExampleGame::loadPlugins(engine, folder);
    for (const std::string& name : traffic::bankNames()) {
        const std::string path = folder + "/Build/Desktop/" + name + ".bank";
        std::vector<char> file;
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            char buffer[65536];
            for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
                file.insert(file.end(), buffer, buffer + got);
            std::fclose(f);
        }
        const NestingChains::ChainedBank chained = NestingChains::withChains(file, nested->size(), Depth, RegionSamples);
        if (!chained.failure.empty())
            return path + ": " + chained.failure;
        nested->insert(nested->end(), chained.nested.begin(), chained.nested.end());
        Bank* bank = nullptr;
        const ZEVO_RESULT loaded = system->loadBankMemory(chained.bytes.data(), int(chained.bytes.size()),
            ZEVO_SARNEL_LOAD_MEMORY, 0, &bank);
        if (loaded != ZEVO_OK)
            return path + " with its chains does not load: " + std::to_string(loaded);
        bank->loadSampleData();
        if (banks)
            banks->push_back(bank);
    }
    return std::string();
}

class NestedEnds : public ::testing::TestWithParam<int>
{
protected:
    static void SetUpTestSuite()
    {
        const std::string folder = traffic::exampleFolder();
        if (folder.empty()) {
            sSetUpFailure = "no built example project: set ZEVO_EXAMPLE_PROJECT";
            return;
        }
        // Without loader threads: the updates open each stream in place, so that it sounds from the update that
        // starts it. A stream opened on the engine's open thread is ready in wall-clock time, which the
        // non-real-time mix outruns: on a loaded machine an event could play out in silence.
        if (System::create(&sSystem) != ZEVO_OK || sSystem->getLowLevelSystem(&sEngine) != ZEVO_OK
            || sEngine->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT) != ZEVO_OK
            || sSystem->initialize(64, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE | ZEVO_SARNEL_INIT_NO_LOADER_THREADS,
                   ZEVO_INIT_MIX_FROM_UPDATE, nullptr)
                != ZEVO_OK) {
            sSetUpFailure = "the runtime does not start";
            return;
        }
        sSetUpFailure = loadChained(sSystem, sEngine, &sNested);
        if (!sSetUpFailure.empty())
            return;
        sSystem->flushSampleLoading();
        const ZEVO_3D_ATTRIBUTES listener { {}, {}, { 0.0f, 0.0f, 1.0f }, { 0.0f, 1.0f, 0.0f } };
        sSystem->setListenerAttributes(0, &listener);
        for (const ZEVO_GUID& id : sNested) {
            Example e;
            e.id = id;
            // A nested-only event of the example is not the game's to play.
            sSystem->getEventByID(&id, &e.description);
            for (const traffic::EventInfo& info : traffic::events()) {
                EventDescription* named = nullptr;
                if (e.description && sSystem->getEvent(info.path, &named) == ZEVO_OK && named == e.description)
                    e.name = info.path;
            }
            if (e.name.empty())
                e.name = "the nested-only event " + std::to_string(sExamples.size()) + " of the banks";
            sExamples.push_back(e);
        }
    }
    static void TearDownTestSuite()
    {
        if (sSystem)
            sSystem->release();
        sSystem = nullptr;
        sEngine = nullptr;
        sNested.clear();
        sExamples.clear();
    }

    /// What one play of an instance showed, in updates counted from its start.
    struct Play
    {
        bool stoppedByGame = false;
        bool heard = false; // some block of its group was not silent
        int lastSound = -1; // the last update whose block the group handed anything on in
        int contentEnd = -1; // the last update (before any stop from the game) after which the innermost's content ran
        int innermostStopped = -1; // the update in which the innermost instance stopped
        int stoppedAt = -1; // the update that delivered the top's STOPPED
    };

    /// The playback instance `depth` levels of nesting below the public instance, or null while the chain
    /// is not whole.
    static Zevo::EventInstance* nestedBelow(EventInstance* instance, int depth)
    {
        Zevo::ShadowEventInstance* shadow = nullptr;
        if (Zevo::ShadowEventInstance::resolve((uint32_t)(uintptr_t)instance, &shadow) != ZEVO_OK || !shadow)
            return nullptr;
        Zevo::EventInstance* e = shadow->instance();
        for (int level = 0; e && level < depth; level++) {
            Zevo::EventInstance* below = nullptr;
            for (Zevo::InstrumentInstanceManager* manager : { &e->timelocked(), &e->triggered() })
                for (int i = 0; !below && i < manager->count(); i++)
                    if (manager->at(i)->instrumentModel()->type() == Zevo::ModelType_EventInstrument)
                        below = manager->at(i)->eventInstance();
            e = below;
        }
        return e;
    }

    /// The event's own content still runs: its timeline has not reached its end (silence it was authored with
    /// is its own) and no window of its owner cuts it, or a scatterer may still call a sound (at random times,
    /// until its region ends).
    static bool contentRuns(Zevo::EventInstance* e)
    {
        if (e->fadeEndClock() == 0 && !e->timeline().isFinished())
            return true;
        for (Zevo::InstrumentInstanceManager* manager : { &e->timelocked(), &e->triggered() })
            for (int i = 0; i < manager->count(); i++)
                if (manager->at(i)->instrumentModel()->type() == Zevo::ModelType_SpawningInstrument)
                    return true;
        return false;
    }

    /// Plays an instance of `description` (`depth` levels of nesting above the example's event) until it is
    /// destroyed, stopping it with `stopMode` after `stopAt` updates (-1: once `StopAfterSeconds` of game time have
    /// passed).
    Play play(EventDescription* description, int depth, int stopAt = -1,
        int stopMode = ZEVO_SARNEL_STOP_ALLOWFADEOUT)
    {
        Play seen;
        Played played;
        played.engine = sEngine;
        played.tone = &sTone;
        EventInstance* instance = nullptr;
        EXPECT_EQ(description->createInstance(&instance), ZEVO_OK);
        if (!instance)
            return seen;
        EXPECT_EQ(instance->setUserData(&played), ZEVO_OK);
        EXPECT_EQ(instance->setCallback(Played::callback,
                      ZEVO_SARNEL_EVENT_CALLBACK_STOPPED | ZEVO_SARNEL_EVENT_CALLBACK_DESTROYED
                          | ZEVO_SARNEL_EVENT_CALLBACK_CREATE_PROGRAMMER_SOUND
                          | ZEVO_SARNEL_EVENT_CALLBACK_DESTROY_PROGRAMMER_SOUND),
            ZEVO_OK);
        // Its group is metered from the first block it plays.
        EXPECT_EQ(sSystem->flushCommands(), ZEVO_OK);
        Zevo::ChannelGroup* group = nullptr;
        Zevo::DSP* head = nullptr;
        EXPECT_EQ(instance->getChannelGroup(&group), ZEVO_OK);
        if (group) {
            EXPECT_EQ(group->getDSP(Zevo::ZEVO_CHANNELCONTROL_DSP_HEAD, &head), ZEVO_OK);
        }
        if (head) {
            EXPECT_EQ(head->setMeteringEnabled(false, true), ZEVO_OK);
        }
        EXPECT_EQ(instance->start(), ZEVO_OK);
        EXPECT_EQ(instance->release(), ZEVO_OK);
        int rate = 48000;
        unsigned int block = 1024;
        sEngine->getSoftwareFormat(&rate, nullptr, nullptr);
        sEngine->getDSPBufferSize(&block, nullptr);
        if (stopAt < 0)
            stopAt = int(StopAfterSeconds * rate / block);
        bool innermostSeen = false;
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(WaitSeconds);
        for (int u = 0; head && !played.destroyed && std::chrono::steady_clock::now() < end; u++) {
            played.update = u;
            if (u == stopAt && played.stops == 0) {
                seen.stoppedByGame = true;
                EXPECT_EQ(instance->stop(stopMode), ZEVO_OK);
            }
            if (sSystem->update() != ZEVO_OK) {
                ADD_FAILURE() << "an update failed";
                break;
            }
            // Between updates the test's thread is the runtime's: the instances hold still.
            Zevo::EventInstance* innermost = played.destroyed ? nullptr : nestedBelow(instance, depth);
            if (innermost && !innermost->isStopped()) {
                innermostSeen = true;
                if (played.stops == 0 && !seen.stoppedByGame && contentRuns(innermost))
                    seen.contentEnd = u;
            } else if (innermostSeen && seen.innermostStopped < 0) {
                seen.innermostStopped = u;
            }
            if (played.destroyed || played.stops > 0)
                continue;
            // The block this update mixed sounded when the group handed on anything, silent samples of a
            // sound's own included (the unit is idle only after a block that had nothing).
            Zevo::DspMeteringInfo output {};
            bool idle = true;
            if (head->getMeteringInfo(nullptr, &output) == ZEVO_OK && head->getIdle(&idle) == ZEVO_OK) {
                float peak = 0.0f;
                for (int c = 0; c < output.numchannels && c < 32; c++)
                    peak = std::max(peak, output.peaklevel[c]);
                seen.heard = seen.heard || peak > 0.0f;
                if (peak > 0.0f || !idle)
                    seen.lastSound = u;
            }
        }
        EXPECT_TRUE(played.destroyed) << "the instance is not destroyed within " << WaitSeconds << " s";
        EXPECT_EQ(played.stops, 1);
        EXPECT_FALSE(played.soundFailed);
        // Every programmer sound the game made, however deep the instrument that asked for it, comes back to it
        // before the instance's DESTROYED.
        EXPECT_EQ(played.programmerSounds, 0) << "programmer sounds never handed back";
        EXPECT_EQ(played.handedBackLate, 0) << "programmer sounds handed back after DESTROYED";
        seen.stoppedAt = played.stoppedAt;
        return seen;
    }

    static std::string sSetUpFailure;
    static System* sSystem;
    static Zevo::System* sEngine;
    static std::vector<ZEVO_GUID> sNested;
    static std::vector<Example> sExamples;
    static const std::vector<char> sTone;
};

std::string NestedEnds::sSetUpFailure;
System* NestedEnds::sSystem = nullptr;
Zevo::System* NestedEnds::sEngine = nullptr;
std::vector<ZEVO_GUID> NestedEnds::sNested;
std::vector<Example> NestedEnds::sExamples;
// Longer than the example's programmer instrument, which cuts it.
const std::vector<char> NestedEnds::sTone = toneFile(4 * 48000);

TEST_P(NestedEnds, StoppedComesWithinTwoUpdatesOfTheLastSound)
{
    ASSERT_TRUE(sSetUpFailure.empty()) << sSetUpFailure;
    ASSERT_GE(sExamples.size(), size_t(10)) << "the example's banks hold few events";
    const int depth = GetParam();
    for (size_t c = 0; c < sExamples.size(); c++) {
        SCOPED_TRACE("event " + sExamples[c].name + " nested " + std::to_string(depth) + " deep");
        EventDescription* description = sExamples[c].description;
        if (depth == 0 && !description)
            continue;
        if (depth > 0) {
            const ZEVO_GUID id = nestingEventId(c, depth);
            ASSERT_EQ(sSystem->getEventByID(&id, &description), ZEVO_OK);
        }
        const Play seen = play(description, depth);
        const char* how = seen.stoppedByGame ? "stopped by the game" : "ended by itself";
        EXPECT_TRUE(seen.heard) << "nothing of it sounded";
        ASSERT_GE(seen.stoppedAt, 0) << "no STOPPED";
        ASSERT_GE(seen.lastSound, 0);
        // Its sound ends with its last block, or with its own content when that runs on in silence.
        const int soundEnd = std::max(seen.lastSound, seen.contentEnd);
        EXPECT_GT(seen.stoppedAt, seen.lastSound) << "STOPPED while it sounded";
        EXPECT_LE(seen.stoppedAt - soundEnd, MostUpdatesLate) << how;
        // An end from within reaches the top in the update it happens in (a stop from the top goes down at once).
        if (depth > 0 && !seen.stoppedByGame) {
            EXPECT_EQ(seen.stoppedAt, seen.innermostStopped) << "the innermost event's end reaches the top later";
        }
    }
}

// The game stops the top while the innermost event plays, at once or with a fade, a few updates after the
// start: what the programmer instruments below it still hold comes back to the game (checked in play).
TEST_P(NestedEnds, EveryProgrammerSoundComesBackWhenTheGameStopsTheTopEarly)
{
    ASSERT_TRUE(sSetUpFailure.empty()) << sSetUpFailure;
    const int depth = GetParam();
    for (size_t c = 0; c < sExamples.size(); c++) {
        EventDescription* description = sExamples[c].description;
        if (depth == 0 && !description)
            continue;
        if (depth > 0) {
            const ZEVO_GUID id = nestingEventId(c, depth);
            ASSERT_EQ(sSystem->getEventByID(&id, &description), ZEVO_OK);
        }
        for (const int mode : { ZEVO_SARNEL_STOP_IMMEDIATE, ZEVO_SARNEL_STOP_ALLOWFADEOUT })
            for (const int stopAt : { 0, 1, 3, 10 }) {
                SCOPED_TRACE("event " + sExamples[c].name + " nested " + std::to_string(depth) + " deep, stopped "
                    + (mode == ZEVO_SARNEL_STOP_IMMEDIATE ? "at once" : "with a fade") + " after "
                    + std::to_string(stopAt) + " updates");
                play(description, depth, stopAt, mode);
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, NestedEnds, ::testing::Values(0, 1, Depth),
    [](const ::testing::TestParamInfo<int>& info) { return "Depth" + std::to_string(info.param); });

} // namespace NestedEndsTest

namespace NestedEndsTest {

/// The engine's pool over the C runtime's heap, failing the allocation numbered `sFailAt` (1-based, counted from
/// the moment it is set) once.
struct OnceFailingPool
{
    static std::atomic<long> sCalls;
    static std::atomic<long> sFailAt;
    static std::atomic<bool> sFailed;
    static bool fails()
    {
        const long at = sFailAt.load();
        if (at <= 0 || ++sCalls != at)
            return false;
        sFailed = true;
        return true;
    }
    static void* alloc(unsigned int size, unsigned int, const char*) { return fails() ? nullptr : std::malloc(size); }
    static void* realloc(void* ptr, unsigned int size, unsigned int, const char*)
    {
        return fails() ? nullptr : std::realloc(ptr, size);
    }
    static void free(void* ptr, unsigned int, const char*) { std::free(ptr); }
};
std::atomic<long> OnceFailingPool::sCalls { 0 };
std::atomic<long> OnceFailingPool::sFailAt { 0 };
std::atomic<bool> OnceFailingPool::sFailed { false };

enum class TakeDown { UnloadItsBank, UnloadAll, ReleaseTheRuntime, ReleaseAllInstances, StopAndReleaseAtOnce };

struct TakeDownCase
{
    TakeDown how;
    const char* name;
};
const TakeDownCase TakeDowns[] = { { TakeDown::UnloadItsBank, "its bank unloads" },
    { TakeDown::UnloadAll, "every bank unloads" }, { TakeDown::ReleaseTheRuntime, "the runtime is released" },
    { TakeDown::ReleaseAllInstances, "its description releases its instances" },
    { TakeDown::StopAndReleaseAtOnce, "the game stops it at once and releases it in one update" } };

/// What the game saw of a top instance taken down while the programmer instrument `depth` levels below it held
/// the game's sound.
struct TakenDown
{
    Played played;
    bool failureMade = false; // the allocation to fail was made
};

/// Plays the announcer `depth` levels below a chain's top on a runtime of its own until its programmer
/// instrument has held the game's sound for `heldFor` updates, then takes the top down as `how` says, with the
/// engine's pool failing its `failAt`th allocation from there on (0: none).
TakenDown takeDown(TakeDown how, int depth, int heldFor, long failAt)
{
    TakenDown out;
    Played& played = out.played;
    const char* const announcer = "event:/Dialogue/Announcer";
    int announcerBank = -1;
    for (const traffic::EventInfo& info : traffic::events())
        if (std::strcmp(info.path, announcer) == 0)
            announcerBank = info.bank;
    EXPECT_GE(announcerBank, 0);
    Zevo::MemPool* pool = Zevo::gGlobals->mMemPool;
    OnceFailingPool::sFailAt = 0;
    OnceFailingPool::sFailed = false;
    if (failAt > 0)
        pool->setCallbacks(OnceFailingPool::alloc, OnceFailingPool::realloc, OnceFailingPool::free);
    System* system = nullptr;
    Zevo::System* engine = nullptr;
    EXPECT_EQ(System::create(&system), ZEVO_OK);
    EXPECT_EQ(system->getLowLevelSystem(&engine), ZEVO_OK);
    EXPECT_EQ(engine->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
    EXPECT_EQ(system->initialize(64, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE, ZEVO_INIT_MIX_FROM_UPDATE, nullptr),
        ZEVO_OK);
    std::vector<ZEVO_GUID> nested;
    std::vector<Bank*> banks;
    const std::string failure = loadChained(system, engine, &nested, &banks);
    EXPECT_TRUE(failure.empty()) << failure;
    EXPECT_EQ(system->flushSampleLoading(), ZEVO_OK);
    EventDescription* description = nullptr;
    EXPECT_EQ(system->getEvent(announcer, &description), ZEVO_OK);
    if (description && depth > 0) {
        size_t chain = 0;
        for (EventDescription* bottom = nullptr; chain < nested.size(); chain++)
            if (system->getEventByID(&nested[chain], &bottom) == ZEVO_OK && bottom == description)
                break;
        EXPECT_LT(chain, nested.size()) << "no chain nests the announcer";
        const ZEVO_GUID top = NestingChains::eventId(chain, depth, Depth);
        description = nullptr;
        EXPECT_EQ(system->getEventByID(&top, &description), ZEVO_OK);
    }
    played.engine = engine;
    const std::vector<char> tone = toneFile(4 * 48000);
    played.tone = &tone;
    EventInstance* instance = nullptr;
    if (description && failure.empty() && announcerBank >= 0) {
        EXPECT_EQ(description->createInstance(&instance), ZEVO_OK);
    }
    if (instance) {
        EXPECT_EQ(instance->setUserData(&played), ZEVO_OK);
        EXPECT_EQ(instance->setCallback(Played::callback,
                      ZEVO_SARNEL_EVENT_CALLBACK_DESTROYED | ZEVO_SARNEL_EVENT_CALLBACK_CREATE_PROGRAMMER_SOUND
                          | ZEVO_SARNEL_EVENT_CALLBACK_DESTROY_PROGRAMMER_SOUND),
            ZEVO_OK);
        EXPECT_EQ(instance->start(), ZEVO_OK);
        if (how != TakeDown::StopAndReleaseAtOnce) {
            EXPECT_EQ(instance->release(), ZEVO_OK);
        }
        // Until the programmer instrument below holds the game's sound, then on for `heldFor`.
        int held = -1;
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(WaitSeconds);
        for (int u = 0; !played.destroyed && (held < 0 || u < held + heldFor) && std::chrono::steady_clock::now() < end;
             u++) {
            EXPECT_EQ(system->update(), ZEVO_OK);
            if (held < 0 && played.programmerSounds > 0)
                held = u;
        }
        EXPECT_GT(played.programmerSounds, 0) << "the programmer instrument holds no sound";
        EXPECT_FALSE(played.destroyed);
        OnceFailingPool::sCalls = 0;
        OnceFailingPool::sFailAt = failAt;
        // Each call may fail for the memory it lacks; the instance goes all the same.
        // A call may fail for the memory it lacks: the instance then goes with the runtime at the latest.
        bool refused = false;
        const auto said = [&refused](ZEVO_RESULT result) {
            refused = refused || result == ZEVO_ERR_MEMORY;
            return result == ZEVO_OK || result == ZEVO_ERR_MEMORY;
        };
        switch (how) {
        case TakeDown::UnloadItsBank:
            EXPECT_PRED1(said, banks[size_t(announcerBank)]->unload());
            break;
        case TakeDown::UnloadAll:
            EXPECT_PRED1(said, system->unloadAll());
            break;
        case TakeDown::ReleaseTheRuntime:
            EXPECT_EQ(system->release(), ZEVO_OK);
            system = nullptr;
            break;
        case TakeDown::ReleaseAllInstances:
            EXPECT_PRED1(said, description->releaseAllInstances());
            break;
        case TakeDown::StopAndReleaseAtOnce:
            EXPECT_PRED1(said, instance->stop(ZEVO_SARNEL_STOP_IMMEDIATE));
            EXPECT_PRED1(said, instance->release());
            break;
        }
        const auto gone = std::chrono::steady_clock::now() + std::chrono::duration<double>(WaitSeconds);
        while (system && !refused && !played.destroyed && std::chrono::steady_clock::now() < gone)
            EXPECT_PRED1(said, system->update());
        EXPECT_TRUE(played.destroyed || refused) << "the top is not destroyed";
    }
    OnceFailingPool::sFailAt = 0;
    out.failureMade = OnceFailingPool::sFailed;
    if (system) {
        EXPECT_EQ(system->release(), ZEVO_OK);
    }
    if (failAt > 0)
        pool->setCallbacks(nullptr, nullptr, nullptr);
    return out;
}

// The top instance is taken down while an instance nested below it still holds a programmer sound of the
// game's: however deep the programmer instrument sits, and whether the unload of the top's bank or of every
// bank, the runtime's release, the description's release of its instances or the game's stop and release in
// one update takes the top down, the game gets every sound back before the top's DESTROYED.
TEST(NestedTopGoes, EveryProgrammerSoundBelowComesBackWhateverTakesTheTopDown)
{
    ASSERT_FALSE(traffic::exampleFolder().empty()) << "no built example project: set ZEVO_EXAMPLE_PROJECT";
    for (const TakeDownCase& how : TakeDowns)
        for (const int depth : { 0, 1, Depth })
            for (const int heldFor : { 0, 4 }) {
                SCOPED_TRACE(std::string(how.name) + ", the programmer instrument " + std::to_string(depth)
                    + " levels below the top, " + std::to_string(heldFor) + " updates after it made its sound");
                const TakenDown seen = takeDown(how.how, depth, heldFor, 0);
                EXPECT_TRUE(seen.played.destroyed) << "the top is not destroyed";
                EXPECT_FALSE(seen.played.soundFailed);
                EXPECT_EQ(seen.played.programmerSounds, 0) << "programmer sounds never handed back";
                EXPECT_EQ(seen.played.handedBackLate, 0) << "programmer sounds handed back after DESTROYED";
            }
}

// The same with one allocation failing, each in turn, from the game's call that takes the top down on (the
// description's release of its instances, the stop and release): the release holds and the top goes, its
// programmer sounds handed back first.
TEST(NestedTopGoes, EveryProgrammerSoundBelowComesBackWhenAnAllocationFailsAsTheTopGoes)
{
    ASSERT_FALSE(traffic::exampleFolder().empty()) << "no built example project: set ZEVO_EXAMPLE_PROJECT";
    for (const TakeDownCase& how : TakeDowns) {
        if (how.how != TakeDown::ReleaseAllInstances && how.how != TakeDown::StopAndReleaseAtOnce)
            continue;
        for (const int depth : { 1, Depth }) {
            // Until the call and what follows it make fewer allocations than the one to fail.
            long failAt = 1;
            for (; failAt <= 1000; failAt++) {
                SCOPED_TRACE(std::string(how.name) + ", the programmer instrument " + std::to_string(depth)
                    + " levels below the top, allocation " + std::to_string(failAt) + " from there on fails");
                const TakenDown seen = takeDown(how.how, depth, 0, failAt);
                EXPECT_TRUE(seen.played.destroyed) << "the top is not destroyed";
                EXPECT_EQ(seen.played.programmerSounds, 0) << "programmer sounds never handed back";
                EXPECT_EQ(seen.played.handedBackLate, 0) << "programmer sounds handed back after DESTROYED";
                if (!seen.failureMade || HasFailure())
                    break;
            }
            EXPECT_LE(failAt, 1000) << how.name << ": the take-down makes more allocations than the test fails";
        }
    }
}

} // namespace NestedEndsTest
