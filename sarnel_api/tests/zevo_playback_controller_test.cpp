// Controller instances map their owner's input through their curve into a property: parameter moves beyond
// the same end of the curve skip the update, a disabled controller only stores its input, a curve without
// points speaks only through a transition blend; in a running runtime, timeline and parameter-sheet
// automation set an event's master track volume.
#include "playback_test_support.h"
#include "test_ids.h"
#include "zevo.h"
#include "zevo_autocleanup.h"
#include "zevo_curvemodel.h"
#include "zevo_manager_models.h"
#include "zevo_modelhandle.h"
#include "zevo_objectlookup.h"
#include "zevo_playback_bus.h"
#include "zevo_playback_controller.h"
#include "zevo_playback_parameter.h"
#include "zevo_playbacksystem.h"
#include "zevo_runtime_manager.h"
#include "zevo_timelinemodel.h"

#include <gtest/gtest.h>

#include <math.h>

#include <string>

using namespace Zevo;
using RuntimeTest::guid;

namespace {

class OwnerModel : public PropertyOwner
{
public:
    OwnerModel() : PropertyOwner(ModelType_Parameter) { }
    ZEVO_GUID id() const override { return guid(5); }
    ZEVO_RESULT getDefaultValue(uint32_t, float* value) override
    {
        *value = 0.0f;
        return ZEVO_OK;
    }
    ZEVO_RESULT setDefaultValue(uint32_t, float) override { return ZEVO_OK; }
};

struct CountingDependent : DistributorDependent
{
    ZEVO_RESULT dependencyChanged(AutomationDistributor*, bool) override
    {
        notified++;
        return ZEVO_OK;
    }
    int notified = 0;
};

CurvePoint point(float position, float value)
{
    CurvePoint p;
    p.mPosition = position;
    p.mValue = value;
    p.mType = 0;
    p.updateShapeCoefficients();
    return p;
}

/// A controller over a curve rising linearly from (0, 0) to (100, 10), feeding one distributor.
class ControllerFixture : public ::testing::Test
{
protected:
    ControllerFixture() : record(0), distributor(&owner, &record, 1), model(guid(800)) { }
    void SetUp() override
    {
        ASSERT_EQ(distributor.addDependent(&dependent), ZEVO_OK);
        ASSERT_EQ(curve.mPoints.add(point(0.0f, 0.0f)), ZEVO_OK);
        ASSERT_EQ(curve.mPoints.add(point(100.0f, 10.0f)), ZEVO_OK);
        controller = make(false);
    }
    void TearDown() override
    {
        poolDelete(controller, ZEVO_SRC, __LINE__);
        poolDelete(timeFed, ZEVO_SRC, __LINE__);
    }
    ControllerInstance* make(bool time)
    {
        ControllerInstance* c = poolNew<ControllerInstance>(ZEVO_SRC, __LINE__, &model, &curve, &distributor, time);
        EXPECT_EQ(c->refreshInputRange(), ZEVO_OK);
        return c;
    }
    float value(float* intensity = nullptr)
    {
        float i = 0.0f;
        const float v = controller->getValue(&i);
        if (intensity)
            *intensity = i;
        return v;
    }

