// A whole game under failing allocations: the runtime started, a bank loaded from a file and another from
// memory without waiting, sample data loaded, instances started and played, the banks unloaded while they
// play and the runtime released, with the engine's pool failing one allocation, a burst of them or every one
// from some point on. Every call answers with success or ZEVO_ERR_MEMORY, the release succeeds, and it frees
// every block.
#include "public_api_support.h"
#include "sample_bank_support.h"
#include "zevo.h"
#include "zevo_globals.h"
#include "zevo_memory.h"
#include "zevo_sarnel.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

using namespace Zevo;

/// The pool's callbacks: fail the allocations from `sFailFrom` (1-based, counted from the scenario's start)
/// for `sFailCount` of them (negative: every one from there on), and keep the blocks handed out.
struct FailingPool
{
    // Guards every other static of the struct: with loader threads or the update thread running,
    // allocations arrive from several threads at once, and the test thread changes the settings
    // under the same lock.
    static std::mutex sMutex;
    // Points at a map local to the current run and is null between runs. The callbacks use it
    // unchecked, so it has to be set before they are installed. The map itself uses the standard
    // allocator, so keeping the list neither counts as an allocation nor re-enters the pool.
    static std::unordered_map<void*, std::string>* sLive;
    // Counts allocations and reallocations alike, including the ones made to fail; frees are not
    // counted.
    static long sCalls;
    static long sFailFrom;
    static long sFailCount;
    static long sFailed;

    // Call it with sMutex held, and once per request, since each call advances the numbering. With
    // sFailFrom 5 and sFailCount 10, calls 5 to 14 fail and call 15 passes; with sFailCount -1 the
    // second test is skipped and everything from call 5 on fails. A sFailFrom of 0 turns the
    // failures off.
    static bool fails()
    {
        const long call = ++sCalls;
        if (!sFailFrom || call < sFailFrom)
            return false;
        if (sFailCount >= 0 && call >= sFailFrom + sFailCount)
            return false;
        sFailed++;
        return true;
    }
    // The map keeps the allocation site next to the block, so that a block left at the end can be
    // reported by where it came from.
    static void* alloc(unsigned int size, unsigned int, const char* where)
    {
        std::lock_guard<std::mutex> guard(sMutex);
        if (fails())
            return nullptr;
        void* block = std::malloc(size);
        (*sLive)[block] = where ? where : "";
        return block;
    }
    // A forced failure returns before `ptr` is touched, so the old block stays valid and listed,
    // as the standard realloc leaves it when it fails. The caller still owns it and has to free
    // it.
    static void* realloc(void* ptr, unsigned int size, unsigned int, const char* where)
    {
        std::lock_guard<std::mutex> guard(sMutex);
        if (fails())
            return nullptr;
        void* block = std::realloc(ptr, size);
        // Erased before the new entry goes in: realloc may return the same address, and erasing
        // afterwards would then drop the entry just written.
        sLive->erase(ptr);
        (*sLive)[block] = where ? where : "";
        return block;
    }
    static void free(void* ptr, unsigned int, const char*)
    {
        std::lock_guard<std::mutex> guard(sMutex);
        sLive->erase(ptr);
        std::free(ptr);
    }
};

std::mutex FailingPool::sMutex;
std::unordered_map<void*, std::string>* FailingPool::sLive = nullptr;
long FailingPool::sCalls = 0;
long FailingPool::sFailFrom = 0;
long FailingPool::sFailCount = 0;
long FailingPool::sFailed = 0;

/// The instances whose destruction the runtime announced: one whose creation failed inside an update goes
/// with ZEVO_SARNEL_EVENT_CALLBACK_DESTROYED, and its handle with it.
std::mutex sDestroyedMutex;
// Handles are kept only to be compared, not to be called through. The set is cleared at the start
// of each AllocSweep::run, because a later run may be given the same handle values again.
std::unordered_set<const void*> sDestroyed;

// Registered by play on each instance it creates. It takes the lock because it may run on another
// thread than the one asking destroyed().
ZEVO_RESULT recordDestroyed(uint32_t type, Sarnel::EventInstance* instance, void*)
{
    if (type == ZEVO_SARNEL_EVENT_CALLBACK_DESTROYED) {
        std::lock_guard<std::mutex> guard(sDestroyedMutex);
        sDestroyed.insert(instance);
    }
    return ZEVO_OK;
}

