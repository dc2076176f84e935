/*
 * Draws a polar curve from two properties over a dotted cross in a rounded square. The curve is
 * cached in mCurve: rebuildCurve recomputes it when a property or the size changes, and paint only
 * strokes it.
 */
#include "Deck/DirectivityPatternGraph.h"

#include "Framework/SelectionTint.h"
#include "Framework/WidgetUtilities.h"
#include "PropertyAccessor.h"

#include <QPainter>
#include <QtMath>

#include <cmath>

DirectivityPatternGraph::DirectivityPatternGraph(
    PropertyAccessor* alpha, PropertyAccessor* sharpness, QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , mAlpha(alpha)
    , mSharpness(sharpness)
{
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    for (PropertyAccessor* accessor : { mAlpha, mSharpness }) {
        // Passing this as context ends the connection together with the graph.
        if (accessor)
            QObject::connect(accessor, &PropertyAccessor::valueChanged, this, [this] { rebuildCurve(); });
    }
    rebuildCurve();
}

// The inset of 3 must match the inner square in paint, or the curve and the cross would have
// different bounds.
QRectF DirectivityPatternGraph::plotSquare() const
{
    return centeredSquare(rect()).adjusted(3, 3, -3, -3);
}

void DirectivityPatternGraph::rebuildCurve()
{
    const float a = mAlpha ? mAlpha->value().toFloat() : 0.0f;
    const float p = mSharpness ? mSharpness->value().toFloat() : 1.0f;
    const QRectF square = plotSquare();
    const QPointF centre = square.center();
    // Two more pixels keep the 1.5 wide line inside the clip where r is 1.
    const QRectF unit = square.adjusted(2, 2, -2, -2);
    const qreal halfWidth = unit.width() / 2;
    const qreal halfHeight = unit.height() / 2;
    QPainterPath path;
    for (int i = 0; i < 200; ++i) {
        // The angle starts at the top and runs clockwise in steps of 1.8 degrees.
        const float t = float(i / 200.0 * 2.0 * M_PI);
        // With a = 0 the curve is a circle. With a = 0.5 and p = 1, r is 1 at the top, 0.5 at the
        // sides and 0 at the bottom; p = 2 makes the sides 0.25. The absolute value matters
        // because a negative base with a fractional exponent gives NaN.
        const float c = std::fabs(a * std::cos(t) + (1.0f - a));
        const float r = std::pow(c, p);
        const QPointF point(centre.x() + r * std::sin(t) * halfWidth, centre.y() - r * std::cos(t) * halfHeight);
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    mCurve = path;
    update();
}

void DirectivityPatternGraph::resizeEvent(QGraphicsSceneResizeEvent* event)
{
    QGraphicsWidget::resizeEvent(event);
    rebuildCurve();
}

void DirectivityPatternGraph::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    Q_UNUSED(option);
    Q_UNUSED(widget);
    const QRectF square = centeredSquare(rect());
    const QRectF inner = square.adjusted(3, 3, -3, -3);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(styleColor(QStringLiteral("Mixer.EffectsDeck.GainReductionMeter.Background")));
    painter->drawRoundedRect(square, 4, 4);

    // Smoothing is off for the cross so its one-pixel dots stay sharp.
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(QColor(84, 84, 84, 255), 1, Qt::DotLine));
    painter->drawLine(QPointF(inner.left(), inner.center().y()), QPointF(inner.right(), inner.center().y()));
    painter->drawLine(QPointF(inner.center().x(), inner.top()), QPointF(inner.center().x(), inner.bottom()));

    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(inner, 4, 4);
    // An alpha outside 0 to 1 can push r above 1, and the clip cuts off what would leave the
    // square.
    painter->setClipPath(clip);
    painter->setPen(QPen(styleColor(QStringLiteral("EventEditor.MultiTrack.AutomationTrack.CurveColor")), 1.5,
        Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->drawPath(mCurve);
}
