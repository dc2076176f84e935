#include "AutomationTestSupport.h"

#include "Model/FloatPropertyDescriptor.h"
#include "Model/Runtime/RuntimeAutomatableObjectProperty.h"
#include "Model/Runtime/RuntimeAutomationTrack.h"
#include "PropertyAccessor.h"
#include "UndoMacroScope.h"

#include <QPointer>
#include <QSignalSpy>

using AutomationTrackTest = AutomationTest;

TEST_F(AutomationTrackTest, CurvesOnSeveralParametersCombineByTheDescriptorsRule)
{
    const struct
    {
        const char* property;
        float first;
        float second;
        float expected;
    } cases[] = {
        // Decibels add up; silence wins; the maximum caps.
        { "volume", -6.0f, -3.0f, -9.0f },
        { "volume", -90.0f, 3.0f, -80.0f },
        { "volume", 3.0f, -80.0f, -80.0f },
        { "volume", 20.0f, 20.0f, 10.0f },
        // Semitones add up within the range.
        { "pitch", 5.0f, -2.0f, 3.0f },
        { "pitch", 20.0f, 20.0f, 24.0f },
        { "highest", 30.0f, 70.0f, 70.0f },
        { "lowest", 30.0f, 70.0f, 30.0f },
        { "average", 30.0f, 70.0f, 50.0f },
        // Normalized positions multiply: 0.5 x 0.5 is 0.25 of the scale.
        { "gain", 0.5f, 0.5f, 0.25f },
        // No combination: the object's own value.
        { "mode", 6.0f, 8.0f, 3.0f },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.property << " " << c.first << " " << c.second);
        AutomationTrack* automation = automate(c.property);
        addCurve(automation, first, { { 0.0, c.first } });
        addCurve(automation, second, { { 0.0, c.second } });
        EXPECT_NEAR(automation->combinedValue().toFloat(), c.expected, 1e-4);
        EXPECT_NEAR(automation->combinedBaseValue().toFloat(), c.expected, 1e-4);
        automation->deleteObject();
    }
}

TEST_F(AutomationTrackTest, WithoutCurvesTheObjectsOwnValueShows)
{
    effect->setPropertyValue("pitch", 7.0f);
    AutomationTrack* automation = automate("pitch");
    EXPECT_TRUE(automation->parametersWithAutomationCurves().isEmpty());
    EXPECT_FLOAT_EQ(automation->combinedValue().toFloat(), 7.0f);
    EXPECT_FLOAT_EQ(automation->combinedBaseValue().toFloat(), 7.0f);
    // A change of the object's value shows while no curve contributes.
    effect->setPropertyValue("pitch", 9.0f);
    EXPECT_FLOAT_EQ(automation->combinedValue().toFloat(), 9.0f);

    // A curve without points contributes the descriptor's default.
    AutomationCurve* curve = addCurve(automation, first);
    EXPECT_FLOAT_EQ(automation->combinedValue().toFloat(), 0.0f);

    QSignalSpy parametersChanged(automation, &AutomationTrack::parametersWithAutomationCurvesChanged);
    curve->deleteObject();
    EXPECT_GE(parametersChanged.count(), 1);
    EXPECT_TRUE(automation->parametersWithAutomationCurves().isEmpty());
    EXPECT_FLOAT_EQ(automation->combinedValue().toFloat(), 9.0f);
}

