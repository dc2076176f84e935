/*
 * Checks the shape of curve segments, the values and point queries of automation curves, the edits
 * that trim, rescale, clamp or drag them, and the runtime twin that mirrors their points. The
 * shape test needs no model; the others use the fixture to automate an effect property and put a
 * curve for a parameter on the track. A value is found by locating the segment, bending the way
 * through it by the shape of its left point, and reading the result on the property's normalized
 * scale, which is why the expected numbers depend on the property chosen.
 */
#include "AutomationTestSupport.h"

#include "CurveShape.h"
#include "Model/Runtime/RuntimeAutomationCurve.h"
#include "UndoMacroScope.h"

#include <QSignalSpy>

#include <algorithm>
#include <cmath>
#include <random>

// An S curve is the same bend run twice at half size, the second time turned around: 0.125 at a
// quarter is matched by 1 - 0.125 = 0.875 at three quarters. A negative S bend is not the mirror
// of the positive one: -0.5 gives 0.34375 at a quarter, not 0.375.
TEST(CurveShapeTest, ShapeFunctionsRunFromZeroToOne)
{
    const struct
    {
        float shape;
        bool sCurve;
        float t;
        float expected;
    } cases[] = {
        { 0.0f, false, 0.5f, 0.5f },
        { 0.0f, true, 0.3f, 0.3f },
        // A full bend puts the middle at 3 % (or 97 %) of the rise.
        { 1.0f, false, 0.5f, 1.0f / 33.333336f },
        { -1.0f, false, 0.5f, 1.0f - 1.0f / 33.333336f },
        { 0.5f, true, 0.25f, 0.125f },
        { 0.5f, true, 0.75f, 0.875f },
        { -0.5f, true, 0.25f, 0.34375f },
    };
    for (const auto& c : cases) {
        const CurveShape shape(c.shape, c.sCurve);
        SCOPED_TRACE(testing::Message() << "shape " << c.shape << (c.sCurve ? " S" : "") << " t " << c.t);
        EXPECT_NEAR(shape.valueAt(c.t), c.expected, 1e-4);
        EXPECT_NEAR(shape.valueAt(0.0f), 0.0f, 1e-6);
        EXPECT_NEAR(shape.valueAt(1.0f), 1.0f, 1e-5);
        // The slope is the derivative of the shape.
        const float h = 1e-3f;
        EXPECT_NEAR(shape.slopeAt(c.t), (shape.valueAt(c.t + h) - shape.valueAt(c.t - h)) / (2 * h), 2e-2);
    }
}

using AutomationCurveTest = AutomationTest;

// The points lie at 1 and 3 and span 24 semitones on a straight scale. Position 1.5 is a quarter
// of the way, so an S bend of 0.5 gives -12 + 24 * 0.125 = -9, and one of -0.5 gives -12 + 24 *
// 0.34375 = -3.75.
TEST_F(AutomationCurveTest, ValueAtBetweenAndBeyondThePointsForEachShape)
{
    AutomationTrack* automation = automate("pitch");
    const struct
    {
        float shape;
        bool sCurve;
        double position;
        float expected;
    } cases[] = {
        // Before the first and after the last point the curve is flat.
        { 0.0f, false, -5.0, -12.0f },
        { 0.0f, false, 1.0, -12.0f },
        { 0.0f, false, 3.0, 12.0f },
        { 0.0f, false, 9.0, 12.0f },
        { 0.0f, false, 2.0, 0.0f },
        { 0.0f, false, 1.5, -6.0f },
        { 1.0f, false, 2.0, -12.0f + 24.0f / 33.333336f },
        { -1.0f, false, 2.0, 12.0f - 24.0f / 33.333336f },
        { 0.5f, true, 1.5, -9.0f },
        { 0.5f, true, 2.5, 9.0f },
        { -0.5f, true, 1.5, -3.75f },
        { 1.0f, false, 3.0, 12.0f },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            testing::Message() << "shape " << c.shape << (c.sCurve ? " S" : "") << " at " << c.position);
        // The shape is given to the left point only, since it bends the segment that starts there.
        AutomationCurve* curve
            = addCurve(automation, first, { { 1.0, -12.0f, c.shape, c.sCurve }, { 3.0, 12.0f } });
        EXPECT_NEAR(curve->valueAt(c.position), c.expected, 1e-3);
        // Removed in each round, so that the next case has the track to itself.
        curve->deleteObject();
    }
}

