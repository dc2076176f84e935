// Automation lanes through the mouse: the grip tree they stand on, the value mapping and the
// drawn curve with its grips and shape handles, clicks that add points on the curve, point drags
// in time and value (Shift and Ctrl), swallowed neighbours coming back, double-clicks that remove
// points or toggle S-curves, the lane stacks beside their heads, and the runtime following a drag.
#include "EventEditorTestSupport.h"

#include "popup_menu_choice.h"
#include "CurveShape.h"
#include "EditorSettings.h"
#include "EventEditor/AutomationLanes.h"
#include "Controls/SinglePropertyControlGraphicsWidget.h"
#include "Entity.h"
#include "EventEditor/BusTrackHeadGraphicsWidget.h"
#include "LoadObjectsOperation.h"
#include "Model/Event.h"
#include "Model/EventMixer.h"
#include "Workspace.h"
#include "WorkspaceDataSet.h"
#include "Framework/SelectionTint.h"
#include "Model/AudioTrack.h"
#include "Model/AutomationCurve.h"
#include "Model/AutomationPoint.h"
#include "Model/AutomationTrack.h"
#include "EventEditor/ParameterRulerWidget.h"
#include "EventEditor/ParameterBar.h"
#include "Model/EventBulkEditEvaluator.h"
#include "Model/Runtime/RuntimeAutomationCurve.h"
#include "../model/Runtime/RuntimeEditRecorder.h"
#include "SoundSystem.h"
#include "BulkEditModel.h"
#include "BulkEditWatcher.h"
#include "ManagedObjectSelectionModel.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QPaintEvent>
#include <QDir>
#include <QTemporaryDir>
#include <QMenu>
#include <QTimeLine>
#include <QTimer>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace zevo_test_paths {
// Defined in another source file. The lane menu test saves its pictures under this folder.
extern const char SCREENSHOT_FOLDER[];
}

namespace {

// --- the grip tree

// A grip with a fixed rectangle; it counts its paints.
class TestGrip : public GrippableObject
{
    Q_OBJECT
public:
    TestGrip(GrippableItem* parent, const QRectF& rect, bool enabled = true)
        : GrippableObject(parent)
        , mRect(rect)
        , mEnabled(enabled)
    {
        // Comes last because computeGeometry() reads mRect and mEnabled, which have to hold their
        // values by then.
        updateGeometry();
    }
    // The grip's position is the centre of its rectangle, so a grip of width 1 placed at 99.5
    // stands at x = 100.
    Geometry computeGeometry() const override { return { mRect, mRect.center(), mEnabled }; }
    void paint(QPainter*) override { ++paints; }
    void remove() override { }
    int paints = 0;
    QRectF mRect;
    bool mEnabled;
};

// Behaves like TestGrip but has a meta-object of its own, so that a search by class can tell the
// two apart.
class OtherGrip : public TestGrip
{
    Q_OBJECT
public:
    using TestGrip::TestGrip;
};

// Keeps the whole sequence of notifications, null included, so a test can check both how many came
// and in which order.
class CountingOwner : public GrippableItemOwner
{
public:
    void currentGripChanged(GrippableItem* grip) override { changes.append(grip); }
    QList<GrippableItem*> changes;
};

TEST(GrippableItemTree, DeeperGripsWinDisabledOnesAreSkippedAndGoneCurrentGripsAreCleared)
{
    CountingOwner root;
    auto* shape = new TestGrip(&root, QRectF(0, 0, 20, 20));
    // Covers 5 to 11 in both directions inside its parent's 0 to 20, so (8, 8) lies in both grips
    // and (15, 15) in the parent alone.
    auto* point = new TestGrip(shape, QRectF(5, 5, 6, 6));
    EXPECT_EQ(root.gripAt(QPointF(8, 8)), point) << "the nested grip wins where both cover";
    EXPECT_EQ(root.gripAt(QPointF(15, 15)), shape);
    EXPECT_EQ(root.gripAt(QPointF(30, 30)), nullptr);

    auto* hidden = new TestGrip(&root, QRectF(40, 0, 10, 10), false);
    // Placed outside its parent's rectangle on purpose: the search must go down to the children
    // even where the parent is disabled and does not cover the point.
    auto* child = new TestGrip(hidden, QRectF(60, 0, 10, 10));
    EXPECT_EQ(root.gripAt(QPointF(45, 5)), nullptr) << "a disabled grip is not hit";
    EXPECT_EQ(root.gripAt(QPointF(65, 5)), child) << "its enabled child is";
    QImage image(4, 4, QImage::Format_ARGB32);
    // The painter needs some device to be valid. The size does not matter, as the test grips draw
    // nothing and count their calls.
    QPainter painter(&image);
    root.paintAll(&painter);
    EXPECT_EQ(hidden->paints, 0);
    EXPECT_EQ(child->paints, 1);
    EXPECT_EQ(point->paints, 1);

    root.setCurrentGrip(point);
    // Setting the same grip again must not notify a second time, so the list below holds it once.
    root.setCurrentGrip(point);
    EXPECT_EQ(root.changes, QList<GrippableItem*>({ point }));
    EXPECT_EQ(point->currentGripOfOwner(), point);
    // Deleting the parent deletes its nested grip, which is the current one. The owner has to drop
    // its pointer then, or currentGrip() would return a deleted object.
    delete shape; // and the current grip with it
    EXPECT_EQ(root.currentGrip(), nullptr);
    EXPECT_EQ(root.changes, QList<GrippableItem*>({ point, nullptr })) << "notified once";
}

TEST(GrippableItemTree, EquivalentGripsMatchByClassAndFuzzyX)
{
    CountingOwner first;
    CountingOwner rebuilt;
    auto* original = new TestGrip(&first, QRectF(99.5, 0, 1, 1));
    new OtherGrip(&rebuilt, QRectF(99.5, 0, 1, 1));
    EXPECT_EQ(rebuilt.findEquivalent(original), nullptr) << "a grip of another class at the same x";
    // The offset is far below a pixel but makes the two doubles unequal, so an exact comparison
    // would miss this grip. Such tiny differences arise when positions are computed anew.
    auto* same = new TestGrip(&rebuilt, QRectF(99.5 + 1e-12, 0, 1, 1));
    EXPECT_EQ(rebuilt.findEquivalent(original), same);
    EXPECT_EQ(rebuilt.findEquivalent(nullptr), nullptr);
    new TestGrip(&first, QRectF(120, 0, 1, 1));
    // Of the right class but 40 px away, so the class alone is not enough for a match.
    auto* apart = new TestGrip(&rebuilt, QRectF(140, 0, 1, 1));
    EXPECT_NE(rebuilt.findEquivalent(original), apart);
}

// --- lanes

class AutomationLanesTest : public EventEditorTest
{
protected:
    // Puts the mouse handling into a fixed state, so that a drag's result follows from its pixel
    // offsets alone.
    void SetUp() override
    {
        EventEditorTest::SetUp();
        // A fatal failure in the base SetUp() returns from that function only, so it has to be
        // asked for here before its objects are used.
        if (HasFatalFailure())
            return;
        // Snapping would pull dragged points to other positions, and the exact times the tests
        // expect, such as 1.2 s after a 20 px drag, would not come out.
        switchSnappingOff();
        EditorSettings::instance()->setPropertyValue("absoluteMouseModeEnabled", true);
    }

