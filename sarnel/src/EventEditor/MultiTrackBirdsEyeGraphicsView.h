#pragma once

#include "Editor/BirdsEyeGraphicsView.h"

#include <QPointer>

class BirdsEyeZoomDelegate;
class QScrollBar;

// The overview of the tracks page: the track view's scene in miniature with a frame for its
// visible part. Dragging the frame scrolls the track view, dragging its left or right edge zooms
// the time axis while the other edge stays, a press outside the frame jumps there, the wheel
// scrolls or zooms the track view, and the menu fits it to its contents.
class MultiTrackBirdsEyeGraphicsView : public BirdsEyeGraphicsView
{
    Q_OBJECT
public:
    explicit MultiTrackBirdsEyeGraphicsView(QWidget* parent = nullptr);

    QGraphicsView* sourceView() const { return mView; }
    void setView(QGraphicsView* view);
    // The followed view as a zoom delegate; null once that view is gone.
    BirdsEyeZoomDelegate* zoomDelegate() const;
    QRectF visibleArea() const override;
    // The visible area widened about its centre to 8 px, and the two edge handles.
    QRectF frameRect() const;
    QRectF leftHandle() const;
    QRectF rightHandle() const;

public slots:
    void zoomToFit();
    void clearHorizontalScrollBar();
    void clearVerticalScrollBar();

protected:
    bool isOverlayItem(QGraphicsObject* object) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void centreOn(const QPoint& position);
    double axisPositionAt(double viewX) const;
    void resizeEdge(int mouseX);

    QPointer<QGraphicsView> mView;
    QPointer<QScrollBar> mHorizontal;
    QPointer<QScrollBar> mVertical;
    bool mDragging = false;
    bool mResizingLeft = false;
    bool mResizingRight = false;
    QPoint mGrabOffset;
    double mAnchorPosition = 0.0;
};
