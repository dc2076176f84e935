// The game's steps over the whole public surface (traffic_game.h): a table with a step for each entry that
// zevo_sarnel.h and zevo.h declare, each calling its entry with values a game passes and, picked from a table of
// its own, values a game gets wrong (the entry's documented error, never a crash). The engine entries are called
// on the channel groups the runtime hands out (an instance's, a bus's, the master group) and on the game's own
// sounds, channels and groups; what would change how long the runtime's sounds play is set back at once. Event
// callbacks call into the runtime from inside (updates and flushes, which they are refused, bank unloads, starts,
// stops, releases and seeks of their own instance, stops and starts of others, parameters) and make and release
// programmer sounds; banks load through file callbacks whose reads come short, slow or fail; a second game
// thread calls entries while the first plays. $ZEVO_SURFACE_ALL set: a step's result that is not the one
// expected is written to the standard error instead of ending the game, to see them all at once;
// $ZEVO_SURFACE_REQUESTS=mask keeps the callbacks to the requests whose bits it sets (bit n: the n-th of
// Request), to find the one that breaks a game.
#include "traffic_game.h"
#include "tone_file.h"

#include "zevo.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace traffic {

namespace {

using namespace Zevo::Sarnel;
using Zevo::Channel;
using Zevo::ChannelControl;
using Zevo::ChannelGroup;
using Zevo::Sound;

// Where a step names the error it wants, NaN and the infinity below go with
// ZEVO_ERR_INVALID_FLOAT, while a finite value outside the range goes with ZEVO_ERR_INVALID_PARAM.
// Keep the two kinds apart in new steps, since bad() compares the exact code.
const float NaN = std::numeric_limits<float>::quiet_NaN();
const float Inf = std::numeric_limits<float>::infinity();
// Both threads index this list: the game's through bus(), the second one with its own random
// numbers modulo SurfaceBusCount. Adding or reordering a path changes which bus a given seed
// reaches, so a recorded game then plays differently.
const char* const SurfaceBuses[] = { "bus:/", "bus:/SFX", "bus:/Music", "bus:/Ambience", "bus:/Dialogue", "bus:/Reverb" };
const int SurfaceBusCount = int(sizeof(SurfaceBuses) / sizeof(SurfaceBuses[0]));
// Bounds the mirrored bank handles and the aligned copies made in the constructor. The callback
// indexes shared.banks with its event's bank number and loadPoint indexes mPoint with the bank it
// picked, so bank numbers in use must stay below this.
const int MaxBanks = 8;

using ZevoTest::toneFile;

// How a bank's file callbacks read.
enum class Reads { Whole, Short, Slow, Failing };

// One bank read through the file callbacks: the bytes and how they come.
struct CustomFile
{
    // Borrowed from the game's mBankBytes, not copied: those bytes have to stay in place while the
    // runtime can still read the bank through the callbacks.
    const std::vector<char>* bytes = nullptr;
    Reads reads = Reads::Whole;
    // Used by the Failing reads only: a read that would pass this byte position is refused.
    // loadCustom puts it at a third of the file, so that the first part of the bank can still be
    // read.
    size_t failAt = 0;
    std::atomic<int>* open = nullptr; // files open now, over every load
};

// One of these exists for each open, made in customOpen and freed in customClose. The position
// lives here and not in CustomFile, so two handles open on the same bank each read from their own
// place.
struct OpenFile
{
    CustomFile* file;
    size_t at = 0;
};

// Hands the runtime an OpenFile as its opaque handle. The name is ignored, because the user data
// alone says which bank is meant; that is why one set of callbacks serves every CustomFile.
ZEVO_RESULT customOpen(const char*, unsigned int* size, void** handle, void* userdata)
{
    // The user data is the address of a CustomFile pointer, as loadCustom passes it with the
    // length of a pointer, so it takes one dereference more than a plain CustomFile* would.
    auto* file = *static_cast<CustomFile**>(userdata);
    if (!size || !handle)
        return ZEVO_ERR_INVALID_PARAM;
    *size = unsigned(file->bytes->size());
    *handle = new OpenFile { file };
    // Counted up here and down in customClose. afterRelease expects zero once the system is gone,
    // so an open that is counted must be matched by exactly one close.
    ++*file->open;
    return ZEVO_OK;
}

ZEVO_RESULT customClose(void* handle, void*)
{
    auto* open = static_cast<OpenFile*>(handle);
    // The counter is reached through the handle's own CustomFile, so it has to be lowered before
    // the handle is deleted on the next line.
    --*open->file->open;
    delete open;
    return ZEVO_OK;
}

// Serves one read in the way the file's Reads value asks for. The number of bytes delivered is set
// to zero first, so that a failing read reports none; the position moves only when bytes were
// copied.
ZEVO_RESULT customRead(void* handle, void* buffer, unsigned int size, unsigned int* read, void*)
{
    auto* open = static_cast<OpenFile*>(handle);
    const CustomFile& file = *open->file;
    *read = 0;
    // The whole request is refused when it would cross failAt, and the position stays. With failAt
    // at 300 and the position at 256, a read of 64 bytes fails (320 > 300) while one of 32 is
    // still served.
    if (file.reads == Reads::Failing && open->at + size > file.failAt)
        return ZEVO_ERR_FILE_BAD;
    if (file.reads == Reads::Slow)
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    // The inner min keeps the subtraction from wrapping below zero when the position is at or past
    // the end. At position 90 of a 100-byte file a request for 64 bytes gives 10.
    size_t count = std::min(size_t(size), file.bytes->size() - std::min(open->at, file.bytes->size()));
    // Delivers about half of what was there to give, but at least one byte, so a caller that loops
    // until it has enough makes progress: 100 bytes become 51, 3 become 2, and 2 stay 2. A single
    // byte is left as it is.
    if (file.reads == Reads::Short && count > 1)
        count = count / 2 + 1;
    // count was cut to the bytes left, so the copy stays inside the bank's bytes even when the
    // request reaches past the end.
    std::memcpy(buffer, file.bytes->data() + open->at, count);
    open->at += count;
    *read = unsigned(count);
    // Fewer bytes than asked for mean the end of the file, except with Short reads: those answer
    // ZEVO_OK with a smaller count, even at the end where the count is zero. The runtime has to go
    // by the count and not by the result.
    return count < size && file.reads != Reads::Short ? ZEVO_ERR_FILE_EOF : ZEVO_OK;
}

ZEVO_RESULT customSeek(void* handle, unsigned int position, void*)
{
    auto* open = static_cast<OpenFile*>(handle);
    // A seek to exactly the end is allowed, and the next read then finds nothing left. Only a
    // position beyond the end is refused, and the old position is kept.
    if (position > open->file->bytes->size())
        return ZEVO_ERR_FILE_BAD;
    open->at = position;
    return ZEVO_OK;
}

// A unit of our own: copies its input.
ZEVO_RESULT copyRead(ZEVO_DSP_STATE*, float* in, float* out, unsigned int length, int inChannels, int* outChannels)
{
    // The buffers hold interleaved floats, so length counts frames: 512 frames of 2 channels are
    // 1,024 floats, or 4,096 bytes. The output channel count has to follow the input's, or the
    // copied data would be read with another layout.
    std::memcpy(out, in, sizeof(float) * length * unsigned(inChannels));
    *outChannels = inChannels;
    return ZEVO_OK;
}

// Describes a unit with one input and one output buffer whose only callback is copyRead. It is
// returned by value, so a caller may change it before use; the name is cut to the size of the
// field. An empty name is a way to get a description that registerPlugin is expected to refuse.
ZEVO_DSP_DESCRIPTION copyUnit(const char* name)
{
    // Zeroes the whole description first: each callback and parameter field not set below stays
    // null or zero.
    ZEVO_DSP_DESCRIPTION d {};
    d.sdkversion = ZEVO_PLUGIN_SDK_VERSION;
    std::snprintf(d.name, sizeof d.name, "%s", name);
    d.version = 1;
    d.numinputbuffers = 1;
    d.numoutputbuffers = 1;
    d.read = copyRead;
    return d;
}

// Does nothing but succeed. The ChannelControl::setCallback step needs a real function to install,
// in turn with null.
ZEVO_RESULT channelCallback(void*, int, int, void*, void*) { return ZEVO_OK; }

} // namespace

// What an event callback asks of the runtime, once, from the first callback of its type.
// Entries (set by setEntriesCallback, not picked): each callback type's first callback calls an entry of the
// surface step table, where the callback runs on the game's thread.
enum class Request { None, Update, UnloadBank, UnloadAll, ReleaseSelf, StopSelf, StartSelf, StopOther,
    // Entries stands behind Count on purpose of the arithmetic: setCallback picks a number below
    // Count, so it can't draw Entries. The order is also the bit order of $ZEVO_SURFACE_REQUESTS,
    // where None is bit 0, Update bit 1 and Seek bit 10, so a mask of 0x400 keeps only Seek.
    // Inserting a value moves the bits after it.
    FireOther, Parameters, Seek, Count, Entries };

/// What callbacks share with the game: read on the thread that delivers them.
struct CallbackShared
{
    // These two handles are written once, in Surface's constructor, before a plan can point at
    // this struct. Callbacks on other threads read them without a lock, so they must not change
    // afterwards.
    System* system = nullptr;
    Zevo::System* engine = nullptr;
    // A copy of the game's bank handles that mirrorBanks refreshes after an update. It is atomic
    // because callbacks may read it on the runtime's update thread. A handle in it can be out of
    // date, which is why the bank unload goes through the tolerant served() check.
    std::atomic<Bank*> banks[MaxBanks] = {};
    // A ring of the sixteen instances whose CREATED callback came last. Nothing takes an instance
    // out when it ends, so a handle read from here may name one that is gone.
    std::atomic<EventInstance*> recent[16] = {};
    std::atomic<unsigned> next { 0 };
    std::vector<char> line; // a programmer sound's file
    // Guards failure and made, which callbacks and the game's thread both use. The counters next
    // to them are atomic and are read without it.
    std::mutex lock;
    std::string failure;
    // Raised when a callback has made a sound and lowered when the matching destroy callback has
    // released it. After the system's release it must be zero, which afterRelease checks.
    std::atomic<int> sounds { 0 }; // programmer sounds made and not yet released
    // tryToFreeHeld looks a playing sound up here to tell a programmer sound, which belongs to the
    // game and may be released, from a bank's sound, which the runtime must keep.
    std::set<Zevo::Sound*> made; // those sounds (under the lock)
    std::atomic<int> unloads { 0 }; // bank unloads the callbacks asked for
    Surface* surface = nullptr;
    // Compared with the current thread inside callbacks. It is taken from the thread that builds
    // the Surface, so the Surface has to be built on the thread that plays the game.
    std::thread::id gameThread; // the thread the game plays on
    /// Callbacks on the game's thread see no voice end but by their own calls: a synchronous update that mixes
    /// on the game's thread.
    bool voicesHoldInCallbacks = false;

    void fail(const std::string& what)
    {
        // May be called from whichever thread delivers the callback, so it only stores the text;
        // collect() later passes it to the game on the game's own thread. The first failure wins
        // and is not cleared.
        std::lock_guard<std::mutex> hold(lock);
        if (failure.empty())
            failure = what;
    }
};

// What one installed callback does. Its fields are filled in before the pointer is published to
// the callback record and are read-only from then on, except for the two atomics, which callbacks
// change. Surface keeps each plan in mPlans, since a late callback may still read it after the
// game is done with the instance.
struct Plan
{
    CallbackShared* shared = nullptr;
    int bank = 0; // of its event
    int event = 0;
    const char* path = nullptr; // of its event, as the game names it
    // One callback type bit. Types that do not match it pass through without asking anything and
    // without using up the single request.
    uint32_t when = 0; // the type whose callback asks
    Request request = Request::None;
    // Turned on by the first matching callback with an atomic exchange, so that two callbacks of
    // the same type, even on two threads, make the request once.
    std::atomic<bool> asked { false };
    /// Request::Entries: the entry (an index into the step table) each callback type's first callback calls,
    /// by the type's bit, and the types that have called theirs.
    size_t entries[32] = {};
    // Added to the callback type for each call's chooser, so the entries called from different
    // types of the same plan draw different picks, and the same ones again in a replay.
    uint32_t seed = 0;
    std::atomic<uint32_t> entered { 0 };
};

/// Calls the step table's entry from inside an event callback of `type` (surfaceFromCallback below).
void surfaceFromCallback(Surface& s, size_t entry, uint32_t type, uint32_t seed);

namespace {

// The voices playing in the instance's group and the groups below it.
void playingVoices(Zevo::ChannelGroup* group, std::vector<Zevo::Channel*>& voices, int depth)
{
    // Collects into voices without clearing it, so that the recursion can add up a whole tree. A
    // group that has gone in the meantime adds nothing, and the depth limit of 32 ends the walk
    // even if the groups do not form a proper tree.
    int count = 0;
    if (!group || depth > 32 || group->getNumChannels(&count) != ZEVO_OK)
        return;
    for (int n = 0; n < count; n++) {
        Zevo::Channel* voice = nullptr;
        bool playing = false;
        // Each call can fail alone, since a voice may end between the count and the look. Such a
        // voice is left out, and so is one that exists but no longer plays.
        if (group->getChannel(n, &voice) == ZEVO_OK && voice && voice->isPlaying(&playing) == ZEVO_OK && playing)
            voices.push_back(voice);
    }
    if (group->getNumGroups(&count) != ZEVO_OK)
        return;
    for (int n = 0; n < count; n++) {
        Zevo::ChannelGroup* child = nullptr;
        if (group->getGroup(n, &child) == ZEVO_OK)
            playingVoices(child, voices, depth + 1);
    }
}

// Starts the walk at the instance's own group. An instance whose group is not there yet gives an
// empty list, which the Seek check reads as no voices to watch.
void playingVoices(EventInstance* instance, std::vector<Zevo::Channel*>& voices)
{
    Zevo::ChannelGroup* group = nullptr;
    if (instance->getChannelGroup(&group) == ZEVO_OK)
        playingVoices(group, voices, 0);
}

// The one callback installed on the game's instances. It records the event first, then does the
// programmer sound work for any plan, and only then looks at the plan's request: Entries calls a
// step of the table, the others ask the runtime once. It answers ZEVO_OK in all cases; what went
// wrong is kept through CallbackShared::fail, because this may be running on the runtime's thread.
ZEVO_RESULT eventCallback(uint32_t type, EventInstance* instance, void* parameters)
{
    void* data = nullptr;
    // The user data is the game's CallbackRecord, and without it there is nowhere to record and no
    // plan to follow. This is why the setUserData step only sets back the value it has just read.
    if (instance->getUserData(&data) != ZEVO_OK || !data)
        return ZEVO_OK;
    CallbackRecord& r = *static_cast<CallbackRecord*>(data);
    // Done before the plan is looked at, so that callbacks are counted for instances that have a
    // record but no plan yet.
    recordCallback(type, r, parameters);
    // Pairs with the release store in setCallback and setEntriesCallback: whoever sees the pointer
    // also sees the plan's fields filled in.
    Plan* plan = r.plan.load(std::memory_order_acquire);
    if (!plan)
        return ZEVO_OK;
    Plan& p = *plan;
    CallbackShared& s = *p.shared;
    // This type is right only for the two programmer sound callbacks. For the other types
    // parameters holds something else or null, so record must not be read outside the two type
    // checks below.
    auto* record = static_cast<ZEVO_SARNEL_PROGRAMMER_SOUND_RECORD*>(parameters);
    // Comes before the request handling and does not depend on it: an event with a programmer
    // instrument needs its sound whatever the plan asks for.
    if (type == ZEVO_SARNEL_EVENT_CALLBACK_CREATE_PROGRAMMER_SOUND && record) {
        ZEVO_CREATESOUNDEXINFO info {};
        info.cbsize = sizeof info;
        info.length = unsigned(s.line.size());
        // Makes a sample straight from the tone file held in shared.line and writes it where the
        // runtime looks for it. If it fails, nothing is counted, so a later destroy callback
        // should find no sound to release.
        if (s.engine->createSound(s.line.data(), ZEVO_OPENMEMORY | ZEVO_CREATESAMPLE, &info, &record->sound)
            == ZEVO_OK) {
            ++s.sounds;
            std::lock_guard<std::mutex> hold(s.lock);
            s.made.insert(record->sound);
        } else
            s.fail("a programmer sound could not be made in its callback");
    }
    if (type == ZEVO_SARNEL_EVENT_CALLBACK_DESTROY_PROGRAMMER_SOUND && record && record->sound) {
        {
            std::lock_guard<std::mutex> hold(s.lock);
            // Taken out of the set while the handle still names this sound. Done after the
            // release, it could remove the entry of another sound if a handle came round again on
            // a different thread.
            s.made.erase(record->sound);
        }
        if (record->sound->release() != ZEVO_OK)
            s.fail("a programmer sound could not be released in its callback");
        --s.sounds;
    }
    if (type == ZEVO_SARNEL_EVENT_CALLBACK_CREATED) {
        // The counter runs on and only its remainder picks the slot: the instance numbered 17 goes
        // to slot 1 and replaces number 1. The wrap of the unsigned counter does no harm, because
        // 16 divides its range.
        const unsigned slot = s.next++ % 16;
        s.recent[slot] = instance;
    }
    if (p.request == Request::Entries) {
        // On the game's thread only (a synchronous update, or the release's own destruction): the steps read and
        // change the game's state.
        if (std::this_thread::get_id() == s.gameThread && !(p.entered.fetch_or(type) & type))
            surfaceFromCallback(*s.surface, p.entries[__builtin_ctz(type) & 31], type, p.seed + type);
        return ZEVO_OK;
    }
    // The order matters: asked is only exchanged when the type matches, or the first callback of
    // some other type would use up the request.
    if (!(type & p.when) || p.asked.exchange(true))
        return ZEVO_OK;
    // For calls that wait on the runtime's update. From inside a callback the update is already
    // running, so ZEVO_ERR_INVALID_THREAD is the one right answer, and even success is a failure
    // here.
    auto refused = [&](ZEVO_RESULT r, const char* what) {
        if (r != ZEVO_ERR_INVALID_THREAD)
            s.fail(std::string(what) + " from an event callback gave " + std::to_string(int(r)) + ", not 35");
    };
    // For calls that a callback may make. The other thread or an earlier request may have removed
    // the object, so a dead handle or an unloaded bank passes as well as ZEVO_OK.
    auto served = [&](ZEVO_RESULT r, const char* what) {
        // The object may have gone meanwhile; nothing else.
        if (r != ZEVO_OK && r != ZEVO_ERR_INVALID_HANDLE && r != ZEVO_ERR_NOT_LOADED)
            s.fail(std::string(what) + " from an event callback gave " + std::to_string(int(r)));
    };
    switch (p.request) {
    case Request::Update:
        refused(s.system->update(), "System::update");
        refused(s.system->flushCommands(), "System::flushCommands");
        refused(s.system->flushSampleLoading(), "System::flushSampleLoading");
        break;
    case Request::UnloadBank:
        // Null while the game has not loaded this bank, in which case the request is spent without
        // a call.
        if (Bank* bank = s.banks[p.bank].load()) {
            // Raised before the unload is asked for. The getBank step compares this count before
            // and after its own call, and would otherwise take a path lost to this unload for a
            // wrong answer.
            ++s.unloads;
            served(bank->unload(), "Bank::unload");
        }
        break;
    case Request::UnloadAll:
        ++s.unloads;
        served(s.system->unloadAll(), "System::unloadAll");
        break;
    // The instance whose callback is running releases itself here, so the runtime has to keep it
    // usable until the callback has returned.
    case Request::ReleaseSelf: served(instance->release(), "EventInstance::release"); break;
    case Request::StopSelf: served(instance->stop(ZEVO_SARNEL_STOP_IMMEDIATE), "EventInstance::stop"); break;
    case Request::StartSelf: served(instance->start(), "EventInstance::start"); break;
    case Request::Seek: {
        // Back to the start, then past a sustain point: both end the instruments the timeline leaves, but only
        // once the runtime is back from the call that delivered the callback. Where the callback runs on the
        // game's thread with the mixer in the update, nothing else ends a voice meanwhile: every voice of the
        // instance that played before the calls still plays after them.
        const bool watched = std::this_thread::get_id() == s.gameThread && s.voicesHoldInCallbacks;
        // Filled before either call, since the comparison further down needs the voices as they
        // were when the callback began. It stays empty when the check does not apply.
        std::vector<Zevo::Channel*> before;
        if (watched)
            playingVoices(instance, before);
        served(instance->setTimelinePosition(0), "EventInstance::setTimelinePosition");
        // An event with no sustain point to leave answers ZEVO_ERR_OBJECT_NOTFOUND, which says
        // nothing about the call itself and is let through.
        const ZEVO_RESULT cue = instance->triggerCue();
        if (cue != ZEVO_ERR_OBJECT_NOTFOUND)
            served(cue, "EventInstance::triggerCue");
        if (watched) {
            std::vector<Zevo::Channel*> after;
            playingVoices(instance, after);
            size_t ended = 0;
            // Counts the voices that were there before and are missing now. With A, B and C before
            // and A, C and D after, one has ended; a new voice such as D does not count.
            for (Zevo::Channel* voice : before)
                ended += std::find(after.begin(), after.end(), voice) == after.end() ? 1 : 0;
            if (ended > 0)
                s.fail(text("a seek and a cue asked for from a %s callback of %s ended %zu of its %zu voices under "
                            "the callback, not after it",
                    callbackName(type).c_str(), p.path, ended, before.size()));
        }
        break;
    }
    case Request::StopOther:
        // next names the slot to be written next, so adding 7 modulo 16 lands on the ninth latest
        // creation: with next at 20 it is slot 11, while the latest sits in slot 3. Until enough
        // instances were created the slot is null and nothing is stopped.
        if (EventInstance* other = s.recent[(s.next.load() + 7) % 16].load())
            served(other->stop(ZEVO_SARNEL_STOP_ALLOWFADEOUT), "EventInstance::stop");
        break;
    case Request::FireOther: {
        // Another instance of its event, fired and forgotten from the callback.
        EventDescription* d = nullptr;
        // The release follows the start at once, so the new instance lives no longer than it plays
        // and the game holds no handle to it.
        EventInstance* other = nullptr;
        if (instance->getDescription(&d) == ZEVO_OK && d->createInstance(&other) == ZEVO_OK) {
            served(other->start(), "EventInstance::start");
            served(other->release(), "EventInstance::release");
        }
        break;
    }
    case Request::Parameters: {
        int count = 0;
        served(instance->getParameterCount(&count), "EventInstance::getParameterCount");
        for (int n = 0; n < count; n++) {
            ParameterInstance* parameter = nullptr;
            if (instance->getParameterByIndex(n, &parameter) == ZEVO_OK) {
                float value = 0;
                served(parameter->getValue(&value), "ParameterInstance::getValue");
                // Sets the value that was just read, so this call alone changes nothing. The call
                // by index below is the one that moves the parameter, to zero.
                served(parameter->setValue(value), "ParameterInstance::setValue");
            }
            served(instance->setParameterValueByIndex(n, 0.0f), "EventInstance::setParameterValueByIndex");
        }
        float volume = 1;
        // Raised before the volume is set. In the other order there would be a moment when the
        // instance's volume had changed and its record did not yet say so.
        r.volumeSet.store(true, std::memory_order_release);
        served(instance->setVolume(volume), "EventInstance::setVolume");
        break;
    }
    default: break;
    }
    return ZEVO_OK;
}

} // namespace

class Surface;

