#include "Panels/DistanceAttenuationGraph.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

DistanceAttenuationGraph::DistanceAttenuationGraph(QGraphicsItem* parent)
    : QGraphicsWidget(parent)
{
    setPreferredSize(64, 46);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

float DistanceAttenuationGraph::gainAt(int type, float distance, float minimum, float maximum)
{
    if (distance <= minimum)
        return 1.0f;
    if (distance >= maximum)
        return type >= 0 && type <= 3 ? 0.0f : 1.0f;
    const float span = std::max(maximum - minimum, 1e-6f);
    const float t = (distance - minimum) / span;
    const float inverse = minimum > 0 ? minimum / distance : 1.0f;
    switch (type) {
    case 0: return (1 - t) * (1 - t);
    case 1: return 1 - t;
    case 2: return inverse;
    case 3: return inverse * (1 - t);
    default: return 1.0f;
    }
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

void DistanceAttenuationGraph::setRolloffType(int type)
{
    mType = type;
    update();
}

void DistanceAttenuationGraph::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    Q_UNUSED(option);
    Q_UNUSED(widget);
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect().adjusted(2, 2, -2, -2);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0, 0, 0, 90));
    painter->drawRoundedRect(rect(), 3, 3);
    const float end = std::max(mMaximum * 1.15f, mMinimum + 1.0f);
    QPainterPath curve;
    const int steps = 48;
    for (int i = 0; i <= steps; ++i) {
        const float distance = end * i / steps;
        const QPointF point(area.left() + area.width() * i / steps,
            area.bottom() - area.height() * gainAt(mType, distance, mMinimum, mMaximum));
        if (i == 0)
            curve.moveTo(point);
        else
            curve.lineTo(point);
    }
    painter->setPen(QPen(QColor(250, 217, 71), 1.5));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(curve);
}
