// A parameter's range change remaps or clamps everything on its axis (conditions, instruments,
// initial value, seek speeds, cursor) in one undo step; invalid ranges never reach the ruler.
#include "EventModelTestSupport.h"

#include "Model/GameParameter.h"
#include "Model/Module.h"
#include "Model/ParameterCondition.h"
#include "Model/Runtime/RuntimeParameter.h"
#include "Model/Sound.h"
#include "Model/Timeline.h"

namespace {

// Fixture with an event, its game parameter "Speed" and the first group track. The parameter
// starts with the range 0 to 1, which the numbers in the tests build on. Most tests place objects
// on its axis, change the range in one edit and check both the single values and the whole state
// after undo.
class ParameterRangeTest : public EventModelTest
{
protected:
    void SetUp() override
    {
        EventModelTest::SetUp();
        event = newEvent(true);
        ASSERT_NE(event, nullptr);
        speed = gameParameter(event, QStringLiteral("Speed"));
        ASSERT_NE(speed, nullptr);
        track = event->groupTracks().first();
    }

    // A single sound on the first group track and the axis.
    SingleSound* placeSound(Parameter* axis, double start, double length)
    {
        // Track and axis are linked while the sound is being made, and start and length are set
        // afterwards in the same edit. The position is in units of the given axis, so it is a
        // parameter value on "Speed" and a time on the timeline.
        SingleSound* sound = nullptr;
        edit([&] {
            sound = make<SingleSound>("SingleSound", [&](ManagedObject* object) {
                object->addRelationshipDestination("audioTrack", track);
                object->addRelationshipDestination("parameter", axis);
            });
            sound->setStart(start);
            sound->setLength(length);
        });
        return sound;
    }

    ParameterCondition* addCondition(Module* owner, double minimum, double maximum)
    {
        // The condition always tests "Speed", whatever axis its owner lies on. The bounds are set
        // as given, without a check of their order, so that a test can store an inverted pair.
        ParameterCondition* condition = nullptr;
        edit([&] {
            condition = make<ParameterCondition>("ParameterCondition", [&](ManagedObject* object) {
                qobject_cast<ParameterCondition*>(object)->setUp(speed, owner);
            });
            condition->setMinimum(minimum);
            condition->setMaximum(maximum);
        });
        return condition;
    }

    // Everything stored on the axis, as numbers, for whole-state comparisons. The cursor is
    // audition state, never saved and not part of undo.
    QList<double> axisState(const QList<ManagedObjectPtr>& watched) const
    {
        // Both the parameter's own bounds and the ruler's are listed because they can differ. The
        // two counts show objects that were added or left over, even if they are not watched.
        QList<double> state { speed->minimum(), speed->maximum(), speed->ruler()->minimum(),
            speed->ruler()->maximum(), speed->defaultValue(), speed->seekSpeed(), speed->seekSpeedDescending(),
            double(speed->triggerConditions().size()), double(speed->modules().size()) };
        // Deleted objects are still read and marked by a 0 for not being in the graph. A pointer
        // that has become null adds nothing, which shortens the list and makes the comparison
        // fail.
        for (const ManagedObjectPtr& object : watched) {
            if (auto* condition = qobject_cast<ParameterCondition*>(object.data())) {
                state << (condition->isInGraph() ? 1.0 : 0.0) << condition->minimum() << condition->maximum();
            } else if (auto* module = qobject_cast<Module*>(object.data())) {
                state << (module->isInGraph() ? 1.0 : 0.0) << module->start() << module->length();
            }
        }
        return state;
    }

    Event* event = nullptr;
    GameParameter* speed = nullptr;
    GroupTrack* track = nullptr;
};

} // namespace

