#pragma once

#include "CurveStrategy.h"
#include "LinearCurveSegment.h"

// One straight segment from position 0 at the start value to position 1 at the end value.
class LinearCurveStrategy : public CurveStrategy
{
public:
    LinearCurveStrategy(float startValue, float endValue);
    LinearCurveStrategy(float startX, float startY, float endX, float endY);

    float valueAt(float x) const override { return mSegment.valueAt(x); }
    float positionAt(float y) const override { return mSegment.positionAt(y); }
    bool isValid() const override { return mSegment.increasingX(); }
    int direction() const override { return mSegment.kind(); }
    float startX() const override { return mSegment.startX(); }
    float endX() const override { return mSegment.endX(); }
    float startY() const override { return mSegment.startY(); }
    float endY() const override { return mSegment.endY(); }
    int segmentCount() const override { return 1; }

    const LinearCurveSegment& segment() const { return mSegment; }

private:
    LinearCurveSegment mSegment;
};
