#include "LinearCurveSegment.h"

#include <algorithm>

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
    mIncreasingX = !(mEndX < mStartX);
    if (mEndY == mStartY) {
        mKind = 0;
    } else {
        const int sign = mEndY > mStartY ? 1 : -1;
        mKind = mEndX != mStartX ? sign : 2 * sign;
    }
    if (mKind == 1 || mKind == -1) {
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
    return (x - mStartX) * mSlope + mStartY;
}

float LinearCurveSegment::positionAt(float y) const
{
    if (!mIncreasingX)
        return 0.0f;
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
    return (y - mStartY) * mInverseSlope + mStartX;
}
