/*
 * paint() sets up the clip and the starting offset, then paintItemTree() recurses through the
 * children, each call working in its own item's coordinates.
 */
#include "ClonePainter.h"

#include <QGraphicsObject>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

ClonePainter::ClonePainter(QGraphicsObject* source)
    : mSource(source)
{
}

void ClonePainter::paint(
    QPainter* painter, const QStyleOptionGraphicsItem* option, QGraphicsItem* target) const
{
    if (!mSource || !target)
        return;
    painter->save();
    if (!painter->hasClipping())
        painter->setClipPath(target->shape());
    else
        painter->setClipPath(target->shape(), Qt::IntersectClip);
    // The source's origin in target coordinates puts the copy where the source itself stands, so
    // only its overlap with the target's shape shows.
    paintItemTree(painter, option, mSource, target->mapFromItem(mSource, QPointF(0, 0)));
    painter->restore();
}

void ClonePainter::paintItemTree(QPainter* painter, const QStyleOptionGraphicsItem* option,
    QGraphicsItem* item, const QPointF& position) const
{
    if (!mSource || !item || !item->isVisible())
        return;
    painter->save();
    painter->translate(position);
    // The inner save keeps pen, brush or transform changes made by the item from reaching its
    // children.
    painter->save();
    QStyleOptionGraphicsItem exposed;
    exposed.exposedRect = painter->clipBoundingRect() & item->boundingRect();
    item->paint(painter, &exposed, nullptr);
    painter->restore();
    for (QGraphicsItem* child : item->childItems())
        paintItemTree(painter, option, child, child->pos());
    painter->restore();
}
