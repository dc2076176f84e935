// A game's levels on the example's banks: each level loads the banks, fires events and unloads the banks again,
// with the runtime's loader threads and without them. What a level allocated is freed when it ends, and every
// instance a game fires and forgets ends by itself, however many the channels can hold.
#include "CommandLineRunner.h"
#include "ExampleBuild.h"
#include "ExampleProjectWriter.h"
#include "ExampleValues.h"
#include "resident_memory.h"

#include "zevo.h"
#include "zevo_sarnel.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace zevo_test_paths {
extern const char ZEVOSARNEL_CLI_PATH[];
extern const char EXAMPLE_PROJECT_PATH[];
extern const char PLUGIN_LIBRARIES[];
}

namespace {

using Clock = std::chrono::steady_clock;

struct LoaderMode
{
    const char* name;
    unsigned int sarnelFlags;
    unsigned int engineFlags;
};
const LoaderMode Threads { "threads", 0u, 0u };
const LoaderMode NoThreads { "none", ZEVO_SARNEL_INIT_NO_LOADER_THREADS, ZEVO_INIT_STREAM_FROM_UPDATE };

// The example's events, what lets each go once fired (those that hold are given their cue, leave their loop or
// are stopped) and how long each plays once let go, in seconds, from the values the example is authored with.
enum class LetGo { Nothing, Cue, LeaveLoop, Stop };
struct ExampleEvent
{
    const char* path;
    LetGo letGo;
    double seconds;
};
namespace values = example;
const ExampleEvent Events[] = { { "event:/Ambience/Birds", LetGo::Nothing, values::BirdsSeconds },
    { "event:/Ambience/Fountain", LetGo::Nothing, 4.0 }, // its looping sound's region
    { "event:/Ambience/Wind", LetGo::Nothing, values::WindSeconds },
    { "event:/Ambience/Wind Gust", LetGo::Nothing, values::GustSeconds },
    { "event:/Dialogue/Announcer", LetGo::Nothing, values::AnnouncerSeconds },
    { "event:/Music/Arrangement", LetGo::LeaveLoop, values::MarkerSteps * values::MarkerStepSeconds },
    { "event:/Music/Stinger", LetGo::Nothing, values::StingerBeepAt + values::Beep.seconds },
    { "event:/Music/Theme", LetGo::Nothing, values::ThemeSeconds },
    { "event:/SFX/Beep", LetGo::Nothing, values::Beep.seconds },
    { "event:/SFX/Charge Up", LetGo::Cue, values::ChargeReleaseAt + values::ChargeRelease.seconds },
    { "event:/SFX/Drone", LetGo::Nothing, values::DroneSeconds },
    { "event:/SFX/Footsteps/Footstep Surface", LetGo::Nothing, values::Grass.seconds },
    { "event:/SFX/Footsteps/Footsteps Sequence", LetGo::Nothing, values::Steps[0].seconds },
    { "event:/SFX/Footsteps/Footsteps Shuffle", LetGo::Nothing, values::Steps[0].seconds },
    { "event:/SFX/Impact", LetGo::Nothing, values::ImpactSeconds },
    { "event:/SFX/Swell", LetGo::Nothing, values::Swell.seconds },
    { "event:/SFX/Whoosh", LetGo::Nothing, values::WhooshSeconds },
    { "event:/Vehicles/Engine", LetGo::Nothing, values::EngineSoundSeconds },
    { "snapshot:/Pause Menu", LetGo::Stop, 0.0 } };

int engineAllocated()
{
    int current = 0, most = 0;
    Zevo::getMemoryStats(&current, &most, true);
    return current;
}

// A game on the non-real-time silent output with its update on the calling thread; it loads and unloads the
// example's banks as its levels begin and end. Failures are kept in `error`.
class LevelGame
{
public:
    LevelGame(const QString& banks, const QStringList& plugins, const LoaderMode& mode, int channels = 64)
        : mBanks(banks)
    {
        if (Zevo::Sarnel::System::create(&mSystem) != ZEVO_OK || mSystem->getLowLevelSystem(&mEngine) != ZEVO_OK
            || mEngine->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT) != ZEVO_OK
            || mSystem->initialize(channels, mode.sarnelFlags | ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE, mode.engineFlags,
                   nullptr) != ZEVO_OK) {
            fail("the runtime does not start");
            return;
        }
        for (const QString& library : plugins) {
            unsigned int handle = 0;
            if (mEngine->loadPlugin(library.toUtf8().constData(), &handle, 0) != ZEVO_OK)
                fail("a plug-in library does not load");
        }
    }
    ~LevelGame()
    {
        if (mSystem)
            mSystem->release();
    }

