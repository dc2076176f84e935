/*
 * Maps distance, azimuth and height to points on a disc and draws its grid, markers and sound
 * extents. The radial scale is an arctangent, which gives near distances more room than far ones;
 * `setMaximumDistance` sets its knee and the ring spacing together. Points go through
 * `normalizedRadius` and then `polarToPoint`, while `distanceForRadius` and `heightForRadius`
 * solve the same formula backwards, so a change to the scale must be made in all of them.
 */
#include "Panels/RadarWidget.h"

#include <QLineF>
#include <QPainter>

#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;

QPointF bulgedControl(const QLineF& edge)
{
    // Moves the midpoint to the left of the edge's direction by 5% of its length. Edges listed
    // clockwise on screen therefore bulge outwards, and the curve itself passes half that far out.
    const double theta = edge.angle() * Pi / 180.0;
    const double bulge = 0.05 * edge.length();
    return edge.center() - QPointF(std::sin(theta) * bulge, std::cos(theta) * bulge);
}

} // namespace

RadarWidget::RadarWidget(QWidget* parent)
    : QWidget(parent)
{
}

void RadarWidget::setViewSize(float size)
{
    mViewSize = size;
    setMinimumSize(int(size), int(size));
}

void RadarWidget::setMinimumDistance(float distance)
{
    mMinimumDistance = distance;
    update();
}

void RadarWidget::setMaximumDistance(float distance)
{
    // The floor of 1 keeps the knee above zero and the logarithm in `ringStep` finite. A distance
    // of 20 gives a knee of 5 and rings every 2.
    distance = std::max(distance, 1.0f);
    mMaximumDistance = distance;
    mScaleKnee = distance / 4.0f;
    mRingStep = ringStep(distance, 15.0f);
    update();
}

float RadarWidget::normalizedRadius(float distance, float height) const
{
    // From the knee upwards the divisor below would be zero or negative, so such heights sit on
    // the rim.
    if (height >= mScaleKnee)
        return 1.0f;
    const double a = std::atan(double(mMaximumDistance) / mScaleKnee);
    // With a maximum of 20 and a knee of 5, distance 5 at height 0 gives atan(1) / atan(4), about
    // 0.59: the first quarter of the range takes more than half the radius. A negative distance
    // gives a negative radius, on the far side of the centre.
    const double n = std::atan(double(distance) / (mScaleKnee - height)) / a;
    return float(std::clamp(n, -1.0, 1.0));
}

QPointF RadarWidget::polarToPoint(float distance, float azimuth, float height) const
{
    const double r = double(normalizedRadius(distance, height)) * plotRadius();
    const double a = double(azimuth) * Pi / 180.0;
    // Screen y grows downwards, so the minus sign puts azimuth 0 at the top; 90 is on the right.
    return centre() + QPointF(std::sin(a) * r, -std::cos(a) * r);
}

float RadarWidget::distanceForRadius(float radius, float height) const
{
    // `radius` is the normalised one, not pixels.
    const double a = std::atan(double(mMaximumDistance) / mScaleKnee);
    const double d = std::tan(a * radius) * (mScaleKnee - height);
    return float(std::clamp(d, 0.0, double(mMaximumDistance)));
}

float RadarWidget::heightForRadius(float radius, float distance, float fallback) const
{
    const double a = std::atan(double(mMaximumDistance) / mScaleKnee);
    const double t = std::tan(a * radius);
    // At the centre every height gives the same point, so the height can't be recovered.
    if (t == 0.0)
        return fallback;
    return float(mScaleKnee - distance / t);
}

// Rounds distance / count up to 1, 2, 5 or 10 times a power of ten, so no more than about `count`
// rings fit: 20 / 15 = 1.33 becomes 2, and 100 / 15 = 6.67 becomes 10.
float RadarWidget::ringStep(float distance, float count)
{
    const double s = double(distance) / count;
    const double p = std::pow(10.0, std::floor(std::log10(s)));
    const double m = s / p;
    if (m == 1.0)
        return float(p);
    if (m <= 2.0)
        return float(p * 2);
    if (m <= 5.0)
        return float(p * 5);
    return float(p * 10);
}

void RadarWidget::drawBackground(QPainter* painter) const
{
    if (!isPlottable())
        return;
    const QPointF c = centre();
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor::fromRgbF(0, 0, 0, 0.5));
    painter->drawEllipse(c, mViewSize / 2.0, mViewSize / 2.0);
    painter->setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.3), 3));
    painter->setBrush(Qt::NoBrush);
    // The radius is reduced by half the pen's width, so the stroke ends at the disc's edge: for a
    // size of 200 it covers 97 to 100.
    painter->drawEllipse(c, (mViewSize - 3.0) / 2.0, (mViewSize - 3.0) / 2.0);
}

