#include "zevo_curvemodel.h"

#include <math.h>

namespace Zevo {

static float shapeFactor()
{
    static const float factor = 2.0f * logf(32.333336f);
    return factor;
}

void computeShapeCoefficients(ShapeCoefficients* out, float shape)
{
    if (!(fabsf(shape) >= 0.00578f)) {
        out->k = 0.0f;
        out->scale = 0.0f;
        return;
    }
    float k = shapeFactor() * shape;
    out->k = k;
    out->scale = k == 0.0f ? 0.0f : 1.0f / (expf(k) - 1.0f);
}

float applyShape(const ShapeCoefficients& c, float x)
{
    if (c.k == 0.0f)
        return x;
    return (expf(c.k * x) - 1.0f) * c.scale;
}

void CurvePoint::updateShapeCoefficients()
{
    if (mType == 0) {
        ShapeCoefficients c;
        computeShapeCoefficients(&c, mShape);
        mCoefficient0 = c.k;
        mCoefficient1 = c.scale;
    } else if (mType == 1) {
        mCoefficient0 = 2.0f * mShape + 1.0f;
    }
}

CurveModel::~CurveModel()
{
    mPoints.clear();
    mCurveObservers.detachAll();
}

static float shapeSegment(const CurvePoint& s, float t)
{
    if (s.mShape == 0.0f)
        return t;
    if (s.mType == 0)
        return applyShape(ShapeCoefficients { s.mCoefficient0, s.mCoefficient1 }, t);
    if (s.mType == 1) {
        if (s.mShape > 0.0f) {
            float p = s.mCoefficient0;
            if (t > 0.5f)
                return 1.0f - powf((1.0f - t) * 2.0f, p) * 0.5f;
            return powf(t * 2.0f, p) * 0.5f;
        }
        float b = 2.0f * t - 1.0f;
        return (t - (b * b * b + 1.0f) * 0.5f) * s.mShape + t;
    }
    ZEVO_ASSERT_FAILED("false");
    return 0.0f;
}

static float logInterpolate(float from, float to, float t)
{
    static const float c = 0.5f / logf(2.0f);
    float e = powf(2.0f, 2.0f * from);
    return logf((powf(2.0f, 2.0f * to) - e) * t + e) * c;
}

/// The walk shared by both inputs: `Input` compares and subtracts positions the way its form reads them.
template <typename Input> static float evaluateCurve(const DynamicArray<CurvePoint>& points, Input x)
{
    if (points.count() == 0)
        return 0.0f;
    if (!(x >= Input::position(points[0])))
        return points[0].mValue;
    int start = -1;
    for (int i = 0; i < points.count() && x >= Input::position(points[i]); i++)
        if (points[i].mType <= 2)
            start = i;
    if (start < 0) {
        ZEVO_ASSERT_FAILED("segmentStart.isValid()");
        return 0.0f;
    }
    const CurvePoint& s = points[start];
    if (start + 1 >= points.count())
        return s.mValue;
    const CurvePoint& n = points[start + 1];
    float t = Input::fraction(x, s, n);
    if (s.mType == 2)
        return logInterpolate(s.mValue, n.mValue, t);
    return s.mValue + (n.mValue - s.mValue) * shapeSegment(s, t);
}

struct FloatInput
{
    float v;
    static float position(const CurvePoint& p) { return p.mPosition; }
    bool operator>=(float p) const { return v >= p; }
    static float fraction(FloatInput x, const CurvePoint& s, const CurvePoint& n)
    {
        return (x.v - s.mPosition) / (n.mPosition - s.mPosition);
    }
};

struct SampleInput
{
    uint32_t v;
    static uint32_t position(const CurvePoint& p) { return p.mSamplePosition; }
    bool operator>=(uint32_t p) const { return v >= p; }
    static float fraction(SampleInput x, const CurvePoint& s, const CurvePoint& n)
    {
        return (float)(uint32_t)(x.v - s.mSamplePosition) / (float)(uint32_t)(n.mSamplePosition - s.mSamplePosition);
    }
};

float CurveModel::evaluate(float x) const { return evaluateCurve(mPoints, FloatInput { x }); }
float CurveModel::evaluate(uint32_t x) const { return evaluateCurve(mPoints, SampleInput { x }); }

} // namespace Zevo
