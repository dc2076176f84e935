/*
 * Checks what a property control shows and writes while modulators, automation curves, playing
 * snapshots, auto mapping or a partner property act on the same value. A test sets up an effect
 * property, takes an accessor for it, changes the model or the runtime twin behind it, and
 * compares the accessor's answers and signals with the stored value. Live values go from the
 * twin's liveValue through a poll to the accessor's observer, so a poll or the poller's timer has
 * to run before a changed one shows. The last two tests cover paired accessors for the ends of a
 * range.
 */
#include "AutomationTestSupport.h"

#include "AutomatablePropertyAccessor.h"
#include "LivePropertyObserver.h"
#include "LivePropertyPoller.h"
#include "Model/ParameterProperty.h"
#include "Model/RandomizerModulator.h"
#include "Model/Runtime/RuntimeAutomatableObjectProperty.h"
#include "Model/Runtime/RuntimeParameterAutoMapping.h"
#include "Model/SnapshotProperty.h"
#include "RangePropertyAccessor.h"
#include "UndoMacroScope.h"

#include <QPointer>
#include <QSignalSpy>

#include <memory>

namespace {

class AutomatableAccessorTest : public AutomationTest
{
protected:
    bool runsSoundSystem() const override { return true; }

    // Works on the fixture's effect unless another object is passed. The caller owns the result,
    // so a local accessor is gone before the fixture tears down the object it reads. If the type
    // is wrong, the expectation fails and the result is empty.
    std::unique_ptr<AutomatablePropertyAccessor> accessor(const char* property, AutomatableObject* object = nullptr)
    {
        PropertyAccessor* made = (object ? object : effect)->createPropertyAccessor(property, nullptr);
        auto* automatable = qobject_cast<AutomatablePropertyAccessor*>(made);
        EXPECT_NE(automatable, nullptr);
        return std::unique_ptr<AutomatablePropertyAccessor>(automatable);
    }

    // The amount counts in decibels for volume and in percent of the scale for a float such as
    // "average".
    RandomizerModulator* modulate(const char* property, float amount)
    {
        ManagedObjectPtr made = create("RandomizerModulator");
        // The fixture's list keeps a pointer to the modulator, because the local one ends with
        // this function while the raw pointer is handed out.
        held.append(made);
        auto* modulator = static_cast<RandomizerModulator*>(made.data());
        modulator->setPropertyValue("nameOfPropertyBeingModulated", QString::fromLatin1(property));
        modulator->setPropertyValue("amount", amount);
        // Linked last, so that the modulator already has its property name and amount when the
        // effect's accessors learn of it.
        effect->addRelationshipDestination("modulators", modulator);
        return modulator;
    }

    // A snapshot holds the effect's property: the runtime may now play another value.
    SnapshotProperty* holdInSnapshot(const char* property)
    {
        ManagedObjectPtr made = create("SnapshotProperty");
        // From the next declaration on, the name held means the snapshot property and hides the
        // fixture's list; this-> marks the list.
        this->held.append(made);
        auto* held = static_cast<SnapshotProperty*>(made.data());
        held->setPropertyValue("propertyName", QString::fromLatin1(property));
        effect->addRelationshipDestination("snapshotProperties", held);
        return held;
    }

