// Parameters: the game-driven values that parameter layouts follow. Only property 2 (the value) exists.
#pragma once

#include "zevo_property.h"
#include "zevo_runtimestring.h"

namespace Zevo {

class ParameterModel : public PropertyOwner
{
public:
    ParameterModel() : PropertyOwner(ModelType_Parameter), mID(NULL_GUID), mIsGlobal(0), mType(0), mName("unnamed") { }
    ParameterModel(const ZEVO_GUID& id, bool isGlobal, uint32_t type)
        : PropertyOwner(ModelType_Parameter), mID(id), mIsGlobal(isGlobal ? 1 : 0), mType(type), mName("unnamed")
    {
    }
    ~ParameterModel() override;
    ZEVO_GUID id() const override { return mID; }
    bool isGlobal() const override { return mIsGlobal != 0; }
    /// The default value; without one set (the largest float) the minimum.
    ZEVO_RESULT getDefaultValue(uint32_t index, float* value) override;
    ZEVO_RESULT setDefaultValue(uint32_t index, float value) override;

    Observable<ParameterModelObserver> mParameterObservers;
    ZEVO_GUID mID;
    uint8_t mIsGlobal;
    uint32_t mType;
    RuntimeString mName;
    float mMinimum = 0.0f;
    float mMaximum = 0.0f;
    float mDefaultValue = 3.4028235e38f;
    float mVelocity = 0.0f;
    float mSeekSpeed = 0.0f;
    float mSeekSpeedDown = 0.0f;
    uint8_t mSeekSpeedAsymmetric = 0;
    uint8_t mFixed = 0;
    uint8_t mParentInstance = 0;
    DynamicArray<ZEVO_GUID> mLayouts;
};

} // namespace Zevo
