#include "CurveShape.h"

#include <cmath>

namespace {
// e^k at s = 1 is 32.333336^2: a full bend puts the segment's middle at 3 % of its rise.
const float ShapeBase = 32.333336f;
} // namespace

CurveShape::CurveShape(float shape, bool sCurve)
    : mShape(shape)
    , mSCurve(sCurve)
    , mK(2.0f * shape * std::log(ShapeBase))
    , mC(mK == 0.0f ? 0.0f : 1.0f / (std::exp(mK) - 1.0f))
{
}

float CurveShape::valueAt(float t) const
{
    if (mShape == 0.0f)
        return t;
    if (!mSCurve)
        return (std::exp(mK * t) - 1.0f) * mC;
    if (mShape < 0.0f) {
        const float u = 2.0f * t - 1.0f;
        return t + mShape * (t - (u * u * u + 1.0f) / 2.0f);
    }
    if (t <= 0.5f)
        return std::pow(2.0f * t, 2.0f * mShape + 1.0f) / 2.0f;
    return 1.0f - valueAt(1.0f - t);
}

float CurveShape::slopeAt(float t) const
{
    if (mShape == 0.0f)
        return 1.0f;
    if (!mSCurve)
        return mK * std::exp(mK * t) * mC;
    if (mShape < 0.0f) {
        const float u = 2.0f * t - 1.0f;
        return 1.0f + mShape * (1.0f - 3.0f * u * u);
    }
    if (t <= 0.5f)
        return (2.0f * mShape + 1.0f) * std::pow(2.0f * t, 2.0f * mShape);
    return slopeAt(1.0f - t);
}

float segmentSlope(const CurveShape& shape, float x1, float y1, float x2, float y2, float x)
{
    const float span = x2 - x1;
    const float r = span > 1.1920929e-07f ? 1.0f / span : 3.4028235e38f;
    return (y2 - y1) * shape.slopeAt((x - x1) * r) * r;
}
