/*
 * Measures and places with the same routine, fillRows(): heightForWidth() runs it without placing,
 * setGeometry() runs it to move the items. The last measured height is remembered for one width
 * until invalidate() drops it, so each change to the item list must call that.
 */
#include "Panels/FlowLayout.h"

#include <QWidget>

FlowLayout::FlowLayout(QWidget* parent)
    : QLayout(parent)
{
}

// Deletes the layout items only; the widgets behind them belong to their parent widget. takeAt()
// returns null once the list is empty, which ends the loop.
FlowLayout::~FlowLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::insertWidget(int index, QWidget* widget)
{
    if (index < 0 || index > count())
        return;
    addChildWidget(widget);
    mItems.insert(index, new QWidgetItem(widget));
    invalidate();
}

void FlowLayout::addItem(QLayoutItem* item)
{
    mItems.append(item);
    invalidate();
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < count() ? mItems.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    QLayoutItem* item = mItems.takeAt(index);
    invalidate();
    return item;
}

void FlowLayout::invalidate()
{
    mCachedSize = QSize(-1, -1);
    QLayout::invalidate();
}

int FlowLayout::heightForWidth(int width) const
{
    if (mCachedSize.width() == width)
        return mCachedSize.height();
    const QMargins margins = contentsMargins();
    // The height of 0 does no harm, since fillRows() uses only the left, top and right edges.
    const int height = margins.top() + fillRows(QRect(0, 0, width, 0), false) + margins.bottom();
    mCachedSize = QSize(width, height);
    return height;
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    fillRows(rect, true);
}

int FlowLayout::fillRows(const QRect& rect, bool place) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int gap = spacing();
    QPoint cursor = area.topLeft();
    int rowHeight = 0;
    for (QLayoutItem* item : mItems) {
        QSize size = item->sizeHint();
        if (place)
            size = size.expandedTo(item->minimumSize());
        // The right edge is the last pixel column, so an item ending exactly on it wraps too.
        if (area.right() < cursor.x() + size.width() && cursor != area.topLeft()) {
            // In an area 100 wide from x = 0 with a gap of 10, two items of 45 do not share a row:
            // the second would start at 55, and 55 + 45 = 100 exceeds the right edge, 99.
            cursor.setX(area.left());
            cursor.ry() += gap + rowHeight;
            rowHeight = 0;
        }
        if (place) {
            QRect geometry(cursor, size);
            if (item->expandingDirections() & Qt::Horizontal)
                geometry.setRight(area.right());
            item->setGeometry(geometry);
        }
        cursor.rx() += size.width() + gap;
        rowHeight = qMax(rowHeight, size.height());
    }
    // Rows 20 and 30 high with a gap of 5 give 25 + 30 = 55; without items the result is 0.
    return cursor.y() + rowHeight - area.top();
}
