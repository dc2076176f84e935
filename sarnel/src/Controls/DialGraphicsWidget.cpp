/*
 * Draws a rotary dial and turns vertical drags into value or percentage signals. Setters turn
 * values into angles through angleOfValue, rebuildGeometry prepares the pointer and track paths,
 * and paint combines the two. A press loads step counters from the current values, moves advance
 * them, and the owner is expected to answer valueChanged with setValue, because a drag never
 * stores the value itself. The curve underlies all the angles, so it should be set before the arc
 * origin, the modulation range and the analogous values.
 */
#include "Controls/DialGraphicsWidget.h"

#include "Controls/StylePainting.h"
#include "Framework/SelectionTint.h"
#include "LinearCurveStrategy.h"

#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace {

// The track runs from -135 to +135 degrees, leaving a 90-degree gap at the bottom.
constexpr float Travel = 270.0f;
constexpr float MinimumAngle = -135.0f;
// The drag code converts between the two grids with a fixed factor of 5, so these two numbers must
// keep that ratio.
constexpr int CoarseSteps = 200;
constexpr int FineSteps = 1000;
constexpr double Pi = 3.14159265358979323846;

// The 0 to 100 curve of modulation percentages, shared by every dial.
const CurveStrategyPointer& percentageCurve()
{
    static CurveStrategyPointer curve;
    if (!curve || !curve->isValid())
        curve = std::make_shared<LinearCurveStrategy>(0.0f, 100.0f);
    return curve;
}

// A point at `radius` from the origin in the direction of a dial angle (0 up, clockwise).
QPointF polar(double radius, double degrees)
{
    // Sine and cosine are swapped against the usual form, and y is negated because it grows
    // downwards: radius 10 at 90 degrees gives (10, 0), to the right.
    const double a = degrees * Pi / 180.0;
    return QPointF(radius * std::sin(a), -radius * std::cos(a));
}

QPainterPath circle(const QPointF& centre, double radius)
{
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

} // namespace

