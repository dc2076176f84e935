/*
 * Draws the overlay's items and turns mouse and key input on them into actions on the controls
 * underneath. Items keep no geometry of their own: they ask the renderer or scroll bar for it on
 * each call, in window coordinates, so outlines follow controls that move. A press on a bindable
 * item goes through focusItem to the shared selection, and a change of bindings comes back as a
 * signal that flashes the item and refreshes its bubble. When the thing an item stands for is
 * destroyed, the item drops its pointer, becomes empty and deletes itself later.
 */
#include "ControlSurfaces/ControlSurfaceBindingViewItems.h"

#include "ControlSurfaces/ControlSurfaceBindable.h"
#include "ControlSurfaces/ControlSurfaceBindingView.h"
#include "Controls/ControlSurfaceBindableSource.h"
#include "Framework/SelectionTint.h"
#include "TimerWithTimeElapsed.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>

namespace {

QColor itemStyleColor(const char* name)
{
    return styleColor(QStringLiteral("ControlSurfaces.BindingViewItem.") + QLatin1String(name));
}

QColor bubbleStyleColor(const char* name)
{
    return styleColor(QStringLiteral("ControlSurfaces.BindingViewItemBubble.") + QLatin1String(name));
}

TimerWithTimeElapsed* fadeTimer()
{
    return ControlSurfaceBindingView::fadeTimer();
}

// Null when the bindable, its source or the source's renderer is missing, so callers need a single
// check.
ControlSurfaceBindableRenderer* rendererOf(const ControlSurfaceBindable* bindable)
{
    ControlSurfaceBindableSource* source = bindable ? bindable->source() : nullptr;
    return source ? source->renderer() : nullptr;
}

} // namespace

BindableItem::BindableItem(ControlSurfaceBindable* bindable, ControlSurfaceBindingView* view,
                           ControlSurfaceBindableSelection* selection, QGraphicsItem* parent)
    : QGraphicsObject(parent)
    , mBindable(bindable)
    , mView(view)
    , mSelection(selection)
{
    // Without this flag the item could not take keyboard focus, and Delete would not reach
    // keyPressEvent.
    setFlag(QGraphicsItem::ItemIsFocusable);
    setAcceptHoverEvents(true);
    connect(bindable, &ControlSurfaceBindable::bindingsChanged, this, &BindableItem::updateForAssignmentChange);
    connect(bindable, &ControlSurfaceBindable::messageReceived, this, &BindableItem::beginFadeOut);
    connect(bindable, &QObject::destroyed, this, &BindableItem::handleBinableLoss);
}

// The item owns its bindable. The selection is cleared first so that it doesn't keep a deleted
// control, and the signals are cut before the delete so that destroyed doesn't call back into this
// half-destroyed item. After handleBinableLoss mBindable is null and this part is skipped.
BindableItem::~BindableItem()
{
    // The bubble is a child of the shade and not of this item, so it would stay on screen if it
    // weren't deleted here.
    deleteBubble();
    if (mBindable) {
        if (mSelection && mSelection->bindable() == mBindable)
            mSelection->setBindable(nullptr);
        disconnect(mBindable, nullptr, this, nullptr);
        delete mBindable;
    }
}

BindableItemBubble* BindableItem::bubble() const
{
    return mBubble.data();
}

// Selection wins over binding state: a selected control shows the focused colour whether or not it
// is bound.
QColor BindableItem::itemColor() const
{
    if (mBindable && mSelection && mSelection->bindable() == mBindable)
        return itemStyleColor("FocusedColor");
    if (mBindable && mBindable->hasCustomBindings())
        return itemStyleColor("AssignedColor");
    return itemStyleColor("UnassignedColor");
}

// Asked of the renderer each time, so a scrolled control needs no update of the item. Empty once
// the bindable or the view is gone.
QRectF BindableItem::boundingRect() const
{
    ControlSurfaceBindableRenderer* renderer = rendererOf(mBindable);
    return renderer && mView ? renderer->overlayRect(mView) : QRectF();
}

QPainterPath BindableItem::shape() const
{
    ControlSurfaceBindableRenderer* renderer = rendererOf(mBindable);
    return renderer && mView ? renderer->overlayShape(mView) : QPainterPath();
}

void BindableItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    ControlSurfaceBindableRenderer* renderer = rendererOf(mBindable);
    if (!renderer || !mView)
        return;
    painter->setRenderHint(QPainter::Antialiasing, true);
    const QColor color = itemColor();
    // The flash fills the control's shape with the item colour at an alpha that follows mFlash,
    // for example 127 at 0.5. Save and restore keep the clip from cutting off the outline drawn
    // afterwards.
    if (mFlash > 0.0f) {
        QColor fill = color;
        fill.setAlpha(int(mFlash * 255.0f));
        painter->save();
        painter->setClipPath(shape());
        painter->setPen(Qt::NoPen);
        painter->fillRect(boundingRect(), fill);
        painter->restore();
    }
    // Here mBindable can't be null, since rendererOf found a renderer through it. Bound controls
    // get a half-transparent hatch, unbound ones a bare outline.
    if (mBindable->hasCustomBindings()) {
        QColor hatch = color;
        hatch.setAlpha(128);
        painter->setPen(QPen(color, 2));
        painter->setBrush(QBrush(hatch, Qt::BDiagPattern));
    } else {
        painter->setPen(QPen(color, 2));
        painter->setBrush(Qt::NoBrush);
    }
    renderer->paintInOverlay(painter, mView);
}

void BindableItem::updateForAssignmentChange()
{
    beginFadeOut();
}

// Starts the flash, or restarts it at full strength when messages keep coming. The unique
// connection matters then: a second one would run updateFadeOut twice per tick and halve the
// duration.
void BindableItem::beginFadeOut()
{
    mFlash = 1.0f;
    mHold = flashHold;
    connect(fadeTimer(), &TimerWithTimeElapsed::timeout, this, &BindableItem::updateFadeOut, Qt::UniqueConnection);
    update();
}

void BindableItem::updateFadeOut()
{
    const int elapsed = fadeTimer()->elapsed();
    // Holds full strength first, with no repaint as nothing changes. With ticks of 20 ms, mHold
    // goes from 200 to 0 in ten ticks, and an eleventh takes it below 0. After that each tick
    // removes 20 / 150, about 0.13, so the fade ends on the eighth.
    if (mHold >= 0) {
        mHold -= elapsed;
        return;
    }
    mFlash -= float(elapsed) / flashFade;
    if (mFlash <= 0.0f) {
        mFlash = 0.0f;
        disconnect(fadeTimer(), &TimerWithTimeElapsed::timeout, this, &BindableItem::updateFadeOut);
    }
    update();
}

void BindableItem::clearMapping()
{
    // The item can outlive its bindable until its deferred deletion runs, hence the check.
    if (mBindable)
        mBindable->clearMapping();
}

// Runs from the bindable's destroyed signal, so the pointer is compared with the selection and not
// followed. Setting it to null keeps the destructor from deleting the bindable a second time.
void BindableItem::handleBinableLoss()
{
    if (mSelection && mSelection->bindable() == mBindable)
        mSelection->setBindable(nullptr);
    mBindable = nullptr;
    deleteBubble();
    prepareGeometryChange();
    deleteLater();
}

void BindableItem::focusItem(QGraphicsScene* scene, BindableItem* item, ControlSurfaceBindableSelection* selection)
{
    if (!selection)
        return;
    // Finds the item that holds the selection so that it can be repainted in its unselected
    // colour. The given item is skipped, so pressing a selected control again doesn't deselect it
    // in between.
    for (QGraphicsItem* each : scene ? scene->items() : QList<QGraphicsItem*>()) {
        auto* other = qobject_cast<BindableItem*>(each->toGraphicsObject());
        if (!other || other == item || !other->mBindable || other->mBindable != selection->bindable())
            continue;
        selection->setBindable(nullptr);
        other->update();
    }
    if (!item)
        return;
    selection->setBindable(item->mBindable);
    if (item->mBubble) {
        // If the control is unbound, its open bubble changes from "(Unbound)" to the prompt to
        // move a control.
        item->mBubble->setOverlayFocus(true);
        item->mBubble->updateText();
    }
    item->update();
}

