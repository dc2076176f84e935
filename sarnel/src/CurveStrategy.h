#pragma once

#include <memory>

class CurveStrategy;
using CurveStrategyPointer = std::shared_ptr<CurveStrategy>;

// A monotonic polyline that maps a position on its own x axis to a value and back.
// Descriptors hold their curves through shared pointers.
class CurveStrategy
{
public:
    virtual ~CurveStrategy() = default;

    // Value at a position: the start value at or before the start, the end value at or
    // after the end.
    virtual float valueAt(float x) const = 0;
    // Position of a value, clamped the same way.
    virtual float positionAt(float y) const = 0;
    virtual bool isValid() const = 0;
    virtual int direction() const = 0;
    virtual float startX() const = 0;
    virtual float endX() const = 0;
    virtual float startY() const = 0;
    virtual float endY() const = 0;
    // 0 for a curve without segments; lazily built shared curves rebuild then.
    virtual int segmentCount() const = 0;
};

// The lower and the higher of the curve's two end values; 0 without a curve.
float curveStrategyMinimum(const CurveStrategyPointer& curve);
float curveStrategyMaximum(const CurveStrategyPointer& curve);

// Inserts a flat step at `value` as wide as `widthPercentage` of the curve's position
// range (a dead zone around a centre value). Nothing when the curve starts or ends at
// `value`. The holder's pointer is replaced by the new curve.
void insertCurvePoint(CurveStrategyPointer& curve, float value, float widthPercentage);