bool destroyed(const void* instance)
{
    std::lock_guard<std::mutex> guard(sDestroyedMutex);
    return sDestroyed.count(instance) != 0;
}

// The flags go to System::initialize as they stand; play also reads the synchronous bit from them
// to choose the output type and to decide whether its updates pause.
struct Mode
{
    const char* name;
    unsigned int runtimeFlags;
};

const Mode kModes[] = {
    { "synchronous, loader threads", ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE },
    { "synchronous, loads in the update",
        ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE | ZEVO_SARNEL_INIT_NO_LOADER_THREADS },
    { "update thread", 0 },
};

/// What one run of the scenario saw.
struct Outcome
{
    // In a run without failures this is the upper end for N in the sweep.
    long allocations = 0;
    long failed = 0;
    /// Calls that answered other than success or ZEVO_ERR_MEMORY, and what else went wrong.
    std::vector<std::string> faults;
    size_t liveAfter = 0;
    /// Where the blocks left were allocated.
    std::string leftFrom;
};

// The two banks are built once for the suite and only read by the runs. Each run creates and
// releases its own runtime, so no runtime state passes from one N to the next.
class AllocSweep : public ::testing::Test
{
protected:
    // Works before any callbacks are installed, so the allocations made while building the banks
    // are not part of the numbering. A failure is only noted here and turned into a test failure
    // by SetUp.
    static void SetUpTestSuite()
    {
        ZevoTest::TempFolder* folder = new ZevoTest::TempFolder();
        sFolder = folder;
        sTestBank = new PublicApiTest::TestBank();
        if (!PublicApiTest::writeTestBank(folder->path(), 9600, sTestBank, true, true, true))
            sFailedSetup = true;
        SampleBankTest::SampleBankSpec spec;
        spec.waveforms = 2;
        spec.frames = 9600;
        spec.events = true;
        sSampleBank = new std::vector<uint8_t>(SampleBankTest::sampleBankFile(spec));
    }
    static void TearDownTestSuite()
    {
        delete sSampleBank;
        delete sTestBank;
        delete sFolder;
        sSampleBank = nullptr;
        sTestBank = nullptr;
        sFolder = nullptr;
    }
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no sweep runs against a
    // bank that could not be written.
    void SetUp() override { ASSERT_FALSE(sFailedSetup); }

    /// Runs the game once with the pool failing as asked.
    static Outcome run(const Mode& mode, long failFrom, long failCount)
    {
        Outcome out;
        {
            std::lock_guard<std::mutex> guard(sDestroyedMutex);
            sDestroyed.clear();
        }
        MemPool* pool = gGlobals->mMemPool;
        std::unordered_map<void*, std::string> live;
        // The pool may already hold memory that belongs to the process rather than to this run, so
        // the check at the end compares with this figure instead of with zero.
        const unsigned int before = pool->getCurrentAlloced();
        {
            // The list and the counters are set before the callbacks go in, because the very next
            // pool allocation may already use them.
            std::lock_guard<std::mutex> guard(FailingPool::sMutex);
            FailingPool::sLive = &live;
            FailingPool::sCalls = 0;
            FailingPool::sFailed = 0;
            FailingPool::sFailFrom = failFrom;
            FailingPool::sFailCount = failCount;
        }
        pool->setCallbacks(FailingPool::alloc, FailingPool::realloc, FailingPool::free);
        play(mode, &out);
        // Taken out only after play has released the system: a block handed out by FailingPool
        // must come back through FailingPool::free to leave the list.
        pool->setCallbacks(nullptr, nullptr, nullptr);
        {
            std::lock_guard<std::mutex> guard(FailingPool::sMutex);
            out.allocations = FailingPool::sCalls;
            out.failed = FailingPool::sFailed;
            // `live` ends with this function, so the static pointer to it must not outlast it.
            FailingPool::sLive = nullptr;
            FailingPool::sFailFrom = 0;
        }
        out.liveAfter = live.size();
        for (const auto& block : live) {
            // The length is tested before appending, so the text can run past 200 characters by
            // one entry but does not grow with the number of blocks.
            if (out.leftFrom.size() < 200)
                out.leftFrom += " " + block.second;
            // Returned to the heap directly, since the pool's callbacks are out by now. The pool's
            // own byte count is not corrected by this, so the comparison below still sees the
            // blocks; the next run takes a fresh starting figure and does not inherit the fault.
            std::free(block.first);
        }
        // A second account, independent of the list: it also catches a pool that miscounts its
        // bytes although every block came back.
        if (pool->getCurrentAlloced() != before)
            out.faults.push_back("the pool holds " + std::to_string(pool->getCurrentAlloced() - before)
                + " bytes after the release");
        return out;
    }

