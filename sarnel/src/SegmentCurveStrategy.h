/*
 * Adapts one linear segment to the CurveStrategy interface. Values, positions and end points are
 * forwarded to the stored segment, which the constructor takes and no setter replaces.
 */
#pragma once

#include "CurveStrategy.h"

// A curve of exactly one segment.
class SegmentCurveStrategy : public CurveStrategy
{
public:
    explicit SegmentCurveStrategy(const LinearCurveSegment& segment);

    float valueAt(float x) const override { return mSegment.valueAt(x); }
    float positionAt(float y) const override { return mSegment.positionAt(y); }
    std::map<int, float> pixelPoints(int length) const override;
    std::map<float, float> points() const override;
    bool isValid() const override { return mSegment.increasingX(); }
    int direction() const override { return mSegment.kind(); }
    bool isStraight() const override { return true; }
    float startX() const override { return mSegment.startX(); }
    float endX() const override { return mSegment.endX(); }
    float startY() const override { return mSegment.startY(); }
    float endY() const override { return mSegment.endY(); }
    // The list has one element, a clone rather than mSegment itself.
    std::vector<LinearCurveSegment> segments() const override { return { mSegment.clone() }; }

    const LinearCurveSegment& segment() const { return mSegment; }

protected:
    // The implementation ignores x and snaps by value and length alone.
    float snapForPixels(float x, float value, float length) const override;

private:
    LinearCurveSegment mSegment;
};
