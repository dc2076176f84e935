/*
 * Evaluates one straight segment both ways, from x to y and from y to x. The constructor, setEnd()
 * and setXRange() all finish in update(), which sorts the segment into a kind from -2 to 2 and
 * caches the slope and its inverse. The queries branch on that cached state, so code that moves an
 * end point must call update() afterwards. The flat rule is read at query time and needs no
 * update.
 */
#include "LinearCurveSegment.h"

#include <algorithm>
#include <cmath>

LinearCurveSegment::LinearCurveSegment(float startX, float startY, float endX, float endY, int flatRule)
    : mStartX(startX)
    , mStartY(startY)
    , mEndX(endX)
    , mEndY(endY)
    , mFlatRule(flatRule)
{
    update();
}

int LinearCurveSegment::setEnd(float x, float y)
{
    mEndX = x;
    mEndY = y;
    update();
    return mKind + 1;
}

int LinearCurveSegment::setXRange(float x0, float x1)
{
    mStartX = x0;
    mEndX = x1;
    update();
    return mKind + 1;
}

void LinearCurveSegment::update()
{
    // Equal x counts as increasing, so a vertical segment still gets past the first check in
    // valueAt() and positionAt().
    mIncreasingX = !(mEndX < mStartX);
    if (mEndY == mStartY) {
        mKind = 0;
    } else {
        const int sign = mEndY > mStartY ? 1 : -1;
        // Flat is 0, sloped is 1 or -1, vertical is 2 or -2, signed by the direction of y. From
        // (0,0) to (2,1) the kind is 1, the slope 0.5 and the inverse 2.
        mKind = mEndX != mStartX ? sign : 2 * sign;
    }
    // A vertical segment would divide by zero for the slope, a flat one for the inverse.
    if (mKind != 1 && mKind != -1) {
        mSlope = 0.0f;
        mInverseSlope = 0.0f;
    } else {
        mSlope = (mEndY - mStartY) / (mEndX - mStartX);
        mInverseSlope = 1.0f / mSlope;
    }
}

float LinearCurveSegment::byFlatRule(float start, float end) const
{
    switch (mFlatRule) {
    case 0:
        return start;
    case 1:
        return end;
    case 2:
        return (start + end) / 2.0f;
    case 3:
        return std::min(start, end);
    case 4:
        return std::max(start, end);
    default:
        return start;
    }
}

float LinearCurveSegment::valueAt(float x) const
{
    if (!mIncreasingX)
        return 0.0f;
    if ((mKind == 2 || mKind == -2) && mFlatRule >= 0 && mFlatRule <= 4)
        return byFlatRule(mStartY, mEndY);
    if (mKind == 0)
        return mStartY;
    if (x <= mStartX)
        return mStartY;
    if (x >= mEndX)
        return mEndY;
    return interpolateY(x);
}

float LinearCurveSegment::positionAt(float y) const
{
    if (!mIncreasingX)
        return 0.0f;
    // Every x of a flat segment has the same y, so y is ignored and the rule picks the x: from 0
    // to 4, rule 2 gives 2.
    if (mKind == 0)
        return byFlatRule(mStartX, mEndX);
    if (mKind == 2 || mKind == -2)
        return mStartX;
    if (mKind == 1) {
        if (y <= mStartY)
            return mStartX;
        if (y >= mEndY)
            return mEndX;
    } else {
        if (y >= mStartY)
            return mStartX;
        if (y <= mEndY)
            return mEndX;
    }
    return interpolateX(y);
}

float LinearCurveSegment::snapValue(float value, float pixels) const
{
    if (mKind == 0 || mKind == 2 || mKind == -2 || pixels == 0.0f)
        return value;
    const float low = std::min(mStartY, mEndY);
    const float high = std::max(mStartY, mEndY);
    // The value range per pixel is rounded up to 1, 2, 5 or 10 times a power of ten. A range of 0
    // to 100 over 40 pixels gives 2.5, hence a step of 5, and 37 snaps to 35.
    const double rawStep = (static_cast<double>(high) - low) / pixels;
    const double exponent = std::pow(10.0, std::floor(std::log10(rawStep)));
    const double mantissa = rawStep / exponent;
    double factor = 10.0;
    if (mantissa == 1.0)
        factor = 1.0;
    else if (mantissa <= 2.0)
        factor = 2.0;
    else if (mantissa <= 5.0)
        factor = 5.0;
    const double step = exponent * factor;
    if (value <= low)
        return low;
    if (value >= high)
        return high;
    return static_cast<float>(step * std::floor(value / step + 0.5));
}

std::vector<LinearCurveSegment> LinearCurveSegment::split(float x, float y) const
{
    if (!(x > mStartX && x < mEndX))
        return { *this };
    return { LinearCurveSegment(mStartX, mStartY, x, y, mFlatRule),
        LinearCurveSegment(x, y, mEndX, mEndY, mFlatRule) };
}
