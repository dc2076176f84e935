/*
 * Evaluates a piecewise-linear curve in both directions: map and unmap share one interpolation
 * walk and differ in which coordinate they pass as its input.
 */
#include "zevo_mappingmodel.h"

#include <math.h>

namespace Zevo {

MappingModel::~MappingModel()
{
    mPoints.clear();
    mMappingObservers.detachAll();
}

/// Walks ascending `from` coordinates and interpolates the `to` coordinate.
static float interpolate(const DynamicArray<MappingPoint>& points, float v, float MappingPoint::*from,
                         float MappingPoint::*to)
{
    // The negated comparison also catches NaN, which answers the first point's output.
    if (!(v >= points[0].*from))
        return points[0].*to;
    int previous = 0;
    int i = 0;
    while (i < points.count() && v >= points[i].*from)
        previous = i++;
    if (i >= points.count())
        return points[previous].*to;
    const MappingPoint& a = points[previous];
    const MappingPoint& b = points[i];
    // Here a.from <= v < b.from, so the divisor is positive even when points share a coordinate;
    // with points (0, 10) and (4, 30), 1 maps to 15.
    return (v - a.*from) / (b.*from - a.*from) * (b.*to - a.*to) + a.*to;
}

float MappingModel::map(float value) const
{
    if (mPoints.count() == 0) {
        ZEVO_ASSERT_FAILED("false");
        return -3.4028235e38f;
    }
    return interpolate(mPoints, value, &MappingPoint::x, &MappingPoint::y);
}

float MappingModel::unmap(float value) const
{
    if (mPoints.count() == 0)
        return 0.0f;
    return interpolate(mPoints, value, &MappingPoint::y, &MappingPoint::x);
}

float MappingModel::inputRange() const
{
    if (mPoints.count() == 0)
        return 0.0f;
    return fabsf(mPoints[mPoints.count() - 1].x - mPoints[0].x);
}

} // namespace Zevo