    // Makes a curve on the track and its points, given as time and value, inside one edit. Without
    // an axis the curve runs along the fixture event's timeline, so a track of another event needs
    // its own timeline passed in.
    AutomationCurve* curveWith(AutomationTrack* track, const QList<QPair<double, float>>& points, Parameter* axis = nullptr)
    {
        AutomationCurve* curve = nullptr;
        edit([&] {
            ManagedObjectPtr made = createNewObject(track, QStringLiteral("AutomationCurve"), [&](ManagedObject* o) {
                // The curve is tied to its axis and track in the initializer, before any point is
                // added to it.
                qobject_cast<AutomationCurve*>(o)->setParameterAndAutomationTrack(axis ? axis : event->timeline(), track);
            });
            // The list keeps a reference to what was made here while the test goes on with plain
            // pointers. It has to be cleared before the project is closed.
            held.append(made);
            curve = qobject_cast<AutomationCurve*>(made.data());
            for (const auto& entry : points) {
                ManagedObjectPtr point = createNewObject(curve, QStringLiteral("AutomationPoint"), [&](ManagedObject* o) {
                    auto* p = qobject_cast<AutomationPoint*>(o);
                    p->setPosition(entry.first);
                    p->setValue(entry.second);
                    curve->addAutomationPoint(p);
                });
                held.append(point);
            }
        });
        return curve;
    }

    // Searches the scene for a lane that shows the track. A track can have one lane per parameter,
    // so without an axis the first one found is returned, and a test with a transition timeline
    // open should name the axis. Null when there is none.
    AutomationMultiCurveWidget* laneOf(AutomationTrack* track, Parameter* axis = nullptr) const
    {
        for (QGraphicsItem* item : audioView()->scene()->items()) {
            auto* lane = dynamic_cast<AutomationMultiCurveWidget*>(item);
            if (lane && lane->object() == track && (!axis || lane->parameter() == axis))
                return lane;
        }
        return nullptr;
    }

    QPoint portPoint(QGraphicsItem* item, const QPointF& local) const { return viewportPoint(item, local); }

    // Counts in time order, so the same index can mean another point after a drag or a removal. An
    // index beyond the end gives null.
    AutomationPoint* pointAt(AutomationCurve* curve, int index) const { return curve->sortedAutomationPoints().value(index); }

    // A press at the lane's point, moves by the pixel offsets, and a release, with the modifiers.
    void drag(AutomationMultiCurveWidget* lane, const QPointF& from, const QList<QPoint>& offsets,
        Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The offsets are all measured from the press and do not add up: { (10, -5), (20, -10) }
        // ends 20 px to the right and 10 px up. At least one is needed, as the release uses the
        // last. A plain click passes a single zero offset.
        QWidget* port = audioView()->viewport();
        const QPoint start = portPoint(lane, from);
        QTest::mousePress(port, Qt::LeftButton, modifiers, start);
        for (const QPoint& offset : offsets)
            moveWithButton(port, start + offset, modifiers);
        QTest::mouseRelease(port, Qt::LeftButton, modifiers, start + offsets.last());
    }

