/*
 * Draws a miniature of the mixing desk and scrolls the desk from it. The scroll bar handed over by
 * setView() links the two: visibleArea() turns its value into the marked rectangle, and scrollTo()
 * turns a point back into a value. Mouse presses and drags go through scrollTo(), and each change
 * of the bar repaints the miniature.
 */
#include "Mixer/MixerBirdsEyeGraphicsView.h"

#include "Mixer/MixerStripGraphicsWidget.h"

#include <QGraphicsObject>
#include <QMouseEvent>
#include <QScrollBar>

MixerBirdsEyeGraphicsView::MixerBirdsEyeGraphicsView(QWidget* parent)
    : BirdsEyeGraphicsView(parent)
{
}

void MixerBirdsEyeGraphicsView::setView(QGraphicsView* view)
{
    setScrollBar(view ? view->horizontalScrollBar() : nullptr);
    setBirdsEyeScene(view ? view->scene() : nullptr);
}

void MixerBirdsEyeGraphicsView::setScrollBar(QAbstractSlider* scrollBar)
{
    // Removes the lambda connection too, as `this` is its context, so setting the same bar twice
    // does not connect it twice.
    if (mScrollBar)
        disconnect(mScrollBar, nullptr, this, nullptr);
    mScrollBar = scrollBar;
    if (scrollBar) {
        connect(scrollBar, &QAbstractSlider::valueChanged, this, [this] { viewport()->update(); });
        connect(scrollBar, &QObject::destroyed, this, &MixerBirdsEyeGraphicsView::clearScrollBar);
    }
}

void MixerBirdsEyeGraphicsView::clearScrollBar()
{
    setScrollBar(nullptr);
}

bool MixerBirdsEyeGraphicsView::acceptsItem(QGraphicsObject* object) const
{
    return object && (qobject_cast<BirdsEyeVolumePainter*>(object) || qobject_cast<BirdsEyeMeterPainter*>(object));
}

void MixerBirdsEyeGraphicsView::paintItem(QGraphicsObject* object, QPainter* painter)
{
    // Two separate checks, since one object may offer both painters; the meter then lies over the
    // volume.
    if (auto* volume = qobject_cast<BirdsEyeVolumePainter*>(object))
        volume->paintBirdsEyeVolume(painter);
    if (auto* meter = qobject_cast<BirdsEyeMeterPainter*>(object))
        meter->paintBirdsEyeMeter(painter);
}

void MixerBirdsEyeGraphicsView::updateViewportTransform()
{
    QGraphicsScene* shown = scene();
    if (!shown)
        return;
    const QRectF sceneRect = shown->sceneRect();
    const double width = viewport()->width();
    const double height = viewport()->height();
    QTransform transform;
    if (sceneRect.width() <= 0 || sceneRect.height() <= 0) {
        setTransform(transform);
    } else if (width > sceneRect.width()) {
        // The scale applies to a point before the shift, so the shift is in pixels: a 300 wide
        // scene in a 500 wide viewport covers 200 to 500.
        transform.translate(width - sceneRect.width(), 0);
        transform.scale(1, height / sceneRect.height());
    } else {
        transform.scale(width / sceneRect.width(), height / sceneRect.height());
    }
    setTransform(transform);
    viewport()->update();
}

QRectF MixerBirdsEyeGraphicsView::visibleArea() const
{
    if (!mScrollBar)
        return QRectF();
    // The desk's full length is one page plus the scroll range. With page 500, maximum 1500, value
    // 750 and a width of 400, the mark starts at 150 and is 100 wide.
    const double total = mScrollBar->pageStep() + mScrollBar->maximum();
    if (total <= 0)
        return QRectF(0, 0, width(), height());
    return QRectF(mScrollBar->value() / total * width(), 0, mScrollBar->pageStep() / total * width(), height());
}

void MixerBirdsEyeGraphicsView::scrollTo(double fraction)
{
    if (!mScrollBar)
        return;
    const int total = mScrollBar->pageStep() + mScrollBar->maximum();
    // Half a page back puts the point in the middle: 0.5 of 2000 with page 500 gives 750. The
    // slider clamps values beyond its ends.
    mScrollBar->setValue(int(total * fraction) - mScrollBar->pageStep() / 2);
}

void MixerBirdsEyeGraphicsView::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton || width() <= 0)
        return;
    const QRectF marked = visibleArea();
    // Keeps the distance from the press to the mark's centre, so the desk does not jump when a
    // drag begins: with the centre at 200, a press at 180 stores 20.
    mDragOffset = marked.contains(event->pos()) ? marked.center().toPoint() - event->pos() : QPoint();
    scrollTo(double((event->pos() + mDragOffset).x()) / width());
    mDragging = true;
    viewport()->update();
}

void MixerBirdsEyeGraphicsView::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (!mDragging || width() <= 0)
        return;
    scrollTo(double((event->pos() + mDragOffset).x()) / width());
    viewport()->update();
}

void MixerBirdsEyeGraphicsView::mouseReleaseEvent(QMouseEvent* event)
{
    mDragging = false;
    event->accept();
}
