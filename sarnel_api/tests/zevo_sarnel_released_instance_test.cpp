// Public calls on an event instance that was released but has not stopped yet: the handle stays valid until
// the instance stops, so every call is served, and the instance goes exactly once, when it stops or when the
// update destroys what releaseAllInstances marked. Runs with the update thread and without it, with and
// without the loader threads, on instances released while they play and on ones released before any update.
#include "public_event_fixture.h"
#include "zevo_test_support.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

using namespace Zevo;
using namespace PublicApiTest;

namespace ReleasedInstanceTest {

/// Every event callback with the instance it came from, from any thread.
class InstanceLog
{
public:
    static ZEVO_RESULT callback(uint32_t type, Sarnel::EventInstance* event, void*)
    {
        InstanceLog& log = instance();
        std::lock_guard<std::mutex> hold(log.mMutex);
        log.mEntries.emplace_back(handleOf(event), type);
        return ZEVO_OK;
    }
    static InstanceLog& instance()
    {
        static InstanceLog log;
        return log;
    }
    void clear()
    {
        std::lock_guard<std::mutex> hold(mMutex);
        mEntries.clear();
    }
    /// The callback types `event` received, in order.
    std::vector<uint32_t> typesOf(const Sarnel::EventInstance* event)
    {
        std::lock_guard<std::mutex> hold(mMutex);
        std::vector<uint32_t> types;
        for (const auto& entry : mEntries)
            if (entry.first == handleOf(event))
                types.push_back(entry.second);
        return types;
    }

private:
    std::mutex mMutex;
    std::vector<std::pair<uint32_t, uint32_t>> mEntries;
};

int countOf(const std::vector<uint32_t>& types, uint32_t type)
{
    int n = 0;
    for (uint32_t each : types)
        n += each == type ? 1 : 0;
    return n;
}

struct InstanceCall
{
    const char* name;
    std::function<ZEVO_RESULT(Sarnel::EventInstance*)> call;
    /// The result while the runtime has not made the playback instance yet, and once it has.
    ZEVO_RESULT beforeUpdate, afterUpdate;
    /// The call ends the playback: a stop, or, once the timeline holds, the cue that lets it run to its end.
    bool ends, endsOnceHeld;
};

const std::vector<InstanceCall>& instanceCalls()
{
    static const std::vector<InstanceCall> calls = {
        { "stop immediate", [](Sarnel::EventInstance* e) { return e->stop(ZEVO_SARNEL_STOP_IMMEDIATE); },
            ZEVO_OK, ZEVO_OK, true, true },
        { "stop with fade-out",
            [](Sarnel::EventInstance* e) { return e->stop(ZEVO_SARNEL_STOP_ALLOWFADEOUT); }, ZEVO_OK, ZEVO_OK,
            true, true },
        { "trigger cue", [](Sarnel::EventInstance* e) { return e->triggerCue(); }, ZEVO_OK, ZEVO_OK, false,
            true },
        { "start again", [](Sarnel::EventInstance* e) { return e->start(); }, ZEVO_OK, ZEVO_OK, false,
            false },
        { "release again", [](Sarnel::EventInstance* e) { return e->release(); }, ZEVO_OK, ZEVO_OK, false,
            false },
        { "pause and resume",
            [](Sarnel::EventInstance* e) {
                const ZEVO_RESULT paused = e->setPaused(true);
                return paused != ZEVO_OK ? paused : e->setPaused(false);
            },
            ZEVO_OK, ZEVO_OK, false, false },
        { "get paused",
            [](Sarnel::EventInstance* e) {
                bool paused = true;
                const ZEVO_RESULT result = e->getPaused(&paused);
                return result == ZEVO_OK && paused ? ZEVO_ERR_INTERNAL : result;
            },
            ZEVO_OK, ZEVO_OK, false, false },
        { "parameter by name", [](Sarnel::EventInstance* e) { return e->setParameterValue("Speed", 5.0f); },
            ZEVO_OK, ZEVO_OK, false, false },
        { "parameter by index", [](Sarnel::EventInstance* e) { return e->setParameterValueByIndex(0, 7.0f); },
            ZEVO_OK, ZEVO_OK, false, false },
        { "parameter handle",
            [](Sarnel::EventInstance* e) {
                Sarnel::ParameterInstance* parameter = nullptr;
                const ZEVO_RESULT found = e->getParameter("Speed", &parameter);
                return found != ZEVO_OK ? found : parameter->setValue(3.0f);
            },
            ZEVO_OK, ZEVO_OK, false, false },
        { "parameter count",
            [](Sarnel::EventInstance* e) {
                int count = 0;
                const ZEVO_RESULT result = e->getParameterCount(&count);
                return result == ZEVO_OK && count != 1 ? ZEVO_ERR_INTERNAL : result;
            },
            ZEVO_OK, ZEVO_OK, false, false },
        { "volume", [](Sarnel::EventInstance* e) { return e->setVolume(0.5f); }, ZEVO_OK, ZEVO_OK, false,
            false },
        { "pitch", [](Sarnel::EventInstance* e) { return e->setPitch(1.5f); }, ZEVO_OK, ZEVO_OK, false,
            false },
        { "property",
            [](Sarnel::EventInstance* e) {
                return e->setProperty(ZEVO_SARNEL_EVENT_PROPERTY_CHANNELPRIORITY, 3.0f);
            },
            ZEVO_OK, ZEVO_OK, false, false },
        { "reverb level", [](Sarnel::EventInstance* e) { return e->setReverbLevel(1, 0.5f); }, ZEVO_OK,
            ZEVO_OK, false, false },
        { "timeline position", [](Sarnel::EventInstance* e) { return e->setTimelinePosition(10); }, ZEVO_OK,
            ZEVO_OK, false, false },
        { "3D attributes",
            [](Sarnel::EventInstance* e) {
                ZEVO_3D_ATTRIBUTES attributes = {};
                attributes.position.x = 2.0f;
                attributes.forward.z = 1.0f;
                attributes.up.y = 1.0f;
                return e->set3DAttributes(&attributes);
            },
            ZEVO_OK, ZEVO_OK, false, false },
        { "listener mask", [](Sarnel::EventInstance* e) { return e->setListenerMask(1u); }, ZEVO_OK, ZEVO_OK,
            false, false },
        { "channel group",
            [](Sarnel::EventInstance* e) {
                ChannelGroup* group = nullptr;
                return e->getChannelGroup(&group);
            },
            ZEVO_ERR_NOT_LOADED, ZEVO_OK, false, false },
        { "description",
            [](Sarnel::EventInstance* e) {
                Sarnel::EventDescription* description = nullptr;
                return e->getDescription(&description);
            },
            ZEVO_OK, ZEVO_OK, false, false },
        { "callback", [](Sarnel::EventInstance* e) { return e->setCallback(&InstanceLog::callback); },
            ZEVO_OK, ZEVO_OK, false, false },
        { "user data",
            [](Sarnel::EventInstance* e) {
                static int marker = 0;
                void* read = nullptr;
                ZEVO_RESULT result = e->setUserData(&marker);
                if (result == ZEVO_OK)
                    result = e->getUserData(&read);
                return result == ZEVO_OK && read != &marker ? ZEVO_ERR_INTERNAL : result;
            },
            ZEVO_OK, ZEVO_OK, false, false },
    };
    return calls;
}

struct ReleasedCase
{
    const char* name;
    unsigned int flags;
    /// Released through EventDescription::releaseAllInstances rather than EventInstance::release.
    bool releaseAll;
    /// Create, start, release and call all before any update; otherwise the instance plays first.
    bool beforeUpdate;
};

class ReleasedInstance : public ::testing::TestWithParam<ReleasedCase>
{
protected:
    void SetUp() override
    {
        // The timeline holds at a sustain point, so that the instance plays until a call ends it.
        ASSERT_TRUE(writeTestBank(mFolder.path(), 4800, &mBank, true, false, false, 2400));
        mSystem = startSystem(false, GetParam().flags);
        ASSERT_NE(mSystem, nullptr);
        ASSERT_EQ(mSystem->loadBankFile(mBank.bankPath.c_str(), 0, &mLoaded), ZEVO_OK);
        ASSERT_EQ(mSystem->getEvent("event:/Test", &mDescription), ZEVO_OK);
        InstanceLog::instance().clear();
    }
    void TearDown() override
    {
        if (mSystem) {
            EXPECT_EQ(mSystem->release(), ZEVO_OK);
        }
    }

