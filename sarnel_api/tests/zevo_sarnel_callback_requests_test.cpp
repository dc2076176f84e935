// A game's calls from inside its event callbacks, on the example project's banks: for every callback type the
// public header declares, an update, an unload of the instance's bank, an unload of everything, a release
// of the instance itself and a seek of its timeline asked for from that callback, in instances of every
// example event (and of a bank of our own for the types that none of the example's events delivers), with the
// runtime updating synchronously and on its own thread (beside a real-time mixer). An update there is refused (35), as
// are its siblings that wait for updates; the others are carried out after the call that delivered the
// callback, never under it, and an instance released from its creation's callback still plays the start
// issued before. Each game runs in a child process, so that a crash fails its case alone.
#include "public_api_support.h"
#include "traffic_game.h"
#include "zevo.h"
#include "zevo_test_support.h"
#include "zevo_sarnel.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace RuntimeTest {
extern const char PublicHeaderPath[];
}

using namespace Zevo::Sarnel;

namespace {

// How long each event plays before it is stopped: past the music's transition to its named marker (its loop
// left as its parameter goes to 0).
const double PlaySeconds = 2.0;
// How much longer a game for one callback type plays while no callback of that type has made its request.
const double RequestWaitSeconds = 6.0;

/// Every event callback type of the public header, by name.
std::map<std::string, uint32_t> headerCallbackTypes()
{
    std::ifstream in(RuntimeTest::PublicHeaderPath);
    std::stringstream text;
    text << in.rdbuf();
    const std::string header = text.str();
    std::map<std::string, uint32_t> types;
    const std::regex define("#define ZEVO_SARNEL_EVENT_CALLBACK_([A-Z_]+) (0x[0-9A-Fa-f]+)u");
    for (auto it = std::sregex_iterator(header.begin(), header.end(), define); it != std::sregex_iterator();
         ++it)
        if ((*it)[1] != "ALL")
            types[(*it)[1]] = uint32_t(std::stoul((*it)[2], nullptr, 16));
    return types;
}

enum class Request
{
    Update,
    UnloadBank,
    UnloadAll,
    Release,
    Seek
};

const char* requestName(Request r)
{
    switch (r) {
    case Request::Update:
        return "an update";
    case Request::UnloadBank:
        return "an unload of its bank";
    case Request::UnloadAll:
        return "unloadAll";
    case Request::Seek:
        return "a seek";
    default:
        return "its release";
    }
}

/// An event a game plays: its path, the index of its bank among the case's banks, a parameter set to 0.
struct EventEntry
{
    std::string path;
    size_t bank;
    const char* parameter;
};

struct Case
{
    std::string folder; // the example's plug-ins and dialogue lines
    std::vector<std::string> banks; // the bank files, loaded in order
    std::vector<EventEntry> events;
    bool synchronous; // else on the update thread, mixed in real time
    Request request;
    std::vector<uint32_t> types; // each event has an instance per type, which makes the request from it
    bool patient = false; // a game for one type that plays on until a callback of that type made the request
};

struct Play;

/// One instance: the callback type it makes its request from, what it saw.
struct Watch
{
    Play* play = nullptr;
    int event = 0;
    uint32_t type = 0;
    EventInstance* handle = nullptr;
    std::atomic<bool> asked { false }; // the request was made from its callback
    std::atomic<bool> startedAfter { false }; // it started after the request
    std::atomic<bool> playing { false };
    std::atomic<bool> startFailed { false };
    unsigned long long startClock = 0; // the mixer's clock when the game saw it playing
    bool restarted = false, ending = false;
};

/// What one game knows while it plays; callbacks may run on the update thread.
struct Play
{
    const Case* c = nullptr;
    System* system = nullptr;
    Zevo::System* engine = nullptr;
    std::vector<Bank*> banks;
    std::string line; // a sound file for the programmer instrument
    std::atomic<uint32_t> seen { 0 }; // the callback types delivered
    std::atomic<uint32_t> asked { 0 }; // the types whose callbacks made the request
    std::atomic<bool> unloadAsked[8] = {}; // by bank
    std::mutex lock;
    std::string failure;

