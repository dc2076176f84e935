#pragma once

#include "CurveStrategy.h"

// A polyline of segments; valid only when monotonic with increasing positions.
class PiecewiseCurveStrategy : public CurveStrategy
{
public:
    PiecewiseCurveStrategy() = default;

    // Appending a segment ends the previous one at the new segment's start.
    void appendSegment(const LinearCurveSegment& segment);
    // Ends the curve; returns whether it is valid. A finished valid curve stays as it is.
    bool finish(float endX, float endY);

    float valueAt(float x) const override;
    float positionAt(float y) const override;
    std::map<int, float> pixelPoints(int length) const override;
    std::map<float, float> points() const override;
    bool isValid() const override { return mValid; }
    int direction() const override { return mDirection; }
    bool isStraight() const override { return mStraight; }
    float startX() const override { return mStartX; }
    float endX() const override { return mEndX; }
    float startY() const override { return mStartY; }
    float endY() const override { return mEndY; }
    bool hasFlatSegment() const override;
    float flatValue() const override;
    std::vector<LinearCurveSegment> segments() const override { return mSegments; }

protected:
    float snapForPixels(float x, float value, float length) const override;
    // Every segment's start, then the curve's end.
    std::vector<std::pair<float, float>> breakpoints() const;

private:
    const LinearCurveSegment& segmentForPosition(float x) const;

    std::vector<LinearCurveSegment> mSegments;
    bool mValid = false;
    bool mStraight = false;
    int mDirection = 0;
    float mStartX = 0.0f;
    float mStartY = 0.0f;
    float mEndX = 0.0f;
    float mEndY = 0.0f;
};
