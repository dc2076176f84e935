#pragma once

// One piece of a value curve between two points. The linear segment is the only kind.
class CurveSegment
{
public:
    virtual ~CurveSegment() = default;

    // Stores a new end and returns kind + 1.
    virtual int setEnd(float x, float y) = 0;
    virtual float valueAt(float x) const = 0;
    virtual float positionAt(float y) const = 0;
    virtual bool increasingX() const = 0;
    // 0 flat; 1 / -1 rising / falling; 2 / -2 vertical rising / falling.
    virtual int kind() const = 0;
    virtual bool isLinear() const = 0;
    // How a flat or vertical segment answers: 0 start, 1 end, 2 mean, 3 lower, 4 higher.
    virtual void setFlatRule(int rule) = 0;
    virtual float startX() const = 0;
    virtual float endX() const = 0;
    virtual float startY() const = 0;
    virtual float endY() const = 0;
    // Rounds a dragged value to a step fitting the segment's value range over `pixels`.
    virtual float snapValue(float value, float pixels) const = 0;
    // Stores both x ends and returns kind + 1.
    virtual int setXRange(float x0, float x1) = 0;
};
