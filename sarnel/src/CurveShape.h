#pragma once

#include <QPointF>

class QPainter;
class QPainterPath;

// The shape of a curved segment: s in [-1, 1] bends the segment exponentially, or, with the
// S-curve flag, into an S. Every shape runs from valueAt(0) = 0 to valueAt(1) = 1. The
// automation model, the curve editors and the deck evaluate, invert and draw segments through
// it, so that all of them agree. Only shape 0 is straight here; the runtime also plays shapes
// of a magnitude below 0.00578 straight, which differs from this by at most half a percent.
class CurveShape
{
public:
    CurveShape() = default;
    CurveShape(float shape, bool sCurve);

    // Stores the shape and the two terms every evaluation of the exponential family needs.
    void setShape(float shape);
    float shape() const { return mShape; }
    // ln(K) x 2s and 1 / (e^growth - 1) (0 for a growth of exactly 0).
    float growth() const { return mGrowth; }
    float normaliser() const { return mNormaliser; }

    float valueAt(float x) const;
    float slopeAt(float x) const;

    // The height a curve of shape s of this family has at its handle: x = 0.5 for the
    // exponential family, x = 0.25 for the S-curve (whose second handle is mirrored).
    float handleValueForShape(float s) const;
    // The inverse of handleValueForShape; unbounded at the ends of the height range.
    float shapeForHandleValue(float v) const;

    // dy/dx of the segment from `from` to `to` at the horizontal coordinate x.
    float slopeBetween(const QPointF& from, const QPointF& to, float x) const;
    // Appends the segment to a path whose current point is `from`: one line when straight,
    // else four quadratic pieces whose joints lie on the curve and whose control points lie
    // where the tangents at the joints meet.
    void appendToPath(QPainterPath& path, const QPointF& from, const QPointF& to) const;
    // Draws the segment with the painter's pen and brush.
    void draw(QPainter& painter, const QPointF& from, const QPointF& to) const;

private:
    float mShape = 0.0f;

public:
    // Chooses the S-curve family; the owner sets it directly.
    bool isSCurve = false;

private:
    float mGrowth = 0.0f;
    float mNormaliser = 0.0f;
};

// The shape whose handle has height v, for the family the flag chooses.
float curveShapeForHandleValue(float v, bool sCurve);
// The shape of a segment that passes, at its middle, through the normalised level x: the
// inverse of the handle height, which for the S-curve family is the height of its handle.
float curveShapeForMidpoint(float x, bool sCurve);

// Where the tangent through p1 with slope m1 meets the one through p2 with slope m2; the
// midpoint of the two points for parallel tangents.
QPointF tangentIntersection(const QPointF& p1, double m1, const QPointF& p2, double m2);
