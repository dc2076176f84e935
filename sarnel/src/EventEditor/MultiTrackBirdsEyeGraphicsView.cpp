#include "EventEditor/MultiTrackBirdsEyeGraphicsView.h"

#include <QMouseEvent>
#include <QScrollBar>

MultiTrackBirdsEyeGraphicsView::MultiTrackBirdsEyeGraphicsView(QWidget* parent)
    : BirdsEyeGraphicsView(parent)
{
}

void MultiTrackBirdsEyeGraphicsView::setView(QGraphicsView* view)
{
    if (mView == view)
        return;
    if (mView) {
        disconnect(mView->horizontalScrollBar(), nullptr, this, nullptr);
        disconnect(mView->verticalScrollBar(), nullptr, this, nullptr);
        disconnect(mView, nullptr, this, nullptr);
    }
    mView = view;
    if (view) {
        for (QScrollBar* bar : { view->horizontalScrollBar(), view->verticalScrollBar() })
            connect(bar, &QAbstractSlider::valueChanged, this, [this] { viewport()->update(); });
        connect(view, &QObject::destroyed, this, [this] { setBirdsEyeScene(nullptr); });
    }
    setBirdsEyeScene(view ? view->scene() : nullptr);
}

QRectF MultiTrackBirdsEyeGraphicsView::visibleArea() const
{
    if (!mView || !scene())
        return QRectF();
    const QRectF shown = mView->mapToScene(mView->viewport()->rect()).boundingRect();
    return mapFromScene(shown).boundingRect();
}

void MultiTrackBirdsEyeGraphicsView::centreOn(const QPoint& position)
{
    if (!mView || width() <= 0 || height() <= 0)
        return;
    centreScrollBarOn(mView->horizontalScrollBar(), double(position.x()) / width());
    centreScrollBarOn(mView->verticalScrollBar(), double(position.y()) / height());
}

void MultiTrackBirdsEyeGraphicsView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        centreOn(event->pos());
    event->accept();
}

void MultiTrackBirdsEyeGraphicsView::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        centreOn(event->pos());
    event->accept();
}