void BindableItem::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    QMenu menu;
    QAction* unbind = menu.addAction(tr("Unbind"));
    unbind->setEnabled(mBindable && mBindable->hasCustomBindings());
    connect(unbind, &QAction::triggered, this, &BindableItem::clearMapping);
    menu.exec(event->screenPos());
    event->accept();
}

void BindableItem::hoverEnterEvent(QGraphicsSceneHoverEvent*)
{
    showBubble();
    update();
}

void BindableItem::hoverLeaveEvent(QGraphicsSceneHoverEvent*)
{
    deleteBubble();
    update();
}

// Replaces any earlier bubble. The parent is the shade, whose rectangle placement() uses as the
// limit, and as a sibling the bubble isn't confined to this item. The anchor lies 8 pixels inside
// the lower edge: for an outline at (100, 50) of size 40 by 30 it is (120, 72).
void BindableItem::showBubble()
{
    deleteBubble();
    if (!mBindable)
        return;
    const QRectF bounds = boundingRect();
    mBubble = new BindableItemBubble(QPointF(bounds.center().x(), bounds.bottom() - 8), mBindable, parentItem());
    if (mSelection && mSelection->bindable() == mBindable)
        mBubble->setOverlayFocus(true);
}

void BindableItem::deleteBubble()
{
    // The bubble is the shade's child: gone already when the overlay goes first.
    delete mBubble.data();
    mBubble = nullptr;
}

void BindableItem::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete) {
        clearMapping();
        event->accept();
        return;
    }
    // Ignored so that other keys can travel on instead of ending at this item.
    event->ignore();
}

void BindableItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // A right press is about to open the context menu, so the bubble is taken away first.
    if (event->buttons() & Qt::RightButton)
        deleteBubble();
    focusItem(scene(), this, mSelection);
    event->accept();
}

void BindableItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    clearMapping();
    // The base handler calls mousePressEvent, so the control whose bindings were just cleared is
    // selected as well.
    QGraphicsObject::mouseDoubleClickEvent(event);
}

BindableItemBubble::BindableItemBubble(const QPointF& anchor, ControlSurfaceBindable* bindable, QGraphicsItem* parent)
    : QGraphicsObject(parent)
    , mBindable(bindable)
    , mAnchor(anchor)
{
    // The font is set before updateText, because the size of the box is measured with it.
    mFont.setPixelSize(12);
    auto* shadow = new QGraphicsDropShadowEffect;
    shadow->setColor(Qt::black);
    shadow->setBlurRadius(8);
    shadow->setOffset(3, 3);
    // The item takes ownership of the effect.
    setGraphicsEffect(shadow);
    if (bindable)
        connect(bindable, &ControlSurfaceBindable::bindingsChanged, this, &BindableItemBubble::updateText);
    updateText();
}

void BindableItemBubble::updateText()
{
    // The box is computed from mText, so the scene has to be told before the text changes.
    prepareGeometryChange();
    if (mBindable && mBindable->hasCustomBindings()) {
        mTextColor = bubbleStyleColor("AssignedTextColor");
        mText = mBindable->bindingDescriptions().join(QLatin1Char('\n'));
    } else {
        mTextColor = bubbleStyleColor("UnassignedTextColor");
        mText = mOverlayFocus ? tr("(Move the OSC or Midi control you'd like to bind)") : tr("(Unbound)");
    }
    update();
}

void BindableItemBubble::setOverlayFocus(bool focus)
{
    mOverlayFocus = focus;
    updateText();
}

QRectF BindableItemBubble::boundingRect() const
{
    return placement(nullptr);
}

bool BindableItemBubble::isFlipped() const
{
    bool flipped = false;
    placement(&flipped);
    return flipped;
}

