/*
 * Evaluates curve shapes in the unit square and stretches them between two points to draw them.
 * The exponential family works from the two terms setShape() derives, while the S family reads the
 * shape itself, so the shape may change only through setShape() but the family flag can be flipped
 * at any time. The drawn path takes its joints from valueAt() and its control points from
 * slopeAt(), so these two must stay value and derivative of the same function.
 */
#include "CurveShape.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// A full exponential bend puts the segment's middle at 1 / (1 + K): 3 % of its rise.
const float ShapeBase = 32.333336f;
const float LogShapeBase = std::log(ShapeBase);
const float LogTwo = std::log(2.0f);
const float SmallestWidth = 1.1920929e-7f;
const float LargestFloat = 3.4028235e38f;

float sCurvePower(float shape)
{
    const float p = 2.0f * shape + 1.0f;
    return p < 1.0f ? 1.0f : p;
}

} // namespace

CurveShape::CurveShape(float shape, bool sCurve)
    : isSCurve(sCurve)
{
    setShape(shape);
}

void CurveShape::setShape(float shape)
{
    mShape = shape;
    // Shape 1 gives e^growth = K squared, so the middle lies at (K - 1) / (K * K - 1) = 1 / (K +
    // 1), about 0.03.
    mGrowth = LogShapeBase * (shape * 2.0f);
    mNormaliser = mGrowth != 0.0f ? 1.0f / (std::exp(mGrowth) - 1.0f) : 0.0f;
}

float CurveShape::valueAt(float x) const
{
    if (mShape == 0.0f)
        return x;
    if (!isSCurve)
        return (std::exp(x * mGrowth) - 1.0f) * mNormaliser;
    // A negative S shape blends the line with a cubic that is steep at the ends and flat in the
    // middle: shape -1 at x = 0.25 has u = -0.5 and gives 0.4375.
    if (mShape < 0.0f) {
        const float u = 2.0f * x - 1.0f;
        return x + mShape * (x - (u * u * u + 1.0f) / 2.0f);
    }
    if (x <= 0.5f)
        return 0.5f * std::pow(2.0f * x, sCurvePower(mShape));
    // The upper half is the lower one turned about (0.5, 0.5); 1 - x is then below 0.5, so the
    // recursion ends after one step.
    return 1.0f - valueAt(1.0f - x);
}

float CurveShape::slopeAt(float x) const
{
    if (mShape == 0.0f)
        return 1.0f;
    if (!isSCurve)
        return std::exp(mGrowth * x) * (mGrowth * mNormaliser);
    if (mShape < 0.0f) {
        const float u = 2.0f * x - 1.0f;
        return 1.0f + mShape * (1.0f - 3.0f * u * u);
    }
    if (x <= 0.5f) {
        const float p = sCurvePower(mShape);
        return p * std::pow(2.0f * x, p - 1.0f);
    }
    return slopeAt(1.0f - x);
}

float CurveShape::handleValueForShape(float s) const
{
    // valueAt(0.5) in closed form, which needs no special case for shape 0: it gives 0.5 there.
    if (!isSCurve)
        return 1.0f / (std::exp(LogShapeBase * (2.0f * s) * 0.5f) + 1.0f);
    if (s > 0.0f)
        return std::pow(0.5f, 2.0f * s + 1.0f) * 0.5f;
    return (1.0f - 0.75f * s) * 0.25f;
}

float CurveShape::shapeForHandleValue(float v) const
{
    return curveShapeForHandleValue(v, isSCurve);
}

float curveShapeForHandleValue(float v, bool sCurve)
{
    return curveShapeForMidpoint(v, sCurve);
}

float curveShapeForMidpoint(float v, bool sCurve)
{
    if (!sCurve)
        return std::log(1.0f / v - 1.0f) / LogShapeBase;
    // Doubling makes the straight line's handle height 0.25 the limit 0.5 between the two S forms.
    // Height 0.0625 gives y = 0.125, a power of 3 and shape 1; height 0.4375 gives y = 0.875 and
    // shape -1.
    const float y = 2.0f * v;
    if (y < 0.5f)
        return (std::log(1.0f / y) / LogTwo - 1.0f) * 0.5f;
    return (0.5f - y) / 0.375f;
}

float CurveShape::slopeBetween(const QPointF& from, const QPointF& to, float x) const
{
    const float w = static_cast<float>(to.x() - from.x());
    // A segment with no width gets a huge factor instead of a division by zero.
    const float inverseWidth = w > SmallestWidth ? 1.0f / w : LargestFloat;
    const float t = static_cast<float>((x - from.x()) * inverseWidth);
    return static_cast<float>(to.y() - from.y()) * slopeAt(t) * inverseWidth;
}

void CurveShape::appendToPath(QPainterPath& path, const QPointF& from, const QPointF& to) const
{
    const double dx = to.x() - from.x();
    if (mShape == 0.0f || dx == 0.0) {
        path.lineTo(to);
        return;
    }
    const double dy = to.y() - from.y();
    const double f = dy / dx;
    QPointF previous = from;
    double previousSlope = slopeAt(0.0f) * f;
    for (int i = 1; i <= 4; ++i) {
        const float t = static_cast<float>(i) * 0.25f;
        const QPointF end(from.x() + t * dx, from.y() + valueAt(t) * dy);
        const double slope = slopeAt(t) * f;
        path.quadTo(tangentIntersection(previous, previousSlope, end, slope), end);
        previous = end;
        previousSlope = slope;
    }
}

void CurveShape::draw(QPainter& painter, const QPointF& from, const QPointF& to) const
{
    QPainterPath path(from);
    appendToPath(path, from, to);
    painter.drawPath(path);
}

QPointF tangentIntersection(const QPointF& p1, double m1, const QPointF& p2, double m2)
{
    // Parallel tangents have no single meeting point and would divide by zero; the midpoint as
    // control point makes the piece a straight line.
    if (m1 == m2)
        return (p1 + p2) * 0.5;
    const double d = m1 - m2;
    const double x = (m1 * p1.x() - m2 * p2.x() - p1.y() + p2.y()) / d;
    const double y = (m1 * (p2.y() + m2 * (p1.x() - p2.x())) - m2 * p1.y()) / d;
    return QPointF(x, y);
}
