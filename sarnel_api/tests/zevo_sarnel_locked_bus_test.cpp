// A bus whose channel group the game locked, on the example project's banks: the lock ends with the bus's
// bank, so levels that lock a bus and unload its bank leave the engine's pool and the process's resident memory
// where earlier levels left them, and a runtime released while a bus is locked gives back everything it took.
#include "public_api_support.h"
#include "resident_memory.h"
#include "traffic_game.h"
#include "zevo.h"
#include "zevo_sarnel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace Zevo::Sarnel;

namespace {

const int MarkedLevel = 10;
const int Levels = 100;
const double WaitSeconds = 30.0;
/// The wall-time bound of one bus's levels in one mode.
const double LevelsSeconds = 300.0;

int enginePool()
{
    int current = 0;
    EXPECT_EQ(Zevo::getMemoryStats(&current, nullptr, true), ZEVO_OK);
    return current;
}

struct Mode
{
    const char* name;
    unsigned int flags;
};

const Mode Modes[] = { { "synchronous update", ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE },
    { "threaded update, real-time mixer", 0u } };
const char* const Buses[] = { "bus:/Reverb", "bus:/SFX", "bus:/" };

/// A runtime on the example's banks, started in one of the modes, and the levels played on it.
class LockedBusRuntime
{
public:
    explicit LockedBusRuntime(std::string folder)
        : mFolder(std::move(folder))
    {
    }
    ~LockedBusRuntime()
    {
        if (mSystem) {
            EXPECT_EQ(mSystem->release(), ZEVO_OK);
        }
    }

    void start(unsigned int flags)
    {
        ASSERT_EQ(System::create(&mSystem), ZEVO_OK);
        Zevo::System* engine = nullptr;
        ASSERT_EQ(mSystem->getLowLevelSystem(&engine), ZEVO_OK);
        // A runtime on a non-real-time output updates synchronously whatever its flags say.
        const bool synchronous = flags & ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE;
        mThreaded = !synchronous;
        ASSERT_EQ(
            engine->setOutput(synchronous ? ZEVO_OUTPUTTYPE_NOSOUND_NRT : ZEVO_OUTPUTTYPE_NOSOUND), ZEVO_OK);
        ASSERT_EQ(
            mSystem->initialize(64, flags, synchronous ? ZEVO_INIT_MIX_FROM_UPDATE : 0u, nullptr), ZEVO_OK);
    }

    void stop()
    {
        ASSERT_EQ(mSystem->release(), ZEVO_OK);
        mSystem = nullptr;
    }

    System* system() const { return mSystem; }

    /// Updates until `done` holds. A threaded runtime carries the updates out on its own thread once a period: the
    /// game's frames between them (a millisecond) leave the cores to that thread and the mixer instead of spinning.
    template <typename Done> bool updateUntil(Done done)
    {
        if (!mThreaded)
            return PublicApiTest::updateUntil(mSystem, done, WaitSeconds);
        return PublicApiTest::updateUntil(mSystem, [&] {
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return false;
        }, WaitSeconds);
    }

    /// The master bank and its strings loaded, `path` locked until its channel group is there.
    bool lockLevel(const char* path, Bank** banks)
    {
        for (const char* name : { "Master Bank", "Master Bank.strings" }) {
            const std::string file = mFolder + "/Build/Desktop/" + name + ".bank";
            EXPECT_EQ(mSystem->loadBankFile(file.c_str(), 0, banks++), ZEVO_OK) << name;
        }
        Bus* bus = nullptr;
        EXPECT_EQ(mSystem->getBus(path, &bus), ZEVO_OK) << path;
        if (!bus)
            return false;
        EXPECT_EQ(bus->lockChannelGroup(), ZEVO_OK);
        Zevo::ChannelGroup* group = nullptr;
        return updateUntil([&] { return bus->getChannelGroup(&group) == ZEVO_OK && group; });
    }

    /// A level: the banks loaded, the bus locked, the banks unloaded while it is, updates until both have
    /// gone and the pool no longer falls or, with a `target` (at least 0), is back at it.
    bool level(const char* path, int target)
    {
        Bank* banks[2] = {};
        if (!lockLevel(path, banks))
            return false;
        for (Bank* bank : banks)
            EXPECT_EQ(bank->unload(), ZEVO_OK);
        int least = enginePool();
        auto quietSince = std::chrono::steady_clock::now();
        return updateUntil([&] {
            if (isValidHandle(banks[0]) || isValidHandle(banks[1]))
                return false;
            const int now = enginePool();
            if (now < least) {
                least = now;
                quietSince = std::chrono::steady_clock::now();
            }
            return (target >= 0 && now <= target)
                || std::chrono::steady_clock::now() - quietSince > std::chrono::milliseconds(200);
        });
    }

private:
    std::string mFolder;
    System* mSystem = nullptr;
    bool mThreaded = false;
};

class LockedBus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = traffic::exampleFolder();
        ASSERT_FALSE(mFolder.empty()) << "no built example project: set ZEVO_EXAMPLE_PROJECT";
    }
    std::string mFolder;
};

