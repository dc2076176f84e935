// Through the public header: virtual instances whose parameter sheet only automates their sound's volume and
// pitch stay deferred while the game sets their parameters, moves them and moves the listener in every frame;
// any other call that reaches the instances wakes them in the update that carries it out, as it wakes parked
// ones.
#include "public_event_fixture.h"
#include "sample_bank_support.h"
#include "test_ids.h"
#include "zevo.h"
#include "zevo_manager_models.h"
#include "zevo_modelhandle.h"
#include "zevo_objectlookup.h"
#include "zevo_parametermodel.h"
#include "zevo_playbacksystem.h"
#include "zevo_timelinemodel.h"

#include <gtest/gtest.h>

#include <math.h>

#include <functional>
#include <string>
#include <vector>

using namespace Zevo;
using namespace PublicApiTest;
using RuntimeTest::guid;

namespace {

/// 48 instances (32 audible, the rest virtual) of an event whose sheet automates its sound's volume and
/// pitch, on a synchronous runtime.
class PublicDeferral : public ::testing::Test
{
protected:
    // Builds the state that the tests start from: a runtime, a bank made in memory, two automation
    // curves added to its models, then 48 playing instances. The order matters: the output is set
    // before initialize, and the models are edited before the first instance exists. A failed
    // ASSERT ends SetUp early, and gtest then skips the test body but still runs TearDown.
    void SetUp() override
    {
        ASSERT_EQ(Sarnel::System::create(&mSystem), ZEVO_OK);
        Zevo::System* engine = nullptr;
        ASSERT_EQ(mSystem->getLowLevelSystem(&engine), ZEVO_OK);
        ASSERT_EQ(engine->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
        // With the synchronous flag the work happens inside the test's own update() calls, so the
        // deferred count can be read as soon as update() returns.
        ASSERT_EQ(mSystem->initialize(64, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE, 0, nullptr), ZEVO_OK);
        SampleBankTest::SampleBankSpec spec = SampleBankTest::eventSpec(2, true);
        spec.frames = 48000 * 20;
        const std::vector<uint8_t> bytes = SampleBankTest::sampleBankFile(spec);
        Sarnel::Bank* bank = nullptr;
        ASSERT_EQ(
            mSystem->loadBankMemory((const char*)bytes.data(), (int)bytes.size(), ZEVO_SARNEL_LOAD_MEMORY, 0, &bank),
            ZEVO_OK);
        const ZEVO_GUID eventId = guid(2000);
        Sarnel::EventDescription* description = nullptr;
        ASSERT_EQ(mSystem->getEventByID(&eventId, &description), ZEVO_OK);
        Manager* manager = managerOf(mSystem);
        ObjectLookup* lookup = manager->models().lookup();
        ParameterLayoutModel* sheet = lookup->get<ParameterLayoutModel>(SampleBankTest::sheetLayoutId(0));
        ASSERT_NE(sheet, nullptr);
        // With the instruments gone, the sheet holds nothing but the automation added below, which
        // is the kind of sheet these tests are about.
        sheet->mInstruments.clear();
        ParameterModel* rpm = lookup->get<ParameterModel>(SampleBankTest::sheetParameterId(0));
        ASSERT_NE(rpm, nullptr);
        // frame() looks the parameter up by this name in one of its three ways of setting it.
        ASSERT_EQ(rpm->mName.assign("RPM"), ZEVO_OK);
        WaveformInstrumentHandle sound(guid(2002), lookup);
        // Both curves span 0 to 10, the range frame() keeps its values in, so each new value lands
        // on a sloping part of volume and pitch.
        automate(manager, 800, sound.volume(), { { 0.0f, -20.0f }, { 10.0f, 0.0f } });
        automate(manager, 801, sound.pitch(), { { 0.0f, -12.0f }, { 10.0f, 12.0f } });
        mInstances.resize(48);
        for (Sarnel::EventInstance*& instance : mInstances) {
            ASSERT_EQ(description->createInstance(&instance), ZEVO_OK);
            ASSERT_EQ(instance->start(), ZEVO_OK);
        }
        mPlayback = managerOf(mSystem)->playbackSystem();
        // 48 instances less the 32 audible ones leaves 16. The tests compare against this count,
        // so they may only begin once it has been reached.
        ASSERT_TRUE(updateUntil(mSystem, [&] { return mPlayback->deferredInstanceCount() == 16; }))
            << "the virtual instances defer";
    }
    void TearDown() override
    {
        // mSystem is still null when create failed in SetUp. The instances are not released one by
        // one; they go with the system.
        if (mSystem) {
            EXPECT_EQ(mSystem->release(), ZEVO_OK);
        }
    }
    // Adds a controller that drives the property from the sheet, with its curve given as
    // (parameter value, property value) points. The controller is registered twice, with the
    // property it drives and with the sheet's layout. The curve is reached through the same id as
    // the controller, so each call needs an id of its own, here 800 and 801.
    void automate(Manager* manager, uint32_t id, PropertyHandle property,
                  std::initializer_list<std::pair<float, float>> points)
    {
        ObjectLookup* lookup = manager->models().lookup();
        ControllerHandle controller;
        ASSERT_EQ(manager->createController(guid(id), guid(id), &controller), ZEVO_OK);
        ASSERT_EQ(property.controllers().add(controller), ZEVO_OK);
        ASSERT_EQ(ControllerListHandle(SampleBankTest::sheetLayoutId(0), lookup).add(controller), ZEVO_OK);
        CurvePointListHandle curve(guid(id), lookup, NULL_GUID);
        for (const auto& p : points) {
            int index = -1;
            ASSERT_EQ(curve.insert(p.first, p.second, 0.0f, 0, &index), ZEVO_OK);
        }
    }
    /// One game frame: every instance's parameter set in one of the three ways and the instance moved, and the
    /// listener moved.
    void frame(int n)
    {
        for (size_t i = 0; i < mInstances.size(); i++) {
            // Wraps into 0 to 10, 10 excluded; both terms are never negative, so neither is the
            // remainder. Frame 7, instance 40: 2.1 + 8.0 = 10.1, which becomes about 0.1.
            const float value = fmodf((float)n * 0.3f + (float)i * 0.2f, 10.0f);
            // Adding the frame number rotates the ways, so an instance meets all three in three
            // successive frames: instance 5 takes the default branch in frame 0, the index in
            // frame 1 and the name in frame 2.
            switch ((i + (size_t)n) % 3) {
            case 0:
                ASSERT_EQ(mInstances[i]->setParameterValueByIndex(0, value), ZEVO_OK);
                break;
            case 1:
                ASSERT_EQ(mInstances[i]->setParameterValue("RPM", value), ZEVO_OK);
                break;
            default: {
                Sarnel::ParameterInstance* parameter = nullptr;
                ASSERT_EQ(mInstances[i]->getParameterByIndex(0, &parameter), ZEVO_OK);
                ASSERT_EQ(parameter->setValue(value), ZEVO_OK);
                break;
            }
            }
            // The instances stand one unit apart along x and all advance 0.1 along z per frame, so
            // the position differs from the last frame's.
            const ZEVO_3D_ATTRIBUTES at = { { (float)i, 0.0f, (float)n * 0.1f }, {}, { 0, 0, 1 }, { 0, 1, 0 } };
            ASSERT_EQ(mInstances[i]->set3DAttributes(&at), ZEVO_OK);
        }
        // The listener circles the origin at radius 10, one radian per frame, a jump of about 9.6
        // units each time.
        const ZEVO_3D_ATTRIBUTES listener = {
            { sinf((float)n) * 10.0f, 0.0f, cosf((float)n) * 10.0f }, {}, { 0, 0, 1 }, { 0, 1, 0 }
        };
        ASSERT_EQ(mSystem->setListenerAttributes(0, &listener), ZEVO_OK);
    }

    // Null until SetUp creates it, which TearDown relies on.
    Sarnel::System* mSystem = nullptr;
    std::vector<Sarnel::EventInstance*> mInstances;
    // Borrowed from the runtime's manager, so usable only until mSystem is released.
    PlaybackSystem* mPlayback = nullptr;
};

// Forty frames take the first instance's value through its whole range and past the wrap at frame
// 34 (10.2 becomes 0.2). The count is checked after each update, so a wake lasting a single frame
// fails too.
TEST_F(PublicDeferral, ParameterValuesAndMovesLeaveThemDeferred)
{
    for (int n = 0; n < 40; n++) {
        frame(n);
        ASSERT_EQ(mSystem->update(), ZEVO_OK);
        ASSERT_EQ(mPlayback->deferredInstanceCount(), 16) << "frame " << n;
    }
}

TEST_F(PublicDeferral, TheSwitchWakesThemAndKeepsThemAwake)
{
    // The switch is static, shared by all runtimes in the process, so it has to be on again before
    // this test ends; otherwise the next SetUp would wait for 16 deferred instances in vain.
    PlaybackSystem::setDeferralEnabled(false);
    for (int n = 0; n < 5; n++) {
        frame(n);
        // Both results are kept in locals so that the switch can be restored before a failing
        // ASSERT returns from the test.
        const ZEVO_RESULT updated = mSystem->update();
        const int deferred = mPlayback->deferredInstanceCount();
        if (updated != ZEVO_OK || deferred != 0)
            PlaybackSystem::setDeferralEnabled(true);
        ASSERT_EQ(updated, ZEVO_OK);
        ASSERT_EQ(deferred, 0) << "frame " << n;
    }
    PlaybackSystem::setDeferralEnabled(true);
    EXPECT_TRUE(updateUntil(mSystem, [&] { return mPlayback->deferredInstanceCount() == 16; }));
}

struct Touch
{
    // Also becomes the suffix of the gtest name, so it must be unique and free of spaces and
    // punctuation.
    const char* name;
    // Gets both handles because one of the calls acts on the system rather than on an instance.
    std::function<void(Sarnel::System*, Sarnel::EventInstance*)> act;
};

class PublicDeferralWakes : public PublicDeferral, public ::testing::WithParamInterface<Touch>
{
};

// SetUp runs anew for each Touch, so each starts with 16 deferred. frame(0) alone would leave them
// so, as the test of parameter values and moves shows; a count of 0 after the single update is
// therefore the touch's doing.
TEST_P(PublicDeferralWakes, InTheUpdateThatCarriesTheCallOut)
{
    const Touch& touch = GetParam();
    // The first instance is audible: a call on it wakes the deferred ones all the same.
    frame(0);
    touch.act(mSystem, mInstances[0]);
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    EXPECT_EQ(mPlayback->deferredInstanceCount(), 0) << touch.name;
}

INSTANTIATE_TEST_SUITE_P(
    Calls, PublicDeferralWakes,
    ::testing::Values(
        Touch { "InstanceVolume",
                [](Sarnel::System*, Sarnel::EventInstance* i) { EXPECT_EQ(i->setVolume(0.5f), ZEVO_OK); } },
        Touch { "InstancePitch",
                [](Sarnel::System*, Sarnel::EventInstance* i) { EXPECT_EQ(i->setPitch(1.5f), ZEVO_OK); } },
        Touch { "InstancePause",
                [](Sarnel::System*, Sarnel::EventInstance* i) { EXPECT_EQ(i->setPaused(true), ZEVO_OK); } },
        Touch { "InstanceStop",
                [](Sarnel::System*, Sarnel::EventInstance* i) {
                    EXPECT_EQ(i->stop(ZEVO_SARNEL_STOP_ALLOWFADEOUT), ZEVO_OK);
                } },
        Touch { "InstanceListenerMask",
                [](Sarnel::System*, Sarnel::EventInstance* i) { EXPECT_EQ(i->setListenerMask(1), ZEVO_OK); } },
        Touch { "InstanceTimelinePosition",
                [](Sarnel::System*, Sarnel::EventInstance* i) { EXPECT_EQ(i->setTimelinePosition(500), ZEVO_OK); } },
        Touch { "ListenerWeight",
                [](Sarnel::System* s, Sarnel::EventInstance*) { EXPECT_EQ(s->setListenerWeight(0, 0.5f), ZEVO_OK); } },
        Touch { "InstanceGroupThroughTheEngine",
                [](Sarnel::System*, Sarnel::EventInstance* i) {
                    // The volume is set on the engine's own group object rather than through the
                    // instance, and this too must wake the deferred instances in the next update.
                    ChannelGroup* group = nullptr;
                    ASSERT_EQ(i->getChannelGroup(&group), ZEVO_OK);
                    EXPECT_EQ(group->setVolume(0.25f), ZEVO_OK);
                } }),
    [](const ::testing::TestParamInfo<Touch>& info) { return std::string(info.param.name); });

} // namespace