DialGraphicsWidget::DialGraphicsWidget(const QColor& color, QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , mDragTracker(this)
    , mColor(color)
{
    setModulationPercentage(0.0f);
    setFocusPolicy(Qt::ClickFocus);
    setAcceptHoverEvents(true);
    setFlag(QGraphicsItem::ItemIsFocusable);
}

float DialGraphicsWidget::angleOfValue(float value) const
{
    // Without a usable curve the value itself is the fraction of the travel: 0 gives -135, 0.5
    // gives 0 and 1 gives 135. Negative values are held at the minimum.
    if (!mCurve || !mCurve->isValid())
        return std::max(value, 0.0f) * Travel + MinimumAngle;
    // The ends are sorted because a curve may run from a larger x to a smaller one. With ends 0
    // and 1, position 0.25 gives 0.25 * 270 - 135 = -67.5 degrees.
    const float low = std::min(mCurve->startX(), mCurve->endX());
    const float high = std::max(mCurve->startX(), mCurve->endX());
    // A curve without extent shows its minimum instead of dividing by zero.
    if (high == low)
        return MinimumAngle;
    const float position = (mCurve->positionAt(value) - low) / (high - low);
    return position * Travel + MinimumAngle;
}

void DialGraphicsWidget::setValue(float value)
{
    mValue = value;
    mValueAngle = angleOfValue(value);
    update();
}

void DialGraphicsWidget::setCurveStrategy(const CurveStrategyPointer& curve)
{
    mCurve = curve;
    // The curve and the notch fields must be set before rebuildGeometry, which places the notch
    // with angleOfValue.
    mHasNotch = curve && curve->hasFlatSegment();
    mNotchValue = curve ? curve->flatValue() : 0.0f;
    rebuildGeometry();
    // The curve's own origin replaces one given earlier through setArcOriginValue, so a custom
    // origin has to be set after the curve.
    mArcOriginValue = curveArcOriginValue(curve);
    mArcOriginAngle = angleOfValue(mArcOriginValue);
    mValueAngle = angleOfValue(mValue);
    update();
}

void DialGraphicsWidget::setArcOriginValue(float value)
{
    mArcOriginValue = value;
    mArcOriginAngle = angleOfValue(value);
    update();
}

void DialGraphicsWidget::setReadOnly(bool readOnly)
{
    mReadOnly = readOnly;
    update();
}

void DialGraphicsWidget::setAutomated(bool automated)
{
    mAutomated = automated;
    update();
}

void DialGraphicsWidget::setAutoMapped(bool autoMapped)
{
    mAutoMapped = autoMapped;
    update();
}

void DialGraphicsWidget::setModulated(bool modulated)
{
    mModulated = modulated;
    update();
}

void DialGraphicsWidget::setInScope(bool inScope)
{
    mInScope = inScope;
    // The track path itself differs by scope: a ring in scope, a filled silhouette outside it.
    rebuildGeometry();
    update();
}

void DialGraphicsWidget::setKnobStyle(bool knobStyle)
{
    mKnobStyle = knobStyle;
    rebuildGeometry();
    update();
}

void DialGraphicsWidget::setTrackWidth(float width)
{
    mTrackWidth = width;
    update();
}

void DialGraphicsWidget::setModulationPercentage(float percentage)
{
    mModulationPercentage = percentage;
    const int fine = curveStepOfValue(percentageCurve(), percentage, FineSteps);
    // An unchanged fine step leaves the coarse one alone, so an owner echoing the percentage
    // during a drag does not disturb the counters.
    if (fine != mFinePercentageStep) {
        mFinePercentageStep = fine;
        // Adding 2 rounds to the nearest coarse step: fine 7 gives 1 and fine 8 gives 2.
        mCoarsePercentageStep = (fine + 2) / 5;
    }
}

void DialGraphicsWidget::setModulationRange(float minimum, float maximum)
{
    // Only the angles are kept, so after a change of curve the range has to be given again.
    mModulationMinimumAngle = angleOfValue(minimum);
    mModulationMaximumAngle = angleOfValue(maximum);
    update();
}

void DialGraphicsWidget::setAnalogousValues(const QList<QVariant>& values)
{
    mAnalogousOffsets.clear();
    // Each value becomes the end point of a line from the centre, twice the track width long: 16
    // at the default width of 8. A non-empty list also switches on the selection tint.
    for (const QVariant& value : values)
        mAnalogousOffsets.append(polar(2.0 * mTrackWidth, angleOfValue(value.toFloat())));
    update();
}

QRectF DialGraphicsWidget::trackSquare() const
{
    const QRectF bounds = rect();
    const double side = std::min(bounds.width(), bounds.height());
    return QRectF(bounds.center().x() - side / 2, bounds.center().y() - side / 2, side, side);
}

QPainterPath DialGraphicsWidget::pie(const QRectF& square, float fromAngle, float toAngle) const
{
    QPainterPath path(square.center());
    // arcTo counts counterclockwise from three o'clock, while dial angles count clockwise from the
    // top. The full track from -135 to 135 thus starts at 225 and sweeps by -270.
    path.arcTo(square, 90.0 - fromAngle, -(toAngle - fromAngle));
    path.closeSubpath();
    return path;
}

void DialGraphicsWidget::resizeEvent(QGraphicsSceneResizeEvent* event)
{
    QGraphicsWidget::resizeEvent(event);
    rebuildGeometry();
}

// Rebuilds the pointer around the origin, since paint moves and turns it, and the track in item
// coordinates. With a side of 40 and a track width of 8 the outer radius is 15.8 and the knob
// radius 11.6.
void DialGraphicsWidget::rebuildGeometry()
{
    const QRectF bounds = rect();
    const double side = std::min(bounds.width(), bounds.height());
    mCentre = QPointF(bounds.width() / 2, bounds.height() / 2);
    mOuterRadius = static_cast<float>((side - mTrackWidth) * 0.5 - 0.2);
    mKnobRadius = mOuterRadius - 4.2f;

    QPainterPath bar;
    // The bar is 3 wide and reaches from 1.5 below the centre to beyond the rim. Cutting it with
    // the circle gives its tip the curve of the track's inner edge.
    bar.addRoundedRect(QRectF(-1.5, -(mOuterRadius + 1.5), 3.0, mOuterRadius + 3.0), 1.5, 1.5);
    mPointerPath = bar.intersected(circle(QPointF(), mOuterRadius - 1.5));
    if (mKnobStyle && mOuterRadius > 0) {
        // About one ridge for every 28 units of circumference, rounded: radius 15.8 gives 99.3 /
        // 28, so 4 ridges, 8 periods and 45 degrees for each period. The lower bound of 2 keeps a
        // tiny dial from dividing by zero.
        const int ridges = static_cast<int>(mOuterRadius * 2 * Pi / 28 + 0.5);
        const int periods = std::max(2 * ridges, 2);
        const double period = 360.0 / periods;
        QPainterPath ring;
        const double inner = mOuterRadius - 1.5;
        // The first outer plateau is centred straight below the centre.
        double angle = 180.0 - 0.15 * period;
        ring.moveTo(polar(mOuterRadius, angle));
        // Each period has an outer plateau of 0.3, a slope down of 0.2, an inner plateau of 0.3
        // and a slope up of 0.2. The shares must add up to 1 for the outline to close on its
        // start.
        for (int i = 0; i < periods; ++i) {
            ring.lineTo(polar(mOuterRadius, angle + 0.3 * period));
            ring.lineTo(polar(inner, angle + 0.5 * period));
            ring.lineTo(polar(inner, angle + 0.8 * period));
            ring.lineTo(polar(mOuterRadius, angle + period));
            angle += period;
        }
        ring.closeSubpath();
        // The ring joins the pointer path, so the ridges turn with the value.
        mPointerPath = mPointerPath.united(ring.subtracted(circle(QPointF(), mKnobRadius)));
    }

    const QRectF square = trackSquare();
    mTrackPath = pie(square, MinimumAngle, -MinimumAngle);
    const QPainterPath hole = circle(mCentre, mOuterRadius - 1.5);
    // In scope the hole leaves a ring segment to fill. Out of scope the union gives a single
    // outline, which paint only strokes.
    mTrackPath = mInScope ? mTrackPath.subtracted(hole) : mTrackPath.united(hole);
    if (mHasNotch && side > 0) {
        const double halfSide = side / 2;
        const double f = mTrackWidth * 0.625;
        const double notchAngle = angleOfValue(mNotchValue);
        // The bound of 6 keeps the argument of asin within 1. With a half side of 20 and f = 5,
        // the notch is a triangle with its tip at radius 15 and its corners at radius 25, turned
        // about 13.9 degrees to either side, which makes it 12 wide at the base.
        const double g = std::max(6.0, halfSide + f);
        const double turn = std::asin(std::min(1.0, 6.0 / g)) * 180.0 / Pi;
        QPainterPath notch(mCentre + polar(halfSide - f, notchAngle));
        notch.lineTo(mCentre + polar(g, notchAngle - turn));
        notch.lineTo(mCentre + polar(g, notchAngle + turn));
        notch.closeSubpath();
        mTrackPath = mTrackPath.subtracted(notch);
    }
}

QColor DialGraphicsWidget::arcColor() const
{
    QColor color = mColor;
    if (mReadOnly)
        color.setAlpha(90);
    return selectionTint(color, !mAnalogousOffsets.isEmpty());
}

void DialGraphicsWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setRenderHint(QPainter::Antialiasing);
    if (!mInScope) {
        setScopeOutlinePen(*painter);
        painter->drawPath(mTrackPath);
        drawScopeMarker(*painter, mCentre);
        return;
    }
    painter->setPen(Qt::NoPen);
    painter->fillPath(mTrackPath,
        styleColor(mKnobStyle ? QStringLiteral("MixerDialBezel.BackgroundColor")
                              : QStringLiteral("Deck.StereoPanDial.Bezel.BackgroundColor")));

    const QRectF square = trackSquare();
    // The pies are cut from a slightly larger square and then clipped to the track, so the track
    // path alone decides their outer edge.
    const QRectF grown = square.adjusted(-1, -1, 1, 1);
    const double ringInset = (mOuterRadius - mKnobRadius) / 2.0;
    const QColor arc = arcColor();
    // During a drag the arc follows the fine step while the pointer stays at the stored value. On
    // an integer-valued dial the arc therefore moves smoothly between whole numbers.
    const float shownAngle = mDragTracker.isDragging()
        ? angleOfValue(mCurve && mCurve->isValid() ? curveValueAtStep(mCurve, mFineStep, FineSteps) : 0.0f)
        : mValueAngle;
    QPainterPath inner;
    inner.addEllipse(square.adjusted(ringInset, ringInset, -ringInset, -ringInset));
    // Sorting the two angles lets the arc grow either way from its origin. Removing the inner
    // ellipse leaves a thin band along the rim.
    const QPainterPath valueArc = pie(grown, std::min(mArcOriginAngle, shownAngle), std::max(mArcOriginAngle, shownAngle))
                                      .subtracted(inner)
                                      .intersected(mTrackPath);
    painter->fillPath(valueArc, arc);
    if (mModulated) {
        // Four degrees are added at each end, so an empty range still shows; the track ends limit
        // it. A range from -10 to 20 degrees is drawn from -14 to 24.
        const QPainterPath range = pie(grown, std::max(MinimumAngle, mModulationMinimumAngle - 4),
            std::min(-MinimumAngle, mModulationMaximumAngle + 4))
                                       .intersected(mTrackPath);
        painter->fillPath(range, arc);
    }

    const bool tint = !mAnalogousOffsets.isEmpty();
    if (mKnobStyle) {
        QRadialGradient gradient(mCentre, mKnobRadius, mCentre + QPointF(0, static_cast<int>(mKnobRadius * -0.9)));
        QColor top(240, 240, 240);
        QColor bottom(200, 200, 200);
        // Both stops get the same darkened grey, so a read-only knob looks flat.
        if (mReadOnly) {
            top = top.darker(200);
            bottom = QColor(240, 240, 240).darker(200);
        }
        gradient.setColorAt(0, selectionTint(top, tint));
        gradient.setColorAt(1, selectionTint(bottom, tint));
        painter->setBrush(gradient);
        painter->drawEllipse(mCentre, mKnobRadius + 0.5, mKnobRadius + 0.5);
    }

    painter->save();
    // The translation has to come before the rotation, so that the pointer turns about the dial's
    // centre.
    painter->translate(mCentre);
    painter->rotate(mValueAngle);
    painter->fillPath(mPointerPath,
        mKnobStyle ? QColor(30, 30, 30) : styleColor(QStringLiteral("Deck.StereoPanDial.Pointer.Color")));
    painter->restore();

    const QRectF trackBounds = mTrackPath.boundingRect();
    // Both markers share this spot at the top right: filled for automated, outlined for
    // auto-mapped.
    const QRectF dot(trackBounds.right() - 4, trackBounds.top(), 4, 4);
    if (mAutomated) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(arc);
        painter->drawEllipse(dot);
    }
    if (mAutoMapped) {
        painter->setPen(arc);
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(dot);
    }
    painter->setPen(QPen(QColor(30, 30, 30, 102), 2));
    for (const QPointF& offset : mAnalogousOffsets)
        painter->drawLine(mCentre + offset, mCentre);
}