    /// A started instance, playing unless `beforeUpdate`; null with gtest failures.
    Sarnel::EventInstance* startedInstance(bool beforeUpdate)
    {
        Sarnel::EventInstance* instance = nullptr;
        EXPECT_EQ(mDescription->createInstance(&instance), ZEVO_OK);
        if (!instance)
            return nullptr;
        EXPECT_EQ(instance->setCallback(&InstanceLog::callback), ZEVO_OK);
        EXPECT_EQ(instance->start(), ZEVO_OK);
        if (!beforeUpdate) {
            const bool started = updateUntil(mSystem, [&] {
                return countOf(InstanceLog::instance().typesOf(instance), ZEVO_SARNEL_EVENT_CALLBACK_STARTED)
                    > 0;
            });
            EXPECT_TRUE(started) << "the instance starts";
            if (!started)
                return nullptr;
        }
        return instance;
    }

    ZevoTest::TempFolder mFolder;
    TestBank mBank;
    Sarnel::System* mSystem = nullptr;
    Sarnel::Bank* mLoaded = nullptr;
    Sarnel::EventDescription* mDescription = nullptr;
};

TEST_P(ReleasedInstance, EveryCallIsServedAndTheInstanceGoesOnceWhenItStops)
{
    const ReleasedCase& param = GetParam();
    ZevoTest::ErrorCapture errors;
    for (const InstanceCall& call : instanceCalls()) {
        SCOPED_TRACE(call.name);
        errors.clear();
        Sarnel::EventInstance* instance = startedInstance(param.beforeUpdate);
        ASSERT_NE(instance, nullptr);
        if (param.releaseAll) {
            ASSERT_EQ(mDescription->releaseAllInstances(), ZEVO_OK);
        } else {
            ASSERT_EQ(instance->release(), ZEVO_OK);
        }
        ASSERT_TRUE(Sarnel::isValidHandle(instance))
            << "the handle lasts until the runtime carries out the release";
        EXPECT_EQ(call.call(instance), param.beforeUpdate ? call.beforeUpdate : call.afterUpdate);
        // What the call itself refused was returned; from here on the runtime reports what its update
        // refuses.
        errors.clear();
        const bool ends = param.beforeUpdate ? call.ends : call.endsOnceHeld;
        if (!ends && !param.releaseAll) {
            // Released while playing: the instance lives on until it stops, whatever the call did.
            ASSERT_EQ(mSystem->flushCommands(), ZEVO_OK);
            EXPECT_TRUE(Sarnel::isValidHandle(instance)) << "a released instance lasts until it stops";
            EXPECT_EQ(
                countOf(InstanceLog::instance().typesOf(instance), ZEVO_SARNEL_EVENT_CALLBACK_DESTROYED), 0);
            if (Sarnel::isValidHandle(instance)) {
                EXPECT_EQ(instance->stop(ZEVO_SARNEL_STOP_IMMEDIATE), ZEVO_OK);
            }
        }
        EXPECT_TRUE(updateUntil(mSystem, [&] { return !Sarnel::isValidHandle(instance); }))
            << "the released instance goes";
        const std::vector<uint32_t> types = InstanceLog::instance().typesOf(instance);
        EXPECT_EQ(countOf(types, ZEVO_SARNEL_EVENT_CALLBACK_DESTROYED), 1);
        if (!param.releaseAll && !types.empty()) {
            EXPECT_EQ(countOf(types, ZEVO_SARNEL_EVENT_CALLBACK_STOPPED), 1)
                << "released instances stop first";
            EXPECT_EQ(types.back(), ZEVO_SARNEL_EVENT_CALLBACK_DESTROYED);
        }
        // An instance marked by releaseAllInstances goes at the end of the first command that reaches it, so
        // the second half of a two-command call finds its handle stale; no other public call may fail. (The
        // engine's own reports, such as a stop of a channel whose sound had ended, are not the runtime's.)
        for (const ZevoTest::ErrorReport& report : errors.reports())
            if (report.function.compare(0, 15, "ChannelControl:") != 0
                && !(param.releaseAll && report.result == ZEVO_ERR_INVALID_HANDLE))
                ADD_FAILURE() << report.function << " failed with " << report.result << " ("
                              << report.arguments << ")";
        // A call on the stale handle is refused.
        EXPECT_EQ(instance->stop(ZEVO_SARNEL_STOP_IMMEDIATE), ZEVO_ERR_INVALID_HANDLE);
        errors.clear();
    }
    int count = -1;
    ASSERT_EQ(mDescription->getInstanceCount(&count), ZEVO_OK);
    EXPECT_EQ(count, 0);
}

std::vector<ReleasedCase> releasedCases()
{
    const struct
    {
        const char* name;
        unsigned int flags;
    } modes[] = {
        { "Threaded", 0u },
        { "ThreadedNoLoaders", ZEVO_SARNEL_INIT_NO_LOADER_THREADS },
        { "Synchronous", ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE },
        { "SynchronousNoLoaders", ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE | ZEVO_SARNEL_INIT_NO_LOADER_THREADS },
    };
    static std::vector<std::string> names;
    std::vector<ReleasedCase> cases;
    for (const auto& mode : modes)
        for (bool releaseAll : { false, true })
            for (bool beforeUpdate : { false, true }) {
                names.push_back(std::string(mode.name) + (releaseAll ? "ReleaseAll" : "Release")
                    + (beforeUpdate ? "BeforeUpdate" : "WhilePlaying"));
                cases.push_back({ nullptr, mode.flags, releaseAll, beforeUpdate });
            }
    for (size_t i = 0; i < cases.size(); i++)
        cases[i].name = names[i].c_str();
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Modes, ReleasedInstance, ::testing::ValuesIn(releasedCases()),
    [](const ::testing::TestParamInfo<ReleasedCase>& info) { return info.param.name; });

} // namespace ReleasedInstanceTest
