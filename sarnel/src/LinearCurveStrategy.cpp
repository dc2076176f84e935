/*
 * Hands one LinearCurveSegment to the base class, leaving the flat rule at the segment's default,
 * and prints the curve as its two end points.
 */
#include "LinearCurveStrategy.h"

#include "CurveText.h"

#include <QString>

LinearCurveStrategy::LinearCurveStrategy(float startValue, float endValue)
    : SegmentCurveStrategy(LinearCurveSegment(0.0f, startValue, 1.0f, endValue))
{
}

LinearCurveStrategy::LinearCurveStrategy(float startX, float startY, float endX, float endY)
    : SegmentCurveStrategy(LinearCurveSegment(startX, startY, endX, endY))
{
}

QString LinearCurveStrategy::toString() const
{
    return curveText(QStringLiteral("LinearCurveStrategy"), { { startX(), startY() }, { endX(), endY() } });
}