// Works out the box, pointer included, from the anchor and the text. With the anchor at (100, 50)
// and text of 60 by 15 it starts at (75, 50) and measures 85 by 39: 14 of the extra 24 in height
// are for the pointer, and 10 are padding.
QRectF BindableItemBubble::placement(bool* flipped) const
{
    const QSizeF text = QFontMetricsF(mFont).boundingRect(QRectF(0, 0, 10000, 10000), Qt::AlignLeft, mText).size();
    QRectF box(mAnchor.x() - 25, mAnchor.y(), text.width() + 25, text.height() + 24);
    const QPointF limit = (parentItem() ? parentItem()->boundingRect().bottomRight() : box.bottomRight())
        - QPointF(10, 10);
    // Keeps 10 pixels free at the shade's right edge. In a shade 800 wide, a box ending at 840
    // moves left by 50, while the pointer stays on the anchor.
    if (box.right() > limit.x())
        box.translate(limit.x() - box.right(), 0);
    // Too low a box moves up by its own height, so that its bottom lies on the anchor. In a shade
    // 600 high the limit is 590: an anchor at 580 with a height of 39 would reach 619, so the box
    // runs from 541 to 580.
    const bool above = box.bottom() > limit.y();
    if (above)
        box.translate(0, -box.height());
    if (flipped)
        *flipped = above;
    return box;
}

void BindableItemBubble::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    bool flipped = false;
    const QRectF box = placement(&flipped);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setFont(mFont);
    const QColor background = bubbleStyleColor("BackgroundColor");
    painter->setPen(background);
    painter->setBrush(background);
    // The triangle has its tip on the anchor and its base 14 pixels away, below it or, when
    // flipped, above it.
    const qreal tip = flipped ? -14 : 14;
    const QPointF pointer[] = {mAnchor, mAnchor + QPointF(-10, tip), mAnchor + QPointF(10, tip)};
    painter->drawPolygon(pointer, 3);
    // The body is the box without the 14 pixels of the pointer. A box from 50 to 89 gives a body
    // from 64 to 89, and a flipped one from 541 to 580 gives 541 to 566, which meets the pointer's
    // base either way.
    QRectF body = box.adjusted(0, 0, 0, -14);
    if (!flipped)
        body.translate(0, 14);
    painter->drawRoundedRect(body, 5, 5);
    painter->setPen(mTextColor);
    painter->drawText(body, Qt::AlignCenter, mText);
}

NonBindableItem::NonBindableItem(ControlSurfaceNonBindableRenderer* renderer, ControlSurfaceBindingView* view,
                                 QGraphicsItem* parent)
    : QGraphicsObject(parent)
    , mRenderer(renderer)
    , mView(view)
{
    // mRenderer is a plain pointer that doesn't clear itself, so the end of its graphics object is
    // taken as the sign to drop it.
    if (QGraphicsObject* object = renderer->graphicsObject())
        connect(object, &QObject::destroyed, this, &NonBindableItem::handleRendererLoss);
}

QRectF NonBindableItem::boundingRect() const
{
    return mRenderer && mView ? mRenderer->overlayRect(mView) : QRectF();
}

QPainterPath NonBindableItem::shape() const
{
    return mRenderer && mView ? mRenderer->overlayShape(mView) : QPainterPath();
}

void NonBindableItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!mRenderer || !mView)
        return;
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(itemStyleColor("UnassignedColor"), 2));
    painter->setBrush(Qt::NoBrush);
    mRenderer->paintInOverlay(painter, mView);
}

// With mRenderer null, the item has empty geometry and paints nothing until the deferred deletion
// runs.
void NonBindableItem::handleRendererLoss()
{
    prepareGeometryChange();
    mRenderer = nullptr;
    deleteLater();
}

ScrollBarItem::ScrollBarItem(QScrollBar* scrollBar, QGraphicsItem* parent)
    : QGraphicsObject(parent)
    , mScrollBar(scrollBar)
{
    connect(scrollBar, &QObject::destroyed, this, &ScrollBarItem::handleScrollBarLoss);
    // The bar's own events tell the item when it moves, resizes, appears or hides.
    scrollBar->installEventFilter(this);
}

QScrollBar* ScrollBarItem::scrollBar() const
{
    return mScrollBar.data();
}

bool ScrollBarItem::standsFor(const QScrollBar* scrollBar) const
{
    return scrollBar && scrollBar == mScrollBar.data();
}

bool ScrollBarItem::isShown() const
{
    return mScrollBar && mScrollBar->isVisible();
}

// Follows mScrollBar without a check, so callers must first make sure that the bar still exists.
QPointF ScrollBarItem::positionInWindow() const
{
    return QPointF(mScrollBar->mapTo(mScrollBar->window(), QPoint(0, 0)));
}

