/*
 * Keeps the lists of bindable parts, non-bindable parts and scroll bars, and maps item geometry
 * into window coordinates for the overlay. A constructor announces its part, which marks the
 * pointer as pending and emits a queued signal; the delayed slot then moves it to its list and
 * reports it as added. Destructors take the pointer out of both places. The overlay methods start
 * from controlItem(), look for a view of its scene in the given window and place their result with
 * mapToWindow().
 */
#include "Controls/ControlSurfaceBindableSource.h"

#include <QGraphicsObject>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QScrollBar>

ControlSurfaceBindableRegistry* ControlSurfaceBindableRegistry::instance()
{
    // The registry is never deleted, so parts destroyed late during shutdown can still unregister.
    static auto* registry = new ControlSurfaceBindableRegistry;
    return registry;
}

ControlSurfaceBindableRegistry::ControlSurfaceBindableRegistry()
{
    // A queued connection copies its arguments through the meta-type system, so both pointer types
    // are registered before the first announcement can be emitted.
    qRegisterMetaType<ControlSurfaceBindableSource*>();
    qRegisterMetaType<ControlSurfaceNonBindableRenderer*>();
    connect(this, &ControlSurfaceBindableRegistry::bindableSourceAddedPending, this,
            &ControlSurfaceBindableRegistry::registerBindableSourceDelayed, Qt::QueuedConnection);
    connect(this, &ControlSurfaceBindableRegistry::nonBindableRendererAddedPending, this,
            &ControlSurfaceBindableRegistry::registerNonBindableRendererDelayed, Qt::QueuedConnection);
}

void ControlSurfaceBindableRegistry::announce(ControlSurfaceBindableSource* source)
{
    mPendingSources.insert(source);
    emit bindableSourceAddedPending(source);
}

void ControlSurfaceBindableRegistry::announce(ControlSurfaceNonBindableRenderer* renderer)
{
    mPendingRenderers.insert(renderer);
    emit nonBindableRendererAddedPending(renderer);
}

void ControlSurfaceBindableRegistry::registerBindableSourceDelayed(ControlSurfaceBindableSource* bindable)
{
    // The pointer may dangle by now, so it is only looked up, not followed. If a part is destroyed
    // before delivery and a new one is announced at the same address, two calls arrive: the first
    // registers the new part, the second finds nothing pending and returns.
    if (!mPendingSources.remove(bindable) || mSources.contains(bindable))
        return;
    mSources.append(bindable);
    emit bindableSourceAdded(bindable);
}

void ControlSurfaceBindableRegistry::registerNonBindableRendererDelayed(ControlSurfaceNonBindableRenderer* renderer)
{
    if (!mPendingRenderers.remove(renderer) || mNonBindable.contains(renderer))
        return;
    mNonBindable.append(renderer);
    emit nonBindableRendererAdded(renderer);
}

void ControlSurfaceBindableRegistry::unregisterBindableSource(ControlSurfaceBindableSource* source)
{
    mPendingSources.remove(source);
    // A part that was still pending leaves silently, since listeners were never told that it was
    // added.
    if (mSources.removeAll(source) > 0)
        emit bindableSourceRemoved(source);
}

bool ControlSurfaceBindableRegistry::containsSource(const ControlSurfaceBindableSource* source) const
{
    return isPending(source) || mSources.contains(const_cast<ControlSurfaceBindableSource*>(source));
}

bool ControlSurfaceBindableRegistry::isPending(const ControlSurfaceBindableSource* source) const
{
    return mPendingSources.contains(source);
}

void ControlSurfaceBindableRegistry::unregisterNonBindableRenderer(ControlSurfaceNonBindableRenderer* renderer)
{
    mPendingRenderers.remove(renderer);
    if (mNonBindable.removeAll(renderer) > 0)
        emit nonBindableRendererRemoved(renderer);
}

void ControlSurfaceBindableRegistry::registerScrollBar(QScrollBar* scrollBar)
{
    // The duplicate check also keeps destroyed() from being connected twice for the same scroll
    // bar.
    if (!scrollBar || mScrollBars.contains(scrollBar))
        return;
    mScrollBars.append(scrollBar);
    connect(scrollBar, &QObject::destroyed, this, &ControlSurfaceBindableRegistry::removeDestroyedScrollBar);
    emit scrollBarAdded(scrollBar);
}

void ControlSurfaceBindableRegistry::removeDestroyedScrollBar()
{
    // The sender is being destroyed: compare its address only.
    auto* scrollBar = static_cast<QScrollBar*>(sender());
    if (mScrollBars.removeAll(scrollBar) > 0)
        emit scrollBarRemoved(scrollBar);
}

