#pragma once

#include "Controls/MouseDragTracker.h"
#include "Controls/SinglePropertyControlGraphicsWidget.h"

#include <QPixmap>
#include <QPointer>

class FaderBase;

// A draggable part of a fader, bound to one property: turns drags along the track into steps.
class DragableFaderHandle : public SinglePropertyControlGraphicsWidget
{
    Q_OBJECT
public:
    explicit DragableFaderHandle(QGraphicsItem* parent = nullptr);

    FaderBase* fader() const;
    // Places the handle at its value on the fader.
    virtual void reposition() {}
    // Takes the step positions of the value at a press.
    virtual void takeSteps() {}
    // Moves by whole steps of the track: fine steps (five per pixel) when `fine`.
    virtual void moveBySteps(int steps, bool fine) { Q_UNUSED(steps); Q_UNUSED(fine); }
    // Moves to the value at the handle's position plus a pixel offset.
    virtual void moveByOffset(const QPointF& offset) { Q_UNUSED(offset); }

signals:
    void doubleClicked();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    // With the keyboard, Up and Right raise the value by a step of the track, Down and Left lower
    // it (Ctrl: a fine step), each press one undo step.
    void keyPressEvent(QKeyEvent* event) override;

    MouseDragTracker mDragTracker;
};

// A handle drawn as a picture, whose hot spot sits on the track at the handle's value.
class SimpleHandle : public DragableFaderHandle
{
    Q_OBJECT
public:
    explicit SimpleHandle(QGraphicsItem* parent = nullptr);

    virtual QPixmap picture() const = 0;
    QPointF hotSpot() const { return mHotSpot; }
    // By default the centre of the picture.
    void setHotSpot(const QPointF& hotSpot);
    QVariant shownValue() const { return mValue; }
    bool isIntegerValued() const { return mIntegerValued; }
    int coarseStep() const { return mCoarseStep; }
    int fineStep() const { return mFineStep; }
    bool isInScope() const { return mInScope; }

    void setPropertyAccessor(PropertyAccessor* accessor) override;
    void reposition() override;
    void takeSteps() override;
    void moveBySteps(int steps, bool fine) override;
    void moveByOffset(const QPointF& offset) override;

    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

public slots:
    void updateControlValue(const QVariant& value) override;

protected:
    void updateControlForScopeChanged(bool scopedIn) override;
    void updateControlForAnalogousValuesChanged() override;
    // Resizes to the picture; called by subclasses when their picture changes.
    void pictureChanged();
    virtual QPainterPath outline() const;

private:
    QVariant mValue;
    bool mIntegerValued = false;
    int mCoarseStep = 0;
    int mFineStep = 0;
    QPointF mHotSpot;
    bool mHotSpotSet = false;
    bool mInScope = true;
    bool mHasAnalogousValues = false;
};

// A handle of one of the mixer's kinds: an arrow in the kind's colour, with a ghost that shows
// where the mouse is while the property does not follow it.
class KindHandle : public SimpleHandle
{
    Q_OBJECT
public:
    explicit KindHandle(int kind, QGraphicsItem* parent = nullptr);
    ~KindHandle() override;

    QPixmap picture() const override { return mPicture; }
    QGraphicsItem* ghost() const;
    void moveBySteps(int steps, bool fine) override;
    void takeSteps() override;

    // The 36 by 25 picture of a kind, cached for the five latest kinds.
    static QPixmap kindPicture(int kind);

protected:
    QPainterPath outline() const override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Ghost;

    QPixmap mPicture;
    Ghost* mGhost;
    int mGhostCoarseStep = 0;
    int mGhostFineStep = 0;
};

// The grab area between two handles: dragging it moves both, keeping the range's width.
class FillBetween : public DragableFaderHandle
{
    Q_OBJECT
public:
    FillBetween(SimpleHandle* first, SimpleHandle* second, QGraphicsItem* parent = nullptr);

    SimpleHandle* firstHandle() const { return mFirst; }
    SimpleHandle* secondHandle() const { return mSecond; }
    void reposition() override;
    void takeSteps() override;
    void moveBySteps(int steps, bool fine) override;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

public slots:
    void updateControlValue(const QVariant& value) override { Q_UNUSED(value); }

private:
    QPointer<SimpleHandle> mFirst;
    QPointer<SimpleHandle> mSecond;
};