QPainterPath DialGraphicsWidget::highlightShape() const
{
    return circle(mCentre, mOuterRadius + 3);
}

void DialGraphicsWidget::paintHighlight(QPainter& painter)
{
    painter.drawPath(highlightShape());
}

void DialGraphicsWidget::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (!mDragTracker.press(event)) {
        event->ignore();
        return;
    }
    // Both grids start from the current values, so a drag continues from what is shown whichever
    // modifier is held.
    mCoarseStep = curveStepOfValue(mCurve, mValue, CoarseSteps);
    mFineStep = curveStepOfValue(mCurve, mValue, FineSteps);
    mCoarsePercentageStep = curveStepOfValue(percentageCurve(), mModulationPercentage, CoarseSteps);
    mFinePercentageStep = curveStepOfValue(percentageCurve(), mModulationPercentage, FineSteps);
    emit mousePressed();
}

void DialGraphicsWidget::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    const QPointF movement = mDragTracker.move(event);
    if (movement.isNull())
        return;
    const int delta = static_cast<int>(movement.y());
    const bool fine = QGuiApplication::keyboardModifiers() & Qt::ControlModifier;
    if (event->modifiers() & Qt::AltModifier) {
        float percentage;
        if (fine) {
            percentage = curveStepValue(percentageCurve(), delta, mFinePercentageStep, FineSteps);
            // The unused grid is derived from the one in use, so pressing or releasing Ctrl in
            // mid-drag carries on from the same place: fine 503 becomes coarse 101, and coarse 101
            // becomes fine 505.
            mCoarsePercentageStep = (mFinePercentageStep + 2) / 5;
        } else {
            percentage = curveStepValue(percentageCurve(), delta, mCoarsePercentageStep, CoarseSteps);
            mFinePercentageStep = mCoarsePercentageStep * 5;
        }
        update();
        // The percentage is only reported. Unless the owner hands it back through
        // setModulationPercentage, the next press starts from the old one.
        emit modulationPercentageEdited(percentage);
        return;
    }
    float value;
    if (fine) {
        value = curveStepValue(mCurve, delta, mFineStep, FineSteps);
        mCoarseStep = (mFineStep + 2) / 5;
    } else {
        value = curveStepValue(mCurve, delta, mCoarseStep, CoarseSteps);
        mFineStep = mCoarseStep * 5;
    }
    // Only the reported value is rounded, 2.5 to 3 for instance. The step counters keep the
    // fraction, so slow drags still reach the next whole number.
    if (mIntegerValued)
        value = std::floor(value + 0.5f);
    if (value != mValue)
        emit valueChanged(value);
    // Repaints even when no signal was sent, because the arc follows the step counter.
    update();
}

void DialGraphicsWidget::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    mDragTracker.release(event);
    // With the drag over, the arc goes back from the step counter to the stored value.
    update();
}

void DialGraphicsWidget::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
    // The base class handles a double click as a press by default, so mousePressEvent runs after
    // doubleClicked was emitted.
    QGraphicsWidget::mouseDoubleClickEvent(event);
}

void DialGraphicsWidget::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    emit hoverEnter();
    QGraphicsWidget::hoverEnterEvent(event);
}

void DialGraphicsWidget::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    emit hoverLeave();
    QGraphicsWidget::hoverLeaveEvent(event);
}

QVariant DialGraphicsWidget::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == ItemEnabledHasChanged)
        update();
    return QGraphicsWidget::itemChange(change, value);
}
