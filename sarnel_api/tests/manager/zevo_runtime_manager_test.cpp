// The runtime manager's lifecycle: slots, the init variants (tool and game runtime, non-real-time outputs,
// a device that cannot open, live connection), the update look-ahead and clean failure at every allocation.
#include "runtime_test_support.h"
#include "zevo_runtime_manager.h"

#include "zevo_asyncmanager.h"
#include "zevo_liveupdate_observers.h"

#include "zevo_globals.h"
#include "zevo_memory.h"
#include "zevo_output.h"
#include "zevo_systemi.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace Zevo;

namespace {

// Matched as a substring of the captured log, so the wording, the spaces around the colon and the
// closing newline all count. If the message is reworded, only the cases that expect the warning
// fail; those that expect none would go on passing.
const char* const kNrtWarning = "WARNING : _NRT output mode being used, forcing ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE.\n";

// Counts the occupied entries of the process-wide slot table. Tests call it first as a
// precondition and last as a leak check, because a manager left behind by one test takes a slot
// from the next and shifts the indices it expects.
int usedSlots()
{
    int used = 0;
    for (int i = 0; i < ZEVO_MAX_MANAGERS; i++)
        used += Manager::slot(i) ? 1 : 0;
    return used;
}

TEST(ManagerLifecycle, NinthCreateIsRefusedAndTheLowestFreeSlotIsReused)
{
    // The loop below expects create number i to land in slot i, which holds only when the table
    // starts empty.
    ASSERT_EQ(usedSlots(), 0);
    Manager* managers[ZEVO_MAX_MANAGERS] = {};
    for (int i = 0; i < ZEVO_MAX_MANAGERS; i++) {
        ASSERT_EQ(Manager::create(false, &managers[i]), ZEVO_OK);
        EXPECT_EQ(managers[i]->mManagerIndex, i);
    }
    Manager* ninth = nullptr;
    // Taken with the table already full, so the comparison after the refused create covers nothing
    // but what that one attempt allocated and had to give back.
    const unsigned int before = gGlobals->mMemPool->getCurrentAlloced();
    EXPECT_EQ(Manager::create(false, &ninth), ZEVO_ERR_MEMORY);
    EXPECT_EQ(ninth, nullptr);
    EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), before) << "the refused manager's parts are freed";
    for (int i = 0; i < ZEVO_MAX_MANAGERS; i++)
        EXPECT_EQ(Manager::slot(i), managers[i]);

    // Slot 5 is freed before slot 2, so handing out the earliest freed slot would give 5. The next
    // create must give 2, the lowest free one.
    ASSERT_EQ(managers[5]->release(), ZEVO_OK);
    ASSERT_EQ(managers[2]->release(), ZEVO_OK);
    Manager* again = nullptr;
    ASSERT_EQ(Manager::create(true, &again), ZEVO_OK);
    EXPECT_EQ(again->mManagerIndex, 2);
    managers[2] = again;
    // Slot 5 was released above and nothing replaced it. The null entry makes the loop below skip
    // it, where the old pointer would be released twice.
    managers[5] = nullptr;
    for (Manager* m : managers) {
        if (m) {
            EXPECT_EQ(m->release(), ZEVO_OK);
        }
    }
    EXPECT_EQ(usedSlots(), 0);
    EXPECT_EQ(Manager::create(false, nullptr), ZEVO_ERR_INVALID_PARAM);
}