    QPointF gripPoint(AutomationMultiCurveWidget* lane, AutomationPoint* point) const
    {
        // Asks for the grip afresh on each call, because the point's place changes with every
        // drag. The point must be on the lane's main curve and have a grip there.
        return lane->mainCurveWidget()->gripForPoint(point)->position();
    }
};

TEST_F(AutomationLanesTest, ALaneMapsValuesInsideItsMarginAndDrawsAFlatBaseLineWithoutACurve)
{
    AutomationTrack* track = automate(group(0));
    openEditor();
    // Sets a hundredth of a second per pixel, so x = 150 in a lane stands for 1.5 s. The tests
    // below convert between pixels and times with this scale.
    timelineRuler()->setScaleRatio(0.01);
    AutomationMultiCurveWidget* lane = laneOf(track);
    ASSERT_NE(lane, nullptr);
    EXPECT_DOUBLE_EQ(lane->size().height(), 100.0);
    AutomationCurveGraphicsWidget* curve = lane->mainCurveWidget();
    EXPECT_EQ(curve->size(), lane->size());
    const CurveStrategyPointer values = track->valueCurve();
    ASSERT_TRUE(values);
    // Of the lane's 100 px, 4 stay free at the top and 4 at the bottom, so the value range is
    // spread over 92 px, from y = 96 for the minimum up to y = 4 for the maximum.
    EXPECT_DOUBLE_EQ(curve->valueToY(values->endY()), 4.0) << "the maximum 4 px below the top";
    EXPECT_DOUBLE_EQ(curve->valueToY(values->startY()), 96.0);
    // The two mappings have to be inverse to each other, or a point would jump in value when it is
    // grabbed and let go.
    EXPECT_NEAR(curve->valueToY(curve->yToValue(37.0)), 37.0, 1e-3);
    EXPECT_EQ(curve->automationCurve(), nullptr);
    const double base = curve->valueToY(track->combinedBaseValue().toFloat());
    EXPECT_NEAR(curve->pointOnCurveAt(QPointF(120, 0)).y(), base, 0.5);
    // Without a curve the line is drawn from the track's base value alone, so there is nothing to
    // grip.
    EXPECT_EQ(curve->root()->childGrips().size(), 0);
}

TEST_F(AutomationLanesTest, AClickOnTheFlatLineMakesTheCurveAndAPointAtTheBaseValueAsOneStep)
{
    AutomationTrack* track = automate(group(0));
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    AutomationMultiCurveWidget* lane = laneOf(track);
    // Read before the click, since the track's value may come from the curve once there is one.
    const float base = track->combinedBaseValue().toFloat();
    const double y = lane->mainCurveWidget()->pointOnCurveAt(QPointF(150, 0)).y();
    const int steps = undoStack()->count();
    // Pressed 4 px below the line, which is still near enough to count as on it. The offset tells
    // the line's value from the pointer's.
    drag(lane, QPointF(150, y + 4), { QPoint(0, 0) });
    AutomationCurve* curve = track->automationCurveForParameter(event->timeline());
    ASSERT_NE(curve, nullptr);
    ASSERT_EQ(curve->automationPoints().size(), 1);
    AutomationPoint* point = pointAt(curve, 0);
    EXPECT_NEAR(point->position(), 1.5, 1e-9);
    EXPECT_NEAR(point->value(), base, 0.3) << "on the line, not at the pointer's height";
    // Making the curve and making its first point are two changes, but one undo has to take both
    // away.
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Add Automation Point");
    EXPECT_EQ(lane->mainCurveWidget()->automationCurve(), curve);
    undoStack()->undo();
    EXPECT_EQ(track->automationCurveForParameter(event->timeline()), nullptr) << "the curve goes with the step";
    EXPECT_EQ(lane->mainCurveWidget()->automationCurve(), nullptr);
}

TEST_F(AutomationLanesTest, AClickBetweenPointsAddsOnTheCurveAndAPressFarFromItPassesOn)
{
    AutomationTrack* track = automate(group(0));
    AutomationCurve* curve = curveWith(track, { { 1.0, -20.0f }, { 3.0, 0.0f } });
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    AutomationMultiCurveWidget* lane = laneOf(track);
    // Away from the segment's shape handle in its middle.
    const QPointF on = lane->mainCurveWidget()->pointOnCurveAt(QPointF(150, 0));
    // Taken before the new point exists, as the value the curve has at x = 150, a quarter of the
    // way from the first point to the second.
    const float there = curve->valueAt(1.5);
    // This miss runs first and uses the same x as the hit after it, so the distance from the curve
    // is the only thing that differs.
    drag(lane, on + QPointF(0, 20), { QPoint(0, 0) });
    EXPECT_EQ(curve->automationPoints().size(), 2) << "20 px away from the curve adds nothing";
    drag(lane, on + QPointF(0, -3), { QPoint(0, 0) });
    ASSERT_EQ(curve->automationPoints().size(), 3);
    AutomationPoint* added = pointAt(curve, 1);
    EXPECT_NEAR(added->position(), 1.5, 1e-9);
    EXPECT_NEAR(added->value(), there, 0.6f) << "the curve's value there, not the pointer's";
    EXPECT_EQ(undoStack()->undoText(), "Add Automation Point");
}

TEST_F(AutomationLanesTest, GripsAndShapeHandlesSitOnTheDrawnCurve)
{
    AutomationTrack* track = automate(group(0));
    // The last two values are almost equal, which makes the second segment nearly flat on screen
    // and so too low for a handle.
    AutomationCurve* curve = curveWith(track, { { 1.0, -40.0f }, { 2.0, 0.0f }, { 3.0, 0.01f } });
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    AutomationCurveGraphicsWidget* widget = laneOf(track)->mainCurveWidget();
    QList<AutomationPointGrip*> grips = widget->gripsInPositionOrder();
    ASSERT_EQ(grips.size(), 3);
    EXPECT_EQ(grips.at(0)->rect().size(), QSizeF(12, 12));
    // At a hundredth of a second per pixel the point at 1.0 s stands at x = 100, in the middle of
    // its grip of 12 by 12.
    EXPECT_EQ(grips.at(0)->rect().center(), QPointF(100, widget->valueToY(-40.0f)));
    // A point's grip can have shape handles that are disabled at the moment, so the children are
    // filtered before they are counted. The cast relies on a point's child grips being shape
    // handles.
    const auto handles = [](AutomationPointGrip* grip) {
        QList<AutomationShapeGrip*> shown;
        for (GrippableItem* child : grip->childGrips()) {
            if (child->isEnabled())
                shown << static_cast<AutomationShapeGrip*>(child);
        }
        return shown;
    };
    // A straight tall segment: one handle at its middle, on the line.
    ASSERT_EQ(handles(grips.at(0)).size(), 1);
    const QPointF middle = handles(grips.at(0)).first()->position();
    EXPECT_NEAR(middle.x(), 150.0, 1e-9);
    EXPECT_NEAR(middle.y(), (grips.at(0)->position().y() + grips.at(1)->position().y()) / 2, 1e-6);
    EXPECT_NEAR(widget->pointOnCurveAt(middle).y(), middle.y(), 1.0);
    // Under 6 px tall: no handle; the last point has no segment.
    EXPECT_TRUE(handles(grips.at(1)).isEmpty());
    EXPECT_TRUE(handles(grips.at(2)).isEmpty());

    // An S-curve shows two handles, at a quarter and three quarters, both on the curve.
    edit([&] {
        pointAt(curve, 0)->setIsSCurve(true);
        pointAt(curve, 0)->setCurveShape(0.5f);
    });
    // Fetched again after the edit instead of trusting the pointers taken before it.
    grips = widget->gripsInPositionOrder();
    const QList<AutomationShapeGrip*> two = handles(grips.at(0));
    ASSERT_EQ(two.size(), 2);
    for (AutomationShapeGrip* handle : two) {
        // The segment runs from x = 100 to x = 200, so a quarter of it is 125 and three quarters
        // are 175.
        const double fx = handle->index() == 0 ? 125.0 : 175.0;
        EXPECT_NEAR(handle->position().x(), fx, 1e-9);
        EXPECT_NEAR(widget->pointOnCurveAt(handle->position()).y(), handle->position().y(), 1.5);
    }
}

TEST_F(AutomationLanesTest, DragsMoveAPointInTimeAndValueAsOneStepWithShiftAndCtrlLimits)
{
    AutomationTrack* track = automate(group(0));
    AutomationCurve* curve = curveWith(track, { { 1.0, -20.0f }, { 4.0, -20.0f } });
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    AutomationMultiCurveWidget* lane = laneOf(track);
    // Held by pointer, as the same point is followed through several drags.
    AutomationPoint* point = pointAt(curve, 0);
    const CurveStrategyPointer control = track->controlCurve();
    ASSERT_TRUE(control);

    const int steps = undoStack()->count();
    // 20 px to the right at a hundredth of a second each is 0.2 s, so the point goes from 1.0 to
    // 1.2. The intermediate move must not add an undo step of its own.
    drag(lane, gripPoint(lane, point), { QPoint(10, -5), QPoint(20, -10) }, Qt::AltModifier);
    EXPECT_NEAR(point->position(), 1.2, 1e-9);
    EXPECT_GT(point->value(), -20.0f) << "dragging up raises the value";
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Move Automation Point");
    // The pointer shows again on the dragged point.
    EXPECT_EQ(audioView()->viewport()->mapFromGlobal(QCursor::pos()), portPoint(lane, gripPoint(lane, point)));

    // Shift: time only.
    float value = point->value();
    // Ends 20 px to the right again, from 1.2 to 1.4 s, while the 20 px upwards must leave no
    // trace in the value.
    drag(lane, gripPoint(lane, point), { QPoint(10, -10), QPoint(20, -20) }, Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_NEAR(point->position(), 1.4, 1e-9);
    EXPECT_FLOAT_EQ(point->value(), value);

    // Ctrl: value only, a thousandth of the control range per pixel.
    const double position = point->position();
    // The step, out of a thousand across the control range, at which the drag starts. It is worked
    // out from the grip's height on screen, because that is where the drag picks the point up.
    const int fineBefore = [&] {
        ValueDragMapper mapper;
        mapper.setCurve(control);
        mapper.setValue(lane->yToValue(gripPoint(lane, point).y()));
        return mapper.finePosition();
    }();
    drag(lane, gripPoint(lane, point), { QPoint(10, -4), QPoint(20, -8) }, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(point->position(), position);
    ValueDragMapper expected;
    expected.setCurve(control);
    // The drag ends 8 px above its start and upwards raises the value, so the result lies 8 steps
    // above the starting one. The 20 px to the right are ignored.
    const float fine = curveValueAtStep(control, fineBefore + 8, 1000);
    EXPECT_NEAR(point->value(), fine, 1e-3);
    undoStack()->undo();
    EXPECT_DOUBLE_EQ(point->position(), position);
}

TEST_F(AutomationLanesTest, ADraggedPointSwallowsNeighboursAndGivesThemBackOnTheWayBack)
{
    AutomationTrack* track = automate(group(0));
    AutomationCurve* curve = curveWith(track, { { 1.0, -20.0f }, { 1.5, -5.0f }, { 3.0, -10.0f } });
    // Gives the neighbour a shape of its own, so that giving it back can be checked for more than
    // its time and value.
    edit([&] {
        pointAt(curve, 1)->setCurveShape(0.3f);
        pointAt(curve, 1)->setIsSCurve(true);
    });
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    AutomationMultiCurveWidget* lane = laneOf(track);
    AutomationPoint* dragged = pointAt(curve, 0);
    QWidget* port = audioView()->viewport();
    const QPoint start = portPoint(lane, gripPoint(lane, dragged));
    const int steps = undoStack()->count();
    // Sent step by step instead of through drag(), because the curve is examined between the moves
    // while the button is still down.
    QTest::mousePress(port, Qt::LeftButton, Qt::ShiftModifier | Qt::AltModifier, start);
    // 30 px take the point to 1.3 s, still before the neighbour at 1.5. The next move, 70 px from
    // the press, takes it to 1.7 and so past it.
    moveWithButton(port, start + QPoint(30, 0), Qt::ShiftModifier | Qt::AltModifier);
    moveWithButton(port, start + QPoint(70, 0), Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_EQ(curve->automationPoints().size(), 2) << "the neighbour at 1.5 is swallowed";
    EXPECT_EQ(lane->mainCurveWidget()->cannibalizedPoints().size(), 1);
    // Back to 1.2 s, before the neighbour's place, so the neighbour must appear again during the
    // same drag.
    moveWithButton(port, start + QPoint(20, 0), Qt::ShiftModifier | Qt::AltModifier);
    ASSERT_EQ(curve->automationPoints().size(), 3) << "and given back";
    // Looked up by its place and checked by its properties, since the point given back need not be
    // the object that was swallowed.
    AutomationPoint* back = pointAt(curve, 1);
    EXPECT_DOUBLE_EQ(back->position(), 1.5);
    EXPECT_FLOAT_EQ(back->value(), -5.0f);
    EXPECT_FLOAT_EQ(back->curveShape(), 0.3f);
    EXPECT_TRUE(back->isSCurve());
    // Past it again at the release: it stays gone until undo.
    moveWithButton(port, start + QPoint(80, 0), Qt::ShiftModifier | Qt::AltModifier);
    QTest::mouseRelease(port, Qt::LeftButton, Qt::ShiftModifier | Qt::AltModifier, start + QPoint(80, 0));
    EXPECT_EQ(curve->automationPoints().size(), 2);
    // The list of swallowed points serves one drag. Left filled, it could bring points back in a
    // later one.
    EXPECT_TRUE(lane->mainCurveWidget()->cannibalizedPoints().isEmpty());
    // The neighbour went, came back and went again, yet the whole gesture has to be one step. A
    // single undo restores both the neighbour and the dragged point's time.
    EXPECT_EQ(undoStack()->count(), steps + 1);
    undoStack()->undo();
    ASSERT_EQ(curve->automationPoints().size(), 3);
    EXPECT_DOUBLE_EQ(pointAt(curve, 0)->position(), 1.0);
    EXPECT_DOUBLE_EQ(pointAt(curve, 1)->position(), 1.5);
}

TEST_F(AutomationLanesTest, DoubleClicksRemoveTheOnlyPointWithItsCurveAndToggleSCurves)
{
    AutomationTrack* track = automate(group(0));
    AutomationCurve* curve = curveWith(track, { { 1.0, -40.0f }, { 2.0, 0.0f } });
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    AutomationMultiCurveWidget* lane = laneOf(track);
    QWidget* port = audioView()->viewport();

    // The shape handle: plain to S-curve at 0.5 and back to plain at 0.
    AutomationPoint* first = pointAt(curve, 0);
    // Finds the first enabled shape handle of the point's segment in viewport coordinates, or a
    // null point if none shows. It is asked again after each toggle, because an S-curve has its
    // handles in other places than a plain curve.
    const auto handlePoint = [&] {
        for (GrippableItem* child : lane->mainCurveWidget()->gripForPoint(first)->childGrips()) {
            if (child->isEnabled())
                return portPoint(lane, child->position());
        }
        return QPoint();
    };
    QPoint handle = handlePoint();
    ASSERT_FALSE(handle.isNull());
    // A user's double-click begins with an ordinary click on the same place, so that click is sent
    // first and must not disturb what follows.
    QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, handle);
    QTest::mouseDClick(port, Qt::LeftButton, Qt::NoModifier, handle);
    EXPECT_TRUE(first->isSCurve());
    EXPECT_FLOAT_EQ(first->curveShape(), 0.5f);
    EXPECT_EQ(undoStack()->undoText(), "Change Curve Shape");
    handle = handlePoint();
    QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, handle);
    QTest::mouseDClick(port, Qt::LeftButton, Qt::NoModifier, handle);
    EXPECT_FALSE(first->isSCurve());
    EXPECT_FLOAT_EQ(first->curveShape(), 0.0f);

    // Removing points: the last one takes the curve with it, in one step.
    edit([&] { pointAt(curve, 1)->deleteObject(); });
    const QPoint only = portPoint(lane, gripPoint(lane, first));
    QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, only);
    // Counted after the plain click, so the difference below belongs to the double-click alone.
    const int steps = undoStack()->count();
    QTest::mouseDClick(port, Qt::LeftButton, Qt::NoModifier, only);
    EXPECT_EQ(track->automationCurveForParameter(event->timeline()), nullptr);
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Remove Automation Point");
    EXPECT_EQ(lane->hoveredGrip(), nullptr) << "the hovered grip went with its point";
    undoStack()->undo();
    // Asked from the track again, as the undo has to restore the link between the two as well as
    // the curve. Its one point must be back with it.
    ASSERT_NE(track->automationCurveForParameter(event->timeline()), nullptr);
    EXPECT_EQ(track->automationCurveForParameter(event->timeline())->automationPoints().size(), 1);
}

TEST_F(AutomationLanesTest, AShapeDragBendsTheSegmentUpToItsLimit)
{
    AutomationTrack* track = automate(group(0));
    AutomationCurve* curve = curveWith(track, { { 1.0, -40.0f }, { 2.0, 0.0f } });
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    AutomationMultiCurveWidget* lane = laneOf(track);
    AutomationPoint* first = pointAt(curve, 0);
    GrippableItem* handle = nullptr;
    // The plain segment shows a single enabled handle, so it does not matter that the loop keeps
    // the last one it finds.
    for (GrippableItem* child : lane->mainCurveWidget()->gripForPoint(first)->childGrips()) {
        if (child->isEnabled())
            handle = child;
    }
    ASSERT_NE(handle, nullptr);
    const int steps = undoStack()->count();
    // The second offset goes 400 px down while the lane is 100 px tall, so the pointer ends far
    // outside the segment.
    drag(lane, handle->position(), { QPoint(0, 10), QPoint(0, 400) });
    // The sign depends on which way the segment bends, so only the size of the shape is compared
    // with its limit of 1.
    EXPECT_FLOAT_EQ(std::abs(first->curveShape()), 1.0f) << "beyond the segment's end the shape saturates";
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Change Curve Shape");
}

TEST_F(AutomationLanesTest, LaneAndHeadStacksFollowTheTracksAutomationList)
{
    AutomationTrack* a = automate(group(0));
    AutomationTrack* b = automate(group(0), QStringLiteral("pitch"));
    openEditor();
    // The lanes and their heads live in two scenes, so each stack is looked up in its own and
    // matched by the audio track it belongs to.
    AutomationTrackContainerGraphicsWidget* lanes = nullptr;
    for (QGraphicsItem* item : audioView()->scene()->items()) {
        if (auto* c = dynamic_cast<AutomationTrackContainerGraphicsWidget*>(item); c && c->audioTrack() == group(0))
            lanes = c;
    }
    AutomationTrackHeadContainerGraphicsWidget* heads = nullptr;
    for (QGraphicsItem* item : editor->trackHeadsView()->scene()->items()) {
        if (auto* c = dynamic_cast<AutomationTrackHeadContainerGraphicsWidget*>(item); c && c->audioTrack() == group(0))
            heads = c;
    }
    ASSERT_TRUE(lanes && heads);
    ASSERT_EQ(lanes->lanes().size(), 2);
    EXPECT_EQ(lanes->lanes().at(0)->object(), a);
    EXPECT_EQ(lanes->lanes().at(1)->object(), b);
    // The first lane is 100 px tall and a gap of 1 px follows, which puts the second one at 101.
    EXPECT_DOUBLE_EQ(lanes->lanes().at(1)->pos().y(), 101.0) << "one pixel apart";
    ASSERT_EQ(heads->headCount(), 2);
    EXPECT_EQ(heads->headAt(1)->track(), b);

    // The rows below move down: lanes and heads stay level.
    QGraphicsWidget* laneRow = lanes;
    QGraphicsWidget* headRow = heads;
    // The two scenes have origins of their own, so each height is taken relative to the container
    // that holds the rows before they are compared.
    EXPECT_DOUBLE_EQ(laneRow->scenePos().y() - audioView()->containerWidget()->scenePos().y(),
        headRow->scenePos().y() - headRow->parentWidget()->scenePos().y());

    // Kept to show after the reordering that the same widget has moved. A rebuilt lane would lose
    // its state, such as a grip in use.
    AutomationMultiCurveWidget* laneB = lanes->lanes().at(1);
    edit([&] { group(0)->setAutomationTracks({ b, a }); });
    EXPECT_EQ(lanes->lanes().at(0), laneB) << "moved, not made anew";
    EXPECT_EQ(heads->headAt(0)->track(), b);

    // Highlighted before one lane goes and another comes, so the check at the end sees whether the
    // stack hands its state to lanes made later.
    lanes->setHighlighted(true);
    edit([&] { a->deleteObject(); });
    ASSERT_EQ(lanes->lanes().size(), 1);
    EXPECT_EQ(lanes->lanes().first(), laneB);
    EXPECT_EQ(heads->headCount(), 1);
    AutomationTrack* c = automate(group(0));
    ASSERT_EQ(lanes->lanes().size(), 2);
    EXPECT_TRUE(lanes->widgetForAutomationTrack(c)->isHighlighted()) << "later lanes take the highlight";
}

// "Add Automation" on the volume number box of a master, group or return head automates that
// track's bus: the automation track sits on the head's own track, its lane and head show under it,
// undo and redo take it away and back, and the saved project opens with it.
TEST_F(AutomationLanesTest, AddAutomationOnAHeadsNumberBoxAutomatesItsBusUnderItsTrack)
{
    // Makes a return track too, so that the three kinds of track in the table below all exist.
    edit([&] { event->mixer()->createReturnBus(QStringLiteral("Reverb")); });
    ASSERT_EQ(event->returnTracks().size(), 1);
    // The same steps run for each row. The name serves only to tell in a failure message which
    // track it was.
    const struct
    {
        const char* name;
        AudioTrack* track;
    } cases[] = { { "master", event->masterTrack() }, { "group", group(0) }, { "return", event->returnTracks().first() } };
    edit([&] {
        for (const auto& c : cases)
            c.track->setUiTrackHeight(28);
    });
    openEditor(QSize(900, 600));
    // Finds the lane stack under a track, or null. The search runs anew for each case, after the
    // automation has been added.
    const auto lanesOf = [&](AudioTrack* track) -> AutomationTrackContainerGraphicsWidget* {
        for (QGraphicsItem* item : audioView()->scene()->items()) {
            if (auto* c = dynamic_cast<AutomationTrackContainerGraphicsWidget*>(item); c && c->audioTrack() == track)
                return c;
        }
        return nullptr;
    };
    const auto headsOf = [&](AudioTrack* track) -> AutomationTrackHeadContainerGraphicsWidget* {
        for (QGraphicsItem* item : editor->trackHeadsView()->scene()->items()) {
            if (auto* c = dynamic_cast<AutomationTrackHeadContainerGraphicsWidget*>(item); c && c->audioTrack() == track)
                return c;
        }
        return nullptr;
    };
    // An id is kept, not a pointer, since the project is closed and read again before the
    // automation is looked for.
    QUuid masterAutomation;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* head = qobject_cast<BusTrackHeadGraphicsWidget*>(editor->trackHeadsView()->column()->head(c.track));
        ASSERT_NE(head, nullptr);
        SinglePropertyControlGraphicsWidget* box = head->numberBox();
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->isVisible());
        // The bus holds the volume, while the automation is to sit on the track. The box therefore
        // has to edit the bus for the command to have to find its track.
        ASSERT_EQ(box->propertyAccessor()->object(), static_cast<QObject*>(c.track->bus()));
        const int steps = undoStack()->count();
        // The box's menu, opened where it sits in the heads view; Return runs "Add Automation".
        bool offered = false;
        // Arranged before the menu is asked for, as an open menu holds up the code that opened it.
        // The flag stays false when the entry is not offered, which the assertion further down
        // catches.
        ZevoTest::chooseFromNextPopup(QStringLiteral("Add Automation"), &offered);
        TrackHeadsGraphicsView* headsView = editor->trackHeadsView();
        QWidget* port = headsView->viewport();
        const QPoint at = headsView->mapFromScene(box->mapToScene(box->rect().center()));
        // Sent to the viewport, as a right click would be, with its position both in viewport and
        // in screen coordinates.
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, port->mapToGlobal(at));
        QApplication::sendEvent(port, &menuEvent);
        QCoreApplication::processEvents();
        ASSERT_TRUE(offered);
        ASSERT_EQ(c.track->automationTracks().size(), 1) << "made on the head's own track";
        AutomationTrack* made = c.track->automationTracks().first();
        // The object is the bus although the automation hangs on the track: one says what is
        // driven, the other where it is shown.
        EXPECT_EQ(made->objectBeingAutomated(), c.track->bus());
        EXPECT_EQ(made->nameOfPropertyBeingAutomated(), QStringLiteral("volume"));
        EXPECT_TRUE(c.track->uiAutomationTracksVisible());
        // Making the automation and showing the track's lanes have to be one step, so that one
        // undo takes both back.
        EXPECT_EQ(undoStack()->count(), steps + 1);
        EXPECT_EQ(undoStack()->undoText(), QStringLiteral("Add Automation"));
        AutomationTrackContainerGraphicsWidget* lanes = lanesOf(c.track);
        AutomationTrackHeadContainerGraphicsWidget* heads = headsOf(c.track);
        ASSERT_TRUE(lanes && heads);
        ASSERT_EQ(lanes->lanes().size(), 1);
        EXPECT_EQ(lanes->lanes().first()->object(), made);
        ASSERT_EQ(heads->headCount(), 1);
        EXPECT_EQ(heads->headAt(0)->track(), made);

        // Remembered before the undo, because the automation track may be a different object after
        // the redo. The id is what has to stay the same.
        const QUuid id = made->id();
        undoStack()->undo();
        EXPECT_TRUE(c.track->automationTracks().isEmpty());
        EXPECT_TRUE(lanes->lanes().isEmpty());
        EXPECT_EQ(heads->headCount(), 0);
        undoStack()->redo();
        ASSERT_EQ(c.track->automationTracks().size(), 1);
        EXPECT_EQ(c.track->automationTracks().first()->id(), id);
        if (c.track == event->masterTrack())
            masterAutomation = id;
    }

    // The saved project opens with the master's automation on its master track.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = QDir(folder.path()).filePath(QStringLiteral("Game.kavro"));
    ASSERT_TRUE(project->saveAs(path));
    const QUuid eventId = event->id();
    // The order matters: the editor and the view show the project's objects and the held list
    // refers to them, so they all go before the project itself. The event pointer is cleared, as
    // its object ends with the project.
    editor.reset();
    view.reset();
    event = nullptr;
    held.clear();
    project.reset();
    WorkspaceDataSet reopened(path, nullptr);
    ASSERT_NE(reopened.workspace(), nullptr);
    // The objects are gathered first and loaded afterwards in one go, so the lists of instances
    // are not walked while loading changes the objects in them.
    QList<ManagedObject*> unread;
    for (Entity* entity : reopened.model()->entities()) {
        for (ManagedObject* object : entity->instances(false)) {
            if (object->state() == ManagedObject::NotLoaded)
                unread << object;
        }
    }
    LoadObjectsOperation(unread).execute();
    Entity* events = reopened.model()->entity(QStringLiteral("Event"));
    ASSERT_NE(events, nullptr);
    // Found by the id saved earlier, since the reopened project has new objects throughout.
    auto* again = qobject_cast<Event*>(events->instanceTable().value(eventId));
    ASSERT_NE(again, nullptr);
    ASSERT_NE(again->masterTrack(), nullptr);
    ASSERT_EQ(again->masterTrack()->automationTracks().size(), 1);
    AutomationTrack* kept = again->masterTrack()->automationTracks().first();
    EXPECT_EQ(kept->id(), masterAutomation);
    // Compared with the reopened track's own bus, which shows that the reference was saved and
    // resolved again inside the new project.
    EXPECT_EQ(kept->objectBeingAutomated(), again->masterTrack()->bus());
    EXPECT_EQ(kept->nameOfPropertyBeingAutomated(), QStringLiteral("volume"));
}

