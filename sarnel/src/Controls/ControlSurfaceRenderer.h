#pragma once

#include <QPainterPath>
#include <QRectF>

class QGraphicsItem;
class QPainter;

// What control-surface mapping asks of a control it can bind to: where it is, the shape to
// outline, how to paint the outline, and the item itself.
class ControlSurfaceBindableRenderer
{
public:
    virtual ~ControlSurfaceBindableRenderer() = default;

    virtual QRectF controlRect() const = 0;
    virtual QPainterPath highlightShape() const = 0;
    virtual void paintHighlight(QPainter& painter) = 0;
    virtual QGraphicsItem* controlItem() = 0;
};
