/*
 * Turns mouse drags and arrow keys on a fader's handles into property values. A press or key first
 * calls takeSteps(), which reads the current value into a coarse and a fine step position.
 * moveBySteps() then advances those positions, maps them through the fader's curve and applies the
 * result. updateControlValue() stores a value and moves the handle to it, so a handle's place
 * follows its value and not the mouse. KindHandle adds a ghost for the dragged value, and
 * FillBetween moves two handles as one by driving their step positions.
 */
#include "Controls/FaderHandles.h"

#include "Controls/FaderBase.h"
#include "Controls/StylePainting.h"
#include "Model/FloatPropertyDescriptor.h"
#include "PropertyAccessor.h"

#include <QCache>
#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>

DragableFaderHandle::DragableFaderHandle(QGraphicsItem* parent)
    : SinglePropertyControlGraphicsWidget(parent)
    , mDragTracker(this)
{
    // Focus by click lets the arrow keys reach the handle that was last pressed.
    setFocusPolicy(Qt::WheelFocus);
}

// Null without a parent or when the parent is another kind of item, so callers test it before use.
FaderBase* DragableFaderHandle::fader() const
{
    return dynamic_cast<FaderBase*>(parentItem());
}

void DragableFaderHandle::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (!mDragTracker.press(event)) {
        // An ignored press is offered to the items beneath, and the moves and release that follow
        // do not come here.
        event->ignore();
        return;
    }
    takeSteps();
    beginValueChange();
}

void DragableFaderHandle::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    const QPointF movement = mDragTracker.move(event);
    FaderBase* base = fader();
    if (movement.isNull() || !base)
        return;
    const int steps = static_cast<int>(base->orientation() == FaderBase::Horizontal ? movement.x() : movement.y());
    // Control is read at each move, so it can be pressed or let go in mid-drag: both step
    // positions are kept current, and the drag goes on from the same place at the other rate.
    moveBySteps(steps, QGuiApplication::keyboardModifiers() & Qt::ControlModifier);
}

void DragableFaderHandle::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    mDragTracker.release(event);
}

void DragableFaderHandle::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    emit doubleClicked();
    // Listeners to doubleClicked() run first, so the focus tested here is what they left.
    if (hasFocus())
        resetValue();
}

void DragableFaderHandle::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const int steps = key == Qt::Key_Up || key == Qt::Key_Right ? 1
        : key == Qt::Key_Down || key == Qt::Key_Left            ? -1
                                                                : 0;
    // Arrow keys may carry the keypad modifier, which must not count as a foreign one. With any
    // modifier but Control left, the key goes to the base class.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    PropertyAccessor* accessor = propertyAccessor();
    if (steps == 0 || (modifiers & ~Qt::ControlModifier) || !accessor || accessor->isReadOnly()) {
        SinglePropertyControlGraphicsWidget::keyPressEvent(event);
        return;
    }
    takeSteps();
    beginValueChange();
    moveBySteps(steps, modifiers & Qt::ControlModifier);
    event->accept();
}

namespace {

// Moves a pair of step positions along a track `length` pixels long: the coarse one by pixels,
// or with `fine` the fine one by fifths of a pixel; the other follows the new value, which is
// made whole for whole-number properties.
float stepAlongTrack(const FaderBase& base, int steps, bool fine, bool integerValued, int& coarse, int& fineStep)
{
    // On a track of 200 pixels the coarse position counts in 200ths and the fine one in 1000ths of
    // the track.
    const int length = base.trackLength();
    float value;
    if (fine) {
        value = curveStepValue(base.curve(), steps, fineStep, 5 * length);
        coarse = curveStepOfValue(base.curve(), value, length);
    } else {
        value = curveStepValue(base.curve(), steps, coarse, length);
        fineStep = curveStepOfValue(base.curve(), value, 5 * length);
    }
    // Only the returned value is rounded, not the step positions, so small moves add up. With a
    // linear curve from 0 to 10 over 200 pixels, a pixel is worth 0.05: nine pixels from 0 give
    // 0.45 and still 0, the tenth gives 0.5 and so 1.
    return integerValued ? std::floor(value + 0.5f) : value;
}

} // namespace

SimpleHandle::SimpleHandle(QGraphicsItem* parent)
    : DragableFaderHandle(parent)
{
}

// Once set by hand, the hot spot is no longer centred when the picture changes.
void SimpleHandle::setHotSpot(const QPointF& hotSpot)
{
    mHotSpot = hotSpot;
    mHotSpotSet = true;
    reposition();
}

// The hot spot has to be settled before reposition(), which subtracts it. A picture of 36 by 25
// gets (18, 12.5) by default.
void SimpleHandle::pictureChanged()
{
    const QPixmap current = picture();
    resize(current.size());
    if (!mHotSpotSet)
        mHotSpot = QPointF(current.width() / 2.0, current.height() / 2.0);
    update();
    reposition();
}