// One row of the table. The call is a plain function pointer, so a step's lambda can capture
// nothing and has to reach its state through the Surface and draw its values from the Chooser. The
// name is a string literal, whose pointer Surface keeps as the current entry.
struct Step
{
    const char* entry;
    void (*call)(Surface& s, Chooser& c);
};

namespace {
// Declared ahead because Surface::fromCallback needs it inside the class; it is defined behind the
// two step lists it joins.
const std::vector<Step>& steps();
}

/// A control the steps call engine entries on: whether the game made it (anything goes) or the runtime did
/// (what changes its timing is set back).
struct Target
{
    // Null when nothing could be picked, for instance when no instance is live. Steps test the
    // Target in an if before they use the arrow, which does not check.
    ChannelControl* control = nullptr;
    // True only for the game's own channels and groups. The setters use it to decide whether the
    // earlier value is put back.
    bool own = false;
    explicit operator bool() const { return control != nullptr; }
    ChannelControl* operator->() const { return control; }
};

// Holds what the steps share: the game's own sounds, channels, groups and units, the callback
// plans, the files behind custom loads and the second thread. Game::surfaceCall sets entry, runs a
// step and then runs the handle checks. A step picks its objects with the methods that take a
// Chooser, calls its entry and passes each result to good, bad or refused, which report under the
// name in entry.
class Surface
{
public:
    explicit Surface(Game& game) : g(game), mTone(toneFile(12000))
    {
        shared.surface = this;
        shared.gameThread = std::this_thread::get_id();
        // Only with both options does a voice's life depend solely on calls made on the game's
        // thread, which is what the Seek check in the callback relies on.
        shared.voicesHoldInCallbacks = g.mOptions.synchronous && !g.mOptions.mixerThread;
        shared.system = g.mSystem;
        shared.engine = g.mEngine;
        shared.line = mTone;
        for (size_t b = 0; b < g.mBankBytes.size() && b < size_t(MaxBanks); b++) {
            // A 32-byte aligned copy for the loads that read the bank in place.
            mAligned.emplace_back(new char[g.mBankBytes[b].size() + 32]);
            char* at = mAligned.back().get();
            // Moves up to the next multiple of 32. An address with remainder 10 moves by 22, and
            // one already aligned moves by 0 thanks to the outer remainder. The move is at most 31
            // bytes, which the 32 extra bytes of the buffer cover.
            at += (32 - uintptr_t(at) % 32) % 32;
            std::memcpy(at, g.mBankBytes[b].data(), g.mBankBytes[b].size());
            // Pushed once per bank in order, so the bank's number is the index here. The pointer
            // leads into the buffer that mAligned owns at the same index.
            mPoint.push_back(at);
        }
    }

    // The thread uses this object's members, so it has to be joined before they go; destroying a
    // std::thread that is still joinable would also end the program.
    ~Surface() { stopThread(); }

    // The step tables: members, so that their steps reach into the game.
    static std::vector<Step> runtimeSteps();
    static std::vector<Step> engineSteps();
    void fail(const std::string& what) { g.fail(what); }
    void setCallbackOn(int instance, Chooser& c) { setCallback(g.mInstances[size_t(instance)], c); }
    void setEntriesCallbackOn(int instance, size_t first, size_t k, uint32_t seed)
    {
        setEntriesCallback(g.mInstances[size_t(instance)], first, k, seed);
    }

    Game& g;
    CallbackShared shared;
    // Names of the entries whose steps got as far as a check or a note(). Game::reached hands it
    // out, so a step that returns early without either does not count as reached.
    std::set<std::string> reached;
    // The entry the reports name. surfaceCall and fromCallback set it before a step runs, and it
    // points at the literal in the step table.
    const char* entry = "";

    // Whether an entry's good values were served: OK, or the object went meanwhile (a channel's voice taken by
    // another), or is not there yet (a bank loading without waiting), or one of `also`.
    bool good(ZEVO_RESULT r, ZEVO_RESULT also) { return good(r, { also }); }
    bool good(ZEVO_RESULT r, std::initializer_list<ZEVO_RESULT> also = {})
    {
        // Noted before the result is judged, so an entry counts as reached even when its answer is
        // wrong.
        note();
        // Returns true only for ZEVO_OK. An accepted error such as ZEVO_ERR_NOT_READY is not
        // reported but gives false, so a step that goes on to use what the call delivered can
        // write if (s.good(...)) and skip the rest.
        if (r == ZEVO_OK || r == ZEVO_ERR_INVALID_HANDLE || r == ZEVO_ERR_CHANNEL_REUSED || r == ZEVO_ERR_NOT_READY
            || (r == ZEVO_ERR_NOT_LOADED && g.mDamagedModels)
            || std::find(also.begin(), also.end(), r) != also.end())
            return r == ZEVO_OK;
        report(std::string(entry) + " gave " + std::to_string(int(r)) + " for good values");
        return false;
    }
    // Bad values give the entry's documented error.
    void bad(ZEVO_RESULT r, ZEVO_RESULT want)
    {
        // Takes one exact error, unlike refused(). Use it where the error for the bad value is
        // fixed, and refused() where several errors would be right.
        note();
        // An object that went meanwhile is refused first.
        if (r != want && r != ZEVO_ERR_INVALID_HANDLE && r != ZEVO_ERR_CHANNEL_REUSED)
            report(std::string(entry) + " gave " + std::to_string(int(r)) + " for bad values, not "
                + std::to_string(int(want)));
    }
    // Bad values the entry refuses, with an error that is no internal one.
    void refused(ZEVO_RESULT r)
    {
        note();
        // Any error will do except the internal one, which would mean that the bad value got past
        // the entry's own checks.
        if (r == ZEVO_OK || r == ZEVO_ERR_INTERNAL)
            report(std::string(entry) + " gave " + std::to_string(int(r)) + " for bad values");
    }
    // A path of another kind, naming an object of that kind: refused, unless damaged models may have given that
    // object's id to one of this kind, which the path's id then rightly finds.
    void refusedUnlessDamaged(ZEVO_RESULT r)
    {
        if (r == ZEVO_OK && g.mDamagedModels)
            note();
        else
            refused(r);
    }
    void report(const std::string& what)
    {
        // With the variable set, the fault goes to the standard error and the game plays on, so
        // the code after a report must be able to continue; this is why the callers drop a bad
        // entry or forget a position after they report it.
        if (std::getenv("ZEVO_SURFACE_ALL")) {
            std::fprintf(stderr, "SURFACE: %s\n", what.c_str());
            return;
        }
        g.fail(what);
    }
    void note()
    {
        if (mThreadCalls)
            return;
        reached.insert(entry);
    }

    // For calls made straight on a handle. Instances that the game knows to have ended, and
    // handles the runtime no longer accepts, are left out. With none left it returns null and
    // draws no pick.
    EventInstance* instance(Chooser& c)
    {
        std::vector<EventInstance*> live;
        for (const Game::Instance& i : g.mInstances)
            if (!i.ended && isValidHandle(i.handle))
                live.push_back(i.handle);
        return live.empty() ? nullptr : live[size_t(c.pick(int(live.size())))];
    }
    // Gives the index into the game's list and not the handle, for steps that go through the
    // game's own methods, so that its record of the instance stays in step with the call.
    int instanceIndex(Chooser& c)
    {
        std::vector<int> live = g.live();
        return live.empty() ? -1 : live[size_t(c.pick(int(live.size())))];
    }
    // A parameter of a live instance whose event has one the game may set.
    ParameterInstance* parameter(Chooser& c)
    {
        // Only events whose table row names a parameter qualify, and the lookup by that name can
        // still fail if the instance ends in between. Callers have to accept null.
        std::vector<int> with;
        for (int i : g.live())
            if (g.events()[size_t(g.eventOf(i))].parameter && isValidHandle(g.mInstances[size_t(i)].handle))
                with.push_back(i);
        if (with.empty())
            return nullptr;
        const int i = with[size_t(c.pick(int(with.size())))];
        ParameterInstance* p = nullptr;
        if (g.mInstances[size_t(i)].handle->getParameter(g.events()[size_t(g.eventOf(i))].parameter, &p) != ZEVO_OK)
            return nullptr;
        return p;
    }
    Bus* bus(Chooser& c)
    {
        Bus* b = nullptr;
        g.mSystem->getBus(SurfaceBuses[c.pick(SurfaceBusCount)], &b);
        return b;
    }
    Bank* bank(Chooser& c)
    {
        std::vector<Bank*> loaded;
        for (const Game::BankState& b : g.mBanks)
            if (b.handle)
                loaded.push_back(b.handle);
        return loaded.empty() ? nullptr : loaded[size_t(c.pick(int(loaded.size())))];
    }
    EventDescription* description(Chooser& c) { return g.description(c.pick(int(g.events().size()))); }

    Sound* sound(Chooser& c)
    {
        // The pool grows slowly: the first call makes a sound, and later ones add another with a
        // chance of one in four while there are fewer than six. Steps that call makeSound
        // themselves can take it beyond six.
        if (mSounds.empty() || (mSounds.size() < 6 && c.pick(4) == 0))
            makeSound(c.pick(3));
        return mSounds.empty() ? nullptr : mSounds[size_t(c.pick(int(mSounds.size())))];
    }
    // 0 a sample, 1 a stream, 2 a sound opened only (to read its data).
    Sound* makeSound(int kind)
    {
        // All the sounds are opened from the same tone held in mTone, which is what lets
        // readChecked compare their data with the file.
        ZEVO_CREATESOUNDEXINFO info {};
        info.cbsize = sizeof info;
        info.length = unsigned(mTone.size());
        Sound* made = nullptr;
        const unsigned mode = ZEVO_OPENMEMORY | (kind == 2 ? ZEVO_OPENONLY : 0u) | ZEVO_LOOP_DISABLED;
        const ZEVO_RESULT r = kind == 1 ? g.mEngine->createStream(mTone.data(), mode, &info, &made)
                                        : g.mEngine->createSound(mTone.data(), mode, &info, &made);
        if (r != ZEVO_OK || !made) {
            // Goes to the game's fail and not to report(): without a sound of its own the step has
            // nothing to work with, so this ends the game even with $ZEVO_SURFACE_ALL set.
            g.fail("the game's own sound could not be made: " + std::to_string(int(r)));
            return nullptr;
        }
        if (!newHandle(made, kind == 1 ? "System::createStream" : "System::createSound"))
            return nullptr;
        // mSounds, mKinds and mReadAt run in parallel: an index into one is valid for the others,
        // so a sound has to be added to all three here and taken from all three in forgetSound.
        mSounds.push_back(made);
        mKinds.push_back(kind);
        // A stream, or a sound opened only, reads from its first frame: the frames a stream's start decoded
        // for playing come first.
        mReadAt.push_back(kind == 0 ? -1 : 0);
        // Reads the first 32 frames at once, so that a stream whose start does not give the file's
        // first frames is caught before another call can move its place.
        if (kind != 0)
            readChecked(mSounds.size() - 1, 64);
        return made;
    }
    // Reads `bytes` of the game's sound n (a stream or a sound opened only) through readData: where the game
    // knows its place, what comes is the tone's next frames, as many as it asked for up to the end.
    void readChecked(size_t n, unsigned bytes)
    {
        std::vector<char> buffer(bytes);
        unsigned read = 0;
        const ZEVO_RESULT r = mSounds[n]->readData(buffer.data(), bytes, &read);
        // A negative place means that an earlier call may have moved the sound. Then only the
        // result is judged, and the end of the file is a fair answer, since nobody knows how much
        // is left.
        const long at = mReadAt[n];
        if (at < 0) {
            good(r, { ZEVO_ERR_FILE_EOF });
            return;
        }
        // Past its first 44 bytes the tone file is taken as frames of 2 bytes each, so a file of
        // 1,044 bytes would hold 500 frames.
        const long frames = long(mTone.size() - 44) / 2;
        // The min keeps the number from going below zero when the place is past the end. With 500
        // frames and the place at 490, 20 bytes are left, so a request for 64 expects exactly 20.
        const unsigned left = unsigned(2 * (frames - std::min(at, frames)));
        const unsigned want = std::min(bytes, left);
        // The count has to match in both accepted cases. The end-of-file result is right only when
        // all the bytes that were due came with it, and ZEVO_OK with a byte less is reported too.
        if ((r != ZEVO_OK && !(r == ZEVO_ERR_FILE_EOF && read == want)) || read != want) {
            report(text("Sound::readData of %s at frame %ld gave %d and %u bytes for %u (%u left)",
                mKinds[n] == 1 ? "a stream" : "a sound opened only", at, int(r), read, bytes, left));
            // After a mismatch the real position is unknown. Forgetting it stops the same fault
            // from being reported again at each later read.
            mReadAt[n] = -1;
            return;
        }
        note();
        if (std::memcmp(buffer.data(), mTone.data() + 44 + 2 * at, read) != 0) {
            long frame = 0;
            // Finds the first frame that differs, for the message. The bound makes sure that both
            // bytes of a frame were read before they are compared.
            while (2 * frame + 1 < long(read) && std::memcmp(buffer.data() + 2 * frame, mTone.data() + 44 + 2 * (at + frame), 2) == 0)
                frame++;
            report(text("Sound::readData of %s at frame %ld gave other frames than the file's from frame %ld on",
                mKinds[n] == 1 ? "a stream" : "a sound opened only", at, at + frame));
            mReadAt[n] = -1;
            return;
        }
        // The place counts frames and read counts bytes, so a read of 64 bytes moves it by 32.
        mReadAt[n] = at + long(read / 2);
    }
    // Where the game's sound reads next, once a call other than readData or seekData may have moved it: unknown.
    void forgetPlace(Sound* sound)
    {
        for (size_t n = 0; n < mSounds.size(); n++)
            if (mSounds[n] == sound)
                mReadAt[n] = -1;
    }
    size_t indexOf(Sound* sound) const
    {
        // Gives the size of the list for a sound that is not in it. Callers use the result as an
        // index without a test, so they must pass a sound that is still in the pool.
        return size_t(std::find(mSounds.begin(), mSounds.end(), sound) - mSounds.begin());
    }
    // One of the game's sounds of that kind, made when there is none.
    Sound* soundOf(Chooser& c, int kind)
    {
        // Draws a pick only when a sound of the kind exists; otherwise it makes one, which can
        // fail and give null.
        std::vector<Sound*> of;
        for (size_t n = 0; n < mSounds.size(); n++)
            if (mKinds[n] == kind)
                of.push_back(mSounds[n]);
        return of.empty() ? makeSound(kind) : of[size_t(c.pick(int(of.size())))];
    }
    // Takes the sound out of the game's, to be released.
    Sound* forgetSound(Sound* sound)
    {
        // Removes the sound before it is released, so that no later step picks a dead handle.
        // Walking from the back keeps the remaining indexes right after an erase, and the pointer
        // is returned unchanged so that the caller can release it in the same expression.
        for (size_t n = mSounds.size(); n-- > 0;)
            if (mSounds[n] == sound) {
                mSounds.erase(mSounds.begin() + long(n));
                mKinds.erase(mKinds.begin() + long(n));
                mReadAt.erase(mReadAt.begin() + long(n));
            }
        return sound;
    }
    Channel* ownChannel(Chooser& c)
    {
        for (size_t n = mChannels.size(); n-- > 0;) {
            bool playing = false;
            // A channel that refuses this call is gone, either ended or taken over by another
            // sound, and its handle is dropped. One that answers false for playing is kept.
            if (mChannels[n]->isPlaying(&playing) != ZEVO_OK)
                mChannels.erase(mChannels.begin() + long(n));
        }
        // Starts a new channel when none is left, and otherwise one time in three. If the start
        // fails, an older channel is given instead, or null when there is none.
        if (mChannels.empty() || c.pick(3) == 0) {
            // Samples only: a stream plays one channel at a time.
            Sound* s = soundOf(c, 0);
            Channel* channel = nullptr;
            if (s && g.mEngine->playSound(s, ownGroup(c), c.pick(2) != 0, &channel) == ZEVO_OK && channel)
                mChannels.push_back(channel);
        }
        return mChannels.empty() ? nullptr : mChannels[size_t(c.pick(int(mChannels.size())))];
    }
    ChannelGroup* ownGroup(Chooser& c)
    {
        // Makes a group when there is none, and with a chance of one in six while there are fewer
        // than four, so that steps usually meet a group that others have already changed.
        if (mGroups.empty() || (mGroups.size() < 4 && c.pick(6) == 0)) {
            ChannelGroup* made = nullptr;
            if (g.mEngine->createChannelGroup(c.pick(2) ? "game group" : nullptr, &made) == ZEVO_OK
                && newGroup(made, "System::createChannelGroup"))
                mGroups.push_back(made);
        }
        return mGroups.empty() ? nullptr : mGroups[size_t(c.pick(int(mGroups.size())))];
    }
    // A group the runtime made: an instance's, a bus's, or the master group.
    ChannelGroup* runtimeGroup(Chooser& c)
    {
        ChannelGroup* group = nullptr;
        switch (c.pick(3)) {
        case 0:
            // The result of the call is not looked at: if it failed, group is still null and
            // handed() ignores it.
            if (EventInstance* i = instance(c)) {
                i->getChannelGroup(&group);
                handed(group, i);
            }
            break;
        case 1:
            if (Bus* b = bus(c); b && b->getChannelGroup(&group) == ZEVO_OK)
                newGroup(group, "Bus::getChannelGroup");
            break;
        default: group = g.mMaster; break;
        }
        // Null when the instance or bus picked has no group to give; only the master group is
        // there in each case. Callers test for it.
        return group;
    }
    Target control(Chooser& c)
    {
        // Half the picks go to the runtime's groups, a quarter to the game's channels and a
        // quarter to its groups. Steps that use this must put back what they change on a control
        // that is not the game's own.
        switch (c.pick(4)) {
        case 0: return { ownChannel(c), true };
        case 1: return { ownGroup(c), true };
        default: return { runtimeGroup(c), false };
        }
    }
    Target ownControl(Chooser& c)
    {
        // For setters whose effect the step does not undo, such as delays, fades and matrices:
        // these must not touch the runtime's controls.
        if (c.pick(2))
            return { ownChannel(c), true };
        return { ownGroup(c), true };
    }
    Channel* channel(Chooser& c, bool* own)
    {
        *own = c.pick(3) != 0;
        // Takes the runtime's channel for one pick in three. The caller's flag is corrected below
        // when the game's channel is used instead, so it always tells who owns what was returned.
        if (!*own) {
            Channel* channel = nullptr;
            if (ChannelGroup* group = runtimeGroup(c)) {
                int count = 0;
                if (group->getNumChannels(&count) == ZEVO_OK && count > 0)
                    group->getChannel(c.pick(count), &channel);
            }
            if (channel)
                return channel;
            // A runtime group that plays nothing now: a channel of the game's own, so that the step is reached.
            *own = true;
        }
        return ownChannel(c);
    }
    ChannelGroup* group(Chooser& c, bool* own)
    {
        *own = c.pick(2) != 0;
        return *own ? ownGroup(c) : runtimeGroup(c);
    }
    Zevo::DSP* dsp(Chooser& c)
    {
        // Grows like the sound pool, up to four units, and endPass releases them.
        if (mDsps.empty() || (mDsps.size() < 4 && c.pick(4) == 0)) {
            Zevo::DSP* made = nullptr;
            static const int Types[] = { ZEVO_DSP_TYPE_LOWPASS, ZEVO_DSP_TYPE_ECHO, Zevo::ZEVO_DSP_TYPE_OSCILLATOR };
            if (g.mEngine->createDSPByType(Types[c.pick(3)], &made) == ZEVO_OK)
                mDsps.push_back(made);
        }
        return mDsps.empty() ? nullptr : mDsps[size_t(c.pick(int(mDsps.size())))];
    }

    // A callback on an instance of the game's: the types it takes and what it asks from which.
    void setCallback(Game::Instance& i, Chooser& c)
    {
        static const uint32_t Types[] = { ZEVO_SARNEL_EVENT_CALLBACK_CREATED, ZEVO_SARNEL_EVENT_CALLBACK_STARTING,
            ZEVO_SARNEL_EVENT_CALLBACK_STARTED, ZEVO_SARNEL_EVENT_CALLBACK_RESTARTED,
            ZEVO_SARNEL_EVENT_CALLBACK_STOPPED, ZEVO_SARNEL_EVENT_CALLBACK_CREATE_PROGRAMMER_SOUND,
            ZEVO_SARNEL_EVENT_CALLBACK_DESTROY_PROGRAMMER_SOUND, ZEVO_SARNEL_EVENT_CALLBACK_TIMELINE_MARKER,
            ZEVO_SARNEL_EVENT_CALLBACK_SOUND_PLAYED, ZEVO_SARNEL_EVENT_CALLBACK_SOUND_STOPPED,
            ZEVO_SARNEL_EVENT_CALLBACK_PLUGIN_CREATED, ZEVO_SARNEL_EVENT_CALLBACK_DESTROYED };
        // Held by pointer in a deque that only grows, so the address given to the callback record
        // stays good however many plans follow.
        mPlans.emplace_back(new Plan);
        Plan& p = *mPlans.back();
        p.shared = &shared;
        p.event = i.event;
        p.path = g.events()[size_t(i.event)].path;
        p.bank = g.events()[size_t(i.event)].bank;
        p.when = Types[c.pick(int(sizeof Types / sizeof Types[0]))];
        p.request = Request(c.pick(int(Request::Count)));

        // A base of 0 lets strtoul take the mask as decimal or as hex with 0x. With 0x6, bits 1
        // and 2 keep Update and UnloadBank; the other requests turn into None, which the next test
        // may turn into Entries.
        if (const char* only = std::getenv("ZEVO_SURFACE_REQUESTS"))
            if (!((std::strtoul(only, nullptr, 0) >> unsigned(p.request)) & 1u))
                p.request = Request::None;
        // Callbacks that ask nothing call entries of the table instead, where the game asks it: which ones follows
        // from the plan's place, so that the chooser's picks stay as they were.
        if (p.request == Request::None && g.mOptions.callbackEntries) {
            p.request = Request::Entries;
            // Computed from the number of plans so far and not drawn, so each plan of a game gets
            // its own seed while the game's pick sequence stays untouched.
            p.seed = uint32_t(mPlans.size() * 2654435761u);
            // Spreads the thirty-two callback types over the table: for the third plan, bit 2
            // gives 3 * 7 + 2 * 37 = 95, modulo the number of entries. The table must not be
            // empty.
            for (size_t bit = 0; bit < 32; bit++)
                p.entries[bit] = (mPlans.size() * 7 + bit * 37) % surfaceEntries().size();
        }
        // A restart or a seek from a callback plays the instance longer than the game reckons; so may an entry.
        if (p.request == Request::StartSelf || p.request == Request::Seek || p.request == Request::Entries)
            i.untimed = true;
        // A game that makes programmer sounds takes their destruction too, to release them; the game counts the
        // starts carried out as its own callback did.
        const unsigned mask = c.pick(3) ? ZEVO_SARNEL_EVENT_CALLBACK_ALL
                                        : p.when | ZEVO_SARNEL_EVENT_CALLBACK_CREATE_PROGRAMMER_SOUND
                | ZEVO_SARNEL_EVENT_CALLBACK_DESTROY_PROGRAMMER_SOUND | StartCarriedOutTypes | StartBegunTypes;
        // Published before the callback is installed, because the runtime may deliver the first
        // callback as soon as setCallback is called.
        i.callbacks->plan.store(&p, std::memory_order_release);
        // Tells the game that this record no longer sees every callback type, so a type that is
        // missing from it proves nothing.
        if (mask != ZEVO_SARNEL_EVENT_CALLBACK_ALL)
            i.callbacks->partial.store(true, std::memory_order_release);
        good(i.handle->setCallback(eventCallback, mask));
    }

