#pragma once

// The shape of an automation segment: s in [-1, 1] bends the segment exponentially, or,
// with the S-curve flag, into an S. Every shape runs from f(0) = 0 to f(1) = 1.
class CurveShape
{
public:
    CurveShape(float shape, bool sCurve);

    float shape() const { return mShape; }
    bool isSCurve() const { return mSCurve; }

    float valueAt(float t) const;
    float slopeAt(float t) const;

private:
    float mShape;
    bool mSCurve;
    float mK;
    float mC;
};

// Slope of the segment from (x1, y1) to (x2, y2) with that shape at x.
float segmentSlope(const CurveShape& shape, float x1, float y1, float x2, float y2, float x);