// Games start and end their runtimes on threads of their own. Two runtimes made at one moment must never take
// one slot: they would share a handle, one game's calls would run the other's runtime, and its release would
// free the runtime the other still starts (a crash seen in games played side by side).
TEST(ManagerLifecycle, RuntimesMadeOnSeveralThreadsAtOnceEachTakeASlotOfTheirOwn)
{
    ASSERT_EQ(usedSlots(), 0);
    const int threads = ZEVO_MAX_MANAGERS;
    // The claim alone, on every thread at once, round after round: each round's threads are let go together.
    std::vector<std::unique_ptr<Manager>> claimants;
    // The claimants are bare managers, neither created nor initialised through the API. Only their
    // addresses go into the slot table, and the unique pointers free them once the workers are
    // joined and every slot is given back.
    for (int i = 0; i < threads; i++)
        claimants.emplace_back(new Manager);
    // These counters are running totals that are not reset between rounds. Round r is complete
    // when a counter reaches threads * (r + 1): with eight threads, 8 after the first round and 16
    // after the second.
    std::atomic<int> round { 0 }, arrived { 0 }, claimed { 0 };
    std::atomic<bool> stop { false };
    int slots[ZEVO_MAX_MANAGERS] = {};
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; i++)
        workers.emplace_back([&, i] {
            // Here seen is the number of rounds this worker has finished. The main thread raises
            // round by one only after every worker has claimed, so a worker can neither miss a
            // round nor run one twice.
            for (int seen = 0;; seen++) {
                while (round.load() == seen && !stop.load())
                    std::this_thread::yield();
                if (stop.load())
                    return;
                arrived++;
                // Second gate: it spins without yielding, so the threads leave it as close
                // together as possible and their claims really overlap. A yield here would spread
                // them out and make a collision less likely to show.
                while (arrived.load() < threads * (seen + 1))
                    ;
                // Each worker writes only its own element. The atomic increment after it publishes
                // the plain int, so the main thread may read the whole array once claimed has
                // reached the round's total.
                slots[i] = Manager::claimSlot(claimants[i].get());
                claimed++;
            }
        });
    // The test is bounded twice, by 700 ms and by 4000 rounds, so a slow or heavily loaded machine
    // runs fewer rounds instead of taking longer.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(700);
    int rounds = 0, shared = 0;
    for (; rounds < 4000 && std::chrono::steady_clock::now() < until; rounds++) {
        round++;
        while (claimed.load() < threads * (rounds + 1))
            std::this_thread::yield();
        // Two workers with the same slot shrink the set below the number of threads, and -1 stands
        // for a claim that found no slot. Either one marks the round as bad; the owner of each
        // slot is compared only in good rounds.
        const std::set<int> distinct(slots, slots + threads);
        if (distinct.size() != (size_t)threads || distinct.count(-1))
            shared++;
        else
            for (int i = 0; i < threads; i++)
                EXPECT_EQ(Manager::slot(slots[i]), claimants[i].get()) << "slot " << slots[i];
        // There are as many workers as slots, so each round fills the table completely. Without
        // giving all of them back here, the next round's claims would find no room.
        for (int slot : distinct)
            Manager::releaseSlot(slot);
    }
    // Set only after the last round's claims are all counted, so no worker can be held in the
    // arrival gate, which does not look at stop. They are all on their way to the first wait,
    // which does.
    stop = true;
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(shared, 0) << "rounds in which two threads took one slot, of " << rounds;
    EXPECT_EQ(usedSlots(), 0);
}

TEST(ManagerLifecycle, CreationAppliesTheDefaults)
{
    Manager* m = nullptr;
    ASSERT_EQ(Manager::create(true, &m), ZEVO_OK);
    // Read before any init call, so these values come from create itself.
    const ZEVO_SARNEL_ADVANCEDSETTINGS& a = m->getAdvancedSettings();
    EXPECT_EQ(a.cbsize, 20);
    EXPECT_EQ(a.commandqueuesize, 32768u);
    EXPECT_EQ(a.handleinitialsize, 65536u);
    EXPECT_EQ(a.studioupdateperiod, 20);
    EXPECT_EQ(a.idlesampledatapoolsize, 262144);
    EXPECT_EQ(m->mListenerCount, 1);
    // Every weight is preset to 1, including those of listeners beyond the one that is active at
    // first.
    for (float w : m->mListenerWeights)
        EXPECT_EQ(w, 1.0f);
    EXPECT_TRUE(m->mIsTool);
    EXPECT_FALSE(m->mIsInitialized);
    EXPECT_NE(m->profile(), nullptr) << "the tool runtime makes its own outgoing connection";
    EXPECT_EQ(m->release(), ZEVO_OK);

    ASSERT_EQ(Manager::create(false, &m), ZEVO_OK);
    EXPECT_EQ(m->profile(), nullptr);
    EXPECT_EQ(m->release(), ZEVO_OK);
}