    // A step that fails for memory does not end the scenario. Later steps depend only on the
    // objects they need, so the runtime is also exercised after a failure, and the release is
    // reached whenever the creation succeeded.
    static void play(const Mode& mode, Outcome* out)
    {
        // Returns true for success only, which lets it guard the next step. ZEVO_ERR_MEMORY gives
        // false without a fault; any other result gives false and is recorded.
        auto said = [&](ZEVO_RESULT result, const char* call) {
            if (result != ZEVO_OK && result != ZEVO_ERR_MEMORY)
                out->faults.push_back(std::string(call) + " gave " + std::to_string(result));
            return result == ZEVO_OK;
        };
        const bool synchronous = mode.runtimeFlags & ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE;
        Sarnel::System* system = nullptr;
        // After a failed create there is nothing to release, so the run ends here, and the handle
        // must have been left null.
        if (!said(Sarnel::System::create(&system), "System::create")) {
            if (system)
                out->faults.push_back("a failed create handed out a system");
            return;
        }
        Zevo::System* engine = nullptr;
        // Starts true because only a failed initialize uses up the system. If getLowLevelSystem or
        // setOutput fails, initialize is not called and the release at the end must still succeed.
        bool initialized = true;
        // The output type is chosen before initialize. The short-circuit also keeps `engine` from
        // being used when getLowLevelSystem did not deliver it.
        bool running = said(system->getLowLevelSystem(&engine), "getLowLevelSystem")
            && said(engine->setOutput(synchronous ? ZEVO_OUTPUTTYPE_NOSOUND_NRT : ZEVO_OUTPUTTYPE_NOSOUND),
                "setOutput");
        if (running) {
            initialized = said(system->initialize(32, mode.runtimeFlags, 0, nullptr), "initialize");
            running = initialized;
        }
        // One limit for both waiting loops together, so that a load that never finishes becomes a
        // recorded fault instead of a hanging test.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // With the update thread the pause gives that thread time to work between calls: 60
        // updates then take at least 12 ms. Synchronously the work is done in the call, and no
        // pause is needed.
        auto update = [&] {
            said(system->update(), "update");
            if (!synchronous)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        };
        // Filled by startAll and emptied by endLevel. The first level can collect six, three for
        // each of its two events.
        std::vector<Sarnel::EventInstance*> instances;
        // A null description starts nothing, and an instance that could not be created is left out
        // without stopping the others.
        auto startAll = [&](Sarnel::EventDescription* description) {
            for (int i = 0; description && i < 3; i++) {
                Sarnel::EventInstance* instance = nullptr;
                if (said(description->createInstance(&instance), "createInstance")) {
                    instances.push_back(instance);
                    // endLevel relies on this record to tell an instance the runtime has dropped
                    // from a handle that is refused for no reason.
                    said(instance->setCallback(recordDestroyed, ZEVO_SARNEL_EVENT_CALLBACK_DESTROYED),
                        "EventInstance::setCallback");
                    said(instance->start(), "EventInstance::start");
                }
            }
        };
        // The bank unloaded while its events play, one instance released before.
        auto endLevel = [&](Sarnel::Bank* bank) {
            for (int i = 0; i < 60; i++)
                update();
            if (!instances.empty()) {
                // Only the first instance is released by the game; the others are still there when
                // the bank goes, so the unload has to deal with them. A refused handle is accepted
                // only if the destruction of that same instance was announced.
                const ZEVO_RESULT released = instances.front()->release();
                if (!(released == ZEVO_ERR_INVALID_HANDLE && destroyed(instances.front())))
                    said(released, "EventInstance::release");
            }
            instances.clear();
            if (bank)
                said(bank->unload(), "Bank::unload");
            // Further updates after the unload, so that the work it queued is carried out before
            // the next level or the release.
            for (int i = 0; i < 20; i++)
                update();
        };
        if (running) {
            // The first level: a bank from a file, loaded while the call waits, with a streamed waveform.
            Sarnel::Bank* fileBank = nullptr;
            said(system->loadBankFile(sTestBank->bankPath.c_str(), 0, &fileBank), "loadBankFile");
            Sarnel::EventDescription* description = nullptr;
            if (fileBank && said(system->getEvent("event:/Test", &description), "getEvent"))
                startAll(description);
            description = nullptr;
            if (fileBank && said(system->getEvent("event:/Other", &description), "getEvent"))
                startAll(description);
            endLevel(fileBank);

            // The second: a bank from memory, loaded without waiting, its sample data loaded ahead.
            Sarnel::Bank* memoryBank = nullptr;
            // The handle can be returned before the load has ended or even failed, so a bank here
            // says nothing yet about the load; the loop below finds out.
            said(system->loadBankMemory((const char*)sSampleBank->data(), (int)sSampleBank->size(),
                     ZEVO_SARNEL_LOAD_MEMORY, ZEVO_SARNEL_LOAD_BANK_NONBLOCKING, &memoryBank),
                "loadBankMemory");
            // Preset to loading so that the loop asks at least once. Each round also updates,
            // since in the mode without loader threads the load moves on only there.
            int state = ZEVO_SARNEL_LOADING_STATE_LOADING;
            while (memoryBank && state == ZEVO_SARNEL_LOADING_STATE_LOADING) {
                if (std::chrono::steady_clock::now() > deadline) {
                    out->faults.push_back("the bank's load never ended");
                    break;
                }
                update();
                if (!said(memoryBank->getLoadingState(&state), "Bank::getLoadingState"))
                    break;
            }
            // A bank whose load failed skips the sample data and the instances but still goes
            // through endLevel, which unloads it.
            if (memoryBank && state == ZEVO_SARNEL_LOADING_STATE_LOADED
                && said(memoryBank->loadSampleData(), "Bank::loadSampleData")) {
                int samples = ZEVO_SARNEL_LOADING_STATE_LOADING;
                while (samples == ZEVO_SARNEL_LOADING_STATE_LOADING) {
                    if (std::chrono::steady_clock::now() > deadline) {
                        out->faults.push_back("the sample data's load never ended");
                        break;
                    }
                    update();
                    if (!said(memoryBank->getSampleLoadingState(&samples), "Bank::getSampleLoadingState"))
                        break;
                }
            }
            const ZEVO_GUID sampled = RuntimeTest::guid(2000);
            description = nullptr;
            if (memoryBank && state == ZEVO_SARNEL_LOADING_STATE_LOADED
                && said(system->getEventByID(&sampled, &description), "getEventByID"))
                startAll(description);
            endLevel(memoryBank);
        }
        // A failed initialisation has released the system already.
        const ZEVO_RESULT released = system->release();
        // Stricter than `said`: the release may not answer ZEVO_ERR_MEMORY, even while the pool is
        // still failing every allocation.
        if (released != (initialized ? ZEVO_OK : ZEVO_ERR_INVALID_HANDLE))
            out->faults.push_back("System::release gave " + std::to_string(released));
    }