TEST_F(AutomationCurveTest, ValuesFollowTheNormalizedScaleOfTheProperty)
{
    AutomationTrack* automation = automate("volume");
    AutomationCurve* curve = addCurve(automation, first, { { 0.0, -80.0f }, { 1.0, 0.0f } });
    // 0 dB sits at 0.8 of the volume scale, so the middle of the segment is at 0.4: -32 dB.
    EXPECT_NEAR(curve->valueAt(0.5), -32.0f, 1e-3);
    // -40 would be the plain mean of -80 and 0 dB. At 0.4 the scale is four fifths of the way from
    // -80 to -20, hence -32.
    EXPECT_GT(std::fabs(curve->valueAt(0.5) - -40.0f), 1.0f);
}

// An empty curve gives the default of its property, 50 for "average", at any position. A curve
// outside a track has no property to ask and gives 0.
TEST_F(AutomationCurveTest, EmptyCurveGivesTheDefaultAndACurveWithoutTrackZero)
{
    AutomationTrack* automation = automate("average");
    AutomationCurve* curve = addCurve(automation, first);
    for (double position : { -1.0, 0.0, 0.5, 100.0 })
        EXPECT_FLOAT_EQ(curve->valueAt(position), 50.0f);
    ManagedObjectPtr loose = create("AutomationCurve");
    EXPECT_FLOAT_EQ(static_cast<AutomationCurve*>(loose.data())->valueAt(0.5), 0.0f);
}

// The points are added out of order on purpose. A query at a point's exact position returns that
// point, and one beyond the first or last point returns null.
TEST_F(AutomationCurveTest, PointQueriesUseTheSortedOrder)
{
    AutomationCurve* curve
        = addCurve(automate("pitch"), first, { { 2.0, 1.0f }, { 0.0, 0.0f }, { 5.0, 2.0f } });
    const QList<AutomationPoint*> sorted = curve->sortedAutomationPoints();
    ASSERT_EQ(sorted.size(), 3);
    EXPECT_EQ(sorted.at(0)->position(), 0.0);
    EXPECT_EQ(sorted.at(2)->position(), 5.0);
    EXPECT_EQ(curve->pointAtOrBefore(2.0), sorted.at(1));
    EXPECT_EQ(curve->pointAtOrBefore(1.9), sorted.at(0));
    EXPECT_EQ(curve->pointAtOrBefore(-0.1), nullptr);
    EXPECT_EQ(curve->pointAtOrAfter(2.1), sorted.at(2));
    EXPECT_EQ(curve->pointAtOrAfter(5.1), nullptr);
    EXPECT_EQ(curve->previousPoint(sorted.at(0)), nullptr);
    EXPECT_EQ(curve->nextPoint(sorted.at(1)), sorted.at(2));
}