    // A callback on the instance that calls, from the first callback of each type, the entry `first + k * bit`
    // (modulo the table's size) of the type's bit; the calls' own picks from `seed`.
    void setEntriesCallback(Game::Instance& i, size_t first, size_t k, uint32_t seed)
    {
        // A plan with no picks of its own: the caller chooses first, k and seed, so a test can
        // walk through the pairs of callback type and entry in a planned order.
        mPlans.emplace_back(new Plan);
        Plan& p = *mPlans.back();
        p.shared = &shared;
        p.event = i.event;
        p.path = g.events()[size_t(i.event)].path;
        p.bank = g.events()[size_t(i.event)].bank;
        p.request = Request::Entries;
        p.seed = seed;
        // With first 10 and k 3, the type at bit 4 calls entry 22, modulo the table's size.
        for (size_t bit = 0; bit < 32; bit++)
            p.entries[bit] = (first + k * bit) % surfaceEntries().size();
        i.callbacks->plan.store(&p, std::memory_order_release);
        good(i.handle->setCallback(eventCallback, ZEVO_SARNEL_EVENT_CALLBACK_ALL));
    }
    // An entry of the step table called from inside a callback of `type` on the game's thread: its checks hold
    // as from the game's frame, but for what the header says of calls from callbacks (the updates refused).
    void fromCallback(size_t entry, uint32_t type, uint32_t seed)
    {
        // One level only: a step called from a callback can itself cause callbacks on this thread,
        // and they would otherwise call steps without end. A game that has already failed calls no
        // more steps.
        if (mInCallback || !g.ok())
            return;
        // This runs in the middle of another step, whose remaining checks still report under its
        // own name, so the name is put back at the end.
        const char* outer = this->entry;
        mInCallback = true;
        // A chooser of its own: drawing from the outer step's chooser would shift the picks of the
        // rest of the game depending on which callbacks came.
        SeededChooser c(seed, 1 << 20);
        this->entry = steps()[entry].entry;
        trace("surface %s from a %s callback", this->entry, callbackName(type).c_str());
        calledFromCallbacks[type].insert(this->entry);
        // Calls the step without the handle checks that surfaceCall adds. Those run once the outer
        // step is back.
        surfaceCallOnly(entry, c);
        mInCallback = false;
        this->entry = outer;
    }
    // Steps ask this where the right answer differs inside a callback, such as flushSampleLoading,
    // or a blocking bank load that cannot be waited for.
    bool inCallback() const { return mInCallback; }
    // Defined at the end of the file, behind the step table it reads.
    void surfaceCallOnly(size_t entry, Chooser& c);
    /// The entries called from inside callbacks, by the callback's type.
    std::map<uint32_t, std::set<std::string>> calledFromCallbacks;

    // A group the runtime handed out for an instance, kept to be looked at after every step.
    void handed(ChannelGroup* group, EventInstance* owner)
    {
        // Null groups and instances are passed over, so callers need not test first. A group whose
        // handle was refused before is reported by newGroup and not kept.
        if (!group || !owner || mThreadCalls || !newGroup(group, "EventInstance::getChannelGroup"))
            return;
        for (const Handed& h : mHanded)
            if (h.group == group && h.owner == owner)
                return;
        // At 64 entries the oldest is dropped, which bounds the work checkHanded does after each
        // step.
        if (mHanded.size() >= 64)
            mHanded.erase(mHanded.begin());
        mHanded.push_back({ group, owner });
    }
    // After a step: no call of the game's has freed a group the runtime handed out while its instance lives, nor
    // the master group. Where the runtime updates on the game's thread only: elsewhere the update thread may end
    // the instance between the two looks.
    void checkHanded()
    {
        if (!g.mOptions.synchronous || !g.ok())
            return;
        int count = 0;
        // The runtime mixes everything through the master group, so a step that manages to free it
        // is reported at once, under the name of the step that did it.
        if (g.mMaster->getNumChannels(&count) != ZEVO_OK)
            report(std::string("the engine's master group is gone after ") + entry);
        for (size_t n = mHanded.size(); n-- > 0;) {
            // Copied out, because both branches below may erase the element while its fields are
            // still needed.
            const Handed h = mHanded[n];
            if (!isValidHandle(h.owner)) {
                // Its instance is gone: the group goes once its tail has rung out, and its handle with it.
                mHanded.erase(mHanded.begin() + long(n));
                addUnowned(h.group);
                continue;
            }
            // The instance is still valid, so its group has to answer. Any error here means that
            // the last step freed it.
            const ZEVO_RESULT r = h.group->getNumChannels(&count);
            if (r != ZEVO_OK) {
                report(text("the group EventInstance::getChannelGroup gave answers %d while its instance lives, "
                            "after %s", int(r), entry));
                // Dropped after the report, so that the same lost group is not reported again
                // after each later step.
                mHanded.erase(mHanded.begin() + long(n));
            }
        }
    }
    // A handle of a group, unit or sound that was refused once (its object gone) names no object again, whatever
    // is made after it: a handle the game kept past its object's end never reaches another object.
    enum class Kind { Group, Unit, Sound };
    // Handles of three types are kept as plain pointers, and the kind says which type to cast back
    // to when the handle is asked again.
    struct Stale
    {
        void* handle;
        Kind kind;
    };
    void refusedHandle(void* handle, Kind kind)
    {
        // A handle is entered once. The set and the queue must hold the same handles, and a
        // duplicate in the queue would later erase the set's entry too early.
        if (!handle || mThreadCalls || mRefused.count(handle))
            return;
        // Forgets the oldest handle beyond 4,096 in the set and the queue together. From then on
        // that handle is neither asked again nor missed if it comes back.
        if (mRefusedOrder.size() >= 4096) {
            mRefused.erase(mRefusedOrder.front().handle);
            mRefusedOrder.pop_front();
        }
        mRefused.insert(handle);
        mRefusedOrder.push_back({ handle, kind });
    }
    void refusedGroup(ChannelGroup* group) { refusedHandle(group, Kind::Group); }
    // A unit or sound the game released: its handle is refused from then on.
    void released(void* handle, Kind kind, ZEVO_RESULT result)
    {
        // Only a release that succeeded makes the handle stale. One that failed may have left the
        // object alive, and its handle would then rightly answer.
        if (result == ZEVO_OK)
            refusedHandle(handle, kind);
    }
    // An object the game was just given, by the runtime or the engine: its handle is none that was refused.
    bool newHandle(void* handle, const char* how)
    {
        // A hit means that the runtime or engine gave out a value it had already retired, so code
        // that still holds the old handle would act on the new object. Callers that get false
        // leave the object alone.
        if (handle && !mThreadCalls && mRefused.count(handle)) {
            report(text("%s gave a handle that was refused before, after %s: a kept handle reaches the new object",
                how, entry));
            return false;
        }
        return true;
    }
    bool newGroup(ChannelGroup* group, const char* how) { return newHandle(group, how); }
    // What a stale handle answers: refused, or what the object it reached gave.
    static ZEVO_RESULT ask(const Stale& stale)
    {
        // Uses a harmless getter of the right type for each kind, so a handle that has wrongly
        // come back to life is found without changing what it reaches.
        switch (stale.kind) {
        case Kind::Group: {
            int count = 0;
            return static_cast<ChannelGroup*>(stale.handle)->getNumChannels(&count);
        }
        case Kind::Unit: {
            bool idle = false;
            return static_cast<Zevo::DSP*>(stale.handle)->getIdle(&idle);
        }
        default: {
            unsigned int length = 0;
            return static_cast<Sound*>(stale.handle)->getLength(&length, ZEVO_TIMEUNIT_PCM);
        }
        }
    }
    // A group whose instance has gone, looked at until its handle is refused.
    void addUnowned(ChannelGroup* group)
    {
        if (std::find(mUnowned.begin(), mUnowned.end(), group) != mUnowned.end())
            return;
        // Bounds the list at 64 by dropping the oldest, whose end is then no longer watched.
        if (mUnowned.size() >= 64)
            mUnowned.erase(mUnowned.begin());
        mUnowned.push_back(group);
    }
    // After a step: groups whose instances went, refused once their handles are; refused ones stay refused.
    void checkStaleGroups()
    {
        int count = 0;
        for (size_t n = mUnowned.size(); n-- > 0;) {
            // Only ZEVO_ERR_INVALID_HANDLE moves a group on to the refused handles. Until then its
            // tail may still be sounding, and an answer from it is right.
            if (mUnowned[n]->getNumChannels(&count) == ZEVO_ERR_INVALID_HANDLE) {
                refusedGroup(mUnowned[n]);
                mUnowned.erase(mUnowned.begin() + long(n));
            }
        }
        // A few of the refused handles each step, in turn.
        static const char* const Names[] = { "channel group", "unit", "sound" };
        // Looks at four handles per step and goes round the queue, so that a full queue of 4,096
        // is covered once in 1,024 steps without slowing each step.
        for (int k = 0; k < 4 && !mRefusedOrder.empty(); k++) {
            mRefusedLook = (mRefusedLook + 1) % mRefusedOrder.size();
            const Stale stale = mRefusedOrder[mRefusedLook];
            const ZEVO_RESULT r = ask(stale);
            // A retired handle has one right answer. ZEVO_OK and any other error both mean that
            // the handle was resolved to something.
            if (r != ZEVO_ERR_INVALID_HANDLE) {
                report(text("a %s handle refused before answers %d after %s: it reaches another object",
                    Names[int(stale.kind)], int(r), entry));
                return;
            }
        }
    }

    // The calls that would free what the runtime handed out, each refused: a group of an instance's or a bus's,
    // a sound one of the runtime's channels plays.
    void tryToFreeHeld(Chooser& c)
    {
        ChannelGroup* group = nullptr;
        if (EventInstance* i = instance(c); i && i->getChannelGroup(&group) == ZEVO_OK && group) {
            handed(group, i);
            // The error code is left open: only a success counts as a fault, since it would have
            // freed a group the runtime still uses.
            const ZEVO_RESULT r = group->release();
            if (r == ZEVO_OK)
                report("ChannelGroup::release of the group EventInstance::getChannelGroup gave succeeded");
        }
        group = nullptr;
        // The master group is left out, since a bus may be handed out with it; the
        // ChannelGroup::release step tries that one on its own.
        if (Bus* b = bus(c); b && b->getChannelGroup(&group) == ZEVO_OK && group && group != g.mMaster) {
            const ZEVO_RESULT r = group->release();
            if (r == ZEVO_OK)
                report("ChannelGroup::release of the group Bus::getChannelGroup gave succeeded");
        }
        // A channel of an instance's group plays a bank's sound, or a programmer sound the game made.
        int count = 0;
        Channel* ch = nullptr;
        Sound* played = nullptr;
        group = nullptr;
        if (EventInstance* i = instance(c); i && i->getChannelGroup(&group) == ZEVO_OK && group
            && group->getNumChannels(&count) == ZEVO_OK && count > 0 && group->getChannel(c.pick(count), &ch) == ZEVO_OK
            && ch && ch->getCurrentSound(&played) == ZEVO_OK && played) {
            // A programmer sound is the game's to release, and its destroy callback will do so.
            // Releasing it here as well would make that later release fail.
            bool programmer = false;
            {
                std::lock_guard<std::mutex> hold(shared.lock);
                programmer = shared.made.count(played) != 0;
            }
            // The order of the two tests matters: the release is only tried when the sound is not
            // one of the game's.
            if (!programmer && played->release() == ZEVO_OK)
                report("Sound::release of the sound a channel of an instance's group plays succeeded");
        }
    }

    // Gives back the game's own objects: at the end of a pass, so that the pool check sees them go.
    void endPass()
    {
        trace("surface end of pass: %d programmer sounds live, %zu sounds, %zu channels, %zu groups, %zu units",
            shared.sounds.load(), mSounds.size(), mChannels.size(), mGroups.size(), mDsps.size());
        // Comes first, so that the second thread makes no new instances while the objects are
        // given back.
        stopThread();
        // Channels go before the groups they play in and the sounds they play. Results are not
        // checked, since a channel may have ended by itself.
        for (Channel* channel : mChannels)
            channel->stop();
        mChannels.clear();
        for (Zevo::DSP* d : mDsps)
            d->release();
        mDsps.clear();
        // The handles join the refused ones only when the release worked, and they stay there over
        // the passes: a later pass must not get one of them for a new group.
        for (ChannelGroup* group : mGroups)
            if (group->release() == ZEVO_OK)
                refusedGroup(group);
        mGroups.clear();
        for (Sound* s : mSounds)
            s->release();
        mSounds.clear();
        mKinds.clear();
        mReadAt.clear();
        // The refused handles and the groups without an instance are kept, so that the next pass
        // goes on watching them.
        mHanded.clear();
    }
    bool ownsGroup(ChannelGroup* group) const
    {
        // Looks only at the groups that ownGroup made and endPass has not released yet. Groups
        // from the runtime, and those a step makes and releases itself, are not among them.
        return std::find(mGroups.begin(), mGroups.end(), group) != mGroups.end();
    }
    // After the system's release: every file the runtime opened through the callbacks was closed.
    void afterRelease()
    {
        // Right only after the system's release, because the runtime keeps files open for streams
        // until then. Both counts are read here at the end, when no callback can change them any
        // more.
        if (mOpenFiles.load() != 0)
            g.fail(std::to_string(mOpenFiles.load()) + " files opened through the bank's file callbacks are still open");
        if (shared.sounds.load() != 0)
            g.fail(std::to_string(shared.sounds.load()) + " programmer sounds were never handed back to be released");
    }
    // Failures the callbacks or the second thread saw.
    void collect()
    {
        // The failure is not cleared after it is passed on. The lock is needed, as a callback on
        // another thread may be writing the text.
        std::lock_guard<std::mutex> hold(shared.lock);
        if (!shared.failure.empty())
            g.fail(shared.failure);
    }
    void mirrorBanks()
    {
        // Banks beyond MaxBanks are left out. A bank the game has unloaded is copied as null, so
        // callbacks stop asking for it after the next refresh.
        for (size_t b = 0; b < g.mBanks.size() && b < size_t(MaxBanks); b++)
            shared.banks[b] = g.mBanks[b].handle;
    }

    // Loads a bank through the file callbacks above, with the reads behaving as asked. It unloads
    // the bank first if it is loaded, judges the result by what the reads and damaged banks allow,
    // and adopts the handle so that the game goes on with this bank as with any other.
    bool loadCustom(int bank, Reads reads, unsigned flags)
    {
        Game::BankState& b = g.mBanks[size_t(bank)];
        // Banks 0 and 1 are left loaded in games that avoid unloading the master bank. The step
        // then does nothing and still counts as fine.
        if (b.handle && (bank < 2 && (g.mOptions.avoid & AvoidMasterUnload)))
            return g.ok();
        if (b.handle)
            g.unloadBank(bank);
        // Kept for the life of the Surface, since streams may go on reading through the file long
        // after this call has returned.
        mFiles.emplace_back(new CustomFile);
        CustomFile& file = *mFiles.back();
        file.bytes = &g.mBankBytes[size_t(bank)];
        file.reads = reads;
        file.failAt = file.bytes->size() / 3;
        file.open = &mOpenFiles;
        CustomFile* pointer = &file;
        ZEVO_SARNEL_BANK_INFO info {};
        info.size = sizeof info;
        // The runtime keeps its own copy of the pointer.
        info.userdata = &pointer;
        // The length is that of the pointer and not of the struct: the runtime is to copy the
        // pointer, which customOpen then finds through one more dereference.
        info.userdatalength = sizeof pointer;
        info.opencallback = customOpen;
        info.closecallback = customClose;
        info.readcallback = customRead;
        info.seekcallback = customSeek;
        Bank* handle = nullptr;
        trace("custom load of bank %d (reads %d, flags %u)%s", bank, int(reads), flags,
            damagedLoaded() ? " beside damaged models" : "");
        const ZEVO_RESULT r = g.mSystem->loadBankCustom(&info, flags, &handle);
        // Reads that fail may fail the load, or only the sample data read after it: never with an internal error.
        if (damagedLoaded()) {
            note();
        } else if (reads == Reads::Failing) {
            // A load whose reads fail may succeed or give nearly any error, so the result is only
            // checked for the internal one; good() would reject the honest file error.
            note();
            if (r == ZEVO_ERR_INTERNAL)
                report("Sarnel::System::loadBankCustom gave 28 for a bank whose reads fail");
        } else {
            good(r);
        }
        // Goes by the handle and not by the result, since a load that failed can still leave a
        // bank that has to be unloaded later.
        if (handle && isValidHandle(handle))
            adopt(bank, handle, reads == Reads::Failing);
        return g.ok();
    }
    // A bank loaded from damaged bytes may claim a model of another's for its own (a second global master bus
    // is refused with 28), and a whole bank that shares the model keeps it after the damaged one went: until
    // every bank is gone, a load of a whole bank may fail.
    bool damagedLoaded() const
    {
        // Two signs are looked at: the game's lasting flag, and the banks loaded now that are
        // marked as damaged.
        if (g.mDamagedModels)
            return true;
        for (const Game::BankState& b : g.mBanks)
            if (b.handle && b.damaged)
                return true;
        return false;
    }
    bool loadPoint(int bank)
    {
        Game::BankState& b = g.mBanks[size_t(bank)];
        if (b.handle && (bank < 2 && (g.mOptions.avoid & AvoidMasterUnload)))
            return g.ok();
        if (b.handle)
            g.unloadBank(bank);
        Bank* handle = nullptr;
        // Asked after the old bank is unloaded and before the new one is adopted, so it speaks of
        // the banks that this load will meet.
        const bool mayFail = damagedLoaded();
        // The runtime reads the bank in place here, so the buffer must stay where it is while the
        // bank is loaded. It belongs to mAligned and not to the game's own bytes, which need not
        // be aligned.
        const ZEVO_RESULT r = g.mSystem->loadBankMemory(mPoint[size_t(bank)], int(g.mBankBytes[size_t(bank)].size()),
            ZEVO_SARNEL_LOAD_MEMORY_POINT, 0, &handle);
        if (mayFail)
            note();
        else
            good(r);
        if (handle && isValidHandle(handle))
            adopt(bank, handle, false);
        return g.ok();
    }
    // A bank the game loaded itself. Reads that fail may fail the load, which then holds no events, or only the
    // sample data read after it: a bank loaded, or still loading, holds its events as any other.
    void adopt(int bank, Bank* handle, bool readsFail)
    {
        Game::BankState& b = g.mBanks[size_t(bank)];
        int state = ZEVO_SARNEL_LOADING_STATE_ERROR;
        // The state is asked for only when reads may fail, and an error from the call itself
        // counts as a failed load.
        if (readsFail && handle->getLoadingState(&state) != ZEVO_OK)
            state = ZEVO_SARNEL_LOADING_STATE_ERROR;
        const bool holdsEvents = !readsFail || state == ZEVO_SARNEL_LOADING_STATE_LOADED
            || state == ZEVO_SARNEL_LOADING_STATE_LOADING;
        b.handle = handle;
        b.generation++;
        // A bank without its events is marked as damaged, so that later steps do not take its
        // missing events or paths for faults of the runtime.
        b.damaged = !holdsEvents;
        // Starts with no event held, one flag for each of the game's events, and leaves it to the
        // game's held() to bring the record up to date for this bank.
        b.holds.assign(g.events().size(), false);
        g.held(bank);
    }

    // The second game thread: calls of the entries that touch the game's runtime objects only through the
    // runtime (getters, values, fire-and-forget instances), from a chooser of its own. It keeps the game's pace,
    // as a game's own threads keep its frames: a round of calls for each of the first thread's updates, or for
    // each tenth of a second that one of its calls blocks. Paced by the wall clock instead, it would hand a
    // runtime that runs tens of times slower (under a sanitizer) as many instances a second as a fast one, more
    // than the runtime can make and end: a backlog of commands and live instances that grows for the rest of the
    // game.
    void startThread(uint32_t seed)
    {
        // A second call while the thread runs does nothing. After stopThread it starts a new one
        // with the new seed.
        if (mThread.joinable())
            return;
        // Has to be cleared before the thread is made, or the loop could see the old stop request
        // and end at once.
        mStop = false;
        mThread = std::thread([this, seed]() {
            // A generator of its own: sharing the game's chooser would be a data race and would
            // make the first thread's picks depend on timing.
            std::mt19937 random(seed);
            unsigned seen = mFrames.load();
            while (!mStop) {
                EventDescription* d = nullptr;
                const int e = int(random() % g.events().size());
                if ((d = g.description(e)) != nullptr) {
                    EventInstance* i = nullptr;
                    if (d->createInstance(&i) == ZEVO_OK) {
                        i->setVolume(float(random() % 4) * 0.25f);
                        // The first parameter may not exist or may not be settable, so the result
                        // is not checked. The same holds for the other calls of this thread: they
                        // are there to run beside the game's own, not to be judged.
                        i->setParameterValueByIndex(0, float(random() % 3));
                        i->start();
                        // Released straight after the start, so the instance goes when it has
                        // played and this thread has nothing to clean up.
                        i->release();
                    }
                    int count = 0;
                    d->getInstanceCount(&count);
                    int state = 0;
                    d->getSampleLoadingState(&state);
                }
                Bus* b = nullptr;
                if (shared.system->getBus(SurfaceBuses[random() % SurfaceBusCount], &b) == ZEVO_OK) {
                    float volume = 0;
                    b->getVolume(&volume);
                    b->setVolume(float(random() % 3) * 0.5f);
                    Zevo::ChannelGroup* group = nullptr;
                    if (b->getChannelGroup(&group) == ZEVO_OK) {
                        float v = 0;
                        group->getVolume(&v);
                        int n = 0;
                        group->getNumChannels(&n);
                    }
                }
                ZEVO_3D_ATTRIBUTES a {};
                a.forward = { 0, 0, 1 };
                a.up = { 0, 1, 0 };
                a.position = { float(random() % 20), 0, 0 };
                shared.system->setListenerAttributes(0, &a);
                int banks = 0;
                shared.system->getBankCount(&banks);
                std::unique_lock<std::mutex> hold(mFrameLock);
                // Wakes at the next frame, at a stop, or after a tenth of a second. The condition
                // is tested under the lock before waiting, so a frame that came during the round
                // is not missed.
                mFrameSignal.wait_for(
                    hold, std::chrono::milliseconds(100), [&]() { return mStop || mFrames.load() != seen; });
                // Takes the latest count, so several frames that passed during a slow round lead
                // to one further round: if seen was 5 and the count is now 8, the thread does not
                // run three rounds to catch up.
                seen = mFrames.load();
            }
        });
    }
    void stopThread()
    {
        {
            // Set under the lock that the waiting thread tests its condition with. Without it, the
            // signal could fall between that test and the wait, and the thread would sleep through
            // it until its time is up.
            std::lock_guard<std::mutex> hold(mFrameLock);
            mStop = true;
        }
        mFrameSignal.notify_all();
        // The lock is released by now, as the thread needs it to leave its wait; a join with the
        // lock held would never return. A call with no thread running passes through, so endPass
        // and the destructor may both make it.
        if (mThread.joinable())
            mThread.join();
    }
    // The first thread's update (or flush) returned: the second thread's next round.
    void frame()
    {
        {
            // As in stopThread, the count changes under the lock, so that the waiting thread
            // cannot miss it.
            std::lock_guard<std::mutex> hold(mFrameLock);
            mFrames++;
        }
        mFrameSignal.notify_all();
    }

private:
    // Source of all the game's own sounds and the data that readChecked compares with, so it must
    // not change after construction.
    std::vector<char> mTone;
    std::vector<std::unique_ptr<char[]>> mAligned;
    // Pointers into the buffers of mAligned, one for each bank. They are only good as long as
    // those buffers are.
    std::vector<char*> mPoint;
    std::vector<Sound*> mSounds;
    std::vector<int> mKinds; // of mSounds, as makeSound names them
    std::vector<long> mReadAt; // of mSounds: the frame readData gives next, -1 where the game does not know it
    struct Handed
    {
        ChannelGroup* group;
        EventInstance* owner;
    };
    std::vector<Handed> mHanded; // groups of instances the runtime handed out (the latest 64)
    std::vector<ChannelGroup*> mUnowned; // groups of those instances gone, not yet refused
    std::set<void*> mRefused; // group, unit and sound handles refused once (the latest 4,096)
    std::deque<Stale> mRefusedOrder; // of mRefused, oldest first
    // The place of the last look in mRefusedOrder. It is raised before it is used and taken modulo
    // the queue's current size, so it stays in range.
    size_t mRefusedLook = 0;
    std::vector<Channel*> mChannels;
    std::vector<ChannelGroup*> mGroups;
    std::vector<Zevo::DSP*> mDsps;
    std::deque<std::unique_ptr<Plan>> mPlans; // kept while the system lives: callbacks read them
    std::deque<std::unique_ptr<CustomFile>> mFiles; // as long: the runtime reads streams through them
    // Each CustomFile holds a pointer to this count, and the file callbacks change it on whichever
    // thread the runtime reads.
    std::atomic<int> mOpenFiles { 0 };
    std::thread mThread;
    std::atomic<bool> mStop { false };
    // Only its change matters to the second thread, not its value, so a wrap would do no harm.
    std::atomic<unsigned> mFrames { 0 }; // the first thread's updates and flushes
    std::mutex mFrameLock;
    std::condition_variable mFrameSignal;
    bool mThreadCalls = false;
    bool mInCallback = false;
};

