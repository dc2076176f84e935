// Curves: piecewise segments (exponential, S-shaped or logarithmic in the value) between sorted points,
// evaluated at a float input or a sample position.
#pragma once

#include "zevo_array.h"
#include "zevo_model_base.h"
#include "zevo_observerinterfaces.h"

namespace Zevo {

/// The exponential shape of a segment: k and 1 / (e^k - 1); (0, 0) is a straight line.
struct ShapeCoefficients
{
    float k;
    float scale;
};

/// Coefficients of a shape; below |0.00578| (or NaN) the segment is linear.
void computeShapeCoefficients(ShapeCoefficients* out, float shape);
/// (e^(k x) - 1) * scale, or x for a linear pair.
float applyShape(const ShapeCoefficients& c, float x);

struct CurvePoint
{
    union {
        float mPosition;
        uint32_t mSamplePosition;
    };
    float mValue;
    float mShape;
    float mCoefficient0;
    float mCoefficient1;
    /// 0 exponential, 1 S-curve, 2 logarithmic in the value; above 2 never starts a segment.
    uint32_t mType;

    CurvePoint() : mSamplePosition(0), mValue(0.0f), mShape(0.0f), mCoefficient0(0.0f), mCoefficient1(0.0f), mType(3) { }
    /// Derives the coefficients from the shape and the type.
    void updateShapeCoefficients();
};

class CurveModel : public ModelBase
{
public:
    CurveModel() : CurveModel(NULL_GUID, NULL_GUID) { }
    CurveModel(const ZEVO_GUID& id, const ZEVO_GUID& owner) : ModelBase(ModelType_Curve), mID(id), mOwner(owner) { }
    ~CurveModel() override;
    ZEVO_GUID id() const { return mID; }
    const ZEVO_GUID& owner() const { return mOwner; }

    float evaluate(float x) const;
    float evaluate(uint32_t x) const;

    Observable<CurveModelObserver> mCurveObservers;
    ZEVO_GUID mID;
    ZEVO_GUID mOwner;
    DynamicArray<CurvePoint> mPoints;
};

} // namespace Zevo
