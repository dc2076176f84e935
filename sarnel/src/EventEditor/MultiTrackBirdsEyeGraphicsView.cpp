/*
 * Shows which part of a followed view is visible as a frame over its whole scene, and steers that
 * view through its scroll bars and ruler. The frame is worked out afresh from the scroll bars on
 * each call, so nothing here has to be kept in step with them. A view that is also a
 * BirdsEyeZoomDelegate can be zoomed by the frame's edges, the wheel and the menu; another view
 * can only be centred. A press records the kind of drag, the grab offset and the anchor, which
 * moves then rely on until the left button is released or focus is lost.
 */
#include "EventEditor/MultiTrackBirdsEyeGraphicsView.h"

#include "EventEditor/RuleLines.h"
#include "EventEditor/TrackGraphicsView.h"
#include "Model/Ruler.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

MultiTrackBirdsEyeGraphicsView::MultiTrackBirdsEyeGraphicsView(QWidget* parent)
    : BirdsEyeGraphicsView(parent)
{
    // Tracking delivers moves with no button held, which the resize cursor over the handles
    // depends on.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    // Instruments, automation lanes and marker lines stay put while the event plays: they come
    // from a picture, and only the cursor and the playhead are drawn on every repaint.
    setItemsInPicture(true);
}

bool MultiTrackBirdsEyeGraphicsView::isOverlayItem(QGraphicsObject* object) const
{
    return qobject_cast<ParameterCursorBirdsEyePainter*>(object) != nullptr;
}

void MultiTrackBirdsEyeGraphicsView::setView(QGraphicsView* view)
{
    if (mView == view)
        return;
    // The old bars and view are disconnected while the members still point to them. Otherwise a
    // former bar would go on causing repaints, and its destruction would clear the pointer to the
    // new bar.
    for (QScrollBar* bar : { mHorizontal.data(), mVertical.data() }) {
        if (bar)
            disconnect(bar, nullptr, this, nullptr);
    }
    if (mView)
        disconnect(mView, nullptr, this, nullptr);
    mView = view;
    mHorizontal = view ? view->horizontalScrollBar() : nullptr;
    mVertical = view ? view->verticalScrollBar() : nullptr;
    if (mHorizontal) {
        connect(mHorizontal, &QAbstractSlider::valueChanged, this, [this] { viewport()->update(); });
        connect(mHorizontal, &QObject::destroyed, this, &MultiTrackBirdsEyeGraphicsView::clearHorizontalScrollBar);
    }
    if (mVertical) {
        connect(mVertical, &QAbstractSlider::valueChanged, this, [this] { viewport()->update(); });
        connect(mVertical, &QObject::destroyed, this, &MultiTrackBirdsEyeGraphicsView::clearVerticalScrollBar);
    }
    // The followed view may go first (the editor rebuilds its tabs): the overview lets go of it.
    if (view)
        connect(view, &QObject::destroyed, this, [this] { setBirdsEyeScene(nullptr); });
    setBirdsEyeScene(view ? view->scene() : nullptr);
}

BirdsEyeZoomDelegate* MultiTrackBirdsEyeGraphicsView::zoomDelegate() const
{
    return mView ? qobject_cast<BirdsEyeZoomDelegate*>(mView.data()) : nullptr;
}

void MultiTrackBirdsEyeGraphicsView::zoomToFit()
{
    if (BirdsEyeZoomDelegate* delegate = zoomDelegate())
        delegate->zoomToFit();
}

void MultiTrackBirdsEyeGraphicsView::clearHorizontalScrollBar()
{
    mHorizontal = nullptr;
}

void MultiTrackBirdsEyeGraphicsView::clearVerticalScrollBar()
{
    mVertical = nullptr;
}

