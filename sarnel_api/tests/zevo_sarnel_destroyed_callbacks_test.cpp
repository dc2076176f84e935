// A game frees each event instance's user data in its destruction callback, and the programmer sounds it made
// in their destruction callback: every instance that the runtime's release or a bank unload takes down must
// deliver both, once, with its own handle, before the call returns, whatever state the instance was in (only
// created, started, released while it plays, playing a programmer sound), in both update modes and both loader
// modes, also when the callback calls back into the runtime (an update, a bank lookup, a release of another
// instance, a release of the system), and also from the runtime's teardown without the release's command steps
// (where a release whose updates fail ends up, its unload of everything never carried out).
#include "public_api_support.h"
#include "traffic_game.h"
#include "zevo.h"
#include "zevo_runtime_manager.h"
#include "zevo_sarnel.h"
#include "zevo_test_support.h"
#include "zevo_weakhandle_system.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Zevo::Sarnel;

namespace DestroyedTest {

enum class State
{
    Created, // created, never started
    Started, // playing
    Released, // released while it plays a long event
    Programmer, // playing a programmer sound the game made
};

enum class Inside
{
    Nothing,
    Update,
    GetBank,
    ReleaseOther,
    ReleaseSystem,
};

enum class Ending
{
    SystemRelease, // Sarnel::System::release
    ManagerRelease, // the runtime torn down without the release's command steps
    BankUnload, // the instances' bank unloaded, then the system released
};

struct Case
{
    State state;
    Inside inside;
    Ending ending;
    bool synchronous;
    bool loaderThreads;
};

std::string caseName(const Case& c)
{
    const char* states[] = { "created", "started", "released", "programmer sound" };
    const char* insides[] = { "nothing", "an update", "a bank lookup", "a release of another instance", "a release of the system" };
    const char* endings[] = { "system release", "runtime teardown", "bank unload" };
    return std::string(states[int(c.state)]) + ", calling " + insides[int(c.inside)] + ", " + endings[int(c.ending)]
        + (c.synchronous ? ", synchronous" : ", threaded") + (c.loaderThreads ? " update, loader threads" : " update, no loader threads");
}

struct Game;

/// One instance's user data: a block the game frees when the instance is destroyed.
struct Tracked
{
    Game* game = nullptr;
    EventInstance* handle = nullptr;
    Tracked* other = nullptr; // the instance its destruction callback releases
    char* data = nullptr;
    std::atomic<int> destroyed { 0 };
    std::atomic<int> soundsMade { 0 };
    std::atomic<int> soundsGiven { 0 };
    std::atomic<bool> soundsAfterDestroyed { false };
    std::atomic<bool> playing { false };
    std::atomic<bool> wrongHandle { false };
    std::thread::id destroyedOn;
};

struct Game
{
    const Case* c = nullptr;
    System* system = nullptr;
    Zevo::System* engine = nullptr;
    std::string line; // a sound file for the programmer instrument
    std::atomic<int> liveData { 0 };
    std::atomic<int> calls { 0 }; // calls made from destruction callbacks
    std::mutex lock;
    std::vector<std::string> refusals; // what the calls from destruction callbacks gave when not refused
};

ZEVO_RESULT callback(uint32_t type, EventInstance* instance, void* parameters)
{
    void* data = nullptr;
    if (instance->getUserData(&data) != ZEVO_OK || !data) {
        ADD_FAILURE() << "no user data in callback type " << type;
        return ZEVO_OK;
    }
    Tracked& t = *static_cast<Tracked*>(data);
    if (t.handle && instance != t.handle)
        t.wrongHandle = true;
    Game& g = *t.game;
    auto* record = static_cast<ZEVO_SARNEL_PROGRAMMER_SOUND_RECORD*>(parameters);
    switch (type) {
    case ZEVO_SARNEL_EVENT_CALLBACK_STARTED:
        t.playing = true;
        break;
    case ZEVO_SARNEL_EVENT_CALLBACK_CREATE_PROGRAMMER_SOUND:
        if (record && g.engine->createSound(g.line.c_str(), ZEVO_CREATESAMPLE, nullptr, &record->sound) == ZEVO_OK)
            t.soundsMade++;
        break;
    case ZEVO_SARNEL_EVENT_CALLBACK_DESTROY_PROGRAMMER_SOUND:
        if (t.destroyed.load())
            t.soundsAfterDestroyed = true;
        if (record && record->sound && record->sound->release() == ZEVO_OK)
            t.soundsGiven++;
        break;
    case ZEVO_SARNEL_EVENT_CALLBACK_DESTROYED: {
        t.destroyedOn = std::this_thread::get_id();
        if (t.destroyed++ == 0) {
            delete[] t.data;
            t.data = nullptr;
            g.liveData--;
        }
        ZEVO_RESULT result = ZEVO_OK;
        std::string call;
        switch (g.c->inside) {
        case Inside::Nothing:
            return ZEVO_OK;
        case Inside::Update:
            call = "System::update";
            result = g.system->update();
            break;
        case Inside::GetBank: {
            call = "System::getBank";
            Bank* bank = nullptr;
            result = g.system->getBank("bank:/Dialogue", &bank);
            // A bank handed out while the runtime goes is still a bank the game may ask about.
            if (result == ZEVO_OK && !isValidHandle(bank))
                result = ZEVO_ERR_INVALID_HANDLE;
            break;
        }
        case Inside::ReleaseOther:
            call = "EventInstance::release";
            result = t.other ? t.other->handle->release() : ZEVO_OK;
            break;
        case Inside::ReleaseSystem:
            call = "System::release";
            result = g.system->release();
            break;
        }
        g.calls++;
        std::lock_guard<std::mutex> hold(g.lock);
        g.refusals.push_back(call + " gave " + std::to_string(result));
        break;
    }
    default:
        break;
    }
    return ZEVO_OK;
}

std::string dialogueLine(const std::string& folder)
{
    std::string line;
    if (DIR* dir = opendir((folder + "/Assets/Dialogue").c_str())) {
        while (dirent* entry = readdir(dir))
            if (std::string(entry->d_name).find(".wav") != std::string::npos)
                line = folder + "/Assets/Dialogue/" + entry->d_name;
        closedir(dir);
    }
    return line;
}

class DestroyedCallbacks : public ::testing::Test
{
};

/// Plays one case; every failure is a gtest failure carrying the case's name.
void play(const std::string& folder, const Case& c)
{
    SCOPED_TRACE(caseName(c));
    Game g;
    g.c = &c;
    g.line = dialogueLine(folder);
    ASSERT_FALSE(g.line.empty()) << "no dialogue line in " << folder;
    unsigned int flags = c.synchronous ? ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE : 0u;
    if (!c.loaderThreads)
        flags |= ZEVO_SARNEL_INIT_NO_LOADER_THREADS;
    ASSERT_EQ(System::create(&g.system), ZEVO_OK);
    ASSERT_EQ(g.system->getLowLevelSystem(&g.engine), ZEVO_OK);
    ASSERT_EQ(g.engine->setOutput(c.synchronous ? ZEVO_OUTPUTTYPE_NOSOUND_NRT : ZEVO_OUTPUTTYPE_NOSOUND), ZEVO_OK);
    ASSERT_EQ(g.system->initialize(64, flags, c.synchronous ? ZEVO_INIT_MIX_FROM_UPDATE : 0u, nullptr), ZEVO_OK);
    Bank* dialogue = nullptr;
    for (const char* name : { "Master Bank", "Master Bank.strings", "Dialogue", "Ambience" }) {
        Bank* bank = nullptr;
        ASSERT_EQ(g.system->loadBankFile((folder + "/Build/Desktop/" + name + ".bank").c_str(), 0, &bank), ZEVO_OK)
            << name;
        if (std::string(name) == "Dialogue")
            dialogue = bank;
    }
    // Two instances (each releases the other from its destruction callback when asked to); an unload takes
    // down the dialogue's, so that is the event of every case but the long one a release leaves playing.
    const bool longEvent = c.state == State::Released && c.ending != Ending::BankUnload;
    const char* path = longEvent ? "event:/Ambience/Wind" : "event:/Dialogue/Announcer";
    EventDescription* description = nullptr;
    ASSERT_EQ(g.system->getEvent(path, &description), ZEVO_OK);
    std::vector<std::unique_ptr<Tracked>> tracked;
    for (int i = 0; i < 2; i++) {
        tracked.emplace_back(new Tracked);
        Tracked& t = *tracked.back();
        t.game = &g;
        t.data = new char[64];
        g.liveData++;
        ASSERT_EQ(description->createInstance(&t.handle), ZEVO_OK);
        ASSERT_EQ(t.handle->setUserData(&t), ZEVO_OK);
        ASSERT_EQ(t.handle->setCallback(&callback, ZEVO_SARNEL_EVENT_CALLBACK_ALL), ZEVO_OK);
    }
    if (c.inside == Inside::ReleaseOther) {
        tracked[0]->other = tracked[1].get();
        tracked[1]->other = tracked[0].get();
    }
    if (c.state != State::Created) {
        for (auto& t : tracked)
            ASSERT_EQ(t->handle->start(), ZEVO_OK);
        auto started = [&] {
            for (auto& t : tracked)
                if (!t->playing || (c.state == State::Programmer && t->soundsMade == 0))
                    return false;
            return true;
        };
        ASSERT_TRUE(PublicApiTest::updateUntil(g.system, started)) << "the instances play";
        if (c.state == State::Released) {
            for (auto& t : tracked)
                ASSERT_EQ(t->handle->release(), ZEVO_OK);
        }
    }
    // A creation not yet carried out by an update is carried out by the release's own steps; the runtime's
    // teardown without them has the instances made first.
    if (c.state == State::Created && c.ending == Ending::ManagerRelease) {
        ASSERT_EQ(g.system->flushCommands(), ZEVO_OK);
    }
    for (auto& t : tracked)
        EXPECT_EQ(t->destroyed.load(), 0) << "destroyed before the game let go of it";

    const std::thread::id game = std::this_thread::get_id();
    if (c.ending == Ending::BankUnload) {
        ASSERT_EQ(dialogue->unload(), ZEVO_OK);
        ASSERT_EQ(g.system->flushCommands(), ZEVO_OK);
        for (auto& t : tracked)
            EXPECT_EQ(t->destroyed.load(), 1) << "the unload ended the instance";
        EXPECT_EQ(g.system->release(), ZEVO_OK);
    } else if (c.ending == Ending::SystemRelease) {
        EXPECT_EQ(g.system->release(), ZEVO_OK);
    } else {
        Zevo::Manager* manager = nullptr;
        ASSERT_EQ(Zevo::WeakHandleSystem::lookupManager((uint32_t)(uintptr_t)g.system, &manager), ZEVO_OK);
        EXPECT_EQ(manager->release(), ZEVO_OK);
    }
    EXPECT_FALSE(isValidHandle(g.system));

    EXPECT_EQ(g.liveData.load(), 0) << "user data the game never got back to free";
    for (auto& t : tracked) {
        EXPECT_EQ(t->destroyed.load(), 1) << "destruction callbacks of one instance";
        EXPECT_FALSE(t->wrongHandle.load()) << "a callback with another instance's handle";
        EXPECT_EQ(t->soundsGiven.load(), t->soundsMade.load()) << "programmer sounds never handed back";
        EXPECT_FALSE(t->soundsAfterDestroyed.load()) << "a programmer sound handed back after its instance went";
        if (c.state == State::Programmer) {
            EXPECT_GT(t->soundsMade.load(), 0);
        }
        // What the release itself takes down it delivers on the thread calling it, or, synchronous, on the
        // thread whose update carries out its unload.
        if (c.ending != Ending::BankUnload && (c.synchronous || c.ending == Ending::ManagerRelease)) {
            EXPECT_TRUE(t->destroyedOn == game) << "delivered on another thread than the release's";
        }
        delete[] t->data;
    }
    if (c.inside != Inside::Nothing) {
        EXPECT_GT(g.calls.load(), 0);
    }
    // What the calls from a destruction callback give: while the runtime's own commands carry the destruction
    // out (the release's unload of everything, a bank unload), an update is refused as in any callback and the
    // others are served (the bank being unloaded is not found any more, another instance gone already is a
    // stale handle); once the runtime is being torn down, everything but a look at its own objects is refused
    // as of a runtime no longer initialised.
    const bool tornDown = c.ending == Ending::ManagerRelease;
    const std::string ok = std::to_string(ZEVO_OK), stale = std::to_string(ZEVO_ERR_INVALID_HANDLE);
    const std::string refused = std::to_string(tornDown ? ZEVO_ERR_RUNTIME_UNINITIALIZED : ZEVO_ERR_INVALID_THREAD);
    for (const std::string& call : g.refusals) {
        const std::string result = call.substr(call.rfind(' ') + 1);
        if (call.find("System::update") == 0)
            EXPECT_EQ(result, refused) << call;
        else if (call.find("System::release") == 0)
            EXPECT_EQ(result, std::to_string(ZEVO_ERR_INVALID_THREAD)) << call;
        else if (call.find("System::getBank") == 0)
            EXPECT_EQ(result, tornDown ? refused
                    : c.ending == Ending::BankUnload ? std::to_string(ZEVO_ERR_OBJECT_NOTFOUND) : ok)
                << call;
        else
            EXPECT_TRUE(result == (tornDown ? refused : ok) || result == stale) << call;
    }
}

TEST_F(DestroyedCallbacks, EveryInstanceTheReleaseOrAnUnloadTakesDownDeliversItsDestructionOnceWithItsOwnHandle)
{
    const std::string folder = traffic::exampleFolder();
    ASSERT_FALSE(folder.empty()) << "no built example project: set ZEVO_EXAMPLE_PROJECT";
    std::vector<Case> cases;
    for (Ending ending : { Ending::SystemRelease, Ending::ManagerRelease, Ending::BankUnload })
        for (State state : { State::Created, State::Started, State::Released, State::Programmer })
            for (Inside inside : { Inside::Nothing, Inside::Update, Inside::GetBank, Inside::ReleaseOther,
                     Inside::ReleaseSystem })
                for (bool synchronous : { true, false })
                    for (bool loaders : { true, false })
                        cases.push_back({ state, inside, ending, synchronous, loaders });
    // Each case is a game of its own (its runtime, banks and instances; its thread is its game thread): the
    // cases play on a few threads at once, each thread taking the next case until none is left.
    std::atomic<size_t> next { 0 };
    std::vector<std::thread> players;
    const unsigned threads = std::max(2u, std::min(4u, std::thread::hardware_concurrency()));
    for (unsigned i = 0; i < threads; i++)
        players.emplace_back([&] {
            for (size_t c = next++; c < cases.size(); c = next++)
                play(folder, cases[c]);
        });
    for (std::thread& player : players)
        player.join();
}

} // namespace DestroyedTest