void SimpleHandle::setPropertyAccessor(PropertyAccessor* accessor)
{
    // Every descriptor that is not a float one counts as whole-number; without an accessor values
    // stay unrounded.
    mIntegerValued = accessor && !qobject_cast<FloatPropertyDescriptor*>(accessor->descriptor());
    DragableFaderHandle::setPropertyAccessor(accessor);
}

void SimpleHandle::updateControlValue(const QVariant& value)
{
    mValue = value;
    reposition();
}

void SimpleHandle::updateControlForScopeChanged(bool scopedIn)
{
    mInScope = scopedIn;
    update();
}

void SimpleHandle::updateControlForAnalogousValuesChanged()
{
    mHasAnalogousValues = propertyAccessor() && !propertyAccessor()->analogousAccessors().isEmpty();
    update();
}

// Places the hot spot, not the top left corner, on the value's point of the track. Without a fader
// as parent the handle stays where it is.
void SimpleHandle::reposition()
{
    if (FaderBase* base = fader())
        setPos(base->positionOfValue(mValue.toFloat()) - mHotSpot);
}

void SimpleHandle::takeSteps()
{
    FaderBase* base = fader();
    if (!base)
        return;
    const int length = base->trackLength();
    mCoarseStep = curveStepOfValue(base->curve(), mValue.toFloat(), length);
    mFineStep = curveStepOfValue(base->curve(), mValue.toFloat(), 5 * length);
}

void SimpleHandle::moveBySteps(int steps, bool fine)
{
    if (FaderBase* base = fader())
        applyValueChange(stepAlongTrack(*base, steps, fine, mIntegerValued, mCoarseStep, mFineStep));
}

// Works from the hot spot's present place and leaves the step positions alone, so takeSteps() is
// needed before a later moveBySteps().
void SimpleHandle::moveByOffset(const QPointF& offset)
{
    FaderBase* base = fader();
    if (!base)
        return;
    float value = base->valueAtPoint(base->clampToTrack(pos() + mHotSpot + offset));
    if (mIntegerValued)
        value = std::floor(value + 0.5f);
    applyValueChange(value);
}

QPainterPath SimpleHandle::outline() const
{
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(), picture().size()), 2, 2);
    return path;
}

QPainterPath SimpleHandle::shape() const
{
    return outline();
}

void SimpleHandle::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QPixmap current = picture();
    // Out of scope, only the outline and a marker are drawn in place of the picture.
    if (mInScope || !propertyAccessor()) {
        painter->drawPixmap(0, 0, tintedPixmap(current, mHasAnalogousValues));
        return;
    }
    painter->setRenderHint(QPainter::Antialiasing);
    setScopeOutlinePen(*painter);
    painter->drawPath(outline());
    drawScopeMarker(*painter, QRectF(QPointF(), current.size()).center());
}

// The translucent copy of a kind handle that stays with the mouse while the value does not.
class KindHandle::Ghost : public QGraphicsItem
{
public:
    explicit Ghost(KindHandle* handle)
        : mHandle(handle)
    {
        setZValue(100);
        setOpacity(0.25);
        hide();
    }

    QRectF boundingRect() const override { return mHandle->boundingRect(); }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override
    {
        mHandle->paint(painter, option, widget);
    }

private:
    KindHandle* mHandle;
};

namespace {

// The body spans (3, 3) to (33, 22). The path runs from (5, 3) along the top to the shoulder at
// (28, 3), to the tip at (33, 12.5) and back along the bottom; two arcs of radius 2 round the left
// corners.
QPainterPath arrowOutline()
{
    static const QPainterPath path = [] {
        const QRectF body = QRectF(0, 0, 36, 25).adjusted(3, 3, -3, -3);
        QPainterPath p;
        p.moveTo(body.left() + 2, body.top());
        p.lineTo(body.right() - 8 + 3, body.top());
        p.lineTo(body.right(), body.center().y());
        p.lineTo(body.right() - 8 + 3, body.bottom());
        p.lineTo(body.left() + 2, body.bottom());
        p.arcTo(QRectF(body.left(), body.bottom() - 4, 4, 4), 270, -90);
        p.lineTo(body.left(), body.top() + 2);
        p.arcTo(QRectF(body.left(), body.top(), 4, 4), 180, -90);
        p.closeSubpath();
        return p;
    }();
    return path;
}

} // namespace

