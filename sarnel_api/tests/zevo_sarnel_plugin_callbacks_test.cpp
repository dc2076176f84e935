// The plug-in callbacks of instances of every example event, for every way an instance ends (it plays out, is
// stopped at once or with its fade, its bank is unloaded, everything is, the runtime is released): each
// PLUGIN_CREATED has its PLUGIN_DESTROYED, with the same unit, before the instance's one DESTROYED; the unit
// is usable between the two and refused once it has gone.
#include "example_game_support.h"
#include "public_api_support.h"
#include "traffic_game.h"
#include "zevo.h"
#include "zevo_sarnel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Zevo::Sarnel;

namespace {

const double PluginWaitSeconds = 20.0;

enum class Ending
{
    PlaysOut,
    StopImmediate,
    StopWithFade,
    BankUnload,
    UnloadAll,
    SystemRelease
};

const char* endingName(Ending e)
{
    switch (e) {
    case Ending::PlaysOut: return "it plays out";
    case Ending::StopImmediate: return "an immediate stop";
    case Ending::StopWithFade: return "a stop with its fade";
    case Ending::BankUnload: return "its bank's unload";
    case Ending::UnloadAll: return "unloadAll";
    default: return "the runtime's release";
    }
}

/// What one instance's callbacks told.
struct PluginWatch
{
    std::string path;
    int created = 0;
    int destroyed = 0;
    int instanceDestroyed = 0;
    bool settled = false; // STARTED or START_FAILED came
    std::vector<Zevo::DSP*> units; // from PLUGIN_CREATED, null once paired
    std::vector<Zevo::DSP*> given; // every unit PLUGIN_CREATED gave
    std::string failure;

