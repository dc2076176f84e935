// Property records and the property-owner base: automated, modulated, mapped or snapshotted properties of a
// model, kept sorted by index, created on first use and announced to the owner's observers.
#pragma once

#include "zevo_array.h"
#include "zevo_model_base.h"
#include "zevo_observerinterfaces.h"

namespace Zevo {

namespace PropertyIndex {
static const uint32_t Volume = 0;
static const uint32_t Pitch = 1;
static const uint32_t Value = 2;
/// A snapshot's intensity in percent.
static const uint32_t Intensity = 3;
/// An instrument's extra gain, linear, on top of its volume.
static const uint32_t ExtraGain = 4;
/// An instrument's position offset: azimuth, elevation and distance.
static const uint32_t OffsetAzimuth = 5;
static const uint32_t OffsetElevation = 6;
static const uint32_t OffsetDistance = 7;
/// An instrument's start position in percent of its content.
static const uint32_t StartOffsetPercent = 11;
static const uint32_t DopplerScale = 10;
static const uint32_t FirstGenericIndex = 1000;
static const uint32_t INVALID_INDEX = 0xFFFFFFFFu;
} // namespace PropertyIndex

static const uint16_t Resolution_Max = 7;
enum PropertyType : uint16_t { PropertyType_Normal = 0, PropertyType_Volume = 1, PropertyType_Max = 3 };

/// One property record of an owner; its value lives in the owner's own fields.
class ModelProperty
{
public:
    explicit ModelProperty(uint32_t index);
    ~ModelProperty();
    ModelProperty(const ModelProperty&) = delete;
    ModelProperty& operator=(const ModelProperty&) = delete;

    uint32_t index() const { return mIndex; }
    const DynamicArray<ZEVO_GUID>& modulators() const { return mModulators; }
    const DynamicArray<ZEVO_GUID>& controllers() const { return mControllers; }
    const ZEVO_GUID& mapping() const { return mMapping; }

    LinkedListNode mNode;
    DynamicArray<ZEVO_GUID> mModulators;
    DynamicArray<ZEVO_GUID> mControllers;
    ZEVO_GUID mMapping;
    uint32_t mIndex;
    int32_t mSnapshotRefCount;
    uint16_t mMethod;
    uint16_t mType;
};

/// The record pointer of the playback side: tests the record's bounds in place of a magic word.
template <> class ModelPtr<ModelProperty>
{
public:
    ModelPtr(ModelProperty* p = nullptr) : mPtr(p) { }
    ModelProperty* operator->() const
    {
        if (!mPtr) {
            ZEVO_ASSERT_FAILED("mPtr");
            return mPtr;
        }
        ZEVO_ASSERT(mPtr->mSnapshotRefCount >= 0);
        ZEVO_ASSERT(mPtr->mMethod < Resolution_Max);
        ZEVO_ASSERT(mPtr->mType < PropertyType_Max);
        return mPtr;
    }
    ModelProperty* mPtr;
};

class PropertyOwner : public ModelBase
{
public:
    ~PropertyOwner() override;

    virtual bool predicate1() const { return false; }
    virtual bool isGlobal() const { return false; }
    virtual bool predicate3() const { return isGlobal(); }
    virtual bool isStub() const { return false; }
    /// The owner's base value of property `index`; 31 for an index the class does not have.
    virtual ZEVO_RESULT getDefaultValue(uint32_t index, float* value) = 0;
    virtual ZEVO_RESULT setDefaultValue(uint32_t index, float value) = 0;
    virtual ZEVO_GUID id() const = 0;

    ModelProperty* findProperty(uint32_t index) const;
    /// The record of `index`, created (and announced) when absent.
    ZEVO_RESULT getOrCreateProperty(uint32_t index, ModelProperty** property);
    /// Announces, then destroys the record of `index`; an absent index is no error.
    ZEVO_RESULT removeProperty(uint32_t index);
    /// A generic index derived from a target id and a salt, or INVALID_INDEX when refused or taken.
    uint32_t makeUniqueGenericIndex(const ZEVO_GUID& target, uint32_t salt) const;
    /// Number of records (walks the list).
    int propertyCount() const { return mProperties.count(); }
    /// The record at list position `i`, or null.
    ModelProperty* propertyAt(int i) const;

    Observable<PropertyOwnerObserver> mPropertyOwnerObservers;
    LinkedListNode mProperties;

protected:
    explicit PropertyOwner(ModelType type) : ModelBase(type) { }

private:
    ZEVO_RESULT insertSorted(ModelProperty* property);
};

/// Frees a record as its owner does: count -1, arrays released, unlinked, memory back to the pool.
void destroyPropertyRecord(ModelProperty* property);

} // namespace Zevo