QPixmap KindHandle::kindPicture(int kind)
{
    static QCache<int, QPixmap> cache(5);
    if (const QPixmap* cached = cache.object(kind))
        return *cached;
    int hue = 0;
    int saturation = 173;
    switch (kind) {
    case 0: hue = 40; break;
    case 1: saturation = 0; break;
    case 2: hue = 215; break;
    case 3: hue = 357; break;
    case 4: hue = 65; break;
    default: break;
    }
    auto* picture = new QPixmap(36, 25);
    picture->fill(Qt::transparent);
    {
        // The painter must end before the picture is copied below, hence the inner block.
        QPainter painter(picture);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(0, 3, 0, 22);
        gradient.setColorAt(0, QColor::fromHsv(hue, saturation, 237));
        gradient.setColorAt(1, QColor::fromHsv(hue, saturation, 209));
        painter.setPen(QPen(QColor(30, 30, 30), 1.5));
        painter.setBrush(gradient);
        painter.drawPath(arrowOutline());
    }
    // insert() hands the picture to the cache, which may delete it, so the shared copy is taken
    // first.
    const QPixmap copy = *picture;
    cache.insert(kind, picture, 1);
    return copy;
}

KindHandle::KindHandle(int kind, QGraphicsItem* parent)
    : SimpleHandle(parent)
    , mPicture(kindPicture(kind))
    , mGhost(new Ghost(this))
{
    // Virtual calls made while the base class is constructed do not reach
    // KindHandle::itemChange(), so the first parent is passed on here.
    if (parent)
        mGhost->setParentItem(parent);
    pictureChanged();
}

KindHandle::~KindHandle()
{
    // The ghost is a child of the handle's parent, not of the handle, and would not go with it.
    delete mGhost;
}

QGraphicsItem* KindHandle::ghost() const
{
    return mGhost;
}

QPainterPath KindHandle::outline() const
{
    return arrowOutline();
}

void KindHandle::takeSteps()
{
    SimpleHandle::takeSteps();
    mGhostCoarseStep = coarseStep();
    mGhostFineStep = fineStep();
}

// The ghost goes to the value the steps ask for and shows only while the handle's own value
// differs from it, as when a change is not taken up.
void KindHandle::moveBySteps(int steps, bool fine)
{
    SimpleHandle::moveBySteps(steps, fine);
    FaderBase* base = fader();
    if (!base)
        return;
    const float value = stepAlongTrack(*base, steps, fine, isIntegerValued(), mGhostCoarseStep, mGhostFineStep);
    mGhost->setPos(base->positionOfValue(value) - hotSpot());
    mGhost->setVisible(value != shownValue().toFloat());
}

void KindHandle::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    SimpleHandle::mouseReleaseEvent(event);
    mGhost->hide();
}

void KindHandle::keyPressEvent(QKeyEvent* event)
{
    SimpleHandle::keyPressEvent(event);
    // The ghost shows where a drag is; a key's step leaves no drag.
    mGhost->hide();
}

QVariant KindHandle::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // The ghost must share the handle's parent, since its position is computed in the fader's
    // coordinates.
    if (change == ItemParentHasChanged && mGhost)
        mGhost->setParentItem(parentItem());
    return SimpleHandle::itemChange(change, value);
}

FillBetween::FillBetween(SimpleHandle* first, SimpleHandle* second, QGraphicsItem* parent)
    : DragableFaderHandle(parent)
    , mFirst(first)
    , mSecond(second)
{
    for (SimpleHandle* handle : { first, second }) {
        connect(handle, &QGraphicsObject::xChanged, this, &FillBetween::reposition);
        connect(handle, &QGraphicsObject::yChanged, this, &FillBetween::reposition);
    }
}

void FillBetween::reposition()
{
    if (!mFirst || !mSecond)
        return;
    // The area runs from hot spot to hot spot and over the handles' height. With hot spots at x 18
    // and pictures 25 high, handles at (10, 4) and (110, 4) give x 28 to 128 and y 4 to 29.
    // normalized() covers handles that stand in reverse order.
    const QPointF topLeft = mFirst->pos() + QPointF(mFirst->hotSpot().x(), 0);
    const QPointF bottomRight = mSecond->pos() + QPointF(mSecond->hotSpot().x(), mSecond->size().height());
    setGeometry(QRectF(topLeft, bottomRight).normalized());
    if (FaderBase* base = fader())
        base->update();
}

void FillBetween::takeSteps()
{
    if (mFirst)
        mFirst->takeSteps();
    if (mSecond)
        mSecond->takeSteps();
}

void FillBetween::moveBySteps(int steps, bool fine)
{
    if (steps == 0 || !mFirst || !mSecond)
        return;
    // The handle in front in the direction of travel goes first, since it is the one that meets
    // the track's end.
    SimpleHandle* leading = steps < 0 ? mFirst.data() : mSecond.data();
    SimpleHandle* following = leading == mFirst ? mSecond.data() : mFirst.data();
    const int before = leading->fineStep();
    leading->moveBySteps(steps, fine);
    // A leading handle already at its end leaves the other one where it is.
    if (leading->fineStep() != before)
        following->moveBySteps(leading->fineStep() - before, true);
}

// Draws nothing itself; reposition() has the fader repaint instead.
void FillBetween::paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*)
{
}
