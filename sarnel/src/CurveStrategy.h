#pragma once

#include "LinearCurveSegment.h"

#include <map>
#include <memory>
#include <vector>

class CurveStrategy;
class QString;
class QVariant;
using CurveStrategyPointer = std::shared_ptr<CurveStrategy>;

// A monotonic polyline that maps a position on its own x axis to a value and back, and
// answers what a control asks of it: the value at a pixel, the pixel of a value, the
// breakpoints to draw. Descriptors hold their curves through shared pointers; the text
// form is what model files and descriptor tables store.
class CurveStrategy
{
public:
    virtual ~CurveStrategy() = default;

    // Value at a position: the start value at or before the start, the end value at or
    // after the end.
    virtual float valueAt(float x) const = 0;
    // Position of a value, clamped the same way.
    virtual float positionAt(float y) const = 0;
    // The value at a pixel of a control `length` pixels long starting at `offset`, rounded
    // to a step that suits the pixels the value's segment covers.
    float valueAtPixel(float pixel, float length, float offset) const;
    // The value's place in a scale of `scale` units starting at `offset`.
    float positionOf(float value, float scale, float offset) const;
    int pixelOf(float value, int length, int offset) const;
    // Pixel offset -> value of the breakpoints along a control; empty for a curve of no width.
    virtual std::map<int, float> pixelPoints(int length) const = 0;
    // Position -> value of every breakpoint.
    virtual std::map<float, float> points() const = 0;
    // The breakpoints whose values lie in [low, high] with the points where the curve
    // crosses both bounds; empty when the window reaches outside the curve's values.
    std::map<float, float> pointsBetween(float low, float high) const;
    virtual bool isValid() const = 0;
    virtual int direction() const = 0;
    virtual bool isStraight() const = 0;
    virtual float startX() const = 0;
    virtual float endX() const = 0;
    virtual float startY() const = 0;
    virtual float endY() const = 0;
    // Empty for a curve kind without a text form.
    virtual QString toString() const;
    virtual bool hasFlatSegment() const { return false; }
    // The value of the first flat segment; 0 when there is none.
    virtual float flatValue() const { return 0.0f; }
    virtual std::vector<LinearCurveSegment> segments() const = 0;
    int segmentCount() const { return static_cast<int>(segments().size()); }

    // A new curve from its text form; null when the text is not one.
    static CurveStrategyPointer fromString(const QVariant& text);

protected:
    // Rounds a value read at a pixel of a control `length` pixels long.
    virtual float snapForPixels(float x, float value, float length) const = 0;
};

// The text form of the curve; an empty text for no curve.
QVariant curveStrategyToVariant(const CurveStrategyPointer& curve);

// The value at `position` of a scale of `scale` units starting at `offset` (descriptors use
// 0 to 100); 0 without a curve or for an empty scale.
float curveScaledValue(const CurveStrategyPointer& curve, float position, float scale, float offset);

// Moves a dragged pixel by `delta` within [offset, offset + length], stores it back and
// returns the value there (the pixel's share of the length for an invalid curve).
float curveDragValue(const CurveStrategyPointer& curve, float delta, float& pixel, float length, float offset);

// The value at `step` of `steps` steps from `offset`: the curve's value at that share of its
// positions, clamped to its ends; (step - offset) / steps without a valid curve.
float curveValueAtStep(const CurveStrategyPointer& curve, int step, int steps, int offset = 0);
// The whole-number step of a value in `steps` steps from `offset`; `offset` without a valid curve.
int curveStepOfValue(const CurveStrategyPointer& curve, float value, int steps, int offset = 0);
// Moves a stored step by `delta` within [offset, offset + steps], stores it back and returns the
// value there: the dials, number boxes and faders step through their ranges with it.
float curveStepValue(const CurveStrategyPointer& curve, int delta, int& step, int steps, int offset = 0);
// Where a dial's value arc starts: the flat (notch) value of a curve with a flat segment, else
// its start value; 0 without a curve.
float curveArcOriginValue(const CurveStrategyPointer& curve);

// The lower and the higher of the curve's two end values; 0 without a curve.
float curveStrategyMinimum(const CurveStrategyPointer& curve);
float curveStrategyMaximum(const CurveStrategyPointer& curve);

// Inserts a flat step at `value` as wide as `widthPercentage` of the curve's position
// range (a dead zone around a centre value). Nothing when the curve starts or ends at
// `value`. The holder's pointer is replaced by the new curve.
void insertCurvePoint(CurveStrategyPointer& curve, float value, float widthPercentage);
