/*
 * Tests how a mouse drag becomes relative movement and how such movement becomes a value. The
 * fixture's press, move and release go through the scene to a small widget, which passes them to
 * its tracker and records the deltas, while the tests also watch the real cursor's position and
 * visibility. The stepper tests need no scene: they feed pixel counts in directly, and each step
 * builds on the position the previous one left.
 */
#include "ControlsTestSupport.h"

#include "Application.h"
#include "Controls/CurveDragStepper.h"
#include "Controls/MouseDragTracker.h"
#include "LinearCurveStrategy.h"

#include <QCursor>
#include <QGraphicsSceneMouseEvent>

namespace {

// A widget that reports every delta its tracker gives.
class DragTarget : public QGraphicsWidget
{
public:
    DragTarget()
        : tracker(this)
    {
        resize(40, 40);
    }

    MouseDragTracker tracker;
    QList<QPointF> deltas;
    int started = 0;
    int ended = 0;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override
    {
        // The tracker decides whether a press starts a drag. A refused press is ignored, so the
        // widget doesn't become the scene's mouse grabber for it.
        if (tracker.press(event))
            ++started;
        else
            event->ignore();
    }
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override
    {
        const QPointF d = tracker.move(event);
        // Moves without any movement are dropped, so the size of the list counts real deltas only.
        if (!d.isNull())
            deltas.append(d);
    }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override
    {
        if (tracker.release(event))
            ++ended;
    }
};

} // namespace

class MouseDragTrackerTest : public ControlsTest
{
protected:
    void SetUp() override
    {
        // The base fixture has to run first, because it provides the scene the target is added to.
        ControlsTest::SetUp();
        target = new DragTarget;
        target->setPos(100, 100);
        // The scene takes ownership of the target. It covers (100, 100) to (140, 140), so every
        // press point used below hits it.
        scene->addItem(target);
    }

    DragTarget* target = nullptr;
};

TEST_F(MouseDragTrackerTest, CursorIsHiddenAndHeldAtThePressPoint)
{
    const QPointF at(120, 120);
    press(at);
    EXPECT_EQ(target->started, 1);
    EXPECT_TRUE(Application::isCursorHidden());
    move(at + QPointF(7, -10));
    move(at + QPointF(-3, -10));
    // Each move is measured from the held point, upward positive.
    ASSERT_EQ(target->deltas.size(), 2);
    EXPECT_EQ(target->deltas.at(0), QPointF(7, 10));
    // Measured from the previous move this would be (-10, 0); -3 and 10 show that the held point
    // is the reference.
    EXPECT_EQ(target->deltas.at(1), QPointF(-3, 10));
    EXPECT_EQ(QCursor::pos(), globalPoint(at));
    release(at + QPointF(-3, -10));
    EXPECT_EQ(target->ended, 1);
    EXPECT_FALSE(Application::isCursorHidden());
    // The cursor reappears on the pressed spot of the control.
    EXPECT_EQ(QCursor::pos(), globalPoint(at));
}

TEST_F(MouseDragTrackerTest, VerticalMaskLeavesTheCursorFreeSideways)
{
    target->tracker.setAxisMask(2);
    const QPointF at(110, 130);
    press(at);
    move(at + QPointF(15, -6));
    // The horizontal position follows the mouse by 15, while the vertical one is put back to the
    // press point.
    EXPECT_EQ(QCursor::pos(), globalPoint(QPointF(at.x() + 15, at.y())));
    release(at);
}

TEST_F(MouseDragTrackerTest, AbsoluteModeKeepsTheCursorVisibleAndFree)
{
    ASSERT_NE(EditorSettings::instance(), nullptr);
    EditorSettings::instance()->setAbsoluteMouseModeEnabled(true);
    const QPointF at(120, 120);
    press(at);
    EXPECT_FALSE(Application::isCursorHidden());
    move(at - QPointF(0, 5));
    move(at - QPointF(0, 12));
    ASSERT_EQ(target->deltas.size(), 2);
    EXPECT_EQ(target->deltas.at(0), QPointF(0, 5));
    // Here each move is measured from the previous one: 12 - 5 = 7. Measured from the press point
    // it would be 12.
    EXPECT_EQ(target->deltas.at(1), QPointF(0, 7));
    release(at - QPointF(0, 12));
    EXPECT_EQ(QCursor::pos(), globalPoint(at));
}

