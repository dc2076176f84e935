// A game's calls from inside its event callbacks, on the example project's banks: for every callback type the
// public header declares, an update, an unload of the instance's bank, an unload of everything and a release
// of the instance itself asked for from that callback, in instances of every example event, with the runtime
// updating synchronously and on its own thread (beside a real-time mixer). An update there is refused (35), as
// are its siblings that wait for updates; the others are carried out after the call that delivered the
// callback, never under it, and an instance released from its creation's callback still plays the start
// issued before. Each game runs in a child process, so that a crash fails its case alone.
#include "traffic_game.h"
#include "zevo.h"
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
    Release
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
    default:
        return "its release";
    }
}

struct Case
{
    std::string folder;
    bool synchronous; // else on the update thread, mixed in real time
    Request request;
    std::vector<uint32_t> types; // each event has an instance per type, which makes the request from it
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
            failure = std::string(traffic::events()[size_t(event)].path) + ": " + what;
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
    if (type == ZEVO_SARNEL_EVENT_CALLBACK_STARTED) {
        w.startedAfter = w.asked.load();
        w.playing = true;
    }
    if (type != w.type || w.asked)
        return ZEVO_OK;
    // One unload of a bank: the instances it ends ask no more.
    const size_t bank = size_t(traffic::events()[size_t(w.event)].bank);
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
    const std::vector<std::string>& names = traffic::bankNames();
    p.banks.resize(names.size(), nullptr);
    if (names.size() > sizeof(p.unloadAsked) / sizeof(p.unloadAsked[0])) {
        out.failure = "more banks than the game keeps";
        return out;
    }
    for (size_t b = 0; b < names.size(); b++) {
        const std::string path = c.folder + "/Build/Desktop/" + names[b] + ".bank";
        if (p.system->loadBankFile(path.c_str(), 0, &p.banks[b]) != ZEVO_OK) {
            out.failure = "the bank " + names[b] + " does not load";
            return out;
        }
    }
    std::vector<std::unique_ptr<Watch>> watches;
    for (size_t e = 0; e < traffic::events().size(); e++)
        for (uint32_t type : c.types) {
            watches.emplace_back(new Watch);
            Watch& w = *watches.back();
            w.play = &p;
            w.event = int(e);
            w.type = type;
            const traffic::EventInfo& info = traffic::events()[e];
            EventDescription* description = nullptr;
            if (p.system->getEvent(info.path, &description) != ZEVO_OK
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
            const Bank* bank = p.banks[size_t(traffic::events()[size_t(w.event)].bank)];
            live = live || isValidHandle(w.handle)
                || (w.asked && (c.request == Request::UnloadBank || c.request == Request::UnloadAll)
                    && isValidHandle(bank));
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
            if (!w.ending && played >= PlaySeconds) {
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
            && !w->startedAfter)
            p.fail(w->event, "released from its creation's callback, it never started");
    out.steps = int(p.seen.load() | p.asked.load() << 16);
    out.failure = p.failure;
    if (p.system->release() != ZEVO_OK && out.failure.empty())
        out.failure = "the runtime does not release";
    return out;
}

TEST(CallbackRequests, EachCallbackTypeOfEveryExampleEventTakesAnUpdateUnloadsAndAReleaseInBothUpdateModes)
{
    const std::string folder = traffic::exampleFolder();
    ASSERT_FALSE(folder.empty()) << "no built example project: set ZEVO_EXAMPLE_PROJECT";
    const std::map<std::string, uint32_t> types = headerCallbackTypes();
    ASSERT_GE(types.size(), 10u) << "the callback types of " << RuntimeTest::PublicHeaderPath;
    // Types that no event of the example raises: no tempo marker, no instance limit or cool-down.
    const std::map<std::string, uint32_t> unreached
        = { { "TIMELINE_BEAT", ZEVO_SARNEL_EVENT_CALLBACK_TIMELINE_BEAT },
              { "START_FAILED", ZEVO_SARNEL_EVENT_CALLBACK_START_FAILED } };
    std::vector<uint32_t> tried;
    for (const auto& type : types)
        if (!unreached.count(type.first))
            tried.push_back(type.second);
    for (bool synchronous : { true, false })
        for (Request request :
            { Request::Update, Request::UnloadBank, Request::UnloadAll, Request::Release }) {
            const std::string mode = synchronous ? "synchronous update" : "threaded update";
            // An update or a release affects its own instance only: every type at once. An unload ends the
            // others: a game for each type.
            std::vector<std::vector<uint32_t>> games;
            if (request == Request::Update || request == Request::Release)
                games.push_back(tried);
            else
                for (uint32_t type : tried)
                    games.push_back({ type });
            uint32_t seen = 0, asked = 0;
            for (const std::vector<uint32_t>& game : games) {
                Case c { folder, synchronous, request, game };
                const traffic::Outcome out = traffic::isolated(120.0, playAll, &c);
                seen |= uint32_t(out.steps) & 0xFFFFu;
                asked |= uint32_t(out.steps) >> 16;
                EXPECT_EQ(out.failure, "") << requestName(request) << ", " << mode << ", types " << std::hex
                                           << (game.size() == 1 ? game[0] : 0xFFFFu);
            }
            for (const auto& type : types) {
                if (unreached.count(type.first))
                    EXPECT_EQ(seen & type.second, 0u)
                        << type.first << " is now delivered: let its requests be tried";
                else
                    EXPECT_NE(asked & type.second, 0u) << requestName(request) << ", " << mode << ": "
                                                       << type.first << " never made the request";
            }
        }
}

} // namespace