// Defined here because deleting needs the full class, which other files see only by name. The
// functions below are their way to it for the same reason.
void SurfaceDeleter::operator()(Surface* s) const { delete s; }

void surfaceFromCallback(Surface& s, size_t entry, uint32_t type, uint32_t seed) { s.fromCallback(entry, type, seed); }
bool surfaceInCallback(const Surface& s) { return s.inCallback(); }
void surfaceSetEntriesCallback(Surface& s, int instance, size_t first, size_t k, uint32_t seed)
{
    s.setEntriesCallbackOn(instance, first, k, seed);
}
const std::map<uint32_t, std::set<std::string>>& surfaceCalledFromCallbacks(const Surface& s)
{
    return s.calledFromCallbacks;
}

Surface* makeSurface(Game& game) { return new Surface(game); }
void surfaceEndPass(Surface& s) { s.endPass(); }
bool surfaceOwnsGroup(const Surface& s, ChannelGroup* group) { return s.ownsGroup(group); }
void surfaceAfterUpdate(Surface& s)
{
    // Failures that callbacks stored are passed on first, and then the bank handles are refreshed,
    // so callbacks of the next update see the banks as the game has them now.
    s.collect();
    s.mirrorBanks();
}
void surfaceAfterRelease(Surface& s) { s.afterRelease(); }
void surfaceStartThread(Surface& s, uint32_t seed) { s.startThread(seed); }
void surfaceFrame(Surface& s) { s.frame(); }
void surfaceSetCallback(Surface& s, int instance, Chooser& c) { s.setCallbackOn(instance, c); }

namespace {

// Getters of one value: the value, and null refused.
template <typename T, typename V> void getter(Surface& s, T* t, ZEVO_RESULT (T::*get)(V*))
{
    // A null object is skipped, so steps can pass a pick straight in without a test of their own;
    // the entry then does not count as reached.
    if (!t)
        return;
    V value {};
    s.good((t->*get)(&value));
    s.bad((t->*get)(nullptr), ZEVO_ERR_INVALID_PARAM);
}
// The same for const getters: a pointer to a const member function is another type, and the
// template above would not accept it.
template <typename T, typename V> void getter(Surface& s, T* t, ZEVO_RESULT (T::*get)(V*) const)
{
    if (!t)
        return;
    V value {};
    s.good((t->*get)(&value));
    s.bad((t->*get)(nullptr), ZEVO_ERR_INVALID_PARAM);
}

// A float setter of a control: a good value, then NaN, infinity and the values beyond its range refused; on a
// control of the runtime's the value it had is set back.
void floatSetter(Surface& s, Chooser& c, Target t, ZEVO_RESULT (ChannelControl::*set)(float),
    ZEVO_RESULT (ChannelControl::*get)(float*), std::initializer_list<float> goodValues,
    std::initializer_list<float> outside)
{
    if (!t)
        return;
    float before = 0;
    // The value to set back is good only if this read worked. If the object has gone, nothing is
    // restored.
    const bool had = (t.control->*get)(&before) == ZEVO_OK;
    // One of three cases per call: a good value, a NaN or infinity, or a value out of range. For a
    // setter with no such values listed, the third case sets the first good value, so goodValues
    // must not be empty.
    const int n = c.pick(3);
    if (n == 0) {
        s.good((t.control->*set)(*(goodValues.begin() + c.pick(int(goodValues.size())))));
    } else if (n == 1) {
        s.bad((t.control->*set)(c.pick(2) ? NaN : Inf), ZEVO_ERR_INVALID_FLOAT);
    } else if (outside.size()) {
        s.bad((t.control->*set)(*(outside.begin() + c.pick(int(outside.size())))), ZEVO_ERR_INVALID_PARAM);
    } else {
        s.good((t.control->*set)(*goodValues.begin()));
    }
    // Needed after the refused values too, since a setter that wrongly took one would leave the
    // runtime's control changed for the rest of the game. The game's own controls keep the new
    // value.
    if (!t.own && had)
        (t.control->*set)(before);
}

void boolSetter(Surface& s, Chooser& c, Target t, ZEVO_RESULT (ChannelControl::*set)(bool),
    ZEVO_RESULT (ChannelControl::*get)(bool*))
{
    if (!t)
        return;
    // As in floatSetter, but there are no bad values to try: both values of a bool are good.
    bool before = false;
    const bool had = (t.control->*get)(&before) == ZEVO_OK;
    s.good((t.control->*set)(c.pick(2) != 0));
    if (!t.own && had)
        (t.control->*set)(before);
}

ZEVO_VECTOR vec(float x, float y, float z) { return ZEVO_VECTOR { x, y, z }; }

ZEVO_3D_ATTRIBUTES attributes(Chooser& c)
{
    // Picks lie on whole numbers: positions from -20 to 20 in x and z, velocities from -10 to 10
    // in x and 0 to 4 in z. The two direction vectors have length one and stand at right angles,
    // so the result is valid for listeners as well.
    ZEVO_3D_ATTRIBUTES a {};
    a.position = vec(float(c.pick(41) - 20), 0, float(c.pick(41) - 20));
    a.velocity = vec(float(c.pick(21) - 10), 0, float(c.pick(5)));
    a.forward = vec(0, 0, 1);
    a.up = vec(0, 1, 0);
    return a;
}

// Attributes a game gets wrong: a NaN, an infinity, a forward vector of no length or not at right angles to up.
ZEVO_3D_ATTRIBUTES badAttributes(Chooser& c, ZEVO_RESULT* want, bool orientation = true)
{
    ZEVO_3D_ATTRIBUTES a = attributes(c);
    // Without orientation only the first two cases can come, the ones that are not numbers;
    // instances accept odd directions, so those cases would not be refused there.
    switch (c.pick(orientation ? 4 : 2)) {
    case 0: a.position.x = NaN; *want = ZEVO_ERR_INVALID_FLOAT; break;
    case 1: a.velocity.z = Inf; *want = ZEVO_ERR_INVALID_FLOAT; break;
    case 2: a.forward = vec(0, 0, 2); *want = ZEVO_ERR_INVALID_VECTOR; break;
    // Forward equals up here, so the vectors have the right length but are parallel. The case
    // before has the right angle but a length of 2.
    default: a.forward = vec(0, 1, 0); *want = ZEVO_ERR_INVALID_VECTOR; break;
    }
    return a;
}

// A made-up handle value that no object lies behind. Calls on it work only because the runtime
// looks its handles up instead of following the pointer, and the expected answer is
// ZEVO_ERR_INVALID_HANDLE.
EventInstance* const NoInstance = reinterpret_cast<EventInstance*>(uintptr_t(0x7ff00002u));

// Turns a name and a body into a Step. The body is variadic because its commas would otherwise
// split it into several arguments, and the lambda captures nothing so that it converts to Step's
// function pointer. The cast keeps steps that draw no pick from raising a warning.
#define STEP(name, ...) { name, [](Surface & s, Chooser & c) { (void)c; __VA_ARGS__ } }

} // namespace