    static ZevoTest::TempFolder* sFolder;
    static PublicApiTest::TestBank* sTestBank;
    static std::vector<uint8_t>* sSampleBank;
    static bool sFailedSetup;
};

ZevoTest::TempFolder* AllocSweep::sFolder = nullptr;
PublicApiTest::TestBank* AllocSweep::sTestBank = nullptr;
std::vector<uint8_t>* AllocSweep::sSampleBank = nullptr;
bool AllocSweep::sFailedSetup = false;

// One pattern of failure; the count is handed on as FailingPool::sFailCount.
struct Failing
{
    const char* name;
    long count; // allocations failed in a row from N; negative: every one from N on
};

// The position in this table matters: both sweeps derive their starting N from it, in quarters of
// the stride.
const Failing kFailings[]
    = { { "one", 1 }, { "burst of 10", 10 }, { "burst of 50", 50 }, { "from N on", -1 } };

/// N runs of a kind at most: every allocation where the scenario makes no more, else a deterministic stride
/// through them (ZEVO_ALLOC_SWEEP_RUNS sets the bound; 0 runs every N).
long runBound()
{
    const char* text = std::getenv("ZEVO_ALLOC_SWEEP_RUNS");
    // Unset or empty gives 24. Text without leading digits reads as 0, and since the callers test
    // for a bound above 0, that runs every N as well.
    return text && *text ? std::atol(text) : 24;
}