// The async manager's command storage asks for 16-byte alignment, more than a plain pool block gives.
TEST(ManagerLifecycle, InitPlacesEachPartAtTheAlignmentItsTypeAsksFor)
{
    for (bool tool : { true, false }) {
        SCOPED_TRACE(tool ? "tool" : "game");
        // The baseline is taken anew for each kind of manager and compared after release, so a
        // part placed with special alignment must also be freed completely.
        const unsigned int before = gGlobals->mMemPool->getCurrentAlloced();
        Manager* m = nullptr;
        ASSERT_EQ(Manager::create(tool, &m), ZEVO_OK);
        ASSERT_EQ(m->system()->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
        ASSERT_EQ(m->init(32, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE, ZEVO_INIT_THREAD_UNSAFE, nullptr), ZEVO_OK);
        ASSERT_NE(m->asyncManager(), nullptr);
        // The remainder is the distance past the last aligned address. With 16-byte alignment, an
        // address ending in hex 8 leaves 8 and fails.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(m->asyncManager()) % alignof(AsyncManager), 0u);
        ASSERT_EQ(m->release(), ZEVO_OK);
        EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), before);
    }
}

// One row of the init table: the runtime kind, output and flags that go in, the result init must
// give, and whether the forced-synchronous warning must appear in the log.
struct InitCase
{
    const char* name;
    bool tool;
    int output;
    unsigned int sarnelFlags;
    ZEVO_RESULT result;
    bool warning;
};

class ManagerInit : public ::testing::TestWithParam<InitCase>
{
};

TEST_P(ManagerInit, NonRealTimeOutputsForceSynchronousUpdates)
{
    const InitCase& c = GetParam();
    ZevoTest::TempFolder folder;
    const std::string wav = folder.file("out.wav");
    Manager* m = nullptr;
    ASSERT_EQ(Manager::create(c.tool, &m), ZEVO_OK);
    ASSERT_EQ(m->system()->setOutput(c.output), ZEVO_OK);
    ZevoTest::LogCapture log(ZEVO_DEBUG_WARNING);
    // The last argument hands the file path to the wav writer cases. It is passed for the other
    // outputs as well, so one call serves the whole table.
    EXPECT_EQ(m->init(1024, c.sarnelFlags, ZEVO_INIT_THREAD_UNSAFE, (void*)wav.c_str()), c.result);
    // Checked in both directions. The warning belongs only to a non-real-time output started
    // without the synchronous flag; the row that already passes the flag with the wav writer must
    // stay quiet.
    EXPECT_EQ(log.contains(kNrtWarning), c.warning);
    if (c.result == ZEVO_OK) {
        EXPECT_TRUE(m->mIsInitialized);
        // Derived from the outputs in this table, where everything except NOSOUND is
        // non-real-time. NOSOUND with flags 0 gives false, WAVWRITER_NRT with flags 0 gives true.
        // A row with another real-time output would need this expression extended.
        const bool synchronous = c.output != ZEVO_OUTPUTTYPE_NOSOUND || (c.sarnelFlags & ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE);
        EXPECT_EQ((m->mSarnelFlags & ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE) != 0, synchronous);
        EXPECT_EQ(m->asyncManager()->isAsynchronous(), !synchronous);
        if (synchronous) {
            EXPECT_EQ(m->lookAhead(), 0) << "a synchronous runtime schedules without look-ahead";
        } else {
            // The 20 ms default period rounds up to 1024 samples at 48 kHz, about 21.3 ms, and two
            // of those make 2048.
            EXPECT_EQ(m->lookAhead(), 2048) << "two rounded update periods";
        }
        EXPECT_EQ(m->mMaxChannels, 1024);
        EXPECT_NE(m->asyncManager(), nullptr);
        EXPECT_NE(m->monitoring(), nullptr);
        if (synchronous) {
            // 100 ms at 48 kHz is 0.1 * 48000 = 4800 samples. This look-ahead belongs to the
            // playback core and is separate from the manager's own, which is 0 in the same case.
            EXPECT_EQ(m->playbackSystem()->mLookAhead, 4800) << "the playback core schedules 100 ms ahead when synchronous";
        }
        EXPECT_TRUE(ObserverLists::contains(m->models().list(SharedList_Factory), m->playbackSystem()));
        EXPECT_TRUE(m->liveUpdate()->isRegistered(m));
        EXPECT_NE(m->models().mEventFactory, nullptr);
        EXPECT_EQ(WeakHandleSystem::stats(m->mManagerIndex).capacity, 8192u) << "65536 bytes of handle table: one page";
        int output = -1;
        ASSERT_EQ(m->system()->getOutput(&output), ZEVO_OK);
        EXPECT_EQ(output, c.output);
    } else {
        EXPECT_FALSE(m->mIsInitialized);
        EXPECT_EQ(m->mManagerIndex, -1) << "a failed init gives the slot back";
        EXPECT_EQ(m->system(), nullptr);
    }
    // Read before release, since the manager must not be touched afterwards. A failed init has
    // already set it to -1, which is no valid index for the handle statistics, hence the test
    // below.
    const int index = m->mManagerIndex;
    EXPECT_EQ(m->release(), ZEVO_OK);
    EXPECT_EQ(usedSlots(), 0);
    if (index >= 0) {
        EXPECT_EQ(WeakHandleSystem::stats(index).pages, 0);
    }
}