// Lists the steps for the runtime's header. A step's place is its index in the joined table, which
// picks, plans and setEntriesCallback all use, so inserting one changes what a seed plays. Steps
// that change the game's state go through its own methods, which keep its records right; the
// others call the runtime and judge the answer here.
std::vector<Step> Surface::runtimeSteps()
{
    return {
        // ---- zevo_sarnel.h: free functions.
        STEP("Sarnel::isValidHandle", {
            s.note();
            if (isValidHandle(nullptr) || isValidHandle(NoInstance))
                s.fail("isValidHandle takes a handle that names nothing");
            if (EventInstance* i = s.instance(c))
                isValidHandle(i);
        }),
        STEP("Sarnel::parseID", {
            ZEVO_GUID id {};
            static const char* const Bad[] = { "", "{00000000-0000-0000-0000-00000000000}",
                "{0000000g-0000-0000-0000-000000000000}", "00000000-0000-0000-0000-000000000000}}",
                "{00000000-0000-0000-0000-0000000000001}" };
            if (c.pick(2))
                s.good(parseID("{aBcDeF01-2345-6789-abcd-ef0123456789}", &id));
            else
                s.bad(parseID(Bad[c.pick(5)], &id), ZEVO_ERR_INVALID_PARAM);
            s.bad(parseID(nullptr, &id), ZEVO_ERR_INVALID_PARAM);
        }),
        // ---- Sarnel::System.
        STEP("Sarnel::System::create", {
            // A second runtime beside the game's, made, started, released.
            System* other = nullptr;
            if (c.pick(4) == 0) {
                // The version is checked before anything is made, so there is no runtime to
                // release after this call.
                s.bad(System::create(&other, ZEVO_VERSION + 0x10000u), ZEVO_ERR_HEADER_VERSION);
                return;
            }
            if (!s.good(System::create(&other)))
                return;
            Zevo::System* engine = nullptr;
            other->getLowLevelSystem(&engine);
            engine->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT);
            s.good(other->initialize(16, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE, ZEVO_INIT_MIX_FROM_UPDATE, nullptr));
            s.good(other->update());
            s.good(other->release());
        }),
        STEP("Sarnel::System::initialize", {
            s.bad(s.g.mSystem->initialize(64, 0, 0, nullptr), ZEVO_ERR_AFTER_INIT);
        }),
        STEP("Sarnel::System::release", {
            // A runtime released twice, and one released before it started.
            System* other = nullptr;
            if (!s.good(System::create(&other)))
                return;
            if (c.pick(2)) {
                Zevo::System* engine = nullptr;
                // The engine is fetched to choose the silent output before initialize, so that the
                // second runtime opens no sound device.
                other->getLowLevelSystem(&engine);
                engine->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT);
                other->initialize(8, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE, ZEVO_INIT_MIX_FROM_UPDATE, nullptr);
            }
            s.good(other->release());
            s.bad(other->release(), ZEVO_ERR_INVALID_HANDLE);
        }),
        STEP("Sarnel::System::update", { s.note(); s.g.update(); }),
        STEP("Sarnel::System::flushCommands", { s.note(); s.g.flush(); }),
        STEP("Sarnel::System::getLowLevelSystem", { getter(s, s.g.mSystem, &System::getLowLevelSystem); }),
        STEP("Sarnel::System::getEvent", {
            EventDescription* d = nullptr;
            const int e = c.pick(int(events().size()));
            // By path once the strings are in (a bank loading without waiting may not have its events yet); paths
            // name the example's own events only.
            if (s.g.mBanks[size_t(events()[size_t(e)].bank)].handle && s.g.mBanks[1].handle && !s.g.mDamagedModels)
                s.good(s.g.mSystem->getEvent(events()[size_t(e)].path, &d), { ZEVO_ERR_OBJECT_NOTFOUND });
            static const char* const Bad[] = { "event:/No Such Event", "", "bus:/SFX", "event:", "event:/SFX/Beep/" };
            const int bad = c.pick(5);
            const ZEVO_RESULT found = s.g.mSystem->getEvent(Bad[bad], &d);
            if (std::strncmp(Bad[bad], "bus:/", 5) == 0)
                s.refusedUnlessDamaged(found);
            else
                s.refused(found);
            s.bad(s.g.mSystem->getEvent(nullptr, &d), ZEVO_ERR_INVALID_PARAM);
            s.bad(s.g.mSystem->getEvent(events()[size_t(e)].path, nullptr), ZEVO_ERR_INVALID_PARAM);
        }),
        STEP("Sarnel::System::getEventByID", {
            EventDescription* d = nullptr;
            const int e = c.pick(int(s.g.events().size()));
            if (s.g.mBanks[size_t(s.g.events()[size_t(e)].bank)].handle && !s.g.mDamagedModels)
                s.good(s.g.mSystem->getEventByID(&s.g.mEventIds[size_t(e)], &d), { ZEVO_ERR_OBJECT_NOTFOUND });
            const ZEVO_GUID none { 1, 2, 3, { 4, 5, 6, 7, 8, 9, 10, 11 } };
            s.bad(s.g.mSystem->getEventByID(&none, &d), ZEVO_ERR_OBJECT_NOTFOUND);
            s.bad(s.g.mSystem->getEventByID(nullptr, &d), ZEVO_ERR_INVALID_PARAM);
        }),
        STEP("Sarnel::System::loadBankFile", {
            const int bank = c.pick(int(bankNames().size()));
            if (c.pick(3)) {
                // Loads through the game, which judges the result itself; the cases below are for
                // the errors only.
                s.note();
                s.g.loadBank(bank, c.pick(2));
                return;
            }
            Bank* b = nullptr;
            // A blocking load asked for inside a callback is not waited for (the update it would wait on is the one
            // running): the file's absence is not known yet.
            const ZEVO_RESULT missing = s.g.mSystem->loadBankFile((s.g.mFolder + "/Build/Desktop/No Such.bank").c_str(), 0, &b);
            s.bad(missing, s.inCallback() && missing == ZEVO_ERR_NOT_READY ? ZEVO_ERR_NOT_READY : ZEVO_ERR_FILE_NOTFOUND);
            s.bad(s.g.mSystem->loadBankFile(nullptr, 0, &b), ZEVO_ERR_INVALID_PARAM);
            s.bad(s.g.mSystem->loadBankFile("x", 0, nullptr), ZEVO_ERR_INVALID_PARAM);
        }),
        STEP("Sarnel::System::loadBankMemory", {
            const int bank = c.pick(int(bankNames().size()));
            switch (c.pick(4)) {
            case 0: s.note(); s.g.loadBank(bank, 2); break;
            case 1: s.loadPoint(bank); break;
            case 2: {
                Bank* b = nullptr;
                const std::vector<char>& bytes = s.g.mBankBytes[size_t(bank)];
                // Three refusals, each with one thing wrong: no buffer, no length, and a mode that
                // is not one of the two. The other arguments are good, so the error can only come
                // from that one.
                s.bad(s.g.mSystem->loadBankMemory(nullptr, 100, ZEVO_SARNEL_LOAD_MEMORY, 0, &b), ZEVO_ERR_INVALID_PARAM);
                s.bad(s.g.mSystem->loadBankMemory(bytes.data(), 0, ZEVO_SARNEL_LOAD_MEMORY, 0, &b), ZEVO_ERR_INVALID_PARAM);
                s.bad(s.g.mSystem->loadBankMemory(bytes.data(), int(bytes.size()), 7, 0, &b), ZEVO_ERR_INVALID_PARAM);
                break;
            }
            default: {
                // In place from a buffer that is not 32-byte aligned.
                Bank* b = nullptr;
                // Filled with zeros and not with the bank: the wrong address has to be refused
                // before the contents are read. The address is one byte past a multiple of 32, at
                // most 32 bytes into the buffer, which the 64 extra bytes allow for.
                std::vector<char> copy(s.g.mBankBytes[size_t(bank)].size() + 64);
                char* at = copy.data() + (32 - uintptr_t(copy.data()) % 32) % 32 + 1;
                s.bad(s.g.mSystem->loadBankMemory(at, int(s.g.mBankBytes[size_t(bank)].size()),
                          ZEVO_SARNEL_LOAD_MEMORY_POINT, 0, &b),
                    ZEVO_ERR_INVALID_PARAM);
                break;
            }
            }
        }),
        STEP("Sarnel::System::loadBankCustom", {
            const int bank = c.pick(int(bankNames().size()));
            const int how = c.pick(5);
            if (how < 4) {
                // The pick is used as a Reads value by its number, from Whole at 0 to Failing at
                // 3, so a new way of reading needs a higher bound for the pick. The last pick is
                // left for the refused calls below.
                s.loadCustom(bank, Reads(how), c.pick(3) == 0 ? ZEVO_SARNEL_LOAD_BANK_NONBLOCKING : 0u);
                return;
            }
            ZEVO_SARNEL_BANK_INFO info {};
            info.size = sizeof info;
            Bank* b = nullptr;
            s.bad(s.g.mSystem->loadBankCustom(&info, 0, &b), ZEVO_ERR_INVALID_PARAM);
            s.bad(s.g.mSystem->loadBankCustom(nullptr, 0, &b), ZEVO_ERR_INVALID_PARAM);
        }),
        STEP("Sarnel::System::getBank", {
            Bank* b = nullptr;
            const int bank = c.pick(int(bankNames().size()));
            // By path once the bank and the strings are loaded. A callback on the update thread may unload either
            // between the look at their state and the call: then the path names nothing, rightly. Strings loaded
            // from damaged bytes may have lost the bank's path.
            auto loaded = [&](int n) {
                // Asks the runtime for the state each time, because a handle the game holds may
                // still be loading or may have been unloaded by a callback.
                int state = 0;
                return s.g.mBanks[size_t(n)].handle && s.g.mBanks[size_t(n)].handle->getLoadingState(&state) == ZEVO_OK
                    && state == ZEVO_SARNEL_LOADING_STATE_LOADED;
            };
            const int unloads = s.shared.unloads.load();
            if (loaded(bank) && loaded(1) && !s.g.mBanks[size_t(bank)].damaged && !s.g.mBanks[1].damaged) {
                const ZEVO_RESULT r = s.g.mSystem->getBank(("bank:/" + bankNames()[size_t(bank)]).c_str(), &b);
                // The state is looked at again after the call. If a callback unloaded something in
                // between, or either bank is no longer loaded, a path that is not found is
                // accepted; otherwise it is a fault.
                const bool unloaded = s.shared.unloads.load() != unloads || !loaded(bank) || !loaded(1);
                s.good(r, unloaded ? ZEVO_ERR_OBJECT_NOTFOUND : ZEVO_OK);
            }
            s.bad(s.g.mSystem->getBank("bank:/No Such Bank", &b), ZEVO_ERR_OBJECT_NOTFOUND);
            s.bad(s.g.mSystem->getBank(nullptr, &b), ZEVO_ERR_INVALID_PARAM);
        }),
        STEP("Sarnel::System::getBankByID", {
            Bank* b = nullptr;
            const ZEVO_GUID none { 1, 2, 3, { 4, 5, 6, 7, 8, 9, 10, 11 } };
            s.bad(s.g.mSystem->getBankByID(&none, &b), ZEVO_ERR_OBJECT_NOTFOUND);
            s.bad(s.g.mSystem->getBankByID(nullptr, &b), ZEVO_ERR_INVALID_PARAM);
        }),
        STEP("Sarnel::System::getBankCount", { getter(s, s.g.mSystem, &System::getBankCount); }),
        STEP("Sarnel::System::getBankList", {
            Bank* list[16] = {};
            int count = 0;
            s.good(s.g.mSystem->getBankList(list, c.pick(17), &count));
            s.bad(s.g.mSystem->getBankList(list, -1, &count), ZEVO_ERR_INVALID_PARAM);
            s.bad(s.g.mSystem->getBankList(list, 16, nullptr), ZEVO_ERR_INVALID_PARAM);
        }),
        STEP("Sarnel::System::unloadAll", { s.note(); s.g.unloadEverything(); }),
        STEP("Sarnel::System::flushSampleLoading", {
            // From inside a callback it would wait on the update it runs in: refused, as the header says.
            if (s.inCallback())
                s.bad(s.g.mSystem->flushSampleLoading(), ZEVO_ERR_INVALID_THREAD);
            else
                s.good(s.g.mSystem->flushSampleLoading());
        }),
        STEP("Sarnel::System::registerPlugin", {
            ZEVO_DSP_DESCRIPTION d = copyUnit(c.pick(2) ? "Game Copy" : "Game Copy 2");
            s.good(s.g.mSystem->registerPlugin(&d));
            ZEVO_DSP_DESCRIPTION nameless = copyUnit("");
            s.bad(s.g.mSystem->registerPlugin(&nameless), ZEVO_ERR_INVALID_PARAM);
            s.bad(s.g.mSystem->registerPlugin(nullptr), ZEVO_ERR_INVALID_PARAM);
        }),
        STEP("Sarnel::System::unregisterPlugin", {
            s.good(s.g.mSystem->unregisterPlugin(c.pick(2) ? "Game Copy" : "No Such Plug-in"));
            s.bad(s.g.mSystem->unregisterPlugin(nullptr), ZEVO_ERR_INVALID_PARAM);
        }),
        STEP("Sarnel::System::loadCommandReplay", {
            CommandReplay* replay = nullptr;
            s.bad(s.g.mSystem->loadCommandReplay((s.g.mFolder + "/No Such Capture").c_str(), 0, &replay),
                ZEVO_ERR_FILE_NOTFOUND);
            s.refused(s.g.mSystem->loadCommandReplay(
                (s.g.mFolder + "/Build/Desktop/" + bankNames()[0] + ".bank").c_str(), 0, &replay));
            s.bad(s.g.mSystem->loadCommandReplay(nullptr, 0, &replay), ZEVO_ERR_INVALID_PARAM);
        }),
        STEP("Sarnel::System::getBus", {
            Bus* b = nullptr;
            if (s.g.mBanks[0].handle && s.g.mBanks[1].handle && !s.g.mDamagedModels)
                s.good(s.g.mSystem->getBus(SurfaceBuses[c.pick(SurfaceBusCount)], &b), { ZEVO_ERR_OBJECT_NOTFOUND });
            if (c.pick(2))
                s.refused(s.g.mSystem->getBus("bus:/No Such Bus", &b));
            else
                s.refusedUnlessDamaged(s.g.mSystem->getBus("event:/SFX/Beep", &b));
            s.bad(s.g.mSystem->getBus(nullptr, &b), ZEVO_ERR_INVALID_PARAM);
        }),
        STEP("Sarnel::System::getBusByID", {
            Bus* b = nullptr;
            const ZEVO_GUID none { 1, 2, 3, { 4, 5, 6, 7, 8, 9, 10, 11 } };
            s.refused(s.g.mSystem->getBusByID(&none, &b));
            s.bad(s.g.mSystem->getBusByID(nullptr, &b), ZEVO_ERR_INVALID_PARAM);
        }),
        STEP("Sarnel::System::getVCA", {
            VCA* v = nullptr;
            if (s.g.mBanks[0].handle && s.g.mBanks[1].handle && !s.g.mDamagedModels)
                s.good(s.g.mSystem->getVCA("vca:/Gameplay", &v), { ZEVO_ERR_OBJECT_NOTFOUND });
            s.refused(s.g.mSystem->getVCA("vca:/No Such VCA", &v));
            s.bad(s.g.mSystem->getVCA(nullptr, &v), ZEVO_ERR_INVALID_PARAM);
        }),
        STEP("Sarnel::System::getVCAByID", {
            VCA* v = nullptr;
            const ZEVO_GUID none { 1, 2, 3, { 4, 5, 6, 7, 8, 9, 10, 11 } };
            s.refused(s.g.mSystem->getVCAByID(&none, &v));
            s.bad(s.g.mSystem->getVCAByID(nullptr, &v), ZEVO_ERR_INVALID_PARAM);
        }),
        STEP("Sarnel::System::setNumListeners", {
            s.good(s.g.mSystem->setNumListeners(1 + c.pick(ZEVO_MAX_LISTENERS)));
            s.bad(s.g.mSystem->setNumListeners(c.pick(2) ? 0 : ZEVO_MAX_LISTENERS + 1), ZEVO_ERR_INVALID_PARAM);
        }),
        STEP("Sarnel::System::setListenerAttributes", {
            ZEVO_3D_ATTRIBUTES a = attributes(c);
            s.good(s.g.mSystem->setListenerAttributes(c.pick(ZEVO_MAX_LISTENERS), &a), { ZEVO_ERR_INVALID_PARAM });
            ZEVO_RESULT want = ZEVO_OK;
            ZEVO_3D_ATTRIBUTES wrong = badAttributes(c, &want);
            s.bad(s.g.mSystem->setListenerAttributes(0, &wrong), want);
            s.bad(s.g.mSystem->setListenerAttributes(c.pick(2) ? -1 : ZEVO_MAX_LISTENERS, &a), ZEVO_ERR_INVALID_PARAM);
            s.bad(s.g.mSystem->setListenerAttributes(0, nullptr), ZEVO_ERR_INVALID_PARAM);
        }),
        STEP("Sarnel::System::getListenerAttributes", {
            ZEVO_3D_ATTRIBUTES a {};
            s.good(s.g.mSystem->getListenerAttributes(0, &a));
            s.bad(s.g.mSystem->getListenerAttributes(-1, &a), ZEVO_ERR_INVALID_PARAM);
            s.bad(s.g.mSystem->getListenerAttributes(0, nullptr), ZEVO_ERR_INVALID_PARAM);
        }),
        STEP("Sarnel::System::setListenerWeight", {
            static const float Weights[] = { 0.0f, 0.5f, 1.0f };
            s.good(s.g.mSystem->setListenerWeight(c.pick(ZEVO_MAX_LISTENERS), Weights[c.pick(3)]), { ZEVO_ERR_INVALID_PARAM });
            s.good(s.g.mSystem->setListenerWeight(0, 1.0f));
            static const float Bad[] = { -0.5f, 1.5f };
            s.bad(s.g.mSystem->setListenerWeight(0, Bad[c.pick(2)]), ZEVO_ERR_INVALID_PARAM);
            s.bad(s.g.mSystem->setListenerWeight(0, NaN), ZEVO_ERR_INVALID_FLOAT);
            s.bad(s.g.mSystem->setListenerWeight(ZEVO_MAX_LISTENERS, 1.0f), ZEVO_ERR_INVALID_PARAM);
        }),
        // ---- Sarnel::EventDescription.
        STEP("Sarnel::EventDescription::createInstance", {
            s.note();
            const int i = s.g.create(c.pick(int(s.g.events().size())));
            if (i >= 0 && c.pick(2))
                s.setCallbackOn(i, c);
            if (i >= 0 && c.pick(3))
                s.g.start(i);
            if (EventDescription* d = s.description(c))
                s.bad(d->createInstance(nullptr), ZEVO_ERR_INVALID_PARAM);
        }),
        // A damaged bank may list an event without its master track: the runtime calls that an inconsistency (28).
        STEP("Sarnel::EventDescription::getMinimumDistance", {
            if (EventDescription* d = s.description(c)) {
                float distance = 0;
                // With whole banks the second argument is ZEVO_OK, which allows nothing beyond
                // what good() accepts anyway.
                s.good(d->getMinimumDistance(&distance), s.g.mDamagedModels ? ZEVO_ERR_INTERNAL : ZEVO_OK);
                s.bad(d->getMinimumDistance(nullptr), ZEVO_ERR_INVALID_PARAM);
            }
        }),
        STEP("Sarnel::EventDescription::getMaximumDistance", {
            if (EventDescription* d = s.description(c)) {
                float distance = 0;
                s.good(d->getMaximumDistance(&distance), s.g.mDamagedModels ? ZEVO_ERR_INTERNAL : ZEVO_OK);
                s.bad(d->getMaximumDistance(nullptr), ZEVO_ERR_INVALID_PARAM);
            }
        }),
        STEP("Sarnel::EventDescription::loadSampleData", { s.note(); s.g.sampleData(c.pick(int(s.g.events().size())), true); }),
        STEP("Sarnel::EventDescription::unloadSampleData", {
            s.note();
            s.g.sampleData(c.pick(int(s.g.events().size())), false);
        }),
        STEP("Sarnel::EventDescription::getSampleLoadingState", {
            if (EventDescription* d = s.description(c))
                getter(s, d, &EventDescription::getSampleLoadingState);
        }),
        STEP("Sarnel::EventDescription::getInstanceCount", {
            if (EventDescription* d = s.description(c))
                getter(s, d, &EventDescription::getInstanceCount);
        }),
        STEP("Sarnel::EventDescription::getInstanceList", {
            if (EventDescription* d = s.description(c)) {
                EventInstance* list[32] = {};
                int count = 0;
                // The capacity is drawn from 0 to 32, so it can be zero or full but never larger
                // than the array.
                s.good(d->getInstanceList(list, c.pick(33), &count));
                s.bad(d->getInstanceList(list, -1, &count), ZEVO_ERR_INVALID_PARAM);
                s.bad(d->getInstanceList(list, 4, nullptr), ZEVO_ERR_INVALID_PARAM);
            }
        }),
        STEP("Sarnel::EventDescription::releaseAllInstances", {
            s.note();
            if (!(s.g.mOptions.avoid & AvoidCallsAfterRelease))
                s.g.releaseAll(c.pick(int(s.g.events().size())));
        }),
        // ---- Sarnel::EventInstance.
        STEP("Sarnel::EventInstance::start", {
            const int i = s.instanceIndex(c);
            if (i >= 0) { s.note(); s.g.start(i); }
            s.bad(NoInstance->start(), ZEVO_ERR_INVALID_HANDLE);
        }),
        STEP("Sarnel::EventInstance::stop", {
            const int i = s.instanceIndex(c);
            if (i >= 0) { s.note(); s.g.stop(i, c.pick(2)); }
            if (EventInstance* e = s.instance(c))
                s.bad(e->stop(c.pick(2) ? -1 : 2), ZEVO_ERR_INVALID_PARAM);
        }),
        STEP("Sarnel::EventInstance::release", {
            const int i = s.instanceIndex(c);
            if (i >= 0) { s.note(); s.g.release(i); }
            s.bad(NoInstance->release(), ZEVO_ERR_INVALID_HANDLE);
        }),
        STEP("Sarnel::EventInstance::triggerCue", {
            const int i = s.instanceIndex(c);
            if (i >= 0) { s.note(); s.g.cue(i); }
            s.bad(NoInstance->triggerCue(), ZEVO_ERR_INVALID_HANDLE);
        }),
        STEP("Sarnel::EventInstance::set3DAttributes", {
            if (EventInstance* e = s.instance(c)) {
                ZEVO_3D_ATTRIBUTES a = attributes(c);
                s.good(e->set3DAttributes(&a));
                // An instance's orientation is its own to choose: only what is no number is refused.
                ZEVO_RESULT want = ZEVO_OK;
                // The last argument leaves out the bad directions, so what remains is a NaN
                // position or an infinite velocity.
                ZEVO_3D_ATTRIBUTES wrong = badAttributes(c, &want, false);
                s.bad(e->set3DAttributes(&wrong), want);
                s.bad(e->set3DAttributes(nullptr), ZEVO_ERR_INVALID_PARAM);
            }
        }),
        STEP("Sarnel::EventInstance::getParameter", {
            if (EventInstance* e = s.instance(c)) {
                ParameterInstance* p = nullptr;
                s.refused(e->getParameter("No Such Parameter", &p));
                s.bad(e->getParameter(nullptr, &p), ZEVO_ERR_INVALID_PARAM);
            }
            const int i = s.instanceIndex(c);
            if (i < 0)
                return;
            if (const char* name = s.g.events()[size_t(s.g.eventOf(i))].parameter) {
                ParameterInstance* p = nullptr;
                s.good(s.g.mInstances[size_t(i)].handle->getParameter(name, &p), { ZEVO_ERR_NOT_LOADED });
            }
        }),
        STEP("Sarnel::EventInstance::getParameterByIndex", {
            if (EventInstance* e = s.instance(c)) {
                ParameterInstance* p = nullptr;
                int count = 0;
                if (e->getParameterCount(&count) == ZEVO_OK && count > 0)
                    s.good(e->getParameterByIndex(c.pick(count), &p));
                // Both -1 and count lie just outside the range. If the count could not be read
                // because the instance went, bad() accepts the dead handle.
                s.bad(e->getParameterByIndex(c.pick(2) ? -1 : count, &p), ZEVO_ERR_INVALID_PARAM);
                s.bad(e->getParameterByIndex(0, nullptr), ZEVO_ERR_INVALID_PARAM);
            }
        }),
        STEP("Sarnel::EventInstance::getParameterCount", {
            if (EventInstance* e = s.instance(c))
                getter(s, e, &EventInstance::getParameterCount);
        }),
        STEP("Sarnel::EventInstance::setParameterValue", {
            const int i = s.instanceIndex(c);
            if (i >= 0) { s.note(); s.g.setParameter(i, float(c.pick(4)) * 0.5f); }
            if (EventInstance* e = s.instance(c)) {
                s.refused(e->setParameterValue("No Such Parameter", 1.0f));
                s.bad(e->setParameterValue(nullptr, 1.0f), ZEVO_ERR_INVALID_PARAM);
                // This uses the instance at index i, as its event is known to have the parameter;
                // e was picked separately and may be another one.
                if (i >= 0 && s.g.events()[size_t(s.g.eventOf(i))].parameter)
                    s.bad(s.g.mInstances[size_t(i)].handle->setParameterValue(s.g.events()[size_t(s.g.eventOf(i))].parameter, NaN),
                        ZEVO_ERR_INVALID_FLOAT);
            }
        }),
        STEP("Sarnel::EventInstance::setParameterValueByIndex", {
            if (EventInstance* e = s.instance(c)) {
                int count = 0;
                if (e->getParameterCount(&count) == ZEVO_OK && count > 0) {
                    // A parameter may exist without being settable by the game, so
                    // ZEVO_ERR_INVALID_PARAM passes even for an index in range.
                    s.good(e->setParameterValueByIndex(c.pick(count), float(c.pick(3))), { ZEVO_ERR_INVALID_PARAM });
                    s.bad(e->setParameterValueByIndex(0, NaN), ZEVO_ERR_INVALID_FLOAT);
                }
                s.bad(e->setParameterValueByIndex(c.pick(2) ? -1 : count, 0.0f), ZEVO_ERR_INVALID_PARAM);
            }
        }),
        STEP("Sarnel::EventInstance::setPaused", {
            const int i = s.instanceIndex(c);
            if (i >= 0 && !(s.g.mOptions.avoid & AvoidPause)) { s.note(); s.g.setPaused(i, c.pick(2) != 0); }
            s.bad(NoInstance->setPaused(true), ZEVO_ERR_INVALID_HANDLE);
        }),
        STEP("Sarnel::EventInstance::getPaused", {
            if (EventInstance* e = s.instance(c))
                getter(s, e, &EventInstance::getPaused);
        }),
        STEP("Sarnel::EventInstance::setVolume", {
            const int i = s.instanceIndex(c);
            if (i >= 0) { s.note(); s.g.setVolume(i, float(c.pick(5)) * 0.5f); }
            if (EventInstance* e = s.instance(c)) {
                s.bad(e->setVolume(c.pick(2) ? -1.0f : 2e6f), ZEVO_ERR_INVALID_PARAM);
                s.bad(e->setVolume(NaN), ZEVO_ERR_INVALID_FLOAT);
            }
        }),
        STEP("Sarnel::EventInstance::setPitch", {
            const int i = s.instanceIndex(c);
            if (i >= 0) { s.note(); s.g.setPitch(i, 0.5f + 0.5f * float(c.pick(4))); }
            if (EventInstance* e = s.instance(c)) {
                s.bad(e->setPitch(-1.0f), ZEVO_ERR_INVALID_PARAM);
                s.bad(e->setPitch(c.pick(2) ? NaN : Inf), ZEVO_ERR_INVALID_FLOAT);
            }
        }),
        STEP("Sarnel::EventInstance::setProperty", {
            if (EventInstance* e = s.instance(c)) {
                static const float Values[] = { -1.0f, 0.0f, 1.0f, 20.0f, 100.0f };
                const int property = c.pick(ZEVO_SARNEL_EVENT_PROPERTY_MAX);
                // A schedule's delay or look-ahead changes when a start plays: set only to its own.
                const bool timing = property == ZEVO_SARNEL_EVENT_PROPERTY_SCHEDULE_DELAY
                    || property == ZEVO_SARNEL_EVENT_PROPERTY_SCHEDULE_LOOKAHEAD;
                // The two scheduling properties only ever get -1 here, so the times at which the
                // game expects starts to sound do not move.
                s.good(e->setProperty(property, timing ? -1.0f : Values[c.pick(5)]), { ZEVO_ERR_INVALID_PARAM });
                s.bad(e->setProperty(c.pick(2) ? -1 : ZEVO_SARNEL_EVENT_PROPERTY_MAX, 1.0f), ZEVO_ERR_INVALID_PARAM);
                s.bad(e->setProperty(0, NaN), ZEVO_ERR_INVALID_FLOAT);
            }
        }),
        STEP("Sarnel::EventInstance::setReverbLevel", {
            if (EventInstance* e = s.instance(c)) {
                s.good(e->setReverbLevel(c.pick(4), float(c.pick(3)) * 0.5f));
                s.bad(e->setReverbLevel(c.pick(2) ? -1 : 4, 1.0f), ZEVO_ERR_INVALID_PARAM);
                s.bad(e->setReverbLevel(0, -1.0f), ZEVO_ERR_INVALID_PARAM);
                s.bad(e->setReverbLevel(0, NaN), ZEVO_ERR_INVALID_FLOAT);
            }
        }),
        STEP("Sarnel::EventInstance::setTimelinePosition", {
            // A position before the start is the start.
            const int i = s.instanceIndex(c);
            if (i >= 0) { s.note(); s.g.setTimelinePosition(i, c.pick(5) == 0 ? -1 : c.pick(4) * 250); }
            s.bad(NoInstance->setTimelinePosition(0), ZEVO_ERR_INVALID_HANDLE);
        }),
        STEP("Sarnel::EventInstance::setListenerMask", {
            if (EventInstance* e = s.instance(c)) {
                static const unsigned Masks[] = { 1u, 3u, 0xFFu, 0x80u, 0xFFFFFFFFu };
                s.good(e->setListenerMask(Masks[c.pick(5)]));
                // No listener: silent, not refused.
                s.good(e->setListenerMask(0));
                // Ends with all listeners on, so the instance is not left silent for the steps
                // that follow.
                s.good(e->setListenerMask(0xFFFFFFFFu));
            }
        }),
        STEP("Sarnel::EventInstance::getChannelGroup", {
            if (EventInstance* e = s.instance(c)) {
                ChannelGroup* group = nullptr;
                s.good(e->getChannelGroup(&group), { ZEVO_ERR_NOT_LOADED });
                s.bad(e->getChannelGroup(nullptr), ZEVO_ERR_INVALID_PARAM);
            }
        }),
        STEP("Sarnel::EventInstance::getDescription", {
            if (EventInstance* e = s.instance(c))
                getter(s, e, &EventInstance::getDescription);
        }),
        STEP("Sarnel::EventInstance::setCallback", {
            const int i = s.instanceIndex(c);
            if (i >= 0 && !s.g.mInstances[size_t(i)].released)
                s.setCallbackOn(i, c);
            s.bad(NoInstance->setCallback(nullptr), ZEVO_ERR_INVALID_HANDLE);
        }),
        STEP("Sarnel::EventInstance::setUserData", {
            // Set to what the instance's callback already has.
            if (EventInstance* e = s.instance(c)) {
                void* data = nullptr;
                // Setting anything else would cut the callback off from its CallbackRecord.
                if (e->getUserData(&data) == ZEVO_OK)
                    s.good(e->setUserData(data));
            }
            s.bad(NoInstance->setUserData(nullptr), ZEVO_ERR_INVALID_HANDLE);
        }),
        STEP("Sarnel::EventInstance::getUserData", {
            if (EventInstance* e = s.instance(c))
                getter(s, e, &EventInstance::getUserData);
        }),
        // ---- Sarnel::ParameterInstance.
        STEP("Sarnel::ParameterInstance::getValue", {
            if (ParameterInstance* p = s.parameter(c))
                getter(s, p, &ParameterInstance::getValue);
        }),
        STEP("Sarnel::ParameterInstance::setValue", {
            if (ParameterInstance* p = s.parameter(c)) {
                s.good(p->setValue(float(c.pick(3))));
                s.bad(p->setValue(NaN), ZEVO_ERR_INVALID_FLOAT);
            }
        }),
        // ---- Sarnel::Bus.
        STEP("Sarnel::Bus::setVolume", {
            if (Bus* b = s.bus(c)) {
                s.good(b->setVolume(float(c.pick(3)) * 0.5f));
                s.bad(b->setVolume(c.pick(2) ? -1.0f : 2e6f), ZEVO_ERR_INVALID_PARAM);
                s.bad(b->setVolume(NaN), ZEVO_ERR_INVALID_FLOAT);
            }
        }),
        STEP("Sarnel::Bus::getVolume", { if (Bus* b = s.bus(c)) getter(s, b, &Bus::getVolume); }),
        STEP("Sarnel::Bus::setFaderLevel", {
            if (Bus* b = s.bus(c)) {
                // Only full level is set, so the fader does not change how loud the bus is for the
                // rest of the game.
                s.good(b->setFaderLevel(1.0f));
                s.bad(b->setFaderLevel(-1.0f), ZEVO_ERR_INVALID_PARAM);
            }
        }),
        STEP("Sarnel::Bus::setPaused", {
            s.note();
            if (!(s.g.mOptions.avoid & AvoidPause))
                s.g.busPaused(c.pick(7), c.pick(2) != 0);
        }),
        STEP("Sarnel::Bus::getPaused", { if (Bus* b = s.bus(c)) getter(s, b, &Bus::getPaused); }),
        STEP("Sarnel::Bus::setMute", { if (Bus* b = s.bus(c)) s.good(b->setMute(c.pick(3) == 0)); }),
        STEP("Sarnel::Bus::getMute", { if (Bus* b = s.bus(c)) getter(s, b, &Bus::getMute); }),
        STEP("Sarnel::Bus::stopAllEvents", {
            s.note();
            s.g.busStopAll(c.pick(7), c.pick(2));
            if (Bus* b = s.bus(c))
                s.bad(b->stopAllEvents(5), ZEVO_ERR_INVALID_PARAM);
        }),
        STEP("Sarnel::Bus::lockChannelGroup", {
            // Locks across unloads: the lock ends with the bus's bank.
            if (Bus* b = s.bus(c))
                s.good(b->lockChannelGroup(), { ZEVO_ERR_ALREADY_LOCKED });
        }),
        STEP("Sarnel::Bus::unlockChannelGroup", {
            if (Bus* b = s.bus(c))
                s.good(b->unlockChannelGroup(), { ZEVO_ERR_NOT_LOCKED });
        }),
        STEP("Sarnel::Bus::getChannelGroup", {
            if (Bus* b = s.bus(c)) {
                ChannelGroup* group = nullptr;
                s.good(b->getChannelGroup(&group), { ZEVO_ERR_NOT_LOADED });
                s.bad(b->getChannelGroup(nullptr), ZEVO_ERR_INVALID_PARAM);
            }
        }),
        // ---- Sarnel::Bank.
        STEP("Sarnel::Bank::getLoadingState", {
            if (Bank* b = s.bank(c)) {
                int state = 0;
                s.note();
                const ZEVO_RESULT r = b->getLoadingState(&state);
                // A load that failed gives its error as the result of this call, so an error is
                // fine as long as the state says so as well. Only an error beside some other state
                // is a fault, unless the bank has gone.
                if (r != ZEVO_OK && state != ZEVO_SARNEL_LOADING_STATE_ERROR && r != ZEVO_ERR_INVALID_HANDLE)
                    s.fail("Bank::getLoadingState gave " + std::to_string(int(r)) + " without the error state");
                s.bad(b->getLoadingState(nullptr), ZEVO_ERR_INVALID_PARAM);
            }
        }),
        STEP("Sarnel::Bank::loadSampleData", { s.note(); s.g.bankSampleData(c.pick(int(bankNames().size())), true); }),
        STEP("Sarnel::Bank::unloadSampleData", { s.note(); s.g.bankSampleData(c.pick(int(bankNames().size())), false); }),
        STEP("Sarnel::Bank::getSampleLoadingState", { if (Bank* b = s.bank(c)) getter(s, b, &Bank::getSampleLoadingState); }),
        STEP("Sarnel::Bank::unload", {
            const int bank = c.pick(int(bankNames().size()));
            if (bank >= 2 || !(s.g.mOptions.avoid & AvoidMasterUnload)) {
                s.note();
                s.g.unloadBank(bank);
            }
            s.bad(reinterpret_cast<Bank*>(uintptr_t(0x7ff00006u))->unload(), ZEVO_ERR_INVALID_HANDLE);
        }),
        STEP("Sarnel::Bank::getEventCount", { if (Bank* b = s.bank(c)) getter(s, b, &Bank::getEventCount); }),
        STEP("Sarnel::Bank::getEventList", {
            if (Bank* b = s.bank(c)) {
                EventDescription* list[32] = {};
                int count = 0;
                s.good(b->getEventList(list, c.pick(33), &count), { ZEVO_ERR_NOT_LOADED });
                s.bad(b->getEventList(list, -1, &count), ZEVO_ERR_INVALID_PARAM);
            }
        }),
        STEP("Sarnel::Bank::getBusCount", { if (Bank* b = s.bank(c)) getter(s, b, &Bank::getBusCount); }),
        STEP("Sarnel::Bank::getBusList", {
            if (Bank* b = s.bank(c)) {
                Bus* list[32] = {};
                int count = 0;
                s.good(b->getBusList(list, c.pick(33), &count), { ZEVO_ERR_NOT_LOADED });
                s.bad(b->getBusList(list, -1, &count), ZEVO_ERR_INVALID_PARAM);
            }
        }),
        STEP("Sarnel::Bank::getVCACount", { if (Bank* b = s.bank(c)) getter(s, b, &Bank::getVCACount); }),
        STEP("Sarnel::Bank::getVCAList", {
            if (Bank* b = s.bank(c)) {
                VCA* list[8] = {};
                int count = 0;
                // The array holds 8, and the capacity drawn is at most that.
                s.good(b->getVCAList(list, c.pick(9), &count), { ZEVO_ERR_NOT_LOADED });
                s.bad(b->getVCAList(list, 4, nullptr), ZEVO_ERR_INVALID_PARAM);
            }
        }),
        // ---- Sarnel::CommandReplay: no capture of a game can be made through the headers, so a game holds none
        // of its handles: each refuses one that names nothing.
        STEP("Sarnel::CommandReplay::start", { s.bad(reinterpret_cast<CommandReplay*>(uintptr_t(0x7ff0000au))->start(), ZEVO_ERR_INVALID_HANDLE); }),
        STEP("Sarnel::CommandReplay::stop", { s.bad(reinterpret_cast<CommandReplay*>(uintptr_t(0x7ff0000au))->stop(), ZEVO_ERR_INVALID_HANDLE); }),
        STEP("Sarnel::CommandReplay::setPaused", { s.bad(reinterpret_cast<CommandReplay*>(uintptr_t(0x7ff0000au))->setPaused(true), ZEVO_ERR_INVALID_HANDLE); }),
        STEP("Sarnel::CommandReplay::getPaused", {
            bool paused = false;
            s.bad(reinterpret_cast<CommandReplay*>(uintptr_t(0x7ff0000au))->getPaused(&paused), ZEVO_ERR_INVALID_HANDLE);
        }),
        STEP("Sarnel::CommandReplay::seekToTime", { s.bad(reinterpret_cast<CommandReplay*>(uintptr_t(0x7ff0000au))->seekToTime(1.0f), ZEVO_ERR_INVALID_HANDLE); }),
        STEP("Sarnel::CommandReplay::setBankPath", { s.bad(reinterpret_cast<CommandReplay*>(uintptr_t(0x7ff0000au))->setBankPath("x"), ZEVO_ERR_INVALID_HANDLE); }),
        STEP("Sarnel::CommandReplay::getLength", {
            float seconds = 0;
            s.bad(reinterpret_cast<CommandReplay*>(uintptr_t(0x7ff0000au))->getLength(&seconds), ZEVO_ERR_INVALID_HANDLE);
        }),
        STEP("Sarnel::CommandReplay::getCurrentTime", {
            float seconds = 0;
            s.bad(reinterpret_cast<CommandReplay*>(uintptr_t(0x7ff0000au))->getCurrentTime(&seconds), ZEVO_ERR_INVALID_HANDLE);
        }),
        STEP("Sarnel::CommandReplay::isPlaying", {
            bool playing = false;
            s.bad(reinterpret_cast<CommandReplay*>(uintptr_t(0x7ff0000au))->isPlaying(&playing), ZEVO_ERR_INVALID_HANDLE);
        }),
        STEP("Sarnel::CommandReplay::release", { s.bad(reinterpret_cast<CommandReplay*>(uintptr_t(0x7ff0000au))->release(), ZEVO_ERR_INVALID_HANDLE); }),
        // ---- Sarnel::VCA.
        STEP("Sarnel::VCA::setVolume", {
            s.note();
            s.g.vcaVolume(float(c.pick(3)) * 0.5f);
            VCA* v = nullptr;
            if (s.g.mSystem->getVCA("vca:/Gameplay", &v) == ZEVO_OK) {
                s.bad(v->setVolume(-1.0f), ZEVO_ERR_INVALID_PARAM);
                s.bad(v->setVolume(NaN), ZEVO_ERR_INVALID_FLOAT);
            }
        }),
        STEP("Sarnel::VCA::getVolume", {
            VCA* v = nullptr;
            if (s.g.mSystem->getVCA("vca:/Gameplay", &v) == ZEVO_OK)
                getter(s, v, &VCA::getVolume);
        }),
        STEP("Sarnel::VCA::setFaderLevel", {
            VCA* v = nullptr;
            if (s.g.mSystem->getVCA("vca:/Gameplay", &v) == ZEVO_OK) {
                // Set to full level only, as for the bus, because the game keeps track of the VCA
                // through its volume.
                s.good(v->setFaderLevel(1.0f));
                s.bad(v->setFaderLevel(2e6f), ZEVO_ERR_INVALID_PARAM);
            }
        }),
    };
}