TEST_F(ParameterRangeTest, RemappingKeepsEverythingInItsPlaceAndUndoesWhole)
{
    SingleSound* onAxis = placeSound(speed, 0.25, 0.5);
    SingleSound* onTimeline = placeSound(event->timeline(), 1.0, 2.0);
    // The condition reads "Speed" while its owner lies on the timeline, so the remap must move the
    // condition and leave the owner alone.
    ParameterCondition* condition = addCondition(onTimeline, 0.2, 0.4);
    edit([&] {
        speed->setInitialValue(0.5);
        speed->setPropertyValue("seekSpeed", 2.0);
        speed->setPropertyValue("seekSpeedDescending", 4.0);
        speed->setCursorPositionFromRuntime(0.25);
    });
    // Taken after the preparing edits, so the single undo below may take back the remap and
    // nothing else.
    const QList<ManagedObjectPtr> watched { onAxis, onTimeline, condition };
    const QList<double> before = axisState(watched);

    // Going from 0..1 to 0..10 multiplies by 10: the start 0.25 becomes 2.5, the length 0.5
    // becomes 5, and the seek speed 2 becomes 20.
    edit([&] { speed->remapToRange({ 0.0, 10.0 }); });
    EXPECT_EQ(speed->minimum(), 0.0);
    EXPECT_EQ(speed->maximum(), 10.0);
    EXPECT_EQ(speed->ruler()->maximum(), 10.0);
    EXPECT_DOUBLE_EQ(condition->minimum(), 2.0);
    EXPECT_DOUBLE_EQ(condition->maximum(), 4.0);
    EXPECT_DOUBLE_EQ(onAxis->start(), 2.5);
    EXPECT_DOUBLE_EQ(onAxis->length(), 5.0);
    // An instrument on another axis does not move.
    EXPECT_DOUBLE_EQ(onTimeline->start(), 1.0);
    EXPECT_DOUBLE_EQ(speed->defaultValue(), 5.0);
    EXPECT_DOUBLE_EQ(speed->seekSpeed(), 20.0);
    EXPECT_DOUBLE_EQ(speed->seekSpeedDescending(), 40.0);
    EXPECT_DOUBLE_EQ(speed->cursorPosition(), 2.5);
    EXPECT_DOUBLE_EQ(speed->runtimeGameParameter()->maximum(), 10.0);
    EXPECT_DOUBLE_EQ(speed->runtimeGameParameter()->cursorPosition(), 2.5);
    const QList<double> after = axisState(watched);

    project->dataSet->undoStack()->undo();
    EXPECT_EQ(axisState(watched), before);
    // Undo does not restore the cursor, but it may not stay at 2.5 once the range ends at 1 again.
    EXPECT_LE(speed->cursorPosition(), 1.0);
    project->dataSet->undoStack()->redo();
    EXPECT_EQ(axisState(watched), after);
}

TEST_F(ParameterRangeTest, ClampingCutsOrDeletesWhatLiesOutsideAndUndoesWhole)
{
    struct Case
    {
        double start, length;
        bool kept;
        double clampedStart, clampedLength;
    };
    // The range is later clamped to 0.5..1. The first sound runs from 0.2 to 0.8, so it starts at
    // 0.5 and keeps 0.3 of its length. The last one ends at 0.1 + 0.4 = 0.5 and would have no
    // length left, so it is deleted.
    const Case instruments[] = {
        { 0.2, 0.6, true, 0.5, 0.3 }, // cut at the new minimum, its end kept
        { 0.6, 0.2, true, 0.6, 0.2 }, // wholly inside
        { 0.1, 0.3, false, 0, 0 }, // wholly below
        { 0.1, 0.4, false, 0, 0 }, // ends on the new minimum
    };
    struct ConditionCase
    {
        double minimum, maximum;
        bool kept;
        double clampedMinimum, clampedMaximum;
    };
    // A condition may shrink to a single value, so 0.5 to 0.5 stays, unlike an instrument without
    // length. The inverted pair is deleted although both of its bounds lie inside the new range.
    const ConditionCase conditions[] = {
        { 0.2, 0.8, true, 0.5, 0.8 },
        { 0.5, 0.5, true, 0.5, 0.5 },
        { 0.2, 0.4, false, 0, 0 },
        { 0.9, 0.7, false, 0, 0 }, // inverted
        { 0.2, 3.0, true, 0.5, 1.0 }, // beyond the range on both sides
    };
    // Instruments come first and conditions after them. The checking loops share one running index
    // and depend on this order.
    QList<ManagedObjectPtr> watched;
    for (const Case& c : instruments)
        watched.append(placeSound(speed, c.start, c.length));
    // The owner lies on the timeline, out of reach of the clamp. On the "Speed" axis it could be
    // cut or deleted itself, and its conditions with it.
    SingleSound* owner = placeSound(event->timeline(), 0.0, 1.0);
    for (const ConditionCase& c : conditions)
        watched.append(addCondition(owner, c.minimum, c.maximum));
    edit([&] { speed->setCursorPositionFromRuntime(0.25); });
    const QList<double> before = axisState(watched);

    edit([&] { speed->clampToRange({ 0.5, 1.0 }); });
    int index = 0;
    for (const Case& c : instruments) {
        auto* module = qobject_cast<Module*>(watched.at(index++).data());
        SCOPED_TRACE(c.start);
        EXPECT_EQ(module->isInGraph(), c.kept);
        // The clamped columns of deleted rows are only fillers and are not compared.
        if (!c.kept)
            continue;
        EXPECT_DOUBLE_EQ(module->start(), c.clampedStart);
        EXPECT_DOUBLE_EQ(module->length(), c.clampedLength);
    }
    for (const ConditionCase& c : conditions) {
        auto* condition = qobject_cast<ParameterCondition*>(watched.at(index++).data());
        SCOPED_TRACE(c.minimum);
        EXPECT_EQ(condition->isInGraph(), c.kept);
        if (!c.kept)
            continue;
        EXPECT_DOUBLE_EQ(condition->minimum(), c.clampedMinimum);
        EXPECT_DOUBLE_EQ(condition->maximum(), c.clampedMaximum);
    }
    // The cursor stood at 0.25, below the new minimum, and is moved up to it.
    EXPECT_DOUBLE_EQ(speed->cursorPosition(), 0.5);
    EXPECT_EQ(speed->minimum(), 0.5);

    // One undo has to bring back the deleted objects, the cut ones and the old range together.
    project->dataSet->undoStack()->undo();
    EXPECT_EQ(axisState(watched), before);
}

