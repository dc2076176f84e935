// A game's traffic through the public interface against the example project's banks (traffic_game.h): seeded
// games over every runtime mode, the call orders and crowds that once broke the runtime, levels loaded and
// unloaded, banks whose model records were damaged, and a pause menu over every event. Each game runs in a child
// process, so that a crash fails its case alone. $ZEVO_TRAFFIC_CHECKS (a list of updates, ends, banks, memory;
// default all) chooses the checks;
// $ZEVO_TRAFFIC_SEEDS=N (and $ZEVO_TRAFFIC_STEPS, default 2000) opts into a search of seeds 1..N in every mode
// (from $ZEVO_TRAFFIC_FIRST on, when set),
// $ZEVO_TRAFFIC_AVOID (traffic_game.h) leaving out step families whose fault it keeps finding and
// $ZEVO_TRAFFIC_MODE=0..7 keeping to one mode; $ZEVO_TRAFFIC_TRACE writes every call of a game to the standard
// error.
#include "traffic_game.h"
#include "zevo.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace traffic;

namespace {

const double GameSeconds = 240.0;

Options withChecks(Options o)
{
    const char* checks = std::getenv("ZEVO_TRAFFIC_CHECKS");
    if (const char* avoid = std::getenv("ZEVO_TRAFFIC_AVOID"))
        o.avoid = avoidFrom(avoid);
    return checks && *checks ? traffic::withChecks(o, checks) : o;
}

Options mode(bool loaderThreads, bool synchronous, bool mixerThread, int channels)
{
    Options o;
    o.loaderThreads = loaderThreads;
    o.synchronous = synchronous;
    o.mixerThread = mixerThread;
    o.channels = channels;
    return withChecks(o);
}

// Every runtime mode once, the channel counts spread over them.
const Options Modes[] = { mode(false, true, false, 32), mode(true, true, false, 64), mode(false, false, false, 128),
    mode(true, false, false, 1024), mode(false, true, true, 256), mode(true, true, true, 128),
    mode(false, false, true, 64), mode(true, false, true, 1024) };

struct SeededRow
{
    uint32_t seed;
    size_t mode; // into Modes
    int steps;
};

class Traffic : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = exampleFolder();
        ASSERT_FALSE(mFolder.empty()) << "no built example project: set ZEVO_EXAMPLE_PROJECT";
    }
    /// Plays each seeded game in a process of its own: every check holds.
    void expectEveryCheckHolds(std::initializer_list<SeededRow> games);
    std::string mFolder;
};

struct Seeded
{
    std::string folder;
    Options options;
    uint32_t seed;
    int steps;
};

Outcome seededGame(void* context)
{
    auto* s = static_cast<Seeded*>(context);
    SeededChooser chooser(s->seed, s->steps);
    return play(s->folder, s->options, chooser, s->steps);
}

// Plays seeded games, each in a process of its own, all at once (each game's time bound runs from its own start):
// a game spends most of its time waiting on its frames, the runtime's update thread and the real-time mixer, so
// together they take about the time of the longest. Their outcomes in the games' order.
std::vector<Outcome> playSeeded(std::vector<Seeded>& games)
{
    std::vector<IsolatedGame> isolatedGames;
    for (Seeded& s : games)
        isolatedGames.push_back({ seededGame, &s });
    return isolatedAll(GameSeconds, isolatedGames, int(games.size()));
}

void Traffic::expectEveryCheckHolds(std::initializer_list<SeededRow> rows)
{
    std::vector<Seeded> games;
    for (const SeededRow& row : rows)
        games.push_back({ mFolder, Modes[row.mode], row.seed, row.steps });
    const std::vector<Outcome> outcomes = playSeeded(games);
    for (size_t i = 0; i < games.size(); i++)
        EXPECT_EQ(outcomes[i].failure, "") << "seed " << games[i].seed << ", " << games[i].options.describe();
}

TEST_F(Traffic, SeededGamesInEveryModeKeepEveryCheck)
{
    // A seed of its own for each mode.
    const uint32_t Seeds[] = { 11, 29, 3, 7, 5, 17, 21, 4 };
    std::vector<Seeded> games;
    for (size_t m = 0; m < 8; m++) {
        // A second game thread beside a threaded update and a real-time mixer; where callbacks run on the game's
        // thread, those that ask nothing call entries of the public headers.
        Options o = Modes[m];
        o.secondThread = !o.synchronous && o.mixerThread;
        o.callbackEntries = o.synchronous;
        games.push_back({ mFolder, o, Seeds[m], 300 });
    }
    const std::vector<Outcome> outcomes = playSeeded(games);
    for (size_t i = 0; i < games.size(); i++)
        EXPECT_EQ(outcomes[i].failure, "") << "seed " << games[i].seed << ", " << games[i].options.describe();
}

// Seeds whose games load damaged banks that once failed every update: several together, one nesting an event whose
// master track no loaded bank holds (the nested instance is left out); a playlist entry whose instrument id another
// record took (the playlist plays no more). Every update succeeds.
TEST_F(Traffic, SeededGamesWithSeveralDamagedBanksKeepEveryCheck)
{
    const struct
    {
        uint32_t seed;
        size_t mode;
    } Games[] = { { 34, 0 }, { 34, 1 }, { 20018, 0 }, { 21032, 1 }, { 24029, 4 } };
    std::vector<Seeded> games;
    for (const auto& game : Games) {
        // The games as they were found: without the steps over the rest of the public surface.
        Options o = Modes[game.mode];
        o.surface = false;
        games.push_back({ mFolder, o, game.seed, 2000 });
    }
    const std::vector<Outcome> outcomes = playSeeded(games);
    for (size_t i = 0; i < games.size(); i++)
        EXPECT_EQ(outcomes[i].failure, "") << "seed " << games[i].seed << ", " << games[i].options.describe();
}

// Seeded games whose events also play nested several levels deep, through a chain of events over each example
// event added to its bank: where only the game's steps decide what plays when, a chain's top ends in the
// update after nothing of it sounds, as the example's own events do, however many levels its end has to rise
// through; in the other modes every other check holds. Mostly the mode where every check holds.
TEST_F(Traffic, SeededGamesOnEventsNestedSeveralLevelsDeepKeepEveryCheck)
{
    const SeededRow Rows[]
        = { { 13, 0, 400 }, { 19, 0, 400 }, { 31, 0, 400 }, { 41, 1, 300 }, { 43, 4, 300 }, { 47, 2, 300 } };
    std::vector<Seeded> games;
    for (const SeededRow& row : Rows) {
        Options o = Modes[row.mode];
        o.nestingDepth = 4;
        o.callbackEntries = o.synchronous;
        games.push_back({ mFolder, o, row.seed, row.steps });
    }
    const std::vector<Outcome> outcomes = playSeeded(games);
    for (size_t i = 0; i < games.size(); i++)
        EXPECT_EQ(outcomes[i].failure, "") << "seed " << games[i].seed << ", " << games[i].options.describe();
}

// Seeds whose games' callbacks once broke the runtime: a stop of the callback's own instance carried out under
// the sound's end that delivered it, a volume set from a callback of an instance ending with its bank (its
// master track's model gone), a volume set from the sound's end callback of an instance being destroyed (the set
// destroyed it under its destruction). Every check holds.
TEST_F(Traffic, SeededGamesWhoseCallbacksOnceBrokeTheRuntimeKeepEveryCheck)
{
    expectEveryCheckHolds({ { 8, 0, 800 }, { 4, 5, 700 }, { 400023, 0, 400 } });
}

// Seeds whose games' damaged banks once broke the runtime: an instrument only a damaged bank listed, played by
// an instance of an event another bank keeps, freed with the damaged bank under the instance (a freed model
// read at the instrument's end); a spawn time range read reversed, which stopped every later update; damaged ids
// that gave a bus an event's id, whose path the bus lookup then rightly finds. Every check holds.
// Where only the game's steps decide what plays when and its callbacks call entries of the public headers, on the
// example's events alone and nested four levels deep: seeds whose nested programmer sounds were never handed back
// as the nested instances went (the pool kept 25,488 bytes more on every pass), and
// whose callbacks made a group of the game's own as the banks unloaded (taken for a bus left behind), and one whose
// instance of an event its path no longer found (the strings bank gone) was taken for none. Then a sweep
// of further seeds in that mode, as many as a wall-time budget lets start. Every check holds.
TEST_F(Traffic, SeededGamesWithEntriesFromCallbacksAlsoOnNestedEventsKeepEveryCheck)
{
    auto game = [this](uint32_t seed, int depth) {
        Options o = Modes[0];
        o.callbackEntries = true;
        o.nestingDepth = depth;
        return Seeded { mFolder, o, seed, 400 };
    };
    std::vector<Seeded> found = { game(23, 4), game(37, 4), game(29, 4), game(37, 0), game(23, 1), game(37, 8),
        game(158, 0) };
    std::vector<Outcome> outcomes = playSeeded(found);
    for (size_t i = 0; i < found.size(); i++)
        EXPECT_EQ(outcomes[i].failure, "") << "seed " << found[i].seed << ", nesting depth "
                                           << found[i].options.nestingDepth << ", " << found[i].options.describe();
    // Four games at a time, so that a loaded machine plays fewer rather than takes longer.
    const double budget = 20.0;
    const auto start = std::chrono::steady_clock::now();
    int played = 0;
    for (uint32_t seed = 100; seed < 164; seed += 2) {
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > budget)
            break;
        std::vector<Seeded> sweep = { game(seed, 0), game(seed, 4), game(seed + 1, 0), game(seed + 1, 4) };
        outcomes = playSeeded(sweep);
        for (size_t i = 0; i < sweep.size(); i++)
            EXPECT_EQ(outcomes[i].failure, "") << "seed " << sweep[i].seed << ", nesting depth "
                                               << sweep[i].options.nestingDepth << ", " << sweep[i].options.describe();
        played += int(sweep.size());
    }
    EXPECT_GT(played, 0);
}