TEST_F(AutomationTrackTest, PlayheadAndPointChangesUpdateTheCombinedValue)
{
    AutomationTrack* automation = automate("pitch");
    AutomationCurve* curve = addCurve(automation, first, { { 0.0, 0.0f }, { 10.0, 10.0f } });
    QSignalSpy changed(automation, &AutomationTrack::combinedValueChanged);
    first->setPlayheadPosition(5.0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_FLOAT_EQ(changed.at(0).at(0).toFloat(), 5.0f);
    // A point change away from the playhead costs nothing; one covering it recomputes.
    AutomationPoint* last = curve->sortedAutomationPoints().last();
    last->setValue(20.0f);
    EXPECT_FLOAT_EQ(automation->combinedValue().toFloat(), 10.0f);
    first->setPlayheadPosition(5.0);
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(AutomationTrackTest, TransitionWithoutItsOwnCurveMovesBetweenTheRootValues)
{
    auto* timeline = static_cast<TestTimeline*>(add("TestTimeline", workspace.data(), "parameters"));
    auto* transition = static_cast<TestTransition*>(add("TestTransition", workspace.data(), "parameters"));
    transition->setTransition(timeline, 2.0, 8.0, 4.0);
    AutomationTrack* automation = automate("pitch");
    effect->setPropertyValue("pitch", 1.5f);
    addCurve(automation, timeline, { { 0.0, 0.0f }, { 10.0, 20.0f } });
    timeline->setActive(transition);
    const struct
    {
        double position;
        float expected;
    } cases[] = {
        // From the root's value at the source (4) to its value at the destination (16).
        { 0.0, 4.0f },
        { 1.0, 7.0f },
        { 2.0, 10.0f },
        { 4.0, 16.0f },
        // Beyond the length it stays at the end value.
        { 6.0, 16.0f },
    };
    for (const auto& c : cases) {
        transition->setPlayheadPosition(c.position);
        EXPECT_NEAR(automation->combinedValue().toFloat(), c.expected, 1e-4) << c.position;
        // While the transition runs the base value ignores that root: the object's value.
        EXPECT_NEAR(automation->combinedBaseValue().toFloat(), 1.5f, 1e-4);
    }
    // A transition of length 0 yields the source value.
    transition->setTransition(timeline, 2.0, 8.0, 0.0);
    transition->setPlayheadPosition(3.0);
    EXPECT_NEAR(automation->combinedValue().toFloat(), 4.0f, 1e-4);
}

TEST_F(AutomationTrackTest, TransitionWithItsOwnCurveJoinsTheRootValues)
{
    auto* timeline = static_cast<TestTimeline*>(add("TestTimeline", workspace.data(), "parameters"));
    auto* transition = static_cast<TestTransition*>(add("TestTransition", workspace.data(), "parameters"));
    transition->setTransition(timeline, 2.0, 8.0, 10.0);
    AutomationTrack* automation = automate("pitch");
    addCurve(automation, timeline, { { 0.0, 0.0f }, { 10.0, 20.0f } });
    addCurve(automation, transition, { { 2.0, -10.0f }, { 6.0, -2.0f } });
    timeline->setActive(transition);
    const struct
    {
        double position;
        float expected;
    } cases[] = {
        // Before the first point: from the root at the source (4) to the point (-10).
        { 1.0, -3.0f },
        { 4.0, -6.0f },
        // After the last point: from the point (-2) to the root at the destination (16).
        { 8.0, 7.0f },
        { 10.0, 16.0f },
    };
    for (const auto& c : cases) {
        transition->setPlayheadPosition(c.position);
        EXPECT_NEAR(automation->combinedValue().toFloat(), c.expected, 1e-4) << c.position;
    }
}

TEST_F(AutomationTrackTest, NameAndDescriptorChangesAreAnnounced)
{
    AutomationTrack* automation = automate("volume");
    EXPECT_EQ(automation->name(), "Test Effect: Volume");
    EXPECT_EQ(automation->objectBeingAutomated(), effect);
    EXPECT_EQ(automation->audioTrack(), track);
    QSignalSpy names(automation, &AutomationTrack::nameChanged);
    QSignalSpy descriptors(automation, &AutomationTrack::propertyDescriptorChanged);
    PropertyDescriptor* volume = effect->descriptor("volume");
    volume->setDisplayName("Level");
    ASSERT_EQ(names.count(), 1);
    EXPECT_EQ(names.at(0).at(0).toString(), "Test Effect: Level");
    EXPECT_EQ(descriptors.count(), 1);
    volume->setDisplayName("Volume");
    // The automated property's twin is linked and carries its combining behaviour.
    RuntimeAutomatableObjectProperty* twin = effect->runtimeProperty("volume");
    EXPECT_EQ(automation->runtimeObject()->linkTarget("automatableObjectProperty"), twin);
    EXPECT_EQ(twin->combiningBehaviour(), DecibelAdditive);
    EXPECT_EQ(twin->linkTarget("owner"), effect->runtimeObject());
}

TEST_F(AutomationTrackTest, CreatingATrackShowsItsLaneOnTheObjectsAudioTrack)
{
    QSignalSpy inserted(track, &AudioTrack::automationTrackInserted);
    QSignalSpy added(effect, &AutomatableObject::automationTrackAdded);
    AutomationTrack* volume = automate("volume");
    AutomationTrack* pitch = automate("pitch");
    EXPECT_EQ(track->automationTracks(), (QList<AutomationTrack*> { volume, pitch }));
    EXPECT_TRUE(track->uiAutomationTracksVisible());
    ASSERT_EQ(inserted.count(), 2);
    EXPECT_EQ(inserted.at(1).at(0).toInt(), 1);
    EXPECT_EQ(added.count(), 2);
    EXPECT_EQ(effect->automationTrackForProperty("pitch"), pitch);
    EXPECT_EQ(effect->automationTrackForProperty("Pitch"), nullptr);
    EXPECT_EQ(effect->automationTracks().size(), 2);

    // Reordering lanes, then deleting the track with them in one step.
    track->setAutomationTracks({ pitch, volume });
    EXPECT_EQ(track->automationTracks(), (QList<AutomationTrack*> { pitch, volume }));
    {
        UndoMacroScope scope(QStringLiteral("Delete Track"));
        track->deleteWithAutomationTracks();
    }
    EXPECT_TRUE(effect->automationTracks().isEmpty());
    stack()->undo();
    EXPECT_EQ(effect->automationTracks().size(), 2);
}

TEST_F(AutomationTrackTest, AudioTrackTakesNameAndColourFromItsBus)
{
    track->setName("Drums");
    track->setColor("blue");
    EXPECT_EQ(strip->stringPropertyValue("name"), "Drums");
    EXPECT_EQ(track->name(), "Drums");
    EXPECT_EQ(track->color(), "blue");
    EXPECT_EQ(track->descriptor("name"), AudioTrack::nameDescriptor());
    EXPECT_TRUE(track->descriptorSet().descriptorNames().isEmpty());
    track->removeRelationshipDestination("bus", strip);
    EXPECT_EQ(track->name(), "");
    track->setName("Ignored");
    EXPECT_EQ(strip->stringPropertyValue("name"), "Drums");
}

TEST_F(AutomationTrackTest, AccessorDragOffsetsTheCurvesOfAnAutomatedProperty)
{
    AutomationTrack* automation = automate("pitch");
    AutomationCurve* curve = addCurve(automation, first, { { 0.0, -4.0f }, { 10.0, 4.0f } });
    first->setPlayheadPosition(5.0);
    PropertyAccessor* accessor = effect->createPropertyAccessor("pitch", nullptr);
    std::unique_ptr<PropertyAccessor> owner(accessor);
    {
        UndoMacroScope scope(QStringLiteral("Move Automation Curve"));
        accessor->beginEdit();
        accessor->setValue(6.0f);
    }
    const QList<AutomationPoint*> points = curve->sortedAutomationPoints();
    EXPECT_NEAR(points.at(0)->value(), 2.0f, 1e-4);
    EXPECT_NEAR(points.at(1)->value(), 10.0f, 1e-4);
    // The object's own value is untouched; the curve moved.
    EXPECT_FLOAT_EQ(effect->floatPropertyValue("pitch"), 0.0f);
    EXPECT_NEAR(automation->combinedValue().toFloat(), 6.0f, 1e-4);
    stack()->undo();
    EXPECT_NEAR(curve->sortedAutomationPoints().at(0)->value(), -4.0f, 1e-4);

    // Without curves the accessor writes the object itself.
    PropertyAccessor* volume = effect->createPropertyAccessor("volume", owner.get());
    volume->setValue(-12.0f);
    EXPECT_FLOAT_EQ(effect->floatPropertyValue("volume"), -12.0f);
}

TEST_F(AutomationTrackTest, DescriptorReplacementIsAnnouncedUnderItsName)
{
    // Replacing frees the old descriptor: give the effect one of its own first, so the class-wide
    // table that every effect shares keeps its entry.
    QPointer<PropertyDescriptor> own = new FloatPropertyDescriptor("Mode 1", 3.0f, testVolumeCurve(), None, effect);
    effect->addDescriptor("mode", own);
    QSignalSpy changes(effect, &AutomatableObject::descriptorForPropertyNameChanged);
    auto* replacement = new FloatPropertyDescriptor("Mode 2", 0.0f, testVolumeCurve(), Maximum, effect);
    effect->descriptorSet().replace("mode", replacement);
    EXPECT_TRUE(own.isNull());
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toByteArray(), "mode");
    EXPECT_EQ(effect->combiningBehaviorForProperty("mode"), Maximum);
    replacement->setDefaultValue(1.0f);
    ASSERT_EQ(changes.count(), 2);
    EXPECT_EQ(changes.at(1).at(0).toByteArray(), "mode");
    // A descriptor that the set does not hold is announced with an empty name.
    FloatPropertyDescriptor stranger("Stranger", 0.0f, testVolumeCurve(), Additive);
    QObject::connect(&stranger, &PropertyDescriptor::displayNameChanged, effect,
        &AutomatableObject::emitPropertyDescriptorChanged);
    stranger.setDisplayName("Other");
    ASSERT_EQ(changes.count(), 3);
    EXPECT_TRUE(changes.at(2).at(0).toByteArray().isEmpty());
}

TEST_F(AutomationTrackTest, FreedRootParameterIsDroppedFromTheCache)
{
    // A timeline that only the workspace and its transition keep alive.
    TestTimeline* timeline = nullptr;
    {
        ManagedObjectPtr object = create("TestTimeline");
        workspace->addRelationshipDestination("parameters", object.data());
        timeline = static_cast<TestTimeline*>(object.data());
    }
    QPointer<TestTimeline> watch(timeline);
    auto* transition = static_cast<TestTransition*>(add("TestTransition", workspace.data(), "parameters"));
    transition->setTransition(timeline, 2.0, 8.0, 10.0);
    AutomationTrack* automation = automate("pitch");
    // The track files the transition's curve under the root parameter, the timeline.
    addCurve(automation, transition, { { 2.0, -10.0f }, { 6.0, -2.0f } });

    // Cutting the timeline loose frees it without its curve leaving the track.
    ManagedObject::nullify(timeline);
    ASSERT_TRUE(watch.isNull());

    // The next cache update must not reach the freed timeline.
    QSignalSpy changes(automation, &AutomationTrack::parametersWithAutomationCurvesChanged);
    addCurve(automation, first, { { 0.0, 0.0f }, { 10.0, 20.0f } });
    EXPECT_GE(changes.count(), 1);
    first->setPlayheadPosition(5.0);
    EXPECT_NEAR(automation->combinedValue().toFloat(), 10.0f, 1e-4);
}
