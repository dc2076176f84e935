#pragma once

#include "CurveStrategy.h"
#include "LinearCurveSegment.h"

#include <vector>

// A polyline of segments; valid only when monotonic with increasing positions.
class PiecewiseCurveStrategy : public CurveStrategy
{
public:
    PiecewiseCurveStrategy() = default;

    // Appending a segment ends the previous one at the new segment's start.
    void appendSegment(const LinearCurveSegment& segment);
    // Ends the curve; returns whether it is valid.
    bool finish(float endX, float endY);

    float valueAt(float x) const override;
    float positionAt(float y) const override;
    bool isValid() const override { return mValid; }
    int direction() const override { return mDirection; }
    float startX() const override { return mStartX; }
    float endX() const override { return mEndX; }
    float startY() const override { return mStartY; }
    float endY() const override { return mEndY; }
    int segmentCount() const override { return static_cast<int>(mSegments.size()); }

    const std::vector<LinearCurveSegment>& segments() const { return mSegments; }

private:
    std::vector<LinearCurveSegment> mSegments;
    bool mValid = false;
    int mDirection = 0;
    float mStartX = 0.0f;
    float mStartY = 0.0f;
    float mEndX = 0.0f;
    float mEndY = 0.0f;
};
