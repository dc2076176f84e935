/*
 * Keeps a scene as large as the viewport in one dimension while the other stays free to scroll.
 * The first view does so for a scene handed to it and only sets the scene rectangle. The second
 * makes its own scene around one widget and lets the scene rectangle and the widget's size correct
 * each other through their change signals until neither changes. Both hear of a new viewport size
 * through an event filter on the viewport.
 */
#include "ExpandingSceneGraphicsViews.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsScene>
#include <QGraphicsWidget>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

void setUpExpandingView(QGraphicsView* view)
{
    // A scene smaller than the viewport sits in the top left corner, and without anchors the view
    // does not move the scene by itself when it is resized or transformed.
    view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view->setResizeAnchor(QGraphicsView::NoAnchor);
    view->setTransformationAnchor(QGraphicsView::NoAnchor);
    view->viewport()->installEventFilter(view);
}

} // namespace

GraphicsViewWithExpandingScene::GraphicsViewWithExpandingScene(int orientation, QWidget* parent)
    : QGraphicsView(parent)
    , mOrientation(orientation)
{
    setUpExpandingView(this);
}

// The base class's setScene is not virtual: called through a QGraphicsView pointer it skips this
// fit, which then waits for the next Resize or Show of the viewport.
void GraphicsViewWithExpandingScene::setScene(QGraphicsScene* scene)
{
    QGraphicsView::setScene(scene);
    fitSceneRect(viewport()->size());
}

void GraphicsViewWithExpandingScene::fitSceneRect(const QSize& size)
{
    QGraphicsScene* shown = scene();
    if (!shown)
        return;
    // With vertical orientation a scene of 900 by 50 in a viewport of 400 by 200 becomes 900 by
    // 200. Setting the rectangle also fixes it, so the scene no longer grows with its items, and
    // moves its origin to 0, 0.
    const QRectF current = shown->sceneRect();
    if (mOrientation == Qt::Vertical)
        shown->setSceneRect(0, 0, current.width(), size.height());
    else
        shown->setSceneRect(0, 0, size.width(), current.height());
}

bool GraphicsViewWithExpandingScene::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        QSize size = viewport()->size();
        // Adding the bars back gives the size the viewport would have without them: 185 high above
        // a bar of 15 counts as 200.
        if (includeScrollBars) {
            // Visible as far as the view goes: the view itself may not be shown yet.
            if (verticalScrollBar()->isVisibleTo(this))
                size.rwidth() += verticalScrollBar()->width();
            if (horizontalScrollBar()->isVisibleTo(this))
                size.rheight() += horizontalScrollBar()->height();
        }
        fitSceneRect(size);
    }
    return QGraphicsView::eventFilter(watched, event);
}

void GraphicsViewWithExpandingScene::wheelEvent(QWheelEvent* event)
{
    // The bar of the free direction gets the event, so an ordinary wheel turn scrolls a
    // vertical-orientation view sideways.
    QScrollBar* bar = mOrientation == Qt::Vertical ? horizontalScrollBar() : verticalScrollBar();
    QCoreApplication::sendEvent(bar, event);
}

GraphicsViewWithExpandingSceneWidget::GraphicsViewWithExpandingSceneWidget(int orientation, QWidget* parent)
    : QGraphicsView(parent)
    , mOrientation(orientation)
{
    setUpExpandingView(this);
}

void GraphicsViewWithExpandingSceneWidget::setWidget(QGraphicsWidget* widget)
{
    if (mWidget)
        disconnect(mWidget, nullptr, this, nullptr);
    mWidget = widget;
    if (mWidget)
        connect(mWidget, &QGraphicsWidget::geometryChanged, this,
            &GraphicsViewWithExpandingSceneWidget::adjustSceneRect);
    // Deletion is put off to the event loop, so the old scene still exists while the view changes
    // over to the new one below.
    if (QGraphicsScene* previous = scene())
        previous->deleteLater();
    auto* own = new QGraphicsScene(this);
    connect(own, &QGraphicsScene::sceneRectChanged, this,
        &GraphicsViewWithExpandingSceneWidget::adjustWidgetSize);
    // addItem takes the widget out of the scene it was in, so a widget that is set again does not
    // go down with the previous scene.
    if (mWidget)
        own->addItem(mWidget);
    setScene(own);
    adjustSceneRect();
}

// Setting the rectangle calls adjustWidgetSize, whose resize calls this again. Both signals are
// sent only for a real change, which ends the exchange.
void GraphicsViewWithExpandingSceneWidget::adjustSceneRect()
{
    QGraphicsScene* shown = scene();
    if (!shown || !mWidget)
        return;
    const QSizeF preferred = mWidget->preferredSize();
    const QSize port = viewport()->size();
    // A widget shorter than the viewport in its content dimension sits against the aligned edge:
    // the scene rectangle starts before it and ends with it. In the fitted dimension the widget
    // is at least as large as the viewport, so there is nothing to align.
    if (mOrientation == Qt::Vertical) {
        // A widget preferring 120 in a viewport of 300 gives x = -180 and a width of 120 + 180 =
        // 300, so the widget at 0 to 120 touches the right edge. One preferring 400 gives x = 0.
        const qreal x
            = alignment.testFlag(Qt::AlignRight) ? qMin<qreal>(0, preferred.width() - port.width()) : 0;
        shown->setSceneRect(
            x, 0, preferred.width() - x, qMax(qreal(port.height()), mWidget->size().height()));
    } else {
        const qreal y
            = alignment.testFlag(Qt::AlignBottom) ? qMin<qreal>(0, preferred.height() - port.height()) : 0;
        shown->setSceneRect(0, y, qMax(qreal(port.width()), mWidget->size().width()), preferred.height() - y);
    }
}

void GraphicsViewWithExpandingSceneWidget::adjustWidgetSize()
{
    viewport()->update();
    if (!mWidget)
        return;
    const QSizeF preferred = mWidget->preferredSize();
    const QSize port = viewport()->size();
    // In the fitted dimension the widget keeps its height when that exceeds the viewport's: 250 in
    // a viewport of 200 stays 250.
    if (mOrientation == Qt::Vertical)
        mWidget->resize(preferred.width(), qMax(qreal(port.height()), mWidget->size().height()));
    else
        mWidget->resize(qMax(qreal(port.width()), mWidget->size().width()), preferred.height());
}

bool GraphicsViewWithExpandingSceneWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == viewport() && event->type() == QEvent::Resize)
        adjustSceneRect();
    return QGraphicsView::eventFilter(watched, event);
}
