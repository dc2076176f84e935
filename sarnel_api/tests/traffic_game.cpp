#include "traffic_game.h"

#include "nesting_chains.h"
#include "zevo.h"
#include "zevo_instrumentmodel.h"
#include "zevo_playback_event.h"
#include "zevo_playback_instrument.h"
#include "zevo_shadow_event.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace traffic {
// The built example project, from the build (a generated source).
extern const char ExampleProjectFolder[];
// The surface steps (traffic_surface.cpp).
Surface* makeSurface(Game& game);
void surfaceEndPass(Surface& surface);
bool surfaceOwnsGroup(const Surface& surface, Zevo::ChannelGroup* group);
void surfaceAfterUpdate(Surface& surface);
void surfaceAfterRelease(Surface& surface);
void surfaceStartThread(Surface& surface, uint32_t seed);
void surfaceFrame(Surface& surface);
void surfaceSetCallback(Surface& surface, int instance, Chooser& chooser);
bool surfaceInCallback(const Surface& surface);
void surfaceSetEntriesCallback(Surface& surface, int instance, size_t first, size_t k, uint32_t seed);
const std::map<uint32_t, std::set<std::string>>& surfaceCalledFromCallbacks(const Surface& surface);
}

namespace traffic {

namespace {

using namespace Zevo::Sarnel;

// Where a game in a child process counts its updates and steps, for the parent to read after a crash.
volatile int* gProgress = nullptr;

// What an instance may take beyond its own length: the start's scheduling and sample loads, a block or two of
// latency, and a fade-out on a stop (the example authors none longer than the pause ramp). Both must have
// passed, in mixed time and in wall time, before a released instance that still lives is a fault: one holds on
// a mixer that runs ahead of the loader threads, the other on a machine too loaded to mix in real time.
const double SlackSeconds = 1.0;
const double WallSlackSeconds = 5.0;
const int LateUpdates = 3;
const double FadeSeconds = 0.5;
const double ImmediateSeconds = 0.05;
/// Updates after the first after which nothing of an instance sounds (its group idle: a block after its last
/// sound) within which its STOPPED comes: the stop waits for that idle, and for nothing more.
const int QuietUpdates = 1;
const int RealTimeMixerAllowance = 4096;
const int PeakAllowance = 4096;
// Mixing over which the pool must not fall any more to count as settled: longer than the example's reverb tails.
const double SettleSeconds = 5.0;

const char* const Buses[] = { "bus:/", "bus:/SFX", "bus:/SFX/Vehicles", "bus:/Music", "bus:/Ambience", "bus:/Dialogue",
    "bus:/Reverb" };
const int BusCount = int(sizeof(Buses) / sizeof(Buses[0]));

// The game's own callback on its instances, of every type: it counts the starts the runtime carried out and began
// and checks the callbacks' order.
ZEVO_RESULT startsCallback(uint32_t type, EventInstance* instance, void* parameters)
{
    void* data = nullptr;
    if (instance->getUserData(&data) == ZEVO_OK && data)
        recordCallback(type, *static_cast<CallbackRecord*>(data), parameters);
    return ZEVO_OK;
}

std::vector<char> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

constexpr uint32_t chunkId(const char (&s)[5])
{
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16
        | uint32_t(uint8_t(s[3])) << 24;
}
const uint32_t RiffId = chunkId("RIFF");
const uint32_t ListId = chunkId("LIST");
const uint32_t CountId = chunkId("LCNT");
const size_t IdBytes = 16;

uint32_t wordAt(const std::vector<char>& bytes, size_t at)
{
    uint32_t value = 0;
    if (at + 4 <= bytes.size())
        std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

void putWord(std::vector<char>& bytes, size_t at, uint32_t value)
{
    if (at + 4 <= bytes.size())
        std::memcpy(bytes.data() + at, &value, 4);
}

// Calls visit(header, id, size) for each chunk that lies whole in [begin, end), in file order; a chunk that
// claims more than is left ends the walk.
template <typename Visit> void eachChunk(const std::vector<char>& bytes, size_t begin, size_t end, Visit visit)
{
    end = std::min(end, bytes.size());
    for (size_t at = begin; at + 8 <= end;) {
        const uint32_t id = wordAt(bytes, at);
        const size_t size = wordAt(bytes, at + 4);
        if (size > end - at - 8)
            return;
        visit(at, id, size);
        at += 8 + ((size + 1) & ~size_t(1));
    }
}

// The atomic chunks under a list chunk's header, nested lists walked through.
void atomicParts(const std::vector<char>& bytes, size_t header, int depth, std::vector<size_t>& parts)
{
    const size_t size = wordAt(bytes, header + 4);
    if (depth > 8 || size < 4)
        return;
    eachChunk(bytes, header + 12, header + 8 + size, [&](size_t at, uint32_t id, size_t) {
        if (id == ListId)
            atomicParts(bytes, at, depth + 1, parts);
        else
            parts.push_back(at);
    });
}

} // namespace

std::string text(const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// $ZEVO_TRAFFIC_TRACE set: every call of the game on the runtime is written to the standard error, to find the
// steps that lead to a finding.
void trace(const char* format, ...)
{
    static const bool on = std::getenv("ZEVO_TRAFFIC_TRACE") != nullptr;
    if (!on)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

std::string recordType(const std::vector<char>& bytes, const ModelRecord& record)
{
    const size_t at = std::string(bytes.data() + record.chunk, 4) == "LIST" ? record.chunk + 8 : record.chunk;
    return std::string(bytes.data() + at, 4);
}

ZEVO_GUID idOf(const std::vector<char>& bytes, const ModelRecord& record)
{
    ZEVO_GUID id {};
    if (record.id && record.id + sizeof id <= bytes.size())
        std::memcpy(&id, bytes.data() + record.id, sizeof id);
    return id;
}

BankLayout modelLayout(const std::vector<char>& bytes)
{
    BankLayout layout;
    if (wordAt(bytes, 0) != RiffId || wordAt(bytes, 8) != chunkId("QRX "))
        return layout;
    size_t project = 0;
    eachChunk(bytes, 12, 8 + size_t(wordAt(bytes, 4)), [&](size_t at, uint32_t id, size_t size) {
        if (id == ListId && size >= 4 && wordAt(bytes, at + 8) == chunkId("PROJ") && !project)
            project = at;
    });
    if (!project)
        return layout;
    // Every list of the project chunk is a model list: its count, then one chunk per record.
    const size_t projectEnd = project + 8 + wordAt(bytes, project + 4);
    eachChunk(bytes, project + 12, projectEnd, [&](size_t list, uint32_t id, size_t size) {
        if (id != ListId || size < 4)
            return;
        eachChunk(bytes, list + 12, list + 8 + size, [&](size_t at, uint32_t element, size_t) {
            if (element == CountId) {
                layout.counts.push_back(at);
                return;
            }
            ModelRecord record;
            record.chunk = at;
            if (element == ListId)
                atomicParts(bytes, at, 0, record.parts);
            else
                record.parts.push_back(at);
            for (size_t part : record.parts) {
                if (wordAt(bytes, part + 4) >= IdBytes) {
                    record.id = part + 8;
                    break;
                }
            }
            layout.records.push_back(record);
        });
    });
    return layout;
}

std::string exampleFolder()
{
    const char* folder = std::getenv("ZEVO_EXAMPLE_PROJECT");
    return folder && *folder ? folder : ExampleProjectFolder;
}

std::string Options::describe() const
{
    return text("%s loaders, %s update, %s mixer, %d channels%s%s%s%s", loaderThreads ? "threaded" : "no",
        synchronous ? "synchronous" : "threaded", mixerThread ? "real-time" : "per-update", channels,
        surface ? "" : ", no surface steps", secondThread ? ", two game threads" : "",
        callbackEntries && synchronous && surface ? ", entries called from callbacks" : "",
        nestingDepth > 0 ? text(", events nested %d deep", nestingDepth).c_str() : "");
}

Options withChecks(Options o, const std::string& list)
{
    o.checkUpdates = list.find("updates") != std::string::npos;
    o.checkEnds = list.find("ends") != std::string::npos;
    o.checkBanks = list.find("banks") != std::string::npos;
    o.checkMemory = list.find("memory") != std::string::npos;
    return o;
}

unsigned avoidFrom(const std::string& list)
{
    unsigned bits = 0;
    if (list.find("after-release") != std::string::npos)
        bits |= AvoidCallsAfterRelease;
    if (list.find("pause") != std::string::npos)
        bits |= AvoidPause;
    if (list.find("master-unload") != std::string::npos)
        bits |= AvoidMasterUnload;
    if (list.find("damaged") != std::string::npos)
        bits |= AvoidDamagedBanks;
    if (list.find("crowds") != std::string::npos)
        bits |= AvoidCrowds;
    return bits;
}

int SeededChooser::pick(int n)
{
    return int(std::uniform_int_distribution<int>(0, n - 1)(mRandom));
}

int ByteChooser::pick(int n)
{
    unsigned value = 0;
    const int bytes = n > 256 ? 2 : 1;
    for (int b = 0; b < bytes; b++)
        value = (value << 8) | (mOffset < mSize ? mData[mOffset++] : 0u);
    return int(value % unsigned(n));
}

const std::vector<std::string>& bankNames()
{
    static const std::vector<std::string> names { "Master Bank", "Master Bank.strings", "SFX", "Music", "Ambience",
        "Dialogue" };
    return names;
}

// Lengths as the example is authored (examples/generator): a scatterer's last call may start at its region's
// end; the stinger's nested beep starts at 0.5 s; looping sounds end with their regions.
const std::vector<EventInfo>& events()
{
    static const std::vector<EventInfo> list {
        { "event:/SFX/Beep", 2, 0.4, nullptr, false },
        { "event:/SFX/Footsteps/Footsteps Shuffle", 2, 0.15, nullptr, false },
        { "event:/SFX/Footsteps/Footsteps Sequence", 2, 0.15, nullptr, false },
        { "event:/SFX/Footsteps/Footstep Surface", 2, 0.3, "Surface", false },
        { "event:/SFX/Charge Up", 2, 1.3, nullptr, true },
        { "event:/SFX/Swell", 2, 1.5, nullptr, false },
        { "event:/SFX/Impact", 2, 0.25, nullptr, false },
        { "event:/SFX/Whoosh", 2, 0.6, nullptr, false },
        { "event:/SFX/Drone", 2, 0.5, nullptr, false },
        { "event:/Vehicles/Engine", 2, 8.0, "RPM", false },
        { "event:/Music/Theme", 3, 2.0, nullptr, false },
        { "event:/Music/Arrangement", 3, -1, "Loop Music", false },
        { "event:/Music/Stinger", 3, 0.9, nullptr, false },
        { "event:/Ambience/Birds", 4, 2.1, nullptr, false },
        { "event:/Ambience/Fountain", 4, 4.0, nullptr, false },
        { "event:/Ambience/Wind", 4, 8.0, nullptr, false },
        { "event:/Ambience/Wind Gust", 4, 2.0, nullptr, false },
        { "event:/Dialogue/Announcer", 5, 1.0, nullptr, false },
        { "snapshot:/Pause Menu", 0, -1, nullptr, false },
    };
    return list;
}

Game::Game(const std::string& folder, const Options& options)
    : mOptions(options)
    , mFolder(folder)
    , mEvents(traffic::events())
{
    mBusPaused.assign(BusCount, false);
    mBanks.resize(bankNames().size());
    std::vector<ZEVO_GUID> nested; // of the chains, in order
    for (const std::string& name : bankNames()) {
        mBankBytes.push_back(readFile(folder + "/Build/Desktop/" + name + ".bank"));
        if (mBankBytes.back().empty()) {
            fail("no bank \"" + name + "\" in " + folder + "/Build/Desktop");
            return;
        }
        if (options.nestingDepth > 0) {
            NestingChains::ChainedBank chained = NestingChains::withChains(
                mBankBytes.back(), nested.size(), options.nestingDepth, NestingRegionSamples);
            if (!chained.failure.empty()) {
                fail("bank \"" + name + "\": " + chained.failure);
                return;
            }
            const int bank = int(mBankBytes.size() - 1);
            for (const ZEVO_GUID& id : chained.nested) {
                const size_t chain = nested.size();
                nested.push_back(id);
                mChainPaths.push_back(text("chain %zu of bank %s", chain, name.c_str()));
                // As long as the event it nests (found below) or cut at the region's end.
                EventInfo top { mChainPaths.back().c_str(), bank, -1, nullptr, false };
                top.id = NestingChains::eventId(chain, options.nestingDepth, options.nestingDepth);
                mEvents.push_back(top);
            }
            mBankBytes.back() = std::move(chained.bytes);
        }
        mLayouts.push_back(modelLayout(mBankBytes.back()));
    }
    unsigned int sarnelFlags = options.synchronous ? ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE : 0u;
    unsigned int engineFlags = 0u;
    if (!options.loaderThreads) {
        sarnelFlags |= ZEVO_SARNEL_INIT_NO_LOADER_THREADS;
        engineFlags |= ZEVO_INIT_STREAM_FROM_UPDATE;
    }
    if (!options.mixerThread)
        engineFlags |= ZEVO_INIT_MIX_FROM_UPDATE;
    if (System::create(&mSystem) != ZEVO_OK || mSystem->getLowLevelSystem(&mEngine) != ZEVO_OK
        || mEngine->setOutput(options.mixerThread ? ZEVO_OUTPUTTYPE_NOSOUND : ZEVO_OUTPUTTYPE_NOSOUND_NRT) != ZEVO_OK
        || mSystem->initialize(options.channels, sarnelFlags, engineFlags, nullptr) != ZEVO_OK
        || mEngine->getMasterChannelGroup(&mMaster) != ZEVO_OK) {
        fail("the runtime does not start (" + options.describe() + ")");
        return;
    }
    mEngine->getSoftwareFormat(&mRate, nullptr, nullptr);
    // The output's peak, read at the head of the master group (where only the game's own steps add units).
    if (mOptions.deterministic()) {
        ZEVO_DSP_DESCRIPTION d {};
        d.sdkversion = ZEVO_PLUGIN_SDK_VERSION;
        std::snprintf(d.name, sizeof d.name, "%s", "Game Peak");
        d.version = 1;
        d.numinputbuffers = 1;
        d.numoutputbuffers = 1;
        d.read = peakRead;
        d.create = peakCreate;
        // The unit takes the game as its own data as it is made: a description's user data is the
        // description's, and the unit's callbacks do not see it.
        peakMaker() = this;
        const ZEVO_RESULT made = mEngine->createDSP(&d, &mPeakUnit);
        peakMaker() = nullptr;
        if (made != ZEVO_OK
            || mMaster->addDSP(Zevo::ZEVO_CHANNELCONTROL_DSP_HEAD, mPeakUnit) != ZEVO_OK
            || mMaster->getNumDSPs(&mMasterUnits) != ZEVO_OK) {
            fail("the output's peak cannot be read");
            return;
        }
    }
    if (options.surface)
        mSurface.reset(makeSurface(*this));
    // The example's plug-in effect and sound, before the banks that use them.
    if (DIR* dir = opendir((folder + "/Plugins").c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            unsigned int handle = 0;
            if (name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0
                && mEngine->loadPlugin((folder + "/Plugins/" + name).c_str(), &handle, 0) != ZEVO_OK)
                fail("the plug-in library " + name + " does not load");
        }
        closedir(dir);
    }
    // Which banks hold which events (a nested event is in its parent's bank too), from the banks themselves.
    mHolds.assign(mBanks.size(), std::vector<bool>(events().size(), false));
    if (ok()) {
        loadAll();
        for (size_t b = 0; b < mBanks.size(); b++) {
            int count = 0;
            Bank* bank = mBanks[b].handle;
            if (!bank || bank->getEventCount(&count) != ZEVO_OK || count <= 0)
                continue;
            std::vector<EventDescription*> list(size_t(count), nullptr);
            if (bank->getEventList(list.data(), count, &count) != ZEVO_OK)
                continue;
            for (size_t e = 0; e < events().size(); e++)
                mHolds[b][e] = std::find(list.begin(), list.begin() + count, description(int(e))) != list.begin() + count;
        }
        // Each event's id, as the banks' event records carry it.
        mEventIds.assign(events().size(), ZEVO_GUID {});
        for (size_t b = 0; b < mBanks.size(); b++)
            for (const ModelRecord& record : mLayouts[b].records) {
                const std::vector<char>& bytes = mBankBytes[b];
                const ZEVO_GUID id = idOf(bytes, record);
                EventDescription* d = nullptr;
                if (!record.id || recordType(bytes, record) != "EVNT" || mSystem->getEventByID(&id, &d) != ZEVO_OK)
                    continue;
                for (size_t e = 0; e < events().size(); e++)
                    if (description(int(e)) == d)
                        mEventIds[e] = id;
            }
        // A chain's top plays as long as the event at its bottom, or until the region cuts it; a nested-only
        // one of the example's is given the longest the example's finite events play.
        const size_t examples = traffic::events().size();
        double longest = 0;
        for (size_t e = 0; e < examples; e++)
            longest = std::max(longest, events()[e].seconds);
        for (size_t c = 0; c < nested.size(); c++) {
            EventInfo& top = mEvents[examples + c];
            top.seconds = longest;
            for (size_t e = 0; e < examples; e++)
                if (std::memcmp(&mEventIds[e], &nested[c], sizeof nested[c]) == 0)
                    top.seconds = events()[e].seconds >= 0 && !events()[e].cue
                        ? events()[e].seconds
                        : NestingRegionSamples / 48000.0;
        }
        unloadAll();
        drain(30);
    }
}

// The least the pool held while the runtime kept updating: a bus left to ring out after its bank went is let go
// by an update once its tail has died away, seconds of mixing later, and a real-time mixer holds buffers of its
// own for a moment. Returns once the pool is at or below `target`, once `quietSeconds` of mixing went by without
// a new least value, or after `seconds` of wall time.
int Game::settledPool(int target, double quietSeconds, double seconds)
{
    const double end = wall() + seconds;
    int least = -1;
    unsigned long long leastClock = clock();
    for (;;) {
        int current = 0;
        Zevo::getMemoryStats(&current, nullptr, true);
        if (least < 0 || current < least) {
            least = current;
            leastClock = clock();
        }
        if (target >= 0 && least <= target)
            break;
        if (double(clock() - std::min(clock(), leastClock)) / mRate >= quietSeconds || wall() >= end)
            break;
        if (!update())
            break;
    }
    return least;
}

Game::~Game()
{
    if (mSurface)
        surfaceEndPass(*mSurface);
    if (mSystem && !mReleased)
        mSystem->release();
}

namespace {

const char* const CallbackNames[] = { "CREATED", "DESTROYED", "STARTING", "STARTED", "RESTARTED", "STOPPED",
    "START_FAILED", "CREATE_PROGRAMMER_SOUND", "DESTROY_PROGRAMMER_SOUND", "PLUGIN_CREATED", "PLUGIN_DESTROYED",
    "TIMELINE_MARKER", "TIMELINE_BEAT", "SOUND_PLAYED", "SOUND_STOPPED" };

} // namespace

std::vector<uint32_t> callbackTypes()
{
    std::vector<uint32_t> types;
    for (unsigned n = 0; n < sizeof CallbackNames / sizeof CallbackNames[0]; n++)
        types.push_back(1u << n);
    return types;
}

std::string callbackName(uint32_t type)
{
    for (unsigned n = 0; n < sizeof CallbackNames / sizeof CallbackNames[0]; n++)
        if (type == 1u << n)
            return CallbackNames[n];
    return text("type %#x", type);
}

void recordCallback(uint32_t type, CallbackRecord& record, void* parameters)
{
    if (type & StartCarriedOutTypes)
        record.startsCarriedOut.fetch_add(1, std::memory_order_release);
    if (type & StartBegunTypes)
        record.startsBegun.fetch_add(1, std::memory_order_release);
    if (type & (ZEVO_SARNEL_EVENT_CALLBACK_STOPPED | ZEVO_SARNEL_EVENT_CALLBACK_START_FAILED))
        record.ends.fetch_add(1, std::memory_order_release);
    std::lock_guard<std::mutex> hold(record.lock);
    const bool whole = !record.partial.load(std::memory_order_acquire);
    std::string fault;
    const auto* plugin = static_cast<const ZEVO_SARNEL_PLUGIN_INSTANCE_RECORD*>(parameters);
    if (record.destroyed > 0)
        fault = callbackName(type) + " after DESTROYED";
    else if (type == ZEVO_SARNEL_EVENT_CALLBACK_CREATED && record.created > 0)
        fault = "a second CREATED";
    // An instance whose mix went before the runtime made it gets START_FAILED and DESTROYED alone.
    else if (whole && record.created == 0
        && !(type & (ZEVO_SARNEL_EVENT_CALLBACK_CREATED | ZEVO_SARNEL_EVENT_CALLBACK_START_FAILED
            | ZEVO_SARNEL_EVENT_CALLBACK_DESTROYED)))
        fault = callbackName(type) + " before CREATED";
    else if (whole && type == ZEVO_SARNEL_EVENT_CALLBACK_STARTED && record.started >= record.starting)
        fault = text("STARTED %d without a STARTING before it", record.started + 1);
    else if (type == ZEVO_SARNEL_EVENT_CALLBACK_PLUGIN_DESTROYED && whole
        && (!plugin || !record.plugins.count(plugin->dsp)))
        fault = "PLUGIN_DESTROYED of a unit no PLUGIN_CREATED gave";
    else if (type == ZEVO_SARNEL_EVENT_CALLBACK_DESTROYED && whole && !record.plugins.empty())
        fault = text("DESTROYED with %zu PLUGIN_CREATED without their PLUGIN_DESTROYED", record.plugins.size());
    if (type == ZEVO_SARNEL_EVENT_CALLBACK_CREATED)
        record.created++;
    else if (type == ZEVO_SARNEL_EVENT_CALLBACK_DESTROYED)
        record.destroyed++;
    else if (type == ZEVO_SARNEL_EVENT_CALLBACK_STARTING)
        record.starting++;
    else if (type == ZEVO_SARNEL_EVENT_CALLBACK_STARTED)
        record.started++;
    else if (type == ZEVO_SARNEL_EVENT_CALLBACK_PLUGIN_CREATED && plugin)
        record.plugins.insert(plugin->dsp);
    else if (type == ZEVO_SARNEL_EVENT_CALLBACK_PLUGIN_DESTROYED && plugin && record.plugins.count(plugin->dsp))
        record.plugins.erase(record.plugins.find(plugin->dsp));
    if (!fault.empty() && record.fault.empty())
        record.fault = fault;
}

// A callback out of the header's order on the instance, or its handle gone without its DESTROYED (`gone`).
std::string Game::callbackFault(size_t n, bool gone)
{
    const Instance& i = mInstances[n];
    CallbackRecord& r = *i.callbacks;
    std::lock_guard<std::mutex> hold(r.lock);
    std::string fault = r.fault;
    if (fault.empty() && gone && r.created > 0 && r.destroyed == 0 && !r.partial.load())
        fault = "its handle went without DESTROYED";
    if (fault.empty())
        return fault;
    return text("%s (instance %zu): ", events()[size_t(i.event)].path, n) + fault;
}

bool Game::fail(const std::string& what)
{
    if (mFailure.empty())
        mFailure = text("after %d updates: ", mUpdates) + what;
    return false;
}

unsigned long long Game::clock() const
{
    unsigned long long now = 0;
    if (mMaster)
        mMaster->getDSPClock(&now, nullptr);
    return now;
}

double Game::wall() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool Game::anyBusPaused() const
{
    return std::find(mBusPaused.begin(), mBusPaused.end(), true) != mBusPaused.end();
}

// The instance's time left counts from now: on a start, stop, cue, resume or move. The runtime carries the call
// out in the update or flush that follows, which moves the reference there (`carriedOut`).
void Game::rearm(Instance& i)
{
    const EventInfo& e = events()[size_t(i.event)];
    i.refClock = clock();
    i.refWall = wall();
    i.pending = true;
    i.lateSince = -1;
    if (i.stopped)
        i.seconds = std::min(i.seconds < 0 ? 1e9 : i.seconds, FadeSeconds);
    else if (!i.started)
        i.seconds = 0;
    else if ((e.cue && !i.cued) || e.seconds < 0)
        i.seconds = -1;
    else
        i.seconds = e.seconds / double(std::max(i.minPitch, 0.25f));
}

// An event the game finds by its id, not by a path.
static bool foundById(const EventInfo& e)
{
    static const ZEVO_GUID none {};
    return std::memcmp(&e.id, &none, sizeof none) != 0;
}

EventDescription* Game::description(int event) const
{
    EventDescription* d = nullptr;
    const EventInfo& e = events()[size_t(event)];
    const ZEVO_RESULT found
        = !foundById(e) ? mSystem->getEvent(e.path, &d) : mSystem->getEventByID(&e.id, &d);
    return found == ZEVO_OK ? d : nullptr;
}

bool Game::loadBank(int bank, int mode)
{
    trace("load bank %d mode %d", bank, mode);
    BankState& b = mBanks[size_t(bank)];
    if (b.handle)
        return ok();
    Bank* handle = nullptr;
    ZEVO_RESULT result;
    if (mode == 2 || mOptions.nestingDepth > 0) {
        // Banks with nesting chains are no files: a file's load of them is a copy, blocking or not as asked.
        const std::vector<char>& bytes = mBankBytes[size_t(bank)];
        result = mSystem->loadBankMemory(bytes.data(), int(bytes.size()), ZEVO_SARNEL_LOAD_MEMORY,
            mode == 1 ? ZEVO_SARNEL_LOAD_BANK_NONBLOCKING : 0u, &handle);
    } else {
        const std::string path = mFolder + "/Build/Desktop/" + bankNames()[size_t(bank)] + ".bank";
        result = mSystem->loadBankFile(path.c_str(), mode == 1 ? ZEVO_SARNEL_LOAD_BANK_NONBLOCKING : 0u, &handle);
    }
    if (result != ZEVO_OK)
        trace("load bank %d gave %d", bank, int(result));
    if (result == ZEVO_OK && handle) {
        b.handle = handle;
        b.generation++;
        b.damaged = false;
        held(bank);
    }
    return ok();
}

bool Game::loadDamagedBank(int bank, size_t offset, uint32_t value)
{
    trace("load damaged bank %d at %zu: %08x", bank, offset, value);
    BankState& b = mBanks[size_t(bank)];
    if (b.handle)
        return ok();
    std::vector<char> bytes = mBankBytes[size_t(bank)];
    offset = (offset % (bytes.size() / 4)) * 4;
    std::memcpy(bytes.data() + offset, &value, 4);
    return loadDamagedBytes(bank, bytes);
}

// One damage to the bank's model records, as `c` picks it; tells what it did.
std::string Game::damageRecords(int bank, std::vector<char>& bytes, Chooser& c)
{
    const BankLayout& layout = mLayouts[size_t(bank)];
    const ModelRecord& target = layout.records[size_t(c.pick(int(layout.records.size())))];
    const int kind = c.pick(8);
    if (kind < 3) {
        // Two entries that name one model: the id of a record of this bank, or of another bank, copied over.
        int from = c.pick(2) ? bank : c.pick(int(mLayouts.size()));
        if (mLayouts[size_t(from)].records.empty())
            from = bank;
        const std::vector<ModelRecord>& records = mLayouts[size_t(from)].records;
        const std::vector<char>& source = mBankBytes[size_t(from)];
        const ModelRecord& record = records[size_t(c.pick(int(records.size())))];
        if (!target.id || !record.id)
            return "no id";
        std::memcpy(bytes.data() + target.id, source.data() + record.id, IdBytes);
        return text("the id at %zu of %s copied over the one at %zu", record.id, bankNames()[size_t(from)].c_str(),
            target.id);
    }
    if (kind < 6) {
        // A flag: the first byte or word of an atomic chunk after its id, or a word further on.
        const size_t part = target.parts[size_t(c.pick(int(target.parts.size())))];
        const size_t size = wordAt(bytes, part + 4);
        size_t at = part + 8 + (part + 8 == target.id && size > IdBytes ? IdBytes : 0);
        if (c.pick(4) == 0)
            at += 4 * size_t(c.pick(4));
        static const uint8_t Bytes[] = { 1, 0, 2, 0xFF };
        static const uint32_t Words[] = { 0u, 1u, 0x00010000u, 0xFFFFFFFFu };
        const bool word = c.pick(2) != 0;
        const int value = c.pick(4);
        if (word && at + 4 <= part + 8 + size) {
            putWord(bytes, at, Words[value]);
            return text("the word at %zu set to %08x", at, Words[value]);
        }
        if (at >= part + 8 + size)
            return "no flag";
        bytes[at] = char(Bytes[value]);
        return text("the byte at %zu set to %02x", at, unsigned(Bytes[value]));
    }
    if (kind < 7) {
        // A record of another type: its chunk id, or its list type, taken from another record.
        const ModelRecord& other = layout.records[size_t(c.pick(int(layout.records.size())))];
        const size_t typeAt = wordAt(bytes, target.chunk) == ListId ? target.chunk + 8 : target.chunk;
        const size_t otherAt = wordAt(bytes, other.chunk) == ListId ? other.chunk + 8 : other.chunk;
        putWord(bytes, typeAt, wordAt(mBankBytes[size_t(bank)], otherAt));
        return text("the type at %zu set to the one at %zu", typeAt, otherAt);
    }
    // A list that counts one record more or less than it holds, none, or more than a file could.
    if (layout.counts.empty())
        return "no count";
    const size_t count = layout.counts[size_t(c.pick(int(layout.counts.size())))] + 8;
    const uint32_t held = wordAt(bytes, count);
    const uint32_t Counts[] = { held + 1, held - 1, 0u, 0x7FFFFFFFu };
    const uint32_t value = Counts[c.pick(4)];
    putWord(bytes, count, value);
    return text("the count at %zu set to %u", count, value);
}

bool Game::loadDamagedModels(Chooser& c)
{
    std::vector<int> candidates;
    for (size_t b = 0; b < mBanks.size(); b++)
        if (!mBanks[b].handle && !mLayouts[b].records.empty())
            candidates.push_back(int(b));
    if (candidates.empty())
        return ok();
    const int bank = candidates[size_t(c.pick(int(candidates.size())))];
    std::vector<char> bytes = mBankBytes[size_t(bank)];
    std::string what;
    for (int n = c.pick(2) + 1; n > 0; n--)
        what += (what.empty() ? "" : "; ") + damageRecords(bank, bytes, c);
    trace("load bank %d with damaged models: %s", bank, what.c_str());
    return loadDamagedBytes(bank, bytes);
}

bool Game::loadDamagedBytes(int bank, const std::vector<char>& bytes)
{
    trace("load bank %d from damaged bytes", bank);
    BankState& b = mBanks[size_t(bank)];
    if (b.handle)
        return ok();
    Bank* handle = nullptr;
    if (mSystem->loadBankMemory(bytes.data(), int(bytes.size()), ZEVO_SARNEL_LOAD_MEMORY, 0, &handle) == ZEVO_OK
        && handle) {
        b.handle = handle;
        b.generation++;
        b.damaged = true;
        mDamagedModels = true;
        // A damaged bank holds the events whose ids its event records carry, which a copied id may change.
        b.holds.assign(events().size(), false);
        for (const ModelRecord& record : modelLayout(bytes).records) {
            if (!record.id || recordType(bytes, record) != "EVNT")
                continue;
            const ZEVO_GUID id = idOf(bytes, record);
            for (size_t e = 0; e < events().size(); e++)
                if (std::memcmp(&mEventIds[e], &id, sizeof id) == 0)
                    b.holds[e] = true;
        }
        held(bank);
    }
    return ok();
}

bool Game::holds(size_t bank, int event) const
{
    const BankState& b = mBanks[bank];
    return b.damaged ? b.holds[size_t(event)] : mHolds[bank][size_t(event)];
}

// A bank loaded while instances of its events live holds their events too.
void Game::held(int bank)
{
    for (Instance& i : mInstances)
        if (!i.ended && !i.owners.empty() && holds(size_t(bank), i.event))
            i.owners.emplace_back(bank, mBanks[size_t(bank)].generation);
}

bool Game::unloadBank(int bank)
{
    trace("unload bank %d", bank);
    BankState& b = mBanks[size_t(bank)];
    if (!b.handle)
        return ok();
    b.handle->unload();
    mPendingUnloads.push_back({ bank, b.handle, b.generation });
    b.handle = nullptr;
    return ok();
}

bool Game::loadAll()
{
    for (size_t b = 0; b < mBanks.size() && ok(); b++)
        loadBank(int(b), 0);
    return ok();
}

bool Game::unloadAll()
{
    for (size_t b = mBanks.size(); b-- > 0 && ok();)
        unloadBank(int(b));
    return ok();
}

bool Game::unloadEverything()
{
    trace("unload all");
    mSystem->unloadAll();
    for (size_t b = 0; b < mBanks.size(); b++) {
        BankState& state = mBanks[b];
        if (!state.handle)
            continue;
        mPendingUnloads.push_back({ int(b), state.handle, state.generation });
        state.handle = nullptr;
    }
    return ok();
}

// Banks whose handles went without the game's unload (one asked for from an event callback) are unloading.
void Game::reconcileBanks()
{
    for (size_t b = 0; b < mBanks.size(); b++) {
        BankState& state = mBanks[b];
        if (!state.handle || isValidHandle(state.handle))
            continue;
        trace("bank %zu went without the game's unload", b);
        mPendingUnloads.push_back({ int(b), state.handle, state.generation });
        state.handle = nullptr;
    }
    if (mSurface)
        surfaceAfterUpdate(*mSurface);
}

int Game::create(int event)
{
    EventDescription* d = description(event);
    EventInstance* handle = nullptr;
    if (!d || d->createInstance(&handle) != ZEVO_OK || !handle)
        return -1;
    Instance i;
    i.handle = handle;
    i.event = event;
    i.damaged = mDamagedModels;
    // The runtime's update thread may carry a start out long after the update that handed it over: the
    // instance's callback tells the game when it has.
    i.callbacks = &mCallbackRecords.emplace_back();
    // Made inside a callback, the instance is made at once: its CREATED came before its callback was set.
    if (mSurface && surfaceInCallback(*mSurface))
        i.callbacks->partial = true;
    handle->setUserData(i.callbacks);
    handle->setCallback(startsCallback, ZEVO_SARNEL_EVENT_CALLBACK_ALL);
    trace("create %zu: event %d", mInstances.size(), event);
    // An event nested in another bank's event is in that bank too: the instance lives while either does.
    for (size_t b = 0; b < mBanks.size(); b++)
        if (mBanks[b].handle && holds(b, event))
            i.owners.emplace_back(int(b), mBanks[b].generation);
    mInstances.push_back(i);
    return int(mInstances.size()) - 1;
}

bool Game::setEntriesCallback(int instance, size_t first, size_t k, uint32_t seed)
{
    if (mSurface && !mInstances[size_t(instance)].released)
        surfaceSetEntriesCallback(*mSurface, instance, first, k, seed);
    return ok();
}

std::map<uint32_t, std::set<std::string>> Game::calledFromCallbacks() const
{
    return mSurface ? surfaceCalledFromCallbacks(*mSurface) : std::map<uint32_t, std::set<std::string>>();
}

bool Game::setCallback(int instance, Chooser& chooser)
{
    if (mSurface && !mInstances[size_t(instance)].released)
        surfaceSetCallback(*mSurface, instance, chooser);
    return ok();
}

bool Game::start(int instance)
{
    trace("start %d", instance);
    Instance& i = mInstances[size_t(instance)];
    if (i.released)
        return ok();
    if (i.handle->start() == ZEVO_OK)
        i.starts++;
    i.started = true;
    i.stopped = false;
    i.cued = false;
    i.minPitch = std::min(i.minPitch, 1.0f);
    i.endsAtStart = i.callbacks->ends.load(std::memory_order_acquire);
    i.quietSince = -1;
    rearm(i);
    return ok();
}

bool Game::stop(int instance, int mode)
{
    trace("stop %d mode %d", instance, mode);
    Instance& i = mInstances[size_t(instance)];
    i.handle->stop(mode);
    if (!i.stopped || mode == ZEVO_SARNEL_STOP_IMMEDIATE) {
        i.stopped = true;
        const double before = i.seconds;
        rearm(i);
        if (mode == ZEVO_SARNEL_STOP_IMMEDIATE)
            i.seconds = ImmediateSeconds;
        else if (before >= 0 && before < i.seconds)
            i.seconds = before;
    }
    return ok();
}

bool Game::release(int instance)
{
    trace("release %d", instance);
    Instance& i = mInstances[size_t(instance)];
    if (i.released)
        return ok();
    i.handle->release();
    i.released = true;
    if (!i.started)
        rearm(i);
    return ok();
}

bool Game::releaseAll(int event)
{
    trace("release all of event %d", event);
    EventDescription* d = description(event);
    if (!d)
        return ok();
    d->releaseAllInstances();
    for (Instance& i : mInstances) {
        if (i.event == event && !i.ended && !i.released) {
            i.released = true;
            // Released whether it plays or not: it stops at once.
            i.stopped = true;
            rearm(i);
            i.seconds = ImmediateSeconds;
        }
    }
    return ok();
}

bool Game::setPaused(int instance, bool paused)
{
    trace("pause %d: %d", instance, int(paused));
    Instance& i = mInstances[size_t(instance)];
    i.handle->setPaused(paused);
    if (i.paused && !paused) {
        i.paused = false;
        rearm(i);
    }
    i.paused = paused;
    return ok();
}

bool Game::cue(int instance)
{
    trace("cue %d", instance);
    Instance& i = mInstances[size_t(instance)];
    i.handle->triggerCue();
    if (events()[size_t(i.event)].cue && i.started && !i.cued && !i.stopped) {
        i.cued = true;
        rearm(i);
    }
    return ok();
}

bool Game::setParameter(int instance, float value)
{
    Instance& i = mInstances[size_t(instance)];
    if (const char* name = events()[size_t(i.event)].parameter)
        i.handle->setParameterValue(name, value);
    return ok();
}

bool Game::set3D(int instance, float x, float z)
{
    ZEVO_3D_ATTRIBUTES a {};
    a.position = { x, 0.0f, z };
    a.forward = { 0.0f, 0.0f, 1.0f };
    a.up = { 0.0f, 1.0f, 0.0f };
    mInstances[size_t(instance)].handle->set3DAttributes(&a);
    return ok();
}

bool Game::setVolume(int instance, float volume)
{
    Instance& i = mInstances[size_t(instance)];
    if (i.handle->setVolume(volume) == ZEVO_OK)
        i.volume = volume;
    return ok();
}

bool Game::setPitch(int instance, float pitch)
{
    Instance& i = mInstances[size_t(instance)];
    i.handle->setPitch(pitch);
    if (pitch < i.minPitch) {
        i.minPitch = pitch;
        if (i.started && !i.stopped)
            rearm(i);
    }
    return ok();
}

bool Game::setTimelinePosition(int instance, int milliseconds)
{
    trace("position %d: %d ms", instance, milliseconds);
    Instance& i = mInstances[size_t(instance)];
    // The instance may have gone meanwhile; any position is taken, one before the start as the start.
    const ZEVO_RESULT result = i.handle->setTimelinePosition(milliseconds);
    if (result != ZEVO_OK && result != ZEVO_ERR_INVALID_HANDLE && !(result == ZEVO_ERR_NOT_LOADED && i.damaged))
        fail(text("EventInstance::setTimelinePosition (%d ms) gave %d", milliseconds, int(result)));
    if (i.started && !i.stopped)
        rearm(i);
    return ok();
}

bool Game::sampleData(int event, bool load)
{
    trace("sample data of event %d: %d", event, int(load));
    if (EventDescription* d = description(event))
        load ? d->loadSampleData() : d->unloadSampleData();
    return ok();
}

bool Game::bankSampleData(int bank, bool load)
{
    trace("sample data of bank %d: %d", bank, int(load));
    if (Bank* b = mBanks[size_t(bank)].handle)
        load ? b->loadSampleData() : b->unloadSampleData();
    return ok();
}

bool Game::busPaused(int bus, bool paused)
{
    trace("pause bus %d: %d", bus, int(paused));
    Bus* b = nullptr;
    if (mSystem->getBus(Buses[bus], &b) != ZEVO_OK)
        return ok();
    b->setPaused(paused);
    const bool was = anyBusPaused();
    mBusPaused[size_t(bus)] = paused;
    if (was && !anyBusPaused()) {
        for (Instance& i : mInstances)
            if (!i.ended)
                rearm(i);
    }
    return ok();
}

bool Game::busStopAll(int bus, int mode)
{
    trace("stop bus %d mode %d", bus, mode);
    Bus* b = nullptr;
    if (mSystem->getBus(Buses[bus], &b) == ZEVO_OK)
        b->stopAllEvents(mode);
    return ok();
}

bool Game::busVolume(int bus, float volume, bool mute)
{
    Bus* b = nullptr;
    if (mSystem->getBus(Buses[bus], &b) == ZEVO_OK) {
        b->setVolume(volume);
        b->setMute(mute);
    }
    return ok();
}

bool Game::vcaVolume(float volume)
{
    VCA* v = nullptr;
    if (mSystem->getVCA("vca:/Gameplay", &v) == ZEVO_OK)
        v->setVolume(volume);
    return ok();
}

bool Game::listener(float x)
{
    ZEVO_3D_ATTRIBUTES a {};
    a.position = { x, 0.0f, 0.0f };
    a.forward = { 0.0f, 0.0f, 1.0f };
    a.up = { 0.0f, 1.0f, 0.0f };
    mSystem->setListenerAttributes(0, &a);
    return ok();
}

// Marks the instances that have ended; fails on one that is late or outlives its bank.
bool Game::check()
{
    const unsigned long long now = clock();
    const double wallNow = wall();
    const bool busHeld = anyBusPaused();
    for (size_t n = 0; n < mInstances.size(); n++) {
        Instance& i = mInstances[n];
        if (i.ended)
            continue;
        if (!isValidHandle(i.handle)) {
            i.ended = true;
            const std::string fault = callbackFault(n, true);
            if (!fault.empty())
                return fail(fault);
            continue;
        }
        if (const std::string fault = callbackFault(n, false); !fault.empty())
            return fail(fault);
        if (!checkHeardEnd(n))
            return false;
        // A start not yet carried out is not timed yet; the end of the game bounds how long it may take.
        if (!mOptions.checkEnds || !i.released || i.paused || busHeld || i.seconds < 0 || i.damaged || i.untimed
            || i.pending)
            continue;
        const double mixed = double(now - std::min(now, i.refClock)) / mRate;
        const double waited = wallNow - i.refWall;
        if (mixed > i.seconds + SlackSeconds && waited > i.seconds + WallSlackSeconds) {
            // The runtime sees a sound's end in an update and ends the instance over the updates after it: on a
            // slow machine one update can follow more than the slack of mixing, so it is late only once it
            // still plays LateUpdates updates after it was first past its time.
            if (i.lateSince < 0)
                i.lateSince = mUpdates;
            if (mUpdates - i.lateSince < LateUpdates)
                continue;
            return fail(text("%s (instance %zu, %s%s%s) still plays %.2f s of mixing and %.2f s after it should have "
                             "ended within %.2f s",
                events()[size_t(i.event)].path, n, i.started ? "started, " : "", i.stopped ? "stopped, " : "",
                "released", mixed, waited, i.seconds));
        }
    }
    return ok();
}

// An event instance's own content still runs: its timeline short of its end or a fade, an instrument that
// calls sounds of its own accord (a scatterer), or so in an instance it nests. Silence it was authored with is
// its own; whether a nested instance is still marked playing is not asked (that is the runtime's bookkeeping).
static bool contentRuns(Zevo::EventInstance* e, int depth)
{
    if (e->fadeEndClock() != 0 || !e->timeline().isFinished() || depth > 32)
        return true;
    for (Zevo::InstrumentInstanceManager* manager : { &e->timelocked(), &e->triggered() })
        for (int k = 0; k < manager->count(); k++) {
            Zevo::InstrumentInstance* instrument = manager->at(k);
            if (instrument->instrumentModel()->type() == Zevo::ModelType_SpawningInstrument)
                return true;
            if (Zevo::EventInstance* nested = instrument->eventInstance();
                nested && !nested->isStopped() && contentRuns(nested, depth + 1))
                return true;
        }
    return false;
}

// Whether anything of the instance's still sounds or may: its content runs, a voice plays in its group or below,
// its group handed a block on.
static bool stillSounds(EventInstance* handle)
{
    Zevo::ShadowEventInstance* shadow = nullptr;
    if (Zevo::ShadowEventInstance::resolve((uint32_t)(uintptr_t)handle, &shadow) != ZEVO_OK || !shadow
        || !shadow->instance())
        return true;
    Zevo::EventInstance* e = shadow->instance();
    if (e->isStopped() || contentRuns(e, 0))
        return true;
    Zevo::ChannelGroup* group = nullptr;
    Zevo::DSP* head = nullptr;
    bool idle = false;
    if (handle->getChannelGroup(&group) != ZEVO_OK || !group
        || group->getDSP(Zevo::ZEVO_CHANNELCONTROL_DSP_HEAD, &head) != ZEVO_OK || !head
        || head->getIdle(&idle) != ZEVO_OK || !idle)
        return true;
    std::vector<Zevo::ChannelGroup*> groups { group };
    for (size_t g = 0; g < groups.size() && g < 256; g++) {
        int count = 0;
        if (groups[g]->getNumChannels(&count) == ZEVO_OK)
            for (int c = 0; c < count; c++) {
                Zevo::Channel* voice = nullptr;
                bool playing = false;
                if (groups[g]->getChannel(c, &voice) == ZEVO_OK && voice && voice->isPlaying(&playing) == ZEVO_OK
                    && playing)
                    return true;
            }
        if (groups[g]->getNumGroups(&count) == ZEVO_OK)
            for (int c = 0; c < count; c++) {
                Zevo::ChannelGroup* child = nullptr;
                if (groups[g]->getGroup(c, &child) == ZEVO_OK && child)
                    groups.push_back(child);
            }
    }
    return false;
}

// Where nothing but the game's steps decides what plays when: a started instance stops within `QuietUpdates`
// of the update after which nothing of it sounds any more or may (its group idle, no voice, its content over),
// however deep what it plays is nested: its STOPPED is not late by updates of bookkeeping.
bool Game::checkHeardEnd(size_t n)
{
    Instance& i = mInstances[n];
    const int ends = i.callbacks->ends.load(std::memory_order_acquire);
    // A snapshot sounds nothing of its own and holds until it is stopped.
    const bool snapshot = std::strncmp(events()[size_t(i.event)].path, "snapshot:", 9) == 0;
    if (snapshot || !mOptions.deterministic() || !i.started || i.pending || i.damaged || ends != i.endsAtStart
        || i.paused || anyBusPaused() || i.callbacks->partial.load(std::memory_order_acquire)
        || stillSounds(i.handle)) {
        i.quietSince = -1;
        return ok();
    }
    if (i.quietSince < 0)
        i.quietSince = mUpdates;
    if (mUpdates - i.quietSince < QuietUpdates)
        return ok();
    return fail(text("%s (instance %zu) has not stopped %d updates after nothing of it sounded any more (since "
                     "update %d)",
        events()[size_t(i.event)].path, n, mUpdates - i.quietSince, i.quietSince));
}

void Game::checkBanks()
{
    for (size_t p = 0; p < mPendingUnloads.size();) {
        const PendingUnload& u = mPendingUnloads[p];
        if (isValidHandle(u.handle)) {
            p++;
            continue;
        }
        mUnloaded.emplace(u.bank, u.generation);
        mPendingUnloads.erase(mPendingUnloads.begin() + long(p));
    }
    // With every bank gone, so are the models a damaged one brought.
    if (mPendingUnloads.empty()
        && std::none_of(mBanks.begin(), mBanks.end(), [](const BankState& b) { return b.handle != nullptr; }))
        mDamagedModels = false;
    if (!mOptions.checkBanks)
        return;
    for (size_t n = 0; n < mInstances.size(); n++) {
        Instance& i = mInstances[n];
        if (i.ended || i.owners.empty())
            continue;
        bool gone = true;
        for (const auto& owner : i.owners)
            gone = gone && mUnloaded.count(owner) != 0;
        if (!gone)
            continue;
        if (isValidHandle(i.handle)) {
            fail(text("%s (instance %zu) outlives its bank %s", events()[size_t(i.event)].path, n,
                bankNames()[size_t(i.owners.back().first)].c_str()));
            return;
        }
        i.ended = true;
    }
}

bool Game::updateFailed(ZEVO_RESULT result) const
{
    if (!mOptions.checkUpdates || result == ZEVO_OK)
        return false;
    // A damaged bank's event may be refused its instance by the update that carries out the create; an internal
    // error is a broken invariant all the same.
    return !mDamagedModels || result == ZEVO_ERR_INTERNAL;
}

// The calls made since the last update were carried out by the one just returned (a synchronous update or a
// flush), or handed to the runtime's thread (a threaded update): an instance's time counts from here, not from
// the game's call, which may lie seconds of mixing earlier when a frame makes many calls on a slow machine. A
// start handed to the runtime's thread counts from the first update that finds it carried out: a slow thread
// may carry it out seconds of mixing after it was handed over. One that waited for its sample data counts from
// where it began to play: a slow loader thread may take seconds to load it.
void Game::carriedOut()
{
    const unsigned long long now = clock();
    const double wallNow = wall();
    for (Instance& i : mInstances) {
        const int begun = i.callbacks->startsBegun.load(std::memory_order_acquire);
        // Each of the game's starts begins once: a runtime that starts the instance over by itself does not
        // give it more time.
        const bool began = begun != i.startsBegunSeen && begun <= i.starts && i.started && !i.stopped;
        i.startsBegunSeen = begun;
        if ((i.pending && i.callbacks->startsCarriedOut.load(std::memory_order_acquire) >= i.starts)
            || (began && !i.pending)) {
            i.refClock = now;
            i.refWall = wallNow;
            i.pending = false;
            i.lateSince = -1;
        }
    }
}

Game*& Game::peakMaker()
{
    thread_local Game* game = nullptr;
    return game;
}

ZEVO_RESULT Game::peakCreate(ZEVO_DSP_STATE* state)
{
    state->plugindata = peakMaker();
    return ZEVO_OK;
}

ZEVO_RESULT Game::peakRead(ZEVO_DSP_STATE* state, float* in, float* out, unsigned int length, int inChannels,
    int* outChannels)
{
    const size_t count = size_t(length) * size_t(inChannels > 0 ? inChannels : 0);
    std::memcpy(out, in, sizeof(float) * count);
    *outChannels = inChannels;
    void* data = state->plugindata;
    if (!data)
        return ZEVO_OK;
    float peak = 0.0f;
    for (size_t i = 0; i < count; i++)
        peak = std::max(peak, std::fabs(in[i]));
    std::atomic<float>& shared = static_cast<Game*>(data)->mPeak;
    float was = shared.load(std::memory_order_relaxed);
    while (peak > was && !shared.compare_exchange_weak(was, peak, std::memory_order_relaxed)) {
    }
    return ZEVO_OK;
}

// The game has the master bus muted or at volume 0 (as the runtime reports what the game set).
bool Game::masterSilenced() const
{
    Bus* bus = nullptr;
    bool mute = false;
    float volume = 1.0f;
    return mPeakUnit && mSystem->getBus(Buses[0], &bus) == ZEVO_OK && bus->getMute(&mute) == ZEVO_OK
        && bus->getVolume(&volume) == ZEVO_OK && (mute || volume == 0.0f);
}

// In the block just mixed, nothing reached the engine's master group but through the master bus: the group has
// no voices of its own and no unit the game added, and each child group but the master bus's gave nothing.
bool Game::onlyMasterBusHeard() const
{
    Bus* bus = nullptr;
    Zevo::ChannelGroup* busGroup = nullptr;
    if (mSystem->getBus(Buses[0], &bus) == ZEVO_OK)
        bus->getChannelGroup(&busGroup);
    int channels = -1, groups = -1, units = -1;
    if (mMaster->getNumChannels(&channels) != ZEVO_OK || channels != 0 || mMaster->getNumDSPs(&units) != ZEVO_OK
        || units != mMasterUnits || mMaster->getNumGroups(&groups) != ZEVO_OK)
        return false;
    for (int i = 0; i < groups; i++) {
        Zevo::ChannelGroup* group = nullptr;
        Zevo::DSP* head = nullptr;
        bool idle = false;
        if (mMaster->getGroup(i, &group) != ZEVO_OK || !group)
            return false;
        if (group == busGroup)
            continue;
        if (group->getDSP(Zevo::ZEVO_CHANNELCONTROL_DSP_HEAD, &head) != ZEVO_OK || head->getIdle(&idle) != ZEVO_OK
            || !idle)
            return false;
    }
    return true;
}

// Every instance the runtime holds is one of the game's that the game set at volume 0 (and that no callback set
// since), or there is none.
bool Game::instancesSilenced() const
{
    if (mDamagedModels)
        return false;
    std::map<const EventInstance*, const Instance*> silent;
    for (const Instance& i : mInstances)
        if (!i.ended && i.volume == 0.0f && !i.callbacks->volumeSet.load(std::memory_order_acquire))
            silent[i.handle] = &i;
    // The game's own first: an event its path no longer finds (the strings bank gone) lists none of them.
    for (const Instance& i : mInstances)
        if (!i.ended && !silent.count(i.handle))
            return false;
    std::vector<EventInstance*> list;
    for (size_t e = 0; e < events().size(); e++) {
        EventDescription* d = description(int(e));
        int count = 0;
        // One that its bank holds but that cannot be found may have instances no list shows.
        if (!d && mBanks[size_t(events()[e].bank)].handle)
            return false;
        if (!d || d->getInstanceCount(&count) != ZEVO_OK || count <= 0)
            continue;
        list.assign(size_t(count), nullptr);
        if (d->getInstanceList(list.data(), count, &count) != ZEVO_OK)
            return false;
        for (int n = 0; n < count; n++)
            if (!silent.count(list[size_t(n)]))
                return false;
    }
    return true;
}

bool Game::checkSilence()
{
    if (!mPeakUnit)
        return ok();
    // The update mixed one block after carrying out the calls made before it: when the master bus was silenced
    // before it and still is, so is the block; so it is too when the bus was silenced with the calls, from a
    // silent block (a call that silences what sounds ramps it down in the update it reaches).
    const float peak = mPeak.exchange(0.0f, std::memory_order_relaxed);
    const bool silenced = masterSilenced();
    const float previous = mLastPeak;
    const bool was = mSilenced || mLastPeak <= 1e-5f;
    mSilenced = silenced;
    mLastPeak = peak;
    if (was && silenced && peak > 1e-5f && onlyMasterBusHeard())
        return fail(text("the output peaks at %g in update %d, the master bus muted or at volume 0 since the update "
                         "before or since a silent one",
            double(peak), mUpdates));
    // From a silent block, instances that are all at volume 0 (those started with it among them) keep it so.
    if (!silenced && previous <= 1e-5f && peak > 1e-5f && instancesSilenced() && onlyMasterBusHeard())
        return fail(text("the output peaks at %g in update %d after a silent one, every instance at volume 0",
            double(peak), mUpdates));
    return ok();
}

// An update asked for from inside an event callback (a step the callback calls): refused, nothing else.
bool Game::refusedInCallback(ZEVO_RESULT result, const char* what)
{
    if (result != ZEVO_ERR_INVALID_THREAD)
        fail(text("%s from an event callback gave %d, not %d", what, int(result), int(ZEVO_ERR_INVALID_THREAD)));
    return ok();
}

bool Game::update()
{
    if (!ok())
        return false;
    if (mSurface && surfaceInCallback(*mSurface))
        return refusedInCallback(mSystem->update(), "System::update");
    const ZEVO_RESULT result = mSystem->update();
    carriedOut();
    checkSilence();
    mUpdates++;
    if (mSurface)
        surfaceFrame(*mSurface);
    trace("update %d", mUpdates);
    if (gProgress)
        gProgress[0] = mUpdates;
    if (updateFailed(result))
        return fail(text("the update returned %d", int(result)));
    // A game's frame; the runtime's own thread or the real-time mixer need time to run between them.
    if (!mOptions.synchronous || mOptions.mixerThread)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // A threaded runtime may be half way through an update: banks are checked after a flush only.
    if (mOptions.synchronous) {
        reconcileBanks();
        checkBanks();
    } else if (mSurface) {
        surfaceAfterUpdate(*mSurface);
    }
    return check();
}

bool Game::flush()
{
    trace("flush");
    if (!ok())
        return false;
    if (mSurface && surfaceInCallback(*mSurface))
        return refusedInCallback(mSystem->flushCommands(), "System::flushCommands");
    const ZEVO_RESULT result = mSystem->flushCommands();
    carriedOut();
    checkSilence();
    mUpdates++;
    if (mSurface)
        surfaceFrame(*mSurface);
    if (gProgress)
        gProgress[0] = mUpdates;
    if (updateFailed(result))
        return fail(text("flushCommands returned %d", int(result)));
    reconcileBanks();
    checkBanks();
    return check();
}

std::vector<int> Game::live() const
{
    std::vector<int> list;
    for (size_t n = 0; n < mInstances.size(); n++)
        if (!mInstances[n].ended)
            list.push_back(int(n));
    return list;
}

bool Game::drain(double seconds)
{
    const double end = wall() + seconds;
    while (ok()) {
        // Released instances that are due to end: not those that play until a stop, nor paused ones.
        bool waiting = false;
        for (const Instance& i : mInstances)
            waiting = waiting || (!i.ended && i.released && i.seconds >= 0 && !i.paused && !anyBusPaused());
        if (!waiting || !mPendingUnloads.empty()) {
            if (!flush())
                break;
            if (mPendingUnloads.empty() && !waiting)
                break;
        }
        if (wall() > end) {
            if (waiting)
                return fail(text("released instances still play %.0f s into the end of the game", seconds));
            return fail(text("a bank unload is not carried out %.0f s into the end of the game", seconds));
        }
        update();
    }
    return ok();
}

bool Game::endPass()
{
    if (mSurface)
        surfaceEndPass(*mSurface);
    for (int k = 0; k < mOptions.unitsKeptPerPass && ok(); k++) {
        Zevo::DSP* unit = nullptr;
        if (mEngine->createDSPByType(Zevo::ZEVO_DSP_TYPE_OSCILLATOR, &unit) != ZEVO_OK)
            return fail("cannot create a unit to keep");
        mKeptUnits.push_back(unit);
    }
    if (ok()) {
        for (size_t b = 0; b < mBusPaused.size(); b++)
            if (mBusPaused[b])
                busPaused(int(b), false);
        for (size_t n = 0; n < mInstances.size(); n++) {
            Instance& i = mInstances[n];
            if (i.ended)
                continue;
            // Left alone once released when the game avoids that: the bank unloads end it.
            if (i.released && (mOptions.avoid & AvoidCallsAfterRelease))
                continue;
            if (i.paused)
                setPaused(int(n), false);
            stop(int(n), ZEVO_SARNEL_STOP_IMMEDIATE);
            release(int(n));
        }
        unloadAll();
        drain(WallSlackSeconds * 4 + 10);
    }
    return ok();
}

void Game::markPool()
{
    trace("mark pool");
    if (ok() && flush())
        mBaseline = settledPool(-1, SettleSeconds, WallSlackSeconds * 4);
    checkBusesGone();
}

// With every bank unloaded, no group of the runtime's is left below the engine's master group once the buses'
// tails have rung out: a bus goes with the bank that holds it, whatever the game did to it (a lock among them).
bool Game::checkBusesGone()
{
    if (!ok() || !mPendingUnloads.empty()
        || std::any_of(mBanks.begin(), mBanks.end(), [](const BankState& b) { return b.handle != nullptr; }))
        return ok();
    const double end = wall() + WallSlackSeconds * 4;
    const unsigned long long from = clock();
    int groups = 0;
    while (mMaster->getNumGroups(&groups) == ZEVO_OK && groups > 0) {
        // Longer than any tail of the example, in mixing; a mixer thread that falls behind is bound by wall time.
        if (double(clock() - std::min(clock(), from)) / mRate > SettleSeconds * 2 || wall() > end || !update())
            break;
    }
    if (!ok() || groups <= 0)
        return ok();
    // A group the game made stays until the game releases it: a callback the unloads delivered may have made one.
    std::string names;
    int left = 0;
    for (int n = 0; n < groups; n++) {
        Zevo::ChannelGroup* group = nullptr;
        char name[64] = "";
        if (mMaster->getGroup(n, &group) != ZEVO_OK || !group || (mSurface && surfaceOwnsGroup(*mSurface, group)))
            continue;
        group->getName(name, sizeof name);
        names += std::string(names.empty() ? "" : ", ") + "\"" + name + "\"";
        left++;
    }
    if (left == 0)
        return ok();
    return fail(text("with every bank unloaded %d groups of the runtime's are left below the master group after "
                     "%.1f s of mixing: %s",
        left, double(clock() - std::min(clock(), from)) / mRate, names.c_str()));
}

int Game::poolGrowth()
{
    endPass();
    if (!ok() || !mOptions.checkMemory || mBaseline < 0)
        return 0;
    flush();
    // A real-time mixer's thread keeps a few small blocks of its own that come and go with its timing (from tens
    // of bytes to 2 KB seen over a game of the master bank alone): a level's leak is far larger.
    // After a pass that grew the pool, a pass may still widen a decode buffer or two for a format that its
    // voices had not decoded before (half a kilobyte each): a leaked bus or event takes tens of kilobytes.
    const int allowance = (mOptions.mixerThread ? RealTimeMixerAllowance : 0) + (mGrownBefore > 0 ? PeakAllowance : 0);
    const int current = settledPool(mBaseline + allowance, SettleSeconds, WallSlackSeconds * 4);
    checkBusesGone();
    return current > mBaseline + allowance ? current - mBaseline : 0;
}

void Game::markGrownPool(int growth)
{
    mGrownBefore = growth;
    markPool();
}

bool Game::finish()
{
    if (!mSystem || mReleased)
        return ok();
    if (const int growth = poolGrowth(); growth > 0) {
        fail(text("with every bank unloaded the pool holds %+d bytes more than when it was marked", growth)
            + (mGrownBefore > 0 ? text(", after %+d on the pass before", mGrownBefore) : std::string()));
    }
    if (mSurface)
        surfaceEndPass(*mSurface);
    for (Zevo::DSP* unit : mKeptUnits)
        unit->release();
    mKeptUnits.clear();
    if (mPeakUnit) {
        mMaster->removeDSP(mPeakUnit);
        mPeakUnit->release();
        mPeakUnit = nullptr;
    }
    const ZEVO_RESULT result = mSystem->release();
    mReleased = true;
    if (result != ZEVO_OK)
        return fail(text("System::release returned %d", int(result)));
    // Every instance that was created has been destroyed, once.
    for (size_t n = 0; n < mInstances.size() && ok(); n++) {
        if (const std::string fault = callbackFault(n, true); !fault.empty())
            fail(fault);
    }
    if (mSurface)
        surfaceAfterRelease(*mSurface);
    return ok();
}

Options pickOptions(Chooser& chooser)
{
    static const int Channels[] = { 32, 64, 128, 256, 1024 };
    Options o;
    const int modes = chooser.pick(8);
    o.loaderThreads = (modes & 1) != 0;
    o.synchronous = (modes & 2) != 0;
    o.mixerThread = (modes & 4) != 0;
    o.channels = Channels[chooser.pick(5)];
    o.secondThread = chooser.pick(4) == 0;
    return o;
}

namespace {

// One step of the game, picked by weight.
void step(Game& g, Chooser& c)
{
    const int eventCount = int(g.events().size());
    const int banks = int(bankNames().size());
    const unsigned avoid = g.options().avoid;
    std::vector<int> live = g.live();
    if (avoid & AvoidCallsAfterRelease)
        live.erase(std::remove_if(live.begin(), live.end(), [&](int i) { return g.released(i); }), live.end());
    auto someInstance = [&]() { return live.empty() ? -1 : live[size_t(c.pick(int(live.size())))]; };
    static const float Values[] = { 0.0f, 0.25f, 0.5f, 1.0f, 2.0f };
    // A step of the whole public surface now and then (games without it keep their picks as they were).
    if (g.options().surface && c.pick(4) == 0) {
        g.surfaceStep(c);
        return;
    }
    const int kind = c.pick(100);
    if (kind < 14) {
        const int i = g.create(c.pick(eventCount));
        // Half the instances of a game over the whole surface take a callback that calls into the runtime.
        if (i >= 0 && g.options().surface && c.pick(2) == 0)
            g.setCallback(i, c);
        if (i >= 0 && c.pick(4) != 0)
            g.start(i);
    } else if (kind < 20) {
        if (int i = someInstance(); i >= 0)
            g.start(i);
    } else if (kind < 27) {
        if (int i = someInstance(); i >= 0)
            g.stop(i, c.pick(2) ? ZEVO_SARNEL_STOP_IMMEDIATE : ZEVO_SARNEL_STOP_ALLOWFADEOUT);
    } else if (kind < 36) {
        if (int i = someInstance(); i >= 0)
            g.release(i);
    } else if (kind < 40) {
        if (int i = someInstance(); i >= 0 && !(avoid & AvoidPause))
            g.setPaused(i, c.pick(2) != 0);
    } else if (kind < 43) {
        if (int i = someInstance(); i >= 0)
            g.setParameter(i, Values[c.pick(4)]);
    } else if (kind < 45) {
        if (int i = someInstance(); i >= 0)
            g.set3D(i, float(c.pick(41) - 20), float(c.pick(41) - 20));
    } else if (kind < 47) {
        if (int i = someInstance(); i >= 0)
            c.pick(2) ? g.setVolume(i, Values[c.pick(5)]) : g.setPitch(i, 0.5f + 0.5f * float(c.pick(4)));
    } else if (kind < 50) {
        if (int i = someInstance(); i >= 0)
            g.cue(i);
    } else if (kind < 52) {
        const int bus = c.pick(BusCount);
        switch (c.pick(4)) {
        case 0:
            if (!(avoid & AvoidPause))
                g.busPaused(bus, true);
            break;
        case 1: g.busPaused(bus, false); break;
        case 2: g.busStopAll(bus, c.pick(2)); break;
        default: g.busVolume(bus, Values[c.pick(5)], c.pick(4) == 0); break;
        }
    } else if (kind < 53) {
        g.vcaVolume(Values[c.pick(5)]);
    } else if (kind < 58) {
        g.loadBank(c.pick(banks), c.pick(3));
    } else if (kind < 62) {
        const int bank = c.pick(banks);
        if (bank >= 2 || !(avoid & AvoidMasterUnload))
            g.unloadBank(bank);
    } else if (kind < 65) {
        c.pick(2) ? g.sampleData(c.pick(eventCount), c.pick(2) != 0) : g.bankSampleData(c.pick(banks), c.pick(2) != 0);
    } else if (kind < 66) {
        const int event = c.pick(eventCount);
        if (!(avoid & AvoidCallsAfterRelease))
            g.releaseAll(event);
    } else if (kind < 86) {
        for (int n = c.pick(8) + 1; n > 0 && g.ok(); n--)
            g.update();
    } else if (kind < 89) {
        g.flush();
    } else if (kind < 91) {
        // A crowd of one event in one frame, fired and forgotten.
        static const int Counts[] = { 10, 50, 100, 300, 1000 };
        const int event = c.pick(eventCount);
        const int count = Counts[c.pick(5)];
        for (int n = (avoid & AvoidCrowds) ? 0 : count; n > 0; n--) {
            const int i = g.create(event);
            if (i < 0)
                break;
            g.start(i);
            g.release(i);
        }
    } else if (kind < 92) {
        // A damaged bank: mostly its model records (what damage to a file does to ids, flags and types), now and
        // then one word anywhere.
        if (c.pick(4) == 0) {
            static const uint32_t Words[] = { 0u, 1u, 2u, 0x00010000u, 0x02000000u, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x100u };
            const int bank = c.pick(banks);
            const size_t offset = size_t(c.pick(65536));
            const uint32_t word = Words[c.pick(8)];
            if (!(avoid & AvoidDamagedBanks))
                g.loadDamagedBank(bank, offset, word);
        } else if (!(avoid & AvoidDamagedBanks)) {
            g.loadDamagedModels(c);
        }
    } else if (kind < 94) {
        if (int i = someInstance(); i >= 0)
            g.setTimelinePosition(i, c.pick(4) * 250);
    } else if (kind < 95) {
        g.listener(float(c.pick(21) - 10));
    } else {
        // A level: its banks in, then some of them out again.
        if (c.pick(2))
            g.loadAll();
        else
            g.unloadBank(2 + c.pick(banks - 2));
    }
}

} // namespace

namespace {

// Keeps the picks of another chooser, to play the same game again.
class RecordingChooser : public Chooser
{
public:
    explicit RecordingChooser(Chooser& source) : mSource(source) {}
    int pick(int n) override
    {
        mPicks.push_back(mSource.pick(n));
        return mPicks.back();
    }
    bool exhausted() const override { return mSource.exhausted(); }
    void stepTaken() override { mSource.stepTaken(); }
    const std::vector<int>& picks() const { return mPicks; }

private:
    Chooser& mSource;
    std::vector<int> mPicks;
};

class ReplayChooser : public Chooser
{
public:
    explicit ReplayChooser(const std::vector<int>& picks) : mPicks(picks) {}
    int pick(int n) override { return mNext < mPicks.size() ? mPicks[mNext++] % n : 0; }
    bool exhausted() const override { return mNext >= mPicks.size(); }

private:
    const std::vector<int>& mPicks;
    size_t mNext = 0;
};

void pass(Game& g, Chooser& chooser, int maxSteps, Outcome& out)
{
    if (g.options().secondThread)
        g.startSecondThread(uint32_t(chooser.pick(1 << 16)));
    // Most games start with their master bank.
    if (g.ok() && chooser.pick(8) != 0) {
        g.loadBank(0, 0);
        g.loadBank(1, 0);
    }
    for (int steps = 0; g.ok() && !chooser.exhausted() && steps < maxSteps; steps++) {
        trace("step %d", steps);
        step(g, chooser);
        out.steps++;
        if (gProgress)
            gProgress[1] = out.steps;
        chooser.stepTaken();
    }
    if (g.ok())
        g.update();
}

} // namespace

// The engine keeps the blocks its pools grew by (mix buffers, fade points, connections) until it closes, so a
// game cannot give back what its busiest moment took; nor do the runtime's lists (its repositories, the started
// instances), which keep the room the most instances alive at once took. A game played a second time reaches
// much the same peaks, but not always the same: even where nothing but its steps decides what plays when (no
// loader threads, a synchronous update, a mix per update), the runtime's own random draws (scatterers, random
// playlists and modulators) go on from the pass before, so a later pass may keep more instances alive at once
// than any before it.
Outcome play(const std::string& folder, const Options& options, Chooser& chooser, int maxSteps)
{
    Outcome out;
    Game g(folder, options);
    RecordingChooser recorded(chooser);
    pass(g, recorded, maxSteps, out);
    if (options.checkMemory && g.ok()) {
        g.endPass();
        g.markPool();
        trace("second pass");
        ReplayChooser again(recorded.picks());
        pass(g, again, maxSteps, out);
        // A pass starts from the pools the pass before left (which decode units come free first, which block of
        // connections a new one lands in), so it may decode and connect a little differently and reach a peak
        // the pass before did not; the pools keep what a peak took (a block of connections held by a few, a
        // wider decode buffer). A leak takes more on every pass. Where threads or the runtime's draws decide
        // what plays when, the same picks make a different game each pass, which may reach a peak of its own
        // once more (seen: a third pass of a synchronous game keeping more instances alive at once than
        // the second did, its lists grown by 35 KB and nothing else left over), and on a slow
        // machine (or under a sanitizer) two passes in a row may each still find a new one: the mixer's job
        // list grows by a step of 1,024 units (16 KB) whenever more units than ever play at once, a repository
        // or a list of released instances doubles. Each such peak is rarer than the last, where a leak takes
        // as much on every pass: a fault once the pool grew on four passes in a row, in every mode.
        const int extra = 3;
        for (int more = 0; more < extra && g.ok(); more++) {
            const int growth = g.poolGrowth();
            if (growth <= 0 || !g.ok())
                break;
            g.markGrownPool(growth);
            trace("pass %d", 3 + more);
            ReplayChooser next(recorded.picks());
            pass(g, next, maxSteps, out);
        }
    }
    out.reached = g.reached();
    g.finish();
    out.failure = g.failure();
    out.updates = g.updates();
    return out;
}

Outcome pauseMenu(const std::string& folder, const Options& options, int rounds)
{
    Outcome out;
    Game g(folder, options);
    g.loadAll();
    for (int pass = 0; pass < 2 && g.ok(); pass++) {
        for (int e = 0; e < int(g.events().size()) && g.ok(); e++) {
            const int i = g.create(e);
            if (i < 0) {
                out.failure = "cannot create an instance of " + std::string(g.events()[size_t(e)].path);
                return out;
            }
            g.start(i);
        }
        g.update();
    }
    for (int round = 0; round < rounds && g.ok(); round++) {
        const std::vector<int> live = g.live();
        for (int i : live)
            g.setPaused(i, true);
        g.update();
        for (int i : live)
            g.setPaused(i, false);
        g.update();
    }
    g.finish();
    out.failure = g.failure();
    out.updates = g.updates();
    return out;
}

namespace {

ChildChecks gChildChecks {};

} // namespace

void setChildChecks(ChildChecks checks)
{
    gChildChecks = checks;
}

namespace {

// A game started in a child process, its report read from a pipe, its counts from shared memory.
struct Child
{
    pid_t pid = -1;
    int pipe = -1;
    volatile int* progress = nullptr;
    std::string message;
    std::chrono::steady_clock::time_point end;
    bool open = false;
    Outcome out;
};

// Starts `body` in a child; false (and the failure in `c.out`) when it cannot.
bool startChild(Child& c, double seconds, Outcome (*body)(void*), void* context)
{
    int pipes[2];
    if (pipe(pipes) != 0) {
        c.out.failure = "no pipe";
        return false;
    }
    void* shared = mmap(nullptr, 2 * sizeof(int), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        close(pipes[0]);
        close(pipes[1]);
        c.out.failure = "no shared memory";
        return false;
    }
    c.progress = static_cast<volatile int*>(shared);
    c.progress[0] = c.progress[1] = 0;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        close(pipes[0]);
        close(pipes[1]);
        munmap(shared, 2 * sizeof(int));
        c.progress = nullptr;
        c.out.failure = "no child process";
        return false;
    }
    if (child == 0) {
        close(pipes[0]);
        gProgress = c.progress;
        if (gChildChecks.begin)
            gChildChecks.begin();
        Outcome result = body(context);
        const std::string checks = gChildChecks.end ? gChildChecks.end() : std::string();
        if (!checks.empty())
            result.failure += (result.failure.empty() ? "" : "\n") + checks;
        std::string reached;
        for (const std::string& entry : result.reached)
            reached += entry + " ";
        const std::string message = text("%d %d\n", result.updates, result.steps) + reached + "\n" + result.failure;
        ssize_t written = write(pipes[1], message.data(), message.size());
        (void)written;
        close(pipes[1]);
        std::fflush(nullptr);
        _exit(0);
    }
    close(pipes[1]);
    c.pid = child;
    c.pipe = pipes[0];
    c.open = true;
    c.end = std::chrono::steady_clock::now()
        + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    return true;
}

// Ends a started child (killed when `timedOut`) and makes its outcome.
void finishChild(Child& c, double seconds, bool timedOut)
{
    close(c.pipe);
    c.open = false;
    if (timedOut)
        kill(c.pid, SIGKILL);
    int status = 0;
    waitpid(c.pid, &status, 0);
    Outcome& out = c.out;
    out.updates = c.progress[0];
    out.steps = c.progress[1];
    munmap(const_cast<int*>(c.progress), 2 * sizeof(int));
    const std::string& message = c.message;
    if (timedOut) {
        out.failure = text("after %d updates: the game did not end within %.0f s", out.updates, seconds);
        return;
    }
    if (WIFSIGNALED(status)) {
        out.failure = text("after %d updates: the game crashed (signal %d)", out.updates, WTERMSIG(status));
        return;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || message.empty()) {
        out.failure = text("after %d updates: the game ended with status %d", out.updates,
            WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        return;
    }
    // The counts, the entries reached (separated by spaces), the failure.
    const size_t line = message.find('\n');
    const size_t second = line == std::string::npos ? line : message.find('\n', line + 1);
    std::sscanf(message.c_str(), "%d %d", &out.updates, &out.steps);
    if (second == std::string::npos) {
        out.failure = "the game's report is cut short";
        return;
    }
    for (size_t at = line + 1; at < second;) {
        const size_t end = message.find(' ', at);
        if (end == std::string::npos || end > second)
            break;
        out.reached.insert(message.substr(at, end - at));
        at = end + 1;
    }
    out.failure = message.substr(second + 1);
}

} // namespace

Outcome isolated(double seconds, Outcome (*body)(void*), void* context)
{
    return isolatedAll(seconds, { { body, context } }, 1).front();
}

std::vector<Outcome> isolatedAll(double seconds, const std::vector<IsolatedGame>& games, int atOnce)
{
    std::vector<Child> children(games.size());
    // In the test's own process, one after another, for a debugger.
    if (std::getenv("ZEVO_TRAFFIC_IN_PROCESS")) {
        std::vector<Outcome> outcomes;
        for (const IsolatedGame& game : games)
            outcomes.push_back(game.body(game.context));
        return outcomes;
    }
    size_t next = 0;
    int running = 0;
    for (;;) {
        while (running < std::max(1, atOnce) && next < games.size()) {
            Child& c = children[next];
            if (startChild(c, seconds, games[next].body, games[next].context))
                running++;
            next++;
        }
        if (running == 0)
            break;
        // Reads whatever a running child wrote; a child whose pipe closed, or whose time is up, is ended.
        std::vector<pollfd> polled;
        std::vector<Child*> of;
        auto soonest = std::chrono::steady_clock::time_point::max();
        for (Child& c : children)
            if (c.open) {
                polled.push_back({ c.pipe, POLLIN, 0 });
                of.push_back(&c);
                soonest = std::min(soonest, c.end);
            }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(soonest - std::chrono::steady_clock::now());
        const int wait = int(std::max<long long>(0, std::min<long long>(left.count(), 1000)));
        poll(polled.data(), nfds_t(polled.size()), wait);
        const auto now = std::chrono::steady_clock::now();
        for (size_t i = 0; i < polled.size(); i++) {
            Child& c = *of[i];
            if (polled[i].revents) {
                char buffer[1024];
                const ssize_t got = read(c.pipe, buffer, sizeof buffer);
                if (got > 0) {
                    c.message.append(buffer, size_t(got));
                    continue;
                }
                finishChild(c, seconds, false);
                running--;
            } else if (now >= c.end) {
                finishChild(c, seconds, true);
                running--;
            }
        }
    }
    std::vector<Outcome> outcomes;
    for (Child& c : children)
        outcomes.push_back(c.out);
    return outcomes;
}

} // namespace traffic
