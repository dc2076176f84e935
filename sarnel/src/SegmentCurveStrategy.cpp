/*
 * Answers the point and snapping queries of a curve from its single stored segment.
 */
#include "SegmentCurveStrategy.h"

SegmentCurveStrategy::SegmentCurveStrategy(const LinearCurveSegment& segment)
    : mSegment(segment)
{
}

std::map<int, float> SegmentCurveStrategy::pixelPoints(int length) const
{
    if (startX() == endX())
        return {};
    return { { 0, startY() }, { length, endY() } };
}

std::map<float, float> SegmentCurveStrategy::points() const
{
    std::map<float, float> result;
    result[startX()] = startY();
    // When both ends share one x, this assignment wins and the map holds only the end point.
    result[endX()] = endY();
    return result;
}

float SegmentCurveStrategy::snapForPixels(float, float value, float length) const
{
    return mSegment.snapValue(value, length);
}
