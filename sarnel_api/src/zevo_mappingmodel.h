// Mappings: piecewise-linear maps between an automation curve's domain and a property's own domain.
#pragma once

#include "zevo_array.h"
#include "zevo_model_base.h"
#include "zevo_observerinterfaces.h"

namespace Zevo {

struct MappingPoint
{
    float x;
    float y;
};

class MappingModel : public ModelBase
{
public:
    MappingModel() : MappingModel(NULL_GUID) { }
    explicit MappingModel(const ZEVO_GUID& id) : ModelBase(ModelType_Mapping), mID(id) { }
    ~MappingModel() override;
    ZEVO_GUID id() const { return mID; }
    const DynamicArray<MappingPoint>& points() const { return mPoints; }

    /// Input to output, clamped to the end points; an empty mapping logs and answers -FLT_MAX.
    float map(float value) const;
    /// Output to input, clamped likewise; an empty mapping answers 0.
    float unmap(float value) const;
    /// |x(last) - x(first)|, 0 without points.
    float inputRange() const;

    Observable<MappingModelObserver> mMappingObservers;
    ZEVO_GUID mID;
    DynamicArray<MappingPoint> mPoints;
};

} // namespace Zevo