    Zevo::Sarnel::System* system() const { return mSystem; }

    // The output's clock in seconds.
    double now() const
    {
        unsigned long long clock = 0;
        Zevo::ChannelGroup* master = nullptr;
        if (mEngine->getMasterChannelGroup(&master) != ZEVO_OK || master->getDSPClock(&clock, nullptr) != ZEVO_OK)
            return 0.0;
        int rate = 0;
        mEngine->getSoftwareFormat(&rate, nullptr, nullptr);
        return double(clock) / std::max(rate, 1);
    }

    // Updates until the output has mixed the seconds (within a wall-time bound).
    void mix(double seconds)
    {
        const double until = now() + seconds;
        const auto giveUp = Clock::now() + std::chrono::seconds(60);
        while (now() < until && Clock::now() < giveUp)
            update();
        if (now() < until)
            fail("the output does not mix");
    }
    const std::string& error() const { return mError; }

    // Loads the banks whose file names hold `filter` (the master bank and its strings always, first).
    void loadBanks(const QString& filter = QString())
    {
        QStringList names = QDir(mBanks).entryList({ QStringLiteral("*.bank") }, QDir::Files, QDir::Name);
        std::stable_partition(names.begin(), names.end(),
            [](const QString& name) { return name.startsWith(QStringLiteral("Master Bank")); });
        for (const QString& name : names) {
            if (!filter.isEmpty() && !name.startsWith(QStringLiteral("Master Bank")) && !name.contains(filter))
                continue;
            Zevo::Sarnel::Bank* bank = nullptr;
            if (mSystem->loadBankFile(QDir(mBanks).filePath(name).toUtf8().constData(), 0, &bank) != ZEVO_OK)
                fail("a bank does not load: " + name.toStdString());
        }
        update();
    }

    void unloadBanks()
    {
        Zevo::Sarnel::Bank* banks[32] = {};
        int count = 0;
        if (mSystem->getBankList(banks, 32, &count) != ZEVO_OK)
            fail("no bank list");
        for (int i = 0; i < count; i++) {
            if (banks[i]->unload() != ZEVO_OK)
                fail("a bank does not unload");
        }
        update();
    }

    void update()
    {
        const ZEVO_RESULT result = mSystem->update();
        if (result != ZEVO_OK)
            fail("an update returned " + std::to_string(int(result)));
    }

    void updates(int count)
    {
        for (int i = 0; i < count; i++)
            update();
    }

    Zevo::Sarnel::EventDescription* event(const char* path)
    {
        Zevo::Sarnel::EventDescription* description = nullptr;
        if (mSystem->getEvent(path, &description) != ZEVO_OK)
            fail(std::string("no event ") + path);
        return description;
    }

    // Starts an instance of the event, lets it go as the event needs and releases it.
    Zevo::Sarnel::EventInstance* fire(const ExampleEvent& e)
    {
        Zevo::Sarnel::EventDescription* description = event(e.path);
        Zevo::Sarnel::EventInstance* instance = nullptr;
        if (!description || description->createInstance(&instance) != ZEVO_OK || instance->start() != ZEVO_OK) {
            fail(std::string("does not start: ") + e.path);
            return nullptr;
        }
        letGo(instance, e);
        if (instance->release() != ZEVO_OK)
            fail(std::string("does not release: ") + e.path);
        return instance;
    }

    void letGo(Zevo::Sarnel::EventInstance* instance, const ExampleEvent& e)
    {
        ZEVO_RESULT result = ZEVO_OK;
        switch (e.letGo) {
        case LetGo::Nothing:
            break;
        case LetGo::Cue:
            result = instance->triggerCue();
            break;
        case LetGo::LeaveLoop:
            result = instance->setParameterValue("Loop Music", 0.0f);
            break;
        case LetGo::Stop:
            result = instance->stop(ZEVO_SARNEL_STOP_ALLOWFADEOUT);
            break;
        }
        if (result != ZEVO_OK)
            fail(std::string("cannot be let go: ") + e.path);
    }

private:
    void fail(const std::string& what)
    {
        if (mError.empty())
            mError = what;
    }

