// A parameter value set through the public interface reaches the parameter instance that the event's sheet
// holds when the command is carried out, whatever happened to the sheet's parameter since the instance started,
// and a value set on an instance released before the update is dropped with it.
#include "public_event_fixture.h"
#include "sample_bank_support.h"
#include "test_ids.h"
#include "zevo_manager_models.h"
#include "zevo_modelhandle.h"
#include "zevo_objectlookup.h"
#include "zevo_playback_event.h"
#include "zevo_playback_parameter.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace Zevo;
using namespace PublicApiTest;

namespace {

/// Three started instances of the sheet event (2000) on a synchronous runtime.
struct SheetRuntime
{
    Sarnel::System* system = nullptr;
    Manager* manager = nullptr;
    std::vector<Sarnel::EventInstance*> instances;

    bool start()
    {
        // With synchronous updates the tests can look at the playback objects directly after
        // update() returns.
        system = startSystem(false, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE);
        const std::vector<uint8_t> bytes = SampleBankTest::sampleBankFile(SampleBankTest::eventSpec(2, true));
        Sarnel::Bank* bank = nullptr;
        Sarnel::EventDescription* description = nullptr;
        const ZEVO_GUID event = RuntimeTest::guid(2000);
        if (system->loadBankMemory((const char*)bytes.data(), (int)bytes.size(), ZEVO_SARNEL_LOAD_MEMORY, 0, &bank)
                != ZEVO_OK
            || system->getEventByID(&event, &description) != ZEVO_OK)
            return false;
        // Three instances of one event, so that a value delivered to the wrong instance can be
        // noticed.
        for (int i = 0; i < 3; i++) {
            Sarnel::EventInstance* instance = nullptr;
            if (description->createInstance(&instance) != ZEVO_OK || instance->start() != ZEVO_OK)
                return false;
            instances.push_back(instance);
        }
        manager = managerOf(system);
        // The instances were only asked to start so far; this update carries that out, and the
        // tests rely on the sheet's parameter existing afterwards.
        return system->update() == ZEVO_OK;
    }
    /// The parameter instance the sheet of `instance` holds now (none when it has let it go).
    ParameterInstance* sheetParameter(Sarnel::EventInstance* instance) const
    {
        // Goes from the public handle to the shadow instance, then to the playback instance and
        // its first parameter layout. The layout count is checked before index 0 is used. Callers
        // ask again after an update and do not keep the pointer, since the sheet may have taken
        // another parameter instance.
        ShadowEventInstance* shadow = nullptr;
        if (ShadowEventInstance::resolve(handleOf(instance), &shadow) != ZEVO_OK || !shadow->instance()
            || shadow->instance()->parameterLayoutCount() < 1)
            return nullptr;
        return shadow->instance()->parameterLayout(0)->parameter();
    }
    ParameterLayoutHandle sheet() const
    {
        // Names the sheet in the model, not in one instance, so an edit through this handle
        // concerns the three instances together.
        return ParameterLayoutHandle(SampleBankTest::sheetLayoutId(0), manager->models().lookup());
    }
    ~SheetRuntime()
    {
        if (system) {
            // Runs on early exits too, including a failed start(), because the system is stored
            // before anything else can fail. A fatal assertion cannot be used in a destructor,
            // hence EXPECT.
            EXPECT_EQ(system->release(), ZEVO_OK);
        }
    }
};

struct RouteCase
{
    const char* name;
    /// What happens to the sheet between the start and the set.
    std::function<void(SheetRuntime&)> before;
};

class ParameterRoute : public ::testing::TestWithParam<RouteCase>
{
};

TEST_P(ParameterRoute, TheValueReachesTheSheetsParameterOfEachInstance)
{
    SheetRuntime rt;
    ASSERT_TRUE(rt.start());
    GetParam().before(rt);
    // Different for each instance, so swapped values would fail. They are exact in binary, which
    // allows comparing with EXPECT_EQ.
    const float values[] = { 7.5f, 2.25f, 9.0f };
    for (size_t i = 0; i < rt.instances.size(); i++)
        ASSERT_EQ(rt.instances[i]->setParameterValueByIndex(0, values[i]), ZEVO_OK);
    ASSERT_EQ(rt.system->update(), ZEVO_OK);
    for (size_t i = 0; i < rt.instances.size(); i++) {
        // Looked up after the update, so the value is checked on the parameter instance the sheet
        // holds now and not on one it held before the change.
        ParameterInstance* parameter = rt.sheetParameter(rt.instances[i]);
        ASSERT_NE(parameter, nullptr) << GetParam().name << " instance " << i;
        EXPECT_EQ(parameter->currentValue(), values[i]) << GetParam().name << " instance " << i;
        // The same value must also be readable through the public interface, not just on the
        // internal instance.
        Sarnel::ParameterInstance* entry = nullptr;
        float value = -1.0f;
        ASSERT_EQ(rt.instances[i]->getParameterByIndex(0, &entry), ZEVO_OK);
        EXPECT_EQ(entry->getValue(&value), ZEVO_OK);
        EXPECT_EQ(value, values[i]) << GetParam().name << " instance " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    SheetChanges, ParameterRoute,
    ::testing::Values(
        RouteCase { "unchanged", [](SheetRuntime&) {} },
        RouteCase { "set once before", [](SheetRuntime& rt) {
                       // 1.0 is none of the values set later, so a value left over from this round
                       // would be noticed.
                       for (Sarnel::EventInstance* instance : rt.instances)
                           ASSERT_EQ(instance->setParameterValueByIndex(0, 1.0f), ZEVO_OK);
                       ASSERT_EQ(rt.system->update(), ZEVO_OK);
                   } },
        RouteCase { "parameter let go and taken again", [](SheetRuntime& rt) {
                       const ParameterHandle parameter(SampleBankTest::sheetParameterId(0), rt.manager->models().lookup());
                       // No update runs between letting go, taking again and the sets that follow
                       // in the test, so the values must find a parameter that was replaced since
                       // the last update.
                       ASSERT_EQ(rt.sheet().disconnectParameter(), ZEVO_OK);
                       ASSERT_EQ(rt.sheet().connectParameter(parameter), ZEVO_OK);
                   } },
        RouteCase { "let go, taken again and set between", [](SheetRuntime& rt) {
                       const ParameterHandle parameter(SampleBankTest::sheetParameterId(0), rt.manager->models().lookup());
                       for (Sarnel::EventInstance* instance : rt.instances)
                           ASSERT_EQ(instance->setParameterValueByIndex(0, 3.0f), ZEVO_OK);
                       // Unlike the case above, each step here gets its own update: 3.0 is carried
                       // out first, then one update runs while the sheet has no parameter, then
                       // one after it has been taken again.
                       ASSERT_EQ(rt.system->update(), ZEVO_OK);
                       ASSERT_EQ(rt.sheet().disconnectParameter(), ZEVO_OK);
                       ASSERT_EQ(rt.system->update(), ZEVO_OK);
                       ASSERT_EQ(rt.sheet().connectParameter(parameter), ZEVO_OK);
                       ASSERT_EQ(rt.system->update(), ZEVO_OK);
                   } }),
    [](const ::testing::TestParamInfo<RouteCase>& info) {
        // Test names may hold only letters, digits and underscores, so other characters become
        // underscores: "set once before" turns into "set_once_before". Case names must still
        // differ after this.
        std::string name;
        for (const char* c = info.param.name; *c; c++)
            name += isalnum((unsigned char)*c) ? *c : '_';
        return name;
    });

TEST(ParameterRouteRelease, AValueSetOnAnInstanceReleasedBeforeTheUpdateIsDroppedWithIt)
{
    // Releases the first, the middle and the last instance in turn, each on a fresh runtime.
    for (int released = 0; released < 3; released++) {
        SheetRuntime rt;
        ASSERT_TRUE(rt.start());
        for (size_t i = 0; i < rt.instances.size(); i++)
            ASSERT_EQ(rt.instances[i]->setParameterValueByIndex(0, 5.0f + (float)i), ZEVO_OK);
        // Stop and release come before the update, while the value just set on this instance is
        // still waiting to be carried out.
        ASSERT_EQ(rt.instances[released]->stop(ZEVO_SARNEL_STOP_IMMEDIATE), ZEVO_OK);
        ASSERT_EQ(rt.instances[released]->release(), ZEVO_OK);
        // The waiting value has lost its target; that must neither fail the update nor keep the
        // values of the other two from arriving.
        ASSERT_EQ(rt.system->update(), ZEVO_OK) << "released " << released;
        for (size_t i = 0; i < rt.instances.size(); i++) {
            if ((int)i == released) {
                EXPECT_FALSE(Sarnel::isValidHandle(rt.instances[i])) << "released " << released;
                continue;
            }
            ParameterInstance* parameter = rt.sheetParameter(rt.instances[i]);
            ASSERT_NE(parameter, nullptr);
            EXPECT_EQ(parameter->currentValue(), 5.0f + (float)i) << "released " << released << " instance " << i;
        }
    }
}

} // namespace
