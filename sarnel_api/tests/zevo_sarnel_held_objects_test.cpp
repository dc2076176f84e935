// The engine objects the runtime hands a game, on the example project's banks: an instance's channel group and
// the groups, voices, sounds and units below it, a locked bus's group and its units, the runtime's own engine
// instance. Every engine call that would free, detach or move one is refused, from the game's thread and from
// inside an event callback, and the runtime plays on: its updates succeed, the instance plays to its end and
// a new one plays.
#include "public_api_support.h"
#include "traffic_game.h"
#include "zevo.h"
#include "zevo_sarnel.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace RuntimeTest {
extern const char EngineHeaderPath[];
}

using namespace Zevo::Sarnel;

namespace {

const double HeldWaitSeconds = 20.0;

/// What the runtime handed out, gathered through the public calls a game has.
struct HandedOut
{
    Zevo::System* engine = nullptr;
    std::vector<Zevo::ChannelGroup*> groups;
    std::vector<Zevo::Channel*> channels;
    std::vector<Zevo::Sound*> sounds;
    std::vector<Zevo::DSP*> units;
};

void gatherHeldControl(Zevo::ChannelControl* control, HandedOut* out)
{
    int count = 0;
    if (control->getNumDSPs(&count) != ZEVO_OK)
        return;
    for (int i = 0; i < count; i++) {
        Zevo::DSP* unit = nullptr;
        if (control->getDSP(i, &unit) == ZEVO_OK && unit)
            out->units.push_back(unit);
    }
}

void gatherHeldGroup(Zevo::ChannelGroup* group, HandedOut* out)
{
    out->groups.push_back(group);
    gatherHeldControl(group, out);
    int channels = 0;
    group->getNumChannels(&channels);
    for (int i = 0; i < channels; i++) {
        Zevo::Channel* channel = nullptr;
        if (group->getChannel(i, &channel) != ZEVO_OK || !channel)
            continue;
        out->channels.push_back(channel);
        gatherHeldControl(channel, out);
        Zevo::Sound* sound = nullptr;
        if (channel->getCurrentSound(&sound) == ZEVO_OK && sound)
            out->sounds.push_back(sound);
    }
    int groups = 0;
    group->getNumGroups(&groups);
    for (int i = 0; i < groups; i++) {
        Zevo::ChannelGroup* child = nullptr;
        if (group->getGroup(i, &child) == ZEVO_OK && child)
            gatherHeldGroup(child, out);
    }
}

/// A call that would free, detach or move an object, named as the engine's header declares it.
struct FreeingCall
{
    const char* entry;
    // Calls it on every object of its kind; the results.
    std::function<std::vector<ZEVO_RESULT>(const HandedOut&, Zevo::ChannelGroup* own)> call;
};

template <typename T, typename F> std::vector<ZEVO_RESULT> eachObject(const std::vector<T>& objects, F f)
{
    std::vector<ZEVO_RESULT> results;
    for (T object : objects)
        results.push_back(f(object));
    return results;
}

const std::vector<FreeingCall>& freeingCalls()
{
    static const std::vector<FreeingCall> calls = {
        { "ChannelGroup::release", [](const HandedOut& h, Zevo::ChannelGroup*) {
             return eachObject(h.groups, [](Zevo::ChannelGroup* g) { return g->release(); });
         } },
        { "ChannelGroup::addGroup", [](const HandedOut& h, Zevo::ChannelGroup* own) {
             std::vector<ZEVO_RESULT> results = eachObject(
                 h.groups, [own](Zevo::ChannelGroup* g) { return own->addGroup(g, true, nullptr); });
             // Within the runtime's own tree too: the last group under the first.
             if (h.groups.size() > 1)
                 results.push_back(h.groups.front()->addGroup(h.groups.back(), true, nullptr));
             return results;
         } },
        { "Channel::setChannelGroup", [](const HandedOut& h, Zevo::ChannelGroup* own) {
             return eachObject(h.channels, [own](Zevo::Channel* c) { return c->setChannelGroup(own); });
         } },
        { "ChannelControl::removeDSP", [](const HandedOut& h, Zevo::ChannelGroup*) {
             std::vector<ZEVO_RESULT> results;
             for (Zevo::ChannelGroup* g : h.groups)
                 for (Zevo::DSP* unit : h.units)
                     if (int index = -1; g->getDSPIndex(unit, &index) == ZEVO_OK)
                         results.push_back(g->removeDSP(unit));
             return results;
         } },
        { "ChannelControl::addDSP", [](const HandedOut& h, Zevo::ChannelGroup* own) {
             return eachObject(h.units, [own](Zevo::DSP* unit) { return own->addDSP(0, unit); });
         } },
        { "DSP::disconnectFrom", [](const HandedOut& h, Zevo::ChannelGroup*) {
             return eachObject(h.units, [](Zevo::DSP* unit) { return unit->disconnectFrom(nullptr, nullptr); });
         } },
        { "DSP::release", [](const HandedOut& h, Zevo::ChannelGroup*) {
             return eachObject(h.units, [](Zevo::DSP* unit) { return unit->release(); });
         } },
        { "Sound::release", [](const HandedOut& h, Zevo::ChannelGroup*) {
             return eachObject(h.sounds, [](Zevo::Sound* s) { return s->release(); });
         } },
        { "System::release", [](const HandedOut& h, Zevo::ChannelGroup*) {
             return std::vector<ZEVO_RESULT> { h.engine->release() };
         } },
    };
    return calls;
}

/// zevo.h and the DSP header beside it.
std::string engineHeaders()
{
    std::string path = RuntimeTest::EngineHeaderPath;
    std::stringstream text;
    for (const std::string& file : { path, path.substr(0, path.rfind('/') + 1) + "zevo_dsp.h" }) {
        std::ifstream in(file);
        text << in.rdbuf();
    }
    return text.str();
}

/// What a game's callback does: the freeing calls on its instance's group, once.
struct CallbackGame
{
    Zevo::ChannelGroup* own = nullptr;
    uint32_t when = 0;
    bool asked = false;
    std::string failure;
};

ZEVO_RESULT freeingCallback(uint32_t type, EventInstance* instance, void*)
{
    void* data = nullptr;
    if (instance->getUserData(&data) != ZEVO_OK || !data)
        return ZEVO_OK;
    CallbackGame& game = *static_cast<CallbackGame*>(data);
    if (type != game.when || game.asked)
        return ZEVO_OK;
    game.asked = true;
    HandedOut handed;
    Zevo::ChannelGroup* group = nullptr;
    if (instance->getChannelGroup(&group) != ZEVO_OK || !group) {
        game.failure = "no channel group in the callback";
        return ZEVO_OK;
    }
    gatherHeldGroup(group, &handed);
    for (const FreeingCall& call : freeingCalls()) {
        if (std::string(call.entry) == "System::release")
            continue; // refused there anyway (35)
        for (ZEVO_RESULT r : call.call(handed, game.own))
            if (r == ZEVO_OK && game.failure.empty())
                game.failure = std::string(call.entry) + " from the callback succeeded";
    }
    return ZEVO_OK;
}

class HeldObjects : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string folder = traffic::exampleFolder();
        ASSERT_FALSE(folder.empty()) << "no built example project: set ZEVO_EXAMPLE_PROJECT";
        ASSERT_EQ(System::create(&mSystem), ZEVO_OK);
        ASSERT_EQ(mSystem->getLowLevelSystem(&mEngine), ZEVO_OK);
        ASSERT_EQ(mEngine->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
        ASSERT_EQ(mSystem->initialize(64, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE, ZEVO_INIT_MIX_FROM_UPDATE, nullptr),
            ZEVO_OK);
        // The example's plug-ins (Beep's effect among them).
        if (DIR* dir = opendir((folder + "/Plugins").c_str())) {
            while (dirent* entry = readdir(dir)) {
                const std::string name = entry->d_name;
                unsigned int handle = 0;
                if (name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0)
                    mEngine->loadPlugin((folder + "/Plugins/" + name).c_str(), &handle, 0);
            }
            closedir(dir);
        }
        for (const std::string& name : traffic::bankNames()) {
            Bank* bank = nullptr;
            const std::string file = folder + "/Build/Desktop/" + name + ".bank";
            ASSERT_EQ(mSystem->loadBankFile(file.c_str(), 0, &bank), ZEVO_OK) << name;
        }
        ASSERT_EQ(mEngine->createChannelGroup("game", &mOwn), ZEVO_OK);
    }
    void TearDown() override
    {
        if (mSystem) {
            EXPECT_EQ(mSystem->release(), ZEVO_OK);
        }
    }