    QString mBanks;
    std::string mError;
    Zevo::Sarnel::System* mSystem = nullptr;
    Zevo::System* mEngine = nullptr;
};

class ExampleLevelsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        sUserData = new QTemporaryDir;
        sRuntime = new QTemporaryDir;
        sProject = new QTemporaryDir;
        sBuild = buildExampleCopy(QString::fromUtf8(zevo_test_paths::ZEVOSARNEL_CLI_PATH),
            QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH), QString::fromUtf8(zevo_test_paths::PLUGIN_LIBRARIES),
            sUserData->path(), sRuntime->path(), sProject->path());
    }

    static void TearDownTestSuite()
    {
        delete sBuild;
        delete sProject;
        delete sRuntime;
        delete sUserData;
        sBuild = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(sBuild) << "the example or its plug-ins could not be copied";
        ASSERT_EQ(sBuild->exitCode, 0) << sBuild->out.toStdString();
    }

    static QString banks() { return QDir(sProject->path()).filePath(QStringLiteral("Build/Desktop")); }

    static QStringList plugins()
    {
        QStringList files;
        for (const char* name : example::PluginLibraries)
            files.append(QDir(sProject->path()).filePath(QStringLiteral("Plugins/") + QString::fromUtf8(name)));
        return files;
    }

    static QTemporaryDir* sUserData;
    static QTemporaryDir* sRuntime;
    static QTemporaryDir* sProject;
    static CommandLineResult* sBuild;
};

QTemporaryDir* ExampleLevelsTest::sUserData = nullptr;
QTemporaryDir* ExampleLevelsTest::sRuntime = nullptr;
QTemporaryDir* ExampleLevelsTest::sProject = nullptr;
CommandLineResult* ExampleLevelsTest::sBuild = nullptr;

// A level: every bank loaded, every event fired, every bank unloaded, the events either still playing or
// stopped and released a while before.
enum class LevelEnd { Playing, StoppedBefore };
struct LevelCase
{
    const char* name;
    const LoaderMode* mode;
    LevelEnd end;
    const char* banks; // the banks loaded besides the master bank: those whose names hold this, or all
    bool everyEvent; // every event of the example, or Ambience/Birds alone
};

void playLevel(LevelGame& g, const LevelCase& c)
{
    g.loadBanks(QString::fromLatin1(c.banks));
    std::vector<Zevo::Sarnel::EventInstance*> fired;
    for (const ExampleEvent& e : Events) {
        if (!c.everyEvent && std::string(e.path) != "event:/Ambience/Birds")
            continue;
        Zevo::Sarnel::EventDescription* description = g.event(e.path);
        Zevo::Sarnel::EventInstance* instance = nullptr;
        if (!description || description->createInstance(&instance) != ZEVO_OK || instance->start() != ZEVO_OK)
            continue;
        fired.push_back(instance);
    }
    g.updates(20);
    if (c.end == LevelEnd::StoppedBefore) {
        for (Zevo::Sarnel::EventInstance* instance : fired) {
            instance->stop(ZEVO_SARNEL_STOP_IMMEDIATE);
            instance->release();
        }
        g.updates(20);
    } else {
        for (Zevo::Sarnel::EventInstance* instance : fired)
            instance->release();
        g.updates(2);
    }
    g.unloadBanks();
}

// What a level leaves: the engine's pool once the reverb tails of its buses have rung out (audio time: the
// output mixes far faster than real time with nothing loaded).
int poolAfterLevel(LevelGame& g)
{
    g.mix(20.0);
    return engineAllocated();
}

const LevelCase LevelCases[] = {
    { "BirdsPlayingWithLoaderThreads", &Threads, LevelEnd::Playing, "Ambience", false },
    { "BirdsStoppedBeforeWithLoaderThreads", &Threads, LevelEnd::StoppedBefore, "Ambience", false },
    { "EveryEventPlayingWithLoaderThreads", &Threads, LevelEnd::Playing, "", true },
    { "EveryEventStoppedBeforeWithLoaderThreads", &Threads, LevelEnd::StoppedBefore, "", true },
    { "BirdsPlayingWithoutLoaderThreads", &NoThreads, LevelEnd::Playing, "Ambience", false },
    { "EveryEventPlayingWithoutLoaderThreads", &NoThreads, LevelEnd::Playing, "", true },
    { "EveryEventStoppedBeforeWithoutLoaderThreads", &NoThreads, LevelEnd::StoppedBefore, "", true },
};

} // namespace

