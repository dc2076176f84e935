/*
 * Stacks the owner's widgets in a content widget that scrolls inside a clipping viewport, with a
 * footer row below. Mouse and menu events are resolved to an item by position and passed on as
 * signals, or start a drag if the owner supplies data for it. While a drag is over the list, each
 * move places the drop marker and decides whether a timer scrolls the content, and leaving or
 * dropping ends both. Positions passed to the lookup methods are in the list's own coordinates and
 * are mapped into each item, so the scroll offset is already accounted for.
 */
#include "Panels/ListViewGraphicsWidget.h"

#include "AppStyleProperties.h"
#include "Framework/SelectionTint.h"
#include "Panels/ScrollAreaLayout.h"

#include <QApplication>
#include <QDrag>
#include <QGraphicsLinearLayout>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QWidget>

namespace {

constexpr qreal kItemSpacing = 3;
// Items are this tall where the drop marker is placed between them.
constexpr qreal kItemHeight = 20;

QColor listBackground()
{
    return styleColor(QStringLiteral("Mixer.EffectsDeck.GainReductionMeter.Background"));
}

} // namespace

ListViewDropMarker::ListViewDropMarker(QGraphicsItem* parent)
    : QGraphicsItem(parent)
{
}

void ListViewDropMarker::setRect(const QRectF& rect)
{
    // The scene has to be told before mRect changes, because boundingRect returns mRect and the
    // scene may have indexed the item under the old bounds.
    prepareGeometryChange();
    mRect = rect;
}

void ListViewDropMarker::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setRenderHint(QPainter::Antialiasing, true);
    const qreal y = mRect.center().y();
    QPen pen(Qt::yellow, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(QPointF(mRect.left() + 3, y), 3, 3);
    pen.setWidthF(2.55);
    painter->setPen(pen);
    // The line starts at the right edge of the ring, 3 + 3 pixels in, so it does not cross the
    // ring's hollow middle.
    painter->drawLine(QPointF(mRect.left() + 6, y), QPointF(mRect.right(), y));
}

ListViewFooterArrow::ListViewFooterArrow(QGraphicsItem* parent)
    : QGraphicsWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setPreferredSize(10, 18);
}

void ListViewFooterArrow::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QRectF r = rect();
    QPainterPath triangle;
    triangle.moveTo(r.topLeft());
    triangle.lineTo(r.right(), r.center().y());
    triangle.lineTo(r.bottomLeft());
    triangle.closeSubpath();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->fillPath(triangle, listBackground());
}

