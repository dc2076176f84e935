#pragma once

#include "CurveStrategy.h"

// Turns vertical drag pixels into values along a control curve: one pixel is one step of a
// coarse range, or with Ctrl held one step of a fine range; both positions stay within their
// ranges and follow each other.
class ValueDragMapper
{
public:
    CurveStrategyPointer curve() const { return mCurve; }
    void setCurve(const CurveStrategyPointer& curve) { mCurve = curve; }
    int coarseRange() const { return mCoarseRange; }
    void setCoarseRange(int range) { mCoarseRange = range; }
    int fineRange() const { return mFineRange; }
    void setFineRange(int range) { mFineRange = range; }
    int coarsePosition() const { return mCoarsePosition; }
    int finePosition() const { return mFinePosition; }

    void setValue(float value);
    // The value after moving by the pixels (upwards positive), finely while Ctrl is held.
    float dragBy(int pixels);
    float dragBy(int pixels, bool fine);

private:
    CurveStrategyPointer mCurve;
    int mCoarseRange = 200;
    int mFineRange = 1000;
    int mCoarsePosition = 0;
    int mFinePosition = 0;
};
