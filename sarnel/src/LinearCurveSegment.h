#pragma once

// One straight piece of a value curve from (startX, startY) to (endX, endY).
class LinearCurveSegment
{
public:
    LinearCurveSegment(float startX, float startY, float endX, float endY, int flatRule = 2);

    // Stores a new end and returns kind + 1.
    int setEnd(float x, float y);
    // Stores both x ends and returns kind + 1.
    int setXRange(float x0, float x1);
    float valueAt(float x) const;
    float positionAt(float y) const;

    bool increasingX() const { return mIncreasingX; }
    // 0 flat; 1 / -1 rising / falling; 2 / -2 vertical rising / falling.
    int kind() const { return mKind; }
    int flatRule() const { return mFlatRule; }
    void setFlatRule(int rule) { mFlatRule = rule; }
    float startX() const { return mStartX; }
    float startY() const { return mStartY; }
    float endX() const { return mEndX; }
    float endY() const { return mEndY; }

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