struct LockedBusLevels
{
    std::string folder;
    const Mode* mode;
    const char* path;
};

/// The levels of one bus in one mode, in a process of their own: the pool, the heap and resident memory are the
/// process's, so the games of the other buses and modes play beside it (a threaded runtime's levels spend most
/// of their time waiting for its update period).
traffic::Outcome playLockedBusLevels(void* context)
{
    const LockedBusLevels& game = *static_cast<const LockedBusLevels*>(context);
    traffic::Outcome out;
    LockedBusRuntime levels(game.folder);
    levels.start(game.mode->flags);
    if (!levels.system()) {
        out.failure = "the runtime does not start";
        return out;
    }
    int marked = -1;
    long markedResident = 0;
    long markedHeap = 0;
    bool played = true;
    for (int n = 1; n <= Levels && played; n++) {
        // Later levels stop waiting once back at the marked level's pool, which a lock kept past its bank's
        // unload would keep them from.
        played = levels.level(game.path, n > MarkedLevel ? marked + marked / 100 : -1);
        EXPECT_TRUE(played) << "level " << n;
        if (n == MarkedLevel) {
            marked = enginePool();
            markedResident = ZevoTest::residentKb();
            markedHeap = ZevoTest::heapInUseKb();
        }
    }
    const int last = enginePool();
    const long lastResident = ZevoTest::residentKb();
    const long lastHeap = ZevoTest::heapInUseKb();
    EXPECT_LE(last, marked + marked / 100) << "pool at level " << MarkedLevel << ": " << marked << ", at level "
                                           << Levels << ": " << last;
    EXPECT_GT(markedResident, 0);
    // What the program holds outside the engine's pool: the heap's blocks in use (resident memory, printed, also
    // moves with how a thread's arena keeps its freed pages).
    if (ZevoTest::ResidentFollowsFrees) {
        EXPECT_LE(lastHeap, markedHeap + markedHeap / 100)
            << "heap in use at level " << MarkedLevel << ": " << markedHeap << " KB, at level " << Levels << ": "
            << lastHeap << " KB";
    }
    std::printf("%s, %s: pool %d / %d bytes, heap %ld / %ld KB, resident %ld / %ld KB at levels %d / %d\n",
        game.path, game.mode->name, marked, last, markedHeap, lastHeap, markedResident, lastResident, MarkedLevel,
        Levels);
    levels.stop();
    return out;
}

TEST_F(LockedBus, LevelsThatUnloadALockedBusLeaveThePoolWhereEarlierOnesLeftIt)
{
    std::vector<LockedBusLevels> games;
    for (const Mode& mode : Modes)
        for (const char* path : Buses)
            games.push_back({ mFolder, &mode, path });
    std::vector<traffic::IsolatedGame> isolated;
    for (LockedBusLevels& game : games)
        isolated.push_back({ playLockedBusLevels, &game });
    const std::vector<traffic::Outcome> outcomes = traffic::isolatedAll(LevelsSeconds, isolated, int(games.size()));
    for (size_t i = 0; i < games.size(); i++)
        EXPECT_EQ(outcomes[i].failure, "") << games[i].path << ", " << games[i].mode->name;
}

TEST_F(LockedBus, ARuntimeReleasedWhileABusIsLockedGivesBackAllItTook)
{
    for (const Mode& mode : Modes)
        for (const char* path : Buses)
            for (bool unlocked : { false, true }) {
                SCOPED_TRACE(std::string(path) + ", " + mode.name + (unlocked ? ", unlocked" : ", locked"));
                LockedBusRuntime levels(mFolder);
                // A first runtime leaves what the engine keeps for the process.
                levels.start(mode.flags);
                levels.stop();
                const int before = enginePool();
                levels.start(mode.flags);
                Bank* banks[2] = {};
                ASSERT_TRUE(levels.lockLevel(path, banks));
                if (unlocked) {
                    Bus* bus = nullptr;
                    ASSERT_EQ(levels.system()->getBus(path, &bus), ZEVO_OK);
                    ASSERT_EQ(bus->unlockChannelGroup(), ZEVO_OK);
                    ASSERT_EQ(levels.system()->update(), ZEVO_OK);
                }
                levels.stop();
                EXPECT_EQ(enginePool(), before);
            }
}

} // namespace
