#pragma once

#include <QList>
#include <QPainterPath>
#include <QRectF>

class QGraphicsItem;
class QGraphicsObject;
class QGraphicsView;
class QPainter;
class QWidget;

// What control-surface mapping asks of a control it can bind to: where it is, the shape to
// outline, how to paint the outline, and the item itself.
//
// The binding overlay covers a whole top-level window; the geometry below maps the control
// into that window's coordinates through the view of the control's scene shown there.
class ControlSurfaceBindableRenderer
{
public:
    virtual ~ControlSurfaceBindableRenderer() = default;

    virtual QRectF controlRect() const = 0;
    virtual QPainterPath highlightShape() const = 0;
    virtual void paintHighlight(QPainter& painter) = 0;
    virtual QGraphicsItem* controlItem() = 0;

    // The control as a graphics object; null when it is none.
    QGraphicsObject* graphicsObject();
    // Items whose areas bound where the control is visible (not owned).
    void addClipItem(QGraphicsItem* item);
    const QList<QGraphicsItem*>& clipItems() const { return mClipItems; }

    // The first visible view of the control's scene in the widget's window, or null.
    QGraphicsView* viewInWindowOf(const QWidget* widget);
    // An item point in the coordinates of the view's window.
    static QPointF mapToWindow(const QPointF& point, const QGraphicsItem* item, const QGraphicsView* view);
    // Empty while the control is hidden or not shown in the widget's window.
    QRectF overlayRect(const QWidget* widget);
    QPainterPath overlayShape(const QWidget* widget);
    // Paints the outline in window coordinates, clipped to the view and the clip items.
    void paintInOverlay(QPainter* painter, const QWidget* widget);

private:
    bool isShown();

    QList<QGraphicsItem*> mClipItems;
};