// The lambda turns the name field into the last part of the test's name, so names must be unique
// and limited to letters, digits and underscores, as googletest requires.
INSTANTIATE_TEST_SUITE_P(
    Variants, ManagerInit,
    ::testing::Values(
        InitCase{"ToolOnWavWriterNrt", true, ZEVO_OUTPUTTYPE_WAVWRITER_NRT, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE,
                 ZEVO_OK, false},
        InitCase{"ToolOnWavWriterNrtUnflagged", true, ZEVO_OUTPUTTYPE_WAVWRITER_NRT, 0, ZEVO_OK, true},
        InitCase{"GameOnNoSoundNrtUnflagged", false, ZEVO_OUTPUTTYPE_NOSOUND_NRT, 0, ZEVO_OK, true},
        InitCase{"GameOnNoSoundSynchronous", false, ZEVO_OUTPUTTYPE_NOSOUND, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE,
                 ZEVO_OK, false},
        // A real-time output keeps the update thread.
        InitCase{"GameWithUpdateThread", false, ZEVO_OUTPUTTYPE_NOSOUND, 0, ZEVO_OK, false}),
    [](const ::testing::TestParamInfo<InitCase>& info) { return std::string(info.param.name); });

TEST(ManagerLifecycle, AnOutputThatCannotOpenFallsBackToNoSoundOnlyForTheTool)
{
    // The parent folder does not exist, so the wav writer cannot create its file and opening the
    // output fails.
    const char* unwritable = "/nonexistent-folder/sub/out.wav";
    struct Case
    {
        bool tool;
        bool succeeds;
    };
    for (const Case& c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.tool ? "tool" : "game");
        Manager* m = nullptr;
        ASSERT_EQ(Manager::create(c.tool, &m), ZEVO_OK);
        ASSERT_EQ(m->system()->setOutput(ZEVO_OUTPUTTYPE_WAVWRITER), ZEVO_OK);
        ZevoTest::LogCapture quiet(0);
        const ZEVO_RESULT result = m->init(64, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE, 0, (void*)unwritable);
        if (c.succeeds) {
            ASSERT_EQ(result, ZEVO_OK);
            // Asks the engine which output it ended up with. WAVWRITER was selected above, so
            // NOSOUND here proves that init switched over and did not merely ignore the error.
            int output = -1;
            ASSERT_EQ(m->system()->getOutput(&output), ZEVO_OK);
            EXPECT_EQ(output, ZEVO_OUTPUTTYPE_NOSOUND);
        } else {
            EXPECT_NE(result, ZEVO_OK);
            EXPECT_FALSE(m->mIsInitialized);
        }
        // Release is due after a failed init too: init reports the error but leaves the manager
        // object with the caller.
        EXPECT_EQ(m->release(), ZEVO_OK);
    }
    EXPECT_EQ(usedSlots(), 0);
}