TEST_F(MouseDragTrackerTest, OnlyTheLeftButtonDragsAndOnlyOnce)
{
    press(QPointF(120, 120), {}, Qt::RightButton);
    release(QPointF(120, 120), {}, Qt::RightButton);
    EXPECT_EQ(target->started, 0);
    EXPECT_FALSE(target->tracker.isDragging());
}

TEST_F(MouseDragTrackerTest, AMoveWithoutTheButtonEndsTheDrag)
{
    const QPointF at(120, 120);
    press(at);
    // The button went up outside the window: the next move comes without it.
    auto* event = new QGraphicsSceneMouseEvent(QEvent::GraphicsSceneMouseMove);
    // The event is built by hand and given to the tracker directly, so that it can carry no
    // button. Its position is 20 pixels up, yet the delta must be null.
    event->setButtons(Qt::NoButton);
    event->setScreenPos(globalPoint(at) + QPoint(0, -20));
    EXPECT_EQ(target->tracker.move(event), QPointF());
    delete event;
    EXPECT_FALSE(target->tracker.isDragging());
    EXPECT_FALSE(Application::isCursorHidden());
    release(at);
}

TEST_F(MouseDragTrackerTest, DestroyingTheOwnerMidDragShowsTheCursor)
{
    press(QPointF(120, 120));
    ASSERT_TRUE(Application::isCursorHidden());
    // The tracker is a member of the target and goes with it, so its destruction is the last
    // chance to show the cursor again. Deleting an item also takes it out of its scene.
    delete target;
    target = nullptr;
    EXPECT_FALSE(Application::isCursorHidden());
    // Ends the press for the scene, which no longer has a target to deliver it to.
    release(QPointF(120, 120));
}

TEST(CurveDragStepperTest, WithoutACurveStepsStayWithinZeroAndOne)
{
    CurveDragStepper stepper;
    stepper.setValue(0.7f);
    // Without a curve the value set before has no effect on the position, so stepping starts from
    // 0.
    EXPECT_EQ(stepper.coarsePosition(), 0);
    // 50 coarse steps of 1/200 are 0.25. A coarse step equals five fine ones, hence the fine
    // position of 250.
    EXPECT_FLOAT_EQ(stepper.step(50, false), 0.25f);
    EXPECT_EQ(stepper.finePosition(), 250);
    EXPECT_FLOAT_EQ(stepper.step(1, true), 0.251f);
    EXPECT_FLOAT_EQ(stepper.step(-5000, true), 0.0f);
    // Works only if the position stopped at 0 before: unclamped it would be 251 - 5000 = -4749,
    // and 900 coarse steps, 4500 fine ones, would not bring it back above 0.
    EXPECT_FLOAT_EQ(stepper.step(900, false), 1.0f);
}

TEST(CurveDragStepperTest, OnACurveOnePixelIsOneTwoHundredthOrOneThousandth)
{
    CurveDragStepper stepper(std::make_shared<LinearCurveStrategy>(-80.0f, 10.0f));
    stepper.setValue(-80.0f);
    EXPECT_NEAR(stepper.step(1, false), -80.0f + 90.0f / 200.0f, 1e-4);
    // The coarse step before counts as five fine ones, so one more makes 6 of 1000: -80 + 0.54 =
    // -79.46.
    EXPECT_NEAR(stepper.step(1, true), -80.0f + 90.0f * 6.0f / 1000.0f, 1e-4);
    // Six fine steps are 1.2 coarse ones, reported as 1.
    EXPECT_EQ(stepper.coarsePosition(), 1);
}
