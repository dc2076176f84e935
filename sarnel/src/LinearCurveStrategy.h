#pragma once

#include "SegmentCurveStrategy.h"

// One straight segment, by default from position 0 at the start value to position 1 at
// the end value. Prints as LinearCurveStrategy{(x0,y0)(x1,y1)}.
class LinearCurveStrategy : public SegmentCurveStrategy
{
public:
    LinearCurveStrategy(float startValue, float endValue);
    LinearCurveStrategy(float startX, float startY, float endX, float endY);

    QString toString() const override;
};
