/*
 * Draws a numeric property as text over a fill bar and turns vertical drags into writes to it.
 * Setting the accessor takes the curve and the origin from its descriptor; painting maps values to
 * x through that curve, and dragging maps pixels to steps on it. A press stores the value as both
 * a coarse and a fine step. Each move writes through one of them and then brings the other in
 * line, so Ctrl can change in the middle of a drag without a jump.
 */
#include "Controls/NumberBoxGraphicsWidget.h"

#include "Controls/StylePainting.h"
#include "Framework/SelectionTint.h"
#include "MergingUndoMacroCommand.h"
#include "Model/NumericPropertyDescriptor.h"
#include "PropertyAccessor.h"
#include "UndoMacroScope.h"

#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

namespace {
// The two counts are tied by the factor 5 that mouseMoveEvent uses when there is no curve: coarse
// step 40 stands for fine step 200. Changing either constant means changing that factor too.
constexpr int CoarseSteps = 200;
constexpr int FineSteps = 1000;
} // namespace

NumberBoxGraphicsWidget::NumberBoxGraphicsWidget(QGraphicsItem* parent)
    : EditableSimpleLabelGraphicsItem(parent)
    , mColor(styleColor(QStringLiteral("MixerDialBezel.DefaultNumberBoxColor")))
    , mDragTracker(this)
{
    setFlag(QGraphicsItem::ItemIsSelectable);
    setCursor(Qt::SizeVerCursor);
    setColor(styleColor(QStringLiteral("NumberBox.Text")));
    QFont font = labelFont();
    font.setPixelSize(10);
    setLabelFont(font);
    setPreferredSize(60, 20);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void NumberBoxGraphicsWidget::setPropertyAccessor(PropertyAccessor* accessor)
{
    // Without an accessor, or with a descriptor that is not numeric, the curve is null and the
    // origin 0, and paint then leaves out the bar. Both are set before the base class takes the
    // accessor, so anything it triggers already meets the new curve.
    auto* numeric = accessor ? qobject_cast<NumericPropertyDescriptor*>(accessor->descriptor()) : nullptr;
    mScale = numeric ? numeric->controlCurve() : nullptr;
    mOriginValue = numeric ? numeric->originValue() : 0.0f;
    EditableSimpleLabelGraphicsItem::setPropertyAccessor(accessor);
}

void NumberBoxGraphicsWidget::setBarColor(const QColor& color)
{
    mColor = color;
    update();
}

void NumberBoxGraphicsWidget::setInScope(bool inScope)
{
    mInScope = inScope;
    update();
}

void NumberBoxGraphicsWidget::setAutomated(bool automated)
{
    mAutomated = automated;
    update();
}

double NumberBoxGraphicsWidget::xOfValue(float value) const
{
    return mScale ? mScale->positionOf(value, static_cast<float>(size().width()), 0.0f) : 0.0;
}

void NumberBoxGraphicsWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    // Out of scope, only the outline and the marker are drawn; the value's text, the bar and the
    // automation dot are left out.
    if (!mInScope) {
        setScopeOutlinePen(*painter);
        painter->drawRoundedRect(bounds.adjusted(0.75, 0.75, -0.75, -0.75), 3, 3);
        drawScopeMarker(*painter, bounds.center());
        return;
    }
    const bool readOnly = !propertyAccessor() || propertyAccessor()->isReadOnly();
    const QRectF inset = bounds.adjusted(1, 1, -1, -1);
    QPainterPath clip;
    clip.addRoundedRect(inset, 3, 3);
    // The clip keeps the square corners of the fills inside the rounded frame. The restore below
    // lifts it again, so that it does not cut the frame, notch and text drawn later.
    painter->save();
    painter->setClipPath(clip);
    // A read-only box uses this one grey for background and bar alike, so its fill does not show.
    const QColor readOnlyGrey = styleColor(QStringLiteral("NumberBox.ReadOnly.Background"));
    painter->fillRect(bounds, readOnly ? readOnlyGrey : styleColor(QStringLiteral("NumberBox.Background")));
    if (mScale && propertyAccessor()) {
        const double from = xOfValue(mOriginValue);
        const double to = xOfValue(propertyAccessor()->value().toFloat());
        // The value may lie on either side of the origin: with the origin at x 30 and the value at
        // x 12, the bar starts at 12 and is 18 wide.
        painter->fillRect(QRectF(std::min(from, to), 0, std::abs(to - from), bounds.height()),
            readOnly ? readOnlyGrey : mColor);
    }
    painter->restore();
    const QColor dark = styleColor(QStringLiteral("Mixer.EffectsDeck.GainReductionMeter.Background"));
    painter->setPen(QPen(dark, 2));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(inset, 3, 3);
    if (mScale && mScale->hasFlatSegment()) {
        const double x = xOfValue(mScale->flatValue());
        const double h = bounds.height();
        // A small triangle on the bottom edge that points up at the flat value: in a box 20 high
        // its base is at y 19 and its tip at y 16.
        const QPointF notch[] = { { x - 4, h - 1 }, { x, h - 4 }, { x + 4, h - 1 } };
        painter->setPen(Qt::NoPen);
        painter->setBrush(dark);
        painter->drawPolygon(notch, 3);
    }
    EditableSimpleLabelGraphicsItem::paint(painter, option, widget);
    if (mAutomated) {
        painter->setPen(Qt::black);
        painter->setBrush(mColor);
        // In a box of 60 by 20 the inset's corner is at (59, 1), so the dot is centred on (55, 5).
        painter->drawEllipse(inset.topRight() + QPointF(-4, 4), 2, 2);
    }
}

void NumberBoxGraphicsWidget::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // A read-only property takes no drag.
    if (!propertyAccessor() || propertyAccessor()->isReadOnly() || !mDragTracker.press(event)) {
        // The tracker is asked last in the condition, so a read-only box never starts a drag.
        // Ignoring the press passes it to the item underneath.
        event->ignore();
        return;
    }
    const float value = propertyAccessor()->value().toFloat();
    mCoarseStep = curveStepOfValue(mScale, value, CoarseSteps);
    mFineStep = curveStepOfValue(mScale, value, FineSteps);
    emit mousePressed();
}

void NumberBoxGraphicsWidget::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    const QPointF movement = mDragTracker.move(event);
    PropertyAccessor* accessor = propertyAccessor();
    if (movement.isNull() || !accessor)
        return;
    // Opened only once there is movement and an accessor, so a still mouse adds nothing to the
    // undo history. Each move opens its own macro, and the merging command joins them.
    UndoMacroScope scope(tr("Set %1").arg(accessor->displayName()), new MergingUndoMacroCommand);
    const int delta = static_cast<int>(movement.y());
    if (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) {
        accessor->setValue(curveStepValue(mScale, delta, mFineStep, FineSteps));
        // Read back from the accessor, not worked out from the step, so that the other count
        // matches the value the property really holds.
        mCoarseStep = mScale ? curveStepOfValue(mScale, accessor->value().toFloat(), CoarseSteps) : mFineStep / 5;
    } else {
        accessor->setValue(curveStepValue(mScale, delta, mCoarseStep, CoarseSteps));
        mFineStep = mScale ? curveStepOfValue(mScale, accessor->value().toFloat(), FineSteps) : mCoarseStep * 5;
    }
}

void NumberBoxGraphicsWidget::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    mDragTracker.release(event);
}

void NumberBoxGraphicsWidget::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Ends any drag the tracker still holds before the editor opens over the box.
    mDragTracker.release(event);
    if (isEditable() && propertyAccessor() && !propertyAccessor()->isReadOnly())
        openEditor();
}