    /// An instance of `path` started and playing with a voice in its group.
    EventInstance* playing(const char* path, CallbackGame* game = nullptr)
    {
        EventDescription* description = nullptr;
        EventInstance* instance = nullptr;
        EXPECT_EQ(mSystem->getEvent(path, &description), ZEVO_OK) << path;
        if (!description || description->createInstance(&instance) != ZEVO_OK)
            return nullptr;
        if (game) {
            EXPECT_EQ(instance->setUserData(game), ZEVO_OK);
            EXPECT_EQ(instance->setCallback(freeingCallback), ZEVO_OK);
        }
        EXPECT_EQ(instance->start(), ZEVO_OK);
        const bool sounding = PublicApiTest::updateUntil(
            mSystem,
            [&] {
                HandedOut h;
                Zevo::ChannelGroup* group = nullptr;
                if (instance->getChannelGroup(&group) != ZEVO_OK)
                    return false;
                gatherHeldGroup(group, &h);
                return !h.channels.empty() && !h.sounds.empty();
            },
            HeldWaitSeconds);
        EXPECT_TRUE(sounding) << path << " never played a voice";
        return sounding ? instance : nullptr;
    }

    /// The runtime plays on: an instance stopped ends (its handle goes), and a new one of `path` plays.
    void playsOn(EventInstance* instance, const char* path)
    {
        EXPECT_EQ(instance->stop(ZEVO_SARNEL_STOP_IMMEDIATE), ZEVO_OK) << path;
        EXPECT_EQ(instance->release(), ZEVO_OK) << path;
        EXPECT_TRUE(PublicApiTest::updateUntil(mSystem, [&] { return !isValidHandle(instance); }, HeldWaitSeconds))
            << path << ": the instance did not end";
        EventInstance* next = playing(path);
        ASSERT_NE(next, nullptr) << path << ": a new instance does not play";
        EXPECT_EQ(next->release(), ZEVO_OK);
    }

