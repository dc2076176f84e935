// Model handles: small values that name one model by id, resolve it through the runtime's lookup on first
// use, and end a destroy by releasing the model through its factory; the mix-in handles of model families;
// the keyed handles of records inside a model; and the update of the events above a structural edit.
#pragma once

#include "zevo_factory.h"
#include "zevo_manager_models.h"

namespace Zevo {

/// The factory release of each concrete model type (events release their timeline and master track too).
template <typename T> struct HandleRelease;

#define ZEVO_HANDLE_RELEASE(T, Factory)                                                                      \
    template <> struct HandleRelease<T>                                                                      \
    {                                                                                                        \
        static ZEVO_RESULT release(ObjectLookup* l, T* m)                                                    \
        {                                                                                                    \
            Factory* f = l->get<Factory>(NULL_GUID);                                                         \
            if (!ZEVO_ASSERT(f))                                                                             \
                return ZEVO_ERR_INTERNAL;                                                                    \
            return f->release(m, nullptr);                                                                   \
        }                                                                                                    \
    };
ZEVO_HANDLE_RELEASE(InputBusModel, InputBusFactory)
ZEVO_HANDLE_RELEASE(GroupBusModel, GroupBusFactory)
ZEVO_HANDLE_RELEASE(ReturnBusModel, ReturnBusFactory)
ZEVO_HANDLE_RELEASE(MasterBusModel, MasterBusFactory)
ZEVO_HANDLE_RELEASE(BuiltInEffectModel, BuiltInEffectFactory)
ZEVO_HANDLE_RELEASE(PluginEffectModel, PluginEffectFactory)
ZEVO_HANDLE_RELEASE(SendEffectModel, SendEffectFactory)
ZEVO_HANDLE_RELEASE(SideChainEffectModel, SideChainEffectFactory)
ZEVO_HANDLE_RELEASE(VCAModel, VCAFactory)
ZEVO_HANDLE_RELEASE(TimelineModel, TimelineFactory)
ZEVO_HANDLE_RELEASE(ProgrammerInstrumentModel, ProgrammerInstrumentFactory)
ZEVO_HANDLE_RELEASE(EffectInstrumentModel, EffectInstrumentFactory)
ZEVO_HANDLE_RELEASE(MultiInstrumentModel, MultiInstrumentFactory)
ZEVO_HANDLE_RELEASE(SpawningInstrumentModel, SpawningInstrumentFactory)
ZEVO_HANDLE_RELEASE(EventInstrumentModel, EventInstrumentFactory)
ZEVO_HANDLE_RELEASE(WaveformInstrumentModel, WaveformInstrumentFactory)
ZEVO_HANDLE_RELEASE(LooseWaveformResourceModel, LooseWaveformResourceFactory)
ZEVO_HANDLE_RELEASE(ControllerModel, ControllerFactory)
ZEVO_HANDLE_RELEASE(ModulatorModel, ModulatorFactory)
ZEVO_HANDLE_RELEASE(SnapshotModel, SnapshotFactory)
ZEVO_HANDLE_RELEASE(ParameterModel, ParameterFactory)
ZEVO_HANDLE_RELEASE(ParameterLayoutModel, ParameterLayoutFactory)
ZEVO_HANDLE_RELEASE(CurveModel, CurveFactory)
ZEVO_HANDLE_RELEASE(MappingModel, MappingFactory)
#undef ZEVO_HANDLE_RELEASE

template <> struct HandleRelease<EventModel>
{
    static ZEVO_RESULT release(ObjectLookup* l, EventModel* m)
    {
        EventFactory* f = l->get<EventFactory>(NULL_GUID);
        if (!ZEVO_ASSERT(f))
            return ZEVO_ERR_INTERNAL;
        return f->releaseCascading(m, nullptr);
    }
};

template <> struct HandleRelease<ToolBankModel>
{
    static ZEVO_RESULT release(ObjectLookup* l, ToolBankModel* m)
    {
        ToolBankFactory* f = l->get<ToolBankFactory>(NULL_GUID);
        if (!ZEVO_ASSERT(f))
            return ZEVO_ERR_INTERNAL;
        return f->release(m);
    }
};

/// The generic handle: an id, the lookup that resolves it, and the model once resolved.
template <typename T> class Handle
{
public:
    Handle() : mID(NULL_GUID), mLookup(nullptr), mModel(nullptr) { }
    Handle(const ZEVO_GUID& id, ObjectLookup* lookup) : mID(id), mLookup(lookup), mModel(nullptr) { }

    const ZEVO_GUID& id() const { return mID; }
    ObjectLookup* lookup() const { return mLookup; }

    /// The model, resolved on first use; a miss is not remembered.
    T* model()
    {
        if (mModel)
            return mModel;
        mModel = (guidIsValid(mID) && mLookup) ? mLookup->template get<T>(mID) : nullptr;
        return mModel;
    }
    bool isValid() { return model() != nullptr; }
    /// The empty handle again.
    void reset()
    {
        mID = NULL_GUID;
        mLookup = nullptr;
        mModel = nullptr;
    }
    /// Ends a destroy: releases the model through its factory and empties the handle.
    ZEVO_RESULT releaseModel()
    {
        T* m = model();
        if (!ZEVO_ASSERT(m != 0))
            return ZEVO_ERR_INVALID_HANDLE;
        ZEVO_CHECK_RESULT(HandleRelease<T>::release(mLookup, m));
        reset();
        return ZEVO_OK;
    }
    /// Two handles name the same model when their ids are equal.
    bool operator==(const Handle& other) const { return mID == other.mID; }
    bool operator!=(const Handle& other) const { return !(mID == other.mID); }
    /// A handle of another type on the same id and lookup, with nothing cached.
    template <typename U> Handle<U> as() const { return Handle<U>(mID, mLookup); }

protected:
    ZEVO_GUID mID;
    ObjectLookup* mLookup;
    T* mModel;
};

/// A family's handle: resolves the family's type on every call and caches nothing.
template <typename F> class MixinHandle
{
public:
    virtual ~MixinHandle() = default;
    /// Slot 0: the concrete handle's id, written into `buffer` and returned.
    virtual const ZEVO_GUID& mixinId(ZEVO_GUID* buffer) const = 0;
    /// Slot 1: the concrete handle's lookup.
    virtual ObjectLookup* mixinLookup() const = 0;

    F* mixinModel() const
    {
        ZEVO_GUID buffer;
        const ZEVO_GUID& id = mixinId(&buffer);
        ObjectLookup* lookup = mixinLookup();
        return (guidIsValid(id) && lookup) ? lookup->template get<F>(id) : nullptr;
    }
    bool isMixinValid() const { return mixinModel() != nullptr; }
};

class BusHandle : public MixinHandle<BusModel> { };
class MixerStripHandle : public MixinHandle<MixerStrip> { };
class RoutableHandle : public MixinHandle<Routable> { };
class InstrumentHandle : public MixinHandle<InstrumentModel> { };
class EffectHandle : public MixinHandle<EffectModel> { };
class ParameterizedEffectHandle : public MixinHandle<ParameterizedEffect> { };
class ControllerOwnerHandle : public MixinHandle<ControllerOwner> { };

/// A mix-in on its own: its id and lookup (what accessors hand out, such as a bus input's routable).
template <typename M> class MixinValue : public M
{
public:
    MixinValue(const ZEVO_GUID& id, ObjectLookup* lookup) : mID(id), mLookup(lookup) { }
    const ZEVO_GUID& mixinId(ZEVO_GUID* buffer) const override
    {
        *buffer = mID;
        return *buffer;
    }
    ObjectLookup* mixinLookup() const override { return mLookup; }

private:
    ZEVO_GUID mID;
    ObjectLookup* mLookup;
};

/// A concrete handle: its mix-ins answer from its own id and lookup.
template <typename T, typename... Mixins> class ModelHandle : public Mixins..., public Handle<T>
{
public:
    ModelHandle() = default;
    ModelHandle(const ZEVO_GUID& id, ObjectLookup* lookup) : Handle<T>(id, lookup) { }
    const ZEVO_GUID& mixinId(ZEVO_GUID* buffer) const override
    {
        *buffer = this->mID;
        return *buffer;
    }
    ObjectLookup* mixinLookup() const override { return this->mLookup; }
};

/// Concrete handles without mix-ins need no virtual table.
template <typename T> class ModelHandle<T> : public Handle<T>
{
public:
    ModelHandle() = default;
    ModelHandle(const ZEVO_GUID& id, ObjectLookup* lookup) : Handle<T>(id, lookup) { }
};

typedef Handle<BusWithInputs> BusWithInputsHandle;
typedef Handle<BusWithSends> BusWithSendsHandle;

class GroupBusHandle : public ModelHandle<GroupBusModel, MixerStripHandle, BusHandle, RoutableHandle>
{
public:
    using ModelHandle::ModelHandle;
    BusWithInputsHandle toBusWithInputs() const { return as<BusWithInputs>(); }
};
class MasterBusHandle : public ModelHandle<MasterBusModel, MixerStripHandle, BusHandle, RoutableHandle>
{
public:
    using ModelHandle::ModelHandle;
    BusWithInputsHandle toBusWithInputs() const { return as<BusWithInputs>(); }
};
class ReturnBusHandle : public ModelHandle<ReturnBusModel, MixerStripHandle, BusHandle, RoutableHandle>
{
public:
    using ModelHandle::ModelHandle;
    BusWithSendsHandle toBusWithSends() const { return as<BusWithSends>(); }
};
typedef ModelHandle<InputBusModel, MixerStripHandle, BusHandle, RoutableHandle> InputBusHandle;
typedef ModelHandle<VCAModel, MixerStripHandle> VCAHandle;
typedef ModelHandle<EventModel> EventHandle;
typedef ModelHandle<TimelineModel, ControllerOwnerHandle> TimelineHandle;
typedef ModelHandle<ParameterModel> ParameterHandle;
typedef ModelHandle<ParameterLayoutModel, ControllerOwnerHandle> ParameterLayoutHandle;
typedef ModelHandle<ControllerModel> ControllerHandle;
typedef ModelHandle<CurveModel> CurveHandle;
typedef ModelHandle<MappingModel> MappingHandle;
typedef ModelHandle<SnapshotModel> SnapshotHandle;
typedef ModelHandle<EventInstrumentModel, InstrumentHandle, RoutableHandle> EventInstrumentHandle;
typedef ModelHandle<EffectInstrumentModel, InstrumentHandle, RoutableHandle> EffectInstrumentHandle;
typedef ModelHandle<MultiInstrumentModel, InstrumentHandle, RoutableHandle> MultiInstrumentHandle;
typedef ModelHandle<SpawningInstrumentModel, InstrumentHandle, RoutableHandle> SpawningInstrumentHandle;
typedef ModelHandle<ProgrammerInstrumentModel, InstrumentHandle, RoutableHandle> ProgrammerInstrumentHandle;
typedef ModelHandle<WaveformInstrumentModel, InstrumentHandle, RoutableHandle> WaveformInstrumentHandle;
typedef ModelHandle<LooseWaveformResourceModel> LooseWaveformResourceHandle;
typedef ModelHandle<ToolBankModel> ToolBankHandle;
typedef ModelHandle<BuiltInEffectModel, EffectHandle, ParameterizedEffectHandle> BuiltInEffectHandle;
typedef ModelHandle<PluginEffectModel, EffectHandle, ParameterizedEffectHandle> PluginEffectHandle;
typedef ModelHandle<SendEffectModel, EffectHandle> SendEffectHandle;
typedef ModelHandle<SideChainEffectModel, EffectHandle> SideChainEffectHandle;

class ModulatorHandle : public ModelHandle<ModulatorModel>
{
public:
    using ModelHandle::ModelHandle;
    /// The modulator when it has the mode; otherwise null after the assertion.
    ADSRModulatorModel* adsrModel();
    RandomModulatorModel* randomModel();
    EnvelopeModulatorModel* envelopeModel();
};

/// A record inside a model found by a keyed handle.
template <typename M, typename R> struct KeyedRecord
{
    M* model;
    R* record;
};

/// A marker of a timeline (named or tempo, by `R`).
template <typename R> class MarkerHandle : public Handle<TimelineModel>
{
public:
    MarkerHandle() : mMarker(NULL_GUID) { }
    MarkerHandle(const ZEVO_GUID& timeline, ObjectLookup* lookup, const ZEVO_GUID& marker)
        : Handle<TimelineModel>(timeline, lookup), mMarker(marker)
    {
    }
    const ZEVO_GUID& markerId() const { return mMarker; }
    /// 30 when the timeline or the marker is missing.
    ZEVO_RESULT find(KeyedRecord<TimelineModel, R>* info);
    bool isValid()
    {
        KeyedRecord<TimelineModel, R> info;
        return find(&info) == ZEVO_OK;
    }
    void reset()
    {
        Handle<TimelineModel>::reset();
        mMarker = NULL_GUID;
    }

private:
    ZEVO_GUID mMarker;
};
typedef MarkerHandle<NamedMarker> NamedMarkerHandle;
typedef MarkerHandle<TempoMarker> TempoMarkerHandle;

/// A transition region of a timeline; the transition timeline handle addresses the same region's timeline part.
class TransitionRegionHandle : public Handle<TimelineModel>
{
public:
    TransitionRegionHandle() : mRegion(NULL_GUID) { }
    TransitionRegionHandle(const ZEVO_GUID& timeline, ObjectLookup* lookup, const ZEVO_GUID& region)
        : Handle<TimelineModel>(timeline, lookup), mRegion(region)
    {
    }
    const ZEVO_GUID& regionId() const { return mRegion; }
    ZEVO_RESULT find(KeyedRecord<TimelineModel, TransitionRegion>* info);
    bool isValid()
    {
        KeyedRecord<TimelineModel, TransitionRegion> info;
        return find(&info) == ZEVO_OK;
    }
    void reset()
    {
        Handle<TimelineModel>::reset();
        mRegion = NULL_GUID;
    }

private:
    ZEVO_GUID mRegion;
};
typedef TransitionRegionHandle TransitionTimelineHandle;

/// The parameter stub of an event instrument for one parameter.
class ParameterStubHandle : public Handle<EventInstrumentModel>
{
public:
    ParameterStubHandle(const ZEVO_GUID& instrument, ObjectLookup* lookup, const ZEVO_GUID& parameter)
        : Handle<EventInstrumentModel>(instrument, lookup), mParameter(parameter)
    {
    }
    /// 30 when the instrument does not resolve; a missing stub leaves `record` null.
    ZEVO_RESULT find(KeyedRecord<EventInstrumentModel, ParameterStub>* info);

private:
    ZEVO_GUID mParameter;
};

/// A snapshot's entry for one target property.
class SnapshotEntryHandle : public Handle<SnapshotModel>
{
public:
    SnapshotEntryHandle(const ZEVO_GUID& snapshot, ObjectLookup* lookup, const ZEVO_GUID& target, uint32_t index)
        : Handle<SnapshotModel>(snapshot, lookup), mTarget(target), mIndex(index)
    {
    }
    ZEVO_RESULT find(KeyedRecord<SnapshotModel, SnapshotEntry>* info);

private:
    ZEVO_GUID mTarget;
    uint32_t mIndex;
};

/// One property of an owner.
class PropertyHandle : public Handle<PropertyOwner>
{
public:
    PropertyHandle(const ZEVO_GUID& owner, ObjectLookup* lookup, int32_t index)
        : Handle<PropertyOwner>(owner, lookup), mPropertyIndex(index)
    {
    }
    int32_t propertyIndex() const { return mPropertyIndex; }

private:
    int32_t mPropertyIndex;
};

/// One DSP parameter of an effect.
class EffectParameterHandle : public Handle<ParameterizedEffect>
{
public:
    EffectParameterHandle(const ZEVO_GUID& effect, ObjectLookup* lookup, int32_t index)
        : Handle<ParameterizedEffect>(effect, lookup), mIndex(index)
    {
    }
    int32_t parameterIndex() const { return mIndex; }

private:
    int32_t mIndex;
};

/// Creates a model through `factory` (whose create takes the id alone) and names it in `handle`: the handle
/// gets the id and the lookup of `models`, with nothing cached. On failure the handle stays as it was.
template <typename F, typename H> ZEVO_RESULT createModel(ManagerModels* models, const ZEVO_GUID& id, F* factory, H* handle)
{
    if (!factory) {
        ZEVO_ASSERT_FAILED("factory");
        return ZEVO_ERR_INTERNAL;
    }
    ZEVO_CHECK_RESULT(factory->create(id, nullptr));
    *handle = H(id, models->lookup());
    return ZEVO_OK;
}

/// Updates the loaded sample data of every event above a structural edit: the changed object was attached
/// (mode 1) to or is being detached (mode 2) from `start`. Without a playback system nothing happens.
ZEVO_RESULT propagateStructureChange(uint32_t mode, EventModel* changed, EventInstrumentModel* start, ObjectLookup* lookup);
ZEVO_RESULT propagateStructureChange(uint32_t mode, InstrumentModel* changed, ParameterLayoutModel* start,
                                     ObjectLookup* lookup);
ZEVO_RESULT propagateStructureChange(uint32_t mode, InstrumentModel* changed, PlaylistInstrumentModel* start,
                                     ObjectLookup* lookup);
ZEVO_RESULT propagateStructureChange(uint32_t mode, InstrumentModel* changed, TimelineModel* start, ObjectLookup* lookup);
ZEVO_RESULT propagateStructureChange(uint32_t mode, ParameterLayoutModel* changed, EventModel* start,
                                     ObjectLookup* lookup);
ZEVO_RESULT propagateStructureChange(uint32_t mode, TimelineModel* changed, EventModel* start, ObjectLookup* lookup);

} // namespace Zevo