    OwnerModel owner;
    ModelProperty record;
    AutomationDistributor distributor;
    CountingDependent dependent;
    CurveModel curve;
    ControllerModel model;
    ControllerInstance* controller = nullptr;
    ControllerInstance* timeFed = nullptr;
};

struct MoveCase
{
    const char* name;
    float from, to;
    bool notifies;
};

class ControllerMoves : public ControllerFixture, public ::testing::WithParamInterface<MoveCase>
{
};

TEST_P(ControllerMoves, OnlyMovesThatCanChangeTheOutputNotify)
{
    ASSERT_EQ(controller->setEnabled(true), ZEVO_OK);
    ASSERT_EQ(controller->setFloatInput(GetParam().from, false), ZEVO_OK);
    const int before = dependent.notified;
    ASSERT_EQ(controller->setFloatInput(GetParam().to, false), ZEVO_OK);
    EXPECT_EQ(dependent.notified - before, GetParam().notifies ? 1 : 0);
    EXPECT_EQ(controller->input().floatValue(), GetParam().to) << "the input is stored either way";
}

INSTANTIATE_TEST_SUITE_P(Cases, ControllerMoves,
                         ::testing::Values(MoveCase { "BothAboveTheLastPoint", 150.0f, 200.0f, false },
                                           MoveCase { "BackInsideTheRange", 150.0f, 50.0f, true },
                                           MoveCase { "BothBelowTheFirstPoint", -10.0f, -20.0f, false },
                                           MoveCase { "AcrossTheRange", -10.0f, 150.0f, true },
                                           MoveCase { "InsideTheRange", 50.0f, 60.0f, true },
                                           MoveCase { "Unchanged", 50.0f, 50.0f, false }),
                         [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

TEST_F(ControllerFixture, ADisabledControllerStoresItsInputAndEnablingEvaluatesIt)
{
    ASSERT_EQ(controller->setFloatInput(50.0f, false), ZEVO_OK);
    EXPECT_EQ(dependent.notified, 0);
    EXPECT_FALSE(controller->isActive());
    ASSERT_EQ(controller->setEnabled(true), ZEVO_OK);
    EXPECT_EQ(dependent.notified, 1);
    EXPECT_TRUE(controller->isActive());
    EXPECT_FLOAT_EQ(value(), 5.0f);
}

TEST_F(ControllerFixture, ClearingTheInputDeactivatesWithoutANotification)
{
    ASSERT_EQ(controller->setEnabled(true), ZEVO_OK);
    ASSERT_EQ(controller->setFloatInput(20.0f, false), ZEVO_OK);
    const int before = dependent.notified;
    controller->clearInput();
    ASSERT_EQ(controller->update(false), ZEVO_OK);
    EXPECT_FALSE(controller->isActive());
    EXPECT_EQ(dependent.notified, before);
}

struct BlendCase
{
    const char* name;
    int32_t mode;
    float weight;
    float expected; // output 5 (time 24000), transition 20, destination 8 (time 38400)
};

class ControllerBlends : public ControllerFixture, public ::testing::WithParamInterface<BlendCase>
{
};

TEST_P(ControllerBlends, TheBlendCrossfadesOutputDestinationAndTransition)
{
    // A timeline controller over a curve rising from 0 at sample 0 to 10 at sample 48000.
    CurveModel samples;
    for (uint32_t position : { 0u, 48000u }) {
        CurvePoint p;
        p.mSamplePosition = position;
        p.mValue = position == 0 ? 0.0f : 10.0f;
        p.mType = 0;
        p.updateShapeCoefficients();
        ASSERT_EQ(samples.mPoints.add(p), ZEVO_OK);
    }
    timeFed = poolNew<ControllerInstance>(ZEVO_SRC, __LINE__, &model, &samples, &distributor, true);
    ASSERT_EQ(timeFed->setEnabled(true), ZEVO_OK);
    ASSERT_EQ(timeFed->setTimeInput(24000), ZEVO_OK);
    timeFed->setDestinationTime(38400);
    ASSERT_EQ(timeFed->setTransitionValue(20.0f), ZEVO_OK);
    ASSERT_EQ(timeFed->setBlend(GetParam().weight, GetParam().mode), ZEVO_OK);
    float intensity = 0.0f;
    EXPECT_NEAR(timeFed->getValue(&intensity), GetParam().expected, 1e-4f);
    EXPECT_EQ(intensity, 1.0f);
    poolDelete(timeFed, ZEVO_SRC, __LINE__);
    timeFed = nullptr;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ControllerBlends,
    ::testing::Values(BlendCase { "PlainOutput", 0, 0.7f, 5.0f },
                      BlendCase { "OutputTowardsTransition", 1, 0.5f, 12.5f },
                      BlendCase { "DestinationTowardsTransition", 2, 0.25f, 11.0f },
                      BlendCase { "OutputTowardsDestinationAtNoWeight", 3, 0.0f, 5.0f },
                      BlendCase { "OutputTowardsDestinationAtFullWeight", 3, 1.0f, 8.0f }),
    [](const ::testing::TestParamInfo<BlendCase>& info) { return std::string(info.param.name); });

TEST_F(ControllerFixture, ACurveWithoutPointsSpeaksOnlyThroughTheBlend)
{
    curve.mPoints.clear();
    ASSERT_EQ(controller->onClearPoints(&curve), ZEVO_OK);
    ASSERT_EQ(controller->setEnabled(true), ZEVO_OK);
    ASSERT_EQ(controller->setFloatInput(50.0f, false), ZEVO_OK);
    EXPECT_FALSE(controller->isActive()) << "blend mode 0";
    ASSERT_EQ(controller->setTransitionValue(7.0f), ZEVO_OK);
    ASSERT_EQ(controller->setBlend(0.25f, 2), ZEVO_OK);
    EXPECT_TRUE(controller->isActive());
    float intensity = 0.0f;
    EXPECT_FLOAT_EQ(value(&intensity), 7.0f);
    EXPECT_FLOAT_EQ(intensity, 0.25f);
}

TEST_F(ControllerFixture, CurveEditsMoveTheSkippedRange)
{
    ASSERT_EQ(controller->setEnabled(true), ZEVO_OK);
    ASSERT_EQ(controller->setFloatInput(150.0f, false), ZEVO_OK);
    ASSERT_EQ(curve.mPoints.add(point(300.0f, 30.0f)), ZEVO_OK);
    ASSERT_EQ(controller->onInsertPoint(&curve, 300.0f, 30.0f, 0.0f, 0), ZEVO_OK);
    const int before = dependent.notified;
    ASSERT_EQ(controller->setFloatInput(200.0f, false), ZEVO_OK);
    EXPECT_EQ(dependent.notified, before + 1) << "200 now lies inside the curve";
    EXPECT_FLOAT_EQ(value(), 20.0f);
}

TEST_F(ControllerFixture, ATimeFedControllerNeverSkips)
{
    CurveModel samples;
    CurvePoint p0, p1;
    p0.mSamplePosition = 0;
    p1.mSamplePosition = 48000;
    p0.mValue = 0.0f;
    p1.mValue = 10.0f;
    p0.mType = p1.mType = 0;
    p0.updateShapeCoefficients();
    p1.updateShapeCoefficients();
    ASSERT_EQ(samples.mPoints.add(p0), ZEVO_OK);
    ASSERT_EQ(samples.mPoints.add(p1), ZEVO_OK);
    timeFed = poolNew<ControllerInstance>(ZEVO_SRC, __LINE__, &model, &samples, &distributor, true);
    ASSERT_EQ(timeFed->refreshInputRange(), ZEVO_OK);
    ASSERT_EQ(timeFed->setEnabled(true), ZEVO_OK);
    ASSERT_EQ(timeFed->setTimeInput(96000), ZEVO_OK);
    const int before = dependent.notified;
    ASSERT_EQ(timeFed->setTimeInput(144000), ZEVO_OK);
    EXPECT_EQ(dependent.notified, before + 1);
    ASSERT_EQ(timeFed->setTimeInput(144000), ZEVO_OK);
    EXPECT_EQ(dependent.notified, before + 1) << "an unchanged position does nothing";
    ASSERT_EQ(timeFed->setTimeInput(24000), ZEVO_OK);
    float intensity = 0.0f;
    EXPECT_NEAR(timeFed->getValue(&intensity), 5.0f, 1e-4f);
    poolDelete(timeFed, ZEVO_SRC, __LINE__);
    timeFed = nullptr;
}

// ---- In a running runtime ----

float trackVolume(EventInstance* instance)
{
    float volume = -1.0f;
    EXPECT_EQ(instance->masterTrack()->channelGroup()->getVolume(&volume), ZEVO_OK);
    return volume;
}

/// The sample bank's event 2000 (timeline 2001, master track 2003) with a controller `id` driving its master
/// track's volume from `owner`, over the curve points (position, dB).
void automateTrackVolume(Manager* manager, uint32_t id, const ZEVO_GUID& owner, bool timeline,
                         std::initializer_list<std::pair<float, float>> points)
{
    ObjectLookup* lookup = manager->models().lookup();
    ControllerHandle controller;
    ASSERT_EQ(manager->createController(guid(id), guid(id), &controller), ZEVO_OK);
    MasterBusHandle track(guid(2003), lookup);
    ASSERT_EQ(track.MixerStripHandle::volume().controllers().add(controller), ZEVO_OK);
    // The owner decides whether the curve's positions are samples or parameter values; points added after it
    // reach a playing controller through the curve's notifications.
    ASSERT_EQ(ControllerListHandle(owner, lookup).add(controller), ZEVO_OK);
    CurvePointListHandle curve(guid(id), lookup, NULL_GUID);
    for (const auto& p : points) {
        int index = -1;
        if (timeline)
            ASSERT_EQ(curve.insert((uint32_t)p.first, p.second, 0.0f, 0, &index), ZEVO_OK);
        else
            ASSERT_EQ(curve.insert(p.first, p.second, 0.0f, 0, &index), ZEVO_OK);
    }
}

TEST(ControllerPlayback, TimelineAutomationFollowsThePosition)
{
    PlaybackTest::PlaybackRuntime runtime(48000, false);
    SampleBankTest::SampleBankSpec spec = SampleBankTest::eventSpec(1, false);
    spec.frames = 96000; // plays on past the ramp
    ASSERT_TRUE(runtime.loadBank(spec));
    automateTrackVolume(runtime.manager(), 800, guid(2001), true, { { 0.0f, -40.0f }, { 48000.0f, 0.0f } });

    EventInstance* instance = nullptr;
    ASSERT_EQ(runtime.playback()->createEventInstance(guid(2000), &instance), ZEVO_OK);
    ASSERT_EQ(instance->start(), ZEVO_OK);
    for (int i = 0; i < 60; i++) {
        runtime.update(1);
        ASSERT_FALSE(instance->isStopped());
        const uint32_t position = instance->timeline().getPosition();
        const float decibels = -40.0f + 40.0f * (float)(position < 48000 ? position : 48000) / 48000.0f;
        EXPECT_NEAR(trackVolume(instance), decibelsToGain(decibels), 1e-4f) << "at position " << position;
    }
    EXPECT_GT(instance->timeline().getPosition(), 48000u) << "the ramp was passed";
    ASSERT_EQ(instance->stop(StopMode_Immediate, false), ZEVO_OK);
    ASSERT_EQ(instance->release(), ZEVO_OK);
    runtime.update(2);
}

TEST(ControllerPlayback, ATimelineControllerAddedWhilePlayingTakesEffectAtOnce)
{
    PlaybackTest::PlaybackRuntime runtime(48000, false);
    SampleBankTest::SampleBankSpec spec = SampleBankTest::eventSpec(1, false);
    spec.frames = 96000;
    ASSERT_TRUE(runtime.loadBank(spec));
    EventInstance* instance = nullptr;
    ASSERT_EQ(runtime.playback()->createEventInstance(guid(2000), &instance), ZEVO_OK);
    ASSERT_EQ(instance->start(), ZEVO_OK);
    runtime.update(2);
    EXPECT_NEAR(trackVolume(instance), 1.0f, 1e-6f);

    automateTrackVolume(runtime.manager(), 802, guid(2001), true, { { 0.0f, -20.0f } });
    runtime.update(1);
    EXPECT_NEAR(trackVolume(instance), 0.1f, 1e-5f);
    ObjectLookup* lookup = runtime.manager()->models().lookup();
    ASSERT_EQ(ControllerListHandle(guid(2001), lookup).remove(ControllerHandle(guid(802), lookup)), ZEVO_OK);
    EXPECT_TRUE(instance->timeline().controllers().isEmpty()) << "the removed controller's instance is gone";
    ASSERT_EQ(instance->stop(StopMode_Immediate, false), ZEVO_OK);
    ASSERT_EQ(instance->release(), ZEVO_OK);
    runtime.update(2);
}

TEST(ControllerPlayback, AParameterSheetControllerAddedWhilePlayingFollowsTheParameter)
{
    PlaybackTest::PlaybackRuntime runtime(48000, false);
    ASSERT_TRUE(runtime.loadBank(SampleBankTest::eventSpec(2, true)));
    EventInstance* instance = nullptr;
    ASSERT_EQ(runtime.playback()->createEventInstance(guid(2000), &instance), ZEVO_OK);
    ASSERT_EQ(instance->start(), ZEVO_OK);
    runtime.update(1);
    EXPECT_NEAR(trackVolume(instance), 1.0f, 1e-6f);

    automateTrackVolume(runtime.manager(), 801, SampleBankTest::sheetLayoutId(0), false, { { 0.0f, 0.0f }, { 10.0f, -20.0f } });
    ParameterInstance* parameter = instance->findParameterInstance(SampleBankTest::sheetParameterId(0));
    ASSERT_TRUE(parameter);
    struct Step
    {
        float value;
        float decibels;
    };
    for (const Step& s : { Step { 5.0f, -10.0f }, Step { 10.0f, -20.0f }, Step { 2.5f, -5.0f } }) {
        ASSERT_EQ(parameter->setUserValue(s.value), ZEVO_OK);
        runtime.update(2);
        EXPECT_NEAR(trackVolume(instance), decibelsToGain(s.decibels), 1e-4f) << "at " << s.value;
    }
    ASSERT_EQ(instance->stop(StopMode_Immediate, false), ZEVO_OK);
    ASSERT_EQ(instance->release(), ZEVO_OK);
    runtime.update(2);
}

// A transition timeline of 24,000 samples taken at 24,000 towards a marker at 72,000, over a master-track volume
// ramp from -40 dB at 0 to 0 dB at 96,000: while it plays, a controller without an override moves from its
// output at the transition (-30 dB) towards the value where it lands (-10 dB) over the transition; one with a
// flat override curve at -60 dB over [6,000, 18,000] blends into the curve before its first point and out
// towards the landing value after its last. Once the transition is left, the plain output follows the position.
TEST(ControllerPlayback, TransitionsOverrideTimelineControllers)
{
    const float kLength = 24000.0f, kOutput = -30.0f, kLanding = -10.0f, kCurve = -60.0f;
    for (bool overridden : { false, true }) {
        SCOPED_TRACE(overridden);
        PlaybackTest::PlaybackRuntime runtime(48000, false);
        SampleBankTest::SampleBankSpec spec = SampleBankTest::eventSpec(1, false);
        spec.frames = 192000;
        ASSERT_TRUE(runtime.loadBank(spec));
        automateTrackVolume(runtime.manager(), 804, guid(2001), true, { { 0.0f, -40.0f }, { 96000.0f, 0.0f } });
        ObjectLookup* lookup = runtime.manager()->models().lookup();
        TimelineHandle timeline(guid(2001), lookup);
        NamedMarkerHandle destination;
        ASSERT_EQ(timeline.createNamedMarker(guid(806), &destination), ZEVO_OK);
        ASSERT_EQ(destination.setPosition(72000), ZEVO_OK);
        TransitionRegionHandle region;
        ASSERT_EQ(timeline.createTransitionRegion(guid(807), &region), ZEVO_OK);
        ASSERT_EQ(region.setRange(24000, 24000), ZEVO_OK);
        ASSERT_EQ(region.setDestination(destination), ZEVO_OK);
        ASSERT_EQ(region.transitionTimeline().setLength((int)kLength), ZEVO_OK);
        if (overridden) {
            CurveHandle curve;
            ASSERT_EQ(region.transitionTimeline().createControllerOverride(ControllerHandle(guid(804), lookup), guid(808),
                                                                           &curve),
                      ZEVO_OK);
            CurvePointListHandle points(guid(808), lookup, NULL_GUID);
            int index = -1;
            ASSERT_EQ(points.insert(6000u, kCurve, 0.0f, 0, &index), ZEVO_OK);
            ASSERT_EQ(points.insert(18000u, kCurve, 0.0f, 0, &index), ZEVO_OK);
        }
        EventInstance* instance = nullptr;
        ASSERT_EQ(runtime.playback()->createEventInstance(guid(2000), &instance), ZEVO_OK);
        ASSERT_EQ(instance->start(), ZEVO_OK);
        int inside = 0, before = 0, after = 0, left = 0;
        for (int i = 0; i < 120 && left < 3; i++) {
            runtime.update(1);
            ZEVO_GUID entry = NULL_GUID;
            uint32_t cursor = 0;
            ASSERT_EQ(instance->timeline().getTransitionCursorPosition(&entry, &cursor), ZEVO_OK);
            const float b = (float)cursor;
            float decibels = 0.0f;
            if (guidIsValid(entry)) {
                inside++;
                if (!overridden) {
                    decibels = kOutput + (kLanding - kOutput) * b / kLength;
                } else if (b < 6000.0f) {
                    before++;
                    decibels = kOutput + (kCurve - kOutput) * b / 6000.0f;
                } else if (b > 18000.0f) {
                    after++;
                    decibels = kLanding + (kCurve - kLanding) * (kLength - b) / 6000.0f;
                } else {
                    decibels = kCurve;
                }
            } else if (inside > 0) {
                const uint32_t position = instance->timeline().getPosition();
                ASSERT_GE(position, 72000u) << "landed on the destination";
                decibels = -40.0f + 40.0f * (float)position / 96000.0f;
                left++;
            } else {
                continue;
            }
            EXPECT_NEAR(trackVolume(instance), decibelsToGain(decibels), 2e-4f) << "cursor " << cursor;
        }
        EXPECT_GE(inside, 20) << "the transition timeline played";
        EXPECT_EQ(left, 3);
        if (overridden) {
            EXPECT_GT(before, 2);
            EXPECT_GT(after, 2);
        }
        ASSERT_EQ(instance->stop(StopMode_Immediate, false), ZEVO_OK);
        ASSERT_EQ(instance->release(), ZEVO_OK);
        runtime.update(2);
    }
}

} // namespace