// Generated curves, with shared positions and points moved after they were added: the sorted
// points are every point once, ascending by position, also after the moves.
TEST_F(AutomationCurveTest, SortedPointsFollowEveryPositionOfGeneratedCurves)
{
    AutomationTrack* automation = automate("pitch");
    // The fixed seed gives the same generator sequence in each run, so a failure can be repeated.
    std::mt19937 random(20261231);
    for (int count : { 1, 2, 7, 40, 120 }) {
        SCOPED_TRACE(testing::Message() << count << " points");
        AutomationCurve* curve = addCurve(automation, first);
        // About a third as many slots as points makes shared positions certain for the larger
        // counts. The lower bound of 1 leaves two slots even for one or two points, where count /
        // 3 is 0.
        std::uniform_int_distribution<int> slot(0, std::max(1, count / 3));
        std::uniform_real_distribution<float> level(-12.0f, 12.0f);
        QList<AutomationPoint*> added;
        for (int i = 0; i < count; ++i)
            added << addPoint(curve, { slot(random) * 0.5, level(random) });
        // A few move after they were added.
        for (int i = 0; i < count / 4; ++i)
            added.at(int(random() % unsigned(count)))->setPosition(slot(random) * 0.5 + 0.25);
        // The moved points sit a quarter off the half-step slots, so they land between the others.
        // With one or two points count / 4 is 0 and nothing moves.
        const QList<AutomationPoint*> sorted = curve->sortedAutomationPoints();
        ASSERT_EQ(sorted.size(), count);
        // Sets drop duplicates, so together with the equal size this proves that no point is
        // missing or listed twice.
        EXPECT_EQ(QSet<AutomationPoint*>(sorted.begin(), sorted.end()), QSet<AutomationPoint*>(added.begin(), added.end()));
        for (int i = 1; i < sorted.size(); ++i) {
            // Less or equal, because points may share a position.
            ASSERT_LE(sorted.at(i - 1)->position(), sorted.at(i)->position());
        }
    }
}

// Both cuts fall inside a segment, the first in a straight one and the second in a bent one, so
// new points are needed that keep the curve's course between them.
TEST_F(AutomationCurveTest, TrimKeepsValueAndSlopeAtTheCuts)
{
    AutomationTrack* automation = automate("pitch");
    AutomationCurve* curve
        = addCurve(automation, first, { { 0.0, -20.0f }, { 4.0, 20.0f, 0.6f }, { 8.0, -10.0f } });
    const double a = 2.0;
    const double b = 6.0;
    // Values and slopes have to be read before the trim, as it replaces the points they come from.
    const float valueA = curve->valueAt(a);
    const float valueB = curve->valueAt(b);
    const float slopeA = curve->slopeAt(curve->pointAtOrBefore(a), curve->pointAtOrAfter(a), a);
    const float slopeB = curve->slopeAt(curve->pointAtOrBefore(b), curve->pointAtOrAfter(b), b);
    {
        UndoMacroScope scope(QStringLiteral("Trim"));
        curve->trimToRange(a, b);
    }
    const QList<AutomationPoint*> points = curve->sortedAutomationPoints();
    // The new points at 2 and 6, and the old one at 4 between them.
    ASSERT_EQ(points.size(), 3);
    EXPECT_DOUBLE_EQ(points.first()->position(), a);
    EXPECT_DOUBLE_EQ(points.last()->position(), b);
    EXPECT_NEAR(points.first()->value(), valueA, 1e-4);
    EXPECT_NEAR(points.last()->value(), valueB, 1e-4);
    EXPECT_NEAR(curve->slopeAt(points.at(0), points.at(1), a), slopeA, 1e-3);
    EXPECT_NEAR(curve->slopeAt(points.at(1), points.at(2), b), slopeB, 1e-3);
    // One undo step puts the old points back.
    stack()->undo();
    // The curve has three points before and after the undo, so it is the first position, 0 instead
    // of 2, that proves the old points are back.
    EXPECT_EQ(curve->sortedAutomationPoints().size(), 3);
    EXPECT_DOUBLE_EQ(curve->sortedAutomationPoints().first()->position(), 0.0);
}

// The curve starts at 3, after the range does, so no point is made at 2. At the other end the
// point at 9 gives way to a new one at 6, which keeps the count at three.
TEST_F(AutomationCurveTest, TrimThatRemovesNothingBeforeTheStartCreatesNoPoint)
{
    AutomationCurve* curve
        = addCurve(automate("pitch"), first, { { 3.0, 1.0f }, { 5.0, 2.0f }, { 9.0, 3.0f } });
    curve->trimToRange(2.0, 6.0);
    const QList<AutomationPoint*> points = curve->sortedAutomationPoints();
    ASSERT_EQ(points.size(), 3);
    EXPECT_DOUBLE_EQ(points.first()->position(), 3.0);
    EXPECT_DOUBLE_EQ(points.last()->position(), 6.0);
}