namespace {

// A second engine beside the runtime's: `before` with it made, `after` once it is started; then released.
void secondEngine(Surface& s, const std::function<void(Zevo::System*)>& before,
    const std::function<void(Zevo::System*)>& after)
{
    // Set-up calls that the game's running engine would refuse are tried on this one. Either
    // function may be empty. The engine is released on the way out, so the callbacks must not keep
    // it, nor any object made from it.
    Zevo::System* e = nullptr;
    const ZEVO_RESULT made = Zevo::createSystem(&e);
    // If no further engine can be made, the step is skipped without a failure.
    if (made != ZEVO_OK || !e)
        return;
    // Chosen before the caller's set-up runs, so no sound device is used. A step that changes the
    // output there has to put this one back.
    e->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT);
    if (before)
        before(e);
    // Mixing and streaming happen inside update() with these flags, so what the step does runs on
    // this thread. If init fails, the second function is not called, but the engine is still
    // released.
    if (e->init(8, ZEVO_INIT_MIX_FROM_UPDATE | ZEVO_INIT_STREAM_FROM_UPDATE, nullptr) == ZEVO_OK && after)
        after(e);
    e->update();
    if (e->release() != ZEVO_OK)
        s.fail("a second engine does not release");
}

} // namespace

// Lists the steps for the engine's header, joined behind the runtime's. Where the runtime keeps a
// setting of the game's engine for itself, the step uses a second engine; controls the runtime
// made are read, or set and put back, and lasting changes go to the game's own.
std::vector<Step> Surface::engineSteps()
{
    return {
        STEP("createSystem", {
            s.bad(Zevo::createSystem(nullptr), ZEVO_ERR_INVALID_PARAM);
            secondEngine(s, [&](Zevo::System*) { s.note(); }, nullptr);
        }),
        STEP("getMemoryStats", {
            int current = 0, peak = 0;
            s.good(Zevo::getMemoryStats(&current, &peak, c.pick(2) != 0));
            s.good(Zevo::getMemoryStats(nullptr, nullptr, false));
        }),
        // The network time-out is the process's: set to the value it starts with, so that no other test meets
        // another one.
        STEP("setNetworkTimeout", {
            s.bad(Zevo::setNetworkTimeout(c.pick(2) ? 0 : -1), ZEVO_ERR_INVALID_PARAM);
            s.good(Zevo::setNetworkTimeout(5000));
        }),
        STEP("getNetworkTimeout", {
            int timeout = 0;
            s.good(Zevo::getNetworkTimeout(&timeout));
            s.bad(Zevo::getNetworkTimeout(nullptr), ZEVO_ERR_INVALID_PARAM);
        }),
        // ---- System: the set-up before init on a second engine, refused after init on the game's.
        STEP("System::release", {
            secondEngine(s, nullptr, [&](Zevo::System* e) {
                Zevo::Sound* sound = nullptr;
                ZEVO_CREATESOUNDEXINFO info {};
                info.cbsize = sizeof info;
                info.length = unsigned(s.shared.line.size());
                // Uses the callbacks' copy of the tone, which outlives this engine.
                if (e->createSound(s.shared.line.data(), ZEVO_OPENMEMORY, &info, &sound) == ZEVO_OK) {
                    e->playSound(sound, nullptr, false, nullptr);
                    e->update();
                    // Released by the game, or left to the engine's release, which frees it too.
                    if (c.pick(2))
                        sound->release();
                }
                s.note();
            });
        }),
        STEP("System::setOutput", {
            secondEngine(s, [&](Zevo::System* e) {
                s.good(e->setOutput(c.pick(2) ? ZEVO_OUTPUTTYPE_NOSOUND_NRT : ZEVO_OUTPUTTYPE_NOSOUND));
                s.bad(e->setOutput(c.pick(2) ? -1 : 999), ZEVO_ERR_PLUGIN_UNAVAILABLE);
                // Back to the silent output before secondEngine starts the engine, whatever the
                // pick above set.
                e->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT);
            }, nullptr);
            // The game's engine: its own output again, and one that no plug-in gives, which leaves it as it was.
            int output = 0;
            s.g.mEngine->getOutput(&output);
            s.good(s.g.mEngine->setOutput(output));
            s.bad(s.g.mEngine->setOutput(999), ZEVO_ERR_PLUGIN_UNAVAILABLE);
            int drivers = 0;
            s.good(s.g.mEngine->getNumDrivers(&drivers));
        }),
        STEP("System::getOutput", { getter(s, s.g.mEngine, &Zevo::System::getOutput); }),
        STEP("System::setOutputByPlugin", {
            s.refused(s.g.mEngine->setOutputByPlugin(0xFFFFFFu));
        }),
        STEP("System::getOutputByPlugin", {
            unsigned handle = 0;
            s.good(s.g.mEngine->getOutputByPlugin(&handle));
            s.bad(s.g.mEngine->getOutputByPlugin(nullptr), ZEVO_ERR_INVALID_PARAM);
        }),
        STEP("System::getNumDrivers", { getter(s, s.g.mEngine, &Zevo::System::getNumDrivers); }),
        STEP("System::getDriverInfo", {
            int count = 0;
            s.g.mEngine->getNumDrivers(&count);
            char name[64];
            ZEVO_GUID guid {};
            int rate = 0, channels = 0;
            ZEVO_SPEAKERMODE mode {};
            if (count > 0)
                s.good(s.g.mEngine->getDriverInfo(c.pick(count), name, sizeof name, &guid, &rate, &mode, &channels));
            s.bad(s.g.mEngine->getDriverInfo(count, name, sizeof name, &guid, &rate, &mode, &channels), ZEVO_ERR_INVALID_PARAM);
            s.bad(s.g.mEngine->getDriverInfo(-1, name, sizeof name, &guid, &rate, &mode, &channels), ZEVO_ERR_INVALID_PARAM);
        }),
        STEP("System::setDriver", {
            secondEngine(s, [&](Zevo::System* e) {
                s.good(e->setDriver(0));
                s.bad(e->setDriver(1000), ZEVO_ERR_INVALID_PARAM);
            }, nullptr);
        }),
        STEP("System::getDriver", { getter(s, s.g.mEngine, &Zevo::System::getDriver); }),
        STEP("System::setSoftwareFormat", {
            secondEngine(s, [&](Zevo::System* e) {
                static const int Rates[] = { 22050, 44100, 48000 };
                const int rate = Rates[c.pick(3)];
                s.good(e->setSoftwareFormat(rate, c.pick(2) ? ZEVO_SPEAKERMODE_STEREO : ZEVO_SPEAKERMODE_5POINT1, 0));
                s.bad(e->setSoftwareFormat(48000, ZEVO_SPEAKERMODE_MAX, 0), ZEVO_ERR_INVALID_PARAM);
                s.bad(e->setSoftwareFormat(c.pick(2) ? 10000000 : 7999, ZEVO_SPEAKERMODE_STEREO, 0), ZEVO_ERR_INVALID_PARAM);
                // Rate 0 keeps the rate set before.
                int kept = 0;
                // The third call changes only the speaker mode. Having set 44,100 before, the
                // engine must still say 44,100.
                if (s.good(e->setSoftwareFormat(0, ZEVO_SPEAKERMODE_STEREO, 0)) && e->getSoftwareFormat(&kept, nullptr, nullptr) == ZEVO_OK
                    && kept != rate)
                    s.fail("System::setSoftwareFormat with rate 0 did not keep the rate set before");
            }, nullptr);
            s.bad(s.g.mEngine->setSoftwareFormat(48000, ZEVO_SPEAKERMODE_STEREO, 0), ZEVO_ERR_AFTER_INIT);
        }),
        STEP("System::getSoftwareFormat", {
            int rate = 0, raw = 0;
            ZEVO_SPEAKERMODE mode {};
            s.good(s.g.mEngine->getSoftwareFormat(&rate, &mode, &raw));
            s.good(s.g.mEngine->getSoftwareFormat(nullptr, nullptr, nullptr));
        }),
        STEP("System::getDSPBufferSize", {
            unsigned length = 0;
            int count = 0;
            s.good(s.g.mEngine->getDSPBufferSize(&length, &count));
        }),
        STEP("System::setFileSystem", {
            secondEngine(s, [&](Zevo::System* e) {
                s.good(e->setFileSystem(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, c.pick(2) ? 2048 : 0));
                // A negative block alignment keeps the one set before.
                s.good(e->setFileSystem(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, -1));
            }, nullptr);
        }),
        STEP("System::setAdvancedSettings", {
            secondEngine(s, [&](Zevo::System* e) {
                ZEVO_ADVANCEDSETTINGS a {};
                a.cbSize = sizeof a;
                // Sets the values just read, so the call is tried without changing anything. The
                // size field has to be filled in first, as it tells the engine which struct the
                // caller knows; the wrong copy below claims 4 bytes.
                if (s.good(e->getAdvancedSettings(&a)))
                    s.good(e->setAdvancedSettings(&a));
                ZEVO_ADVANCEDSETTINGS wrong = a;
                wrong.cbSize = 4;
                s.bad(e->setAdvancedSettings(&wrong), ZEVO_ERR_INVALID_PARAM);
                s.bad(e->setAdvancedSettings(nullptr), ZEVO_ERR_INVALID_PARAM);
            }, nullptr);
        }),
        STEP("System::getAdvancedSettings", {
            ZEVO_ADVANCEDSETTINGS a {};
            a.cbSize = sizeof a;
            s.good(s.g.mEngine->getAdvancedSettings(&a));
            s.bad(s.g.mEngine->getAdvancedSettings(nullptr), ZEVO_ERR_INVALID_PARAM);
        }),
        STEP("System::loadPlugin", {
            unsigned handle = 0;
            s.refused(s.g.mEngine->loadPlugin((s.g.mFolder + "/No Such Plug-in.so").c_str(), &handle));
            s.bad(s.g.mEngine->loadPlugin(nullptr, &handle), ZEVO_ERR_INVALID_PARAM);
        }),
        STEP("System::unloadPlugin", {
            // A plug-in the game registered and unloads again.
            ZEVO_DSP_DESCRIPTION d = copyUnit("Game Unit");
            unsigned handle = 0;
            if (s.good(s.g.mEngine->registerDSP(&d, &handle))) {
                s.good(s.g.mEngine->unloadPlugin(handle));
                // Gone now: a handle found nowhere removes nothing.
                s.good(s.g.mEngine->unloadPlugin(handle));
            }
        }),
        STEP("System::getNumNestedPlugins", {
            int count = 0;
            unsigned handle = 0;
            if (s.g.mEngine->getPluginHandle(ZEVO_PLUGINTYPE_DSP, 0, &handle) == ZEVO_OK)
                s.good(s.g.mEngine->getNumNestedPlugins(handle, &count));
            s.bad(s.g.mEngine->getNumNestedPlugins(0xFFFFFFu, &count), ZEVO_ERR_PLUGIN_UNAVAILABLE);
            s.bad(s.g.mEngine->getNumNestedPlugins(handle, nullptr), ZEVO_ERR_INVALID_PARAM);
        }),
        STEP("System::getNestedPlugin", {
            unsigned handle = 0, nested = 0;
            int count = 0;
            if (s.g.mEngine->getPluginHandle(ZEVO_PLUGINTYPE_DSP, 0, &handle) == ZEVO_OK
                && s.g.mEngine->getNumNestedPlugins(handle, &count) == ZEVO_OK && count > 0)
                s.good(s.g.mEngine->getNestedPlugin(handle, 0, &nested));
            s.refused(s.g.mEngine->getNestedPlugin(handle, 1000, &nested));
            s.bad(s.g.mEngine->getNestedPlugin(0xFFFFFFu, 0, &nested), ZEVO_ERR_PLUGIN_UNAVAILABLE);
        }),
        STEP("System::getNumPlugins", {
            int count = 0;
            s.good(s.g.mEngine->getNumPlugins(c.pick(ZEVO_PLUGINTYPE_MAX), &count));
            s.bad(s.g.mEngine->getNumPlugins(ZEVO_PLUGINTYPE_MAX, &count), ZEVO_ERR_INVALID_PARAM);
            s.bad(s.g.mEngine->getNumPlugins(ZEVO_PLUGINTYPE_DSP, nullptr), ZEVO_ERR_INVALID_PARAM);
        }),
        STEP("System::getPluginHandle", {
            int count = 0;
            unsigned handle = 0;
            const int type = c.pick(ZEVO_PLUGINTYPE_MAX);
            if (s.g.mEngine->getNumPlugins(type, &count) == ZEVO_OK && count > 0)
                s.good(s.g.mEngine->getPluginHandle(type, c.pick(count), &handle));
            s.bad(s.g.mEngine->getPluginHandle(type, count + 1000, &handle), ZEVO_ERR_INVALID_PARAM);
        }),
        STEP("System::getPluginInfo", {
            unsigned handle = 0, version = 0;
            int type = 0;
            char name[64];
            if (s.g.mEngine->getPluginHandle(ZEVO_PLUGINTYPE_DSP, 0, &handle) == ZEVO_OK)
                s.good(s.g.mEngine->getPluginInfo(handle, &type, name, sizeof name, &version));
            s.refused(s.g.mEngine->getPluginInfo(0xFFFFFFu, &type, name, sizeof name, &version));
        }),
        STEP("System::registerDSP", {
            ZEVO_DSP_DESCRIPTION d = copyUnit("Game Registered");
            unsigned handle = 0;
            if (s.good(s.g.mEngine->registerDSP(&d, &handle)))
                s.g.mEngine->unloadPlugin(handle);
            s.bad(s.g.mEngine->registerDSP(nullptr, &handle), ZEVO_ERR_INVALID_PARAM);
        }),
        STEP("System::getDSPInfoByPlugin", {
            ZEVO_DSP_DESCRIPTION d = copyUnit("Game Info");
            unsigned handle = 0;
            const ZEVO_DSP_DESCRIPTION* info = nullptr;
            if (s.g.mEngine->registerDSP(&d, &handle) == ZEVO_OK) {
                s.good(s.g.mEngine->getDSPInfoByPlugin(handle, &info));
                s.bad(s.g.mEngine->getDSPInfoByPlugin(handle, nullptr), ZEVO_ERR_INVALID_PARAM);
                // The description lives on this step's stack, so the plug-in is taken out again
                // before the step ends.
                s.g.mEngine->unloadPlugin(handle);
            }
            s.refused(s.g.mEngine->getDSPInfoByPlugin(0xFFFFFFu, &info));
        }),
        STEP("System::createDSP", {
            ZEVO_DSP_DESCRIPTION d = copyUnit("Game Copy Unit");
            Zevo::DSP* unit = nullptr;
            if (s.good(s.g.mEngine->createDSP(&d, &unit)) && s.newHandle(unit, "System::createDSP"))
                s.released(unit, Surface::Kind::Unit, unit->release());
            s.bad(s.g.mEngine->createDSP(nullptr, &unit), ZEVO_ERR_INVALID_PARAM);
            s.bad(s.g.mEngine->createDSP(&d, nullptr), ZEVO_ERR_INVALID_PARAM);
        }),
        STEP("System::createDSPByPlugin", {
            ZEVO_DSP_DESCRIPTION d = copyUnit("Game Plug-in Unit");
            unsigned handle = 0;
            Zevo::DSP* unit = nullptr;
            if (s.g.mEngine->registerDSP(&d, &handle) == ZEVO_OK) {
                // The unit is released before its plug-in is unloaded, since it still runs the
                // plug-in's callbacks.
                if (s.good(s.g.mEngine->createDSPByPlugin(handle, &unit)))
                    unit->release();
                s.g.mEngine->unloadPlugin(handle);
            }
            s.refused(s.g.mEngine->createDSPByPlugin(0xFFFFFFu, &unit));
        }),
        STEP("System::createDSPByType", {
            s.note();
            s.dsp(c);
            Zevo::DSP* unit = nullptr;
            s.refused(s.g.mEngine->createDSPByType(c.pick(2) ? -1 : Zevo::ZEVO_DSP_TYPE_MAX, &unit));
            s.bad(s.g.mEngine->createDSPByType(ZEVO_DSP_TYPE_LOWPASS, nullptr), ZEVO_ERR_INVALID_PARAM);
        }),
        STEP("System::init", {
            s.bad(s.g.mEngine->init(32, 0, nullptr), ZEVO_ERR_AFTER_INIT);
            secondEngine(s, [&](Zevo::System* e) {
                // Refused counts must leave the engine able to start: secondEngine calls init
                // again with good values right after this.
                s.refused(e->init(c.pick(2) ? -1 : 100000, 0, nullptr));
            }, nullptr);
        }),
        STEP("System::update", {
            // The game's engine is the runtime's to update: a second engine's.
            secondEngine(s, nullptr, [&](Zevo::System* e) { s.good(e->update()); });
        }),
        STEP("System::getSpeakerPosition", {
            float x = 0, y = 0;
            bool active = false;
            s.good(s.g.mEngine->getSpeakerPosition(c.pick(2), &x, &y, &active));
            s.bad(s.g.mEngine->getSpeakerPosition(c.pick(2) ? -1 : 1000, &x, &y, &active), ZEVO_ERR_INVALID_PARAM);
        }),
        STEP("System::get3DSettings", {
            float doppler = 0, distance = 0, rolloff = 0;
            s.good(s.g.mEngine->get3DSettings(&doppler, &distance, &rolloff));
            s.good(s.g.mEngine->get3DSettings(nullptr, nullptr, nullptr));
        }),
        STEP("System::set3DNumListeners", {
            // The runtime sets the engine's listeners each update from its own.
            secondEngine(s, nullptr, [&](Zevo::System* e) {
                s.good(e->set3DNumListeners(1 + c.pick(ZEVO_MAX_LISTENERS)));
                s.bad(e->set3DNumListeners(c.pick(2) ? 0 : ZEVO_MAX_LISTENERS + 1), ZEVO_ERR_INVALID_PARAM);
            });
        }),
        STEP("System::set3DListenerAttributes", {
            secondEngine(s, nullptr, [&](Zevo::System* e) {
                const ZEVO_3D_ATTRIBUTES a = attributes(c);
                s.good(e->set3DListenerAttributes(0, &a.position, &a.velocity, &a.forward, &a.up));
                // Null for the parts that are not given: velocity and the two directions may be
                // left out.
                s.good(e->set3DListenerAttributes(0, &a.position, nullptr, nullptr, nullptr));
                const ZEVO_VECTOR bad = vec(NaN, 0, 0);
                s.bad(e->set3DListenerAttributes(0, &bad, nullptr, nullptr, nullptr), ZEVO_ERR_INVALID_FLOAT);
                s.bad(e->set3DListenerAttributes(ZEVO_MAX_LISTENERS, &a.position, nullptr, nullptr, nullptr), ZEVO_ERR_INVALID_PARAM);
            });
        }),
        STEP("System::get3DListenerAttributes", {
            ZEVO_VECTOR p {}, v {}, f {}, u {};
            s.good(s.g.mEngine->get3DListenerAttributes(0, &p, &v, &f, &u));
            s.bad(s.g.mEngine->get3DListenerAttributes(c.pick(2) ? -1 : ZEVO_MAX_LISTENERS, &p, &v, &f, &u), ZEVO_ERR_INVALID_PARAM);
        }),
        STEP("System::getSpeakerModeChannels", {
            int channels = 0;
            s.good(s.g.mEngine->getSpeakerModeChannels(ZEVO_SPEAKERMODE_MONO + c.pick(6), &channels));
            s.bad(s.g.mEngine->getSpeakerModeChannels(ZEVO_SPEAKERMODE_MAX, &channels), ZEVO_ERR_INVALID_PARAM);
            s.bad(s.g.mEngine->getSpeakerModeChannels(ZEVO_SPEAKERMODE_STEREO, nullptr), ZEVO_ERR_INVALID_PARAM);
        }),
        STEP("System::getDefaultMixMatrix", {
            float matrix[32 * 32];
            s.good(s.g.mEngine->getDefaultMixMatrix(ZEVO_SPEAKERMODE_MONO + c.pick(6), ZEVO_SPEAKERMODE_MONO + c.pick(6), matrix, 0));
            s.bad(s.g.mEngine->getDefaultMixMatrix(ZEVO_SPEAKERMODE_STEREO, ZEVO_SPEAKERMODE_STEREO, nullptr, 0), ZEVO_ERR_INVALID_PARAM);
            s.refused(s.g.mEngine->getDefaultMixMatrix(ZEVO_SPEAKERMODE_MAX, ZEVO_SPEAKERMODE_STEREO, matrix, 0));
        }),
        STEP("System::getVersion", { getter(s, s.g.mEngine, &Zevo::System::getVersion); }),
        STEP("System::getCPUUsage", {
            float a = 0, b = 0, d = 0, e = 0, t = 0;
            s.good(s.g.mEngine->getCPUUsage(&a, &b, &d, &e, &t));
            s.good(s.g.mEngine->getCPUUsage(nullptr, nullptr, nullptr, nullptr, nullptr));
        }),
        STEP("System::getFileUsage", {
            long long a = 0, b = 0, d = 0;
            s.good(s.g.mEngine->getFileUsage(&a, &b, &d));
        }),
        STEP("System::getMasterChannelGroup", { getter(s, s.g.mEngine, &Zevo::System::getMasterChannelGroup); }),
        STEP("System::createChannelGroup", {
            s.note();
            s.ownGroup(c);
            s.bad(s.g.mEngine->createChannelGroup("x", nullptr), ZEVO_ERR_INVALID_PARAM);
        }),
        STEP("System::createSound", {
            s.note();
            s.makeSound(c.pick(2) ? 0 : 2);
            Sound* sound = nullptr;
            static const char Junk[] = "RIFF\x10\0\0\0WAVEjunk";
            ZEVO_CREATESOUNDEXINFO info {};
            info.cbsize = sizeof info;
            info.length = sizeof Junk;
            switch (c.pick(4)) {
            case 0: s.refused(s.g.mEngine->createSound(Junk, ZEVO_OPENMEMORY, &info, &sound)); break;
            case 1: s.bad(s.g.mEngine->createSound(nullptr, 0, nullptr, &sound), ZEVO_ERR_INVALID_PARAM); break;
            case 2: s.bad(s.g.mEngine->createSound("x.wav", 0, nullptr, nullptr), ZEVO_ERR_INVALID_PARAM); break;
            default:
                // Only the missing file is wrong here, so the error has to name it. In each case
                // sound should stay null; the code after the switch releases it if a call made one
                // all the same.
                s.bad(s.g.mEngine->createSound((s.g.mFolder + "/No Such File.wav").c_str(), 0, nullptr, &sound), ZEVO_ERR_FILE_NOTFOUND);
                break;
            }
            if (sound)
                sound->release();
        }),
        STEP("System::createStream", {
            s.note();
            s.makeSound(1);
            Sound* sound = nullptr;
            s.bad(s.g.mEngine->createStream((s.g.mFolder + "/No Such File.wav").c_str(), 0, nullptr, &sound), ZEVO_ERR_FILE_NOTFOUND);
            if (sound)
                sound->release();
        }),
        STEP("System::playSound", {
            s.note();
            s.ownChannel(c);
            Channel* channel = nullptr;
            s.bad(s.g.mEngine->playSound(nullptr, nullptr, false, &channel), ZEVO_ERR_INVALID_HANDLE);
        }),
        STEP("System::playDSP", {
            Zevo::DSP* unit = nullptr;
            if (s.g.mEngine->createDSPByType(Zevo::ZEVO_DSP_TYPE_OSCILLATOR, &unit) != ZEVO_OK)
                return;
            Channel* channel = nullptr;
            // Every channel may be held by one that was started paused and never played (instances and buses
            // paused while the runtime started their sounds): none plays that could be taken over, so there is none
            // to give.
            if (s.good(s.g.mEngine->playDSP(unit, s.ownGroup(c), true, &channel), ZEVO_ERR_CHANNEL_ALLOC) && channel)
                channel->stop();
            s.bad(s.g.mEngine->playDSP(nullptr, nullptr, false, &channel), ZEVO_ERR_INVALID_PARAM);
            unit->release();
        }),
        // ---- ChannelControl, on the runtime's groups and the game's own channels and groups.
        STEP("ChannelControl::getSystemObject", {
            if (Target t = s.control(c)) {
                Zevo::System* owner = nullptr;
                // The runtime and the game share one engine, so both kinds of control have to name
                // it.
                if (s.good(t->getSystemObject(&owner)) && owner != s.g.mEngine)
                    s.fail("ChannelControl::getSystemObject names another engine");
                s.bad(t->getSystemObject(nullptr), ZEVO_ERR_INVALID_PARAM);
            }
        }),
        STEP("ChannelControl::stop", {
            bool own = false;
            if (Channel* channel = s.channel(c, &own); channel && own)
                s.good(channel->stop());
            ChannelGroup* group = s.group(c, &own);
            if (group && own)
                s.good(group->stop());
            s.bad(reinterpret_cast<ChannelGroup*>(uintptr_t(0x7ff00010u))->stop(), ZEVO_ERR_INVALID_HANDLE);
        }),
        STEP("ChannelControl::setPaused", { boolSetter(s, c, s.control(c), &ChannelControl::setPaused, &ChannelControl::getPaused); }),
        STEP("ChannelControl::getPaused", { getter(s, s.control(c).control, &ChannelControl::getPaused); }),
        STEP("ChannelControl::setVolume", {
            floatSetter(s, c, s.control(c), &ChannelControl::setVolume, &ChannelControl::getVolume, { 0.0f, 0.5f, 1.0f, 2.0f }, { -0.1f, 1.1e6f });
        }),
        STEP("ChannelControl::getVolume", { getter(s, s.control(c).control, &ChannelControl::getVolume); }),
        STEP("ChannelControl::setVolumeRamp", { boolSetter(s, c, s.control(c), &ChannelControl::setVolumeRamp, &ChannelControl::getVolumeRamp); }),
        STEP("ChannelControl::getVolumeRamp", { getter(s, s.control(c).control, &ChannelControl::getVolumeRamp); }),
        STEP("ChannelControl::getAudibility", { getter(s, s.control(c).control, &ChannelControl::getAudibility); }),
        STEP("ChannelControl::setPitch", {
            floatSetter(s, c, s.control(c), &ChannelControl::setPitch, &ChannelControl::getPitch, { 0.5f, 1.0f, 2.0f }, { 257.0f });
        }),
        STEP("ChannelControl::getPitch", { getter(s, s.control(c).control, &ChannelControl::getPitch); }),
        STEP("ChannelControl::setMute", { boolSetter(s, c, s.control(c), &ChannelControl::setMute, &ChannelControl::getMute); }),
        STEP("ChannelControl::getMute", { getter(s, s.control(c).control, &ChannelControl::getMute); }),
        STEP("ChannelControl::setReverbProperties", {
            if (Target t = s.control(c)) {
                const int instance = c.pick(4);
                // The master group feeds no reverb: the reverbs feed it.
                if (t.control == s.g.mMaster) {
                    // The step ends here for the master group, since there is no level to read or
                    // set back on it.
                    s.bad(t->setReverbProperties(instance, 1.0f), ZEVO_ERR_DSP_CONNECTION);
                    return;
                }
                float before = 0;
                const bool had = t->getReverbProperties(instance, &before) == ZEVO_OK;
                s.good(t->setReverbProperties(instance, float(c.pick(3)) * 0.5f));
                s.bad(t->setReverbProperties(instance, NaN), ZEVO_ERR_INVALID_FLOAT);
                s.bad(t->setReverbProperties(instance, -1.0f), ZEVO_ERR_INVALID_PARAM);
                s.refused(t->setReverbProperties(c.pick(2) ? -1 : 4, 1.0f));
                // Done for the game's own controls as well, so that reverb sends do not pile up on
                // them over many steps.
                if (had)
                    t->setReverbProperties(instance, before);
            }
        }),
        STEP("ChannelControl::getReverbProperties", {
            if (Target t = s.control(c)) {
                float wet = 0;
                s.good(t->getReverbProperties(c.pick(4), &wet));
                s.bad(t->getReverbProperties(0, nullptr), ZEVO_ERR_INVALID_PARAM);
                s.refused(t->getReverbProperties(4, &wet));
            }
        }),
        STEP("ChannelControl::setLowPassGain", {
            floatSetter(s, c, s.control(c), &ChannelControl::setLowPassGain, &ChannelControl::getLowPassGain, { 0.0f, 0.5f, 1.0f }, {});
        }),
        STEP("ChannelControl::getLowPassGain", {
            // A group has no low-pass of its own: it reads full gain, a channel the gain it was given.
            if (Target t = s.control(c)) {
                float gain = -1.0f;
                if (s.good(t->getLowPassGain(&gain)) && !(gain >= 0.0f && gain <= 1.0f))
                    s.fail("ChannelControl::getLowPassGain wrote no gain");
                s.bad(t->getLowPassGain(nullptr), ZEVO_ERR_INVALID_PARAM);
            }
        }),
        STEP("ChannelControl::setMode", {
            if (Target t = s.control(c)) {
                unsigned before = 0;
                t->getMode(&before);
                static const unsigned Modes[] = { ZEVO_MODE_2D, ZEVO_MODE_3D, ZEVO_MODE_3D | ZEVO_3D_ROLLOFF_LINEAR,
                    ZEVO_MODE_3D | ZEVO_3D_HEADRELATIVE, ZEVO_LOOP_DISABLED };
                s.good(t->setMode(Modes[c.pick(5)]), { ZEVO_ERR_NEEDS_3D });
                // The old mode comes back on the runtime's controls only. Its 2D or 3D choice
                // decides how the instance is heard, so the steps must not leave it changed.
                if (!t.own)
                    t->setMode(before);
            }
        }),
        STEP("ChannelControl::getMode", { getter(s, s.control(c).control, &ChannelControl::getMode); }),
        STEP("ChannelControl::setCallback", {
            bool own = false;
            if (Channel* channel = s.channel(c, &own); channel && own) {
                // Only the game's own channels are touched: the runtime may have callbacks of its
                // own on its channels, and these would be replaced.
                s.good(channel->setCallback(c.pick(2) ? channelCallback : nullptr));
            }
            s.bad(reinterpret_cast<ChannelGroup*>(uintptr_t(0x7ff00010u))->setCallback(nullptr), ZEVO_ERR_INVALID_HANDLE);
        }),
        STEP("ChannelControl::isPlaying", { getter(s, s.control(c).control, &ChannelControl::isPlaying); }),
        STEP("ChannelControl::setPan", {
            if (Target t = s.control(c)) {
                s.good(t->setPan(float(c.pick(5) - 2) * 0.5f));
                s.bad(t->setPan(NaN), ZEVO_ERR_INVALID_FLOAT);
                // There is no getter to save the pan with, so a control of the runtime's is set to
                // the centre.
                if (!t.own)
                    t->setPan(0.0f);
            }
        }),
        STEP("ChannelControl::setMixLevelsOutput", {
            if (Target t = s.ownControl(c)) {
                s.good(t->setMixLevelsOutput(1, 1, 0.5f, 0, 0.5f, 0.5f, 0, 0));
                s.bad(t->setMixLevelsOutput(1, NaN, 0, 0, 0, 0, 0, 0), ZEVO_ERR_INVALID_FLOAT);
                s.bad(t->setMixLevelsOutput(1, -1, 0, 0, 0, 0, 0, 0), ZEVO_ERR_INVALID_PARAM);
            }
        }),
        STEP("ChannelControl::setMixLevelsInput", {
            if (Target t = s.ownControl(c)) {
                // One more than the 32 levels allowed, so that the refused call with 33 still
                // points at real memory.
                float levels[33] = { 1.0f, 0.5f };
                s.good(t->setMixLevelsInput(levels, 1 + c.pick(2)));
                s.bad(t->setMixLevelsInput(levels, c.pick(2) ? 0 : 33), ZEVO_ERR_INVALID_PARAM);
                s.bad(t->setMixLevelsInput(nullptr, 2), ZEVO_ERR_INVALID_PARAM);
                levels[0] = NaN;
                s.bad(t->setMixLevelsInput(levels, 1), ZEVO_ERR_INVALID_FLOAT);
            }
        }),
        STEP("ChannelControl::setMixMatrix", {
            if (Target t = s.ownControl(c)) {
                float matrix[4] = { 1, 0, 0, 1 };
                s.good(t->setMixMatrix(matrix, 2, 2, 0));
                s.good(t->setMixMatrix(nullptr, 0, 0, 0));
                // Each call is wrong in one way: a row step of 1 for 2 columns, 33 output
                // channels, and a level of two million. The null matrix before them is a good
                // value.
                s.bad(t->setMixMatrix(matrix, 2, 2, 1), ZEVO_ERR_INVALID_PARAM);
                s.bad(t->setMixMatrix(matrix, 33, 1, 0), ZEVO_ERR_INVALID_PARAM);
                float big[4] = { 2e6f, 0, 0, 1 };
                s.bad(t->setMixMatrix(big, 2, 2, 0), ZEVO_ERR_INVALID_PARAM);
            }
        }),
        STEP("ChannelControl::getMixMatrix", {
            if (Target t = s.control(c)) {
                // Room for 32 by 32 channels, read with a row step of 32, so even the largest
                // matrix fits.
                float matrix[32 * 32];
                int out = 0, in = 0;
                s.good(t->getMixMatrix(matrix, &out, &in, 32));
                s.good(t->getMixMatrix(nullptr, &out, &in, 0));
            }
        }),
        STEP("ChannelControl::getDSPClock", {
            if (Target t = s.control(c)) {
                unsigned long long clock = 0, parent = 0;
                s.good(t->getDSPClock(&clock, &parent));
                s.good(t->getDSPClock(nullptr, nullptr));
            }
        }),
        STEP("ChannelControl::setDelay", {
            if (Target t = s.ownControl(c)) {
                unsigned long long clock = 0;
                t->getDSPClock(nullptr, &clock);
                // Delays count on the parent's clock, which is why it is read first. The start is
                // 0, 4,800 or 9,600 samples ahead and the end, if there is one, 48,000, so the end
                // comes after the start; the refused call below turns the two round.
                s.good(t->setDelay(clock + 4800 * unsigned(c.pick(3)), c.pick(2) ? 0 : clock + 48000, c.pick(2) != 0));
                s.bad(t->setDelay(clock + 1000, clock + 10, false), ZEVO_ERR_INVALID_PARAM);
            }
        }),
        STEP("ChannelControl::getDelay", {
            if (Target t = s.control(c)) {
                unsigned long long start = 0, end = 0;
                bool stops = false;
                s.good(t->getDelay(&start, &end, &stops));
                s.good(t->getDelay(nullptr, nullptr, nullptr));
            }
        }),
        STEP("ChannelControl::addFadePoint", {
            if (Target t = s.ownControl(c)) {
                unsigned long long clock = 0;
                t->getDSPClock(nullptr, &clock);
                s.good(t->addFadePoint(clock + 480 * unsigned(c.pick(10)), float(c.pick(3)) * 0.5f));
                s.bad(t->addFadePoint(clock, NaN), ZEVO_ERR_INVALID_FLOAT);
                s.bad(t->addFadePoint(clock, -1.0f), ZEVO_ERR_INVALID_PARAM);
            }
        }),
        STEP("ChannelControl::setFadePointRamp", {
            if (Target t = s.ownControl(c)) {
                unsigned long long clock = 0;
                t->getDSPClock(nullptr, &clock);
                s.good(t->setFadePointRamp(clock + 4800, float(c.pick(3)) * 0.5f));
                s.bad(t->setFadePointRamp(clock + 4800, Inf), ZEVO_ERR_INVALID_FLOAT);
            }
        }),
        STEP("ChannelControl::removeFadePoints", {
            if (Target t = s.ownControl(c)) {
                unsigned long long clock = 0;
                t->getDSPClock(nullptr, &clock);
                // The range runs from zero to far ahead of the clock, so it covers the points the
                // fade steps add. The call after it has its end before its start.
                s.good(t->removeFadePoints(0, clock + 480000));
                s.refused(t->removeFadePoints(clock + 10, clock));
            }
        }),
        STEP("ChannelControl::getFadePoints", {
            if (Target t = s.control(c)) {
                unsigned count = 0;
                // The first call gives the count alone, and the arrays are then made to that size.
                // The upper bound guards against a huge allocation if the count were nonsense.
                if (s.good(t->getFadePoints(&count, nullptr, nullptr)) && count > 0 && count < 1000) {
                    std::vector<unsigned long long> clocks(count);
                    std::vector<float> volumes(count);
                    s.good(t->getFadePoints(&count, clocks.data(), volumes.data()));
                }
                s.bad(t->getFadePoints(nullptr, nullptr, nullptr), ZEVO_ERR_INVALID_PARAM);
            }
        }),
        STEP("ChannelControl::getDSP", {
            if (Target t = s.control(c)) {
                Zevo::DSP* unit = nullptr;
                int count = 0;
                if (t->getNumDSPs(&count) == ZEVO_OK && count > 0)
                    s.good(t->getDSP(c.pick(count), &unit));
                s.bad(t->getDSP(count + 100, &unit), ZEVO_ERR_DSP_NOTFOUND);
                s.bad(t->getDSP(0, nullptr), ZEVO_ERR_INVALID_PARAM);
            }
        }),
        STEP("ChannelControl::addDSP", {
            // A unit of the game's added and, on a control of the runtime's, removed again.
            Target t = s.control(c);
            Zevo::DSP* unit = nullptr;
            if (!t || s.g.mEngine->createDSPByType(c.pick(2) ? ZEVO_DSP_TYPE_LOWPASS : ZEVO_DSP_TYPE_HIGHPASS, &unit) != ZEVO_OK
                || !s.newHandle(unit, "System::createDSPByType"))
                return;
            s.good(t->addDSP(c.pick(2) ? 0 : 1, unit), { ZEVO_ERR_INVALID_PARAM });
            s.bad(t->addDSP(0, nullptr), ZEVO_ERR_INVALID_HANDLE);
            t->removeDSP(unit);
            s.released(unit, Surface::Kind::Unit, unit->release());
        }),
        STEP("ChannelControl::removeDSP", {
            if (Target t = s.control(c)) {
                Zevo::DSP* unit = nullptr;
                // A fresh unit, so that taking it out again cannot remove one of the runtime's own
                // from the chain.
                if (s.g.mEngine->createDSPByType(ZEVO_DSP_TYPE_LOWPASS, &unit) != ZEVO_OK)
                    return;
                if (t->addDSP(0, unit) == ZEVO_OK) {
                    // A unit that is not in the chain, which holds more than its fader now.
                    Zevo::DSP* other = nullptr;
                    if (s.g.mEngine->createDSPByType(ZEVO_DSP_TYPE_HIGHPASS, &other) == ZEVO_OK) {
                        s.bad(t->removeDSP(other), ZEVO_ERR_DSP_NOTFOUND);
                        // Released at once, as it never joined the chain. The first unit is
                        // released at the end, after it has been taken out.
                        other->release();
                    }
                    s.good(t->removeDSP(unit));
                }
                s.bad(t->removeDSP(nullptr), ZEVO_ERR_INVALID_HANDLE);
                s.released(unit, Surface::Kind::Unit, unit->release());
            }
        }),
        STEP("ChannelControl::getNumDSPs", { getter(s, s.control(c).control, &ChannelControl::getNumDSPs); }),
        STEP("ChannelControl::setDSPIndex", {
            if (Target t = s.ownControl(c)) {
                int count = 0;
                Zevo::DSP* unit = nullptr;
                if (t->getNumDSPs(&count) == ZEVO_OK && count > 0 && t->getDSP(0, &unit) == ZEVO_OK) {
                    // Moves the unit among the places that exist. The chain is the game's own, so
                    // its new order can stay.
                    s.good(t->setDSPIndex(unit, c.pick(count)));
                    s.refused(t->setDSPIndex(unit, count + 100));
                    s.bad(t->setDSPIndex(nullptr, 0), ZEVO_ERR_INVALID_HANDLE);
                }
            }
        }),
        STEP("ChannelControl::getDSPIndex", {
            if (Target t = s.control(c)) {
                Zevo::DSP* unit = nullptr;
                int index = 0;
                if (t->getDSP(0, &unit) == ZEVO_OK) {
                    s.good(t->getDSPIndex(unit, &index));
                    s.bad(t->getDSPIndex(unit, nullptr), ZEVO_ERR_INVALID_PARAM);
                }
                s.bad(t->getDSPIndex(nullptr, &index), ZEVO_ERR_INVALID_HANDLE);
            }
        }),
        STEP("ChannelControl::set3DAttributes", {
            if (Target t = s.ownControl(c)) {
                const ZEVO_3D_ATTRIBUTES a = attributes(c);
                // Many of the controls picked are 2D, and for them ZEVO_ERR_NEEDS_3D is the right
                // answer; the other 3D steps accept it for the same reason. The infinite position
                // has to be refused on both kinds.
                s.good(t->set3DAttributes(&a.position, c.pick(2) ? &a.velocity : nullptr), { ZEVO_ERR_NEEDS_3D });
                const ZEVO_VECTOR bad = vec(0, Inf, 0);
                s.refused(t->set3DAttributes(&bad, nullptr));
            }
        }),
        STEP("ChannelControl::get3DAttributes", {
            if (Target t = s.control(c)) {
                ZEVO_VECTOR p {}, v {};
                s.good(t->get3DAttributes(&p, &v), { ZEVO_ERR_NEEDS_3D });
            }
        }),
        STEP("ChannelControl::set3DMinMaxDistance", {
            if (Target t = s.ownControl(c)) {
                s.good(t->set3DMinMaxDistance(1.0f, float(10 + c.pick(100))), { ZEVO_ERR_NEEDS_3D });
                // The smallest distance is larger than the largest, 10 against 1.
                s.refused(t->set3DMinMaxDistance(10.0f, 1.0f));
                s.refused(t->set3DMinMaxDistance(NaN, 1.0f));
            }
        }),
        STEP("ChannelControl::get3DMinMaxDistance", {
            if (Target t = s.control(c)) {
                float a = 0, b = 0;
                s.good(t->get3DMinMaxDistance(&a, &b), { ZEVO_ERR_NEEDS_3D });
            }
        }),
        STEP("ChannelControl::set3DConeSettings", {
            if (Target t = s.ownControl(c)) {
                s.good(t->set3DConeSettings(90.0f, 180.0f, 0.5f), { ZEVO_ERR_NEEDS_3D });
                s.refused(t->set3DConeSettings(200.0f, 100.0f, 0.5f));
            }
        }),
        STEP("ChannelControl::get3DConeSettings", {
            if (Target t = s.control(c)) {
                float a = 0, b = 0, v = 0;
                s.good(t->get3DConeSettings(&a, &b, &v), { ZEVO_ERR_NEEDS_3D });
            }
        }),
        STEP("ChannelControl::set3DConeOrientation", {
            if (Target t = s.ownControl(c)) {
                ZEVO_VECTOR o = vec(0, 0, 1);
                s.good(t->set3DConeOrientation(&o), { ZEVO_ERR_NEEDS_3D });
                s.refused(t->set3DConeOrientation(nullptr));
            }
        }),
        STEP("ChannelControl::get3DConeOrientation", {
            if (Target t = s.control(c)) {
                ZEVO_VECTOR o {};
                s.good(t->get3DConeOrientation(&o), { ZEVO_ERR_NEEDS_3D });
            }
        }),
        STEP("ChannelControl::set3DCustomRolloff", {
            if (Target t = s.ownControl(c)) {
                // Static, because get3DCustomRolloff gives the curve back as a pointer, so the
                // points have to outlive this step.
                static ZEVO_VECTOR Points[] = { { 0, 1, 0 }, { 10, 0.5f, 0 }, { 50, 0, 0 } };
                s.good(t->set3DCustomRolloff(Points, 3), { ZEVO_ERR_NEEDS_3D });
                // Takes the curve off again with no points at all, so the control is not left with
                // it.
                s.good(t->set3DCustomRolloff(nullptr, 0), { ZEVO_ERR_NEEDS_3D });
                s.refused(t->set3DCustomRolloff(Points, -1));
            }
        }),
        STEP("ChannelControl::get3DCustomRolloff", {
            if (Target t = s.control(c)) {
                ZEVO_VECTOR* points = nullptr;
                int count = 0;
                s.good(t->get3DCustomRolloff(&points, &count), { ZEVO_ERR_NEEDS_3D });
            }
        }),
        STEP("ChannelControl::set3DOcclusion", {
            if (Target t = s.ownControl(c)) {
                s.good(t->set3DOcclusion(float(c.pick(3)) * 0.5f, 0.0f), { ZEVO_ERR_NEEDS_3D });
                s.refused(t->set3DOcclusion(NaN, 0.0f));
            }
        }),
        STEP("ChannelControl::get3DOcclusion", {
            if (Target t = s.control(c)) {
                float a = 0, b = 0;
                s.good(t->get3DOcclusion(&a, &b), { ZEVO_ERR_NEEDS_3D });
            }
        }),
        STEP("ChannelControl::set3DSpread", {
            if (Target t = s.ownControl(c)) {
                // Whole degrees from 0 to 360, both ends included; -1 and 361 are the nearest
                // whole numbers outside.
                s.good(t->set3DSpread(float(c.pick(361))), { ZEVO_ERR_NEEDS_3D });
                s.refused(t->set3DSpread(c.pick(2) ? -1.0f : 361.0f));
            }
        }),
        STEP("ChannelControl::get3DSpread", {
            if (Target t = s.control(c)) {
                float a = 0;
                s.good(t->get3DSpread(&a), { ZEVO_ERR_NEEDS_3D });
            }
        }),
        STEP("ChannelControl::set3DLevel", {
            if (Target t = s.ownControl(c)) {
                s.good(t->set3DLevel(float(c.pick(3)) * 0.5f), { ZEVO_ERR_NEEDS_3D });
                s.refused(t->set3DLevel(c.pick(2) ? -1.0f : NaN));
            }
        }),
        STEP("ChannelControl::get3DLevel", {
            if (Target t = s.control(c)) {
                float a = 0;
                s.good(t->get3DLevel(&a), { ZEVO_ERR_NEEDS_3D });
            }
        }),
        STEP("ChannelControl::set3DDopplerLevel", {
            if (Target t = s.ownControl(c)) {
                s.good(t->set3DDopplerLevel(float(c.pick(3)) * 0.5f), { ZEVO_ERR_NEEDS_3D });
                s.refused(t->set3DDopplerLevel(c.pick(2) ? -1.0f : NaN));
            }
        }),
        STEP("ChannelControl::get3DDopplerLevel", {
            if (Target t = s.control(c)) {
                float a = 0;
                s.good(t->get3DDopplerLevel(&a), { ZEVO_ERR_NEEDS_3D });
            }
        }),
        STEP("ChannelControl::set3DDistanceFilter", {
            if (Target t = s.ownControl(c)) {
                s.good(t->set3DDistanceFilter(c.pick(2) != 0, 0.5f, 1500.0f), { ZEVO_ERR_NEEDS_3D });
                s.refused(t->set3DDistanceFilter(true, NaN, 1500.0f));
            }
        }),
        STEP("ChannelControl::get3DDistanceFilter", {
            if (Target t = s.control(c)) {
                bool custom = false;
                float level = 0, frequency = 0;
                s.good(t->get3DDistanceFilter(&custom, &level, &frequency), { ZEVO_ERR_NEEDS_3D });
            }
        }),
        // ---- Channel.
        STEP("Channel::getCurrentSound", {
            bool own = false;
            if (Channel* ch = s.channel(c, &own))
                getter(s, ch, &Channel::getCurrentSound);
        }),
        STEP("Channel::getCurrentDSP", {
            bool own = false;
            if (Channel* ch = s.channel(c, &own)) {
                Zevo::DSP* unit = nullptr;
                s.good(ch->getCurrentDSP(&unit));
                s.bad(ch->getCurrentDSP(nullptr), ZEVO_ERR_INVALID_PARAM);
            }
        }),
        STEP("Channel::setFrequency", {
            bool own = false;
            if (Channel* ch = s.channel(c, &own)) {
                float before = 0;
                const bool had = ch->getFrequency(&before) == ZEVO_OK;
                s.good(ch->setFrequency(float(24000 + c.pick(3) * 24000)));
                s.bad(ch->setFrequency(NaN), ZEVO_ERR_INVALID_FLOAT);
                // Another frequency would change how long the runtime's sound plays, and the game
                // reckons with that length.
                if (!own && had)
                    ch->setFrequency(before);
            }
        }),
        STEP("Channel::getFrequency", {
            bool own = false;
            if (Channel* ch = s.channel(c, &own))
                getter(s, ch, &Channel::getFrequency);
        }),
        STEP("Channel::setPriority", {
            if (Channel* ch = s.ownChannel(c)) {
                // 0 to 256 are all good, so 257 is the first too large.
                s.good(ch->setPriority(c.pick(257)));
                s.bad(ch->setPriority(c.pick(2) ? -1 : 257), ZEVO_ERR_INVALID_PARAM);
            }
        }),
        STEP("Channel::getPriority", {
            bool own = false;
            if (Channel* ch = s.channel(c, &own))
                getter(s, ch, &Channel::getPriority);
        }),
        STEP("Channel::setPosition", {
            if (Channel* ch = s.ownChannel(c)) {
                // The position lies between 0 and 99 milliseconds. A channel may be near its end
                // or hold something shorter, so a refused position is accepted here.
                s.good(ch->setPosition(unsigned(c.pick(100)), ZEVO_TIMEUNIT_MS), { ZEVO_ERR_INVALID_POSITION });
                s.refused(ch->setPosition(0, 3));
                s.bad(ch->setPosition(100000000u, ZEVO_TIMEUNIT_PCM), ZEVO_ERR_INVALID_POSITION);
            }
        }),
        STEP("Channel::getPosition", {
            bool own = false;
            if (Channel* ch = s.channel(c, &own)) {
                unsigned position = 0;
                s.good(ch->getPosition(&position, c.pick(2) ? ZEVO_TIMEUNIT_MS : ZEVO_TIMEUNIT_PCM));
                s.bad(ch->getPosition(nullptr, ZEVO_TIMEUNIT_MS), ZEVO_ERR_INVALID_PARAM);
            }
        }),
        STEP("Channel::setChannelGroup", {
            if (Channel* ch = s.ownChannel(c)) {
                s.good(ch->setChannelGroup(c.pick(2) ? s.ownGroup(c) : s.g.mMaster));
                s.bad(ch->setChannelGroup(reinterpret_cast<ChannelGroup*>(uintptr_t(0x7ff00010u))), ZEVO_ERR_INVALID_HANDLE);
            }
        }),
        STEP("Channel::getChannelGroup", {
            bool own = false;
            if (Channel* ch = s.channel(c, &own))
                getter(s, ch, &Channel::getChannelGroup);
        }),
        STEP("Channel::setLoopCount", {
            if (Channel* ch = s.ownChannel(c)) {
                s.good(ch->setLoopCount(c.pick(4)));
                s.refused(ch->setLoopCount(-2));
            }
        }),
        STEP("Channel::getLoopCount", {
            bool own = false;
            if (Channel* ch = s.channel(c, &own))
                getter(s, ch, &Channel::getLoopCount);
        }),
        STEP("Channel::isVirtual", {
            bool own = false;
            if (Channel* ch = s.channel(c, &own))
                getter(s, ch, &Channel::isVirtual);
        }),
        STEP("Channel::getIndex", {
            bool own = false;
            if (Channel* ch = s.channel(c, &own))
                getter(s, ch, &Channel::getIndex);
        }),
        // ---- Sound, the game's own.
        STEP("Sound::release", {
            if (Sound* sound = s.makeSound(c.pick(3))) {
                // Played first, so that the release meets a sound that is in use. The channel is
                // not kept, as it ends with the sound.
                s.g.mEngine->playSound(sound, nullptr, false, nullptr);
                // Taken out of the pool before the release, and the handle joins the refused ones
                // afterwards if the release worked. The runtime's sounds are then tried in the
                // same way, where a release must not succeed.
                const ZEVO_RESULT r = s.forgetSound(sound)->release();
                s.good(r);
                s.released(sound, Surface::Kind::Sound, r);
            }
            s.tryToFreeHeld(c);
        }),
        STEP("Sound::getName", {
            if (Sound* sound = s.sound(c)) {
                char name[64];
                s.good(sound->getName(name, sizeof name));
                s.refused(sound->getName(name, -1));
            }
        }),
        STEP("Sound::getLength", {
            if (Sound* sound = s.sound(c)) {
                unsigned length = 0;
                static const unsigned Units[] = { ZEVO_TIMEUNIT_MS, ZEVO_TIMEUNIT_PCM, ZEVO_TIMEUNIT_PCMBYTES };
                s.good(sound->getLength(&length, Units[c.pick(3)]));
                s.bad(sound->getLength(nullptr, ZEVO_TIMEUNIT_MS), ZEVO_ERR_INVALID_PARAM);
                s.refused(sound->getLength(&length, 3));
            }
        }),
        STEP("Sound::getFormat", {
            if (Sound* sound = s.sound(c)) {
                int type = 0, format = 0, channels = 0, bits = 0;
                s.good(sound->getFormat(&type, &format, &channels, &bits));
                s.good(sound->getFormat(nullptr, nullptr, nullptr, nullptr));
            }
        }),
        STEP("Sound::getNumSubSounds", { if (Sound* sound = s.sound(c)) getter(s, sound, &Sound::getNumSubSounds); }),
        STEP("Sound::getSubSound", {
            if (Sound* sound = s.sound(c)) {
                Sound* sub = nullptr;
                // The tone has no sounds inside it, so even index 0 is out of range.
                s.bad(sound->getSubSound(c.pick(2) ? -1 : 0, &sub), ZEVO_ERR_INVALID_PARAM);
                s.bad(sound->getSubSound(0, nullptr), ZEVO_ERR_INVALID_PARAM);
            }
        }),
        STEP("Sound::getOpenState", {
            if (Sound* sound = s.sound(c)) {
                int state = 0;
                unsigned percent = 0;
                bool starving = false, busy = false;
                s.good(sound->getOpenState(&state, &percent, &starving, &busy));
                s.good(sound->getOpenState(nullptr));
            }
        }),
        STEP("Sound::getDefaults", {
            if (Sound* sound = s.sound(c)) {
                float frequency = 0;
                int priority = 0;
                s.good(sound->getDefaults(&frequency, &priority));
                s.good(sound->getDefaults(nullptr, nullptr));
            }
        }),
        STEP("Sound::setDefaults", {
            if (Sound* sound = s.sound(c)) {
                // Priorities run from -20 to 279 here and are taken even outside the range that
                // Channel::setPriority accepts. Only the frequency is judged: 22,050, 33,075 or
                // 44,100 are good.
                s.good(sound->setDefaults(float(22050 + c.pick(3) * 11025), c.pick(300) - 20));
                s.bad(sound->setDefaults(NaN, 128), ZEVO_ERR_INVALID_FLOAT);
                s.bad(sound->setDefaults(c.pick(2) ? 0.5f : 2e6f, 128), ZEVO_ERR_INVALID_PARAM);
            }
        }),
        STEP("Sound::getLoopPoints", {
            if (Sound* sound = s.sound(c)) {
                unsigned start = 0, end = 0;
                s.good(sound->getLoopPoints(&start, ZEVO_TIMEUNIT_PCM, &end, c.pick(2) ? ZEVO_TIMEUNIT_MS : ZEVO_TIMEUNIT_PCMBYTES));
                s.refused(sound->getLoopPoints(&start, ZEVO_TIMEUNIT_RAWBYTES + 16, &end, ZEVO_TIMEUNIT_PCM));
            }
        }),
        STEP("Sound::getMode", { if (Sound* sound = s.sound(c)) getter(s, sound, &Sound::getMode); }),
        STEP("Sound::setMode", {
            if (Sound* sound = s.sound(c)) {
                static const unsigned Modes[] = { ZEVO_LOOP_DISABLED, ZEVO_LOOP_FORWARD, ZEVO_MODE_3D, ZEVO_MODE_2D };
                s.good(sound->setMode(Modes[c.pick(4)]));
                // Back to no loop and 2D, since a later step may play this sound and expects it to
                // end. Both mode changes may move a stream's reading place, so it is forgotten
                // next.
                sound->setMode(ZEVO_LOOP_DISABLED | ZEVO_MODE_2D);
                s.forgetPlace(sound);
            }
        }),
        STEP("Sound::getNumSyncPoints", { if (Sound* sound = s.sound(c)) getter(s, sound, &Sound::getNumSyncPoints); }),
        STEP("Sound::getSyncPoint", {
            if (Sound* sound = s.sound(c)) {
                ZEVO_SYNCPOINT* point = nullptr;
                int count = 0;
                sound->getNumSyncPoints(&count);
                // The count is one past the last index, so it is out of range whatever the number
                // of points.
                s.bad(sound->getSyncPoint(count, &point), ZEVO_ERR_INVALID_PARAM);
                s.bad(sound->getSyncPoint(0, nullptr), ZEVO_ERR_INVALID_PARAM);
            }
        }),
        STEP("Sound::getSyncPointInfo", {
            if (Sound* sound = s.sound(c)) {
                char name[32];
                unsigned offset = 0;
                s.bad(sound->getSyncPointInfo(nullptr, name, sizeof name, &offset, ZEVO_TIMEUNIT_MS), ZEVO_ERR_INVALID_PARAM);
            }
        }),
        STEP("Sound::lock", {
            if (Sound* sound = s.soundOf(c, 0)) {
                void* a = nullptr;
                void* b = nullptr;
                unsigned la = 0, lb = 0;
                if (sound->lock(unsigned(c.pick(1000)), 256, &a, &b, &la, &lb) == ZEVO_OK && a) {
                    s.note();
                    // Gives back the same pointers and lengths that lock gave. The locked part may
                    // be split in two, which is why there is a second pair even if it is empty.
                    s.good(sound->unlock(a, b, la, lb));
                }
                s.refused(sound->lock(100000000u, 16, &a, &b, &la, &lb));
                s.bad(sound->lock(0, 16, nullptr, &b, &la, &lb), ZEVO_ERR_INVALID_PARAM);
            }
        }),
        STEP("Sound::unlock", {
            if (Sound* sound = s.soundOf(c, 0)) {
                void* a = nullptr;
                void* b = nullptr;
                unsigned la = 0, lb = 0;
                if (sound->lock(0, 64, &a, &b, &la, &lb) == ZEVO_OK)
                    s.good(sound->unlock(a, b, la, lb));
                s.bad(sound->unlock(nullptr, nullptr, 0, 0), ZEVO_ERR_INVALID_PARAM);
            }
        }),
        STEP("Sound::readData", {
            // A sound opened only, or a stream; a sample has no data left to read.
            if (Sound* sound = s.soundOf(c, 1 + c.pick(2))) {
                // An even number of bytes from 2 to 1,024, so that a read always ends on a whole
                // frame and the place can be kept in frames.
                s.readChecked(s.indexOf(sound), unsigned(2 * (1 + c.pick(512))));
                unsigned read = 0;
                s.bad(sound->readData(nullptr, 16, &read), ZEVO_ERR_INVALID_PARAM);
            }
            if (Sound* sample = s.soundOf(c, 0)) {
                char buffer[16];
                unsigned read = 0;
                s.refused(sample->readData(buffer, sizeof buffer, &read));
            }
        }),
        STEP("Sound::seekData", {
            if (Sound* sound = s.soundOf(c, 1 + c.pick(2))) {
                const unsigned to = unsigned(c.pick(12000));
                const size_t n = s.indexOf(sound);
                // The place is known again after a good seek, even if it was lost before. If the
                // seek was not served it becomes unknown, and the read below is then judged by its
                // result alone.
                s.mReadAt[n] = s.good(sound->seekData(to)) ? long(to) : -1;
                // What comes after the seek is the file's from there.
                s.readChecked(n, unsigned(2 * (1 + c.pick(64))));
            }
            if (Sound* sample = s.soundOf(c, 0))
                s.refused(sample->seekData(0));
        }),
        STEP("Sound::getTagCount", {
            if (Sound* sound = s.sound(c)) {
                int tags = 0, updated = 0;
                s.good(sound->getTagCount(&tags, &updated));
                s.bad(sound->getTagCount(nullptr, nullptr), ZEVO_ERR_INVALID_PARAM);
            }
        }),
        STEP("Sound::findTag", {
            if (Sound* sound = s.sound(c)) {
                ZEVO_TAGINFO tag {};
                // The first call looks for a tag the tone does not have; the second is refused for
                // its null pointer, whether or not there is such a tag.
                s.bad(sound->findTag("No Such Tag", 0, &tag), ZEVO_ERR_TAG_NOTFOUND);
                s.bad(sound->findTag("TITLE", 0, nullptr), ZEVO_ERR_INVALID_PARAM);
            }
        }),
        // ---- ChannelGroup: the game's own and the runtime's (left as they are).
        STEP("ChannelGroup::release", {
            ChannelGroup* group = nullptr;
            if (s.g.mEngine->createChannelGroup("released", &group) != ZEVO_OK)
                return;
            if (c.pick(2))
                s.g.mEngine->playSound(s.sound(c), group, false, nullptr);
            if (!s.newGroup(group, "System::createChannelGroup"))
                return;
            s.good(group->release());
            s.bad(group->release(), ZEVO_ERR_INVALID_HANDLE);
            s.refusedGroup(group);
            s.bad(s.g.mMaster->release(), ZEVO_ERR_INVALID_HANDLE);
            s.tryToFreeHeld(c);
        }),
        STEP("ChannelGroup::getNumGroups", {
            bool own = false;
            if (ChannelGroup* group = s.group(c, &own))
                getter(s, group, &ChannelGroup::getNumGroups);
        }),
        STEP("ChannelGroup::getNumChannels", {
            bool own = false;
            if (ChannelGroup* group = s.group(c, &own))
                getter(s, group, &ChannelGroup::getNumChannels);
        }),
        STEP("ChannelGroup::getParentGroup", {
            bool own = false;
            if (ChannelGroup* group = s.group(c, &own))
                getter(s, group, &ChannelGroup::getParentGroup);
        }),
        STEP("ChannelGroup::addGroup", {
            ChannelGroup* child = s.ownGroup(c);
            ChannelGroup* parent = s.ownGroup(c);
            if (!child || !parent)
                return;
            if (child != parent)
                s.good(parent->addGroup(child, c.pick(2) != 0, nullptr), { ZEVO_ERR_INVALID_PARAM });
            s.refused(child->addGroup(child, true, nullptr));
            s.refused(child->addGroup(s.g.mMaster, true, nullptr));
            s.bad(parent->addGroup(nullptr, true, nullptr), ZEVO_ERR_INVALID_HANDLE);
            s.g.mMaster->addGroup(child, true, nullptr);
        }),
        STEP("ChannelGroup::getGroup", {
            bool own = false;
            if (ChannelGroup* group = s.group(c, &own)) {
                ChannelGroup* child = nullptr;
                int count = 0;
                if (group->getNumGroups(&count) == ZEVO_OK && count > 0)
                    s.good(group->getGroup(c.pick(count), &child));
                // The runtime's update thread may add a child to one of its groups between the count and the
                // call, so only the game's own group is asked for the index past its count.
                s.bad(group->getGroup(own ? count : -1, &child), ZEVO_ERR_INVALID_PARAM);
            }
        }),
        STEP("ChannelGroup::getChannel", {
            bool own = false;
            if (ChannelGroup* group = s.group(c, &own)) {
                Channel* channel = nullptr;
                int count = 0;
                if (group->getNumChannels(&count) == ZEVO_OK && count > 0)
                    s.good(group->getChannel(c.pick(count), &channel));
                // As for getGroup: a voice may join one of the runtime's groups between the count and the call.
                const bool pastCount = c.pick(2) == 0;
                // For a group of the game's own, half the calls use the index just past the last
                // and half use -1. For the runtime's groups it is -1 alone.
                s.bad(group->getChannel(own && pastCount ? count : -1, &channel), ZEVO_ERR_INVALID_PARAM);
            }
        }),
        STEP("ChannelGroup::getName", {
            bool own = false;
            if (ChannelGroup* group = s.group(c, &own)) {
                char name[64];
                s.good(group->getName(name, sizeof name));
                s.refused(group->getName(nullptr, 64));
            }
        }),
    };
}