TEST(ManagerLifecycle, LiveConnectionUsesTheEngineProfilerServer)
{
    Manager* m = nullptr;
    ASSERT_EQ(Manager::create(false, &m), ZEVO_OK);
    ZEVO_ADVANCEDSETTINGS settings;
    memset(&settings, 0, sizeof(settings));
    settings.cbSize = sizeof(settings);
    // The current settings are fetched first and only the two profiler fields are changed, so the
    // rest goes back as it was. The size field is filled in before the call.
    ASSERT_EQ(m->system()->getAdvancedSettings(&settings), ZEVO_OK);
    // Gives a port from 30000 to 49999, which fits an unsigned short. Process 12345 gets 42345.
    // Test processes running side by side get different ports unless their ids differ by a
    // multiple of 20000.
    settings.profilerPort = (unsigned short)(30000 + getpid() % 20000);
    settings.profilerBindAddress = "127.0.0.1";
    ASSERT_EQ(m->system()->setAdvancedSettings(&settings), ZEVO_OK);
    ASSERT_EQ(m->system()->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
    ASSERT_EQ(m->init(32, ZEVO_SARNEL_INIT_LIVE_CONNECTION | ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE, 0, nullptr),
              ZEVO_OK);
    Profile* server = ((SystemI*)m->system())->getProfile();
    ASSERT_NE(server, nullptr) << "the engine was started with its profiler";
    // The manager, live update and monitoring must all hold the engine's one server. The first
    // check compares pointers, so a second connection made by the manager would fail it.
    EXPECT_EQ(m->profile(), server);
    EXPECT_EQ(m->liveUpdate()->mProfile, server);
    EXPECT_EQ(m->monitoring()->mProfile, server);
    EXPECT_FALSE(m->liveUpdate()->isConnected());
    EXPECT_STREQ(m->liveUpdate()->statusString(), "Disconnected") << "never connected";
    EXPECT_EQ(m->release(), ZEVO_OK);

    // Without the flag a game runtime has no profiler connection and no live update.
    ASSERT_EQ(Manager::create(false, &m), ZEVO_OK);
    ASSERT_EQ(m->system()->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
    ASSERT_EQ(m->init(32, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE, 0, nullptr), ZEVO_OK);
    EXPECT_EQ(m->profile(), nullptr);
    // The live update object exists in this case as well; it is only left uninitialised, so
    // callers must look at the flag and not at the pointer.
    EXPECT_FALSE(m->liveUpdate()->mInitialized);
    EXPECT_EQ(((SystemI*)m->system())->getProfile(), nullptr);
    EXPECT_EQ(m->release(), ZEVO_OK);
}

TEST(ManagerLifecycle, ToolRuntimeSwitchesOnEngineWideDSPTiming)
{
    // The switch is shared by the whole process. Clearing it first keeps an earlier tool runtime
    // from making the check pass, and clearing it at the end keeps this one from affecting later
    // tests.
    gGlobals->mMeasureDSPCPU = 0;
    Manager* m = nullptr;
    ASSERT_EQ(Manager::create(true, &m), ZEVO_OK);
    ASSERT_EQ(m->system()->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
    ASSERT_EQ(m->init(1024, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE, ZEVO_INIT_THREAD_UNSAFE, nullptr), ZEVO_OK);
    EXPECT_NE(gGlobals->mMeasureDSPCPU, 0);
    EXPECT_TRUE(m->liveUpdate()->mInitialized) << "the tool runtime always sets up live update";
    EXPECT_TRUE(m->liveUpdate()->mIsTool);
    // The tool's set forwards edits: its observers join the creation list and the kind lists.
    ToolLiveUpdateObserverSet* set = static_cast<ToolLiveUpdateObserverSet*>(m->mLiveUpdateObservers);
    ASSERT_EQ(set->attach(), ZEVO_OK);
    EXPECT_TRUE(ObserverLists::contains(m->models().list(SharedList_Factory), set->observer(25)));
    EXPECT_TRUE(ObserverLists::contains(m->models().list(SharedList_MixerStrip), set->observer(0)));
    EXPECT_TRUE(ObserverLists::contains(m->models().list(SharedList_SnapshotModel), set->observer(24)));
    ASSERT_EQ(set->detach(), ZEVO_OK);
    EXPECT_EQ(m->release(), ZEVO_OK);
    gGlobals->mMeasureDSPCPU = 0;
}

namespace {

/// Blocks the runtime's real-time mixer thread has mixed so far.
unsigned int mixTicks(Manager* m)
{
    // An atomic load because the mixer thread advances the counter while the test reads it.
    // Relaxed order is enough, as nothing else is read on the strength of the value.
    return __atomic_load_n(&((SystemI*)m->system())->mOutput->mMixTick, __ATOMIC_RELAXED);
}

/// Waits (up to ten seconds) until the mixer thread has mixed `count` more blocks.
bool waitForBlocks(Manager* m, unsigned int count)
{
    // Progress is measured as an unsigned difference, so it stays right when the counter wraps:
    // from 4294967295 to 1 is 2 blocks.
    const unsigned int start = mixTicks(m);
    for (int i = 0; i < 10000 && mixTicks(m) - start < count; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return mixTicks(m) - start >= count;
}

} // namespace

// The tool runs several runtimes at once: each one's init sets the engine-wide timing switch that the mixer
// threads of those already running read on every block (a checked build reports an unordered store).
TEST(ManagerLifecycle, AToolRuntimeStartsWhileAnotherOneMixes)
{
    Manager* first = nullptr;
    ASSERT_EQ(Manager::create(true, &first), ZEVO_OK);
    // A real-time output, unlike the NRT outputs elsewhere, because this runtime has to mix on a
    // thread of its own while the others start.
    ASSERT_EQ(first->system()->setOutput(ZEVO_OUTPUTTYPE_NOSOUND), ZEVO_OK);
    ASSERT_EQ(first->init(64, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE, 0, nullptr), ZEVO_OK);
    // Proves that the mixer thread is already running before the second runtime's init stores the
    // switch. Otherwise the two accesses might not overlap at all.
    ASSERT_TRUE(waitForBlocks(first, 2)) << "the first runtime mixes on its own thread";
    for (int round = 0; round < 3; round++) {
        SCOPED_TRACE(round);
        Manager* next = nullptr;
        ASSERT_EQ(Manager::create(true, &next), ZEVO_OK);
        ASSERT_EQ(next->system()->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
        ASSERT_EQ(next->init(64, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE, ZEVO_INIT_THREAD_UNSAFE, nullptr), ZEVO_OK);
        // Loaded atomically because the first runtime's mixer thread is still using the switch.
        // The plain store at the end of the test is made only after that runtime has been
        // released.
        EXPECT_NE(__atomic_load_n(&gGlobals->mMeasureDSPCPU, __ATOMIC_RELAXED), 0);
        EXPECT_TRUE(waitForBlocks(first, 1)) << "the first runtime goes on mixing";
        EXPECT_EQ(next->release(), ZEVO_OK);
    }
    EXPECT_EQ(first->release(), ZEVO_OK);
    gGlobals->mMeasureDSPCPU = 0;
}

TEST(ManagerLifecycle, LookAheadIsTwoRoundedUpdatePeriods)
{
    struct Case
    {
        unsigned int block;
        int rate;
        float period;
        bool synchronous;
        int lookAhead;
    };
    // The period is rounded up to whole blocks: 0.020 s at 48 kHz is 960 samples, so 1 block of
    // 1024, 2 of 512 or 4 of 256, each 1024 samples, and two periods are 2048. At 24 kHz one 1024
    // block lasts 42.7 ms, which is 2048 samples at 48 kHz, doubled to 4096.
    const Case cases[] = {
        {1024, 48000, 0.020f, false, 2048}, // 20 ms rounds up to one 21.3 ms block
        {512, 48000, 0.020f, false, 2048},  // two blocks of 10.7 ms
        {256, 48000, 0.020f, false, 2048},  // four blocks of 5.3 ms: 21.3 ms
        {1024, 24000, 0.020f, false, 4096}, // one block of 42.7 ms
        {64, 48000, 0.001f, false, 128},    // never less than one block
        {1024, 48000, 0.020f, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.block << " @ " << c.rate << ", " << c.period);
        const float rounded = AsyncManager::roundPeriod(c.block, c.rate, c.period);
        // The mixer's rate goes into the rounding only. The look-ahead is counted at 48 kHz
        // whatever that rate is, which is why the 24 kHz row doubles.
        EXPECT_EQ(Manager::lookAheadFor(rounded, c.synchronous), c.lookAhead);
    }
}

TEST(ManagerLifecycle, CommandQueueLockBelongsToOneThread)
{
    Manager* m = nullptr;
    ASSERT_EQ(Manager::create(false, &m), ZEVO_OK);
    ASSERT_EQ(m->system()->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
    ASSERT_EQ(m->init(8, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE, 0, nullptr), ZEVO_OK);
    AsyncManager* async = m->asyncManager();
    EXPECT_EQ(async->leaveCommandQueueLock(), ZEVO_ERR_INVALID_THREAD) << "not held";
    ASSERT_EQ(async->enterCommandQueueLock(), ZEVO_OK);
    EXPECT_TRUE(async->isLockedByCaller());
    EXPECT_EQ(async->leaveCommandQueueLock(), ZEVO_OK);
    EXPECT_FALSE(async->isLockedByCaller());
    EXPECT_EQ(m->release(), ZEVO_OK);
}

TEST(ManagerUpdate, MonitoringWorkRunsOnlyForTheRequestedSubTypes)
{
    Manager* m = nullptr;
    ASSERT_EQ(Manager::create(false, &m), ZEVO_OK);
    ASSERT_EQ(m->system()->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
    ASSERT_EQ(m->init(8, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE, 0, nullptr), ZEVO_OK);
    Monitoring::Module* monitoring = m->monitoring();
    EXPECT_EQ(m->update(), ZEVO_OK) << "nothing requested: no monitoring work";
    EXPECT_EQ(m->mMonitoringDSP, nullptr);
    EXPECT_EQ(m->mCommandCapture, nullptr);
    // Each request builds its record on every update while it stands; the output capture's unit and the
    // command capture's writer come with their request and go with it.
    struct Case
    {
        int subType;
        bool remote;
    } cases[] = { { 1, false }, { 2, false }, { 4, false }, { 5, false }, { 6, false },
                  { 1, true },  { 2, true },  { 4, true },  { 5, true },  { 6, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.subType) + (c.remote ? " remote" : " local"));
        auto request = [&](bool on) {
            if (!c.remote)
                return monitoring->setDataSubTypeEnabled(c.subType, on);
            // What a peer's message asks.
            uint8_t message[40] = {};
            // The first word is the size of the whole message, 40 bytes. The 12-byte header is
            // followed by 12 bytes of fields, the second naming the sub type and the third
            // switching it on or off; the remaining 16 bytes stay zero.
            const uint32_t header[3] = { 40, 0, 8u | (3u << 16) };
            const uint32_t fields[3] = { 0, (uint32_t)c.subType, on ? 1u : 0u };
            memcpy(message, header, sizeof(header));
            memcpy(message + 12, fields, sizeof(fields));
            return monitoring->onPacket((const ProfilePacketHeader*)message, nullptr);
        };
        ASSERT_EQ(request(true), ZEVO_OK);
        EXPECT_TRUE(monitoring->isRequested(c.subType));
        const bool capture = c.subType == Monitoring::CommandCapture;
        {
            ZevoTest::LogCapture log(ZEVO_DEBUG_TRACE);
            EXPECT_EQ(m->update(), ZEVO_OK);
            EXPECT_FALSE(log.contains("ZEVO_RESULT = 66"));
        }
        // The unit and the writer are made by the update that follows the request, not by the
        // request itself. In the same way they disappear only with the update after the request is
        // withdrawn.
        EXPECT_EQ(m->mMonitoringDSP != nullptr, c.subType == Monitoring::OutputCapture);
        EXPECT_EQ(m->mCommandCapture != nullptr, capture);
        ASSERT_EQ(request(false), ZEVO_OK);
        EXPECT_FALSE(monitoring->isRequested(c.subType));
        EXPECT_EQ(m->update(), ZEVO_OK);
        EXPECT_EQ(m->mMonitoringDSP, nullptr);
        EXPECT_EQ(m->mCommandCapture, nullptr);
    }
    // Sub types outside 1 to 6 cannot be enabled.
    for (int subType : { 0, 7, -1 }) {
        EXPECT_EQ(monitoring->setDataSubTypeEnabled(subType, true), ZEVO_ERR_INVALID_PARAM) << subType;
        EXPECT_FALSE(monitoring->isRequested(subType));
    }
    EXPECT_EQ(m->release(), ZEVO_OK);
}

TEST(ManagerLifecycle, FailingEachAllocationOfCreateAndInitFailsCleanly)
{
    RuntimeTest::PoolSpy spy;
    ZevoTest::LogCapture quiet(0);
    for (bool tool : {true, false}) {
        SCOPED_TRACE(tool ? "tool" : "game");
        const unsigned int before = gGlobals->mMemPool->getCurrentAlloced();
        int refused = 0;
        bool completed = false;
        // Run n refuses the nth pool allocation. The loop ends with the first run that never
        // reaches its nth allocation, since by then every earlier one has been refused once; 5000
        // is only a stop against running forever.
        for (int n = 1; n < 5000 && !completed; n++) {
            spy.failAt(n);
            Manager* m = nullptr;
            ZEVO_RESULT result = Manager::create(tool, &m);
            if (result == ZEVO_OK) {
                result = m->system()->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT);
                if (result == ZEVO_OK)
                    result = m->init(64, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE, ZEVO_INIT_THREAD_UNSAFE, nullptr);
            } else {
                EXPECT_EQ(m, nullptr);
            }
            // The answer is read before the spy is disarmed, and the spy is disarmed before
            // release, so that cleaning up is not itself hit by the refusal.
            const bool failed = spy.failed();
            spy.failAt(0);
            // The engine may recover from some failures (the tool also retries without a device); whatever
            // the outcome, the result tells the truth and nothing is left behind.
            if (m) {
                EXPECT_EQ(m->mIsInitialized, result == ZEVO_OK) << "allocation " << n;
                ASSERT_EQ(m->release(), ZEVO_OK) << "allocation " << n;
            }
            refused += result != ZEVO_OK ? 1 : 0;
            completed = !failed;
            ASSERT_EQ(usedSlots(), 0) << "allocation " << n;
            ASSERT_EQ(gGlobals->mMemPool->getCurrentAlloced(), before) << "allocation " << n;
        }
        EXPECT_TRUE(completed);
        // Guards against a test that proves nothing: if the spy refused no allocation, the first
        // run would already count as complete with refused still at 0.
        EXPECT_GT(refused, 10);
    }
}

} // namespace