// The marker is constructed with mContent as its parent, so mContent must stay declared before
// mDropMarker in the class. Being a child of the content, the marker scrolls along with the items.
ListViewGraphicsWidget::ListViewGraphicsWidget(QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , mViewport(new QGraphicsWidget)
    , mContent(new QGraphicsWidget)
    , mItemLayout(new QGraphicsLinearLayout(Qt::Vertical))
    , mFooter(new QGraphicsWidget)
    , mFooterLayout(new QGraphicsLinearLayout(Qt::Horizontal))
    , mDropMarker(new ListViewDropMarker(mContent))
    , mAutoScrollTimer(new QTimer(this))
{
    setAcceptDrops(true);
    auto* outer = new QGraphicsLinearLayout(Qt::Vertical);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    mViewport->setFlag(QGraphicsItem::ItemClipsChildrenToShape, true);
    mViewport->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    mItemLayout->setContentsMargins(0, 0, 0, 0);
    mItemLayout->setSpacing(kItemSpacing);
    mContent->setLayout(mItemLayout);
    mScrollLayout = new ScrollAreaLayout(mContent);
    mScrollLayout->setContentsMargins(3, 3, 3, 3);
    mViewport->setLayout(mScrollLayout);
    mFooter->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    mFooterLayout->setContentsMargins(4, 2, 4, 2);
    mFooterLayout->setSpacing(3);
    // This stretch divides the footer: items inserted before it sit at the left, items added after
    // it at the right.
    mFooterLayout->addStretch();
    mFooter->setLayout(mFooterLayout);
    outer->addItem(mViewport);
    outer->addItem(mFooter);
    setLayout(outer);
    mDropMarker->setZValue(100);
    mDropMarker->hide();
    mAutoScrollTimer->setInterval(kAutoScrollInterval);
    connect(mAutoScrollTimer, &QTimer::timeout, this, &ListViewGraphicsWidget::applyAutoScroll);
    setPreferredWidth(250);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
}

ListViewGraphicsWidget::~ListViewGraphicsWidget() = default;

ScrollBarGraphicsWidget* ListViewGraphicsWidget::scrollBar() const
{
    return mScrollLayout->scrollBar();
}

void ListViewGraphicsWidget::insertItem(int index, QGraphicsWidget* item)
{
    mItemLayout->insertItem(index, item);
    update();
}

void ListViewGraphicsWidget::removeItem(QGraphicsWidget* item)
{
    // The item leaves the layout first, so items() no longer reports it even though the object
    // lives on until the event loop deletes it. Hiding it keeps it off the screen in the meantime.
    mItemLayout->removeItem(item);
    item->hide();
    item->deleteLater();
    update();
}

void ListViewGraphicsWidget::addFooterItem(QGraphicsLayoutItem* item, int flags)
{
    // Items without the flag go in at index 0, so a later one lands to the left of an earlier one:
    // adding A and then B gives B, A, stretch.
    if (flags & kFooterAtEnd)
        mFooterLayout->addItem(item);
    else
        mFooterLayout->insertItem(0, item);
}

QList<QGraphicsWidget*> ListViewGraphicsWidget::items() const
{
    QList<QGraphicsWidget*> found;
    for (int i = 0; i < mItemLayout->count(); ++i) {
        if (auto* widget = dynamic_cast<QGraphicsWidget*>(mItemLayout->itemAt(i)))
            found << widget;
    }
    return found;
}

// Returns null for a point in the spacing between items or below the last one.
QGraphicsWidget* ListViewGraphicsWidget::itemAt(const QPointF& point) const
{
    for (QGraphicsWidget* item : items()) {
        if (item->shape().contains(item->mapFromItem(this, point)))
            return item;
    }
    return nullptr;
}

// Returns the index of the first item whose middle lies below the point, or the item count,
// meaning append. With 20-pixel items at 0 and 23 the middles are at 10 and 33, so y = 9 gives 0,
// y = 15 gives 1 and y = 40 gives 2.
int ListViewGraphicsWidget::dropIndexAt(const QPointF& point) const
{
    const QList<QGraphicsWidget*> all = items();
    for (int i = 0; i < all.size(); ++i) {
        if (all.at(i)->mapFromItem(this, point).y() < all.at(i)->size().height() / 2)
            return i;
    }
    return int(all.size());
}

QMimeData* ListViewGraphicsWidget::mimeDataForItem(QGraphicsWidget*)
{
    return nullptr;
}

void ListViewGraphicsWidget::setEmptyText(const QString& text)
{
    mEmptyText = text;
    update();
}

bool ListViewGraphicsWidget::isAutoScrolling() const
{
    return mAutoScrollTimer->isActive();
}

void ListViewGraphicsWidget::applyAutoScroll()
{
    ScrollBarGraphicsWidget* bar = scrollBar();
    // At one tick every 25 ms the slow step moves 120 pixels a second and the fast one 360. The
    // clamp stops the content at either end while the timer keeps running.
    bar->setValue(std::clamp(bar->value() + float(mAutoScrollStep), 0.0f, bar->maximum()));
}

void ListViewGraphicsWidget::stopAutoScroll()
{
    mAutoScrollTimer->stop();
    mAutoScrollStep = 0;
}

void ListViewGraphicsWidget::startAutoScroll(int step)
{
    mAutoScrollStep = step;
    // Starting a running timer would restart its interval, and drag moves arriving faster than
    // every 25 ms could then keep it from ever firing.
    if (!mAutoScrollTimer->isActive())
        mAutoScrollTimer->start();
    // The press position holds back only the first scroll of a drag. Once scrolling has begun, the
    // edge zones alone decide.
    mHasPressPosition = false;
}

void ListViewGraphicsWidget::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    mPressPosition = event->pos();
    mHasPressPosition = true;
    // Accepting the press makes this widget the mouse grabber, without which the moves that start
    // a drag would not arrive.
    event->accept();
}