// Sixty levels: from the tenth on, the levels leave the engine's pool where it was. With the loader
// threads a level may end with their work in a different state (a table or a pool grown to a new high: 512 B
// steps, ever rarer, and on a loaded machine once 17 to 107 KB, to stay there over hundreds of levels), so the
// pool may step up now and then, by as much as the timing decides; a leak grows it from every five levels to the
// next.
TEST_F(ExampleLevelsTest, EachLevelFreesWhatItAllocated)
{
    const int Every = 5;
    const int MostSteps = 5; // of the ten spans
    for (const LevelCase& c : LevelCases) {
        SCOPED_TRACE(c.name);
        LevelGame g(banks(), plugins(), *c.mode);
        ASSERT_EQ(g.error(), "");
        std::vector<int> pool; // after level 10, 15, ..., 60
        for (int level = 1; level <= 60; level++) {
            playLevel(g, c);
            if (level >= 10 && level % Every == 0)
                pool.push_back(poolAfterLevel(g));
        }
        std::string seen;
        int steps = 0;
        for (size_t i = 0; i < pool.size(); i++) {
            seen += (i ? ", " : "") + std::to_string(pool[i]);
            if (i > 0 && pool[i] != pool[i - 1])
                steps++;
        }
        seen += " bytes after levels 10, 15, ..., 60";
        if (c.mode == &Threads) {
            EXPECT_LE(steps, MostSteps) << "the pool changed from " << steps << " of " << pool.size() - 1
                                        << " spans of " << Every << " levels: " << seen;
        } else {
            EXPECT_EQ(steps, 0) << seen;
        }
        EXPECT_EQ(g.error(), "");
    }
}

// The soak: ZEVO_LEVELS_SOAK=<levels> (1000 and more) plays that many levels of every event with the loader threads;
// the engine's pool and the resident memory at level 10 and at the last are within 1 %.
TEST_F(ExampleLevelsTest, ThousandLevelsSoak)
{
    const char* soak = std::getenv("ZEVO_LEVELS_SOAK");
    const int levels = soak ? std::atoi(soak) : 0;
    if (levels <= 10)
        GTEST_SKIP() << "set ZEVO_LEVELS_SOAK to the number of levels";
    const LevelCase c { "soak", &Threads, LevelEnd::Playing, "", true };
    LevelGame g(banks(), plugins(), Threads);
    ASSERT_EQ(g.error(), "");
    int poolAtTen = 0;
    long residentAtTen = 0;
    for (int level = 1; level <= levels; level++) {
        playLevel(g, c);
        if (level == 10) {
            poolAtTen = poolAfterLevel(g);
            residentAtTen = ZevoTest::residentKb();
        }
    }
    const int pool = poolAfterLevel(g);
    const long resident = ZevoTest::residentKb();
    std::printf("level 10: pool %d bytes, resident %ld KB; level %d: pool %d bytes, resident %ld KB\n", poolAtTen,
        residentAtTen, levels, pool, resident);
    EXPECT_LE(std::abs(pool - poolAtTen), poolAtTen / 100);
    EXPECT_LE(std::labs(resident - residentAtTen), residentAtTen / 100);
    EXPECT_EQ(g.error(), "");
}