TEST_F(AutomationLanesTest, ASelectedAutomationTrackIsOutlinedWhileItsLanesShow)
{
    AutomationTrack* track = automate(group(0));
    // The outline depends on the lanes being shown, so the flag is set explicitly here and taken
    // back in the second half.
    edit([&] { group(0)->setPropertyValue("uiAutomationTracksVisible", true); });
    openEditor();
    AutomationMultiCurveWidget* lane = laneOf(track);
    ASSERT_NE(lane, nullptr);
    selection()->setSelection({ track });
    QWidget* port = audioView()->viewport();
    const QColor outline = styleColor("ControlStrip.InactiveSelection");
    const QPoint top = portPoint(lane, QPointF(0, 1));
    QImage shot = port->grab().toImage();
    // One sample on the upper edge, a third of the way across. The comparison uses the colour's
    // name, which leaves the opacity out.
    EXPECT_EQ(shot.pixelColor(QPoint(port->width() / 3, top.y())).name(), outline.name());
    // The second sample lies near the right edge at y = 50, half way down the 100 px lane, so a
    // line along the top alone would not do.
    EXPECT_EQ(shot.pixelColor(QPoint(port->width() - 2, portPoint(lane, QPointF(0, 50)).y())).name(), outline.name());

    // With the track's automation lanes hidden nothing is outlined.
    edit([&] { group(0)->setPropertyValue("uiAutomationTracksVisible", false); });
    // Lets the layout and the repaint that follow the edit take place before the picture is taken.
    QApplication::processEvents();
    shot = port->grab().toImage();
    // Counts over the whole viewport, not at the two places sampled above, since the lane has gone
    // and a stray outline could be anywhere.
    int outlined = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x)
            outlined += shot.pixelColor(x, y) == outline;
    }
    EXPECT_EQ(outlined, 0);
}

