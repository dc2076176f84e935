/*
 * Lays visible items one after another along one axis, giving each its preferred length and the
 * full extent of the contents area across it. setGeometry() places the items and sizeHint() adds
 * up their lengths; both must skip the same items, or the room asked for would not match the room
 * used. Insertion and removal keep a visibility connection for graphics objects, so that showing
 * or hiding one invalidates the layout.
 */
#include "GraphicsLinearLayout.h"

#include <QGraphicsItem>
#include <QGraphicsObject>

#include <cmath>

namespace {

// Null for a null item, for one without a graphics item, and for a graphics item that is no
// QGraphicsObject and so has no visibleChanged signal.
QGraphicsObject* graphicsObjectOf(const QGraphicsLayoutItem* item)
{
    QGraphicsItem* graphics = item ? item->graphicsItem() : nullptr;
    return graphics ? graphics->toGraphicsObject() : nullptr;
}

} // namespace

GraphicsLinearLayout::GraphicsLinearLayout(int orientation, QGraphicsLayoutItem* parent)
    : ListGraphicsLayout(parent)
    , mOrientation(orientation)
{
}

GraphicsLinearLayout::~GraphicsLinearLayout()
{
    // Here, so that the removal cuts the visibility connections.
    removeAll();
}

void GraphicsLinearLayout::insertItem(int index, QGraphicsLayoutItem* item)
{
    if (!item)
        return;
    if (QGraphicsObject* object = graphicsObjectOf(item))
        connect(
            object, &QGraphicsObject::visibleChanged, this, &GraphicsLinearLayout::updateForVisiblityChange);
    insertListItem(index, item);
}

void GraphicsLinearLayout::addItem(QGraphicsLayoutItem* item)
{
    insertItem(count(), item);
}

void GraphicsLinearLayout::removeAt(int index)
{
    if (index < 0 || index >= mItems.size())
        return;
    // Cut while the index still names this item; the base call below takes it out of the list.
    if (QGraphicsObject* object = graphicsObjectOf(mItems.at(index)))
        disconnect(
            object, &QGraphicsObject::visibleChanged, this, &GraphicsLinearLayout::updateForVisiblityChange);
    ListGraphicsLayout::removeAt(index);
}

void GraphicsLinearLayout::moveItem(int from, int to)
{
    if (from < 0 || from >= mItems.size())
        return;
    invalidate();
    QGraphicsLayoutItem* item = mItems.takeAt(from);
    // `to` counts in the list without the item: moving 0 to 2 in A, B, C first leaves B, C, then
    // gives B, C, A. A target out of range goes to the nearest end.
    mItems.insert(qBound(0, to, int(mItems.size())), item);
}

void GraphicsLinearLayout::updateForVisiblityChange()
{
    invalidate();
}

qreal GraphicsLinearLayout::preferredLength(const QGraphicsLayoutItem* item) const
{
    const QSizeF preferred = item->effectiveSizeHint(Qt::PreferredSize);
    return mOrientation == Qt::Horizontal ? preferred.width() : preferred.height();
}

void GraphicsLinearLayout::setGeometry(const QRectF& rect)
{
    QGraphicsLayout::setGeometry(rect);
    if (mItems.isEmpty())
        return;
    const QRectF area = contentsArea(rect);
    qreal position = mOrientation == Qt::Horizontal ? area.left() : area.top();
    for (QGraphicsLayoutItem* item : qAsConst(mItems)) {
        // One size hint per item and pass: asking for it is most of a pass's cost.
        const QGraphicsItem* graphics = item->graphicsItem();
        if (graphics && !graphics->isVisible())
            continue;
        const qreal length = preferredLength(item);
        if (length == 0.0)
            continue;
        if (mOrientation == Qt::Horizontal)
            item->setGeometry(QRectF(position, area.top(), length, area.height()));
        else
            item->setGeometry(QRectF(area.left(), position, area.width(), length));
        // Skipped items never get here, so they leave no double gap: lengths 40, 0 and 30 with
        // spacing 5, starting at 0, put the last item at 45.
        position += length + mSpacing;
    }
}

// Gives the same answer for every kind of hint; the extent across the orientation is passed
// through from the constraint.
QSizeF GraphicsLinearLayout::sizeHint(Qt::SizeHint, const QSizeF& constraint) const
{
    qreal length = 0;
    int counted = 0;
    for (const QGraphicsLayoutItem* item : mItems) {
        const QGraphicsItem* graphics = item->graphicsItem();
        if (graphics && !graphics->isVisible())
            continue;
        const qreal preferred = preferredLength(item);
        // A length that is not a number counts too.
        if (preferred == 0.0)
            continue;
        length += preferred;
        ++counted;
    }
    if (counted == 0)
        return constraint;
    const QMarginsF margins = contentsMargins();
    // One gap fewer than counted items: 40 and 30 with spacing 5 ask for 75, plus the margins.
    length += mSpacing * (counted - 1);
    if (mOrientation == Qt::Horizontal)
        return QSizeF(length + margins.left() + margins.right(), constraint.height());
    return QSizeF(constraint.width(), length + margins.top() + margins.bottom());
}

void GraphicsLinearLayout::updateGeometry()
{
    if (mUpdating) {
        QGraphicsLayout::updateGeometry();
        return;
    }
    mUpdating = true;
    QGraphicsLayout::updateGeometry();
    // Lowered before the signal, so that an update started by a slot counts as outermost again and
    // is announced too.
    mUpdating = false;
    emit aboutToResize();
}
