// A game's traffic through the public runtime interface, played against the example project's banks: event
// instances created, started, stopped, released, paused, cued and moved, buses and VCAs ridden, banks and
// sample data loaded and unloaded in any order while their events play, banks damaged as files are (ids, flags,
// types and counts of their model records, or a word anywhere) loaded beside them. A Chooser picks every step (a
// seeded generator, fuzz bytes or a test's own script), so one run can be repeated exactly. After each update the game
// checks that the update returned OK, that every released instance has ended within its length and fade, and
// that no instance outlives its bank, that the output is silent while the master bus is muted or at volume 0 (or,
// from a silent block, while every instance is the game's at volume 0), that each instance's callbacks came in the
// header's order (CREATED first and once, STARTED after STARTING, each PLUGIN_CREATED with its PLUGIN_DESTROYED
// before DESTROYED, nothing after it, no handle gone without it), and, where only the game's steps decide what
// plays when, that a started instance stops in the update after the first in which nothing of it sounds or may
// (however deep what it plays is nested); after each surface step, that no group the runtime handed out for a live instance was freed, and that a
// group, unit or sound handle once refused stays refused and is never handed out again; from a callback on the
// game's thread, that a seek and a cue it asks for end none of the instance's voices under it; with every bank
// unloaded, that no group of the runtime's is left below the master group; at the end that every instance was
// destroyed once, and that the engine's pool is back where the same steps played once before left it (or, when a
// pass reached a new peak, where the pass before left it). The first fault ends the game, described in its outcome.
#pragma once

#include "zevo_sarnel.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "zevo_dsp_description.h"

namespace Zevo {
class DSP;
}