TEST_F(AutomationLanesTest, TheLaneMenuOffersPointEntriesOnAPointAndCurveEntriesElsewhere)
{
    AutomationTrack* track = automate(group(0));
    AutomationCurve* curve = curveWith(track, { { 1.0, -40.0f }, { 2.0, -10.0f } });
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    AutomationMultiCurveWidget* lane = laneOf(track);
    QWidget* port = audioView()->viewport();
    // Opens the lane's menu at the point, reads its entries and runs the one named, if any.
    const auto menuAt = [&](const QPointF& local, const QString& choose) {
        QStringList texts;
        // Queued before the menu is requested: the open menu runs its own event loop inside
        // sendEvent(), and this callback runs in that loop. The references it captures stay valid
        // because the outer function has not returned.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            // Shot into the build folder, with the keys it shows.
            menu->grab().save(QDir(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER))
                                  .filePath(choose.isEmpty() ? QStringLiteral("automation_lane_menu.png")
                                                             : QStringLiteral("automation_point_menu.png")));
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions()) {
                texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
                if (action->text() == choose)
                    chosen = action;
            }
            // Either way the menu has to close here, by running the entry or by being dismissed,
            // or the event sent below would not return.
            if (chosen) {
                menu->setActiveAction(chosen);
                QTest::keyClick(menu, Qt::Key_Return);
            } else {
                menu->close();
            }
        });
        const QPoint at = portPoint(lane, local);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, port->mapToGlobal(at));
        QApplication::sendEvent(port, &event);
        // Without a menu the reader runs here, not inside a later one.
        QCoreApplication::processEvents();
        // One line that covers the entries, their order and the separators, with each separator
        // written as "-".
        return texts.join(',').toStdString();
    };
    AutomationPoint* first = pointAt(curve, 0);
    // Nothing to paste and no other events edited together: those entries stay out.
    EXPECT_EQ(menuAt(QPointF(150, 50), QString()), "Copy Curve,Delete Curve");
    // On a point its own entries come first, then a separator, then the curve's entries, which
    // match the list got away from the points.
    EXPECT_EQ(menuAt(gripPoint(lane, first), QStringLiteral("Remove Point")),
        "Edit...,Remove Point,-,Copy Curve,Delete Curve");
    EXPECT_EQ(curve->automationPoints().size(), 1) << "the menu's removal ran";
}