TEST_F(Traffic, SeededGamesWhoseDamagedBanksOnceBrokeTheRuntimeKeepEveryCheck)
{
    expectEveryCheckHolds({ { 950018, 0, 400 }, { 904067, 4, 200 }, { 971529, 1, 960 } });
}

// Seeds whose synchronous games' third pass kept more instances alive at once than their second (the runtime's
// random draws go on from pass to pass), which the memory check once took for a leak. Every check holds.
TEST_F(Traffic, SeededGamesWhoseLaterPassesReachedPeaksOfTheirOwnKeepEveryCheck)
{
    expectEveryCheckHolds({ { 940371, 0, 2000 } });
}

// The memory check lets a later pass reach a peak of its own, whether threads decide what plays when or not; a game
// that keeps a little more of the engine's pool on every pass (eight units) still fails it. The modes mixing once
// an update (a real-time mixer's only waits five seconds longer for each pass's pool to settle).
TEST_F(Traffic, AGameThatKeepsMoreOfThePoolOnEveryPassFailsTheMemoryCheck)
{
    std::vector<Seeded> games;
    for (size_t m = 0; m < 4; m++) {
        Options o = Modes[m];
        o.secondThread = !o.synchronous && o.mixerThread;
        o.unitsKeptPerPass = 8;
        games.push_back({ mFolder, o, uint32_t(31 + m), 60 });
    }
    const std::vector<Outcome> outcomes = playSeeded(games);
    for (size_t i = 0; i < games.size(); i++)
        EXPECT_NE(outcomes[i].failure.find("the pool holds"), std::string::npos)
            << "failure \"" << outcomes[i].failure << "\", " << games[i].options.describe();
}

TEST_F(Traffic, SearchOfSeedsOptIn)
{
    const char* seeds = std::getenv("ZEVO_TRAFFIC_SEEDS");
    if (!seeds)
        GTEST_SKIP() << "set ZEVO_TRAFFIC_SEEDS=N to play seeds 1..N in every mode";
    const char* steps = std::getenv("ZEVO_TRAFFIC_STEPS");
    const char* only = std::getenv("ZEVO_TRAFFIC_MODE");
    const char* first = std::getenv("ZEVO_TRAFFIC_FIRST");
    const int count = std::atoi(seeds);
    for (int m = 0; m < 8; m++) {
        if (only && std::atoi(only) != m)
            continue;
        // As the seeded games: a second game thread beside a threaded update and a real-time mixer.
        Options o = Modes[m];
        o.secondThread = !o.synchronous && o.mixerThread;
        for (int seed = first ? std::atoi(first) : 1; seed <= count; seed++) {
            Seeded s { mFolder, o, uint32_t(seed), steps ? std::atoi(steps) : 2000 };
            const Outcome out = isolated(GameSeconds * 2, seededGame, &s);
            std::printf("seed %d, %s: %d steps, %d updates: %s\n", seed, o.describe().c_str(), out.steps, out.updates,
                out.failure.empty() ? "ok" : out.failure.c_str());
            std::fflush(stdout);
            EXPECT_EQ(out.failure, "") << "seed " << seed << ", " << o.describe();
        }
    }
}

// A scripted game: the body gets a game on every bank.
struct Scripted
{
    std::string folder;
    Options options;
    std::function<void(Game&)> body;
};

Outcome scriptedGame(void* context)
{
    auto* s = static_cast<Scripted*>(context);
    Outcome out;
    Game g(s->folder, s->options);
    g.loadAll();
    g.update();
    if (g.ok())
        s->body(g);
    g.update();
    g.finish();
    out.failure = g.failure();
    out.updates = g.updates();
    return out;
}

Outcome runScript(const std::string& folder, const Options& o, std::function<void(Game&)> body)
{
    Scripted s { folder, o, std::move(body) };
    return isolated(GameSeconds, scriptedGame, &s);
}

// Scripted games, each in a process of its own as runScript plays it, all at once: games that wait on the wall
// clock and the real-time mixer, with next to nothing to compute, take the time of the longest instead of the
// sum. Their outcomes in the games' order.
std::vector<Outcome> runScriptsTogether(std::vector<Scripted>& games)
{
    std::vector<IsolatedGame> isolatedGames;
    for (Scripted& s : games)
        isolatedGames.push_back({ scriptedGame, &s });
    return isolatedAll(GameSeconds, isolatedGames, int(games.size()));
}

int eventIndex(const char* path)
{
    for (size_t e = 0; e < events().size(); e++)
        if (std::string(events()[e].path) == path)
            return int(e);
    ADD_FAILURE() << "no event " << path;
    return 0;
}

// Lets the instance play (its sample data loaded) for a few frames.
void playFor(Game& g, int frames)
{
    for (int n = 0; n < frames && g.ok(); n++)
        g.update();
}

// Starts an instance of every event of the bank and releases it at once, as a game fires and forgets a sound;
// a volume other than 1 is set before the start.
void fireEveryEventOf(Game& g, int bank, float volume = 1.0f)
{
    for (int e = 0; e < int(events().size()); e++) {
        if (events()[size_t(e)].bank != bank)
            continue;
        const int i = g.create(e);
        if (i >= 0) {
            if (volume != 1.0f)
                g.setVolume(i, volume);
            g.start(i);
            g.release(i);
        }
    }
}

// Levels of a damaged bank beside the master banks, as a game plays them: each loads the bank, fires and forgets
// every event of it `fired` times at once, plays and unloads every bank; the pool is marked before level `markAt`
// (once the first levels have grown it), and the game ends checking that the others gave every byte back.
Outcome damagedLevels(Game& g, int bank, const std::vector<char>& bytes, int levels, int markAt, int fired)
{
    g.endPass();
    for (int level = 0; level < levels && g.ok(); level++) {
        if (level == markAt)
            g.markPool();
        g.loadBank(0, 0);
        g.loadBank(1, 0);
        g.loadDamagedBytes(bank, bytes);
        g.update();
        for (int k = 0; k < fired; k++)
            fireEveryEventOf(g, bank);
        playFor(g, 20);
        g.unloadBank(bank);
        g.unloadBank(1);
        g.unloadBank(0);
        g.drain(30);
        g.endPass();
    }
    g.finish();
    Outcome result;
    result.failure = g.failure();
    result.updates = g.updates();
    return result;
}

// Games that silence the master bus (muted, or at volume 0) in the frame that starts every event, and again
// before more of them start, as a game behind a menu does, or that start every event at volume 0: the game's
// silence check holds on every update.
TEST_F(Traffic, EventsStartedBehindASilencedMasterBusAreNotHeard)
{
    enum Silence { Muted, MasterAtZero, InstancesAtZero };
    for (Silence silence : { Muted, MasterAtZero, InstancesAtZero }) {
        Options o = mode(false, true, false, 256);
        o.surface = false;
        const Outcome out = runScript(mFolder, o, [silence](Game& g) {
            const auto fireEverything = [&g, silence] {
                for (int bank = 2; bank < int(bankNames().size()); bank++)
                    fireEveryEventOf(g, bank, silence == InstancesAtZero ? 0.0f : 1.0f);
            };
            if (silence != InstancesAtZero)
                g.busVolume(0, silence == Muted ? 1.0f : 0.0f, silence == Muted);
            fireEverything();
            playFor(g, 3);
            for (int round = 0; round < 2 && g.ok(); round++) {
                fireEverything();
                playFor(g, 3);
            }
            g.busVolume(0, 1.0f, false);
            g.drain(30);
        });
        static const char* const Names[] = { "master bus muted", "master bus at volume 0", "instances at volume 0" };
        EXPECT_EQ(out.failure, "") << Names[silence];
    }
}

// Calls on an instance after its release, in every order a game makes them: the instance must end and its
// handle turn invalid without the runtime touching what it freed.
TEST_F(Traffic, CallsAfterAReleaseInEveryOrder)
{
    struct Order
    {
        const char* name;
        std::function<void(Game&, int)> calls;
    };
    const Order Orders[] = {
        { "release, then stop at once", [](Game& g, int i) { g.start(i); playFor(g, 20); g.release(i); g.stop(i, ZEVO_SARNEL_STOP_IMMEDIATE); } },
        { "release, then stop with a fade", [](Game& g, int i) { g.start(i); playFor(g, 20); g.release(i); g.stop(i, ZEVO_SARNEL_STOP_ALLOWFADEOUT); } },
        { "release, update, then stop", [](Game& g, int i) { g.start(i); playFor(g, 20); g.release(i); g.update(); g.stop(i, ZEVO_SARNEL_STOP_IMMEDIATE); } },
        { "release all, then stop", [](Game& g, int i) { g.start(i); playFor(g, 20); g.releaseAll(g.eventOf(i)); g.stop(i, ZEVO_SARNEL_STOP_IMMEDIATE); } },
        { "create, start, release, stop before an update", [](Game& g, int i) { g.start(i); g.release(i); g.stop(i, ZEVO_SARNEL_STOP_IMMEDIATE); } },
        { "release, then pause and cue", [](Game& g, int i) { g.start(i); playFor(g, 20); g.release(i); g.setPaused(i, true); g.cue(i); g.setPaused(i, false); } },
        { "stop, then release", [](Game& g, int i) { g.start(i); playFor(g, 20); g.stop(i, ZEVO_SARNEL_STOP_IMMEDIATE); g.release(i); } },
    };
    const char* Events[] = { "event:/SFX/Beep", "event:/Vehicles/Engine", "event:/Ambience/Wind", "snapshot:/Pause Menu" };
    // The modes that mix once per update, so that an instance left to end plays its length without waiting for it.
    int n = 0;
    for (const Order& order : Orders) {
        for (const char* path : Events) {
            const Options& o = Modes[n++ % 4];
            const Outcome out = runScript(mFolder, o, [&](Game& g) {
                const int i = g.create(eventIndex(path));
                ASSERT_GE(i, 0);
                order.calls(g, i);
                g.drain(30);
            });
            EXPECT_EQ(out.failure, "") << order.name << ", " << path << ", " << o.describe();
        }
    }
}

// Past both of the ends check's allowances for an instance, in mixing and in wall time.
const double MixedBeyond = 1.5, WallBeyond = 5.5;