void ListViewGraphicsWidget::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    // A visible marker means a drag is already over the list, so no second one is started.
    if (mDropMarker->isVisible() || !(event->buttons() & Qt::LeftButton))
        return;
    const QPointF press = event->buttonDownPos(Qt::LeftButton);
    if ((event->pos() - press).manhattanLength() < QApplication::startDragDistance())
        return;
    QGraphicsWidget* item = itemAt(press);
    if (!item)
        return;
    if (QMimeData* data = mimeDataForItem(item)) {
        auto* drag = new QDrag(event->widget());
        drag->setMimeData(data);
        // exec returns only when the drag has ended. A drop handler may have removed the item by
        // then, so it must not be used after this call.
        drag->exec(Qt::MoveAction);
    }
}

void ListViewGraphicsWidget::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    if (QGraphicsWidget* item = itemAt(event->pos()))
        emit doubleClicked(item);
}

void ListViewGraphicsWidget::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    if (QGraphicsWidget* item = itemAt(event->pos()))
        emit contextMenuRequestedForItem(item, event->screenPos());
    else
        emit contextMenuRequested(event->screenPos());
}

void ListViewGraphicsWidget::dragEnterEvent(QGraphicsSceneDragDropEvent* event)
{
    event->setProposedAction(Qt::CopyAction);
    event->accept();
    mDropMarker->setVisible(!items().isEmpty());
}

void ListViewGraphicsWidget::dragMoveEvent(QGraphicsSceneDragDropEvent* event)
{
    const int index = dropIndexAt(event->pos());
    // The gap is computed from the constants, not from item geometry, so items of another height
    // would put the marker in the wrong place. Index 2 gives 2 * 23 - 3 = 43, and the 5-pixel
    // marker placed at 42 has its line at 44.5, the middle of the gap.
    const QRectF gap(0, index * (kItemSpacing + kItemHeight) - kItemSpacing, mContent->size().width(), kItemSpacing);
    mDropMarker->setRect(QRectF(0, 0, gap.width(), gap.height() + 2));
    mDropMarker->setPos(gap.left(), gap.top() - 1);

    const qreal y = event->pos().y();
    const QRectF r = rect();
    // A drag that began inside an edge zone scrolls only after moving towards that edge. In a list
    // 200 tall with the press at 180, a move to 175 does nothing, while 185 starts the slow scroll
    // and 195 the fast one.
    if (y > r.bottom() - 40) {
        if (mHasPressPosition && y <= mPressPosition.y())
            return;
        startAutoScroll(y > r.bottom() - 10 ? kFastScroll : kSlowScroll);
    } else if (y < r.top() + 40) {
        if (mHasPressPosition && y >= mPressPosition.y())
            return;
        startAutoScroll(y < r.top() + 10 ? -kFastScroll : -kSlowScroll);
    } else {
        stopAutoScroll();
    }
}

void ListViewGraphicsWidget::dragLeaveEvent(QGraphicsSceneDragDropEvent*)
{
    mDropMarker->hide();
    stopAutoScroll();
}

void ListViewGraphicsWidget::dropEvent(QGraphicsSceneDragDropEvent* event)
{
    // The signal goes out before the marker is hidden, with the event still valid, so a directly
    // connected owner can pass its position to dropIndexAt.
    emit dropped(event);
    mDropMarker->hide();
    stopAutoScroll();
}

void ListViewGraphicsWidget::wheelEvent(QGraphicsSceneWheelEvent* event)
{
    ScrollBarGraphicsWidget* bar = scrollBar();
    // One wheel notch is a delta of 120 and moves the content by 20 pixels; a positive delta
    // scrolls towards the top.
    bar->setValue(bar->value() - float(event->delta()) / 120.0f * 20.0f);
    event->accept();
}

void ListViewGraphicsWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    QPainterPath shape;
    shape.addRoundedRect(rect(), 3, 3);
    painter->fillPath(shape, Qt::black);
    QPainterPath viewport;
    viewport.addRoundedRect(mViewport->geometry(), 3, 3);
    // Intersecting with the outer shape keeps the viewport's fill from spilling over the widget's
    // rounded corners.
    painter->fillPath(viewport.intersected(shape), listBackground());
    if (items().isEmpty() && !mEmptyText.isEmpty()) {
        QFont font(QStringLiteral("Droid Serif"));
        font.setPixelSize(10);
        font.setWeight(QFont::Light);
        font.setItalic(true);
        painter->setFont(font);
        painter->setPen(styleColor(QStringLiteral("HintText.Color")));
        painter->drawText(rect(), Qt::AlignCenter, mEmptyText);
    }
}