    System* mSystem = nullptr;
    Zevo::System* mEngine = nullptr;
    Zevo::ChannelGroup* mOwn = nullptr;
};

// HeldEvents with a plug-in effect (Beep), a multi-track music event (Theme), a 3D one (Fountain) and a
// programmer-free one-shot (Impact).
const char* const HeldEvents[] = { "event:/Music/Theme", "event:/SFX/Beep", "event:/Ambience/Fountain",
    "event:/SFX/Impact" };

TEST_F(HeldObjects, EveryFreeingCallOnWhatTheRuntimeHandsOutIsRefusedAndTheRuntimePlaysOn)
{
    const std::string header = engineHeaders();
    for (const FreeingCall& call : freeingCalls()) {
        const std::string entry = call.entry;
        const std::string method = entry.substr(entry.find("::") + 2);
        EXPECT_TRUE(std::regex_search(header, std::regex("\\bZEVO_RESULT " + method + "\\(")))
            << entry << " is not declared in " << RuntimeTest::EngineHeaderPath;
    }
    Bus* bus = nullptr;
    ASSERT_EQ(mSystem->getBus("bus:/", &bus), ZEVO_OK);
    ASSERT_EQ(bus->lockChannelGroup(), ZEVO_OK);
    Zevo::ChannelGroup* busGroup = nullptr;
    ASSERT_TRUE(PublicApiTest::updateUntil(
        mSystem, [&] { return bus->getChannelGroup(&busGroup) == ZEVO_OK && busGroup; }, HeldWaitSeconds));
    for (const char* path : HeldEvents) {
        EventInstance* instance = playing(path);
        ASSERT_NE(instance, nullptr) << path;
        HandedOut handed;
        handed.engine = mEngine;
        Zevo::ChannelGroup* group = nullptr;
        ASSERT_EQ(instance->getChannelGroup(&group), ZEVO_OK);
        gatherHeldGroup(group, &handed);
        const HandedOut mine = handed;
        gatherHeldGroup(busGroup, &handed);
        for (const FreeingCall& call : freeingCalls()) {
            const std::vector<ZEVO_RESULT> results = call.call(handed, mOwn);
            EXPECT_FALSE(results.empty()) << path << ": nothing to try " << call.entry << " on";
            for (size_t i = 0; i < results.size(); i++)
                EXPECT_NE(results[i], ZEVO_OK) << path << ": " << call.entry << " #" << i << " succeeded";
            ASSERT_EQ(mSystem->update(), ZEVO_OK) << path << ", after " << call.entry;
        }
        // What was refused is still there.
        HandedOut after;
        gatherHeldGroup(group, &after);
        EXPECT_EQ(after.groups.size(), mine.groups.size()) << path;
        EXPECT_EQ(after.units.size(), mine.units.size()) << path;
        playsOn(instance, path);
    }
    ASSERT_EQ(bus->unlockChannelGroup(), ZEVO_OK);
}

TEST_F(HeldObjects, FreeingCallsFromAnEventCallbackAreRefused)
{
    for (const char* path : HeldEvents)
        for (uint32_t when : { ZEVO_SARNEL_EVENT_CALLBACK_STARTED, ZEVO_SARNEL_EVENT_CALLBACK_SOUND_PLAYED }) {
            CallbackGame game;
            game.own = mOwn;
            game.when = when;
            EventInstance* instance = playing(path, &game);
            ASSERT_NE(instance, nullptr) << path;
            EXPECT_TRUE(game.asked) << path << ": no callback of type " << when;
            EXPECT_EQ(game.failure, "") << path << ", callback type " << when;
            EXPECT_EQ(instance->setUserData(nullptr), ZEVO_OK);
            playsOn(instance, path);
        }
}

} // namespace
