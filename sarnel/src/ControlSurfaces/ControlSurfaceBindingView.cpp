/*
 * Lays an editing overlay over a window and fades it in and out. The manager makes a view per
 * window and forgets it when the view's destroyed signal arrives. The view fills its scene from
 * the registry, first with what is registered already and then with what is added while it is
 * open, and hangs each item on the shade. Closing runs one way: a fade-out is begun, timer ticks
 * lower the shade's opacity, fadeOutComplete reaches exitOverlay, and the view deletes itself. The
 * fades share one timer, so each object connects to it for the length of its own fade.
 */
#include "ControlSurfaces/ControlSurfaceBindingView.h"

#include "AppStyleProperties.h"
#include "ControlSurfaces/ControlSurfaceBindable.h"
#include "ControlSurfaces/ControlSurfaceBindingViewItems.h"
#include "Controls/ControlSurfaceBindableSource.h"
#include "Framework/SelectionTint.h"
#include "TimerWithTimeElapsed.h"

#include <QEvent>
#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>

ControlSurfaceBindingViewManager* ControlSurfaceBindingViewManager::instance()
{
    // Made on the first call and not deleted here, so the selection and the map of open views
    // outlive each overlay.
    static auto* manager = new ControlSurfaceBindingViewManager;
    return manager;
}

ControlSurfaceBindingViewManager::ControlSurfaceBindingViewManager()
    : mSelection(new ControlSurfaceBindableSelection(this))
{
}

void ControlSurfaceBindingViewManager::showBindingView(QWidget* window)
{
    // A null window, or one that already has an overlay, leaves everything as it is.
    if (!window || mBindingViews.contains(window))
        return;
    auto* view = new ControlSurfaceBindingView(mSelection, window);
    mBindingViews.insert(window, view);
    connect(view, &QObject::destroyed, this, &ControlSurfaceBindingViewManager::bindingViewDestroyed);
    view->raise();
    view->show();
    view->setFocus();
    // The new view is already in the map, so a size of 1 means that the first overlay has just
    // opened. A second one emits nothing.
    if (mBindingViews.size() == 1)
        emit bindingViewActiveChanged();
}

// Drops the map entry whose view has just died, which lets showBindingView open a new overlay on
// that window. The signal carries a half-destroyed object, so its address is compared and nothing
// is called on it.
void ControlSurfaceBindingViewManager::bindingViewDestroyed(QObject* object)
{
    QWidget* window = nullptr;
    for (auto it = mBindingViews.cbegin(); it != mBindingViews.cend(); ++it) {
        if (static_cast<QObject*>(it.value()) == object) {
            window = it.key();
            break;
        }
    }
    if (!window)
        return;
    mBindingViews.remove(window);
    // The counterpart of the emit in showBindingView: sent when the last overlay has gone.
    if (mBindingViews.isEmpty())
        emit bindingViewActiveChanged();
}

TimerWithTimeElapsed* ControlSurfaceBindingView::fadeTimer()
{
    // The initializer runs once, so the timer is started on first use and keeps ticking between
    // fades.
    static TimerWithTimeElapsed* timer = [] {
        auto* made = new TimerWithTimeElapsed;
        made->start(20);
        return made;
    }();
    return timer;
}

ControlSurfaceBindingView::ControlSurfaceBindingView(ControlSurfaceBindableSelection* selection, QWidget* window)
    : QGraphicsView(window)
    , mWindow(window)
    , mSelection(selection)
{
    // The view is a child of the window and gets no resize of its own when the window changes
    // size. The filter passes that on, and the one on the scene catches Escape.
    window->installEventFilter(this);
    setStyleSheet(appStyleString(QStringLiteral("ControlSurfaces.BindingView.StyleSheet")));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setPalette(QPalette(Qt::transparent));
    resize(window->size());

    // The items follow controls that move under them (a scrolled desk): looked up and
    // painted afresh rather than from a cached index.
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    auto* scene = new QGraphicsScene(this);
    scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    scene->installEventFilter(this);
    setScene(scene);
    // The scene starts at the window's origin, so item and window coordinates coincide.
    scene->setSceneRect(window->rect());

    // Must exist before the registry loops below, since the add methods pass it as the parent of
    // each item.
    mBackground = new BindingViewBackground;
    mBackground->setRect(window->rect());
    connect(mBackground, &BindingViewBackground::fadeOutComplete, this, &ControlSurfaceBindingView::exitOverlay);
    scene->addItem(mBackground);

    ControlSurfaceBindableRegistry* registry = ControlSurfaceBindableRegistry::instance();
    connect(registry, &ControlSurfaceBindableRegistry::bindableSourceAdded, this,
            &ControlSurfaceBindingView::addBindableSource);
    connect(registry, &ControlSurfaceBindableRegistry::nonBindableRendererAdded, this,
            &ControlSurfaceBindingView::addNonBindableRenderer);
    connect(registry, &ControlSurfaceBindableRegistry::scrollBarAdded, this,
            &ControlSurfaceBindingView::addScrollBarDelegate);
    for (ControlSurfaceBindableSource* source : registry->sources())
        addBindableSource(source);
    for (ControlSurfaceNonBindableRenderer* renderer : registry->nonBindableRenderers())
        addNonBindableRenderer(renderer);
    for (QScrollBar* scrollBar : registry->scrollBars())
        addScrollBarDelegate(scrollBar);
}

