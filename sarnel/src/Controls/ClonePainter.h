#pragma once

#include <QPointer>

class QGraphicsItem;
class QGraphicsObject;
class QPainter;
class QPointF;
class QStyleOptionGraphicsItem;

// Paints a live copy of another graphics item, with its visible children, inside a target item,
// clipped to the target's shape, straight from the source items' own paint code. Only positions
// are applied: the children's transformations, opacity, z-order and clipping flags are not.
class ClonePainter
{
public:
    explicit ClonePainter(QGraphicsObject* source);

    QGraphicsObject* source() const { return mSource; }
    // Called from the target's paint; nothing once the source is gone.
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QGraphicsItem* target) const;
    // Paints the item at the position and, below it, its visible children.
    void paintItemTree(QPainter* painter, const QStyleOptionGraphicsItem* option, QGraphicsItem* item,
        const QPointF& position) const;

private:
    QPointer<QGraphicsObject> mSource;
};
