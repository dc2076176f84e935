#pragma once

#include "Controls/ControlContext.h"

#include <QGraphicsWidget>

class ManagedObject;
class Module;
class ManagedObjectSelectionModel;
class Parameter;
class Ruler;
class TrackGraphicsWidget;

// The base of every draggable item of the track area: click selection, the hover cursor hook and
// the mouse gesture that moves the selection or resizes one item by its start, end or fades,
// snapped to other items and the ruler grid and clamped to the axis. Every move of a gesture is
// one macro; the macros of one mouse press merge into one undo step named by the first.
class MultiTrackItem : public QGraphicsWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    enum DragType
    {
        NoDrag = 0,
        MoveDrag = 1,
        StartDrag = 2,
        EndDrag = 3,
        FadeInDrag = 4,
        FadeOutDrag = 5,
    };
    Q_ENUM(DragType)

    struct SnapResult
    {
        bool found = false;
        double movedPosition = 0.0;
        double target = 0.0;
        double offset = 0.0;
        bool toItem = false;
    };

    explicit MultiTrackItem(QGraphicsItem* parent = nullptr);
    ~MultiTrackItem() override;

    virtual ManagedObject* object() const = 0;
    virtual ManagedObject* selectionObject() const { return object(); }
    virtual QList<ManagedObject*> objects(const QRectF& rect) const;
    virtual Parameter* parameter() const = 0;
    virtual bool isSelectable() const { return true; }
    virtual int hitTest(const QPointF& itemPos) const;
    virtual void updateHoverCursor(int dragType) { Q_UNUSED(dragType); }
    virtual bool acceptsDrag(int dragType) const;
    virtual bool isLocked() const { return false; }
    virtual double start() const;
    virtual double end() const;
    virtual double fadeInPosition() const;
    virtual double fadeOutPosition() const;
    virtual double minimumLength() const { return 0.0; }
    virtual TrackGraphicsWidget* trackWidget() const { return nullptr; }
    virtual void moveSelectionBy(double delta);

    Ruler* ruler() const;
    ManagedObjectSelectionModel* selectionModel() const { return editorSelectionModel(); }
    bool isSelected() const;
    void selectOnly();
    void addToSelection();
    void toggleSelection();
    void removeNonItemsFromSelection();
    void deselectOtherParameters();
    QPair<double, double> selectionExtent() const;
    double dragThreshold() const;
    void bringToFront();
    void sendToBack();
    void stopAutoScroll();

    int pressDragType() const { return mPressDragType; }
    int dragType() const { return mDragType; }
    // The axis position of a point in the parent's coordinates.
    double positionAt(const QPointF& parentPos) const;

    // The positions a move, edge or fade drag may snap to.
    QList<double> snapPositions() const;
    // The loop boundaries of a time-locked single sound, two drag distances apart at least.
    void addLoopSnapPositions(QList<double>& positions, Module* module) const;

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

    // Follows the model's selection: the item repaints when it is taken into or out of it.
    void updateEditorSelectionModel(ManagedObjectSelectionModel* model) override;
    // A double click starts no drag.
    void resetPressDragType() { mPressDragType = NoDrag; }
    double constrainDelta(double low, double high, double target, double lowerBound, double upperBound);
    SnapResult computeSnap(double delta, double reference) const;

private:
    void followSelection();
    void trySnap(double x, const QList<double>& positions, bool items, bool ruler, SnapResult& result) const;
    void moveSelection(double delta);
    void moveStart(double delta);
    void moveEnd(double delta);
    void moveFadeIn(double delta);
    void moveFadeOut(double delta);
    void keepFadesWithinLength(ManagedObject* module);
    void clearSnapped();

    // Whether the item was selected when it last followed the selection.
    bool mShownSelected = false;
    int mPressDragType = NoDrag;
    int mDragType = NoDrag;
    double mPressPosition = 0.0;
    double mCurrentPosition = 0.0;
    double mLastPosition = 0.0;
    double mGrabOffset = 0.0;
    bool mToggleOnRelease = false;
    bool mSnappingEnabled = true;
    bool mDragStarted = false;
    double mFadeInLengthAtPress = 0.0;
    double mFadeOutLengthAtPress = 0.0;
};
