/*
 * Builds a curve out of segments and answers look-ups in both directions, value for position and
 * position for value. Segments are appended in order, then finish() closes the last one, checks
 * the whole and fixes the direction and the limits that the look-ups clamp to. Until finish() has
 * succeeded, valueAt() and positionAt() answer 0. Positions on a joint are settled by
 * segmentForPosition(), which the pixel snapping shares.
 */
#include "PiecewiseCurveStrategy.h"

#include <cmath>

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
    // The last segment's end is set before the loop and the slope test below read it.
    mSegments.back().setEnd(endX, endY);
    mValid = true;
    mDirection = mSegments.front().kind();
    mStartX = mSegments.front().startX();
    mStartY = mSegments.front().startY();
    for (const LinearCurveSegment& segment : mSegments) {
        const int kind = segment.kind();
        // A flat start leaves the direction open, and the first rising or falling segment decides
        // it. Kinds 0, 1, 0 give direction 1 and stay valid, while 1, 0, -1 turn back and make the
        // curve invalid.
        if (mDirection == 0) {
            if (kind < 0)
                mDirection = -1;
            else if (kind > 0)
                mDirection = 1;
        } else if ((mDirection > 0 && kind < 0) || (mDirection < 0 && kind > 0)) {
            mValid = false;
        } else if (mDirection != 2 && mDirection != -2 && kind != 2 && kind != -2) {
            mDirection = mDirection > 0 ? 1 : -1;
        }
        if (!segment.increasingX())
            mValid = false;
    }
    mEndX = endX;
    mEndY = endY;
    const LinearCurveSegment& first = mSegments.front();
    // Slopes are compared with the first segment's, not the neighbour's, so small deviations can't
    // add up along the curve.
    mStraight = first.isLinear();
    for (size_t i = 1; i < mSegments.size() && mStraight; ++i)
        mStraight = std::fabs(mSegments[i].slope() - first.slope()) < 0.0001f;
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
    return segmentForPosition(x).valueAt(x);
}

// Needs at least one segment, which both callers check first. A position on a joint belongs to the
// segment that starts there: with ends at 10 and 20, x = 10 gives the second. A vertical segment
// at that position is taken before it.
const LinearCurveSegment& PiecewiseCurveStrategy::segmentForPosition(float x) const
{
    for (const LinearCurveSegment& segment : mSegments) {
        const bool vertical = segment.kind() == 2 || segment.kind() == -2;
        if (segment.endX() > x || (segment.endX() == x && vertical))
            return segment;
    }
    return mSegments.back();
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
        // A falling curve is searched from its end: the first segment found to start above y is
        // the one that passes through it.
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

std::vector<std::pair<float, float>> PiecewiseCurveStrategy::breakpoints() const
{
    std::vector<std::pair<float, float>> result;
    if (mSegments.empty())
        return result;
    for (const LinearCurveSegment& segment : mSegments)
        result.emplace_back(segment.startX(), segment.startY());
    result.emplace_back(mEndX, mEndY);
    return result;
}

std::map<float, float> PiecewiseCurveStrategy::points() const
{
    std::map<float, float> result;
    // A vertical step has two points at one x, and the later one replaces the earlier: (5, 0) and
    // (5, 1) leave 5 with 1.
    for (const auto& [x, y] : breakpoints())
        result[x] = y;
    return result;
}

std::map<int, float> PiecewiseCurveStrategy::pixelPoints(int length) const
{
    if (mStartX == mEndX)
        return {};
    std::map<int, float> result;
    for (const LinearCurveSegment& segment : mSegments) {
        // Rounds to the nearest pixel: on a curve from 0 to 10 drawn 100 pixels long, a start at
        // 2.5 lands on pixel 25.
        const int pixel = static_cast<int>((segment.startX() - mStartX) * static_cast<float>(length) / (mEndX - mStartX) + 0.5f);
        result[pixel] = segment.startY();
    }
    result[length - 1] = mEndY;
    return result;
}

bool PiecewiseCurveStrategy::hasFlatSegment() const
{
    for (const LinearCurveSegment& segment : mSegments) {
        if (segment.kind() == 0)
            return true;
    }
    return false;
}

// The start value of the first flat segment. As 0 is also the answer when there is none,
// hasFlatSegment() tells the two cases apart.
float PiecewiseCurveStrategy::flatValue() const
{
    for (const LinearCurveSegment& segment : mSegments) {
        if (segment.kind() == 0)
            return segment.startY();
    }
    return 0.0f;
}

float PiecewiseCurveStrategy::snapForPixels(float x, float value, float length) const
{
    if (mSegments.empty())
        return value;
    // Half-open look-up as for values. On a curve from 0 to 10 shown on 200 pixels, a segment from
    // 5 to 7.5 gets 50 of them.
    const LinearCurveSegment& segment = segmentForPosition(x);
    // The segment's share of the control's pixels.
    const float pixels = mStartX == mEndX
        ? 0.0f
        : std::trunc((segment.endX() - segment.startX()) / (mEndX - mStartX) * length);
    return segment.snapValue(value, pixels);
}
