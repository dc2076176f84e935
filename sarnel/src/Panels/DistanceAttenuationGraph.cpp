/*
 * Plots the engine's own gain function, so the curve follows the engine rather than a formula kept
 * here. The setters store a value and ask for a repaint; paint() then samples gainAtFraction()
 * through curvePath(). The end of the same curve decides whether the dashed line is drawn.
 */
#include "Panels/DistanceAttenuationGraph.h"

#include "Framework/SelectionTint.h"

#include "zevo_pan.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Runs during static initialization and makes the enum known to the meta-type system by name.
const int sTypeRegistration = qRegisterMetaType<DistanceAttenuation::Type>("DistanceAttenuation::Type");

} // namespace

DistanceAttenuationGraph::DistanceAttenuationGraph(QGraphicsItem* parent)
    : QGraphicsWidget(parent)
{
    Q_UNUSED(sTypeRegistration);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setPreferredSize(170, 80);
}

float DistanceAttenuationGraph::gainAt(int type, float distance, float minimum, float maximum)
{
    // An unknown type leaves the gain as it starts: full.
    float gain = 1.0f;
    Zevo::calculateDistanceAttenuation(type, distance, minimum, maximum, &gain, 1.0f);
    return gain;
}

void DistanceAttenuationGraph::setMinimumDistance(float distance)
{
    mMinimum = distance;
    update();
}

void DistanceAttenuationGraph::setMaximumDistance(float distance)
{
    mMaximum = distance;
    update();
}

void DistanceAttenuationGraph::setRolloffType(DistanceAttenuation::Type type)
{
    mType = type;
    update();
}

QRectF DistanceAttenuationGraph::plotRect() const
{
    return rect().adjusted(4, 4, -4, -4);
}

// Maps 0 to the minimum and 1 to the maximum distance: with 10 and 110, a fraction of 0.5 asks for
// the gain at 60.
float DistanceAttenuationGraph::gainAtFraction(float t) const
{
    return gainAt(mType, mMinimum + (mMaximum - mMinimum) * t, mMinimum, mMaximum);
}

QPainterPath DistanceAttenuationGraph::curvePath() const
{
    const QRectF r = plotRect();
    // Item coordinates grow downwards, so the gain is subtracted from the bottom: 1 lies on the
    // top edge, 0 on the bottom edge.
    auto at = [&r](float x, float y) { return QPointF(r.left() + x * r.width(), r.bottom() - y * r.height()); };
    QPainterPath path;
    path.moveTo(at(0.0f, gainAtFraction(0.0f)));
    for (float t = 0.02f; t < 1.0f; t += 0.02f)
        path.lineTo(at(t, gainAtFraction(t)));
    // The end point is added by itself because repeated steps of 0.02f gather rounding errors and
    // need not land on 1.
    path.lineTo(at(1.0f, gainAtFraction(1.0f)));
    return path;
}

bool DistanceAttenuationGraph::showsSilenceLine() const
{
    return gainAtFraction(1.0f) > 0.0f;
}

void DistanceAttenuationGraph::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    Q_UNUSED(option);
    Q_UNUSED(widget);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(styleColor(QStringLiteral("Mixer.EffectsDeck.GainReductionMeter.Background")));
    painter->drawRoundedRect(rect(), 4, 4);
    painter->setBrush(Qt::NoBrush);
    QPen pen(styleColor(QStringLiteral("EventEditor.MultiTrack.AutomationTrack.CurveColor")), 1.5);
    pen.setCapStyle(Qt::RoundCap);
    painter->setPen(pen);
    painter->drawPath(curvePath());
    if (showsSilenceLine()) {
        // Dashes are measured in pen widths: at 1.5 wide, a dash is 2.25 long and a gap 4.5,
        // before the round caps lengthen the dash.
        pen.setDashPattern({ 1.5, 3.0 });
        painter->setPen(pen);
        const QRectF r = plotRect();
        painter->drawLine(r.bottomLeft(), r.bottomRight());
    }
}