TEST_F(AllocSweep, EveryFailingAllocationLeavesTheGameWholeAndTheReleaseFreesEverything)
{
    ZevoTest::LogCapture quiet(0);
    for (const Mode& mode : kModes) {
        // A start of 0 fails nothing. This run proves the scenario itself is whole in this mode
        // and measures how many allocations there are to fail.
        const Outcome clean = run(mode, 0, 0);
        ASSERT_TRUE(clean.faults.empty()) << mode.name << ": " << clean.faults.front();
        // Keeps the sweep from passing for want of work, should the scenario stop early and
        // allocate next to nothing.
        ASSERT_GT(clean.allocations, 100) << mode.name;
        const long bound = runBound();
        // Rounded up so that the runs stay within the bound. For 1,000 allocations and a bound of
        // 24, (1000 + 23) / 24 gives 42, and N = 1, 43, ... 967 makes 24 runs.
        const long stride
            = bound > 0 && clean.allocations > bound ? (clean.allocations + bound - 1) / bound : 1;
        RecordProperty(std::string(mode.name) + " allocations", (int)clean.allocations);
        for (const Failing& failing : kFailings) {
            // Counted per mode and kind of failure, so at most ten faults of each are printed; the
            // sweep itself goes on to the end.
            int reported = 0;
            // Each kind starts elsewhere in the stride, so that the kinds together cover more of the N.
            const long offset = 1 + (long)(&failing - kFailings) * stride / 4;
            // With a stride of 42 the four kinds start at N = 1, 11, 22 and 32. With a stride of 1
            // the integer division makes them all start at 1. Where several threads allocate, the
            // same N can hit another allocation from run to run.
            for (long n = offset; n <= clean.allocations; n += stride) {
                const Outcome out = run(mode, n, failing.count);
                for (const std::string& fault : out.faults)
                    if (reported++ < 10)
                        ADD_FAILURE() << mode.name << ", " << failing.name << ", N = " << n << ": " << fault;
                if (out.liveAfter && reported++ < 10)
                    ADD_FAILURE() << mode.name << ", " << failing.name << ", N = " << n << ": "
                                  << out.liveAfter << " blocks left after the release, allocated at"
                                  << out.leftFrom;
            }
        }
    }
}

