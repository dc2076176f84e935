/*
 * Keeps the ordered item list and the parent links that go with it. Insertion and removal
 * invalidate first, then change list and parent link together. Removing an item does not delete
 * it; only removeAll() does that, for items marked as owned by the layout.
 */
#include "ListGraphicsLayout.h"

ListGraphicsLayout::ListGraphicsLayout(QGraphicsLayoutItem* parent)
    : QGraphicsLayout(parent)
{
}

ListGraphicsLayout::~ListGraphicsLayout()
{
    removeAll();
}

void ListGraphicsLayout::removeAll()
{
    // Backwards, so that a removal does not shift the items still to come. The pointer is read
    // first, and an owned item is deleted only after it has left the list.
    for (int i = mItems.size() - 1; i >= 0; --i) {
        QGraphicsLayoutItem* item = mItems.at(i);
        removeAt(i);
        if (item->ownedByLayout())
            delete item;
    }
}

void ListGraphicsLayout::setSpacing(qreal spacing)
{
    mSpacing = spacing;
    invalidate();
}

int ListGraphicsLayout::count() const
{
    return mItems.size();
}

QGraphicsLayoutItem* ListGraphicsLayout::itemAt(int index) const
{
    return index >= 0 && index < mItems.size() ? mItems.at(index) : nullptr;
}

void ListGraphicsLayout::removeAt(int index)
{
    invalidate();
    // A removed item must not point back at the layout: it may outlive it.
    if (index >= 0 && index < mItems.size())
        mItems.takeAt(index)->setParentLayoutItem(nullptr);
}

void ListGraphicsLayout::insertListItem(int index, QGraphicsLayoutItem* item)
{
    invalidate();
    item->setParentLayoutItem(this);
    // The item's graphics item joins the widget that holds the layout.
    addChildLayoutItem(item);
    // An index below 0 puts the item first, one past the end puts it last.
    mItems.insert(qBound(0, index, int(mItems.size())), item);
}

QMarginsF ListGraphicsLayout::contentsMargins() const
{
    qreal left = 0;
    qreal top = 0;
    qreal right = 0;
    qreal bottom = 0;
    getContentsMargins(&left, &top, &right, &bottom);
    return QMarginsF(left, top, right, bottom);
}