TEST_F(AutomationLanesTest, DraggingAPointMovesTheRuntimeCurvesPoint)
{
    AutomationTrack* track = automate(group(0));
    AutomationCurve* curve = curveWith(track, { { 1.0, -20.0f }, { 4.0, -20.0f } });
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    RuntimeAutomationCurve* twin = curve->runtimeObject();
    ASSERT_NE(twin, nullptr);
    AutomationPoint* point = pointAt(curve, 0);
    // The runtime curve keeps its points under the ids of the model's points, which is how they
    // are compared below.
    ASSERT_TRUE(twin->points().contains(point->id()));
    AutomationMultiCurveWidget* lane = laneOf(track);
    SoundSystem* sound = soundSystemForObject(event);
    ASSERT_TRUE(sound && sound->runtime());
    // What reaches the engine's curve through the runtime's handles, not the twin's own copy of the points.
    RuntimeEditRecorder engine(sound->runtime());
    // Writes the text expected for an inserted point. The time goes through the sound system's own
    // conversion to samples, and "%g" prints six significant digits, so -20.0f becomes "-20" and
    // differences beyond those digits do not count.
    const auto inserted = [&](double seconds, float value) {
        char text[32];
        std::snprintf(text, sizeof(text), "%g", double(value));
        return "insert curve point at sample " + std::to_string(sound->secondsToSamples(seconds)) + " " + text;
    };
    // Ends 50 px to the right, which is 0.5 s, so the point goes from 1.0 to 1.5 s and stays
    // before its neighbour at 4.0.
    drag(lane, gripPoint(lane, point), { QPoint(10, -5), QPoint(50, -20) }, Qt::AltModifier);
    EXPECT_NEAR(twin->points().value(point->id()).position, 1.5, 1e-9);
    EXPECT_FLOAT_EQ(twin->points().value(point->id()).value, point->value());
    EXPECT_GT(point->value(), -20.0f);
    std::vector<std::string> edits = engine.take();
    // At least a removal and an insertion are needed, so that the first and the last edit checked
    // below are not the same one.
    ASSERT_GE(edits.size(), 2u);
    EXPECT_EQ(edits.front(), "remove curve point 0") << "the first point leaves its place";
    EXPECT_EQ(edits.back(), inserted(1.5, point->value())) << "and comes back where it was dragged";
    undoStack()->undo();
    EXPECT_NEAR(twin->points().value(point->id()).position, 1.0, 1e-9);
    EXPECT_FLOAT_EQ(twin->points().value(point->id()).value, -20.0f);
    edits = engine.take();
    ASSERT_FALSE(edits.empty());
    // The last edit decides what the engine plays, whatever else the undo sends before it.
    EXPECT_EQ(edits.back(), inserted(1.0, -20.0f)) << "the undo puts the engine's point back";
}

