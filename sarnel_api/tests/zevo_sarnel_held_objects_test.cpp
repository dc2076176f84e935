// The engine objects the runtime hands a game, on the example project's banks: an instance's channel group
// and the groups, voices, sounds and units below it, a locked bus's group and its units, the runtime's own
// engine instance. Every engine call that would free, detach or move one is refused, from the game's thread
// and from inside an event callback, and the runtime plays on (a stop of its voices and groups too): its
// updates succeed, the instance ends and a new one plays. Units, voices and sounds kept past their end are
// refused, and never reach the objects made in their places.
#include "example_game_support.h"
#include "public_api_support.h"
#include "traffic_game.h"
#include "zevo.h"
#include "zevo_dspi.h"
#include "zevo_sarnel.h"
#include "zevo_sound.h"
#include "zevo_systemi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace RuntimeTest {
// Only the path comes from outside. engineHeaders() reads the file it names, plus zevo_dsp.h from
// the same folder, so the checks on declared methods compare against the header text on disk.
extern const char EngineHeaderPath[];
}

using namespace Zevo::Sarnel;

namespace {

// The limit handed to each updateUntil wait in these tests. A condition still false when it runs
// out is reported as a test failure, so the tests do not hang.
const double HeldWaitSeconds = 20.0;

/// What the runtime handed out, gathered through the public calls a game has.
struct HandedOut
{
    // The gather functions never fill this in; only the first test sets it. The System::release
    // entry of freeingCalls() dereferences it, so code that leaves it null must skip that entry.
    Zevo::System* engine = nullptr;
    // Held in the order of the walk, parent before children, so the first element is the root of
    // the first tree gathered. The addGroup entry relies on this when it tries to put the last
    // group under the first.
    std::vector<Zevo::ChannelGroup*> groups;
    std::vector<Zevo::Channel*> channels;
    std::vector<Zevo::Sound*> sounds;
    // Nothing removes duplicates: two gathers into one object whose trees overlap list the shared
    // units twice. The callers use the lists for trying calls and for comparing counts, and both
    // tolerate this.
    std::vector<Zevo::DSP*> units;
};

// Takes the common base, so it serves both groups and voices. A control that refuses the count
// adds nothing, and a slot that fails or gives null is passed over without ending the walk.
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

// Walks the tree depth first: the group itself, its units, its voices with their units and sounds,
// then each child group by recursion. The group is used without a null check, so callers must have
// obtained it successfully.
void gatherHeldGroup(Zevo::ChannelGroup* group, HandedOut* out)
{
    out->groups.push_back(group);
    gatherHeldControl(group, out);
    // Starting from zero means that a count query which fails without writing leaves the loop with
    // nothing to do, so its result need not be tested. The child group count below works the same
    // way.
    int channels = 0;
    group->getNumChannels(&channels);
    for (int i = 0; i < channels; i++) {
        Zevo::Channel* channel = nullptr;
        if (group->getChannel(i, &channel) != ZEVO_OK || !channel)
            continue;
        out->channels.push_back(channel);
        gatherHeldControl(channel, out);
        // One entry is added per voice, not per distinct sound, so two voices playing the same
        // sound put it in the list twice.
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
    // Written as class, two colons, method. The first test takes the part after the colons to look
    // it up in the headers, and the callback compares the whole string to skip System::release, so
    // the spelling matters.
    const char* entry;
    // Calls it on every object of its kind; the results.
    std::function<std::vector<ZEVO_RESULT>(const HandedOut&, Zevo::ChannelGroup* own)> call;
};

// Calls f on the objects in list order and keeps the results in that order, so the index in a
// failure message points back to the object. An empty list gives an empty result, which the first
// test counts as a failure.
template <typename T, typename F> std::vector<ZEVO_RESULT> eachObject(const std::vector<T>& objects, F f)
{
    std::vector<ZEVO_RESULT> results;
    for (T object : objects)
        results.push_back(f(object));
    return results;
}

// Built once on first use and then shared by the test body and the event callback. The same
// HandedOut goes to one entry after another, so the table only works as long as refused calls
// leave their objects usable for the entries that follow.
const std::vector<FreeingCall>& freeingCalls()
{
    static const std::vector<FreeingCall> calls = {
        { "ChannelGroup::release", [](const HandedOut& h, Zevo::ChannelGroup*) {
             return eachObject(h.groups, [](Zevo::ChannelGroup* g) { return g->release(); });
         } },
        { "ChannelGroup::addGroup", [](const HandedOut& h, Zevo::ChannelGroup* own) {
             // Adding a group to the game's own group would move it out of the runtime's tree. The
             // further attempt below needs two groups at least, because with a single one front
             // and back are the same object.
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
             // Tries the pairs of group and unit, but calls removeDSP only where getDSPIndex finds
             // the unit in that group. With 3 groups and 7 units there are 21 lookups and a result
             // just for the matches; otherwise a refusal because the unit sits elsewhere would
             // pass for the refusal under test.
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
             // There is a single engine, so this gives exactly one result. h.engine has to be set
             // before the entry is called.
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
    // The second name is the first path cut after its last slash, so "inc/zevo.h" leads to
    // "inc/zevo_dsp.h". With no slash, rfind returns npos, adding 1 wraps to 0, and the prefix is
    // empty, which means the current directory.
    for (const std::string& file : { path, path.substr(0, path.rfind('/') + 1) + "zevo_dsp.h" }) {
        std::ifstream in(file);
        // Inserting a stream buffer that yields no characters sets the failbit of the target
        // stream. If the first file cannot be opened, the text therefore stays empty and the
        // declaration checks of the callers fail instead of passing on nothing.
        text << in.rdbuf();
    }
    return text.str();
}

/// What a game's callback does: the freeing calls on its instance's group, once.
struct CallbackGame
{
    // The group of the game's own that the moving calls name as their destination. It has to
    // outlive the callbacks.
    Zevo::ChannelGroup* own = nullptr;
    // The callback type to act on; callbacks of other types return without touching anything.
    uint32_t when = 0;
    // Serves two ends: it keeps the calls to one round per instance, and it lets the test tell
    // "everything was refused" from "the callback never came".
    bool asked = false;
    // Holds the first call that succeeded, or stays empty. The callback writes here and the test
    // checks it afterwards, with the event path added to the message.
    std::string failure;
};

// Returns ZEVO_OK on each path, so that the runtime never sees an error from the game. What went
// wrong travels back through the CallbackGame found in the instance's user data.
ZEVO_RESULT freeingCallback(uint32_t type, EventInstance* instance, void*)
{
    void* data = nullptr;
    // The test clears the user data before its CallbackGame goes out of scope. Callbacks that
    // arrive later, for instance while the instance is being stopped, then find null and leave
    // here.
    if (instance->getUserData(&data) != ZEVO_OK || !data)
        return ZEVO_OK;
    CallbackGame& game = *static_cast<CallbackGame*>(data);
    if (type != game.when || game.asked)
        return ZEVO_OK;
    // Set before the calls are made, so a callback of the same type raised while they run would
    // return at the check above and not start a second round.
    game.asked = true;
    HandedOut handed;
    Zevo::ChannelGroup* group = nullptr;
    if (instance->getChannelGroup(&group) != ZEVO_OK || !group) {
        game.failure = "no channel group in the callback";
        return ZEVO_OK;
    }
    gatherHeldGroup(group, &handed);
    for (const FreeingCall& call : freeingCalls()) {
        // handed.engine was left null in this function, and this entry would dereference it, so
        // the skip is needed whatever the engine would answer.
        if (std::string(call.entry) == "System::release")
            continue; // refused there anyway (35)
        // An entry with no objects to work on returns an empty list and records nothing. That is
        // accepted here, since a callback may come before the group has a voice; the first test is
        // the one that insists on having something to try.
        for (ZEVO_RESULT r : call.call(handed, game.own))
            if (r == ZEVO_OK && game.failure.empty())
                game.failure = std::string(call.entry) + " from the callback succeeded";
    }
    return ZEVO_OK;
}

// Gives each test a started runtime with the example banks, the engine instance beneath it and one
// channel group made by the game. The tests go through playing() to get a sounding instance and,
// where they want to show the runtime is unharmed, through playsOn() to end it and start another.
class HeldObjects : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // start() reports problems as text, so the empty string means success. A fatal failure in
        // SetUp makes GoogleTest skip the test body but still run TearDown.
        ASSERT_EQ(ExampleGame::start(&mSystem, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE, &mBanks), "");
        ASSERT_EQ(mSystem->getLowLevelSystem(&mEngine), ZEVO_OK);
        ASSERT_EQ(mEngine->createChannelGroup("game", &mOwn), ZEVO_OK);
    }
    void TearDown() override
    {
        // The system may still be null when SetUp failed early, because TearDown runs in that case
        // too.
        if (mSystem) {
            EXPECT_EQ(mSystem->release(), ZEVO_OK);
        }
    }

    /// An instance of `path` started and playing with a voice in its group.
    EventInstance* playing(const char* path, CallbackGame* game = nullptr)
    {
        // Records a failure and returns null when the event cannot be found, created or heard in
        // time. Callers must check the pointer with ASSERT_NE before using it.
        EventDescription* description = nullptr;
        EventInstance* instance = nullptr;
        EXPECT_EQ(mSystem->getEvent(path, &description), ZEVO_OK) << path;
        if (!description || description->createInstance(&instance) != ZEVO_OK)
            return nullptr;
        // User data and callback are set before start(), so that the started callback cannot be
        // missed, and the user data comes first, so that the callback finds its CallbackGame from
        // its first call on.
        if (game) {
            EXPECT_EQ(instance->setUserData(game), ZEVO_OK);
            EXPECT_EQ(instance->setCallback(freeingCallback), ZEVO_OK);
        }
        EXPECT_EQ(instance->start(), ZEVO_OK);
        const bool sounding = PublicApiTest::updateUntil(
            mSystem,
            [&] {
                // A fresh list for each poll, so objects seen in an earlier update are not counted
                // again. The group may not be there yet on the first tries; the condition is then
                // simply false and updating goes on.
                HandedOut h;
                Zevo::ChannelGroup* group = nullptr;
                if (instance->getChannelGroup(&group) != ZEVO_OK)
                    return false;
                gatherHeldGroup(group, &h);
                // Both are required: a voice alone would leave the Sound entries of the tables
                // without an object to be called on.
                return !h.channels.empty() && !h.sounds.empty();
            },
            HeldWaitSeconds);
        EXPECT_TRUE(sounding) << path << " never played a voice";
        return sounding ? instance : nullptr;
    }

    /// The runtime plays on: an instance stopped ends (its handle goes), and a new one of `path` plays.
    void playsOn(EventInstance* instance, const char* path)
    {
        // Stop and release need not take effect at once, so the wait below updates until the
        // handle reads as invalid. Only then is a new instance started, which shows that the
        // ending of the old one went through completely.
        EXPECT_EQ(instance->stop(ZEVO_SARNEL_STOP_IMMEDIATE), ZEVO_OK) << path;
        EXPECT_EQ(instance->release(), ZEVO_OK) << path;
        EXPECT_TRUE(PublicApiTest::updateUntil(mSystem, [&] { return !isValidHandle(instance); }, HeldWaitSeconds))
            << path << ": the instance did not end";
        EventInstance* next = playing(path);
        ASSERT_NE(next, nullptr) << path << ": a new instance does not play";
        // The new instance is released without being stopped, so it may still be sounding while
        // the test goes on to its next event.
        EXPECT_EQ(next->release(), ZEVO_OK);
    }

    System* mSystem = nullptr;
    std::vector<Bank*> mBanks; // by the index of traffic::bankNames()
    Zevo::System* mEngine = nullptr;
    // The target for attempts to move the runtime's objects, and the group in which the game's own
    // voices are played.
    Zevo::ChannelGroup* mOwn = nullptr;
};

// HeldEvents with a plug-in effect (Beep), a multi-track music event (Theme), a 3D one (Fountain) and a
// programmer-free one-shot (Impact).
const char* const HeldEvents[] = { "event:/Music/Theme", "event:/SFX/Beep", "event:/Ambience/Fountain",
    "event:/SFX/Impact" };

// For each event it gathers the objects, tries the whole table with an update after each entry,
// counts what is left, stops the voices and groups, and finally has playsOn() end the instance and
// start another. The bus stays locked across all events.
TEST_F(HeldObjects, EveryFreeingCallOnWhatTheRuntimeHandsOutIsRefusedAndTheRuntimePlaysOn)
{
    const std::string header = engineHeaders();
    for (const FreeingCall& call : freeingCalls()) {
        const std::string entry = call.entry;
        // "ChannelGroup::addGroup" becomes "addGroup", looked for as "ZEVO_RESULT addGroup(". The
        // search goes by method name alone, so it holds as soon as any class in the headers
        // declares it.
        const std::string method = entry.substr(entry.find("::") + 2);
        EXPECT_TRUE(std::regex_search(header, std::regex("\\bZEVO_RESULT " + method + "\\(")))
            << entry << " is not declared in " << RuntimeTest::EngineHeaderPath;
    }
    Bus* bus = nullptr;
    ASSERT_EQ(mSystem->getBus("bus:/", &bus), ZEVO_OK);
    // The lock is requested first and the group then polled for over updates, since it need not
    // exist straight away.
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
        // Copied before the bus's tree is added. The later count and the stops are about this
        // instance alone, while the bus's tree can also hold what other instances are playing.
        const HandedOut mine = handed;
        gatherHeldGroup(busGroup, &handed);
        for (const FreeingCall& call : freeingCalls()) {
            const std::vector<ZEVO_RESULT> results = call.call(handed, mOwn);
            // Without this check an entry that found no objects would pass without having tested
            // anything.
            EXPECT_FALSE(results.empty()) << path << ": nothing to try " << call.entry << " on";
            for (size_t i = 0; i < results.size(); i++)
                EXPECT_NE(results[i], ZEVO_OK) << path << ": " << call.entry << " #" << i << " succeeded";
            // Updating after each entry, not once at the end, ties a runtime error to the call
            // that caused it.
            ASSERT_EQ(mSystem->update(), ZEVO_OK) << path << ", after " << call.entry;
        }
        // What was refused is still there.
        HandedOut after;
        // Groups and units are counted again, voices are not: a voice may end or begin on its own
        // during the updates above, so its number proves nothing.
        gatherHeldGroup(group, &after);
        EXPECT_EQ(after.groups.size(), mine.groups.size()) << path;
        EXPECT_EQ(after.units.size(), mine.units.size()) << path;
        // A stop of the runtime's voices and groups ends sounds, as a voice stolen does: the runtime goes on.
        for (Zevo::Channel* channel : mine.channels)
            channel->stop();
        // The group stops are checked but the voice stops above are not. A voice may have ended by
        // itself since it was gathered and then refuse the call, whereas the groups belong to an
        // instance that has not been stopped yet.
        for (Zevo::ChannelGroup* each : mine.groups)
            EXPECT_EQ(each->stop(), ZEVO_OK) << path;
        ASSERT_EQ(mSystem->update(), ZEVO_OK) << path << ", after the stops";
        playsOn(instance, path);
    }
    ASSERT_EQ(bus->unlockChannelGroup(), ZEVO_OK);
}

// Four events with two callback types make eight rounds, each with its own instance and its own
// CallbackGame.
TEST_F(HeldObjects, FreeingCallsFromAnEventCallbackAreRefused)
{
    for (const char* path : HeldEvents)
        for (uint32_t when : { ZEVO_SARNEL_EVENT_CALLBACK_STARTED, ZEVO_SARNEL_EVENT_CALLBACK_SOUND_PLAYED }) {
            // Lives on the stack for one round, while the instance holds a bare pointer to it in
            // its user data.
            CallbackGame game;
            game.own = mOwn;
            game.when = when;
            EventInstance* instance = playing(path, &game);
            ASSERT_NE(instance, nullptr) << path;
            // playing() returns after a voice has sounded, and by then both callback types are
            // expected to have come.
            EXPECT_TRUE(game.asked) << path << ": no callback of type " << when;
            EXPECT_EQ(game.failure, "") << path << ", callback type " << when;
            // Must happen before the object leaves scope. playsOn() runs further updates, and a
            // callback during them would otherwise read the CallbackGame's pointer at a time when
            // the round is ending.
            EXPECT_EQ(instance->setUserData(nullptr), ZEVO_OK);
            playsOn(instance, path);
        }
}

/// The public methods that the class `name` declares in `text`.
std::set<std::string> declaredMethods(const std::string& text, const std::string& name)
{
    std::set<std::string> methods;
    // The newline before and the newline or " :" after make the match exact. "Channel" must not
    // hit "ChannelGroup", and a forward declaration ending in a semicolon is not a match either.
    size_t at = text.find("\nclass " + name + "\n");
    if (at == std::string::npos)
        at = text.find("\nclass " + name + " :");
    if (at == std::string::npos)
        return methods;
    // The class ends at its first non-public section or its closing brace.
    size_t end = text.find("\n};", at);
    // A search without a hit returns npos, the largest size_t, so std::min keeps the nearer end. A
    // class without a private or protected section thus ends at its closing brace.
    for (const char* section : { "\nprivate:", "\nprotected:" })
        end = std::min(end, text.find(section, at));
    const std::string body = text.substr(at, end - at);
    const std::regex method("ZEVO_RESULT (\\w+)\\(");
    for (auto it = std::sregex_iterator(body.begin(), body.end(), method); it != std::sregex_iterator(); ++it)
        methods.insert((*it)[1]);
    return methods;
}

/// A call on a handle kept past its object's end, by method name.
template <typename T> using StaleCall = std::pair<const char*, std::function<ZEVO_RESULT(T*)>>;

// One entry per method that the header declares for a unit; expectEveryMethod() fails when one has
// no entry. The lambdas bring their own output variables, so a refusal can be checked call by
// call. Release can stand in the middle because none of the calls is supposed to reach a unit.
const std::vector<StaleCall<Zevo::DSP>>& staleUnitCalls()
{
    // Static, so the lambdas can use it without a capture. It serves as the buffer for text
    // results and as harmless input for setParameterData.
    static char text[64];
    static const std::vector<StaleCall<Zevo::DSP>> calls = {
        { "addInput", [](Zevo::DSP* d) { return d->addInput(d, nullptr, 0); } },
        { "disconnectFrom", [](Zevo::DSP* d) { return d->disconnectFrom(nullptr, nullptr); } },
        { "getDataParameterIndex", [](Zevo::DSP* d) { int i = 0; return d->getDataParameterIndex(0, &i); } },
        { "getIdle", [](Zevo::DSP* d) { bool b = false; return d->getIdle(&b); } },
        { "getInfo", [](Zevo::DSP* d) { return d->getInfo(text, nullptr, nullptr, nullptr, nullptr); } },
        { "getMeteringInfo", [](Zevo::DSP* d) { Zevo::DspMeteringInfo a {}, b {}; return d->getMeteringInfo(&a, &b); } },
        { "getNumParameters", [](Zevo::DSP* d) { int n = 0; return d->getNumParameters(&n); } },
        { "getOutputChannelFormat", [](Zevo::DSP* d) {
             unsigned int mask = 0;
             int channels = 0, mode = 0;
             return d->getOutputChannelFormat(0, 2, 0, &mask, &channels, &mode);
         } },
        { "getParameterData", [](Zevo::DSP* d) {
             void* data = nullptr;
             unsigned int length = 0;
             return d->getParameterData(0, &data, &length, text, 32);
         } },
        { "getParameterInfo", [](Zevo::DSP* d) { ZEVO_DSP_PARAMETER_DESC* p = nullptr; return d->getParameterInfo(0, &p); } },
        { "getParameterInt", [](Zevo::DSP* d) { int v = 0; return d->getParameterInt(0, &v, text, 32); } },
        { "getSystemObject", [](Zevo::DSP* d) { Zevo::System* s = nullptr; return d->getSystemObject(&s); } },
        { "getType", [](Zevo::DSP* d) { int t = 0; return d->getType(&t); } },
        { "getUserData", [](Zevo::DSP* d) { void* u = nullptr; return d->getUserData(&u); } },
        { "release", [](Zevo::DSP* d) { return d->release(); } },
        { "reset", [](Zevo::DSP* d) { return d->reset(); } },
        { "setActive", [](Zevo::DSP* d) { return d->setActive(false); } },
        { "setBypass", [](Zevo::DSP* d) { return d->setBypass(true); } },
        { "setChannelFormat", [](Zevo::DSP* d) { return d->setChannelFormat(0, 2, 0); } },
        { "setMeteringEnabled", [](Zevo::DSP* d) { return d->setMeteringEnabled(true, true); } },
        { "setParameterBool", [](Zevo::DSP* d) { return d->setParameterBool(0, true); } },
        { "setParameterData", [](Zevo::DSP* d) { return d->setParameterData(0, text, 4); } },
        { "setParameterFloat", [](Zevo::DSP* d) { return d->setParameterFloat(0, 0.5f); } },
        { "setParameterInt", [](Zevo::DSP* d) { return d->setParameterInt(0, 1); } },
    };
    return calls;
}

// The same arrangement as for units. The setters use values that differ from the samples the tests
// make: a default frequency of 22050 against their 48000 would show up in soundState() if the call
// got through.
const std::vector<StaleCall<Zevo::Sound>>& staleSoundCalls()
{
    static char text[64];
    static const std::vector<StaleCall<Zevo::Sound>> calls = {
        { "release", [](Zevo::Sound* s) { return s->release(); } },
        { "getName", [](Zevo::Sound* s) { return s->getName(text, 32); } },
        { "getLength", [](Zevo::Sound* s) { unsigned int l = 0; return s->getLength(&l, 2); } },
        { "getFormat", [](Zevo::Sound* s) { return s->getFormat(nullptr, nullptr, nullptr, nullptr); } },
        { "getNumSubSounds", [](Zevo::Sound* s) { int n = 0; return s->getNumSubSounds(&n); } },
        { "getSubSound", [](Zevo::Sound* s) { Zevo::Sound* sub = nullptr; return s->getSubSound(0, &sub); } },
        { "getOpenState", [](Zevo::Sound* s) { int state = 0; return s->getOpenState(&state); } },
        { "getDefaults", [](Zevo::Sound* s) { float f = 0; int p = 0; return s->getDefaults(&f, &p); } },
        { "setDefaults", [](Zevo::Sound* s) { return s->setDefaults(22050.0f, 1); } },
        { "getLoopPoints", [](Zevo::Sound* s) { unsigned int a = 0, b = 0; return s->getLoopPoints(&a, 2, &b, 2); } },
        { "getMode", [](Zevo::Sound* s) { unsigned int m = 0; return s->getMode(&m); } },
        { "setMode", [](Zevo::Sound* s) { return s->setMode(ZEVO_LOOP_FORWARD); } },
        { "getNumSyncPoints", [](Zevo::Sound* s) { int n = 0; return s->getNumSyncPoints(&n); } },
        { "getSyncPoint", [](Zevo::Sound* s) { ZEVO_SYNCPOINT* p = nullptr; return s->getSyncPoint(0, &p); } },
        { "getSyncPointInfo", [](Zevo::Sound* s) { return s->getSyncPointInfo(nullptr, text, 32, nullptr, 2); } },
        { "lock", [](Zevo::Sound* s) {
             void *a = nullptr, *b = nullptr;
             unsigned int la = 0, lb = 0;
             return s->lock(0, 4, &a, &b, &la, &lb);
         } },
        { "unlock", [](Zevo::Sound* s) { return s->unlock(text, nullptr, 4, 0); } },
        { "readData", [](Zevo::Sound* s) { unsigned int read = 0; return s->readData(text, 4, &read); } },
        { "seekData", [](Zevo::Sound* s) { return s->seekData(0); } },
        { "getTagCount", [](Zevo::Sound* s) { int a = 0, b = 0; return s->getTagCount(&a, &b); } },
        { "findTag", [](Zevo::Sound* s) { ZEVO_TAGINFO tag {}; return s->findTag("TITLE", 0, &tag); } },
    };
    return calls;
}

// Covers what Channel declares itself; the methods it inherits are in staleControlCalls(). Values
// such as frequency 22050, priority 1 and loop count 2 are ones that voiceState() reads back.
const std::vector<StaleCall<Zevo::Channel>>& staleChannelCalls()
{
    static const std::vector<StaleCall<Zevo::Channel>> calls = {
        { "getCurrentSound", [](Zevo::Channel* c) { Zevo::Sound* s = nullptr; return c->getCurrentSound(&s); } },
        { "getCurrentDSP", [](Zevo::Channel* c) { Zevo::DSP* d = nullptr; return c->getCurrentDSP(&d); } },
        { "setFrequency", [](Zevo::Channel* c) { return c->setFrequency(22050.0f); } },
        { "getFrequency", [](Zevo::Channel* c) { float f = 0; return c->getFrequency(&f); } },
        { "setPriority", [](Zevo::Channel* c) { return c->setPriority(1); } },
        { "getPriority", [](Zevo::Channel* c) { int p = 0; return c->getPriority(&p); } },
        { "setPosition", [](Zevo::Channel* c) { return c->setPosition(0, 2); } },
        { "getPosition", [](Zevo::Channel* c) { unsigned int p = 0; return c->getPosition(&p, 2); } },
        { "setChannelGroup", [](Zevo::Channel* c) { return c->setChannelGroup(nullptr); } },
        { "getChannelGroup", [](Zevo::Channel* c) { Zevo::ChannelGroup* g = nullptr; return c->getChannelGroup(&g); } },
        { "setLoopCount", [](Zevo::Channel* c) { return c->setLoopCount(2); } },
        { "getLoopCount", [](Zevo::Channel* c) { int n = 0; return c->getLoopCount(&n); } },
        { "isVirtual", [](Zevo::Channel* c) { bool v = false; return c->isVirtual(&v); } },
        { "getIndex", [](Zevo::Channel* c) { int i = 0; return c->getIndex(&i); } },
    };
    return calls;
}

/// The game's own unit that the calls adding, moving and removing a unit pass.
Zevo::DSP*& tableUnit()
{
    // The tables are built once from lambdas without captures, so they reach the current unit
    // through this shared pointer. It is returned by reference so that the caller can set it
    // before running the table and clear it afterwards.
    static Zevo::DSP* unit = nullptr;
    return unit;
}

// Typed on the base class; a Channel pointer converts when an entry is called. The setters choose
// values away from a fresh voice's state, such as unpausing one that starts paused or muting it,
// so that a call which got through leaves a trace in fullVoiceState().
const std::vector<StaleCall<Zevo::ChannelControl>>& staleControlCalls()
{
    using C = Zevo::ChannelControl;
    static float values[64];
    // Static storage, so the pointer passed to set3DCustomRolloff stays valid however long it
    // might be held. The second point doubles as the position for set3DAttributes.
    static ZEVO_VECTOR points[2] = { { 1.0f, 1.0f, 0.0f }, { 10.0f, 0.0f, 0.0f } };
    static const std::vector<StaleCall<C>> calls = {
        { "getSystemObject",
            [](C* c) {
                Zevo::System* s = nullptr;
                return c->getSystemObject(&s);
            } },
        { "setPaused", [](C* c) { return c->setPaused(false); } },
        { "getPaused",
            [](C* c) {
                bool b = false;
                return c->getPaused(&b);
            } },
        { "setVolume", [](C* c) { return c->setVolume(0.25f); } },
        { "getVolume",
            [](C* c) {
                float f = 0;
                return c->getVolume(&f);
            } },
        { "setVolumeRamp", [](C* c) { return c->setVolumeRamp(false); } },
        { "getVolumeRamp",
            [](C* c) {
                bool b = false;
                return c->getVolumeRamp(&b);
            } },
        { "getAudibility",
            [](C* c) {
                float f = 0;
                return c->getAudibility(&f);
            } },
        { "setPitch", [](C* c) { return c->setPitch(2.0f); } },
        { "getPitch",
            [](C* c) {
                float f = 0;
                return c->getPitch(&f);
            } },
        { "setMute", [](C* c) { return c->setMute(true); } },
        { "getMute",
            [](C* c) {
                bool b = false;
                return c->getMute(&b);
            } },
        { "setReverbProperties", [](C* c) { return c->setReverbProperties(0, 0.5f); } },
        { "getReverbProperties",
            [](C* c) {
                float f = 0;
                return c->getReverbProperties(0, &f);
            } },
        { "setLowPassGain", [](C* c) { return c->setLowPassGain(0.5f); } },
        { "getLowPassGain",
            [](C* c) {
                float f = 0;
                return c->getLowPassGain(&f);
            } },
        { "setMode", [](C* c) { return c->setMode(ZEVO_LOOP_FORWARD); } },
        { "getMode",
            [](C* c) {
                unsigned int m = 0;
                return c->getMode(&m);
            } },
        { "setCallback", [](C* c) { return c->setCallback(nullptr); } },
        { "isPlaying",
            [](C* c) {
                bool b = false;
                return c->isPlaying(&b);
            } },
        { "setPan", [](C* c) { return c->setPan(0.5f); } },
        { "setMixLevelsOutput", [](C* c) { return c->setMixLevelsOutput(1, 0, 0, 0, 0, 0, 0, 0); } },
        { "setMixLevelsInput",
            [](C* c) {
                float level = 0.5f;
                return c->setMixLevelsInput(&level, 1);
            } },
        { "setMixMatrix",
            [](C* c) {
                // Two values match the dimensions 2 and 1 passed with them, as 2 * 1 = 2. Changing
                // either dimension means resizing the array.
                float matrix[2] = { 0.5f, 0.5f };
                return c->setMixMatrix(matrix, 2, 1, 0);
            } },
        { "getMixMatrix",
            [](C* c) {
                int o = 0, i = 0;
                return c->getMixMatrix(values, &o, &i, 0);
            } },
        { "getDSPClock",
            [](C* c) {
                unsigned long long a = 0, b = 0;
                return c->getDSPClock(&a, &b);
            } },
        { "setDelay", [](C* c) { return c->setDelay(0, 1024, true); } },
        { "getDelay",
            [](C* c) {
                unsigned long long a = 0, b = 0;
                bool stops = false;
                return c->getDelay(&a, &b, &stops);
            } },
        { "addFadePoint", [](C* c) { return c->addFadePoint(0, 0.5f); } },
        { "setFadePointRamp", [](C* c) { return c->setFadePointRamp(1024, 0.0f); } },
        { "removeFadePoints", [](C* c) { return c->removeFadePoints(0, ~0ull); } },
        { "getFadePoints",
            [](C* c) {
                unsigned int n = 0;
                return c->getFadePoints(&n, nullptr, nullptr);
            } },
        { "getDSP",
            [](C* c) {
                Zevo::DSP* d = nullptr;
                return c->getDSP(0, &d);
            } },
        { "addDSP", [](C* c) { return c->addDSP(0, tableUnit()); } },
        { "removeDSP", [](C* c) { return c->removeDSP(tableUnit()); } },
        { "getNumDSPs",
            [](C* c) {
                int n = 0;
                return c->getNumDSPs(&n);
            } },
        { "setDSPIndex", [](C* c) { return c->setDSPIndex(tableUnit(), 0); } },
        { "getDSPIndex",
            [](C* c) {
                int i = 0;
                return c->getDSPIndex(tableUnit(), &i);
            } },
        { "set3DAttributes", [](C* c) { return c->set3DAttributes(&points[1], nullptr); } },
        { "get3DAttributes",
            [](C* c) {
                ZEVO_VECTOR p {}, v {};
                return c->get3DAttributes(&p, &v);
            } },
        { "set3DMinMaxDistance", [](C* c) { return c->set3DMinMaxDistance(2.0f, 50.0f); } },
        { "get3DMinMaxDistance",
            [](C* c) {
                float a = 0, b = 0;
                return c->get3DMinMaxDistance(&a, &b);
            } },
        { "set3DConeSettings", [](C* c) { return c->set3DConeSettings(90.0f, 180.0f, 0.5f); } },
        { "get3DConeSettings",
            [](C* c) {
                float a = 0, b = 0, v = 0;
                return c->get3DConeSettings(&a, &b, &v);
            } },
        { "set3DConeOrientation",
            [](C* c) {
                ZEVO_VECTOR o { 1.0f, 0.0f, 0.0f };
                return c->set3DConeOrientation(&o);
            } },
        { "get3DConeOrientation",
            [](C* c) {
                ZEVO_VECTOR o {};
                return c->get3DConeOrientation(&o);
            } },
        { "set3DCustomRolloff", [](C* c) { return c->set3DCustomRolloff(points, 2); } },
        { "get3DCustomRolloff",
            [](C* c) {
                ZEVO_VECTOR* p = nullptr;
                int n = 0;
                return c->get3DCustomRolloff(&p, &n);
            } },
        { "set3DOcclusion", [](C* c) { return c->set3DOcclusion(0.5f, 0.5f); } },
        { "get3DOcclusion",
            [](C* c) {
                float a = 0, b = 0;
                return c->get3DOcclusion(&a, &b);
            } },
        { "set3DSpread", [](C* c) { return c->set3DSpread(90.0f); } },
        { "get3DSpread",
            [](C* c) {
                float f = 0;
                return c->get3DSpread(&f);
            } },
        { "set3DLevel", [](C* c) { return c->set3DLevel(0.5f); } },
        { "get3DLevel",
            [](C* c) {
                float f = 0;
                return c->get3DLevel(&f);
            } },
        { "set3DDopplerLevel", [](C* c) { return c->set3DDopplerLevel(0.5f); } },
        { "get3DDopplerLevel",
            [](C* c) {
                float f = 0;
                return c->get3DDopplerLevel(&f);
            } },
        { "set3DDistanceFilter", [](C* c) { return c->set3DDistanceFilter(true, 0.5f, 1500.0f); } },
        { "get3DDistanceFilter",
            [](C* c) {
                bool custom = false;
                float level = 0, frequency = 0;
                return c->get3DDistanceFilter(&custom, &level, &frequency);
            } },
        // Last: on a voice it reached, the calls above would meet a stopped one.
        { "stop", [](C* c) { return c->stop(); } },
    };
    return calls;
}

// Checks in one direction: a declared method without an entry fails, so a method added to the
// header must be given a call in the table. An entry that the class does not declare is not
// reported here.
template <typename T>
void expectEveryMethod(const std::vector<StaleCall<T>>& calls, const std::string& text, const char* name)
{
    std::set<std::string> tabled;
    for (const StaleCall<T>& call : calls)
        tabled.insert(call.first);
    const std::set<std::string> declared = declaredMethods(text, name);
    // An empty set would let the loop below pass without checking anything, for instance after a
    // change in how the header lays out its classes.
    EXPECT_FALSE(declared.empty()) << name << " is not declared";
    for (const std::string& method : declared)
        EXPECT_EQ(tabled.count(method), 1u) << name << "::" << method << " has no call on a stale handle";
}

// Units, voices and sounds of each event's instance kept after the instance ended and its bank went: every
// call the headers declare on them is refused with ZEVO_ERR_INVALID_HANDLE, and the runtime plays on.
TEST_F(HeldObjects, EveryCallOnAUnitVoiceOrSoundKeptPastItsEndIsRefused)
{
    // The tables are held against the headers first, so that "every call" below stands for what is
    // really declared.
    const std::string header = engineHeaders();
    expectEveryMethod(staleUnitCalls(), header, "DSP");
    expectEveryMethod(staleSoundCalls(), header, "Sound");
    expectEveryMethod(staleChannelCalls(), header, "Channel");
    for (const char* path : HeldEvents) {
        EventInstance* instance = playing(path);
        ASSERT_NE(instance, nullptr) << path;
        HandedOut kept;
        Zevo::ChannelGroup* group = nullptr;
        ASSERT_EQ(instance->getChannelGroup(&group), ZEVO_OK);
        // Gathered while the instance still plays, since the handles can no longer be asked for
        // once it has ended.
        gatherHeldGroup(group, &kept);
        ASSERT_EQ(instance->stop(ZEVO_SARNEL_STOP_IMMEDIATE), ZEVO_OK);
        ASSERT_EQ(instance->release(), ZEVO_OK);
        ASSERT_TRUE(PublicApiTest::updateUntil(mSystem, [&] { return !isValidHandle(instance); }, HeldWaitSeconds))
            << path;
        // The samples go with their bank.
        int bank = -1;
        for (const traffic::EventInfo& info : traffic::events())
            if (std::string(info.path) == path)
                bank = info.bank;
        ASSERT_GE(bank, 0) << path;
        // Unloading only asks for the bank to go. The wait that follows is needed before the kept
        // sounds can be expected to be refused.
        ASSERT_EQ(mBanks[size_t(bank)]->unload(), ZEVO_OK) << path;
        ASSERT_TRUE(PublicApiTest::updateUntil(
            mSystem, [&] { return !isValidHandle(mBanks[size_t(bank)]); }, HeldWaitSeconds))
            << path;
        // Units and sounds must give exactly ZEVO_ERR_INVALID_HANDLE; another error would mean
        // that the call got past the handle check and failed for a different reason.
        auto refused = [&](ZEVO_RESULT r, const std::string& what) {
            EXPECT_EQ(r, ZEVO_ERR_INVALID_HANDLE) << path << ": " << what << " on a handle kept past its end";
        };
        // The groups' units go; a voice's fader stays with its channel, under a new handle once the voice
        // ends.
        for (Zevo::DSP* unit : kept.units)
            for (const StaleCall<Zevo::DSP>& call : staleUnitCalls())
                refused(call.second(unit), std::string("DSP::") + call.first);
        for (Zevo::Sound* sound : kept.sounds)
            for (const StaleCall<Zevo::Sound>& call : staleSoundCalls())
                refused(call.second(sound), std::string("Sound::") + call.first);
        for (Zevo::Channel* channel : kept.channels)
            for (const StaleCall<Zevo::Channel>& call : staleChannelCalls()) {
                // Two results are accepted for voices, because a channel outlives the voices
                // played on it: the handle may be reported as invalid or as naming a channel that
                // has since been reused.
                const ZEVO_RESULT r = call.second(channel);
                EXPECT_TRUE(r == ZEVO_ERR_INVALID_HANDLE || r == ZEVO_ERR_CHANNEL_REUSED)
                    << path << ": Channel::" << call.first << " on a voice kept past its end gave " << r;
            }
        const std::string file = traffic::exampleFolder() + "/Build/Desktop/" + traffic::bankNames()[size_t(bank)]
            + ".bank";
        // The new handle goes into the same place in mBanks, so the index found from the event
        // list stays right. Without the reload neither this event nor a later one from the same
        // bank could play.
        ASSERT_EQ(mSystem->loadBankFile(file.c_str(), 0, &mBanks[size_t(bank)]), ZEVO_OK) << file;
        EventInstance* next = playing(path);
        ASSERT_NE(next, nullptr) << path << ": a new instance does not play";
        EXPECT_EQ(next->release(), ZEVO_OK);
    }
}

/// What a game can see of a unit, a sound and a voice, read without changing it.
struct UnitState
{
    // For a handle that does not resolve, valid stays false and the other fields keep these
    // defaults, so a unit that disappears between two snapshots compares as changed.
    bool valid = false, active = false, bypass = false;
    unsigned int mask = 0;
    int channels = 0, speakerMode = 0, inputs = 0, outputs = 0;
    void* userData = nullptr;
    // A parameter of another type, or one whose value cannot be read, adds an empty string. One
    // without a description adds nothing, so positions in the list are not always parameter
    // indexes.
    std::vector<std::string> parameters; // each parameter's value as text
    // Compares all the fields above. A field added to the struct has to be added here as well, or
    // a change in it goes unnoticed.
    bool operator==(const UnitState& o) const
    {
        return valid == o.valid && active == o.active && bypass == o.bypass && mask == o.mask
            && channels == o.channels && speakerMode == o.speakerMode && inputs == o.inputs
            && outputs == o.outputs && userData == o.userData && parameters == o.parameters;
    }
};

UnitState unitState(Zevo::DSP* handle)
{
    UnitState state;
    // Resolves the handle once and reads the object behind it directly. Null means that the handle
    // names no live unit.
    Zevo::DSPI* unit = Zevo::DSPI::resolve(handle);
    state.valid = unit != nullptr;
    if (!unit)
        return state;
    unit->getActive(&state.active);
    unit->getBypass(&state.bypass);
    unit->getChannelFormat(&state.mask, &state.channels, &state.speakerMode);
    unit->getNumInputs(&state.inputs, false, true);
    unit->getNumOutputs(&state.outputs, false, true);
    unit->getUserData(&state.userData);
    int count = 0;
    unit->getNumParameters(&count);
    for (int i = 0; i < count; i++) {
        ZEVO_DSP_PARAMETER_DESC* desc = nullptr;
        char text[64] = {};
        if (unit->getParameterInfo(i, &desc) != ZEVO_OK || !desc)
            continue;
        float f = 0;
        int n = 0;
        bool b = false;
        // std::to_string writes six decimals, so 0.5 becomes "0.500000" and a float change below
        // that precision is not seen. The table sets far coarser values.
        std::string value;
        if (desc->type == ZEVO_DSP_PARAMETER_TYPE_FLOAT
            && unit->getParameterFloat(i, &f, text, 32) == ZEVO_OK)
            value = std::to_string(f);
        else if (desc->type == ZEVO_DSP_PARAMETER_TYPE_INT
            && unit->getParameterInt(i, &n, text, 32) == ZEVO_OK)
            value = std::to_string(n);
        else if (desc->type == ZEVO_DSP_PARAMETER_TYPE_BOOL
            && unit->getParameterBool(i, &b, text, 32) == ZEVO_OK)
            value = b ? "true" : "false";
        state.parameters.push_back(value);
    }
    return state;
}

std::string soundState(Zevo::Sound* sound)
{
    std::ostringstream out;
    char name[256] = {};
    float frequency = 0;
    int priority = 0, subSounds = 0, syncPoints = 0, openState = 0;
    unsigned int mode = 0, length = 0, loopStart = 0, loopEnd = 0;
    // Each read writes its result code in front of the value, so a call that starts to fail
    // changes the text too. This relies on C++17, where the left side of << is evaluated before
    // the right: the call has filled its variable by the time the variable is printed.
    out << sound->getName(name, sizeof(name)) << name << '|' << sound->getDefaults(&frequency, &priority)
        << frequency << ',' << priority << '|' << sound->getMode(&mode) << mode << '|'
        << sound->getLength(&length, 2) << length << '|' << sound->getLoopPoints(&loopStart, 2, &loopEnd, 2)
        << loopStart << '-' << loopEnd << '|' << sound->getNumSubSounds(&subSounds) << subSounds << '|'
        << sound->getNumSyncPoints(&syncPoints) << syncPoints << '|' << sound->getOpenState(&openState)
        << openState;
    return out.str();
}

// Made of settings that hold still while a voice plays. The playback position is not part of it,
// since it moves on by itself and would make two snapshots differ without any call.
std::string voiceState(Zevo::Channel* channel)
{
    std::ostringstream out;
    float frequency = 0, volume = 0, pitch = 0;
    int priority = 0, loops = 0;
    bool paused = false, mute = false;
    Zevo::ChannelGroup* group = nullptr;
    unsigned int mode = 0;
    // Uses the same order of result code before value as soundState(). The group is cast to void*
    // so that its address is printed, which makes a move to another group visible.
    out << channel->getFrequency(&frequency) << frequency << '|' << channel->getPriority(&priority)
        << priority << '|' << channel->getLoopCount(&loops) << loops << '|'
        << channel->getChannelGroup(&group) << (void*)group << '|' << channel->getPaused(&paused) << paused
        << '|' << channel->getMute(&mute) << mute << '|' << channel->getVolume(&volume) << volume << '|'
        << channel->getPitch(&pitch) << pitch << '|' << channel->getMode(&mode) << mode;
    return out.str();
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
const bool FreedMemoryIsReused = false; // the sanitizers keep freed memory out of use for a while
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// The inner #if is kept apart from the defined() test because a compiler without __has_feature
// could not parse its use within the same condition.
const bool FreedMemoryIsReused = false;
#else
const bool FreedMemoryIsReused = true;
#endif
#else
const bool FreedMemoryIsReused = true;
#endif

// Units, voices and sounds of each event's instance kept after the instance ended and its bank went, while
// new ones take their places: the next instance's and units the game makes in numbers, many at the freed
// addresses (and voices on the same channels). Every call the headers declare on a kept handle is refused,
// and nothing of the new objects changes.
TEST_F(HeldObjects, AHandleKeptPastItsEndNeverReachesTheObjectMadeInItsPlace)
{
    // Summed over all the events and checked once at the end, so a single event without reuse does
    // not fail the test.
    size_t reusedUnits = 0, reusedSounds = 0, reusedVoices = 0;
    for (const char* path : HeldEvents) {
        EventInstance* instance = playing(path);
        ASSERT_NE(instance, nullptr) << path;
        HandedOut kept;
        Zevo::ChannelGroup* group = nullptr;
        ASSERT_EQ(instance->getChannelGroup(&group), ZEVO_OK);
        gatherHeldGroup(group, &kept);
        // And a unit and a sample of the game's own, released below just before the new objects are made.
        ZEVO_CREATESOUNDEXINFO pcm;
        // Cleared first, so that the fields not set below are zero and not stack contents.
        memset(&pcm, 0, sizeof(pcm));
        pcm.cbsize = (int)sizeof(pcm);
        pcm.length = 4096;
        pcm.numchannels = 1;
        pcm.defaultfrequency = 48000;
        pcm.format = ZEVO_SOUND_FORMAT_PCM16;
        Zevo::DSP* gameUnit = nullptr;
        Zevo::Sound* gameSound = nullptr;
        ASSERT_EQ(mEngine->createDSPByType(ZEVO_DSP_TYPE_LOWPASS_SIMPLE, &gameUnit), ZEVO_OK);
        ASSERT_EQ(mEngine->createSound(nullptr, ZEVO_OPENUSER, &pcm, &gameSound), ZEVO_OK);
        kept.units.push_back(gameUnit);
        kept.sounds.push_back(gameSound);
        // Filled by resolving while the handles are still live; afterwards they would no longer
        // lead to an object. The addresses are only compared later and never dereferenced, so it
        // does not matter that their objects are freed.
        std::set<const void*> keptUnits, keptSounds;
        std::set<int> keptChannels;
        // New units are made in the types seen among the kept ones, so that blocks of the same
        // size are requested and the freed addresses are likely to be used again. The game's own
        // unit type is always among them.
        std::set<int> types = { ZEVO_DSP_TYPE_LOWPASS_SIMPLE };
        for (Zevo::DSP* unit : kept.units) {
            keptUnits.insert(Zevo::DSPI::resolve(unit));
            int type = 0;
            if (unit->getType(&type) == ZEVO_OK)
                types.insert(type);
        }
        for (Zevo::Sound* sound : kept.sounds)
            keptSounds.insert(Zevo::SoundI::resolve(sound));
        // A voice's place is its channel index, not a memory address, so the indexes are recorded
        // here.
        for (Zevo::Channel* channel : kept.channels)
            if (int index = -1; channel->getIndex(&index) == ZEVO_OK)
                keptChannels.insert(index);
        ASSERT_EQ(instance->stop(ZEVO_SARNEL_STOP_IMMEDIATE), ZEVO_OK);
        ASSERT_EQ(instance->release(), ZEVO_OK);
        ASSERT_TRUE(PublicApiTest::updateUntil(
            mSystem, [&] { return !isValidHandle(instance); }, HeldWaitSeconds))
            << path;
        int bank = -1;
        for (const traffic::EventInfo& info : traffic::events())
            if (std::string(info.path) == path)
                bank = info.bank;
        ASSERT_GE(bank, 0) << path;
        ASSERT_EQ(mBanks[size_t(bank)]->unload(), ZEVO_OK) << path;
        ASSERT_TRUE(PublicApiTest::updateUntil(
            mSystem, [&] { return !isValidHandle(mBanks[size_t(bank)]); }, HeldWaitSeconds))
            << path;

        // New objects in the old ones' places: the game's units, samples and streams made at once, the bank's
        // samples again, the next instance and the game's voices on every free channel.
        ASSERT_EQ(gameSound->release(), ZEVO_OK);
        ASSERT_EQ(gameUnit->release(), ZEVO_OK);
        ASSERT_EQ(mSystem->update(), ZEVO_OK); // frees the unit
        // Up to 16 units per type, for example 48 for three types. A type that cannot be made this
        // way is passed over, since the count is there to raise the chance of reuse and no exact
        // number is needed.
        std::vector<Zevo::DSP*> made;
        for (int type : types)
            for (int i = 0; i < 16; i++)
                if (Zevo::DSP* unit = nullptr; mEngine->createDSPByType(type, &unit) == ZEVO_OK && unit)
                    made.push_back(unit);
        // At most 16 samples and 16 streams. Streams are included because a sound freed with the
        // bank may have been of either kind.
        std::vector<Zevo::Sound*> madeSounds;
        for (unsigned int mode : { ZEVO_OPENUSER, ZEVO_OPENUSER | ZEVO_CREATESTREAM })
            for (int i = 0; i < 16; i++)
                if (Zevo::Sound* sound = nullptr;
                    mEngine->createSound(nullptr, mode, &pcm, &sound) == ZEVO_OK && sound)
                    madeSounds.push_back(sound);
        // Must hold before the voices are played below, which use madeSounds.front().
        ASSERT_FALSE(madeSounds.empty());
        const std::string file
            = traffic::exampleFolder() + "/Build/Desktop/" + traffic::bankNames()[size_t(bank)] + ".bank";
        ASSERT_EQ(mSystem->loadBankFile(file.c_str(), 0, &mBanks[size_t(bank)]), ZEVO_OK) << file;
        EventInstance* next = playing(path);
        ASSERT_NE(next, nullptr) << path << ": a new instance does not play";
        HandedOut fresh;
        ASSERT_EQ(next->getChannelGroup(&group), ZEVO_OK);
        gatherHeldGroup(group, &fresh);
        // The game's new objects are watched together with the instance's, so a stray call is seen
        // whichever of them took the old place.
        fresh.units.insert(fresh.units.end(), made.begin(), made.end());
        fresh.sounds.insert(fresh.sounds.end(), madeSounds.begin(), madeSounds.end());
        Zevo::SystemI* engine = nullptr;
        ASSERT_EQ(Zevo::SystemI::validate(mEngine, &engine, nullptr), ZEVO_OK);
        // Counts the free channels once, before the loop: with 32 channels and 5 playing it plays
        // 27 voices. They start paused, so they do not run out, and filling the free channels
        // gives the best chance of covering those the ended voices had.
        for (int left = engine->mNumChannels - engine->mNumChannelsPlaying; left > 0; left--)
            if (Zevo::Channel* voice = nullptr;
                mEngine->playSound(madeSounds.front(), mOwn, true, &voice) == ZEVO_OK && voice) {
                fresh.channels.push_back(voice);
                gatherHeldControl(voice, &fresh);
            }
        // These lists run parallel to the ones in fresh: entry i here belongs to object i there.
        // Nothing may be added to or removed from fresh until the comparison below is done.
        std::vector<UnitState> units;
        std::vector<std::string> sounds, voices;
        for (Zevo::DSP* unit : fresh.units) {
            units.push_back(unitState(unit));
            // Counting in a set gives 0 or 1, so this adds one for each new unit that sits at a
            // kept unit's address.
            reusedUnits += keptUnits.count(Zevo::DSPI::resolve(unit));
        }
        for (Zevo::Sound* sound : fresh.sounds) {
            sounds.push_back(soundState(sound));
            reusedSounds += keptSounds.count(Zevo::SoundI::resolve(sound));
        }
        for (Zevo::Channel* channel : fresh.channels) {
            voices.push_back(voiceState(channel));
            if (int index = -1; channel->getIndex(&index) == ZEVO_OK)
                reusedVoices += keptChannels.count(index);
        }

        // The kept lists include the game's own unit and sound released above, so handles ended by
        // the game are tried along with those ended by the runtime.
        for (Zevo::DSP* unit : kept.units)
            for (const StaleCall<Zevo::DSP>& call : staleUnitCalls())
                EXPECT_EQ(call.second(unit), ZEVO_ERR_INVALID_HANDLE) << path << ": DSP::" << call.first;
        for (Zevo::Sound* sound : kept.sounds)
            for (const StaleCall<Zevo::Sound>& call : staleSoundCalls())
                EXPECT_EQ(call.second(sound), ZEVO_ERR_INVALID_HANDLE) << path << ": Sound::" << call.first;
        for (Zevo::Channel* channel : kept.channels)
            for (const StaleCall<Zevo::Channel>& call : staleChannelCalls()) {
                const ZEVO_RESULT r = call.second(channel);
                EXPECT_TRUE(r == ZEVO_ERR_INVALID_HANDLE || r == ZEVO_ERR_CHANNEL_REUSED)
                    << path << ": Channel::" << call.first << " on a voice kept past its end gave " << r;
            }

        // There is no runtime update between the snapshots and this comparison, so a difference
        // points to one of the calls made on the kept handles.
        for (size_t i = 0; i < fresh.units.size(); i++)
            EXPECT_TRUE(unitState(fresh.units[i]) == units[i]) << path << ": new unit " << i << " changed";
        for (size_t i = 0; i < fresh.sounds.size(); i++)
            EXPECT_EQ(soundState(fresh.sounds[i]), sounds[i]) << path << ": new sound " << i << " changed";
        for (size_t i = 0; i < fresh.channels.size(); i++)
            EXPECT_EQ(voiceState(fresh.channels[i]), voices[i]) << path << ": new voice " << i << " changed";
        // A successful release shows once more that the new objects survived: had a kept handle's
        // release reached one, this call would fail.
        for (Zevo::DSP* unit : made)
            EXPECT_EQ(unit->release(), ZEVO_OK);
        for (Zevo::Sound* sound : madeSounds)
            EXPECT_EQ(sound->release(), ZEVO_OK);
        EXPECT_EQ(next->release(), ZEVO_OK);
    }
    if (FreedMemoryIsReused) {
        // Else the new objects were not where the old ones had been, and the refusals prove less.
        EXPECT_GT(reusedUnits, 0u) << "no new unit at a freed unit's address";
        EXPECT_GT(reusedSounds, 0u) << "no new sound at a freed sound's address";
    }
    // Checked under the sanitizers too, because channels are reused by index and do not depend on
    // how memory is handed out.
    EXPECT_GT(reusedVoices, 0u) << "no new voice on a channel of the ended ones";
}

} // namespace

namespace {

/// Everything a game can read of a voice, as text: a call that reached it shows here.
std::string fullVoiceState(Zevo::Channel* channel)
{
    std::ostringstream out;
    out << voiceState(channel);
    float lowPass = 0, wet = 0, minDistance = 0, maxDistance = 0;
    int units = 0;
    bool playing = false, ramp = false;
    unsigned long long start = 0, end = 0;
    bool stops = false;
    unsigned int fades = 0;
    // Adds reads that the control table would disturb: stop shows in isPlaying, addDSP in the
    // number of units, setDelay, addFadePoint and set3DMinMaxDistance in their own getters.
    out << '|' << channel->getLowPassGain(&lowPass) << lowPass << '|' << channel->getReverbProperties(0, &wet)
        << wet << '|' << channel->getNumDSPs(&units) << units << '|' << channel->isPlaying(&playing)
        << playing << '|' << channel->getVolumeRamp(&ramp) << ramp << '|'
        << channel->getDelay(&start, &end, &stops) << start << ',' << end << stops << '|'
        << channel->getFadePoints(&fades, nullptr, nullptr) << fades << '|'
        << channel->get3DMinMaxDistance(&minDistance, &maxDistance) << minDistance << ',' << maxDistance;
    return out.str();
}

/// An engine instance of one channel, the no-sound output and a short sample of its own.
struct OneChannelEngine
{
    Zevo::System* system = nullptr;
    Zevo::Sound* sound = nullptr;
    Zevo::DSP* unit = nullptr;

    // Returns void because the ASSERT macros need it. A failure inside only leaves this function,
    // so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void make()
    {
        ASSERT_EQ(Zevo::createSystem(&system), ZEVO_OK);
        ASSERT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
        ASSERT_EQ(system->init(1, ZEVO_INIT_NORMAL, nullptr), ZEVO_OK);
        ZEVO_CREATESOUNDEXINFO pcm;
        memset(&pcm, 0, sizeof(pcm));
        pcm.cbsize = (int)sizeof(pcm);
        pcm.length = 4096;
        pcm.numchannels = 1;
        pcm.defaultfrequency = 48000;
        pcm.format = ZEVO_SOUND_FORMAT_PCM16;
        ASSERT_EQ(system->createSound(nullptr, ZEVO_OPENUSER, &pcm, &sound), ZEVO_OK);
        ASSERT_EQ(system->createDSPByType(ZEVO_DSP_TYPE_LOWPASS_SIMPLE, &unit), ZEVO_OK);
    }
    // Reads the index from the live engine object, so it has to be called before release(), which
    // sets system to null.
    int slot() const { return ((Zevo::SystemI*)system)->mIndex; }
    Zevo::Channel* play()
    {
        // Played paused, so the short sample cannot run out during the checks, and an unpausing
        // call that got through would be noticed.
        Zevo::Channel* voice = nullptr;
        EXPECT_EQ(system->playSound(sound, nullptr, true, &voice), ZEVO_OK);
        return voice;
    }
    void release()
    {
        // The unit goes before the engine that made it. Both pointers are cleared at the end, so a
        // second call does nothing; the test releases the first engine by hand and the destructor
        // then comes by again.
        if (unit) {
            EXPECT_EQ(unit->release(), ZEVO_OK);
        }
        if (system) {
            EXPECT_EQ(system->release(), ZEVO_OK);
        }
        unit = nullptr;
        system = nullptr;
    }
    ~OneChannelEngine() { release(); }
};

// Keeps the low 32 bits of the handle: 0x0000000512340001 gives 0x12340001. Two handles can
// therefore be equal here and still differ in their upper half on a 64-bit platform, which is the
// case the test below looks for.
uint32_t lowWord(const Zevo::Channel* channel)
{
    return (uint32_t)(uintptr_t)channel;
}

/// Every call the header declares on a voice, on `kept`: each refused, and `voice` (playing on the channel
/// the kept handle named) as it was.
void expectKeptVoiceRefused(
    Zevo::Channel* kept, Zevo::Channel* voice, Zevo::DSP* unit, const std::string& when)
{
    // Has to be set before the control table runs, since its addDSP, removeDSP, setDSPIndex and
    // getDSPIndex entries read it.
    tableUnit() = unit;
    const std::string before = fullVoiceState(voice);
    // Accepts the same two results for a voice as the tests above, and names the moment of the
    // check, because this function is used for two different situations.
    auto check = [&](ZEVO_RESULT r, const std::string& call) {
        EXPECT_TRUE(r == ZEVO_ERR_INVALID_HANDLE || r == ZEVO_ERR_CHANNEL_REUSED)
            << when << ": " << call << " on the kept handle gave " << r;
    };
    for (const StaleCall<Zevo::ChannelControl>& call : staleControlCalls())
        check(call.second(kept), std::string("ChannelControl::") + call.first);
    for (const StaleCall<Zevo::Channel>& call : staleChannelCalls())
        check(call.second(kept), std::string("Channel::") + call.first);
    EXPECT_EQ(fullVoiceState(voice), before) << when << ": the voice now on the channel changed";
    // The voice was started paused and the table contains setPaused(false). The successful read
    // also shows that the handle of the new voice still works after the kept one was tried.
    bool paused = false;
    EXPECT_EQ(voice->getPaused(&paused), ZEVO_OK) << when;
    EXPECT_TRUE(paused) << when;
    // Cleared so that the shared pointer does not outlast the unit, which is released with its
    // engine.
    tableUnit() = nullptr;
}

} // namespace

// A game keeps a voice's handle past its end. The handle names its engine, its channel and that channel's
// play: neither the channel's later plays, past the point where the play count once came round again (65,534
// plays), nor the voice of a new engine made in the released one's place on the same channel may answer it.
TEST(KeptVoiceHandles, NeverReachTheChannelsLaterPlaysNorANewEnginesVoice)
{
    const std::string header = engineHeaders();
    expectEveryMethod(staleControlCalls(), header, "ChannelControl");
    expectEveryMethod(staleChannelCalls(), header, "Channel");

    // A voice of an engine released since, and the first voice of the engine made next in its slot: the same
    // channel and the same play.
    OneChannelEngine first;
    ASSERT_NO_FATAL_FAILURE(first.make());
    Zevo::Channel* old = first.play();
    ASSERT_NE(old, nullptr);
    // Taken while the first engine still exists. The release has to come before the next make(),
    // or the slot would not be free.
    const int slot = first.slot();
    first.release();
    OneChannelEngine engine;
    ASSERT_NO_FATAL_FAILURE(engine.make());
    ASSERT_EQ(engine.slot(), slot) << "the new engine takes the released one's slot";
    Zevo::Channel* voice = engine.play();
    ASSERT_NE(voice, nullptr);
    // Ensures the hard case: the two handles agree in their low 32 bits, so the refusal that
    // follows must rest on the rest of the handle. If they differed here, the check would prove
    // much less.
    ASSERT_EQ(lowWord(voice), lowWord(old)) << "the same channel, play and slot";
    expectKeptVoiceRefused(old, voice, engine.unit, "a released engine's voice");

    // The channel's own later plays, one after the other, until its play counter has come round to the kept
    // voice's.
    Zevo::Channel* kept = voice;
    // The kept handle is now the second engine's own first voice, and stopping it frees the
    // channel for the plays that follow.
    ASSERT_EQ(kept->stop(), ZEVO_OK);
    int plays = 0;
    // Each turn plays a voice, compares its low word with the kept one's and stops it again. The
    // loop is left before the stop, so the matching voice is still live when it is checked below.
    for (;;) {
        voice = engine.play();
        ASSERT_NE(voice, nullptr);
        plays++;
        if (lowWord(voice) == lowWord(kept))
            break;
        ASSERT_EQ(voice->stop(), ZEVO_OK);
        // Updates at every 4096th play and not at each one; a run of 65,534 plays gets 15 of them.
        if (plays % 4096 == 0) {
            ASSERT_EQ(engine.system->update(), ZEVO_OK);
        }
        // Ends the loop with a failure if no match comes. 70000 leaves some room above the 65,534
        // plays of a full round.
        ASSERT_LT(plays, 70000) << "the play counter never came round";
    }
    // A match much earlier would mean that the low word repeats after a short cycle, and the check
    // would no longer cover a long run of plays.
    EXPECT_GT(plays, 30000);
    expectKeptVoiceRefused(kept, voice, engine.unit, "after " + std::to_string(plays) + " later plays");
}