namespace {

std::vector<Step> table()
{
    // The runtime's steps come first and the engine's follow, so an entry's index is its place in
    // this joined order.
    std::vector<Step> all = Surface::runtimeSteps();
    const std::vector<Step> engine = Surface::engineSteps();
    all.insert(all.end(), engine.begin(), engine.end());
    return all;
}

const std::vector<Step>& steps()
{
    // Built at the first call and kept for the life of the program, so the references and name
    // pointers taken from it stay good. C++ makes sure that a static like this is built once even
    // if two threads come at the same time.
    static const std::vector<Step> all = table();
    return all;
}

} // namespace

std::vector<std::string> surfaceEntries()
{
    // The names in table order, so that a place in this list is the index surfaceCall and
    // setEntriesCallback take. It is built anew at each call.
    std::vector<std::string> names;
    for (const Step& step : steps())
        names.push_back(step.entry);
    return names;
}

bool Game::surfaceStep(Chooser& c) { return surfaceCall(size_t(c.pick(int(steps().size()))), c); }

bool Game::surfaceCall(size_t entry, Chooser& c)
{
    // Does nothing once the game has failed, without a Surface, or for an index beyond the table,
    // and returns whether the game is still going well.
    if (!ok() || !mSurface || entry >= steps().size())
        return ok();
    // Has to be set before the step runs: reports, notes and the list of reached entries all use
    // this name.
    mSurface->entry = steps()[entry].entry;
    trace("surface %s", mSurface->entry);
    steps()[entry].call(*mSurface, c);
    // Run after each step, while entry still names it, so that a group freed or a handle reused by
    // a step is reported under the step that did it.
    mSurface->checkHanded();
    mSurface->checkStaleGroups();
    return ok();
}

// Out here because it needs the complete table. It sets no name and runs no checks: fromCallback
// does the first, and the surrounding surfaceCall the second.
void Surface::surfaceCallOnly(size_t entry, Chooser& c) { steps()[entry].call(*this, c); }

void Game::startSecondThread(uint32_t seed)
{
    if (mSurface)
        surfaceStartThread(*mSurface, seed);
}

const std::set<std::string>& Game::reached() const
{
    // An empty set that outlives the call, so that a game without a Surface can return a reference
    // too.
    static const std::set<std::string> none;
    return mSurface ? mSurface->reached : none;
}

} // namespace traffic