    void fail(int event, const std::string& what)
    {
        std::lock_guard<std::mutex> hold(lock);
        if (failure.empty())
            failure = c->events[size_t(event)].path + ": " + what;
    }
};

ZEVO_RESULT callback(uint32_t type, EventInstance* instance, void* parameters)
{
    void* data = nullptr;
    if (instance->getUserData(&data) != ZEVO_OK || !data)
        return ZEVO_OK;
    Watch& w = *static_cast<Watch*>(data);
    Play& p = *w.play;
    p.seen |= type;
    auto* sound = static_cast<ZEVO_SARNEL_PROGRAMMER_SOUND_RECORD*>(parameters);
    if (type == ZEVO_SARNEL_EVENT_CALLBACK_CREATE_PROGRAMMER_SOUND && sound && !p.line.empty())
        p.engine->createSound(p.line.c_str(), ZEVO_CREATESAMPLE, nullptr, &sound->sound);
    if (type == ZEVO_SARNEL_EVENT_CALLBACK_DESTROY_PROGRAMMER_SOUND && sound && sound->sound)
        sound->sound->release();
    if (type == ZEVO_SARNEL_EVENT_CALLBACK_START_FAILED)
        w.startFailed = true;
    if (type == ZEVO_SARNEL_EVENT_CALLBACK_STARTED) {
        w.startedAfter = w.asked.load();
        w.playing = true;
    }
    if (type != w.type || w.asked)
        return ZEVO_OK;
    // One unload of a bank: the instances it ends ask no more.
    const size_t bank = p.c->events[size_t(w.event)].bank;
    if (p.c->request == Request::UnloadBank && p.unloadAsked[bank].exchange(true))
        return ZEVO_OK;
    w.asked = true;
    p.asked |= type;
    const bool valid = isValidHandle(instance);
    ZEVO_RESULT result = ZEVO_OK;
    switch (p.c->request) {
    case Request::Update:
        result = p.system->update();
        if (result != ZEVO_ERR_INVALID_THREAD)
            p.fail(w.event, "an update from the callback gave " + std::to_string(result) + ", not 35");
        if (p.system->flushCommands() != ZEVO_ERR_INVALID_THREAD
            || p.system->flushSampleLoading() != ZEVO_ERR_INVALID_THREAD)
            p.fail(w.event, "a flush from the callback was not refused");
        return ZEVO_OK;
    case Request::UnloadBank:
        result = p.banks[bank]->unload();
        break;
    case Request::UnloadAll:
        result = p.system->unloadAll();
        break;
    case Request::Release:
        result = instance->release();
        break;
    case Request::Seek: {
        // Back to the start, then to the cue: either ends the instruments the timeline leaves, the one whose
        // sound raised the callback among them.
        result = instance->setTimelinePosition(0);
        const ZEVO_RESULT cue = instance->triggerCue();
        if (result == ZEVO_OK && cue != ZEVO_ERR_OBJECT_NOTFOUND)
            result = cue;
        break;
    }
    }
    if (result != ZEVO_OK)
        p.fail(w.event,
            std::string(requestName(p.c->request)) + " from the callback gave " + std::to_string(result));
    if (isValidHandle(instance) != valid)
        p.fail(w.event, std::string(requestName(p.c->request)) + " was carried out under the callback");
    return ZEVO_OK;
}

/// Every example event at once, an instance per type of the case: started, started again a little later,
/// stopped and released after a while of playing, played until every instance (and every bank whose unload
/// was asked for) has gone. The outcome's steps carry the types delivered (low 16 bits) and those whose
/// callbacks made the request (high 16 bits).
traffic::Outcome playAll(void* context)
{
    const Case& c = *static_cast<const Case*>(context);
    Play p;
    p.c = &c;
    traffic::Outcome out;
    const unsigned int flags = c.synchronous ? ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE : 0u;
    Zevo::ChannelGroup* master = nullptr;
    if (System::create(&p.system) != ZEVO_OK || p.system->getLowLevelSystem(&p.engine) != ZEVO_OK
        || p.engine->setOutput(c.synchronous ? ZEVO_OUTPUTTYPE_NOSOUND_NRT : ZEVO_OUTPUTTYPE_NOSOUND)
            != ZEVO_OK
        || p.system->initialize(512, flags, c.synchronous ? ZEVO_INIT_MIX_FROM_UPDATE : 0u, nullptr)
            != ZEVO_OK
        || p.engine->getMasterChannelGroup(&master) != ZEVO_OK) {
        out.failure = "the runtime does not start";
        return out;
    }
    if (DIR* dir = opendir((c.folder + "/Plugins").c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            unsigned int handle = 0;
            if (name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0)
                p.engine->loadPlugin((c.folder + "/Plugins/" + name).c_str(), &handle, 0);
        }
        closedir(dir);
    }
    if (DIR* dir = opendir((c.folder + "/Assets/Dialogue").c_str())) {
        while (dirent* entry = readdir(dir))
            if (std::string(entry->d_name).find(".wav") != std::string::npos)
                p.line = c.folder + "/Assets/Dialogue/" + entry->d_name;
        closedir(dir);
    }
    int rate = 48000;
    p.engine->getSoftwareFormat(&rate, nullptr, nullptr);
    p.banks.resize(c.banks.size(), nullptr);
    if (c.banks.size() > sizeof(p.unloadAsked) / sizeof(p.unloadAsked[0])) {
        out.failure = "more banks than the game keeps";
        return out;
    }
    for (size_t b = 0; b < c.banks.size(); b++)
        if (p.system->loadBankFile(c.banks[b].c_str(), 0, &p.banks[b]) != ZEVO_OK) {
            out.failure = "the bank " + c.banks[b] + " does not load";
            return out;
        }
    std::vector<std::unique_ptr<Watch>> watches;
    for (size_t e = 0; e < c.events.size(); e++)
        for (uint32_t type : c.types) {
            watches.emplace_back(new Watch);
            Watch& w = *watches.back();
            w.play = &p;
            w.event = int(e);
            w.type = type;
            const EventEntry& info = c.events[e];
            EventDescription* description = nullptr;
            if (p.system->getEvent(info.path.c_str(), &description) != ZEVO_OK
                || description->createInstance(&w.handle) != ZEVO_OK || w.handle->setUserData(&w) != ZEVO_OK
                || w.handle->setCallback(&callback) != ZEVO_OK
                || (info.parameter && w.handle->setParameterValue(info.parameter, 0) != ZEVO_OK)
                || w.handle->start() != ZEVO_OK)
                p.fail(int(e), "no instance starts");
        }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (bool live = true; live && p.failure.empty();) {
        if (std::chrono::steady_clock::now() > end) {
            p.fail(0, "the instances did not end");
            break;
        }
        unsigned long long clock = 0;
        master->getDSPClock(&clock, nullptr);
        live = false;
        for (const std::unique_ptr<Watch>& each : watches) {
            Watch& w = *each;
            const Bank* bank = p.banks[c.events[size_t(w.event)].bank];
            live = live || isValidHandle(w.handle)
                || (w.asked && (c.request == Request::UnloadBank || c.request == Request::UnloadAll)
                    && isValidHandle(bank));
            // An instance whose start failed (a limit of its event) is let go.
            if (w.startFailed && !w.ending && isValidHandle(w.handle)) {
                w.ending = true;
                w.handle->release();
            }
            if (!isValidHandle(w.handle) || !w.playing)
                continue;
            // Played time counts from the start (the sample data may take a while to load).
            if (!w.startClock)
                w.startClock = clock;
            const double played = double(clock - w.startClock) / rate;
            if (!w.restarted && played >= 0.3) {
                w.restarted = true;
                w.handle->start();
            }
            // A patient game plays on until a callback of its type has made the request, for a while longer by
            // the clock: on a loaded machine the timeline the update thread moves trails the mixer's clock, and
            // may not yet have passed where the type is delivered (a marker).
            const bool waiting = c.patient && c.types.size() == 1 && !(p.asked.load() & c.types[0])
                && played < PlaySeconds + RequestWaitSeconds;
            if (!w.ending && played >= PlaySeconds && !waiting) {
                w.ending = true;
                w.handle->stop(ZEVO_SARNEL_STOP_ALLOWFADEOUT);
                w.handle->release();
            }
        }
        const ZEVO_RESULT result = p.system->update();
        out.updates++;
        if (result != ZEVO_OK)
            p.fail(0, "an update gave " + std::to_string(result));
    }
    for (const std::unique_ptr<Watch>& w : watches)
        if (w->asked && c.request == Request::Release && w->type == ZEVO_SARNEL_EVENT_CALLBACK_CREATED
            && !w->startedAfter && !w->startFailed)
            p.fail(w->event, "released from its creation's callback, it never started");
    out.steps = int(p.seen.load() | p.asked.load() << 16);
    out.failure = p.failure;
    if (p.system->release() != ZEVO_OK && out.failure.empty())
        out.failure = "the runtime does not release";
    return out;
}

// Beside the example, a bank of the tests' own whose events deliver what none of the example's does: a beat
// grid (a tempo marker) and a start that fails (an instance limit). Every type the header declares must
// make its requests from some event: a type that no event delivers fails the test.
TEST(CallbackRequests, EachCallbackTypeOfEveryExampleEventTakesAnUpdateUnloadsAReleaseAndASeekInBothUpdateModes)
{
    const std::string folder = traffic::exampleFolder();
    ASSERT_FALSE(folder.empty()) << "no built example project: set ZEVO_EXAMPLE_PROJECT";
    const std::map<std::string, uint32_t> types = headerCallbackTypes();
    ASSERT_GE(types.size(), 10u) << "the callback types of " << RuntimeTest::PublicHeaderPath;
    std::vector<uint32_t> declared;
    for (const auto& type : types)
        declared.push_back(type.second);

    Case example { folder, {}, {}, true, Request::Update, {} };
    for (const std::string& name : traffic::bankNames())
        example.banks.push_back(folder + "/Build/Desktop/" + name + ".bank");
    for (const traffic::EventInfo& info : traffic::events())
        example.events.push_back({ info.path, size_t(info.bank), info.parameter });
    ZevoTest::TempFolder fixtureFolder;
    PublicApiTest::TestBank fixtureBank;
    ASSERT_TRUE(PublicApiTest::writeTestBank(fixtureFolder.path(), 3 * 48000, &fixtureBank, false, true, false, 0,
        false, 1, true));
    // Two instances of the limited event for each type: the second one's start fails.
    Case fixture { folder, { fixtureBank.bankPath },
        { { "event:/Test", 0, nullptr }, { "event:/Other", 0, nullptr }, { "event:/Other", 0, nullptr } }, true,
        Request::Update, {} };

    // The games, each a process of its own, play a few at once, in three rounds: the updates' (whose games on
    // the example tell which types its events deliver), then every game on the example, then the games on the
    // bank of our own for the types the example's did not make the request from.
    const Request requests[] = { Request::Update, Request::UnloadBank, Request::UnloadAll, Request::Release,
        Request::Seek };
    struct Planned
    {
        Case c;
        bool onExample;
    };
    std::map<std::pair<bool, Request>, uint32_t> asked;
    std::map<bool, uint32_t> exampleSeen; // what the example's events deliver, from the update's game, by mode
    uint32_t exampleDelivered = 0; // what they delivered in any game
    auto playRound = [&](std::vector<Planned>& round) {
        std::vector<traffic::IsolatedGame> games;
        for (Planned& planned : round)
            games.push_back({ playAll, &planned.c });
        const std::vector<traffic::Outcome> outcomes = traffic::isolatedAll(120.0, games, 4);
        for (size_t i = 0; i < round.size(); i++) {
            const Case& c = round[i].c;
            const traffic::Outcome& out = outcomes[i];
            asked[{ c.synchronous, c.request }] |= uint32_t(out.steps) >> 16;
            if (c.request == Request::Update && round[i].onExample)
                exampleSeen[c.synchronous] |= uint32_t(out.steps) & 0xFFFFu;
            if (round[i].onExample)
                exampleDelivered |= uint32_t(out.steps) & 0xFFFFu;
            EXPECT_EQ(out.failure, "") << requestName(c.request) << ", "
                                       << (c.synchronous ? "synchronous update" : "threaded update") << ", "
                                       << (round[i].onExample ? "the example" : "the bank of our own") << ", types "
                                       << std::hex << (c.types.size() == 1 ? c.types[0] : 0xFFFFu);
        }
    };
    auto planned = [&](const Case& source, bool synchronous, Request request, const std::vector<uint32_t>& game) {
        Planned p { source, &source == &example };
        p.c.synchronous = synchronous;
        p.c.request = request;
        p.c.types = game;
        return p;
    };
    // An update, a release or a seek affects its own instance only: every type at once. An unload ends the others: a
    // game for each type, on the example for the types its events delivered, on the bank of our own for the
    // rest (and for a type that the example's game did not deliver after all: a limit the example reaches only
    // now and then).
    std::vector<Planned> updates, onExample, onFixture;
    for (bool synchronous : { true, false })
        for (const Case* source : { &example, &fixture })
            updates.push_back(planned(*source, synchronous, Request::Update, declared));
    playRound(updates);
    for (bool synchronous : { true, false })
        for (Request request : requests) {
            if (request == Request::Update)
                continue;
            if (request == Request::Release || request == Request::Seek) {
                onExample.push_back(planned(example, synchronous, request, declared));
                onFixture.push_back(planned(fixture, synchronous, request, declared));
                continue;
            }
            for (uint32_t type : declared)
                if (exampleSeen[synchronous] & type)
                    onExample.push_back(planned(example, synchronous, request, { type }));
        }
    playRound(onExample);
    for (bool synchronous : { true, false })
        for (Request request : { Request::UnloadBank, Request::UnloadAll })
            for (uint32_t type : declared)
                if (!(asked[{ synchronous, request }] & type))
                    onFixture.push_back(planned(fixture, synchronous, request, { type }));
    playRound(onFixture);
    // A type the example's events delivered in one game but not in another (its events' timing on a loaded
    // machine) is played again on the example, a game for that type alone, which waits for its request (a
    // type delivered only once an instance stops is delivered by the stop after the wait).
    std::vector<Planned> again;
    for (bool synchronous : { true, false })
        for (Request request : requests)
            for (uint32_t type : declared)
                if (!(asked[{ synchronous, request }] & type) && (exampleDelivered & type)) {
                    again.push_back(planned(example, synchronous, request, { type }));
                    again.back().c.patient = true;
                }
    if (!again.empty())
        playRound(again);
    for (bool synchronous : { true, false })
        for (Request request : requests)
            for (const auto& type : types)
                EXPECT_NE(asked[std::make_pair(synchronous, request)] & type.second, 0u)
                    << requestName(request) << ", " << (synchronous ? "synchronous update" : "threaded update")
                    << ": " << type.first << " never made the request (no event delivers it)";
}

} // namespace