ControlSurfaceBindableSource::ControlSurfaceBindableSource()
{
    ControlSurfaceBindableRegistry::instance()->announce(this);
}

ControlSurfaceBindableSource::~ControlSurfaceBindableSource()
{
    // The derived part is already gone here, so receivers of the removal signal may compare the
    // pointer but must not call its pure virtual methods.
    ControlSurfaceBindableRegistry::instance()->unregisterBindableSource(this);
}

ControlSurfaceNonBindableRenderer::ControlSurfaceNonBindableRenderer()
{
    ControlSurfaceBindableRegistry::instance()->announce(this);
}

ControlSurfaceNonBindableRenderer::~ControlSurfaceNonBindableRenderer()
{
    ControlSurfaceBindableRegistry::instance()->unregisterNonBindableRenderer(this);
}

QGraphicsObject* ControlSurfaceBindableRenderer::graphicsObject()
{
    QGraphicsItem* item = controlItem();
    return item ? item->toGraphicsObject() : nullptr;
}

void ControlSurfaceBindableRenderer::addClipItem(QGraphicsItem* item)
{
    if (item && !mClipItems.contains(item))
        mClipItems.append(item);
}

QGraphicsView* ControlSurfaceBindableRenderer::viewInWindowOf(const QWidget* widget)
{
    QGraphicsItem* item = controlItem();
    QGraphicsScene* scene = item ? item->scene() : nullptr;
    if (!scene || !widget)
        return nullptr;
    // A view of a hidden tab shows nothing there: outlining its controls would mark whatever
    // covers that place.
    for (QGraphicsView* view : scene->views()) {
        if (view->window() == widget->window() && view->isVisible())
            return view;
    }
    return nullptr;
}

QPointF ControlSurfaceBindableRenderer::mapToWindow(const QPointF& point, const QGraphicsItem* item,
                                                    const QGraphicsView* view)
{
    // The viewport transform accounts for scrolling and zoom. With scene x 10 at the viewport's
    // left edge, no zoom and the viewport at window x 200, an item point at scene x 50 maps to 40
    // and then to 240.
    const QPointF inViewport = view->viewportTransform().map(item->mapToScene(point));
    return inViewport + QPointF(view->viewport()->mapTo(view->window(), QPoint(0, 0)));
}

namespace {

QRectF viewRectInWindow(const QGraphicsView* view)
{
    return QRectF(QPointF(view->mapTo(view->window(), QPoint(0, 0))), QSizeF(view->size()));
}

} // namespace

bool ControlSurfaceBindableRenderer::isShown()
{
    QGraphicsItem* item = controlItem();
    return item && item->isVisible();
}

QRectF ControlSurfaceBindableRenderer::overlayRect(const QWidget* widget)
{
    // isShown() comes first because it rules out a null controlItem(), which mapToWindow()
    // dereferences.
    QGraphicsView* view = isShown() ? viewInWindowOf(widget) : nullptr;
    if (!view)
        return QRectF();
    QRectF rect = controlRect();
    // Only the position is mapped; the size stays as controlRect() gives it. A control 40 wide at
    // window x 280, in a view that ends at 300, is then cut to a width of 20.
    rect.moveTopLeft(mapToWindow(rect.topLeft(), controlItem(), view));
    return rect.intersected(viewRectInWindow(view));
}

QPainterPath ControlSurfaceBindableRenderer::overlayShape(const QWidget* widget)
{
    QGraphicsView* view = isShown() ? viewInWindowOf(widget) : nullptr;
    if (!view)
        return QPainterPath();
    return highlightShape().translated(mapToWindow(QPointF(0, 0), controlItem(), view));
}

void ControlSurfaceBindableRenderer::paintInOverlay(QPainter* painter, const QWidget* widget)
{
    QGraphicsView* view = isShown() ? viewInWindowOf(widget) : nullptr;
    if (!view || !painter)
        return;
    painter->save();
    QRectF clip = viewRectInWindow(view);
    for (QGraphicsItem* item : qAsConst(mClipItems)) {
        const QRectF bounds = item->boundingRect();
        // Mapping can swap the corners, for example under a mirroring transform, so the rectangle
        // is normalized before it is intersected.
        const QRectF inWindow(mapToWindow(bounds.topLeft(), item, view), mapToWindow(bounds.bottomRight(), item, view));
        clip &= inWindow.normalized();
    }
    // The clip is in window coordinates, so it must be set before the translation to the item's
    // origin. It replaces the painter's previous clip, which restore() brings back.
    painter->setClipRect(clip, Qt::ReplaceClip);
    painter->translate(mapToWindow(QPointF(0, 0), controlItem(), view));
    paintHighlight(*painter);
    painter->restore();
}
