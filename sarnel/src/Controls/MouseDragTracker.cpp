/*
 * Turns a left-button drag on a widget or a graphics widget into pixel deltas that do not end at
 * the screen's edge. A press stores the start point and takes the mouse, each move is measured
 * from mLastScreenPosition, and in relative mode a queued holdCursor() then puts the cursor back.
 * That jump and the deltas share mLastScreenPosition, so the two must be kept in step. A release,
 * or a move without the button, goes through end(), which gives back the mouse and the cursor.
 */
#include "Controls/MouseDragTracker.h"

#include "Application.h"
#include "EditorSettings.h"

#include <QCursor>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QGraphicsWidget>
#include <QMouseEvent>
#include <QTimer>

MouseDragTracker::MouseDragTracker(QWidget* target)
    : mWidget(target)
{
}

MouseDragTracker::MouseDragTracker(QGraphicsWidget* target)
    : mGraphicsWidget(target)
{
}

// Destroyed in mid-drag, it gives back the mouse grab and the cursor, but unlike end() leaves the
// cursor where it is.
MouseDragTracker::~MouseDragTracker()
{
    if (!mDragging)
        return;
    if (mWidget)
        mWidget->releaseMouse();
    else if (mGraphicsWidget && mGraphicsWidget->scene() && mGraphicsWidget->scene()->mouseGrabberItem() == mGraphicsWidget)
        mGraphicsWidget->ungrabMouse();
    if (mCursorHidden)
        Application::setCursorHidden(false);
}

bool MouseDragTracker::isAbsoluteMouseMode()
{
    EditorSettings* settings = EditorSettings::instance();
    // Without settings the drag is relative.
    return settings && settings->absoluteMouseModeEnabled();
}

QObject* MouseDragTracker::targetObject() const
{
    return mWidget ? static_cast<QObject*>(mWidget) : static_cast<QObject*>(mGraphicsWidget);
}

bool MouseDragTracker::press(QGraphicsSceneMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || mDragging)
        return false;
    // The event's widget is the viewport, whose parent is the view; end() needs the view to find
    // the widget on the screen.
    QGraphicsView* view = event->widget() ? qobject_cast<QGraphicsView*>(event->widget()->parentWidget()) : nullptr;
    begin(event->pos(), event->screenPos(), view);
    QGraphicsScene* scene = mGraphicsWidget ? mGraphicsWidget->scene() : nullptr;
    if (scene && scene->mouseGrabberItem() != mGraphicsWidget)
        mGraphicsWidget->grabMouse();
    event->accept();
    return true;
}

bool MouseDragTracker::press(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || mDragging)
        return false;
    begin(event->localPos(), event->screenPos(), nullptr);
    if (mWidget)
        mWidget->grabMouse();
    event->accept();
    return true;
}

void MouseDragTracker::begin(const QPointF& position, const QPointF& screenPosition, QGraphicsView* view)
{
    mDragging = true;
    mPressPosition = position;
    mPressScreenPosition = screenPosition;
    mLastScreenPosition = screenPosition;
    mHoldPending = false;
    mView = view;
    // The mode at the press is remembered, so changing the setting during a drag cannot leave the
    // cursor hidden.
    mCursorHidden = !isAbsoluteMouseMode();
    if (mCursorHidden)
        Application::setCursorHidden(true);
}

QPointF MouseDragTracker::move(QGraphicsSceneMouseEvent* event)
{
    return moveTo(event->screenPos(), event->buttons() & Qt::LeftButton);
}

QPointF MouseDragTracker::move(QMouseEvent* event)
{
    return moveTo(event->screenPos(), event->buttons() & Qt::LeftButton);
}

QPointF MouseDragTracker::moveTo(const QPointF& screenPosition, bool leftHeld)
{
    if (!mDragging)
        return QPointF();
    if (!leftHeld) {
        // The button went up outside the window.
        end();
        return QPointF();
    }
    if (!mHoldPending && !isAbsoluteMouseMode()) {
        // One hold is queued at a time; moves that arrive before it runs still give their own
        // deltas.
        mHoldPending = true;
        // With the target as context, the queued call is dropped if the target is destroyed.
        QTimer::singleShot(0, targetObject(), [this] { holdCursor(); });
    }
    const QPointF d = screenPosition - mLastScreenPosition;
    mLastScreenPosition = screenPosition;
    // Screen y grows downward, hence the sign: from (100, 100) to (103, 96) gives (3, 4).
    return QPointF(d.x(), -d.y());
}

void MouseDragTracker::holdCursor()
{
    mHoldPending = false;
    // The drag may have ended while the call was queued; moving the cursor now would undo its
    // placement by end().
    if (!mDragging)
        return;
    QPointF position = QCursor::pos();
    if (mAxisMask & 1)
        position.setX(mPressScreenPosition.x());
    if (mAxisMask & 2)
        position.setY(mPressScreenPosition.y());
    // Set before the jump, so that the move event it causes gives no delta. Held at x 100 and
    // dragged to 103, the jump back would otherwise count as -3.
    mLastScreenPosition = position;
    QCursor::setPos(position.toPoint());
}

bool MouseDragTracker::release(QGraphicsSceneMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !mDragging)
        return false;
    end();
    return true;
}

bool MouseDragTracker::release(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !mDragging)
        return false;
    end();
    return true;
}

void MouseDragTracker::end()
{
    QPoint origin;
    if (mWidget) {
        mWidget->releaseMouse();
        origin = mWidget->mapToGlobal(QPoint(0, 0));
    } else if (mGraphicsWidget) {
        QGraphicsScene* scene = mGraphicsWidget->scene();
        if (scene && scene->mouseGrabberItem() == mGraphicsWidget)
            mGraphicsWidget->ungrabMouse();
        if (mView)
            origin = mView->viewport()->mapToGlobal(mView->mapFromScene(mGraphicsWidget->scenePos()));
    }
    // The press point is relative to the target, so the cursor follows a target that moved during
    // the drag: pressed at (5, 7), with its corner now at (200, 100), it goes to (205, 107). This
    // precedes showing the cursor, so that it does not appear elsewhere first.
    QCursor::setPos(origin + mPressPosition.toPoint());
    if (mCursorHidden)
        Application::setCursorHidden(false);
    mCursorHidden = false;
    mDragging = false;
}
