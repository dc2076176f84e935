#include "LinearCurveStrategy.h"

LinearCurveStrategy::LinearCurveStrategy(float startValue, float endValue)
    : mSegment(0.0f, startValue, 1.0f, endValue)
{
}

LinearCurveStrategy::LinearCurveStrategy(float startX, float startY, float endX, float endY)
    : mSegment(startX, startY, endX, endY)
{
}