QRectF MultiTrackBirdsEyeGraphicsView::visibleArea() const
{
    if (!mView || !scene())
        return QRectF();
    if (!zoomDelegate() || !mHorizontal || !mVertical) {
        // A plain graphics view: the part of its scene it shows.
        const QRectF shown = mView->mapToScene(mView->viewport()->rect()).boundingRect();
        return mapFromScene(shown).boundingRect();
    }
    // Page step plus maximum is the full scroll length, counted from 0. With a page step of 200, a
    // maximum of 800, a value of 400 and a viewport 500 pixels wide, the area starts at 200 and is
    // 100 wide.
    const double h = mHorizontal->pageStep() + mHorizontal->maximum();
    const double v = mVertical->pageStep() + mVertical->maximum();
    if (h <= 0 || v <= 0)
        return QRectF();
    const double w = viewport()->width();
    const double ht = viewport()->height();
    return QRectF(mHorizontal->value() / h * w, mVertical->value() / v * ht, mHorizontal->pageStep() / h * w,
        mVertical->pageStep() / v * ht);
}

QRectF MultiTrackBirdsEyeGraphicsView::frameRect() const
{
    QRectF frame = visibleArea();
    if (frame.isNull())
        return frame;
    // A very narrow area is widened about its centre so that both handles can still be grabbed:
    // 100 to 102 becomes 97 to 105. Only the frame is widened; drags calculate with visibleArea().
    if (frame.width() < 8) {
        const double centre = frame.center().x();
        frame.setLeft(centre - 4);
        frame.setRight(centre + 4);
    }
    return frame;
}

QRectF MultiTrackBirdsEyeGraphicsView::leftHandle() const
{
    if (!zoomDelegate())
        return QRectF();
    const QRectF frame = frameRect();
    // The strip is 5 pixels wide and reaches 2 outside the frame: for a left edge at 97 it covers
    // 95 to 100. On the narrowest frame, 97 to 105, the right handle covers 102 to 107, so the two
    // never overlap.
    return QRectF(frame.topLeft(), frame.bottomLeft() + QPointF(5, 0)).translated(-2, 0);
}

QRectF MultiTrackBirdsEyeGraphicsView::rightHandle() const
{
    if (!zoomDelegate())
        return QRectF();
    const QRectF frame = frameRect();
    return QRectF(frame.topRight() - QPointF(5, 0), frame.bottomRight()).translated(2, 0);
}

void MultiTrackBirdsEyeGraphicsView::centreOn(const QPoint& position)
{
    // Centring needs only the scroll bars, so any followed view can be steered.
    if (!mView || width() <= 0 || height() <= 0)
        return;
    if (mHorizontal)
        centreScrollBarOn(mHorizontal, double(position.x()) / width());
    if (mVertical)
        centreScrollBarOn(mVertical, double(position.y()) / height());
}

double MultiTrackBirdsEyeGraphicsView::axisPositionAt(double viewX) const
{
    BirdsEyeZoomDelegate* delegate = zoomDelegate();
    const Ruler* scale = delegate ? delegate->ruler() : nullptr;
    if (!scale)
        return 0.0;
    // The scale ratio is axis units per scene pixel: at 0.01 with a minimum of 2, scene x 500 lies
    // at 7. resizeEdge() applies the inverse.
    return scale->scaleRatio() * mapToScene(QPoint(int(viewX), 0)).x() + scale->minimum();
}

void MultiTrackBirdsEyeGraphicsView::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const QRectF shown = visibleArea();
    if (!zoomDelegate()) {
        // A plain graphics view is only steered: the press centres it on the point.
        centreOn(event->pos());
        mDragging = true;
        return;
    }
    // The handles are tested first because they overlap the frame, where a press would otherwise
    // start a move. The anchor is the opposite edge, kept as an axis position because its scene x
    // changes with the scale.
    if (leftHandle().contains(event->pos())) {
        mGrabOffset = shown.topLeft().toPoint() - event->pos();
        mAnchorPosition = axisPositionAt(shown.right());
        mResizingLeft = true;
    } else if (rightHandle().contains(event->pos())) {
        mGrabOffset = shown.topRight().toPoint() - event->pos();
        mAnchorPosition = axisPositionAt(shown.left());
        mResizingRight = true;
    } else {
        const bool inside = shown.contains(event->pos());
        // Inside the area the offset keeps the grabbed point under the mouse; outside it is zero,
        // so the area jumps to be centred on the press. Only that jump can change the vertical
        // position.
        mGrabOffset = inside ? shown.center().toPoint() - event->pos() : QPoint();
        QPoint target = event->pos() + mGrabOffset;
        if (inside)
            target.setY(int(shown.center().y()));
        centreOn(target);
    }
    mDragging = true;
    viewport()->update();
}

