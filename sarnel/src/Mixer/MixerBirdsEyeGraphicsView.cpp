#include "Mixer/MixerBirdsEyeGraphicsView.h"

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
    return BirdsEyeGraphicsView::acceptsItem(object)
        && (object->qt_metacast("BirdsEyeVolumePainter") || object->qt_metacast("BirdsEyeMeterPainter"));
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
    const double total = mScrollBar->pageStep() + mScrollBar->maximum();
    if (total <= 0)
        return QRectF(0, 0, width(), height());
    return QRectF(mScrollBar->value() / total * width(), 0, mScrollBar->pageStep() / total * width(), height());
}

void MixerBirdsEyeGraphicsView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && width() > 0)
        centreScrollBarOn(mScrollBar, double(event->pos().x()) / width());
    event->accept();
}

void MixerBirdsEyeGraphicsView::mouseMoveEvent(QMouseEvent* event)
{
    if ((event->buttons() & Qt::LeftButton) && width() > 0)
        centreScrollBarOn(mScrollBar, double(event->pos().x()) / width());
    event->accept();
}