void RadarWidget::drawGrid(QPainter* painter) const
{
    if (!isPlottable())
        return;
    const QPointF c = centre();
    const double r = plotRadius();
    painter->setPen(QColor::fromRgbF(0, 0, 0, 0.3));
    painter->setBrush(Qt::NoBrush);
    painter->drawLine(QPointF(c.x() + r, c.y()), QPointF(c.x() - r, c.y()));
    painter->drawLine(QPointF(c.x(), c.y() + r), QPointF(c.x(), c.y() - r));
    // Each ring is two ellipses stretched to the rim, one along each axis, so the scaled distance
    // is read where they cross the axes. A step of zero would never end the loop.
    for (float d = mRingStep; mRingStep > 0 && d <= mMaximumDistance; d += mRingStep) {
        const double t = double(normalizedRadius(d, 0)) * r;
        painter->drawEllipse(c, r, t);
        painter->drawEllipse(c, t, r);
    }
}

QPainterPath RadarWidget::markerPath(bool circle)
{
    QPainterPath path;
    if (circle) {
        path.addEllipse(QPointF(0, 0), 4.5, 4.5);
        return path;
    }
    const QLineF e1(-5.85, 0, 0, -5.85);
    const QLineF e2(0, -5.85, 5.85, 0);
    const QLineF e3(2.34, 0, 0, 5.85);
    const QLineF e4(0, 5.85, -2.34, 0);
    path.moveTo(e1.p1());
    path.quadTo(bulgedControl(e1), e1.p2());
    path.quadTo(bulgedControl(e2), e2.p2());
    path.lineTo(e3.p1());
    path.quadTo(bulgedControl(e3), e3.p2());
    // The fill closes the gap back to the starting point.
    path.quadTo(bulgedControl(e4), e4.p2());
    return path;
}

void RadarWidget::drawMarker(QPainter* painter, const RadarPosition& position) const
{
    if (!isPlottable())
        return;
    const QPointF q = polarToPoint(position.radialDistance, position.azimuth, position.height) + QPointF(0.5, 0.5);
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::white);
    // Rotates about the marker's own point instead of the widget's origin.
    painter->translate(q);
    painter->rotate(position.rotation);
    painter->translate(-q);
    painter->drawPath(markerPath(false).translated(q));
    painter->restore();
}

// Builds the ellipse straight above the centre; the caller rotates it to the azimuth. Its length
// runs between the scaled near and far ends, and its width is the angle the size covers, on the
// same scale.
QPainterPath RadarWidget::soundExtentPath(float size, float distance, float height) const
{
    const double e = std::max(double(mScaleKnee) - height, 0.001);
    const double h = size / 2.0;
    const QPointF far = polarToPoint(float(distance + h), 0, height);
    const QPointF near = polarToPoint(float(distance - h), 0, height);
    const double a = std::atan(double(mMaximumDistance) / mScaleKnee);
    const double nMid = (normalizedRadius(float(distance - h), height) + normalizedRadius(float(distance + h), height)) / 2.0;
    // The middle is taken on the scaled radius and turned back into a distance. For size 4 at
    // distance 5, with a maximum of 20 and height 0, it is about 4.6.
    const double dMid = std::clamp(std::tan(a * nMid) * (mScaleKnee - height), 0.0, double(mMaximumDistance));
    const double angle = 2.0 * std::atan(h / std::sqrt(dMid * dMid + e * e));
    const double width = plotRadius() * angle / a;
    QPainterPath path;
    path.addEllipse((near + far) / 2.0 + QPointF(0.5, 0.5), width / 2.0, (near.y() - far.y()) / 2.0);
    return path;
}

void RadarWidget::drawSoundExtent(QPainter* painter, const RadarPosition& position) const
{
    if (!isPlottable())
        return;
    // Small sounds stay visible: with a maximum of 20 the extent is at least 1.6.
    const float size = std::max(position.soundSize, 0.08f * mMaximumDistance);
    const QPointF c = centre();
    QPainterPath clip;
    clip.addEllipse(c, plotRadius(), plotRadius());
    const QPainterPath ground = soundExtentPath(size, position.radialDistance, 0);
    const QPainterPath raised = soundExtentPath(size, position.radialDistance, position.height);
    painter->save();
    const QPointF pivot = c + QPointF(0.5, 0.5);
    painter->translate(pivot);
    painter->rotate(position.azimuth);
    painter->translate(-pivot);
    QPen dashed(QColor::fromRgbF(1, 1, 1, 0.15));
    dashed.setDashPattern({ 3, 3 });
    const QLineF heightLine(polarToPoint(position.radialDistance, 0, position.height),
        polarToPoint(position.radialDistance, 0, 0));
    // Painting order shows the height: for a raised sound the ground shape and line lie under the
    // extent, for a lowered one over it, and at height 0 neither is drawn.
    if (position.height > 0) {
        painter->fillPath(ground.intersected(clip), QColor::fromRgbF(0, 0, 0, 0.3));
        painter->setPen(dashed);
        painter->drawLine(heightLine);
    }
    painter->fillPath(raised.intersected(clip), QColor::fromRgbF(1, 1, 1, 0.15));
    if (position.height < 0) {
        painter->setPen(dashed);
        painter->drawLine(heightLine);
        painter->fillPath(ground.intersected(clip), QColor::fromRgbF(0, 0, 0, 0.3));
    }
    painter->restore();
}