// Adds an item for a source whose control is shown in this view's window. The registry serves
// every window, so sources of other windows are skipped here, as are those without a renderer or
// graphics object.
void ControlSurfaceBindingView::addBindableSource(ControlSurfaceBindableSource* source)
{
    ControlSurfaceBindableRenderer* renderer = source ? source->renderer() : nullptr;
    QGraphicsObject* control = renderer ? renderer->graphicsObject() : nullptr;
    if (!control || !renderer->viewInWindowOf(this))
        return;
    // The item takes ownership of this bindable and deletes it in its destructor.
    auto* bindable = new ControlSurfaceBindable(source, control);
    new BindableItem(bindable, this, mSelection, mBackground);
}

void ControlSurfaceBindingView::addNonBindableRenderer(ControlSurfaceNonBindableRenderer* renderer)
{
    if (!renderer || !renderer->graphicsObject() || !renderer->viewInWindowOf(this))
        return;
    new NonBindableItem(renderer, this, mBackground);
}

void ControlSurfaceBindingView::addScrollBarDelegate(QScrollBar* scrollBar)
{
    if (!scrollBar || scrollBar->window() != window())
        return;
    new ScrollBarItem(scrollBar, mBackground);
}

void ControlSurfaceBindingView::exitOverlay()
{
    // Deferred because this slot runs inside a signal of the shade, which belongs to this view's
    // scene. Deleting at once would destroy the sender in the middle of its emit.
    deleteLater();
}

bool ControlSurfaceBindingView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mWindow && event->type() == QEvent::Resize) {
        // View, scene rectangle and shade change together, so that scene coordinates still equal
        // window coordinates and the shade covers the whole window.
        resize(mWindow->size());
        scene()->setSceneRect(mWindow->rect());
        mBackground->setRect(mWindow->rect());
    } else if (watched == scene() && event->type() == QEvent::KeyPress
               && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        event->accept();
        mBackground->beginFadeOut();
        // Stops the key here, before the scene hands it to the focused item.
        return true;
    }
    return QGraphicsView::eventFilter(watched, event);
}

BindingViewBackground::BindingViewBackground(QGraphicsItem* parent)
    : QGraphicsObject(parent)
{
    // Child items inherit this opacity, so fading the shade fades the outlines and bubbles with
    // it.
    setOpacity(0.0);
    connect(ControlSurfaceBindingView::fadeTimer(), &TimerWithTimeElapsed::timeout, this,
            &BindingViewBackground::updateFadeIn);
}

void BindingViewBackground::setRect(const QRectF& rect)
{
    prepareGeometryChange();
    mRect = rect;
}

void BindingViewBackground::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setPen(Qt::NoPen);
    painter->fillRect(mRect, styleColor(QStringLiteral("ControlSurfaces.BindingViewBackground.Color")));
}

void BindingViewBackground::updateFadeIn()
{
    // An elapsed time of 20 ms adds 20 / 400 = 0.05, so a full fade takes about 20 ticks.
    mOpacity += float(ControlSurfaceBindingView::fadeTimer()->elapsed()) / fadeDuration;
    if (mOpacity >= 1.0f) {
        // Clamped to exactly 1, which mouseDoubleClickEvent tests for.
        mOpacity = 1.0f;
        disconnect(ControlSurfaceBindingView::fadeTimer(), nullptr, this, nullptr);
    }
    setOpacity(mOpacity);
}

void BindingViewBackground::beginFadeOut()
{
    // Ends a fade-in that is still running, as otherwise both slots would pull at mOpacity on each
    // tick. The fade-out starts from the opacity reached so far: from 0.5 it takes about 200 ms.
    disconnect(ControlSurfaceBindingView::fadeTimer(), nullptr, this, nullptr);
    connect(ControlSurfaceBindingView::fadeTimer(), &TimerWithTimeElapsed::timeout, this,
            &BindingViewBackground::updateFadeOut, Qt::UniqueConnection);
}

void BindingViewBackground::updateFadeOut()
{
    mOpacity -= float(ControlSurfaceBindingView::fadeTimer()->elapsed()) / fadeDuration;
    const bool done = mOpacity <= 0.0f;
    if (done) {
        mOpacity = 0.0f;
        disconnect(ControlSurfaceBindingView::fadeTimer(), nullptr, this, nullptr);
    }
    setOpacity(mOpacity);
    // Emitted last, after the timer is disconnected, so it is sent once per fade-out.
    if (done)
        emit fadeOutComplete();
}

void BindingViewBackground::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    QMenu menu;
    QAction* exit = menu.addAction(tr("Exit Mappings Edit Mode"));
    connect(exit, &QAction::triggered, this, &BindingViewBackground::beginFadeOut);
    menu.exec(event->screenPos());
    event->accept();
}

void BindingViewBackground::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    auto* view = scene() && !scene()->views().isEmpty()
        ? qobject_cast<ControlSurfaceBindingView*>(scene()->views().first())
        : nullptr;
    // A press on the bare shade passes no item, which deselects a control held by an item of this
    // scene.
    if (view)
        BindableItem::focusItem(scene(), nullptr, view->selection());
    event->accept();
}

void BindingViewBackground::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    // Ignores double clicks while the shade is still fading in or has already begun to lose
    // opacity.
    if (!qFuzzyCompare(mOpacity, 1.0f))
        return;
    beginFadeOut();
    QGraphicsObject::mouseDoubleClickEvent(event);
}