    // The name only picks the runtime property that is checked and returned. The value goes into
    // the one liveValue of the effect's twin, and nothing is polled here, so an accessor does not
    // show it yet.
    RuntimeAutomatableObjectProperty* runtimeValue(const char* property, const QVariant& value)
    {
        RuntimeAutomatableObjectProperty* twin = effect->runtimeProperty(QString::fromLatin1(property));
        EXPECT_TRUE(twin->isValid());
        effect->twin()->liveValue = value;
        return twin;
    }
};

// A decibel modulator only lowers the value: the maximum stays at the value itself and the minimum
// lies the amount below it.
TEST_F(AutomatableAccessorTest, DecibelModulationSpansDownFromTheValue)
{
    effect->setPropertyValue("volume", -10.0f);
    auto volume = accessor("volume");
    // A spy records only what is emitted after it was made, so it has to exist before the
    // modulator is added.
    QSignalSpy percentages(volume.get(), &AutomatablePropertyAccessor::totalModulationPercentageChanged);
    EXPECT_FLOAT_EQ(volume->totalModulationPercentage(), 0.0f);
    EXPECT_FLOAT_EQ(volume->modulationRangeMinimum(), -10.0f);
    EXPECT_FLOAT_EQ(volume->modulationRangeMaximum(), -10.0f);

    RandomizerModulator* modulator = modulate("volume", 80.0f);
    ASSERT_EQ(volume->firstModulator(), modulator);
    EXPECT_TRUE(modulator->isModulatingDecibelProperty());
    // Stops the test here if nothing was recorded, since last() must not be called on an empty
    // list.
    ASSERT_FALSE(percentages.isEmpty());
    // The percentage is the amount as a share of 80 dB: 80 gives 100 and 40, further down, gives
    // 50.
    EXPECT_FLOAT_EQ(percentages.last().at(0).toFloat(), 100.0f);
    // -10 - 80 would be -90, but the volume curve ends at -80, so the minimum stops there.
    EXPECT_FLOAT_EQ(volume->modulationRangeMinimum(), -80.0f);
    EXPECT_FLOAT_EQ(volume->modulationRangeMaximum(), -10.0f);

    QSignalSpy ranges(volume.get(), &AutomatablePropertyAccessor::totalModulationRangeChanged);
    modulator->setPropertyValue("amount", 40.0f);
    ASSERT_FALSE(ranges.isEmpty());
    // Now the curve's end is not reached: -10 - 40 = -50.
    EXPECT_FLOAT_EQ(ranges.last().at(0).toFloat(), -50.0f);
    EXPECT_FLOAT_EQ(ranges.last().at(1).toFloat(), -10.0f);
    EXPECT_FLOAT_EQ(percentages.last().at(0).toFloat(), 50.0f);

    // The range follows the value.
    effect->setPropertyValue("volume", -20.0f);
    EXPECT_FLOAT_EQ(ranges.last().at(0).toFloat(), -60.0f);
    EXPECT_FLOAT_EQ(ranges.last().at(1).toFloat(), -20.0f);

    // Removing the modulator leaves no range.
    effect->removeRelationshipDestination("modulators", modulator);
    EXPECT_EQ(volume->firstModulator(), nullptr);
    EXPECT_FLOAT_EQ(percentages.last().at(0).toFloat(), 0.0f);
}

// For a plain float the amount is the width of the whole range, half of it on each side of the
// value's position on the curve.
TEST_F(AutomatableAccessorTest, FloatModulationSpansBothWaysOnTheValueCurve)
{
    // "average" runs from 0 to 100 on a straight curve.
    effect->setPropertyValue("average", 50.0f);
    auto average = accessor("average");
    modulate("average", 20.0f);
    // A modulator of another property does not count.
    modulate("gain", 50.0f);
    // Only the 20 for "average" counts; with the 50 for "gain" added it would be 70. Half of 20 %
    // is 0.1, so position 0.5 spans 0.4 to 0.6, which is 40 to 60.
    EXPECT_FLOAT_EQ(average->totalModulationPercentage(), 20.0f);
    EXPECT_FLOAT_EQ(average->modulationRangeMinimum(), 40.0f);
    EXPECT_FLOAT_EQ(average->modulationRangeMaximum(), 60.0f);
    // Positions past the curve's ends are not clamped here; the curve clamps its values.
    effect->setPropertyValue("average", 95.0f);
    // 95 is at position 0.95. Up 0.1 gives 1.05, which the curve turns into 100; down 0.1 gives
    // 0.85, or 85. The lower end therefore keeps its full distance.
    EXPECT_FLOAT_EQ(average->modulationRangeMaximum(), 100.0f);
    EXPECT_FLOAT_EQ(average->modulationRangeMinimum(), 85.0f);
}

TEST_F(AutomatableAccessorTest, ModulationNeedsANumericKindAndAnOwner)
{
    // "mode" is described by a float descriptor just like "gain"; the two differ in how they
    // combine, None against Multiplicative.
    const struct
    {
        const char* property;
        bool supports;
    } cases[] = { { "volume", true }, { "gain", true }, { "mode", false } };
    for (const auto& c : cases) {
        auto made = accessor(c.property);
        EXPECT_EQ(made->supportsModulation(), c.supports) << c.property;
        EXPECT_EQ(made->isAutomatable(), c.supports) << c.property;
        // The test effect has no owner, so nothing on it is modulatable.
        EXPECT_FALSE(made->isModulatable()) << c.property;
    }
}

// The track alone and a curve on one parameter leave the control writable. A curve on a second
// parameter makes it read-only, and deleting that curve makes it writable again.
TEST_F(AutomatableAccessorTest, CurvesOnTwoParametersMakeTheControlReadOnly)
{
    auto pitch = accessor("pitch");
    QSignalSpy readOnly(pitch.get(), &PropertyAccessor::readOnlyChanged);
    AutomationTrack* automation = automate("pitch");
    EXPECT_EQ(pitch->automationTrack(), automation);
    EXPECT_FALSE(pitch->hasAutomationCurves());
    EXPECT_FALSE(pitch->isReadOnly());
    addCurve(automation, first, { { 0.0, 1.0f } });
    EXPECT_TRUE(pitch->hasAutomationCurves());
    EXPECT_FALSE(pitch->isReadOnly());
    AutomationCurve* secondCurve = addCurve(automation, second, { { 0.0, 2.0f } });
    EXPECT_TRUE(pitch->isReadOnly());
    ASSERT_FALSE(readOnly.isEmpty());
    EXPECT_TRUE(readOnly.last().at(0).toBool());
    // A read-only control writes nothing.
    pitch->setValue(5.0f);
    // Still the default of 0 from the descriptor, so the 5 went neither into the stored value nor
    // through a shift.
    EXPECT_FLOAT_EQ(effect->floatPropertyValue("pitch"), 0.0f);
    secondCurve->deleteObject();
    EXPECT_FALSE(pitch->isReadOnly());
    EXPECT_FALSE(readOnly.last().at(0).toBool());
}

// With a track but no curves, an edit is taken as a difference: the new value minus the shown one
// is added to the stored value.
TEST_F(AutomatableAccessorTest, WithoutCurvesADragShiftsTheStoredValue)
{
    effect->setPropertyValue("pitch", 2.0f);
    auto pitch = accessor("pitch");
    automate("pitch");
    ASSERT_NE(pitch->automationTrack(), nullptr);
    ASSERT_FALSE(pitch->hasAutomationCurves());
    {
        UndoMacroScope scope(QStringLiteral("Set Pitch"));
        // The drag has to begin before the first setValue, so that there is a start to measure the
        // shift from. Both calls sit inside the macro scope, which closes before the result is
        // checked.
        pitch->beginEdit();
        const float shown = pitch->value().toFloat();
        pitch->setValue(shown + 3.0f);
    }
    // The stored 2 plus the shift of 3.
    EXPECT_FLOAT_EQ(effect->floatPropertyValue("pitch"), 5.0f);
    // The shift is constrained by the descriptor (-24 to 24).
    {
        UndoMacroScope scope(QStringLiteral("Set Pitch"));
        pitch->beginEdit();
        pitch->setValue(pitch->value().toFloat() + 100.0f);
    }
    // 5 + 100 = 105 is cut to the descriptor's upper end.
    EXPECT_FLOAT_EQ(effect->floatPropertyValue("pitch"), 24.0f);
}

TEST_F(AutomatableAccessorTest, WithCurvesADragMovesTheCurvesAndLeavesTheStoredValue)
{
    effect->setPropertyValue("pitch", 2.0f);
    auto pitch = accessor("pitch");
    AutomationTrack* automation = automate("pitch");
    AutomationCurve* curve = addCurve(automation, first, { { 0.0, 0.0f }, { 10.0, 0.0f } });
    // The playhead stands between the two points, where the curve gives 0; this is the value that
    // the drag starts from.
    first->setPlayheadPosition(5.0);
    {
        UndoMacroScope scope(QStringLiteral("Move Automation Curve"));
        pitch->beginEdit();
        pitch->setValue(4.0f);
    }
    // The stored 2 is untouched; the drag went into the curve, whose two points both rose from 0
    // to 4.
    EXPECT_FLOAT_EQ(effect->floatPropertyValue("pitch"), 2.0f);
    for (AutomationPoint* point : curve->sortedAutomationPoints())
        EXPECT_NEAR(point->value(), 4.0f, 1e-4);
    // The control shows the curve's value at the playhead, 4, without adding the stored 2.
    EXPECT_NEAR(pitch->value().toFloat(), 4.0f, 1e-4);
}

// While mapped, the accessor reads and writes the parameter's cursor and leaves the stored
// position alone. Once the mapping ends, the stored position shows again.
TEST_F(AutomatableAccessorTest, AnAutoMappedPropertyFollowsItsParametersCursor)
{
    auto* property = static_cast<ParameterProperty*>(add("ParameterProperty", first, "references"));
    property->setPropertyValue("position", 0.75);
    // Gives the parameter a range up to 10, so that the cursor values 4 and 6.5 fit and the later
    // 25 does not.
    first->setPropertyValue("maximum", 10.0);
    auto position = accessor("position", property);
    QSignalSpy mapping(position.get(), &AutomatablePropertyAccessor::autoMappingChanged);
    QSignalSpy values(position.get(), &PropertyAccessor::valueChanged);
    EXPECT_FALSE(position->isAutoMapped());
    EXPECT_DOUBLE_EQ(position->value().toDouble(), 0.75);

    // The mapping twin turns valid once both its links point at valid twins.
    RuntimeParameterAutoMapping* twin = property->runtimeAutoMapping();
    twin->findLink("target")->setTarget(effect->twin());
    twin->findLink("parameterForAutoMapping")->setTarget(effect->twin());
    // Two links were set but only one signal came, as the mapping turns on a single time. The
    // effect's twin serves as target for both links, because they only need some valid twin.
    ASSERT_EQ(mapping.count(), 1);
    EXPECT_TRUE(position->isAutoMapped());
    first->setCursorPositionFromRuntime(4.0);
    ASSERT_FALSE(values.isEmpty());
    EXPECT_DOUBLE_EQ(values.last().at(0).toDouble(), 4.0);
    EXPECT_DOUBLE_EQ(position->value().toDouble(), 4.0);
    // A write moves the cursor, not the stored position.
    position->setValue(6.5);
    EXPECT_DOUBLE_EQ(first->cursorPosition(), 6.5);
    EXPECT_DOUBLE_EQ(property->propertyValue<double>("position"), 0.75);
    // The cursor is read within the parameter's range.
    first->setPropertyValue("cursorPosition", 25.0);
    // The cursor was set to 25, beyond the maximum of 10, so 10 is shown.
    EXPECT_DOUBLE_EQ(position->value().toDouble(), 10.0);

    // An automated position is not mapped.
    twin->setEnabled(false);
    EXPECT_FALSE(position->isAutoMapped());
    // The stored 0.75 is back, as neither the cursor moves nor the write of 6.5 touched it.
    EXPECT_DOUBLE_EQ(position->value().toDouble(), 0.75);
    position->setValue(0.5);
    EXPECT_DOUBLE_EQ(property->propertyValue<double>("position"), 0.5);
}

TEST_F(AutomatableAccessorTest, LiveValuesCompareFuzzilyAsFloats)
{
    const struct
    {
        QVariant a;
        QVariant b;
        bool equal;
    } cases[] = {
        { QVariant(100.0f), QVariant(100.0005f), true },
        { QVariant(100.0f), QVariant(100.002f), false },
        { QVariant(0.0f), QVariant(0.0f), true },
        { QVariant(0.0f), QVariant(0.000001f), false },
        { QVariant(-50.0), QVariant(-50.0002f), true },
        { QVariant(), QVariant(1.0f), false },
        { QVariant(), QVariant(), true },
        { QVariant(QStringLiteral("a")), QVariant(QStringLiteral("a")), true },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LivePropertyObserver::liveValuesEqual(c.a, c.b), c.equal) << c.a.toString().toStdString() << " "
                                                                          << c.b.toString().toStdString();
    }
}

