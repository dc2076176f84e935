#pragma once

#include "CurveSegment.h"

#include <vector>

// One straight piece of a value curve from (startX, startY) to (endX, endY).
class LinearCurveSegment final : public CurveSegment
{
public:
    LinearCurveSegment(float startX, float startY, float endX, float endY, int flatRule = 2);

    int setEnd(float x, float y) override;
    int setXRange(float x0, float x1) override;
    float valueAt(float x) const override;
    float positionAt(float y) const override;
    float snapValue(float value, float pixels) const override;
    // One copy when x is not strictly inside the segment, else the two halves meeting at
    // (x, y), both with this segment's flat rule.
    std::vector<LinearCurveSegment> split(float x, float y) const;
    LinearCurveSegment clone() const { return *this; }

    bool increasingX() const override { return mIncreasingX; }
    int kind() const override { return mKind; }
    bool isLinear() const override { return true; }
    int flatRule() const { return mFlatRule; }
    void setFlatRule(int rule) override { mFlatRule = rule; }
    float startX() const override { return mStartX; }
    float startY() const override { return mStartY; }
    float endX() const override { return mEndX; }
    float endY() const override { return mEndY; }
    // Kept for rising and falling segments only; 0 otherwise.
    float slope() const { return mSlope; }
    float interpolateY(float x) const { return (x - mStartX) * mSlope + mStartY; }
    float interpolateX(float y) const { return (y - mStartY) * mInverseSlope + mStartX; }

private:
    void update();
    float byFlatRule(float start, float end) const;

    float mStartX;
    float mStartY;
    float mEndX;
    float mEndY;
    bool mIncreasingX = true;
    int mKind = 0;
    int mFlatRule;
    float mSlope = 0.0f;
    float mInverseSlope = 0.0f;
};
