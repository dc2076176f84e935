/*
 * Scrolls a widget by moving it behind a fixed area, with the scroll bar's value as the offset.
 * The layout measures the contents, gives the bar its height and range, and shows it only when the
 * contents are taller. Mouse input on the bar ends in `setValue`, which clamps and emits
 * `valueChanged`; the layout answers by shifting the contents.
 */
#include "Panels/ScrollAreaLayout.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>

ScrollBarGraphicsWidget::ScrollBarGraphicsWidget(QGraphicsItem* parent)
    : QGraphicsWidget(parent)
{
    setFlag(QGraphicsItem::ItemIsSelectable, true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setPreferredWidth(4);
}

// Never below zero, which also keeps the bounds of the clamp in `setValue` in order when the
// contents are shorter than the bar.
float ScrollBarGraphicsWidget::maximum() const
{
    return std::max(0.0f, mRange - float(size().height()));
}

void ScrollBarGraphicsWidget::setRange(float range)
{
    mRange = range;
    emit rangeChanged(range);
    // Clamps the old value to the new range: at height 100, a value of 300 drops to 150 when the
    // range shrinks from 400 to 250.
    setValue(mValue);
}

void ScrollBarGraphicsWidget::setValue(float value)
{
    mValue = std::clamp(value, 0.0f, maximum());
    // Also unchanged: the contents follow every call.
    emit valueChanged(mValue);
    update();
}

QRectF ScrollBarGraphicsWidget::handleRect() const
{
    const qreal height = size().height();
    if (mRange <= 0 || mRange < height)
        return QRectF();
    QRectF handle = rect();
    // With height 100, range 400 and value 300 the handle runs from 75 to 100. The top is set
    // first because setTop also changes the height.
    handle.setTop(mValue * height / mRange);
    handle.setHeight(std::max(12.0, height * height / mRange));
    return handle;
}

void ScrollBarGraphicsWidget::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    const QRectF handle = handleRect();
    if (handle.contains(event->pos())) {
        mDragStartPosition = event->pos();
        mDragStartValue = mValue;
        event->accept();
        return;
    }
    // Outside the handle: one page towards the press.
    const float page = float(size().height());
    // The clamp in `setValue` stops a page at either end. The drag start is taken after the jump,
    // so a drag can go on from there.
    setValue(event->pos().y() < handle.top() ? mValue - page : mValue + page);
    mDragStartPosition = event->pos();
    mDragStartValue = mValue;
    event->accept();
}

void ScrollBarGraphicsWidget::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    const qreal height = size().height();
    if (height <= 0)
        return;
    // Scales pixels to contents units: at height 100 and range 400, 10 pixels scroll by 40.
    // Counting from the press rather than the last move keeps clamped steps from adding up.
    setValue(mDragStartValue + float((event->pos().y() - mDragStartPosition.y()) * mRange / height));
}

void ScrollBarGraphicsWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(100, 100, 100));
    painter->drawRoundedRect(handleRect(), 2, 2);
}

ScrollAreaLayout::ScrollAreaLayout(QGraphicsWidget* contents)
    : mContents(contents)
    , mScrollBar(new ScrollBarGraphicsWidget)
{
    setContentsMargins(6, 6, 6, 6);
    mItems << contents << mScrollBar;
    for (QGraphicsLayoutItem* item : qAsConst(mItems))
        addChildLayoutItem(item);
    connect(mScrollBar, &ScrollBarGraphicsWidget::valueChanged, this, &ScrollAreaLayout::moveContentsTo);
}

ScrollAreaLayout::~ScrollAreaLayout()
{
    for (int i = int(mItems.size()) - 1; i >= 0; --i) {
        QGraphicsLayoutItem* item = mItems.at(i);
        item->setParentLayoutItem(nullptr);
        if (item->ownedByLayout())
            delete item;
    }
}

QGraphicsLayoutItem* ScrollAreaLayout::itemAt(int index) const
{
    return index >= 0 && index < count() ? mItems.at(index) : nullptr;
}

void ScrollAreaLayout::removeAt(int index)
{
    if (index < 0 || index >= count())
        return;
    // Only detaches the item; deleting it is left to the caller.
    mItems.takeAt(index)->setParentLayoutItem(nullptr);
    invalidate();
}

QSizeF ScrollAreaLayout::sizeHint(Qt::SizeHint, const QSizeF&) const
{
    // The owner decides the size.
    return QSizeF(-1, -1);
}

void ScrollAreaLayout::setGeometry(const QRectF& rect)
{
    QGraphicsLayout::setGeometry(rect);
    qreal left, top, right, bottom;
    getContentsMargins(&left, &top, &right, &bottom);
    const QRectF area = rect.adjusted(left, top, -right, -bottom);
    const qreal contentsHeight = mContents ? mContents->effectiveSizeHint(Qt::PreferredSize).height() : 0;
    const qreal barWidth = mScrollBar->effectiveSizeHint(Qt::PreferredSize).width();
    // The bar needs its new height before the range is set, since the clamp and the `needed` test
    // below both read it.
    mScrollBar->setGeometry(QRectF(area.right() - barWidth, area.top(), barWidth, area.height()));
    mScrollBar->setRange(float(contentsHeight));
    const bool needed = contentsHeight > mScrollBar->size().height();
    mScrollBar->setVisible(needed);
    if (mContents)
        mContents->setGeometry(QRectF(area.topLeft(), QSizeF(area.width() - (needed ? barWidth + 3 : 0), contentsHeight)));
    // Placing the contents has just put them back at the top, so the offset is applied again.
    moveContentsTo(mScrollBar->value());
}

void ScrollAreaLayout::moveContentsTo(float y)
{
    if (!mContents)
        return;
    qreal left, top, right, bottom;
    getContentsMargins(&left, &top, &right, &bottom);
    // A larger offset moves the contents up: with the layout at 0, a top margin of 6 and an offset
    // of 40, they stand at -34.
    mContents->setPos(geometry().topLeft() + QPointF(left, top) - QPointF(0, y));
}