namespace traffic {

/// A built copy of the example project: its Build/Desktop banks and Plugins/ folder. $ZEVO_EXAMPLE_PROJECT
/// names one; otherwise the folder the build wrote. Empty when neither is known.
std::string exampleFolder();

/// How the runtime runs, and which checks hold.
struct Options
{
    bool loaderThreads = true; // off: ZEVO_SARNEL_INIT_NO_LOADER_THREADS and ZEVO_INIT_STREAM_FROM_UPDATE
    bool synchronous = true; // ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE
    bool mixerThread = false; // the engine mixes on its own thread in real time, else one block per update
    int channels = 64;
    /// Steps that call each entry of the public headers (traffic_surface.cpp), with good values and bad ones,
    /// and event callbacks that call back into the runtime.
    bool surface = true;
    /// A second game thread calls entries of the public headers on the game's objects while the first plays.
    bool secondThread = false;
    /// Callbacks that would ask nothing call entries of the step table from inside instead (where they run on the
    /// game's thread), each type its own.
    bool callbackEntries = false;
    /// Every update returns ZEVO_OK; while a damaged bank's models live, an update may instead return the
    /// runtime's own error for a call it carried out (an instance of a damaged event refused), never an internal one.
    bool checkUpdates = true;
    bool checkEnds = true; // a released instance ends within its length and fade
    bool checkBanks = true; // no instance outlives its bank
    bool checkMemory = true; // a game played again gives back in its later passes all it took (every mode)
    /// The memory check's own test: engine units the game creates at the end of each pass and keeps until it
    /// finishes, a leak of the engine's pool on every pass.
    int unitsKeptPerPass = 0;
    /// Step families the game leaves out (Avoid* bits), so that a search gets past a fault it keeps finding.
    unsigned avoid = 0;
    /// Above 0: each example event but the snapshot is also nested this many levels deep, by a chain of
    /// events added to its bank (nesting_chains.h), whose top the game plays as an event of its own.
    int nestingDepth = 0;
    std::string describe() const;
    /// Nothing but the game's steps decides when what plays and loads.
    bool deterministic() const { return !loaderThreads && synchronous && !mixerThread && !secondThread; }
};

enum Avoid : unsigned {
    AvoidCallsAfterRelease = 1, // no call on an instance once it is released
    AvoidPause = 2, // no instance or bus paused
    AvoidMasterUnload = 4, // the master bank and its strings stay until the end
    AvoidDamagedBanks = 8,
    AvoidCrowds = 16, // no crowd of one event in one frame
};
/// The Avoid bits that `list` names (after-release, pause, master-unload, damaged, crowds; comma separated).
unsigned avoidFrom(const std::string& list);

/// The options with only the checks that `list` names (updates, ends, banks, memory; comma separated).
Options withChecks(Options options, const std::string& list);

/// printf into a string (up to 511 bytes).
std::string text(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// Writes a line to the standard error when $ZEVO_TRAFFIC_TRACE is set.
void trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// The callback types of which the runtime delivers one as it carries out an instance's start: the instance
/// starting, starting over while it plays, or refused its start.
constexpr uint32_t StartCarriedOutTypes = ZEVO_SARNEL_EVENT_CALLBACK_STARTING | ZEVO_SARNEL_EVENT_CALLBACK_RESTARTED
    | ZEVO_SARNEL_EVENT_CALLBACK_START_FAILED;
/// The callback types of which the runtime delivers one as a start begins to play (at once, or once the
/// instance's sample data has loaded).
constexpr uint32_t StartBegunTypes = ZEVO_SARNEL_EVENT_CALLBACK_STARTED | ZEVO_SARNEL_EVENT_CALLBACK_RESTARTED;
struct Plan;
/// What a callback on one of the game's instances reaches through its user data (on the thread delivering it):
/// the starts the runtime carried out, and what the callback asks for (traffic_surface.cpp), if anything.
/// Each callback is also checked against the order the public header gives: CREATED first and once, nothing
/// after DESTROYED, a STARTED after a STARTING, each PLUGIN_DESTROYED of a unit a PLUGIN_CREATED gave, none of
/// those left at DESTROYED.
struct CallbackRecord
{
    std::atomic<int> startsCarriedOut { 0 };
    std::atomic<int> startsBegun { 0 };
    std::atomic<int> ends { 0 }; // STOPPED and START_FAILED callbacks
    std::atomic<Plan*> plan { nullptr };
    /// Set before a callback that takes fewer types than all is set: then only what comes after a DESTROYED
    /// is checked.
    std::atomic<bool> partial { false };
    /// A callback set the instance's volume: the game no longer knows it.
    std::atomic<bool> volumeSet { false };
    std::mutex lock;
    int created = 0, destroyed = 0, starting = 0, started = 0;
    std::multiset<const void*> plugins; // units of PLUGIN_CREATED without their PLUGIN_DESTROYED yet
    std::string fault; // the first callback out of order
};
/// Counts a start carried out or begun in `record`, from an instance's callback of `type`, and checks the
/// callback's place in the instance's order; `parameters` as the callback got them.
void recordCallback(uint32_t type, CallbackRecord& record, void* parameters);
/// The callback types the game knows, each bit once ("CREATED" 1, "DESTROYED" 2, …).
std::vector<uint32_t> callbackTypes();
/// The name of a callback type ("PLUGIN_CREATED"), as the header names it after ZEVO_SARNEL_EVENT_CALLBACK_.
std::string callbackName(uint32_t type);

/// Picks each step of a game.
class Chooser
{
public:
    virtual ~Chooser() = default;
    /// A number in [0, n); n is at least 1.
    virtual int pick(int n) = 0;
    /// True once no more steps should be taken.
    virtual bool exhausted() const = 0;
    /// Told after each step.
    virtual void stepTaken() {}
};

/// Steps from a seeded generator, up to a count.
class SeededChooser : public Chooser
{
public:
    SeededChooser(uint32_t seed, int steps) : mRandom(seed), mLeft(steps) {}
    int pick(int n) override;
    bool exhausted() const override { return mLeft <= 0; }
    void stepTaken() override { --mLeft; }

private:
    std::mt19937 mRandom;
    int mLeft;
};

/// Steps from bytes (a fuzz input): each pick reads one or two bytes; the game ends when they run out.
class ByteChooser : public Chooser
{
public:
    ByteChooser(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    int pick(int n) override;
    bool exhausted() const override { return mOffset >= mSize; }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mOffset = 0;
};

struct Outcome
{
    std::string failure; // empty when every check held
    int updates = 0;
    int steps = 0;
    std::set<std::string> reached; // the public entries the game's surface steps called
};

/// The public entries the surface steps call, as the headers declare them: "Class::method" of zevo.h's classes,
/// "Sarnel::Class::method" of zevo_sarnel.h's, "function" and "Sarnel::function" for their free functions. Each
/// step of the table calls the entry it is named by.
std::vector<std::string> surfaceEntries();

class Surface;
struct SurfaceDeleter
{
    void operator()(Surface* surface) const;
};

/// One model record of a bank file: an element chunk of a model list ("IBUS", "EVNT", "MAP " and the rest).
struct ModelRecord
{
    size_t chunk = 0; // its chunk header
    size_t id = 0; // where its 16-byte id lies (the data of its first atomic chunk that holds one); 0: none
    std::vector<size_t> parts; // the headers of the atomic chunks it holds, in file order (itself when atomic)
};

/// The model lists of a bank file as its reader walks them: the project chunk's lists, each a count chunk and
/// its records.
struct BankLayout
{
    std::vector<size_t> counts; // the headers of the lists' count chunks
    std::vector<ModelRecord> records;
};
/// Walks the chunks of a bank file; what does not parse ends the walk there.
BankLayout modelLayout(const std::vector<char>& bytes);
/// The four characters of a record's type: a list record's list type, else its chunk id.
std::string recordType(const std::vector<char>& bytes, const ModelRecord& record);
/// The id a record holds (zeros for one without).
ZEVO_GUID idOf(const std::vector<char>& bytes, const ModelRecord& record);

/// The example's events as the game knows them.
struct EventInfo
{
    const char* path;
    int bank; // index into bankNames()
    double seconds; // from its start to its natural end; negative: it plays until stopped (or cued)
    const char* parameter; // a parameter the game may set, or null
    bool cue; // holds at a sustain point until a cue, then plays for `seconds` more
    /// The id of an event no path of the banks names (a nesting chain's top), which the game finds by it;
    /// zeros for the example's own.
    ZEVO_GUID id {};
};
const std::vector<EventInfo>& events();
/// The region a nesting chain's event gives the event it nests (at 48 kHz): shorter than the example's finite
/// events, which play on to their own ends, while one that loops or holds is cut at the region's end.
const uint32_t NestingRegionSamples = 9600;
/// The banks' names, the master bank and its strings first.
const std::vector<std::string>& bankNames();

/// One game: a runtime on the example's banks and the instances the game made. The steps return false once a
/// check failed; failure() then tells what and where.
class Game
{
    friend class Surface;

public:
    Game(const std::string& folder, const Options& options);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    bool ok() const { return mFailure.empty(); }
    const std::string& failure() const { return mFailure; }
    int updates() const { return mUpdates; }
    Zevo::Sarnel::System* system() const { return mSystem; }
    /// The events the game plays: the example's, then the tops of its nesting chains (Options::nestingDepth).
    const std::vector<EventInfo>& events() const { return mEvents; }

    bool loadBank(int bank, int mode); // mode: 0 file blocking, 1 file non-blocking, 2 memory copy
    bool loadDamagedBank(int bank, size_t offset, uint32_t value);
    /// Loads one of the banks not loaded from memory, its model records damaged as the chooser picks: one or
    /// two of an id copied over another record's (of this bank or another), a flag byte or word of a record
    /// changed, a record's type replaced by another's, a list's count changed.
    bool loadDamagedModels(Chooser& chooser);
    /// Loads the bank from these bytes (the bank's own, damaged) in memory.
    bool loadDamagedBytes(int bank, const std::vector<char>& bytes);
    bool unloadBank(int bank);
    bool loadAll();
    bool unloadAll();
    /// System::unloadAll: every bank and instance at once.
    bool unloadEverything();
    /// Creates an instance of the event; its index among the game's instances, or -1 (its bank not loaded).
    int create(int event);
    /// An event callback on the instance whose first callback of each type calls the surface step table's entry
    /// `first + k * bit` (the type's bit, modulo the table's size), its picks from `seed`: where callbacks run on
    /// the game's thread (a synchronous update), each entry's checks hold from inside them.
    bool setEntriesCallback(int instance, size_t first, size_t k, uint32_t seed);
    /// The step table's entries called from inside callbacks so far, by the callback's type.
    std::map<uint32_t, std::set<std::string>> calledFromCallbacks() const;
    /// An event callback on the instance that calls into the runtime, as the chooser picks its types and calls.
    bool setCallback(int instance, Chooser& chooser);
    bool start(int instance);
    bool stop(int instance, int mode);
    bool release(int instance);
    bool releaseAll(int event);
    bool setPaused(int instance, bool paused);
    bool cue(int instance);
    bool setParameter(int instance, float value);
    bool set3D(int instance, float x, float z);
    bool setVolume(int instance, float volume);
    bool setPitch(int instance, float pitch);
    bool setTimelinePosition(int instance, int milliseconds);
    bool sampleData(int event, bool load);
    bool bankSampleData(int bank, bool load);
    bool busPaused(int bus, bool paused);
    bool busStopAll(int bus, int mode);
    bool busVolume(int bus, float volume, bool mute);
    bool vcaVolume(float volume);
    bool listener(float x);
    /// One call of an entry of the public headers, as the chooser picks the entry and its values.
    bool surfaceStep(Chooser& chooser);
    /// A call of the surface step table's entry `entry` (an index into surfaceEntries()).
    bool surfaceCall(size_t entry, Chooser& chooser);
    /// Starts the second game thread (Options::secondThread); the end of the pass stops it.
    void startSecondThread(uint32_t seed);
    /// The entries the surface steps have called so far.
    const std::set<std::string>& reached() const;
    bool update();
    bool flush();
    /// Updates until every released instance has ended, or one is late.
    bool drain(double seconds);
    /// Stops and releases every instance, unloads every bank and drains.
    bool endPass();
    /// The pool as it stands now is where finish() expects it back.
    void markPool();
    /// Ends the pass and tells by how many bytes the pool holds more than at its mark (0 without a mark, or
    /// without the memory check).
    int poolGrowth();
    /// Marks the pool anew after the pass before grew it by `growth` bytes.
    void markGrownPool(int growth);
    /// With every bank unloaded: fails when a group of the runtime's is left below the engine's master group once
    /// the buses' tails have rung out (waited for within a bound of mixing and of wall time).
    bool checkBusesGone();
    /// Ends the pass, checks the pool against its mark (if any) and releases the system.
    bool finish();
    int instanceCount() const { return int(mInstances.size()); }
    /// Instances still tracked (not yet seen ended).
    std::vector<int> live() const;
    int eventOf(int instance) const { return mInstances[size_t(instance)].event; }
    Zevo::Sarnel::EventInstance* handle(int instance) const { return mInstances[size_t(instance)].handle; }
    bool released(int instance) const { return mInstances[size_t(instance)].released; }
    const Options& options() const { return mOptions; }
    bool bankLoaded(int bank) const { return mBanks[size_t(bank)].handle != nullptr; }

private:
    struct Instance
    {
        Zevo::Sarnel::EventInstance* handle = nullptr;
        int event = 0;
        std::vector<std::pair<int, int>> owners; // the loaded banks (index, generation) that hold its event
        bool started = false, released = false, stopped = false, paused = false, cued = false, ended = false;
        bool damaged = false; // made while models of a damaged bank lived: its length is not the example's
        double seconds = 0; // how long it may still play from its reference point
        unsigned long long refClock = 0;
        double refWall = 0;
        bool pending = false; // its last call is not carried out yet: the update or flush that finds it carried out
                              // moves the reference
        int starts = 0; // starts the game issued
        CallbackRecord* callbacks = nullptr; // its user data: the starts its callback saw carried out and begun
        int startsBegunSeen = 0; // of callbacks->startsBegun, as the game last saw it
        int lateSince = -1; // the update after which it was first found past its time, or -1
        float minPitch = 1;
        float volume = 1; // as the game last set it
        bool untimed = false; // its callback may start it again: how long it plays is not the game's to tell
        int endsAtStart = 0; // of callbacks->ends, at the game's last start
        int quietSince = -1; // the first update after which nothing of it sounded, since its last start
    };
    struct PendingUnload
    {
        int bank;
        Zevo::Sarnel::Bank* handle;
        int generation;
    };
    struct BankState
    {
        Zevo::Sarnel::Bank* handle = nullptr;
        int generation = 0;
        bool unloading = false;
        bool damaged = false;
        std::vector<bool> holds; // a damaged load's events, as its event records' ids name them
    };
    bool fail(const std::string& what);
    std::string callbackFault(size_t instance, bool gone);
    bool refusedInCallback(ZEVO_RESULT result, const char* what);
    bool updateFailed(ZEVO_RESULT result) const;
    /// After an update: fails when the output was heard through an update that ended with the master bus muted
    /// or at volume 0 and began so or silent (and nothing else playing into the engine's master group).
    bool checkSilence();
    bool masterSilenced() const;
    bool instancesSilenced() const;
    bool onlyMasterBusHeard() const;
    static ZEVO_RESULT peakRead(ZEVO_DSP_STATE* state, float* in, float* out, unsigned int length, int inChannels,
        int* outChannels);
    static ZEVO_RESULT peakCreate(ZEVO_DSP_STATE* state);
    /// The game whose peak unit is being made on this thread.
    static Game*& peakMaker();
    std::string damageRecords(int bank, std::vector<char>& bytes, Chooser& chooser);
    int settledPool(int target, double quietSeconds, double seconds);
    void held(int bank);
    bool check();
    void checkBanks();
    /// Fails on a started instance that has not stopped a few updates after nothing of it sounds any more.
    bool checkHeardEnd(size_t n);
    void rearm(Instance& i);
    void carriedOut();
    unsigned long long clock() const;
    double wall() const;
    Zevo::Sarnel::EventDescription* description(int event) const;
    bool anyBusPaused() const;
    bool holds(size_t bank, int event) const;
    void reconcileBanks();

    Options mOptions;
    std::string mFolder;
    Zevo::Sarnel::System* mSystem = nullptr;
    Zevo::System* mEngine = nullptr;
    Zevo::ChannelGroup* mMaster = nullptr;
    std::vector<EventInfo> mEvents;
    std::deque<std::string> mChainPaths; // the names of mEvents' chain tops
    std::vector<std::vector<char>> mBankBytes;
    std::vector<BankLayout> mLayouts; // of mBankBytes
    std::vector<BankState> mBanks;
    std::vector<Instance> mInstances;
    std::deque<CallbackRecord> mCallbackRecords; // of mInstances, in order (their addresses stay put)
    std::vector<PendingUnload> mPendingUnloads;
    std::set<std::pair<int, int>> mUnloaded; // banks (index, generation) whose unload was carried out
    std::vector<bool> mBusPaused;
    std::vector<std::vector<bool>> mHolds; // [bank][event], of the banks as built
    std::vector<ZEVO_GUID> mEventIds; // of events()
    std::string mFailure;
    int mUpdates = 0;
    int mRate = 48000;
    int mBaseline = -1;
    int mGrownBefore = 0;
    std::vector<Zevo::DSP*> mKeptUnits;
    Zevo::DSP* mPeakUnit = nullptr; // at the head of the engine's master group: the output's peak
    std::atomic<float> mPeak { 0.0f }; // since the last update
    int mMasterUnits = 0; // the master group's units as the game made it
    bool mSilenced = false; // as the last update left the master bus
    float mLastPeak = 0.0f; // of the last update's block
    bool mReleased = false;
    bool mDamagedModels = false; // a damaged bank loaded since no bank was last loaded
    std::unique_ptr<Surface, SurfaceDeleter> mSurface;
};

/// Plays steps picked by `chooser` until it is exhausted or `maxSteps` were taken, then ends the game (every
/// instance released, every bank unloaded, the system released). With the memory check the same steps are
/// played a second time, from the pool the first pass left, and a third time when the second grew it (and, in
/// the modes where threads decide what plays when, a fourth and a fifth while each pass grew it).
Outcome play(const std::string& folder, const Options& options, Chooser& chooser, int maxSteps);

/// Options picked from the chooser (the fuzz entry's first bytes choose the runtime's modes).
Options pickOptions(Chooser& chooser);

/// The pause menu: every example event started a few times over, then every live instance paused and resumed
/// `rounds` times, an update after each, and the game ended as `play` ends it.
Outcome pauseMenu(const std::string& folder, const Options& options, int rounds);

/// Runs `body` in a child process so that a crash fails one case instead of the whole test program; the
/// child's outcome, or how it died, within `seconds` of wall time. With $ZEVO_TRAFFIC_IN_PROCESS set it runs in
/// this process instead, for a debugger.
Outcome isolated(double seconds, Outcome (*body)(void*), void* context);

/// A game for `isolatedAll`: its body and what the body is given.
struct IsolatedGame
{
    Outcome (*body)(void*);
    void* context;
};

/// What a test framework adds to a child's outcome: `begin` runs in the child before its body, `end` after it and
/// gives the failures of the framework's own checks the body made (empty when none), which fail the game as its
/// own failure would. Without it a failed check in a child would be printed there and lost.
struct ChildChecks
{
    void (*begin)();
    std::string (*end)();
};
void setChildChecks(ChildChecks checks);

/// Runs each game as `isolated` does, up to `atOnce` child processes at a time; the outcomes in the games'
/// order, each bound by `seconds` of wall time from its own start.
std::vector<Outcome> isolatedAll(double seconds, const std::vector<IsolatedGame>& games, int atOnce);

} // namespace traffic