// A marquee move repaints the track area little more than where its band's edges went, yet a
// point it takes in or leaves out is drawn as it now is: the lane draws its points, which have no
// items of their own to repaint.
TEST_F(AutomationLanesTest, APointTheMarqueeTakesInOrLeavesOutIsRepainted)
{
    AutomationTrack* track = automate(group(0));
    AutomationCurve* curve = curveWith(track, { { 1.0, -10.0f }, { 3.0, -20.0f } });
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    QCoreApplication::processEvents();
    AutomationMultiCurveWidget* lane = laneOf(track);
    ASSERT_NE(lane, nullptr);
    AutomationPoint* first = pointAt(curve, 0);
    const QPoint at = portPoint(lane, gripPoint(lane, first));
    // The press starts on the track's own row, since a press on the lane's curve would add or move
    // a point instead of opening a marquee.
    AudioTrackGraphicsWidget* row = audioView()->audioContainer()->trackWidget(group(0));
    ASSERT_NE(row, nullptr);
    QWidget* port = audioView()->viewport();

    PaintRecorder painted;
    // Pressed on the track's row right of the point, dragged down into the lane left of it, the
    // band's bottom edge through the point: the point's mark reaches out of the band.
    const QPoint press(at.x() + 40, portPoint(row, QPointF(0, row->size().height() / 2)).y());
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, press);
    ASSERT_TRUE(editor->marquee()->isActive());
    // Brings the band to 30 px right of the point, so it is open and painted but does not yet
    // reach the point.
    moveWithButton(port, QPoint(at.x() + 30, at.y() + 1));
    QCoreApplication::processEvents();
    EXPECT_FALSE(selection()->selection().contains(first));
    // Installed after the band has first been drawn, so those repaints are not recorded.
    port->installEventFilter(&painted);
    // The 7 by 7 px around the point's centre, reaching 3 px each way, which must be painted when
    // the point changes its look.
    const QRegion mark(QRect(at - QPoint(3, 3), QSize(7, 7)));
    // The first position is 10 px left of the point, so the band covers it, and the second goes
    // back to 30 px right of it, which leaves it out again.
    for (const QPoint& to : { QPoint(at.x() - 10, at.y() + 1), QPoint(at.x() + 30, at.y() + 1) }) {
        const bool over = to.x() < at.x();
        // Emptied for each move, as otherwise the paint of the first would hide a missing repaint
        // in the second.
        painted.region = QRegion();
        moveWithButton(port, to);
        QCoreApplication::processEvents();
        EXPECT_EQ(selection()->selection().contains(first), over);
        // What remains of the mark after the painted region is taken away must be nothing, so a
        // partial repaint fails as well.
        EXPECT_TRUE(mark.subtracted(painted.region).isEmpty()) << (over ? "taken in" : "left out");
    }
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, QPoint(at.x() + 30, at.y() + 1));
}

TEST_F(AutomationLanesTest, ATransitionTimelinesLaneRunsFromTheHostCurvesValueAtItsStartToThatAtItsEnd)
{
    AutomationTrack* track = automate(group(0));
    // The host curve rises from -20 at 0 s to 0 at 4 s, so its values at the two ends of the
    // transition differ.
    AutomationCurve* host = curveWith(track, { { 0.0, -20.0f }, { 4.0, 0.0f } });
    // Starts at 1.0 s and lasts 0.5 s, which gives the host positions 1.0 and 1.5 checked below.
    TransitionMarker* marker = transition(1.0, 0.5);
    TransitionTimeline* timeline = marker->transitionTimeline();
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    edit([&] { marker->setTransitionTimelineVisible(true); });
    // Opened all the way, so that the lane has its width.
    QTimeLine* opening = audioView()->transitionAnimation();
    // Jumps to the end of the opening animation instead of waiting for it to run.
    opening->setCurrentTime(opening->duration());
    // The axis has to be named, since the same track also has a lane on the main timeline.
    AutomationMultiCurveWidget* lane = laneOf(track, timeline);
    ASSERT_NE(lane, nullptr) << "the open transition timeline has the track's lane";
    AutomationCurveGraphicsWidget* curve = lane->mainCurveWidget();
    EXPECT_EQ(curve->automationCurve(), nullptr);
    EXPECT_EQ(curve->hostAutomationCurve(), host);
    EXPECT_EQ(timeline->hostTimeline(), event->timeline());
    EXPECT_DOUBLE_EQ(timeline->hostStartPosition(), 1.0);
    EXPECT_DOUBLE_EQ(timeline->hostEndPosition(), 1.5) << "no destination: it resumes after its length";
    const double startY = curve->valueToY(host->valueAt(1.0));
    const double endY = curve->valueToY(host->valueAt(1.5));
    // If both ends lay at the same height, a lane that swapped them or drew a flat line would pass
    // the two checks below.
    ASSERT_GT(std::abs(startY - endY), 0.5);
    const QPainterPath& path = curve->path();
    // The first element is where the drawn line starts and the current position is where it ends.
    EXPECT_NEAR(path.elementAt(0).y, startY, 1e-6);
    EXPECT_NEAR(path.currentPosition().y(), endY, 1e-6);

    // The host curve's edits reach the ends; the main timeline's lane keeps its own points.
    edit([&] { pointAt(host, 0)->setValue(-40.0f); });
    EXPECT_NEAR(curve->path().elementAt(0).y, curve->valueToY(host->valueAt(1.0)), 1e-6);
    // The open transition must not take the place of the main timeline's lane, which still shows
    // the host curve itself.
    EXPECT_EQ(laneOf(track, event->timeline())->mainCurveWidget()->automationCurve(), host);
}