// The large project's bank (4,000 events, each with its timeline and a waveform instrument) loaded, waiting,
// while the pool fails a burst of the load's allocations or every one from some point on: the load gives
// ZEVO_ERR_MEMORY or loads whole, and the unload and the release then free every block the load made.
TEST_F(AllocSweep, ALargeBankLoadHitByFailuresLeavesNothingBehind)
{
    ZevoTest::LogCapture quiet(0);
    SampleBankTest::SampleBankSpec spec;
    // Each waveform comes with an event here, which is where the 4000 expected from getEventCount
    // below comes from.
    spec.waveforms = 4000;
    spec.frames = 16;
    spec.events = true;
    const std::vector<uint8_t> bank = SampleBankTest::sampleBankFile(spec);
    MemPool* pool = gGlobals->mMemPool;

    struct Game
    {
        std::vector<std::string> faults;
        long loadAllocations = 0;
        long failed = 0;
        size_t liveAfter = 0;
        std::string leftFrom;
    };
    // Unlike AllocSweep::run, this arms the failures only around the load. Starting, unloading and
    // releasing get their memory, so they must succeed outright rather than being allowed
    // ZEVO_ERR_MEMORY.
    auto play = [&](long failFrom, long failCount) {
        Game g;
        std::unordered_map<void*, std::string> live;
        const unsigned int before = pool->getCurrentAlloced();
        {
            std::lock_guard<std::mutex> guard(FailingPool::sMutex);
            FailingPool::sLive = &live;
            FailingPool::sCalls = 0;
            FailingPool::sFailed = 0;
            FailingPool::sFailFrom = 0;
            FailingPool::sFailCount = 0;
        }
        pool->setCallbacks(FailingPool::alloc, FailingPool::realloc, FailingPool::free);
        Sarnel::System* system = nullptr;
        Zevo::System* engine = nullptr;
        // The chain stops at the first failure and may leave `system` set or null; the release
        // further down handles both.
        if (Sarnel::System::create(&system) != ZEVO_OK || system->getLowLevelSystem(&engine) != ZEVO_OK
            || engine->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT) != ZEVO_OK
            || system->initialize(32, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE, 0, nullptr) != ZEVO_OK) {
            g.faults.push_back("the runtime did not start");
        } else {
            long start = 0;
            {
                std::lock_guard<std::mutex> guard(FailingPool::sMutex);
                // The load's allocations are numbered from here: if 300 were made during the
                // start, a failFrom of 5 fails call 305.
                start = FailingPool::sCalls;
                FailingPool::sFailFrom = failFrom ? start + failFrom : 0;
                FailingPool::sFailCount = failCount;
            }
            Sarnel::Bank* loaded = nullptr;
            // Flags of 0 make the call wait for the load, so the counters read next cover the
            // whole of it.
            const ZEVO_RESULT result = system->loadBankMemory(
                (const char*)bank.data(), (int)bank.size(), ZEVO_SARNEL_LOAD_MEMORY, 0, &loaded);
            {
                std::lock_guard<std::mutex> guard(FailingPool::sMutex);
                // The counts are read and the failures switched off under one lock, before the
                // unload can allocate anything.
                g.loadAllocations = FailingPool::sCalls - start;
                g.failed = FailingPool::sFailed;
                FailingPool::sFailFrom = 0;
            }
            if (result != ZEVO_OK && result != ZEVO_ERR_MEMORY)
                g.faults.push_back("loadBankMemory gave " + std::to_string(result));
            // The other side of the tolerance: ZEVO_ERR_MEMORY counts only if an allocation was
            // really refused. This also makes the run without failures prove that the load
            // succeeds.
            if (result != ZEVO_OK && g.failed == 0)
                g.faults.push_back("the load failed with nothing failing");
            if (result == ZEVO_OK && loaded) {
                // A load may survive some refused allocations, but then it must be complete; a
                // success with fewer events is a fault.
                int events = 0;
                if (loaded->getEventCount(&events) != ZEVO_OK || events != 4000)
                    g.faults.push_back("a loaded bank lists " + std::to_string(events) + " events");
                const ZEVO_RESULT unloaded = loaded->unload();
                if (unloaded != ZEVO_OK)
                    g.faults.push_back("Bank::unload gave " + std::to_string(unloaded));
            }
            // Gives the runtime an update in which to finish what the load or unload left to do,
            // before it is released.
            if (system->update() != ZEVO_OK)
                g.faults.push_back("the update after the load failed");
        }
        const ZEVO_RESULT released = system ? system->release() : ZEVO_OK;
        if (released != ZEVO_OK)
            g.faults.push_back("System::release gave " + std::to_string(released));
        pool->setCallbacks(nullptr, nullptr, nullptr);
        {
            std::lock_guard<std::mutex> guard(FailingPool::sMutex);
            FailingPool::sLive = nullptr;
        }
        g.liveAfter = live.size();
        for (const auto& block : live) {
            if (g.leftFrom.size() < 200)
                g.leftFrom += " " + block.second;
            std::free(block.first);
        }
        if (pool->getCurrentAlloced() != before)
            g.faults.push_back("the pool holds " + std::to_string(pool->getCurrentAlloced() - before)
                + " bytes after the release");
        return g;
    };

    const Game clean = play(0, 0);
    ASSERT_TRUE(clean.faults.empty()) << clean.faults.front();
    // More than one allocation per event is expected, so that the sweep below really reaches into
    // the building of the events.
    ASSERT_GT(clean.loadAllocations, 4000);
    RecordProperty("large bank load allocations", (int)clean.loadAllocations);
    const long bound = runBound();
    const long stride
        = bound > 0 && clean.loadAllocations > bound ? (clean.loadAllocations + bound - 1) / bound : 1;
    // One count for the whole test here, not one per kind as in the sweep above.
    int reported = 0;
    for (const Failing& failing : kFailings) {
        if (failing.count == 1)
            continue; // single failures are the whole-game sweep's
        // The index still counts the skipped first entry, so the three kinds left start at about a
        // quarter, a half and three quarters of the stride.
        const long offset = 1 + (long)(&failing - kFailings) * stride / 4;
        for (long n = offset; n <= clean.loadAllocations; n += stride) {
            const Game g = play(n, failing.count);
            for (const std::string& fault : g.faults)
                if (reported++ < 10)
                    ADD_FAILURE() << failing.name << ", N = " << n << ": " << fault;
            if (g.liveAfter && reported++ < 10)
                ADD_FAILURE() << failing.name << ", N = " << n << ": " << g.liveAfter
                              << " blocks left after the release, allocated at" << g.leftFrom;
        }
    }
}

} // namespace