// Positions 0 and 10 map to 2 and 4. Values -20 and 20 map to 0 and 8, and the clamp to 1..5 then
// turns them into 1 and 5.
TEST_F(AutomationCurveTest, RescaleAndClampChangeEveryPoint)
{
    AutomationCurve* curve = addCurve(automate("pitch"), first, { { 0.0, -20.0f }, { 10.0, 20.0f } });
    curve->rescalePositions(0.0, 10.0, 2.0, 4.0);
    curve->rescaleValues(-20.0, 20.0, 0.0, 8.0);
    curve->clampValues(1.0, 5.0);
    const QList<AutomationPoint*> points = curve->sortedAutomationPoints();
    EXPECT_DOUBLE_EQ(points.at(0)->position(), 2.0);
    EXPECT_DOUBLE_EQ(points.at(1)->position(), 4.0);
    EXPECT_FLOAT_EQ(points.at(0)->value(), 1.0f);
    EXPECT_FLOAT_EQ(points.at(1)->value(), 5.0f);
    // An empty source range has no scale and changes nothing.
    curve->rescalePositions(3.0, 3.0, 0.0, 1.0);
    EXPECT_DOUBLE_EQ(points.at(0)->position(), 2.0);
}

TEST_F(AutomationCurveTest, DraggingWithAPointHeldAtTheTopMovesTheOtherFurther)
{
    AutomationTrack* automation = automate("gain");
    // Gain runs 0..1 on a straight scale; the point before the playhead is at the top.
    AutomationCurve* curve = addCurve(automation, first, { { 0.0, 1.0f }, { 1.0, 0.2f } });
    // The drag is measured at the playhead, halfway between the points, where the curve gives (1 +
    // 0.2) / 2 = 0.6.
    first->setPlayheadPosition(0.5);
    ASSERT_NEAR(automation->combinedValue().toFloat(), 0.6f, 1e-5);
    curve->beginOffsetDrag();
    // The argument is the wanted value at the playhead, not the difference. It needs the start
    // recorded by beginOffsetDrag.
    curve->offsetFromDragStart(0.7f);
    const QList<AutomationPoint*> points = curve->sortedAutomationPoints();
    // The top point cannot rise, so the other has to make up for it: it goes up by 0.2 instead of
    // 0.1, and (1 + 0.4) / 2 = 0.7.
    EXPECT_FLOAT_EQ(points.at(0)->value(), 1.0f);
    // The value at the playhead rose by the full 0.1.
    EXPECT_NEAR(points.at(1)->value(), 0.4f, 1e-5);
    EXPECT_NEAR(curve->valueAt(0.5), 0.7f, 1e-5);
}

TEST_F(AutomationCurveTest, RuntimeTwinMirrorsThePoints)
{
    AutomationTrack* automation = automate("pitch");
    AutomationCurve* curve = addCurve(automation, first, { { 1.0, 2.0f } });
    RuntimeAutomationCurve* twin = curve->runtimeObject();
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->linkTarget("parameter"), first->runtimeObject());
    EXPECT_NE(twin->linkTarget("automationTrack"), nullptr);
    // Added after the twin exists, so this checks that later points reach it too. The twin keeps
    // its points under their ids.
    AutomationPoint* point = addPoint(curve, { 3.0, 4.0f, 0.5f, true });
    ASSERT_EQ(twin->points().size(), 2);
    EXPECT_DOUBLE_EQ(twin->points().value(point->id()).position, 3.0);
    EXPECT_TRUE(twin->points().value(point->id()).isSCurve);
    QSignalSpy ranges(curve, &AutomationCurve::valuesForRangeChanged);
    point->setValue(6.0f);
    EXPECT_FLOAT_EQ(twin->points().value(point->id()).value, 6.0f);
    ASSERT_EQ(ranges.count(), 1);
    // The point that changed is at 3, but the reported range starts at the point before it, as the
    // segment from 1 to 3 changes with it.
    EXPECT_DOUBLE_EQ(ranges.at(0).at(0).toDouble(), 1.0);
    curve->removeRelationshipDestination("automationPoints", point);
    EXPECT_EQ(twin->points().size(), 1);
}