bool ScrollBarItem::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::Hide:
        prepareGeometryChange();
        update();
        break;
    default:
        break;
    }
    // The event is passed on, so the scroll bar still handles it itself.
    return QGraphicsObject::eventFilter(watched, event);
}

QRectF ScrollBarItem::boundingRect() const
{
    if (!isShown())
        return QRectF();
    // The margin of 2 covers the outline: paint() draws it 1 pixel outside the bar, and half of
    // the 2-pixel pen adds another.
    return QRectF(mScrollBar->rect()).adjusted(-2, -2, 2, 2).translated(positionInWindow());
}

// The handle's share of the bar, on a scale from 0 to pageStep + maximum. With a page of 100, a
// maximum of 300, a value of 150 and a height of 200, it starts at 150 / 400 * 200 = 75 and is 50
// long.
QRectF ScrollBarItem::handleRect() const
{
    if (!isShown())
        return QRectF();
    const double range = double(mScrollBar->pageStep() + mScrollBar->maximum());
    // With nothing to scale by, the handle fills the bar, which also avoids a division by zero.
    if (range <= 0)
        return QRectF(QPointF(0, 0), QSizeF(mScrollBar->size()));
    const double start = mScrollBar->value() / range;
    const double length = mScrollBar->pageStep() / range;
    if (mScrollBar->orientation() == Qt::Vertical)
        return QRectF(0, start * mScrollBar->height(), mScrollBar->width(), length * mScrollBar->height());
    return QRectF(start * mScrollBar->width(), 0, length * mScrollBar->width(), mScrollBar->height());
}

void ScrollBarItem::setValueFromPosition(const QPointF& p)
{
    if (!mScrollBar)
        return;
    const bool horizontal = mScrollBar->orientation() == Qt::Horizontal;
    const double extent = horizontal ? mScrollBar->width() : mScrollBar->height();
    if (extent <= 0)
        return;
    const double fraction = (horizontal ? p.x() : p.y()) / extent;
    // The inverse of handleRect, with the position taken as the handle's centre. In the example
    // there, 100 of 200 gives 400 * 0.5 - 50 = 150. Positions past the ends are harmless, since
    // setValue clamps to the bar's range.
    const int value = int((mScrollBar->pageStep() + mScrollBar->maximum()) * fraction) - mScrollBar->pageStep() / 2;
    mScrollBar->setValue(value);
    // The outlines of the scrolled controls move with them.
    if (scene())
        scene()->update();
}

void ScrollBarItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isShown()) {
        // An ignored press is offered to the item beneath instead.
        event->ignore();
        return;
    }
    const QPointF position = event->pos() - positionInWindow();
    const QRectF handle = handleRect();
    // Pressing on the handle stores the distance to its centre, so it doesn't jump: on a handle
    // from 75 to 125, a press at 90 gives an offset of 10 and leaves the value alone. Beside the
    // handle the offset is zero, and the handle centres on the click.
    mGrabOffset = handle.contains(position) ? QPointF(handle.center().toPoint()) - position : QPointF(0, 0);
    setValueFromPosition(position + mGrabOffset);
    mDragging = true;
    update();
    event->accept();
}

void ScrollBarItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    // The bar can be destroyed during a drag, so it is checked on each move.
    if (!mDragging || !mScrollBar)
        return;
    setValueFromPosition(event->pos() - positionInWindow() + mGrabOffset);
    update();
}

void ScrollBarItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    mDragging = false;
    event->accept();
}

void ScrollBarItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!isShown())
        return;
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->save();
    // handleRect() is in the bar's own coordinates, so the painter is moved to the bar's corner
    // first.
    painter->translate(positionInWindow());
    painter->setPen(QPen(itemStyleColor("UnassignedColor"), 2));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(QRectF(mScrollBar->rect()).adjusted(-1, -1, 1, 1), 4, 4);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::white);
    painter->drawRoundedRect(handleRect().adjusted(2, 2, -2, -2), 4, 4);
    painter->restore();
}

void ScrollBarItem::handleScrollBarLoss()
{
    prepareGeometryChange();
    mScrollBar = nullptr;
    deleteLater();
}
