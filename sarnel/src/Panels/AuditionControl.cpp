/*
 * Lets the user place a sound source on a round plot with the mouse and wheel, and draws the
 * source with its spread. The input handlers turn movement into distance, azimuth, height and
 * rotation and hand them to one setter, which ignores unchanged values, announces new ones and
 * derives the extent again. Painting only reads the stored values.
 */
#include "Panels/AuditionControl.h"

#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;

} // namespace

AuditionControl::AuditionControl(QWidget* parent)
    : RadarWidget(parent)
{
    setFocusPolicy(Qt::WheelFocus);
    setViewSize(180);
}

float AuditionControl::spreadFor(float soundSize, float distance)
{
    // The size test also keeps the division below away from zero. For a size of 2, distance 0
    // gives 360 degrees, distance 1 gives 360 / (1 + 1) = 180, and from distance 10 on the spread
    // is 0.
    if (soundSize <= 0 || distance >= 5 * soundSize)
        return 0.0f;
    return 360.0f / (1.0f + distance * distance / (0.25f * soundSize * soundSize));
}

void AuditionControl::updateExtent()
{
    mExtent = std::max(spreadFor(mSoundSize, mRadialDistance), mMinimumExtent);
}

void AuditionControl::setPosition(float radialDistance, float azimuth, float height, float rotation)
{
    if (radialDistance == mRadialDistance && azimuth == mAzimuth && height == mHeight && rotation == mRotation)
        return;
    mRadialDistance = radialDistance;
    mAzimuth = azimuth;
    mHeight = height;
    mRotation = rotation;
    // The new values are stored before the signal, so a slot that sets the same position again
    // returns at the check above instead of looping.
    emit positionChanged(radialDistance, azimuth, height, rotation);
    updateExtent();
    update();
}

void AuditionControl::setSoundSize(float size)
{
    mSoundSize = size;
    updateExtent();
    update();
}

void AuditionControl::setMinimumExtent(float extent)
{
    mMinimumExtent = extent;
    updateExtent();
    update();
}

void AuditionControl::applyPointer(const QPointF& point, Qt::KeyboardModifiers modifiers)
{
    const QLineF line(centre(), point - mGrabOffset);
    // QLineF measures counterclockwise from the right, the azimuth clockwise from the top: a line
    // angle of 0 becomes 90, and 300 becomes -210, which wraps to 150.
    float azimuth = float(90.0 - line.angle());
    if (azimuth < -180.0f)
        azimuth += 360.0f;
    const float r = std::min(float(line.length() / plotRadius()), 1.0f);
    float distance = mRadialDistance;
    float height = mHeight;
    // With Ctrl the distance is held and the pointer sets the height; at distance 0 a Ctrl drag
    // changes the distance like a plain one.
    if ((modifiers & Qt::ControlModifier) && mRadialDistance > 0)
        height = heightForRadius(r, mRadialDistance, mHeight);
    else
        distance = distanceForRadius(r, mHeight);
    setPosition(distance, azimuth, height, mRotation);
}

void AuditionControl::mousePressEvent(QMouseEvent* event)
{
    if (!isEnabled() || event->button() != Qt::LeftButton)
        return;
    emit mousePressed();
    const QPointF marker = polarToPoint(mRadialDistance, mAzimuth, mHeight);
    mGrabOffset = event->localPos() - marker;
    // A press on the marker keeps it under the same spot; elsewhere the source jumps there.
    if (QLineF(QPointF(), mGrabOffset).length() > 4)
        mGrabOffset = QPointF();
    applyPointer(event->localPos(), event->modifiers());
}

void AuditionControl::mouseMoveEvent(QMouseEvent* event)
{
    if (isEnabled() && (event->buttons() & Qt::LeftButton))
        applyPointer(event->localPos(), event->modifiers());
}

void AuditionControl::mouseReleaseEvent(QMouseEvent* event)
{
    if (isEnabled() && event->button() == Qt::LeftButton)
        emit mouseReleased();
}

void AuditionControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!isEnabled() || event->button() != Qt::LeftButton)
        return;
    if (event->modifiers() & Qt::ControlModifier)
        setPosition(mRadialDistance, mAzimuth, 0, mRotation);
    else
        setPosition(0, 0, 0, 0);
}

void AuditionControl::wheelEvent(QWheelEvent* event)
{
    if (!isEnabled())
        return;
    // Divided in floating point, so that a touchpad's small steps still turn the source.
    const float notches = float(event->angleDelta().y()) / 120.0f;
    // A wheel notch reports 120, so it turns 15 degrees, or 5 with Ctrl, and a touchpad step of 12
    // turns 1.5. The sum is not wrapped and may pass 360.
    const float step = (event->modifiers() & Qt::ControlModifier) ? 5.0f : 15.0f;
    setPosition(mRadialDistance, mAzimuth, mHeight, mRotation + notches * step);
    update();
    event->accept();
}

QRectF AuditionControl::arcCircle() const
{
    // The circle is smaller than the view by the pen's width of 3, leaving room for the half of
    // the stroke that lies outside it.
    const double diameter = viewSize() - 3.0;
    QRectF circle(0, 0, diameter, diameter);
    circle.moveCenter(centre() + QPointF(1, 1));
    return circle;
}

void AuditionControl::drawArc(QPainter* painter, float span, qreal alpha) const
{
    QPen pen(QColor::fromRgbF(1, 1, 1, alpha), 3);
    pen.setCapStyle(Qt::RoundCap);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // Qt takes arcs in sixteenths of a degree, counterclockwise from the right. Azimuth 90 with a
    // span of 60 starts at -30 and ends at 30, centred on the right.
    const double start = 90.0 - mAzimuth - span / 2.0;
    painter->drawArc(arcCircle(), int(std::lround(start * 16)), int(std::lround(span * 16.0)));
}

void AuditionControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    drawBackground(&painter);
    drawGrid(&painter);
    // A point source still shows an arc as long as 3 pixels.
    const float shortest = float(3.0 / (viewSize() - 3.0) * 180.0 / Pi);
    drawArc(&painter, std::max(mExtent, shortest), 0.5);
    drawArc(&painter, mMinimumExtent, 1.0);
    const RadarPosition position { mRadialDistance, mAzimuth, mHeight, mRotation, mSoundSize };
    // Below height 0 the marker is painted first and the extent over it; otherwise the marker ends
    // up on top.
    if (mHeight < 0) {
        drawMarker(&painter, position);
        drawSoundExtent(&painter, position);
    } else {
        drawSoundExtent(&painter, position);
        drawMarker(&painter, position);
    }
}