    void fail(const std::string& what)
    {
        if (failure.empty())
            failure = what;
    }
};

ZEVO_RESULT pluginCallback(uint32_t type, EventInstance* instance, void* parameters)
{
    void* data = nullptr;
    if (instance->getUserData(&data) != ZEVO_OK || !data)
        return ZEVO_OK;
    PluginWatch& w = *static_cast<PluginWatch*>(data);
    if (w.instanceDestroyed)
        w.fail("a callback of type " + std::to_string(type) + " after DESTROYED");
    const auto* record = static_cast<const ZEVO_SARNEL_PLUGIN_INSTANCE_RECORD*>(parameters);
    if (type == ZEVO_SARNEL_EVENT_CALLBACK_PLUGIN_CREATED || type == ZEVO_SARNEL_EVENT_CALLBACK_PLUGIN_DESTROYED) {
        int dspType = -1;
        if (!record || !record->name || !record->dsp || record->dsp->getType(&dspType) != ZEVO_OK)
            w.fail("a plug-in record without a name or a live unit");
    }
    if (type == ZEVO_SARNEL_EVENT_CALLBACK_STARTED || type == ZEVO_SARNEL_EVENT_CALLBACK_START_FAILED)
        w.settled = true;
    if (type == ZEVO_SARNEL_EVENT_CALLBACK_PLUGIN_CREATED) {
        w.created++;
        if (record) {
            w.units.push_back(record->dsp);
            w.given.push_back(record->dsp);
        }
    } else if (type == ZEVO_SARNEL_EVENT_CALLBACK_PLUGIN_DESTROYED) {
        w.destroyed++;
        bool known = false;
        for (Zevo::DSP*& unit : w.units)
            if (record && unit == record->dsp) {
                known = true;
                unit = nullptr; // paired
            }
        if (!known)
            w.fail("PLUGIN_DESTROYED of a unit that no PLUGIN_CREATED gave");
    } else if (type == ZEVO_SARNEL_EVENT_CALLBACK_DESTROYED) {
        w.instanceDestroyed++;
        if (w.destroyed != w.created)
            w.fail("DESTROYED after " + std::to_string(w.created) + " PLUGIN_CREATED and " +
                std::to_string(w.destroyed) + " PLUGIN_DESTROYED");
    }
    return ZEVO_OK;
}

TEST(PluginCallbacks, EachPluginCreatedHasItsPluginDestroyedBeforeDestroyedForEveryWayAnInstanceEnds)
{
    for (Ending ending : { Ending::PlaysOut, Ending::StopImmediate, Ending::StopWithFade, Ending::BankUnload,
             Ending::UnloadAll, Ending::SystemRelease }) {
        SCOPED_TRACE(endingName(ending));
        System* system = nullptr;
        std::vector<Bank*> banks;
        ASSERT_EQ(ExampleGame::start(&system, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE, &banks), "");
        std::vector<std::unique_ptr<PluginWatch>> watches;
        std::vector<EventInstance*> instances;
        std::vector<const traffic::EventInfo*> infos;
        for (const traffic::EventInfo& info : traffic::events()) {
            // Playing out needs an end of its own; a bank's unload ends the events of the banks unloaded.
            if (ending == Ending::PlaysOut && (info.seconds < 0 || info.cue))
                continue;
            if (ending == Ending::BankUnload && info.bank < 2)
                continue;
            EventDescription* description = nullptr;
            EventInstance* instance = nullptr;
            ASSERT_EQ(system->getEvent(info.path, &description), ZEVO_OK) << info.path;
            ASSERT_EQ(description->createInstance(&instance), ZEVO_OK) << info.path;
            watches.emplace_back(new PluginWatch);
            watches.back()->path = info.path;
            ASSERT_EQ(instance->setUserData(watches.back().get()), ZEVO_OK);
            ASSERT_EQ(instance->setCallback(pluginCallback), ZEVO_OK);
            ASSERT_EQ(instance->start(), ZEVO_OK);
            instances.push_back(instance);
            infos.push_back(&info);
        }
        // Every instance started (its plug-ins made) before it is ended.
        ASSERT_TRUE(PublicApiTest::updateUntil(
            system,
            [&] {
                for (const std::unique_ptr<PluginWatch>& w : watches)
                    if (!w->settled)
                        return false;
                return true;
            },
            PluginWaitSeconds));
        for (EventInstance* instance : instances) {
            if (ending == Ending::StopImmediate || ending == Ending::StopWithFade) {
                const int mode = ending == Ending::StopImmediate ? ZEVO_SARNEL_STOP_IMMEDIATE
                                                                 : ZEVO_SARNEL_STOP_ALLOWFADEOUT;
                EXPECT_EQ(instance->stop(mode), ZEVO_OK);
            }
            if (ending != Ending::BankUnload && ending != Ending::UnloadAll && ending != Ending::SystemRelease) {
                EXPECT_EQ(instance->release(), ZEVO_OK);
            }
        }
        if (ending == Ending::BankUnload) {
            // The event banks; the master bank and its strings kept.
            for (size_t b = 2; b < banks.size(); b++)
                EXPECT_EQ(banks[b]->unload(), ZEVO_OK);
        }
        if (ending == Ending::UnloadAll) {
            EXPECT_EQ(system->unloadAll(), ZEVO_OK);
        }
        if (ending == Ending::SystemRelease) {
            EXPECT_EQ(system->release(), ZEVO_OK);
            system = nullptr;
        } else {
            EXPECT_TRUE(PublicApiTest::updateUntil(
                system,
                [&] {
                    for (EventInstance* instance : instances)
                        if (isValidHandle(instance))
                            return false;
                    return true;
                },
                PluginWaitSeconds))
                << "instances left";
            // The units have gone with their instances: a handle kept is refused.
            EXPECT_EQ(system->update(), ZEVO_OK);
            for (const std::unique_ptr<PluginWatch>& w : watches)
                for (Zevo::DSP* unit : w->given) {
                    int dspType = 0;
                    EXPECT_EQ(unit->getType(&dspType), ZEVO_ERR_INVALID_HANDLE) << w->path;
                }
        }
        int created = 0;
        for (const std::unique_ptr<PluginWatch>& w : watches) {
            created += w->created;
            EXPECT_EQ(w->failure, "") << w->path;
            EXPECT_EQ(w->instanceDestroyed, 1) << w->path;
            EXPECT_EQ(w->destroyed, w->created) << w->path;
        }
        // The example's plug-in effect (Beep's) was among them.
        EXPECT_GT(created, 0);
        if (system) {
            EXPECT_EQ(system->release(), ZEVO_OK);
        }
    }
}

} // namespace