/// Where the real-time mixer's clock and the wall clock stood when the game began to wait.
struct MixingSince
{
    Zevo::ChannelGroup* master = nullptr;
    int rate = 0;
    unsigned long long from = 0;
    std::chrono::steady_clock::time_point begun;
    std::chrono::steady_clock::time_point bound; // a minute on: the mixer does not mix
};

/// The engine's master and output rate, through the public headers.
void readTheEngine(Game& g, MixingSince* m)
{
    Zevo::System* engine = nullptr;
    ASSERT_EQ(g.system()->getLowLevelSystem(&engine), ZEVO_OK);
    ASSERT_EQ(engine->getMasterChannelGroup(&m->master), ZEVO_OK);
    ASSERT_EQ(engine->getSoftwareFormat(&m->rate, nullptr, nullptr), ZEVO_OK);
}

void markTheStart(MixingSince* m)
{
    m->master->getDSPClock(&m->from, nullptr);
    m->begun = std::chrono::steady_clock::now();
    m->bound = m->begun + std::chrono::seconds(60);
}

/// Waits, without calling the runtime, until the mixer has mixed `seconds` past both allowances since the mark
/// and as much wall time has passed.
void waitPastTheAllowances(const MixingSince& m, double seconds)
{
    for (;;) {
        unsigned long long now = 0;
        m.master->getDSPClock(&now, nullptr);
        const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - m.begun).count();
        if (double(now - m.from) / m.rate > seconds + MixedBeyond && waited > seconds + WallBeyond)
            return;
        ASSERT_LT(std::chrono::steady_clock::now(), m.bound) << "the real-time mixer does not mix";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// A frame that takes longer than an instance plays between the game's calls and the update that hands them to
// the runtime (a crowd made on a loaded machine, a real-time mixer going on meanwhile): the instance's length
// counts from that update, where the runtime starts or stops it, and it ends within it.
TEST_F(Traffic, AFrameLongerThanAnInstanceBeforeTheUpdateThatCarriesItsCallsOut)
{
    struct Frame
    {
        const char* event;
        bool startedBefore; // started in an earlier frame: the long one stops it with a fade
        double seconds; // the event's length, or its fade when stopped
    };
    const Frame Frames[] = { { "event:/SFX/Beep", false, 0.4 }, { "event:/Ambience/Birds", false, 2.1 },
        { "event:/Ambience/Wind", true, 0.5 } };
    std::vector<Scripted> games;
    int n = 0;
    for (const Frame& frame : Frames) {
        const Options o = mode(n % 2 == 1, n % 2 == 0, true, 64);
        n++;
        games.push_back({ mFolder, o, [&frame](Game& g) {
            const int i = g.create(eventIndex(frame.event));
            ASSERT_GE(i, 0);
            if (frame.startedBefore) {
                g.start(i);
                playFor(g, 5);
                g.stop(i, ZEVO_SARNEL_STOP_ALLOWFADEOUT);
            } else {
                g.start(i);
            }
            g.release(i);
            MixingSince m;
            ASSERT_NO_FATAL_FAILURE(readTheEngine(g, &m));
            markTheStart(&m);
            ASSERT_NO_FATAL_FAILURE(waitPastTheAllowances(m, frame.seconds));
            g.update();
            g.drain(30);
        } });
    }
    const std::vector<Outcome> outcomes = runScriptsTogether(games);
    for (size_t i = 0; i < games.size(); i++) {
        const Frame& frame = Frames[i];
        EXPECT_EQ(outcomes[i].failure, "") << frame.event << (frame.startedBefore ? " stopped" : " started") << ", "
                                           << games[i].options.describe();
    }
}

// The runtime's update thread held up (as a slow machine or a sanitizer holds it) between the update that hands
// it an instance's start and carrying the start out, for longer than the instance plays: the instance's length
// counts from where the runtime started it, and it ends within it. A callback on another instance started in the
// same update holds the thread until the game has waited past both of the check's allowances.
struct HeldUpdateThread
{
    std::mutex lock;
    std::condition_variable changed;
    bool held = false, go = false;
};

ZEVO_RESULT holdUpdateThread(uint32_t type, Zevo::Sarnel::EventInstance* instance, void*)
{
    void* data = nullptr;
    if (type != ZEVO_SARNEL_EVENT_CALLBACK_STARTING || instance->getUserData(&data) != ZEVO_OK || !data)
        return ZEVO_OK;
    auto& hold = *static_cast<HeldUpdateThread*>(data);
    std::unique_lock<std::mutex> wait(hold.lock);
    hold.held = true;
    hold.changed.notify_all();
    hold.changed.wait_for(wait, std::chrono::seconds(60), [&] { return hold.go; });
    return ZEVO_OK;
}

TEST_F(Traffic, AnUpdateThreadThatCarriesAStartOutLateTimesTheInstanceFromThere)
{
    struct Start
    {
        const char* event;
        bool playing; // started again while it plays
        double seconds;
    };
    const Start Starts[] = { { "event:/SFX/Beep", false, 0.4 }, { "event:/Ambience/Birds", false, 2.1 },
        { "event:/Ambience/Birds", true, 2.1 } };
    // One for each game: its process's copy is the one its callback holds.
    HeldUpdateThread holds[std::size(Starts)];
    std::vector<Scripted> games;
    int n = 0;
    for (const Start& start : Starts) {
        const Options o = mode(n % 2 == 1, false, true, 64);
        HeldUpdateThread& hold = holds[n++];
        games.push_back({ mFolder, o, [&start, &hold](Game& g) {
            const int i = g.create(eventIndex(start.event));
            const int holder = g.create(eventIndex("event:/Ambience/Wind"));
            ASSERT_GE(i, 0);
            ASSERT_GE(holder, 0);
            ASSERT_EQ(g.handle(holder)->setUserData(&hold), ZEVO_OK);
            ASSERT_EQ(g.handle(holder)->setCallback(holdUpdateThread, ZEVO_SARNEL_EVENT_CALLBACK_STARTING), ZEVO_OK);
            if (start.playing) {
                g.start(i);
                playFor(g, 5);
            }
            g.start(holder);
            g.start(i);
            g.release(i);
            MixingSince m;
            ASSERT_NO_FATAL_FAILURE(readTheEngine(g, &m));
            g.update();
            markTheStart(&m);
            {
                std::unique_lock<std::mutex> wait(hold.lock);
                ASSERT_TRUE(hold.changed.wait_until(wait, m.bound, [&] { return hold.held; }))
                    << "the update thread does not carry out the start";
            }
            // The game waits without calling the runtime, which its held thread would hold up too.
            ASSERT_NO_FATAL_FAILURE(waitPastTheAllowances(m, start.seconds));
            {
                std::lock_guard<std::mutex> wake(hold.lock);
                hold.go = true;
            }
            hold.changed.notify_all();
            g.drain(30);
            g.stop(holder, ZEVO_SARNEL_STOP_IMMEDIATE);
            g.release(holder);
            g.drain(30);
        } });
    }
    const std::vector<Outcome> outcomes = runScriptsTogether(games);
    for (size_t i = 0; i < games.size(); i++) {
        const Start& start = Starts[i];
        EXPECT_EQ(outcomes[i].failure, "") << start.event << (start.playing ? " started again" : " started") << ", "
                                           << games[i].options.describe();
    }
}

// A crowd of one event created, started and released in one frame: every instance ends, the updates meanwhile
// succeed whether the channels suffice or not.
TEST_F(Traffic, CrowdsFiredAndForgottenInOneFrameAllEnd)
{
    struct Crowd
    {
        const char* event;
        int count;
        int channels;
    };
    const Crowd Crowds[] = { { "event:/SFX/Impact", 1000, 128 }, { "event:/SFX/Beep", 300, 32 },
        { "event:/Ambience/Birds", 300, 64 }, { "event:/SFX/Footsteps/Footsteps Shuffle", 1000, 1024 } };
    for (bool mixerThread : { true, false }) {
        for (const Crowd& crowd : Crowds) {
            const Options o = mode(false, true, mixerThread, crowd.channels);
            const Outcome out = runScript(mFolder, o, [&](Game& g) {
                for (int n = 0; n < crowd.count; n++) {
                    const int i = g.create(eventIndex(crowd.event));
                    ASSERT_GE(i, 0);
                    g.start(i);
                    g.release(i);
                }
                g.drain(60);
            });
            EXPECT_EQ(out.failure, "") << crowd.count << " of " << crowd.event << ", " << o.describe();
        }
    }
}

// A crowd started in one frame under a pause (a bus's or each instance's own) takes every channel with voices that
// have no place in the order yet, so that nothing can be stolen for the rest: those sounds are lost, the updates
// succeed, and once resumed every instance ends.
TEST_F(Traffic, CrowdsStartedUnderAPauseInOneFrameAllEnd)
{
    enum Pause { BusPaused, MasterPaused, InstancesPaused };
    struct Crowd
    {
        const char* event;
        int bus; // the bus that holds it, as the game names them
        Pause pause;
        int count;
        int channels;
        bool loaderThreads;
        bool mixerThread;
    };
    const Crowd Crowds[] = { { "event:/SFX/Beep", 1, BusPaused, 100, 32, false, false },
        { "event:/SFX/Impact", 1, MasterPaused, 300, 64, true, true },
        { "event:/SFX/Footsteps/Footsteps Shuffle", 1, InstancesPaused, 100, 32, false, true },
        { "event:/Ambience/Birds", 4, BusPaused, 300, 32, true, false },
        { "event:/Ambience/Wind Gust", 4, InstancesPaused, 64, 32, false, false },
        { "event:/SFX/Whoosh", 1, BusPaused, 1000, 128, false, true },
        { "event:/Vehicles/Engine", 2, MasterPaused, 40, 32, true, false } };
    for (const Crowd& crowd : Crowds) {
        const Options o = mode(crowd.loaderThreads, true, crowd.mixerThread, crowd.channels);
        const Outcome out = runScript(mFolder, o, [&](Game& g) {
            const int bus = crowd.pause == MasterPaused ? 0 : crowd.bus;
            if (crowd.pause != InstancesPaused)
                g.busPaused(bus, true);
            std::vector<int> crowdInstances;
            for (int c = 0; c < crowd.count; c++) {
                const int i = g.create(eventIndex(crowd.event));
                ASSERT_GE(i, 0);
                if (crowd.pause == InstancesPaused)
                    g.setPaused(i, true);
                g.start(i);
                crowdInstances.push_back(i);
            }
            playFor(g, 4);
            for (int i : crowdInstances)
                g.release(i);
            playFor(g, 4);
            if (crowd.pause == InstancesPaused) {
                for (int i : crowdInstances)
                    g.setPaused(i, false);
            } else {
                g.busPaused(bus, false);
            }
            g.drain(60);
        });
        EXPECT_EQ(out.failure, "") << crowd.count << " of " << crowd.event << " under a pause, " << o.describe();
    }
}

// Banks unloaded while their events and the snapshot play, in every order of the banks.
TEST_F(Traffic, BanksUnloadedWhileTheirEventsAndTheSnapshotPlay)
{
    const char* Playing[] = { "snapshot:/Pause Menu", "event:/Music/Arrangement", "event:/Music/Theme",
        "event:/Ambience/Wind", "event:/Vehicles/Engine", "event:/Dialogue/Announcer" };
    const std::vector<std::vector<int>> Orders = { { 0, 1, 2, 3, 4, 5 }, { 5, 4, 3, 2, 1, 0 }, { 3, 0, 4, 1, 2, 5 },
        { 1, 0, 2, 3, 4, 5 } };
    int n = 0;
    for (const std::vector<int>& order : Orders) {
        for (bool loaderThreads : { false, true }) {
            const Options& o = Modes[(n++ % 4) * 2 + (loaderThreads ? 1 : 0)];
            const Outcome out = runScript(mFolder, o, [&](Game& g) {
                for (const char* path : Playing)
                    g.start(g.create(eventIndex(path)));
                playFor(g, 20);
                for (int bank : order) {
                    g.unloadBank(bank);
                    g.update();
                }
                g.drain(30);
            });
            EXPECT_EQ(out.failure, "") << "unload order starting " << bankNames()[size_t(order[0])] << ", "
                                       << o.describe();
        }
    }
}

// Levels: a bank loaded, an event of it played and the bank unloaded, over and over; once the first level has
// grown the engine's pools, the others give back every byte they take.
TEST_F(Traffic, LevelsLoadedAndUnloadedGiveThePoolBack)
{
    // How the bank loads: 0 from its file, waiting; 1 from its file, not waiting; 2 from memory.
    struct Level
    {
        int bank;
        const char* event;
        int load;
    };
    const Level Levels[] = { { 4, "event:/Ambience/Birds", 0 }, { 4, "event:/Ambience/Birds", 1 },
        { 4, "event:/Ambience/Birds", 2 }, { 4, "event:/Ambience/Wind", 2 }, { 3, "event:/Music/Theme", 0 },
        { 2, "event:/SFX/Charge Up", 1 }, { 5, "event:/Dialogue/Announcer", 2 } };
    int n = 0;
    for (const Level& level : Levels) {
        for (bool loaderThreads : { true, false }) {
            const Options o = mode(loaderThreads, true, false, 64 << (n++ % 3));
            const Outcome out = runScript(mFolder, o, [&](Game& g) {
                g.endPass();
                g.loadBank(0, 0);
                g.loadBank(1, 0);
                for (int cycle = 0; cycle < 6 && g.ok(); cycle++) {
                    if (cycle == 1)
                        g.markPool();
                    g.loadBank(level.bank, level.load);
                    const int i = g.create(eventIndex(level.event));
                    if (i >= 0) {
                        g.start(i);
                        g.cue(i);
                        g.release(i);
                    }
                    playFor(g, 10);
                    g.unloadBank(level.bank);
                    g.drain(30);
                }
                g.unloadBank(1);
                g.unloadBank(0);
            });
            EXPECT_EQ(out.failure, "") << level.event << ", load " << level.load << ", " << o.describe();
        }
    }
}

// The system released after a busy session: instances of many events, the streamed wind among them, playing
// while a bank goes and comes back again and again.
TEST_F(Traffic, SystemReleaseAfterABusySession)
{
    struct Session
    {
        int bank;
        int reloads;
        bool loaderThreads;
    };
    const Session Sessions[] = { { 3, 40, true }, { 3, 10, false }, { 4, 20, true }, { 2, 20, true } };
    const char* Playing[] = { "event:/Ambience/Wind", "event:/Ambience/Fountain", "event:/Music/Theme",
        "event:/Vehicles/Engine", "event:/SFX/Beep", "snapshot:/Pause Menu" };
    for (const Session& session : Sessions) {
        const Options o = mode(session.loaderThreads, true, false, 64);
        const Outcome out = runScript(mFolder, o, [&](Game& g) {
            for (int round = 0; round < session.reloads && g.ok(); round++) {
                for (const char* path : Playing) {
                    const int i = g.create(eventIndex(path));
                    if (i >= 0)
                        g.start(i);
                }
                playFor(g, 3);
                g.unloadBank(session.bank);
                playFor(g, 2);
                g.loadBank(session.bank, round % 3);
                playFor(g, 2);
            }
        });
        EXPECT_EQ(out.failure, "") << bankNames()[size_t(session.bank)] << " reloaded " << session.reloads
                                   << " times, " << o.describe();
    }
}

// A cue given before, at and after the sample data has loaded releases the sustain point.
TEST_F(Traffic, ACueGivenAtAnyTimeReleasesTheSustainPoint)
{
    struct When
    {
        const char* name;
        int framesBeforeCue;
        bool unloadSampleData;
    };
    const When Whens[] = { { "with the start", 0, false }, { "a frame after the start", 1, false },
        { "once it plays", 30, false }, { "with the start, its sample data unloaded first", 0, true } };
    std::vector<Scripted> games;
    std::vector<const When*> whenOf;
    int n = 0;
    for (const When& when : Whens) {
        for (bool loaderThreads : { false, true }) {
            const Options& o = Modes[(n++ % 4) * 2 + (loaderThreads ? 1 : 0)];
            whenOf.push_back(&when);
            games.push_back({ mFolder, o, [&when](Game& g) {
                const int charge = eventIndex("event:/SFX/Charge Up");
                if (when.unloadSampleData) {
                    g.bankSampleData(2, false);
                    g.sampleData(charge, false);
                    g.flush();
                }
                const int i = g.create(charge);
                ASSERT_GE(i, 0);
                g.start(i);
                playFor(g, when.framesBeforeCue);
                g.cue(i);
                g.release(i);
                g.drain(30);
            } });
        }
    }
    const std::vector<Outcome> outcomes = runScriptsTogether(games);
    for (size_t i = 0; i < games.size(); i++)
        EXPECT_EQ(outcomes[i].failure, "") << "cue " << whenOf[i]->name << ", " << games[i].options.describe();
}

// A bank whose entry list names one model twice loads, plays and unloads without freeing the model twice.
TEST_F(Traffic, ADamagedBankLoadsPlaysAndUnloads)
{
    for (const Options& o : { Modes[0], Modes[1] }) {
        Scripted s { mFolder, o, nullptr };
        const Outcome out = isolated(GameSeconds, [](void* context) {
            auto* s = static_cast<Scripted*>(context);
            Outcome result;
            Game g(s->folder, s->options);
            g.loadBank(0, 0);
            g.loadBank(1, 0);
            g.loadDamagedBank(5, 452 / 4, 0x00010000u);
            if (g.bankLoaded(5)) {
                const int i = g.create(eventIndex("event:/Dialogue/Announcer"));
                if (i >= 0) {
                    g.start(i);
                    g.release(i);
                }
            }
            playFor(g, 10);
            g.unloadBank(5);
            g.drain(30);
            g.finish();
            result.failure = g.failure();
            result.updates = g.updates();
            return result;
        }, &s);
        EXPECT_EQ(out.failure, "") << o.describe();
    }
}

std::vector<char> bankBytes(const std::string& folder, int bank)
{
    std::ifstream in(folder + "/Build/Desktop/" + bankNames()[size_t(bank)] + ".bank", std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

uint32_t wordIn(const std::vector<char>& bytes, size_t at)
{
    uint32_t value = 0;
    if (at + 4 <= bytes.size())
        std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

struct Walked
{
    std::string folder;
};

// The walk of a bank's chunks finds its model records where the runtime reads them: each list holds as many
// records as its count says, each event record's id names an event the runtime loaded, and every event of each
// bank is among them.
TEST_F(Traffic, TheChunkWalkFindsTheModelRecordsTheRuntimeLoads)
{
    Walked w { mFolder };
    const Outcome out = isolated(GameSeconds, [](void* context) {
        auto* w = static_cast<Walked*>(context);
        Outcome result;
        Game g(w->folder, mode(false, true, false, 32));
        g.loadAll();
        g.update();
        std::string& failure = result.failure;
        for (int b = 0; b < int(bankNames().size()) && g.ok() && failure.empty(); b++) {
            const std::vector<char> bytes = bankBytes(w->folder, b);
            const BankLayout layout = modelLayout(bytes);
            size_t counted = 0;
            for (size_t count : layout.counts)
                counted += wordIn(bytes, count + 8);
            if (counted != layout.records.size())
                failure += bankNames()[size_t(b)] + ": the counts name " + std::to_string(counted)
                    + " records, the walk found " + std::to_string(layout.records.size()) + "\n";
            std::set<Zevo::Sarnel::EventDescription*> found;
            for (const ModelRecord& record : layout.records) {
                if (recordType(bytes, record) != "EVNT")
                    continue;
                Zevo::Sarnel::EventDescription* d = nullptr;
                const ZEVO_GUID id = idOf(bytes, record);
                if (!record.id || g.system()->getEventByID(&id, &d) != ZEVO_OK)
                    failure += bankNames()[size_t(b)] + ": an event record's id names no event\n";
                found.insert(d);
            }
            Zevo::Sarnel::Bank* bank = nullptr;
            int count = 0;
            if (g.system()->getBank(("bank:/" + bankNames()[size_t(b)]).c_str(), &bank) != ZEVO_OK
                || bank->getEventCount(&count) != ZEVO_OK) {
                failure += bankNames()[size_t(b)] + ": not loaded\n";
                continue;
            }
            std::vector<Zevo::Sarnel::EventDescription*> list(size_t(count), nullptr);
            bank->getEventList(list.data(), count, &count);
            for (int e = 0; e < count; e++)
                if (!found.count(list[size_t(e)]))
                    failure += bankNames()[size_t(b)] + ": an event of the bank has no record in the walk\n";
            if (b == 2 && count == 0)
                failure += "no events in " + bankNames()[size_t(b)] + "\n";
        }
        g.finish();
        if (failure.empty())
            failure = g.failure();
        return result;
    }, &w);
    EXPECT_EQ(out.failure, "");
}

// Damage that bank files come to, aimed at their model records.
enum class RecordDamage { MarkedGlobal, GlobalMarkTaken, IdOfTheNextBusOfItsKind, IdOfABusOfAnotherKind,
    IdOfAnotherBanksEvent };

bool isBus(const std::string& type) { return type == "IBUS" || type == "GBUS" || type == "RBUS" || type == "MBUS"; }
struct DamagedRecords
{
    const char* name;
    RecordDamage damage;
    std::vector<int> banks;
};

struct DamagedGame
{
    std::string folder;
    Options options;
    const DamagedRecords* damage;
};

struct DamagedCopy
{
    std::string what;
    std::vector<char> bytes;
};

// The damaged copies of one bank, each damaged in one record.
std::vector<DamagedCopy> damagedCopies(const std::string& folder, int bank, RecordDamage damage)
{
    const std::vector<char> bytes = bankBytes(folder, bank);
    const BankLayout layout = modelLayout(bytes);
    std::vector<DamagedCopy> copies;
    const std::vector<ModelRecord>& records = layout.records;
    for (size_t r = 0; r < records.size(); r++) {
        const ModelRecord& record = records[r];
        const std::string type = recordType(bytes, record);
        std::vector<char> copy = bytes;
        switch (damage) {
        case RecordDamage::MarkedGlobal:
        case RecordDamage::GlobalMarkTaken:
            if (!isBus(type))
                continue;
            for (size_t part : record.parts)
                if (std::string(bytes.data() + part, 4) == "BUS ")
                    copy[part + 8] = damage == RecordDamage::MarkedGlobal ? 1 : 0;
            break;
        case RecordDamage::IdOfTheNextBusOfItsKind:
        case RecordDamage::IdOfABusOfAnotherKind: {
            // The bus record after this one that is (or is not) of its kind takes its id.
            if (!isBus(type) || !record.id)
                continue;
            const bool sameKind = damage == RecordDamage::IdOfTheNextBusOfItsKind;
            const auto next = std::find_if(records.begin() + long(r) + 1, records.end(), [&](const ModelRecord& n) {
                const std::string nextType = recordType(bytes, n);
                return n.id && isBus(nextType) && (nextType == type) == sameKind;
            });
            if (next == records.end())
                continue;
            std::memcpy(copy.data() + next->id, bytes.data() + record.id, sizeof(ZEVO_GUID));
            break;
        }
        case RecordDamage::IdOfAnotherBanksEvent: {
            if (type != "EVNT" || !record.id)
                continue;
            // The first event of the next bank that has one.
            for (int other = 1; other < int(bankNames().size()); other++) {
                const std::vector<char> theirs = bankBytes(folder, (bank + other) % int(bankNames().size()));
                const BankLayout their = modelLayout(theirs);
                const auto event = std::find_if(their.records.begin(), their.records.end(),
                    [&](const ModelRecord& r) { return r.id && recordType(theirs, r) == "EVNT"; });
                if (event != their.records.end()) {
                    std::memcpy(copy.data() + record.id, theirs.data() + event->id, sizeof(ZEVO_GUID));
                    break;
                }
            }
            break;
        }
        }
        if (copy == bytes)
            continue;
        const std::string what
            = bankNames()[size_t(bank)] + ", the " + type + " record at " + std::to_string(record.chunk);
        copies.push_back({ what, std::move(copy) });
    }
    return copies;
}

// Banks whose model records were damaged as files are (a bus marked global or not, two bus records or two banks
// that name one model): each loads beside the master bank or is refused, its events play, and it unloads, the system
// releasing at the end without touching a model twice.
TEST_F(Traffic, BanksWithDamagedModelRecordsLoadPlayAndUnload)
{
    const DamagedRecords Damages[] = {
        { "a bus record marked global", RecordDamage::MarkedGlobal, { 2, 3, 4, 5 } },
        { "a bus record's global mark taken off", RecordDamage::GlobalMarkTaken, { 0 } },
        { "a bus record's id copied over the next bus record's of its kind", RecordDamage::IdOfTheNextBusOfItsKind,
            { 0, 2, 3, 4, 5 } },
        { "a bus record's id copied over the next one's of another kind", RecordDamage::IdOfABusOfAnotherKind,
            { 0, 2, 3, 4, 5 } },
        { "an event's id taken by another bank's event", RecordDamage::IdOfAnotherBanksEvent, { 2, 3, 4, 5 } },
    };
    int n = 0;
    for (const DamagedRecords& damage : Damages) {
        DamagedGame d { mFolder, Modes[n++ % 2], &damage };
        const Outcome out = isolated(GameSeconds, [](void* context) {
            auto* d = static_cast<DamagedGame*>(context);
            Outcome result;
            Game g(d->folder, d->options);
            g.loadBank(0, 0);
            g.loadBank(1, 0);
            int loads = 0;
            std::string last;
            for (int bank : d->damage->banks) {
                for (const DamagedCopy& copy : damagedCopies(d->folder, bank, d->damage->damage)) {
                    if (!g.ok())
                        break;
                    loads++;
                    last = copy.what;
                    if (bank == 0)
                        g.unloadBank(0);
                    g.loadDamagedBytes(bank, copy.bytes);
                    g.update();
                    fireEveryEventOf(g, bank);
                    playFor(g, 4);
                    g.unloadBank(bank);
                    playFor(g, 2);
                    if (bank == 0)
                        g.loadBank(0, 0);
                }
            }
            g.drain(30);
            g.finish();
            result.failure = loads == 0 ? "no damaged copies" : g.failure();
            if (!result.failure.empty() && loads > 0)
                result.failure += " (" + last + ")";
            result.updates = g.updates();
            return result;
        }, &d);
        EXPECT_EQ(out.failure, "") << damage.name << ", " << d.options.describe();
    }
}

struct CountedOut
{
    std::string folder;
    Options options;
    size_t count; // the count chunk's header in the SFX bank
    bool musicFirst;
};

// A bank one of whose lists counts none of its records (so its events may name instruments, timelines or buses
// that only another bank lists) beside the bank that nests one of its events: the bank is refused or its events
// play, and whichever bank goes first, no instance plays on with a model that went with it.
TEST_F(Traffic, ABankWhoseListCountsNoneOfItsRecordsPlaysBesideTheBankThatNestsItsEvent)
{
    const int Sfx = 2, Music = 3;
    const BankLayout layout = modelLayout(bankBytes(mFolder, Sfx));
    ASSERT_GT(layout.counts.size(), 10u);
    int n = 0;
    for (size_t count : layout.counts) {
        for (bool musicFirst : { true, false }) {
            CountedOut c { mFolder, Modes[n++ % 2], count, musicFirst };
            const Outcome out = isolated(GameSeconds, [](void* context) {
                auto* c = static_cast<CountedOut*>(context);
                Outcome result;
                Game g(c->folder, c->options);
                std::vector<char> bytes = bankBytes(c->folder, Sfx);
                std::memset(bytes.data() + c->count + 8, 0, 4);
                g.loadBank(0, 0);
                g.loadBank(1, 0);
                g.loadBank(Music, 0);
                g.loadDamagedBytes(Sfx, bytes);
                g.update();
                for (int e = 0; e < int(events().size()); e++) {
                    if (events()[size_t(e)].bank != Sfx && events()[size_t(e)].bank != Music)
                        continue;
                    const int i = g.create(e);
                    if (i >= 0)
                        g.start(i);
                }
                playFor(g, 10);
                g.unloadBank(c->musicFirst ? Music : Sfx);
                playFor(g, 20);
                g.unloadBank(c->musicFirst ? Sfx : Music);
                playFor(g, 5);
                g.finish();
                result.failure = g.failure();
                result.updates = g.updates();
                return result;
            }, &c);
            EXPECT_EQ(out.failure, "") << "the count at " << count << (musicFirst ? ", Music" : ", SFX")
                                       << " unloaded first, " << c.options.describe();
        }
    }
}

struct UnlistedMappings
{
    std::string folder;
    Options options;
    int bank; // whose mapping list counts none of its records
    bool damagedFirst; // loaded before the banks that list the mappings
    bool masterFirst; // the master bank unloaded before the others
};

// A bank whose mapping list counts none of its records names in its properties the mappings that other banks
// list (or none holds yet, when it loads first): its events play while the banks that list the mappings go in
// either order, and no property reads a mapping that went with them.
TEST_F(Traffic, ABankWithoutItsMappingsPlaysWhileTheBanksThatListThemGo)
{
    const int Banks = int(bankNames().size());
    const auto countedList = [&](int bank) {
        const std::vector<char> bytes = bankBytes(mFolder, bank);
        const auto list = std::search(bytes.begin(), bytes.end(), "MPGSLCNT", &"MPGSLCNT"[8]);
        return list != bytes.end() && list[12] != 0;
    };
    int n = 0;
    for (int bank = 0; bank < Banks; bank++) {
        if (bank == 1 || !countedList(bank))
            continue;
        for (bool damagedFirst : { false, true }) {
            for (bool masterFirst : { true, false }) {
                UnlistedMappings u { mFolder, Modes[n++ % 8], bank, damagedFirst, masterFirst };
                const Outcome out = isolated(GameSeconds, [](void* context) {
                    auto* u = static_cast<UnlistedMappings*>(context);
                    Outcome result;
                    std::vector<char> bytes = bankBytes(u->folder, u->bank);
                    const auto list = std::search(bytes.begin(), bytes.end(), "MPGSLCNT", &"MPGSLCNT"[8]);
                    std::memset(&*list + 12, 0, 4);
                    const int Banks = int(bankNames().size());
                    Game g(u->folder, u->options);
                    if (u->damagedFirst)
                        g.loadDamagedBytes(u->bank, bytes);
                    for (int b = 0; b < Banks; b++)
                        if (b != u->bank)
                            g.loadBank(b, 0);
                    if (!u->damagedFirst)
                        g.loadDamagedBytes(u->bank, bytes);
                    g.update();
                    std::vector<int> playing;
                    for (int e = 0; e < int(events().size()); e++) {
                        if (events()[size_t(e)].bank != u->bank)
                            continue;
                        const int i = g.create(e);
                        if (i >= 0 && g.start(i))
                            playing.push_back(i);
                    }
                    playFor(g, 10);
                    for (int k = 0; k < Banks; k++) {
                        const int b = u->masterFirst ? k : Banks - 1 - k;
                        if (b == u->bank)
                            continue;
                        g.unloadBank(b);
                        playFor(g, 5);
                    }
                    for (int i : playing) {
                        g.setParameter(i, 0.5f);
                        g.setVolume(i, 0.5f);
                    }
                    playFor(g, 10);
                    for (int i : playing)
                        g.release(i);
                    g.unloadBank(u->bank);
                    g.drain(30);
                    g.finish();
                    result.failure = g.failure();
                    result.updates = g.updates();
                    return result;
                }, &u);
                EXPECT_EQ(out.failure, "") << bankNames()[size_t(bank)] << (damagedFirst ? " loaded first" : " loaded last")
                                           << (masterFirst ? ", master bank unloaded first, " : ", master bank unloaded last, ")
                                           << u.options.describe();
            }
        }
    }
    EXPECT_GT(n, 0) << "no bank of the example counts its mappings";
}

struct ForeignProperty
{
    std::string folder;
    Options options;
    int bank;
};

// A record whose property names an index its kind does not have (a damaged word): for every kind of record that
// stores properties, in every bank, the bank is refused; the bank as built loads and plays after it.
TEST_F(Traffic, ABankGivingAModelAPropertyItsKindDoesNotHaveIsRefused)
{
    int n = 0;
    for (int bank : { 0, 2, 3, 4, 5 }) {
        const std::vector<char> bytes = bankBytes(mFolder, bank);
        if (std::search(bytes.begin(), bytes.end(), "PROP", &"PROP"[4]) == bytes.end())
            continue; // none of its records stores a property
        ForeignProperty f { mFolder, Modes[n++ % 8], bank };
        const Outcome out = isolated(GameSeconds, [](void* context) {
            auto* f = static_cast<ForeignProperty*>(context);
            Outcome result;
            const std::vector<char> bytes = bankBytes(f->folder, f->bank);
            const BankLayout layout = modelLayout(bytes);
            // The first property of the first record of each kind that stores one.
            std::map<std::string, size_t> properties;
            for (const ModelRecord& record : layout.records)
                for (size_t part : record.parts)
                    if (std::string(bytes.data() + part, 4) == "PROP")
                        properties.emplace(recordType(bytes, record), part);
            if (properties.empty()) {
                result.failure = "no record stores a property";
                return result;
            }
            Game g(f->folder, f->options);
            if (f->bank != 0)
                g.loadBank(0, 0);
            g.loadBank(1, 0);
            for (const auto& [type, part] : properties) {
                for (uint32_t index : { 0x10000u, 0xFFFFFFFFu }) {
                    std::vector<char> damaged = bytes;
                    std::memcpy(damaged.data() + part + 8, &index, sizeof index);
                    g.loadDamagedBytes(f->bank, damaged);
                    if (g.bankLoaded(f->bank)) {
                        fireEveryEventOf(g, f->bank);
                        playFor(g, 4);
                        g.unloadBank(f->bank);
                        g.drain(30);
                        result.failure = g.ok() ? type + " record with property " + std::to_string(index) + " loaded"
                                                : g.failure() + " (" + type + " record)";
                        return result;
                    }
                }
            }
            g.loadBank(f->bank, 0);
            const bool loaded = g.bankLoaded(f->bank);
            fireEveryEventOf(g, f->bank);
            playFor(g, 4);
            g.finish();
            result.failure = loaded || !g.ok() ? g.failure() : "the bank as built was refused";
            result.updates = g.updates();
            return result;
        }, &f);
        EXPECT_EQ(out.failure, "") << bankNames()[size_t(bank)] << ", " << f.options.describe();
    }
    EXPECT_GT(n, 0) << "no bank of the example stores a property";
}

struct WordOfARecord
{
    std::string folder;
    Options options;
    int bank;
};

// Every word of the first record of each kind of instrument and of the first event, in the banks with spawning and
// multi instruments, set to a NaN or an infinity as a bad disk leaves it, and each playlist's play or selection mode
// set to the undefined one (a fresh model's): the bank is refused or its events play with every update OK.
TEST_F(Traffic, ANonFiniteOrUndefinedValueInARecordIsRefusedOrPlays)
{
    int n = 0;
    for (int bank : { 2, 4 }) {
        WordOfARecord w { mFolder, Modes[n++ % 8], bank };
        const Outcome out = isolated(GameSeconds, [](void* context) {
            auto* w = static_cast<WordOfARecord*>(context);
            Outcome result;
            const std::vector<char> bytes = bankBytes(w->folder, w->bank);
            const BankLayout layout = modelLayout(bytes);
            std::map<std::string, const ModelRecord*> firsts;
            for (const ModelRecord& record : layout.records) {
                const std::string type = recordType(bytes, record);
                if (type == "WAIT" || type == "MUIT" || type == "SPIT" || type == "EVNT")
                    firsts.emplace(type, &record);
            }
            Game g(w->folder, w->options);
            g.loadBank(0, 0);
            g.loadBank(1, 0);
            int refused = 0, played = 0;
            const auto damaged = [&](size_t at, uint32_t value) {
                std::vector<char> copy = bytes;
                std::memcpy(copy.data() + at, &value, sizeof value);
                g.loadDamagedBytes(w->bank, copy);
                if (!g.bankLoaded(w->bank)) {
                    refused++;
                    return false;
                }
                played++;
                fireEveryEventOf(g, w->bank);
                playFor(g, 3);
                g.unloadBank(w->bank);
                g.update();
                return true;
            };
            for (const auto& [type, record] : firsts)
                for (size_t part : record->parts) {
                    const size_t size = wordIn(bytes, part + 4);
                    for (size_t at = part + 8; at + 4 <= part + 8 + size && g.ok(); at += 4)
                        for (uint32_t value : { 0x7FC00000u, 0x7F800000u, 0xFF800000u })
                            damaged(at, value);
                    if (!g.ok()) {
                        result.failure = g.failure() + " (a word of the first " + type + " record)";
                        return result;
                    }
                }
            const std::string text(bytes.data(), bytes.size());
            for (size_t at = 0; (at = text.find("PLST", at)) != std::string::npos; at += 4)
                for (auto [offset, value] : { std::pair<size_t, uint32_t> { 8, 3 }, { 12, 2 } })
                    if (g.ok())
                        damaged(at + offset, value);
            g.drain(30);
            g.finish();
            if (result.failure.empty())
                result.failure = g.failure();
            if (result.failure.empty() && (refused == 0 || played == 0))
                result.failure = "refused " + std::to_string(refused) + ", played " + std::to_string(played);
            result.updates = g.updates();
            return result;
        }, &w);
        EXPECT_EQ(out.failure, "") << bankNames()[size_t(bank)] << ", " << w.options.describe();
    }
}

struct SharedIdLevel
{
    std::string folder;
    Options options;
    int bank;
    std::string from; // the kind of record whose id is copied
    std::string to; // over the id of the first record of this kind
};

// Levels of a bank in which a record's id was copied over a record of another kind (a bus taking an instrument's
// id, a parameter an event's): the bank loads or is refused, its events play, and once the first level has grown
// the pools, the others give back every byte they take.
TEST_F(Traffic, LevelsOfABankWithAnIdCopiedOverARecordOfAnotherKindGiveThePoolBack)
{
    const int Sfx = 2;
    struct Copy
    {
        const char* from;
        const char* to;
    };
    const Copy Copies[] = { { "WAIT", "GBUS" }, { "MUIT", "GBUS" }, { "WAIT", "IBUS" }, { "WAIT", "MBUS" },
        { "EVNT", "GBUS" }, { "EVNT", "PARM" } };
    // Without loader threads: with them a level's pools may step to a new high at any time on a loaded machine
    // (their queues), which a byte-exact mark cannot tell from a leak; the tracks built are the same.
    int n = 0;
    for (const Copy& copy : Copies) {
        SharedIdLevel l { mFolder, Modes[(n++ % 2) * 2], Sfx, copy.from, copy.to };
        const Outcome out = isolated(GameSeconds, [](void* context) {
            auto* l = static_cast<SharedIdLevel*>(context);
            Outcome result;
            std::vector<char> bytes = bankBytes(l->folder, l->bank);
            const BankLayout layout = modelLayout(bytes);
            const auto kind = [&](const std::string& type) {
                return std::find_if(layout.records.begin(), layout.records.end(),
                    [&](const ModelRecord& r) { return r.id && recordType(bytes, r) == type; });
            };
            const auto from = kind(l->from), to = kind(l->to);
            if (from == layout.records.end() || to == layout.records.end()) {
                result.failure = "no " + l->from + " or " + l->to + " record";
                return result;
            }
            std::memcpy(bytes.data() + to->id, bytes.data() + from->id, sizeof(ZEVO_GUID));
            Game g(l->folder, l->options);
            return damagedLevels(g, l->bank, bytes, 4, 2, 1);
        }, &l);
        EXPECT_EQ(out.failure, "") << "the id of SFX's first " << copy.from << " over its first " << copy.to << ", "
                                   << l.options.describe();
    }
}

struct InputOnATrack
{
    std::string folder;
    Options options;
    int bank;
    bool masterTrack; // the event's master track takes its input bus's id, else a group track routed into it
    bool ownId; // the input bus record takes the event's own id, else its timeline's
};

// Whether the id at `id` lies in the record's bytes other than as its own id, as an event names its buses and a
// track its output.
bool names(const std::vector<char>& bytes, const ModelRecord& record, size_t id)
{
    const size_t end = record.chunk + 8 + wordIn(bytes, record.chunk + 4);
    for (size_t at = record.chunk + 8; at + sizeof(ZEVO_GUID) <= end; at++)
        if (at != record.id && std::memcmp(bytes.data() + at, bytes.data() + id, sizeof(ZEVO_GUID)) == 0)
            return true;
    return false;
}

// The first record of the type that `pick` takes, or the end.
std::vector<ModelRecord>::const_iterator firstOf(const std::vector<char>& bytes, const BankLayout& layout,
    const char* type, const std::function<bool(const ModelRecord&)>& pick)
{
    return std::find_if(layout.records.begin(), layout.records.end(),
        [&](const ModelRecord& r) { return r.id && recordType(bytes, r) == type && pick(r); });
}

// Levels of a bank whose event's input bus id went over to one of the event's own tracks (its master track, or a
// group track routed into it), the input bus record taking another record's id: the event names a track as the
// bus it plays into. The bank loads or is refused, the event's instances play, and once the first levels have grown
// the pools, the others give back every byte they take.
TEST_F(Traffic, LevelsOfABankWhoseEventPlaysIntoItsOwnTrackGiveThePoolBack)
{
    // Each level's game in a process of its own, all at once: they wait on the runtime's threads far more than
    // they compute.
    std::vector<InputOnATrack> levels;
    int n = 0;
    for (int bank = 2; bank < int(bankNames().size()); bank++) {
        for (bool masterTrack : { false, true }) {
            for (bool ownId : { false, true }) {
                // Without loader threads, as for the levels of a bank with a copied id.
                levels.push_back({ mFolder, Modes[(n++ % 2) * 2], bank, masterTrack, ownId });
            }
        }
    }
    std::vector<IsolatedGame> games;
    for (InputOnATrack& l : levels) {
        games.push_back({ [](void* context) {
            auto* l = static_cast<InputOnATrack*>(context);
            Outcome result;
            std::vector<char> bytes = bankBytes(l->folder, l->bank);
            const BankLayout layout = modelLayout(bytes);
            const auto none = layout.records.end();
            // The first event with an input bus and a master track, and a group track routed into it.
            auto event = none, input = none, master = none, track = none;
            for (auto r = layout.records.begin(); r != none && track == none; ++r) {
                if (!r->id || recordType(bytes, *r) != "EVNT")
                    continue;
                event = r;
                const auto namedByEvent = [&](const ModelRecord& bus) { return names(bytes, *r, bus.id); };
                input = firstOf(bytes, layout, "IBUS", namedByEvent);
                master = firstOf(bytes, layout, "MBUS", namedByEvent);
                if (input == none || master == none)
                    continue;
                const auto routedIntoMaster = [&](const ModelRecord& bus) {
                    return names(bytes, bus, master->id);
                };
                track = l->masterTrack ? master : firstOf(bytes, layout, "GBUS", routedIntoMaster);
            }
            if (track == none) {
                result.failure = "no event with an input bus and a group track";
                return result;
            }
            const auto namedByTheEvent = [&](const ModelRecord& t) { return names(bytes, *event, t.id); };
            const auto timeline = firstOf(bytes, layout, "TMLN", namedByTheEvent);
            const size_t from = l->ownId || timeline == none ? event->id : timeline->id;
            std::memcpy(bytes.data() + track->id, bytes.data() + input->id, sizeof(ZEVO_GUID));
            std::memcpy(bytes.data() + input->id, bytes.data() + from, sizeof(ZEVO_GUID));
            Game g(l->folder, l->options);
            // Ambience's scatterer and random playlists choose anew each level, so the first levels may
            // leave more buses ringing at the unload than the ones before (the list that holds them grows).
            // A few of each event of the bank at once, as a game fires them.
            return damagedLevels(g, l->bank, bytes, 5, 3, 3);
        }, &l });
    }
    const std::vector<Outcome> outcomes = isolatedAll(GameSeconds, games, int(games.size()));
    for (size_t i = 0; i < levels.size(); i++) {
        const InputOnATrack& l = levels[i];
        EXPECT_EQ(outcomes[i].failure, "")
            << bankNames()[size_t(l.bank)] << ", the input bus id over the "
            << (l.masterTrack ? "master track" : "group track") << ", the input bus taking "
            << (l.ownId ? "the event's id, " : "the timeline's id, ") << l.options.describe();
    }
}

// The bank's bytes with its first bus record of the type that names a bus of its bank or the master bank (the bus
// it plays into) given that bus's id; empty when no record of the type names one.
std::vector<char> routedIntoItself(const std::string& folder, int bank, const std::string& type)
{
    std::vector<char> bytes = bankBytes(folder, bank);
    std::set<std::string> buses;
    for (int b : { 0, bank }) {
        const std::vector<char> theirs = bankBytes(folder, b);
        for (const ModelRecord& bus : modelLayout(theirs).records)
            if (bus.id && isBus(recordType(theirs, bus)))
                buses.insert(std::string(theirs.data() + bus.id, sizeof(ZEVO_GUID)));
    }
    for (const ModelRecord& record : modelLayout(bytes).records) {
        if (!record.id || recordType(bytes, record) != type)
            continue;
        const std::string own(bytes.data() + record.id, sizeof(ZEVO_GUID));
        const size_t end = record.chunk + 8 + wordIn(bytes, record.chunk + 4);
        for (size_t at = record.chunk + 8; at + sizeof(ZEVO_GUID) <= end; at++) {
            const std::string named(bytes.data() + at, sizeof(ZEVO_GUID));
            if (named != own && buses.count(named)) {
                std::memcpy(bytes.data() + record.id, named.data(), sizeof(ZEVO_GUID));
                return bytes;
            }
        }
    }
    return {};
}

struct RoutedIntoItself
{
    std::string folder;
    Options options;
    int bank;
    std::vector<char> bytes;
};

// A bus record that took the id of the bus it plays into (of its own bank or the master bank): the bus now routes
// into itself. The bank loads or is refused, every event of the example is created and played, and the banks
// unload, the runtime never following the loop.
TEST_F(Traffic, ABusThatTookTheIdOfTheBusItPlaysIntoLoadsPlaysAndUnloads)
{
    int n = 0;
    for (int bank = 0; bank < int(bankNames().size()); bank++) {
        for (const char* type : { "IBUS", "GBUS", "MBUS" }) {
            RoutedIntoItself r { mFolder, Modes[n % 4], bank, routedIntoItself(mFolder, bank, type) };
            if (r.bytes.empty())
                continue;
            n++;
            const Outcome out = isolated(GameSeconds, [](void* context) {
                auto* r = static_cast<RoutedIntoItself*>(context);
                Outcome result;
                Game g(r->folder, r->options);
                for (int b = 0; b < int(bankNames().size()); b++)
                    if (b != r->bank)
                        g.loadBank(b, 0);
                g.loadDamagedBytes(r->bank, r->bytes);
                g.update();
                for (int e = 0; e < int(events().size()); e++) {
                    const int i = g.create(e);
                    if (i >= 0) {
                        g.start(i);
                        g.release(i);
                    }
                }
                playFor(g, 10);
                g.unloadAll();
                g.drain(30);
                g.finish();
                result.failure = g.failure();
                result.updates = g.updates();
                return result;
            }, &r);
            EXPECT_EQ(out.failure, "") << bankNames()[size_t(bank)] << ", its first " << type
                                       << " record routed into itself, " << r.options.describe();
        }
    }
    EXPECT_GE(n, 8) << "bus records of the example that name the bus they play into";
}

struct TracklessCopy
{
    std::string folder;
    Options options;
    int calls; // which calls the instances get after the bank that brought their tracks went
};

// A bank whose master-bus list counts none of its records lists events without their master tracks; beside a bank
// that lists the same events with their tracks, the events play on those tracks. When that bank goes first, the
// instances that lost their tracks end, and the calls the game makes on them touch nothing that went.
TEST_F(Traffic, InstancesWhoseTracksWentWithAnotherBankEnd)
{
    const int Sfx = 2, Music = 3;
    int n = 0;
    for (int calls = 0; calls < 3; calls++) {
        TracklessCopy t { mFolder, Modes[n++ % 4], calls };
        const Outcome out = isolated(GameSeconds, [](void* context) {
            auto* t = static_cast<TracklessCopy*>(context);
            Outcome result;
            std::vector<char> bytes = bankBytes(t->folder, Sfx);
            const auto list = std::search(bytes.begin(), bytes.end(), "MBSS", &"MBSS"[4]);
            if (list == bytes.end() || std::string(list + 4, list + 8) != "LCNT") {
                result.failure = "no counted master-bus list in SFX";
                return result;
            }
            std::memset(&*list + 12, 0, 4);
            Game g(t->folder, t->options);
            g.loadBank(0, 0);
            g.loadBank(1, 0);
            g.loadBank(Music, 0);
            g.loadDamagedBytes(Sfx, bytes);
            g.update();
            std::vector<int> playing;
            for (int e = 0; e < int(events().size()); e++) {
                if (events()[size_t(e)].bank != Sfx)
                    continue;
                const int i = g.create(e);
                if (i >= 0) {
                    g.start(i);
                    playing.push_back(i);
                }
            }
            playFor(g, 10);
            g.unloadBank(Music);
            g.update();
            for (int i : playing) {
                if (t->calls == 0)
                    g.setVolume(i, 0.5f);
                else if (t->calls == 1)
                    g.setPaused(i, true);
                else
                    g.setPitch(i, 2.0f);
            }
            playFor(g, 10);
            for (int i : playing)
                g.release(i);
            g.unloadBank(Sfx);
            g.drain(30);
            g.finish();
            result.failure = g.failure();
            result.updates = g.updates();
            return result;
        }, &t);
        EXPECT_EQ(out.failure, "") << "calls " << calls << ", " << t.options.describe();
    }
}

// A bus paused by the game when the master bank goes: the pause went with the bus's model, so nothing resumes the
// bus that is left to ring out. Level after level, the pool is given back all the same.
TEST_F(Traffic, BusesPausedWhenTheMasterBankGoesGiveThePoolBack)
{
    struct Level
    {
        int bus; // as the game names them
        const char* event;
        bool resumedAfterReload; // the game resumes the new bus of the reloaded bank
    };
    const Level Levels[] = { { 0, "event:/SFX/Beep", true }, { 1, "event:/SFX/Beep", false },
        { 2, "event:/Vehicles/Engine", true }, { 3, "event:/Music/Theme", false }, { 4, "event:/Ambience/Wind", true },
        { 6, "event:/SFX/Whoosh", false }, { 0, "event:/Dialogue/Announcer", false } };
    for (const Level& level : Levels) {
        const Options o = mode(false, true, false, 64);
        const Outcome out = runScript(mFolder, o, [&](Game& g) {
            for (int cycle = 0; cycle < 4 && g.ok(); cycle++) {
                if (cycle == 2)
                    g.markPool();
                g.loadAll();
                const int i = g.create(eventIndex(level.event));
                ASSERT_GE(i, 0);
                g.start(i);
                playFor(g, 20);
                g.busPaused(level.bus, true);
                playFor(g, 3);
                g.unloadBank(1);
                g.unloadBank(0);
                playFor(g, 3);
                g.loadBank(0, 0);
                g.loadBank(1, 0);
                if (level.resumedAfterReload)
                    g.busPaused(level.bus, false);
                g.endPass();
            }
        });
        EXPECT_EQ(out.failure, "") << "bus " << level.bus << " paused under " << level.event << ", " << o.describe();
    }
}

/// The pause menu as a game runs it, its events taken from the example's banks themselves: while the menu is
/// up (every live instance paused) the game goes on starting instances of every event, paused as the world
/// is, so that far more instances live than the engine has real channels and voices go virtual and real
/// again while paused and at their first unpause; each round pauses every live instance, starts the new
/// ones, updates, resumes them all and updates again.
struct PauseMenu
{
    std::string folder;
    bool loaderThreads;
    bool synchronous;
    int channels;
    std::string describe() const
    {
        return std::to_string(channels) + " channels, " + (loaderThreads ? "loader threads" : "no loader threads")
            + ", " + (synchronous ? "synchronous" : "threaded") + " update";
    }
};

const int PauseRounds = 100;
const int InstancesPerEvent = 300;

Outcome pauseMenuOverTheBanksEvents(void* context)
{
    using namespace Zevo::Sarnel;
    const PauseMenu& m = *static_cast<const PauseMenu*>(context);
    Outcome out;
    auto fail = [&](const std::string& what) {
        if (out.failure.empty())
            out.failure = what + " (update " + std::to_string(out.updates) + ")";
        return false;
    };
    System* system = nullptr;
    Zevo::System* engine = nullptr;
    unsigned int flags = m.synchronous ? ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE : 0u;
    unsigned int engineFlags = ZEVO_INIT_MIX_FROM_UPDATE;
    if (!m.loaderThreads) {
        flags |= ZEVO_SARNEL_INIT_NO_LOADER_THREADS;
        engineFlags |= ZEVO_INIT_STREAM_FROM_UPDATE;
    }
    if (System::create(&system) != ZEVO_OK || system->getLowLevelSystem(&engine) != ZEVO_OK
        || engine->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT) != ZEVO_OK
        || system->initialize(m.channels, flags, engineFlags, nullptr) != ZEVO_OK) {
        fail("the runtime does not start");
        return out;
    }
    auto update = [&] {
        const ZEVO_RESULT result = system->update();
        out.updates++;
        return result == ZEVO_OK || fail("update gave " + std::to_string(result));
    };
    // The example's plug-ins, then every bank it built, the master bank and its strings first.
    std::vector<std::string> plugins, banks;
    for (const auto& list : { std::make_pair(m.folder + "/Plugins", &plugins),
             std::make_pair(m.folder + "/Build/Desktop", &banks) })
        if (DIR* dir = opendir(list.first.c_str())) {
            while (dirent* entry = readdir(dir)) {
                const std::string name = entry->d_name;
                const std::string suffix = list.second == &plugins ? ".so" : ".bank";
                if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                    list.second->push_back(list.first + "/" + name);
            }
            closedir(dir);
        }
    std::sort(banks.begin(), banks.end(), [](const std::string& a, const std::string& b) {
        const bool am = a.find("/Master") != std::string::npos, bm = b.find("/Master") != std::string::npos;
        return am != bm ? am : a < b;
    });
    for (const std::string& plugin : plugins) {
        unsigned int handle = 0;
        if (engine->loadPlugin(plugin.c_str(), &handle, 0) != ZEVO_OK)
            fail("the plug-in " + plugin + " does not load");
    }
    std::vector<EventDescription*> events;
    for (const std::string& path : banks) {
        Bank* bank = nullptr;
        int count = 0;
        if (system->loadBankFile(path.c_str(), 0, &bank) != ZEVO_OK || bank->getEventCount(&count) != ZEVO_OK) {
            fail("the bank " + path + " does not load");
            continue;
        }
        std::vector<EventDescription*> list(size_t(std::max(count, 1)), nullptr);
        if (count > 0 && bank->getEventList(list.data(), count, &count) != ZEVO_OK)
            fail("no event list in " + path);
        for (int e = 0; e < count; e++)
            if (std::find(events.begin(), events.end(), list[size_t(e)]) == events.end())
                events.push_back(list[size_t(e)]);
    }
    if (banks.empty() || events.empty())
        fail("no events in " + m.folder + "/Build/Desktop");
    std::vector<EventInstance*> live;
    auto setPaused = [&](bool paused) {
        std::vector<EventInstance*> kept;
        for (EventInstance* instance : live) {
            if (!isValidHandle(instance))
                continue; // ended and destroyed
            const ZEVO_RESULT result = instance->setPaused(paused);
            if (result != ZEVO_OK && isValidHandle(instance))
                return fail("setPaused gave " + std::to_string(result));
            kept.push_back(instance);
        }
        live.swap(kept);
        return true;
    };
    // The instances of each event spread over the rounds, started while the rest are paused.
    const int perRound = (InstancesPerEvent + PauseRounds - 1) / PauseRounds;
    for (int round = 0; round < PauseRounds && out.failure.empty(); round++) {
        if (!setPaused(true))
            break;
        for (EventDescription* description : events)
            for (int i = 0; i < perRound && int(round * perRound + i) < InstancesPerEvent; i++) {
                EventInstance* instance = nullptr;
                // Started into the paused world, as the rest of it is.
                if (description->createInstance(&instance) != ZEVO_OK || instance->setPaused(true) != ZEVO_OK
                    || instance->start() != ZEVO_OK || instance->release() != ZEVO_OK) {
                    fail("an instance does not start");
                    break;
                }
                live.push_back(instance);
            }
        if (!update() || !setPaused(false) || !update())
            break;
        out.steps = int(live.size());
    }
    if (out.failure.empty() && system->flushCommands() != ZEVO_OK)
        fail("the last commands failed");
    if (system->release() != ZEVO_OK)
        fail("the runtime does not release");
    return out;
}

// More instances than real channels (32 or 128), every example event, both loader modes, synchronous and
// threaded update: each update OK.
TEST_F(Traffic, PauseMenuPausesAndResumesEveryInstanceOfEveryEvent)
{
    for (int channels : { 32, 128 }) {
        for (bool loaderThreads : { false, true }) {
            for (bool synchronous : { true, false }) {
                PauseMenu m { mFolder, loaderThreads, synchronous, channels };
                const Outcome out = isolated(GameSeconds, pauseMenuOverTheBanksEvents, &m);
                EXPECT_EQ(out.failure, "") << m.describe();
                EXPECT_GE(out.updates, 2 * PauseRounds) << m.describe();
                EXPECT_GT(out.steps, channels) << "instances live at the end, " << m.describe();
            }
        }
    }
}

} // namespace

// A check of the test framework that fails inside a game's child process fails that game's outcome, with the
// check's place and text, beside the game's own failure; a game whose checks hold keeps its outcome.
TEST(TrafficChildren, AFrameworkCheckThatFailsInAGamesProcessFailsItsOutcome)
{
    if (std::getenv("ZEVO_TRAFFIC_IN_PROCESS"))
        GTEST_SKIP() << "the games run in this process: their checks fail this test directly";
    struct Case {
        const char* name;
        Outcome (*body)(void*);
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        { "checks hold", [](void*) { EXPECT_EQ(1 + 1, 2); return Outcome {}; }, {} },
        { "a failed EXPECT", [](void*) { EXPECT_EQ(1 + 1, 3) << "the sum the game read"; return Outcome {}; },
            { "a check failed in the game's process", "the sum the game read" } },
        { "a failed ASSERT in a step", [](void*) {
             [] { ASSERT_TRUE(false) << "a step gave up"; }();
             Outcome out;
             out.failure = "the game's own failure";
             return out;
         },
            { "the game's own failure", "a check failed in the game's process", "a step gave up" } },
        { "two failed checks", [](void*) {
             ADD_FAILURE() << "first";
             ADD_FAILURE() << "second";
             return Outcome {};
         },
            { "first", "second" } },
    };
    std::vector<IsolatedGame> games;
    for (const Case& c : cases)
        games.push_back({ c.body, nullptr });
    const std::vector<Outcome> outcomes = isolatedAll(60, games, 4);
    ASSERT_EQ(outcomes.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); i++) {
        SCOPED_TRACE(cases[i].name);
        if (cases[i].expected.empty()) {
            EXPECT_EQ(outcomes[i].failure, "");
        }
        for (const std::string& text : cases[i].expected)
            EXPECT_NE(outcomes[i].failure.find(text), std::string::npos) << outcomes[i].failure;
    }
}
