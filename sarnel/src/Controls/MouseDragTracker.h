#pragma once

#include <QPointF>
#include <QPointer>

class QGraphicsSceneMouseEvent;
class QGraphicsView;
class QGraphicsWidget;
class QMouseEvent;
class QObject;
class QWidget;

// The relative drag of value controls: while the left button is held the cursor is hidden and
// held at the press point, each move gives its pixel delta (upward positive), and on release
// the cursor reappears on the spot that was pressed. In the editor's absolute mouse mode the
// cursor is neither hidden nor held; the deltas are the same. Embedded in its owner.
class MouseDragTracker
{
public:
    explicit MouseDragTracker(QWidget* target);
    explicit MouseDragTracker(QGraphicsWidget* target);
    ~MouseDragTracker();

    MouseDragTracker(const MouseDragTracker&) = delete;
    MouseDragTracker& operator=(const MouseDragTracker&) = delete;

    // True when a left press started a drag; the event is then accepted.
    bool press(QGraphicsSceneMouseEvent* event);
    bool press(QMouseEvent* event);
    QPointF move(QGraphicsSceneMouseEvent* event);
    QPointF move(QMouseEvent* event);
    // True when a left release ended the running drag.
    bool release(QGraphicsSceneMouseEvent* event);
    bool release(QMouseEvent* event);

    bool isDragging() const { return mDragging; }
    // Bit 0 holds the cursor's x at the press point, bit 1 its y.
    int axisMask() const { return mAxisMask; }
    void setAxisMask(int mask) { mAxisMask = mask; }

    // Whether the editor setting keeps the cursor visible and free during drags.
    static bool isAbsoluteMouseMode();

private:
    void begin(const QPointF& position, const QPointF& screenPosition, QGraphicsView* view);
    QPointF moveTo(const QPointF& screenPosition, bool leftHeld);
    void end();
    void holdCursor();
    QObject* targetObject() const;

    QWidget* mWidget = nullptr;
    QGraphicsWidget* mGraphicsWidget = nullptr;
    QPointer<QGraphicsView> mView;
    QPointF mPressPosition;
    QPointF mPressScreenPosition;
    QPointF mLastScreenPosition;
    int mAxisMask = 3;
    bool mDragging = false;
    bool mHoldPending = false;
    bool mCursorHidden = false;
};
