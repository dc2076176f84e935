// The property handles of models' automatable properties, each after its one check, and the timeline an
// instrument sits on.
#include "zevo_idlist.h"
#include "zevo_instrumentmodel.h"
#include "zevo_modelhandle.h"
#include "zevo_snapshotmodel.h"

namespace Zevo {

namespace {

// Property indexes beyond the named ones of the property index space.
const uint32_t kSnapshotIntensity = 3;
const uint32_t kFadeLevel = 4;
const uint32_t kAzimuthOffset = 5;
const uint32_t kElevationOffset = 6;
const uint32_t kDistanceOffset = 7;
const uint32_t kTriggerChance = 8;
const uint32_t kInitialSeekPercent = 11;
const uint32_t kModulationAmount = 12;
const uint32_t kMaximumAttenuation = 13;
const uint32_t kInitialPercentage = 14;
const uint32_t kPeakPercentage = 15;
const uint32_t kSustainPercentage = 16;
const uint32_t kInitialLevel = 18;
const uint32_t kPeakLevel = 19;
const uint32_t kSustainLevel = 20;

/// The instrument's property `index` once the mix-in resolves.
PropertyHandle instrumentProperty(const InstrumentHandle& h, uint32_t index)
{
    ZEVO_HANDLE_CHECK(h.isMixinValid(), "isMixinValid()", PropertyHandle());
    return PropertyHandle(mixinIdOf(h), h.mixinLookup(), (int32_t)index);
}

/// A handle's property `index` once the handle resolves.
template <typename H> PropertyHandle ownProperty(H* h, uint32_t index)
{
    ZEVO_HANDLE_CHECK(h->isValid(), "isValid()", PropertyHandle());
    return PropertyHandle(h->id(), h->lookup(), (int32_t)index);
}

} // namespace

PropertyHandle InstrumentHandle::volume() const { return instrumentProperty(*this, PropertyIndex::Volume); }
PropertyHandle InstrumentHandle::pitch() const { return instrumentProperty(*this, PropertyIndex::Pitch); }
PropertyHandle InstrumentHandle::fadeLevel() const { return instrumentProperty(*this, kFadeLevel); }
PropertyHandle InstrumentHandle::azimuthOffset() const { return instrumentProperty(*this, kAzimuthOffset); }
PropertyHandle InstrumentHandle::elevationOffset() const { return instrumentProperty(*this, kElevationOffset); }
PropertyHandle InstrumentHandle::distanceOffset() const { return instrumentProperty(*this, kDistanceOffset); }
PropertyHandle InstrumentHandle::triggerChance() const { return instrumentProperty(*this, kTriggerChance); }
PropertyHandle InstrumentHandle::initialSeekPercent() const { return instrumentProperty(*this, kInitialSeekPercent); }

TimelineHandle InstrumentHandle::timeline() const
{
    InstrumentModel* m = mixinModel();
    ZEVO_HANDLE_CHECK(m != 0, "m != 0", TimelineHandle());
    return TimelineHandle(m->timeline(), mixinLookup());
}

PropertyHandle EventHandle::dopplerScale() { return ownProperty(this, PropertyIndex::DopplerScale); }
PropertyHandle SnapshotHandle::intensity() { return ownProperty(this, kSnapshotIntensity); }
PropertyHandle ParameterHandle::value() { return ownProperty(this, PropertyIndex::Value); }

PropertyHandle EventInstrumentHandle::snapshotIntensity() const
{
    return PropertyHandle(mID, mLookup, (int32_t)kSnapshotIntensity);
}

PropertyHandle ModulatorHandle::envelopeModulationAmount() { return ownProperty(this, kModulationAmount); }
PropertyHandle ModulatorHandle::percentage() { return ownProperty(this, kModulationAmount); }
PropertyHandle ModulatorHandle::envelopeMaximumAttenuation() { return ownProperty(this, kMaximumAttenuation); }
PropertyHandle ModulatorHandle::maximumAttenuation() { return ownProperty(this, kMaximumAttenuation); }
PropertyHandle ModulatorHandle::initialPercentage() { return ownProperty(this, kInitialPercentage); }
PropertyHandle ModulatorHandle::peakPercentage() { return ownProperty(this, kPeakPercentage); }
PropertyHandle ModulatorHandle::sustainPercentage() { return ownProperty(this, kSustainPercentage); }
PropertyHandle ModulatorHandle::initialLevel() { return ownProperty(this, kInitialLevel); }
PropertyHandle ModulatorHandle::peakLevel() { return ownProperty(this, kPeakLevel); }
PropertyHandle ModulatorHandle::sustainLevel() { return ownProperty(this, kSustainLevel); }

PropertyHandle ParameterStubHandle::value()
{
    EventInstrumentModel* m = model();
    ZEVO_HANDLE_CHECK(m != 0, "m != 0", PropertyHandle());
    ParameterStub* stub = m->findStub(mParameter);
    ZEVO_HANDLE_CHECK(stub, "&(*itr)", PropertyHandle());
    return PropertyHandle(mID, mLookup, (int32_t)stub->mPropertyIndex);
}

PropertyHandle SnapshotEntryHandle::value()
{
    KeyedRecord<SnapshotModel, SnapshotEntry> info;
    find(&info);
    ZEVO_HANDLE_CHECK(info.record, "entry", PropertyHandle());
    return PropertyHandle(mID, mLookup, (int32_t)info.record->mUniqueIndex);
}

PropertyHandle SnapshotEntryHandle::targetProperty()
{
    KeyedRecord<SnapshotModel, SnapshotEntry> info;
    find(&info);
    ZEVO_HANDLE_CHECK(info.record, "entry", PropertyHandle());
    return PropertyHandle(info.record->mTarget, mLookup, (int32_t)info.record->mTargetIndex);
}

} // namespace Zevo