// Even an explicit poll leaves the shown value at the stored default of 0 although the twin
// reports -6, and writes are not blocked.
TEST_F(AutomatableAccessorTest, WithoutASnapshotHoldingItAPropertyIsNeverPolled)
{
    auto volume = accessor("volume");
    runtimeValue("volume", -6.0f);
    EXPECT_FALSE(volume->liveObserver().isFollowing());
    LivePropertyPoller::instance().pollAll();
    EXPECT_FLOAT_EQ(volume->value().toFloat(), 0.0f);
    volume->setValue(-3.0f);
    EXPECT_FLOAT_EQ(effect->floatPropertyValue("volume"), -3.0f);
}

// Takes one accessor through each state in turn: out of sync, in sync within the margin, out of
// sync again, and no report at all. Each stage builds on the stored value that the stage before
// left.
TEST_F(AutomatableAccessorTest, APlayingSnapshotsValueShowsAndBlocksWritesUntilInSync)
{
    // Set on the object directly, 100 is stored as it is, although the volume curve ends at 10.
    effect->setPropertyValue("volume", 100.0f);
    auto volume = accessor("volume");
    holdInSnapshot("volume");
    ASSERT_TRUE(volume->liveObserver().isFollowing());
    runtimeValue("volume", -6.0f);

    // The poller's own timer delivers the live value.
    QSignalSpy values(volume.get(), &PropertyAccessor::valueChanged);
    // Runs the event loop until the signal comes, for two seconds at most; without the loop the
    // timer could not fire.
    ASSERT_TRUE(values.wait(2000));
    EXPECT_FLOAT_EQ(values.last().at(0).toFloat(), -6.0f);
    EXPECT_FLOAT_EQ(volume->value().toFloat(), -6.0f);
    EXPECT_FALSE(volume->liveObserver().isInSync());
    volume->setValue(-3.0f);
    // The write of -3 was refused, because the runtime plays -6 while 100 is stored.
    EXPECT_FLOAT_EQ(effect->floatPropertyValue("volume"), 100.0f);

    // Within the fuzzy margin the runtime agrees with the stored value again.
    effect->twin()->liveValue = 100.0005f;
    LivePropertyPoller::instance().pollAll();
    EXPECT_TRUE(volume->liveObserver().isInSync());
    volume->setValue(90.0f);
    // The write got through, but the accessor keeps to the volume curve, so 90 becomes its top
    // value of 10.
    EXPECT_FLOAT_EQ(effect->floatPropertyValue("volume"), 10.0f);

    // 100.002 differs from the stored 100 by more than the margin: writes are refused again.
    effect->setPropertyValue("volume", 100.0f);
    effect->twin()->liveValue = 100.002f;
    LivePropertyPoller::instance().pollAll();
    EXPECT_FALSE(volume->liveObserver().isInSync());
    EXPECT_FLOAT_EQ(volume->value().toFloat(), 100.002f);
    volume->setValue(0.0f);
    EXPECT_FLOAT_EQ(effect->floatPropertyValue("volume"), 100.0f);

    // The runtime stops reporting: writes go through.
    effect->twin()->liveValue = QVariant();
    LivePropertyPoller::instance().pollAll();
    EXPECT_TRUE(volume->liveObserver().isInSync());
    EXPECT_FLOAT_EQ(volume->value().toFloat(), 100.0f);
    volume->setValue(0.0f);
    EXPECT_FLOAT_EQ(effect->floatPropertyValue("volume"), 0.0f);
}