TEST_F(AutomationLanesTest, APressOnTheRulerOfEventsEditedTogetherMovesEveryTimelinesCursor)
{
    Event* second = newEvent(QStringLiteral("Explosion 2"));
    // Left out of the selection below, so it shows that the press does not reach every event in
    // the project.
    Event* alone = newEvent(QStringLiteral("Not Edited"));
    auto* evaluator = new EventBulkEditEvaluator(view->bulkEditModel());
    ManagedObjectSelectionModel events;
    evaluator->setSelectionModel(&events);
    // The shown event is made the current one first and the selection is widened afterwards, so
    // the other event is edited along with this one.
    events.setCurrentAndSelection(event);
    events.setSelection({ event, second });
    view->bulkEditModel()->setEnabled(true);
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    auto* ruler = qobject_cast<ParameterRulerWidget*>(editor->parameterBar()->widget(0));
    ASSERT_NE(ruler, nullptr);
    ASSERT_EQ(ruler->parameter(), event->timeline());
    // The equivalents are found some time after bulk editing is enabled, so the press has to wait
    // for them or it would move one cursor only.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ruler->bulkEditWatcher()->equivalentObjects().isEmpty(); }, 5000))
        << "the other event's timeline is the equivalent of this one";
    const double before = alone->timeline()->cursorPosition();
    // A real press at 150 px: 1.5 s at a hundredth of a second per pixel.
    QTest::mouseClick(ruler, Qt::LeftButton, Qt::NoModifier, QPoint(150, ruler->height() / 2));
    // Taken from the ruler's own mapping, so the cursors can be compared exactly and not against a
    // rounded 1.5.
    const double value = ruler->valueAt(150);
    EXPECT_GT(value, 0.0);
    EXPECT_DOUBLE_EQ(event->timeline()->cursorPosition(), value);
    EXPECT_DOUBLE_EQ(second->timeline()->cursorPosition(), value) << "the equivalent timeline's cursor follows";
    EXPECT_DOUBLE_EQ(alone->timeline()->cursorPosition(), before) << "an event not edited together keeps its cursor";
    // Switched off while the local selection model that the evaluator uses still exists.
    view->bulkEditModel()->setEnabled(false);
}

TEST_F(AutomationLanesTest, EventsEditedTogetherShowTheirCurvesPaleBesideTheLanesOwn)
{
    Event* second = newEvent(QStringLiteral("Explosion 2"));
    Event* third = newEvent(QStringLiteral("Explosion 3"));
    ASSERT_FALSE(second->groupTracks().isEmpty());
    ASSERT_FALSE(third->groupTracks().isEmpty());
    AutomationTrack* own = automate(group(0));
    AutomationTrack* other = automate(second->groupTracks().first());
    AutomationTrack* another = automate(third->groupTracks().first());
    // The curves lie at different values, so that the lines do not cover each other where their
    // colours are sampled.
    curveWith(own, { { 0.5, -10.0f }, { 2.0, 0.0f } });
    // The other event's timeline is passed because the default axis belongs to the fixture's
    // event.
    curveWith(other, { { 0.5, -30.0f }, { 2.0, -20.0f } }, second->timeline());
    curveWith(another, { { 1.0, -5.0f } }, third->timeline());
    auto* evaluator = new EventBulkEditEvaluator(view->bulkEditModel());
    ManagedObjectSelectionModel events;
    evaluator->setSelectionModel(&events);
    events.setCurrentAndSelection(event);
    events.setSelection({ event, second, third });
    view->bulkEditModel()->setEnabled(true);
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    AutomationMultiCurveWidget* lane = laneOf(own);
    ASSERT_NE(lane, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lane->analogousCurveWidgets().size() == 2; }, 5000))
        << "one pale curve per other event";
    for (AutomationCurveGraphicsWidget* analogous : lane->analogousCurveWidgets()) {
        EXPECT_NE(analogous->automationCurve(), nullptr);
        EXPECT_EQ(analogous->size(), lane->size());
        // The pale curves stay tied to their own events' timelines and are merely drawn in this
        // lane.
        EXPECT_NE(analogous->parameter(), event->timeline());
    }
    EXPECT_EQ(lane->curveWidgets().last(), lane->mainCurveWidget());

    // The own curve in (229, 224, 206) at 3 px, the others pale white.
    const QImage shot = audioView()->viewport()->grab().toImage();
    // Gives the colour seen where a curve passes at a time in seconds. The lane's coordinates can
    // be used for any of them, as the curve widgets were just checked to have the lane's size.
    const auto portColour = [&](AutomationCurveGraphicsWidget* curve, double position) {
        const double x = curve->xOf(position);
        const QPointF onPath = curve->pointOnCurveAt(QPointF(x, 0));
        return shot.pixelColor(viewportPoint(lane, onPath));
    };
    // At 1.2 s, x = 120, the sample is at least 20 px from any point on the three curves, so it
    // meets the line and not a point's mark.
    const QColor main = portColour(lane->mainCurveWidget(), 1.2);
    // The margin of 30 allows for the smoothed edges of the line, which mix with the background.
    EXPECT_NEAR(main.red(), 229, 30);
    EXPECT_NEAR(main.green(), 224, 30);
    EXPECT_NEAR(main.blue(), 206, 30);
    for (AutomationCurveGraphicsWidget* analogous : lane->analogousCurveWidgets()) {
        const QColor pale = portColour(analogous, 1.2);
        const QColor background = lane->backgroundColor();
        // Bounded from both sides: clearly lighter than the background, so the curve is there, and
        // darker than white, so it is drawn with some transparency.
        EXPECT_GT(qGray(pale.rgb()), qGray(background.rgb()) + 20) << "lighter than the lane";
        EXPECT_LT(qGray(pale.rgb()), 229) << "but not opaque white";
    }

    // Bulk editing off: only the own curve.
    view->bulkEditModel()->setEnabled(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return lane->analogousCurveWidgets().isEmpty(); }, 5000));
    events.setSelection({ event });
}

} // namespace

#include "AutomationLanesTest.moc"