namespace {

// Fired and forgotten: a game on that many channels starts and releases the instances in one go, the event's
// sample data loaded beforehand or not; those that hold get their cue, leave their loop or are stopped at once.
struct FireCase
{
    const char* name;
    int channels;
    bool preload;
    const LoaderMode* mode;
};
const FireCase FireCases[] = { { "64ChannelsPreloaded", 64, true, &Threads },
    { "64ChannelsLoadingOnStart", 64, false, &Threads }, { "128ChannelsPreloaded", 128, true, &Threads },
    { "128ChannelsLoadingOnStart", 128, false, &Threads } };
// The opt-in larger form (ZEVO_FIRE_AND_FORGET_LARGE=1): more instances, fewer channels, no loader threads.
const FireCase LargeFireCases[] = { { "32ChannelsLoadingOnStart", 32, false, &Threads },
    { "64ChannelsWithoutLoaderThreads", 64, false, &NoThreads },
    { "128ChannelsPreloadedWithoutLoaderThreads", 128, true, &NoThreads } };
const std::vector<int> FireCounts { 1, 10, 250, 300, 1000 };
const std::vector<int> LargeFireCounts { 1, 10, 250, 300, 1000, 2000, 5000 };

// Waits (within a wall-time bound) for the description's sample data to load.
bool waitForSampleData(LevelGame& g, Zevo::Sarnel::EventDescription* description)
{
    int state = ZEVO_SARNEL_LOADING_STATE_LOADING;
    const auto giveUp = Clock::now() + std::chrono::seconds(30);
    while (description->getSampleLoadingState(&state) == ZEVO_OK && state == ZEVO_SARNEL_LOADING_STATE_LOADING
        && Clock::now() < giveUp) {
        g.update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return state == ZEVO_SARNEL_LOADING_STATE_LOADED;
}

// Fires the instances and mixes until none is left; the output time that took, in seconds. While the sample
// data loads (on the loader thread, in wall-clock time) the output mixes no faster than real time, as a game's
// does; once it is loaded, as fast as it can. `live` receives what is left at the wall-time bound.
double fireAndForget(LevelGame& g, const ExampleEvent& e, int count, int* live, ZEVO_RESULT* firstFailure)
{
    Zevo::Sarnel::EventDescription* description = g.event(e.path);
    *live = -1;
    if (!description)
        return -1.0;
    const double from = g.now();
    const auto began = Clock::now();
    for (int i = 0; i < count; i++)
        g.fire(e);
    const auto giveUp = began + std::chrono::seconds(60);
    do {
        int state = ZEVO_SARNEL_LOADING_STATE_LOADED;
        description->getSampleLoadingState(&state);
        const double wall = std::chrono::duration<double>(Clock::now() - began).count();
        if (state == ZEVO_SARNEL_LOADING_STATE_LOADING && g.now() - from > wall) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        const ZEVO_RESULT result = g.system()->update();
        if (result != ZEVO_OK && *firstFailure == ZEVO_OK)
            *firstFailure = result;
        description->getInstanceCount(live);
    } while (*live != 0 && Clock::now() < giveUp);
    return g.now() - from;
}

} // namespace

// Every example event fired and forgotten 1 to 1000 times at once: each instance is destroyed within the event's
// length and 2 s, and every update succeeds, whether the channels hold them all or not.
TEST_F(ExampleLevelsTest, EveryEventFiredAndForgottenEndsWithinItsLength)
{
    const bool large = std::getenv("ZEVO_FIRE_AND_FORGET_LARGE") != nullptr;
    std::vector<FireCase> cases(std::begin(FireCases), std::end(FireCases));
    if (large)
        cases.insert(cases.end(), std::begin(LargeFireCases), std::end(LargeFireCases));
    for (const FireCase& c : cases) {
        LevelGame g(banks(), plugins(), *c.mode, c.channels);
        g.loadBanks();
        ASSERT_EQ(g.error(), "") << c.name;
        for (const ExampleEvent& e : Events) {
            Zevo::Sarnel::EventDescription* description = g.event(e.path);
            ASSERT_NE(description, nullptr) << e.path;
            if (c.preload) {
                ASSERT_EQ(description->loadSampleData(), ZEVO_OK);
                ASSERT_TRUE(waitForSampleData(g, description)) << e.path;
            }
            for (int count : large ? LargeFireCounts : FireCounts) {
                int live = 0;
                ZEVO_RESULT failure = ZEVO_OK;
                const double took = fireAndForget(g, e, count, &live, &failure);
                EXPECT_EQ(live, 0) << c.name << " " << e.path << " x" << count << ": instances left";
                EXPECT_LE(took, e.seconds + 2.0) << c.name << " " << e.path << " x" << count
                                                 << ": seconds of output until the last was destroyed";
                EXPECT_EQ(failure, ZEVO_OK) << c.name << " " << e.path << " x" << count << ": an update failed";
            }
            if (c.preload) {
                EXPECT_EQ(description->unloadSampleData(), ZEVO_OK);
            }
        }
        EXPECT_EQ(g.error(), "") << c.name;
    }
}