void MultiTrackBirdsEyeGraphicsView::resizeEdge(int mouseX)
{
    BirdsEyeZoomDelegate* delegate = zoomDelegate();
    Ruler* scale = delegate ? delegate->ruler() : nullptr;
    if (!scale || !mHorizontal || mHorizontal->pageStep() <= 0 || !scene())
        return;
    const QRectF shown = visibleArea();
    double pixels = 0.0;
    if (mResizingLeft)
        pixels = int(shown.right()) - std::max(0, mGrabOffset.x() + mouseX);
    else
        pixels = std::min(viewport()->width(), mGrabOffset.x() + mouseX) - int(shown.left());
    // An edge dragged onto or past the opposite one gives no usable width, so the last scale
    // stays.
    if (pixels <= 0)
        return;
    const double sceneWidth = scene()->sceneRect().width();
    // The new width's share of the whole axis length is spread over one page step. With a scene
    // 2000 wide at ratio 0.01 the axis is 20 units long; 50 of 400 pixels is 2.5 units, and a page
    // step of 500 gives 0.005.
    const double ratio = std::max(pixels / viewport()->width() * (scale->scaleRatio() * sceneWidth) / mHorizontal->pageStep(),
        scale->minimumScaleRatio());
    scale->setScaleRatio(ratio);
    // The ratio is read back from the ruler, so the anchor suits the scale now in force. Anchor 15
    // with minimum 0 at 0.005 is scene x 3000; as the right edge it needs the scroll value one
    // page step lower, 2500.
    const double anchor = (mAnchorPosition - scale->minimum()) / scale->scaleRatio();
    mHorizontal->setValue(int(mResizingLeft ? anchor - mHorizontal->pageStep() : anchor));
}

void MultiTrackBirdsEyeGraphicsView::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (!mDragging) {
        if (leftHandle().contains(event->pos()) || rightHandle().contains(event->pos()))
            viewport()->setCursor(Qt::SizeHorCursor);
        else
            viewport()->unsetCursor();
        return;
    }
    if (!zoomDelegate()) {
        centreOn(event->pos());
    } else if (mResizingLeft || mResizingRight) {
        resizeEdge(event->pos().x());
    } else {
        QPoint target = event->pos() + mGrabOffset;
        // Moving the frame scrolls sideways only: the vertical centre is fed back unchanged.
        target.setY(int(visibleArea().center().y()));
        centreOn(target);
    }
    viewport()->update();
}

void MultiTrackBirdsEyeGraphicsView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton)
        mDragging = mResizingLeft = mResizingRight = false;
}

void MultiTrackBirdsEyeGraphicsView::focusOutEvent(QFocusEvent* event)
{
    // The release may go elsewhere once focus is lost, and the frame would then follow the mouse
    // with no button held.
    mDragging = mResizingLeft = mResizingRight = false;
    BirdsEyeGraphicsView::focusOutEvent(event);
}

void MultiTrackBirdsEyeGraphicsView::wheelEvent(QWheelEvent* event)
{
    event->accept();
    const QPoint at = event->position().toPoint();
    // Alt with the wheel outside the frame brings the view there instead of passing the wheel on
    // to the delegate.
    if (event->modifiers().testFlag(Qt::AltModifier) && !frameRect().contains(at)) {
        centreOn(at);
        return;
    }
    if (BirdsEyeZoomDelegate* delegate = zoomDelegate())
        delegate->handleWheel(event, mapToScene(at));
}

void MultiTrackBirdsEyeGraphicsView::contextMenuEvent(QContextMenuEvent* event)
{
    if (!zoomDelegate())
        return;
    QMenu menu;
    menu.addAction(QStringLiteral("Zoom To Fit"), this, &MultiTrackBirdsEyeGraphicsView::zoomToFit);
    menu.exec(event->globalPos());
    event->accept();
}
