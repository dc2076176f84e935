// Modulators: ADSR, random-on-start and envelope-follower modulation of one property of an owner.
#pragma once

#include "zevo_curvemodel.h"
#include "zevo_property.h"

namespace Zevo {

// The values are stored as plain integers in ModulatorModel::mMode and cast back by mode(), so
// renumbering them changes what a stored number means.
enum class ModulationMode : uint32_t { ADSR = 0, RandomizeOnStart = 1, Envelope = 2 };

// Base of the three modulator kinds. It holds what they share: identity, the target as an owner
// GUID plus a property index, and one unit flag for the stored amounts. The constructor is
// protected, so a modulator is built through a subclass, which passes its own mode.
class ModulatorModel : public PropertyOwner
{
public:
    ~ModulatorModel() override { mModulatorObservers.detachAll(); }
    ZEVO_GUID id() const override { return mID; }
    // An unchecked cast: a number outside 0 to 2 in mMode comes back as a ModulationMode with no
    // named value.
    ModulationMode mode() const { return (ModulationMode)mMode; }
    const ZEVO_GUID& owner() const { return mOwner; }
    int32_t propertyIndex() const { return mPropertyIndex; }

    Observable<ModulatorModelObserver> mModulatorObservers;
    ZEVO_GUID mID;
    ZEVO_GUID mOwner;
    // The subclass constructors default this to -1, together with a null owner GUID.
    int32_t mPropertyIndex;
    /// Unit of the stored amounts: 0 percentages, 1 decibel levels or attenuations.
    uint32_t mUnitFlag;
    uint32_t mMode;

protected:
    ModulatorModel(const ZEVO_GUID& id, const ZEVO_GUID& owner, int32_t propertyIndex, uint32_t unitFlag,
                   ModulationMode mode)
        : PropertyOwner(ModelType_Modulator), mID(id), mOwner(owner), mPropertyIndex(propertyIndex),
          mUnitFlag(unitFlag), mMode((uint32_t)mode)
    {
    }
    /// Reads or writes `field` through a percentage index (unit 0) or a level index (unit 1).
    ZEVO_RESULT readAmount(float field, uint32_t unit, float* value) const;
    // Stores the value unconverted and makes `unit` the unit of the whole model, so the last write
    // decides which indexes read back non-zero.
    ZEVO_RESULT writeAmount(float* field, uint32_t unit, float value);
    /// Index 12 reads or writes `amount` as a percentage, 13 as an attenuation; others 31.
    ZEVO_RESULT getAmountProperty(uint32_t index, float amount, float* value) const;
    // Takes a pointer because the amount field lives in the subclass; on an invalid index neither
    // the field nor the unit flag changes.
    ZEVO_RESULT setAmountProperty(uint32_t index, float* amount, float value);
};

// Envelope with three amounts that share one unit flag, and three shaped curves whose coefficients
// are cached apart from the shapes.
class ADSRModulatorModel : public ModulatorModel
{
public:
    static const int NumCurves = 3;
    // Every parameter has a default so that the model can be default-built first and filled from
    // its chunk afterwards; the other two modulator classes do the same.
    explicit ADSRModulatorModel(const ZEVO_GUID& id = NULL_GUID, const ZEVO_GUID& owner = NULL_GUID,
                                int32_t propertyIndex = -1, uint32_t unitFlag = 0)
        : ModulatorModel(id, owner, propertyIndex, unitFlag, ModulationMode::ADSR)
    {
    }
    /// 14, 15, 16: initial, peak, sustain as percentages; 18, 19, 20: the same as levels.
    ZEVO_RESULT getDefaultValue(uint32_t index, float* value) override;
    ZEVO_RESULT setDefaultValue(uint32_t index, float value) override;
    void updateCurveShapeCoefficients();
    /// Curve i (0 attack, 1 decay, 2 release) at x.
    float evaluateCurve(int index, float x) const;

    // Raw amounts, meaningful only together with mUnitFlag: 0.5 is a percentage amount under flag
    // 0 and a level under flag 1.
    float mInitial = 0.0f, mPeak = 0.0f, mSustain = 0.0f;
    float mAttackTime = 0.0f, mHoldTime = 0.0f, mDecayTime = 0.0f, mReleaseTime = 0.0f;
    float mShapes[NumCurves] = { 0.0f, 0.0f, 0.0f };
    // Derived from mShapes by updateCurveShapeCoefficients; until that runs these stay zero,
    // whatever the shapes hold.
    ShapeCoefficients mCoefficients[NumCurves] = { { 0.0f, 0.0f }, { 0.0f, 0.0f }, { 0.0f, 0.0f } };

private:
    // Returns the field behind an index and sets `unit`, or returns null and leaves `unit`
    // untouched. The pointer refers into this model, so a write through it changes the model
    // directly.
    float* amountField(uint32_t index, uint32_t* unit);
};

class RandomModulatorModel : public ModulatorModel
{
public:
    explicit RandomModulatorModel(const ZEVO_GUID& id = NULL_GUID, const ZEVO_GUID& owner = NULL_GUID,
                                  int32_t propertyIndex = -1, uint32_t unitFlag = 0)
        : ModulatorModel(id, owner, propertyIndex, unitFlag, ModulationMode::RandomizeOnStart)
    {
    }
    /// 12 the amount as a percentage, 13 as an attenuation.
    ZEVO_RESULT getDefaultValue(uint32_t index, float* value) override { return getAmountProperty(index, mAmount, value); }
    ZEVO_RESULT setDefaultValue(uint32_t index, float value) override { return setAmountProperty(index, &mAmount, value); }

    float mLegacy[2] = { 0.0f, 0.0f };
    // Held in the unit of mUnitFlag: after a write through index 13, index 12 reads 0.
    float mAmount = 0.0f;
};

class EnvelopeModulatorModel : public ModulatorModel
{
public:
    explicit EnvelopeModulatorModel(const ZEVO_GUID& id = NULL_GUID, const ZEVO_GUID& owner = NULL_GUID,
                                    int32_t propertyIndex = -1, uint32_t unitFlag = 0)
        : ModulatorModel(id, owner, propertyIndex, unitFlag, ModulationMode::Envelope)
    {
    }
    ~EnvelopeModulatorModel() override { mSideChainInputs.clear(); }
    /// 12 the amount as a percentage, 13 as an attenuation.
    ZEVO_RESULT getDefaultValue(uint32_t index, float* value) override { return getAmountProperty(index, mAmount, value); }
    ZEVO_RESULT setDefaultValue(uint32_t index, float value) override { return setAmountProperty(index, &mAmount, value); }
    // Returns a reference to the member array, so it must not outlive the model, whose destructor
    // clears the array.
    const DynamicArray<ZEVO_GUID>& sideChainInputs() const { return mSideChainInputs; }

    float mLegacy[2] = { 0.0f, 0.0f };
    float mThresholdMinimum = 0.0f, mThresholdMaximum = 0.0f;
    ZEVO_GUID mSideChainEffect = NULL_GUID;
    float mAttackTime = 0.0f, mReleaseTime = 0.0f;
    DynamicArray<ZEVO_GUID> mSideChainInputs;
    float mAmount = 0.0f;
};

} // namespace Zevo