TEST_F(ParameterRangeTest, SeekSpeedsScaleWithARemapButNotWithAClamp)
{
    edit([&] { speed->setPropertyValue("seekSpeed", 2.0); });
    // Here the clamp widens the range from 0..1 to 0..10 and the speed stays 2. The remap then
    // scales by the current range, 100 / 10 = 10, and gives 20. Measured from the first range it
    // would be 200.
    edit([&] { speed->clampToRange({ 0.0, 10.0 }); });
    EXPECT_DOUBLE_EQ(speed->seekSpeed(), 2.0);
    edit([&] { speed->remapToRange({ 0.0, 100.0 }); });
    EXPECT_DOUBLE_EQ(speed->seekSpeed(), 20.0);
}

TEST_F(ParameterRangeTest, AnInvertedRangeNeverReachesTheRulerOrTheTwin)
{
    // The ruler and the twin keep the last valid range, 0 to 1, while the parameter holds the
    // inverted one.
    edit([&] { speed->setRange(5.0, 1.0); });
    EXPECT_EQ(speed->ruler()->minimum(), 0.0);
    EXPECT_EQ(speed->ruler()->maximum(), 1.0);
    EXPECT_EQ(speed->runtimeGameParameter()->maximum(), 1.0);
    // Raising the maximum makes the stored pair valid, and the ruler takes both bounds at once.
    // The 5 shows that the earlier minimum had been kept.
    edit([&] { speed->setPropertyValue("maximum", 10.0); });
    EXPECT_EQ(speed->ruler()->minimum(), 5.0);
    EXPECT_EQ(speed->ruler()->maximum(), 10.0);
}

TEST_F(ParameterRangeTest, RangeValidationNamesWhatIsWrong)
{
    struct Case
    {
        double minimum, maximum;
        bool valid;
        const char* error;
    };
    // Equal bounds are reported as too close, not as being in the wrong order. The last two rows
    // bracket the smallest width: 1e-8 is refused, about 1.19e-07 is accepted.
    const Case cases[] = {
        { 0.0, 1.0, true, "" },
        { 1.0, 0.0, false, "The minimum value must be less than the maximum." },
        { 1.0, 1.0, false, "The difference between the minimum and maximum values is too small." },
        { 0.0, 1e-8, false, "The difference between the minimum and maximum values is too small." },
        { 0.0, 1.1920928955078125e-07, true, "" },
    };
    for (const Case& c : cases) {
        // A new string for each case, so a valid range must leave it empty and no earlier message
        // can slip through.
        QString error;
        EXPECT_EQ(Parameter::validateRange(c.minimum, c.maximum, &error), c.valid) << c.maximum;
        EXPECT_EQ(error, QString::fromLatin1(c.error));
    }
}

TEST_F(ParameterRangeTest, DefaultsAndCursorsFollowTheRange)
{
    // Without a stored initial value the default is the minimum; a stored one is clamped.
    edit([&] { speed->setRange(2.0, 4.0); });
    EXPECT_EQ(speed->defaultValue(), 2.0);
    edit([&] { speed->setInitialValue(9.0); });
    EXPECT_EQ(speed->defaultValue(), 4.0);
    // The stored 9 is left untouched. The clamp to 4 happens when the default is read, so the
    // stored value does not depend on the range.
    EXPECT_EQ(speed->doublePropertyValue("initialValue"), 9.0);
    // The timeline's range is fixed and its cursor clamped into it.
    Timeline* line = event->timeline();
    EXPECT_EQ(line->range(), Parameter::Range(0.0, 43200.0));
    // The cursor is asked to go past the end of the timeline and stops at its maximum.
    edit([&] { line->setCursorPositionFromRuntime(50000.0); });
    EXPECT_EQ(line->cursorPosition(), 43200.0);
    // Setting the cursor to where it is moves only the runtime playhead.
    speed->runtimeParameter()->setPlayheadPosition(3.5);
    // The count must not change: a cursor set to its present value adds no undo step, yet still
    // pulls the playhead back from 3.5.
    const int before = project->dataSet->undoStack()->count();
    edit([&] { speed->setCursorPositionFromRuntime(speed->cursorPosition()); });
    EXPECT_EQ(project->dataSet->undoStack()->count(), before);
    EXPECT_EQ(speed->runtimeParameter()->playheadPosition(), speed->cursorPosition());
    // A game parameter's range can be edited, the timeline's fixed one cannot.
    EXPECT_TRUE(Parameter::isRangeEditable(speed));
    EXPECT_FALSE(Parameter::isRangeEditable(line));
}
