#include "PiecewiseCurveStrategy.h"

void PiecewiseCurveStrategy::appendSegment(const LinearCurveSegment& segment)
{
    if (!mSegments.empty())
        mSegments.back().setEnd(segment.startX(), segment.startY());
    mSegments.push_back(segment);
}

bool PiecewiseCurveStrategy::finish(float endX, float endY)
{
    if (mValid)
        return false;
    if (mSegments.empty())
        return mValid;
    mSegments.back().setEnd(endX, endY);
    mValid = true;
    mDirection = mSegments.front().kind();
    mStartX = mSegments.front().startX();
    mStartY = mSegments.front().startY();
    for (const LinearCurveSegment& segment : mSegments) {
        const int kind = segment.kind();
        if (mDirection == 0) {
            if (kind < 0)
                mDirection = -1;
            else if (kind > 0)
                mDirection = 1;
        } else if ((mDirection > 0 && kind < 0) || (mDirection < 0 && kind > 0)) {
            mValid = false;
        } else {
            mDirection = mDirection > 0 ? 1 : -1;
        }
        if (!segment.increasingX())
            mValid = false;
    }
    mEndX = endX;
    mEndY = endY;
    return mValid;
}

float PiecewiseCurveStrategy::valueAt(float x) const
{
    if (!mValid)
        return 0.0f;
    if (x <= mStartX)
        return mStartY;
    if (x >= mEndX)
        return mEndY;
    for (const LinearCurveSegment& segment : mSegments) {
        const bool vertical = segment.kind() == 2 || segment.kind() == -2;
        if (segment.endX() > x || (segment.endX() == x && vertical))
            return segment.valueAt(x);
    }
    return mSegments.back().valueAt(x);
}

float PiecewiseCurveStrategy::positionAt(float y) const
{
    if (!mValid)
        return 0.0f;
    if (mDirection < 0) {
        if (y >= mStartY)
            return mStartX;
        if (y <= mEndY)
            return mEndX;
        for (auto it = mSegments.rbegin(); it != mSegments.rend(); ++it) {
            if (it->startY() > y || (it->startY() == y && it->kind() == 0))
                return it->positionAt(y);
        }
        return mSegments.back().positionAt(y);
    }
    if (y <= mStartY)
        return mStartX;
    if (y >= mEndY)
        return mEndX;
    for (const LinearCurveSegment& segment : mSegments) {
        if (segment.endY() > y || (segment.endY() == y && segment.kind() == 0))
            return segment.positionAt(y);
    }
    return mSegments.back().positionAt(y);
}