// Following starts with the first snapshot property that names this accessor's property and ends
// when that one is removed. Adding or removing one for "pitch" makes no difference to "volume".
TEST_F(AutomatableAccessorTest, SnapshotPropertiesOfOtherPropertiesAreIgnored)
{
    auto volume = accessor("volume");
    SnapshotProperty* pitch = holdInSnapshot("pitch");
    EXPECT_FALSE(volume->liveObserver().isFollowing());
    SnapshotProperty* held = holdInSnapshot("volume");
    EXPECT_TRUE(volume->liveObserver().isFollowing());
    effect->removeRelationshipDestination("snapshotProperties", pitch);
    EXPECT_TRUE(volume->liveObserver().isFollowing());
    effect->removeRelationshipDestination("snapshotProperties", held);
    EXPECT_FALSE(volume->liveObserver().isFollowing());
}

// An end that is pushed past the other stops at it, and the other end does not give way. Equal
// ends are allowed.
TEST_F(AutomatableAccessorTest, RangeEndsNeverCross)
{
    effect->setPropertyValue("highest", 60.0f);
    effect->setPropertyValue("lowest", 20.0f);
    auto* minimum = new RangeMinPropertyAccessor(effect, QStringLiteral("Threshold"), "lowest", "highest");
    // The guarded pointers become null when their object is destroyed, which lets the end of the
    // test check who was deleted along with whom.
    QPointer<RangeMinPropertyAccessor> minimumAlive(minimum);
    QPointer<RangePropertyAccessor> range(minimum->range());
    ASSERT_FALSE(range.isNull());
    QPointer<RangeMaxPropertyAccessor> maximum(range->maximumAccessor());
    ASSERT_FALSE(maximum.isNull());
    EXPECT_EQ(range->minimumAccessor(), minimum);
    EXPECT_EQ(maximum->range(), range.data());

    // The order of the rows matters, as each starts from what the one before left. From 20 and 60,
    // a minimum of 80 stops at 60; after the minimum went to 30, a maximum of 10 stops at 30.
    const struct
    {
        PropertyAccessor* end;
        float requested;
        float lowest;
        float highest;
    } cases[] = {
        { minimum, 80.0f, 60.0f, 60.0f },
        { minimum, 30.0f, 30.0f, 60.0f },
        { maximum, 10.0f, 30.0f, 30.0f },
        { maximum, 70.0f, 30.0f, 70.0f },
        { minimum, 70.0f, 70.0f, 70.0f },
        { maximum, 70.0f, 70.0f, 70.0f },
    };
    for (const auto& c : cases) {
        c.end->setValue(c.requested);
        EXPECT_FLOAT_EQ(effect->floatPropertyValue("lowest"), c.lowest) << c.requested;
        EXPECT_FLOAT_EQ(effect->floatPropertyValue("highest"), c.highest) << c.requested;
    }

    // The range is a frame around its two ends: it has a name but no value, and a write to it
    // changes nothing.
    EXPECT_TRUE(range->isReadOnly());
    EXPECT_EQ(range->displayName(), QStringLiteral("Threshold"));
    EXPECT_FALSE(range->value().isValid());
    range->setValue(5.0f);
    EXPECT_FLOAT_EQ(effect->floatPropertyValue("lowest"), 70.0f);
    EXPECT_FALSE(minimum->supportsModulation());
    EXPECT_FALSE(maximum->supportsModulation());
    EXPECT_FALSE(minimum->isModulatable());

    // The end handed out owns the range and the other end.
    delete minimum;
    EXPECT_TRUE(range.isNull());
    EXPECT_TRUE(maximum.isNull());
}

// Ownership depends on what was built first. In the test above the minimum owned the range; here
// the range was made directly and takes both ends with it when deleted.
TEST_F(AutomatableAccessorTest, ARangeBuiltWholeOwnsBothEnds)
{
    auto* range = new RangePropertyAccessor(effect, QStringLiteral("Distance Range"), "lowest", "highest");
    QPointer<RangeMinPropertyAccessor> minimum(range->minimumAccessor());
    QPointer<RangeMaxPropertyAccessor> maximum(range->maximumAccessor());
    ASSERT_FALSE(minimum.isNull());
    EXPECT_EQ(minimum->propertyName(), QByteArray("lowest"));
    EXPECT_EQ(maximum->propertyName(), QByteArray("highest"));
    EXPECT_EQ(minimum->range(), range);
    delete range;
    EXPECT_TRUE(minimum.isNull());
    EXPECT_TRUE(maximum.isNull());
}

} // namespace
