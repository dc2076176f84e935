// Model handles: small values that name one model by id, resolve it through the runtime's lookup on first
// use, and end a destroy by releasing the model through its factory; the mix-in handles of model families;
// the keyed handles of records inside a model; and the update of the events above a structural edit.
#pragma once

#include "zevo_factory.h"
#include "zevo_manager_models.h"

namespace Zevo {

class RuntimeString;
namespace RuntimeAPI {
class BankCallbackInterface;
class WaveformCallbackInterface;
}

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
    Handle() : mID(NULL_GUID), mLookup(nullptr), mModel(nullptr), mRemovals(0) { }
    Handle(const ZEVO_GUID& id, ObjectLookup* lookup) : mID(id), mLookup(lookup), mModel(nullptr), mRemovals(0) { }

    const ZEVO_GUID& id() const { return mID; }
    ObjectLookup* lookup() const { return mLookup; }

    /// The model, resolved on first use and kept until a model of the id's group leaves its repository; a
    /// miss is not remembered.
    T* model() const
    {
        if (mModel && LookupCache::removals(mID) == mRemovals)
            return mModel;
        mRemovals = LookupCache::removals(mID);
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
    mutable T* mModel;
    mutable uint32_t mRemovals;
};

/// What code that knows only the interface reaches a concrete handle through: its id and its lookup.
class ModelHandleInterface
{
public:
    virtual ~ModelHandleInterface() = default;
    /// Slot 0: the concrete handle's id, written into `buffer` and returned.
    virtual const ZEVO_GUID& mixinId(ZEVO_GUID* buffer) const = 0;
    /// Slot 1: the concrete handle's lookup.
    virtual ObjectLookup* mixinLookup() const = 0;
};

/// A family's handle: resolves the family's type on every call and caches nothing.
template <typename F> class MixinHandle : public ModelHandleInterface
{
public:
    typedef F Family;

    /// Slot 2: the family's model from the concrete handle's resolved model, or null (then it is looked up).
    virtual F* mixinResolved() const { return nullptr; }

    F* mixinModel() const
    {
        if (F* resolved = mixinResolved())
            return resolved;
        ZEVO_GUID buffer;
        const ZEVO_GUID& id = mixinId(&buffer);
        ObjectLookup* lookup = mixinLookup();
        return (guidIsValid(id) && lookup) ? lookup->template get<F>(id) : nullptr;
    }
    bool isMixinValid() const { return mixinModel() != nullptr; }
};

/// The family model `handle` names, through `lookup`: the handle's own resolved model when it resolves
/// through the same lookup, else a search.
template <typename F> F* resolveThrough(ObjectLookup* lookup, const MixinHandle<F>& handle)
{
    if (handle.mixinLookup() == lookup)
        if (F* resolved = handle.mixinResolved())
            return resolved;
    ZEVO_GUID buffer;
    return lookup->template get<F>(handle.mixinId(&buffer));
}

/// The id of a family's handle.
template <typename F> ZEVO_GUID mixinIdOf(const MixinHandle<F>& handle)
{
    ZEVO_GUID buffer;
    return handle.mixinId(&buffer);
}

class PreFaderEffectListHandle;
class PostFaderEffectListHandle;
class BusWithInputsHandle;
class InputSideChainListHandle;
class PropertyHandle;
template <typename R> class MarkerHandle;
class NamedMarkerHandle;
class TempoMarkerHandle;
class TransitionRegionHandle;
class ControllerHandle;
class CurveHandle;
class EffectParameterHandle;
class EffectParameterValue;

class BusHandle : public MixinHandle<BusModel>
{
public:
    PreFaderEffectListHandle preFaderEffects() const;
    PostFaderEffectListHandle postFaderEffects() const;
    PropertyHandle volume() const;
    PropertyHandle pitch() const;
    /// Takes every effect out of the pre-fader chain, then the post-fader chain, first position first.
    ZEVO_RESULT removeAllEffects();
    ZEVO_RESULT setMute(bool mute);
    ZEVO_RESULT setInputChannelLayout(int layout);
    ZEVO_RESULT setMaximumPolyphony(int count);
    ZEVO_RESULT setPolyphonyLimitBehavior(int behavior);
};

class MixerStripHandle : public MixinHandle<MixerStrip>
{
public:
    PropertyHandle volume() const;
    /// Takes the strip away from every VCA that controls it.
    ZEVO_RESULT removeFromAllVCAs();
    ZEVO_RESULT setVolume(float volume);
    ZEVO_RESULT setPitch(float pitch);
};

class RoutableHandle : public MixinHandle<Routable>
{
public:
    BusWithInputsHandle output() const;
    int outputSpeakerMode() const;
    /// Unroutes the routable when its output names a bus that resolves; otherwise nothing.
    ZEVO_RESULT detachOutput();
    ZEVO_RESULT setOutputChannelLayout(int speakerMode, unsigned int channelMask);
};

class InstrumentHandle : public MixinHandle<InstrumentModel>
{
public:
    ZEVO_RESULT setVolume(float volume);
    ZEVO_RESULT setPitch(float pitch);
    ZEVO_RESULT setOffset3DDistance(float distance);
    ZEVO_RESULT setLoopCount(int count);
    ZEVO_RESULT setCutoff(bool cutoff);
    ZEVO_RESULT setTriggerChance(float chance);
    /// A minimum above the maximum is stored as given.
    ZEVO_RESULT setTriggerDelay(float minimum, float maximum);
    ZEVO_RESULT setQuantization(int multiplier, int unit);
    /// An empty handle clears the link; the parameter is not looked up.
    ZEVO_RESULT setAutoPitchParameter(const Handle<ParameterModel>& parameter);
    ZEVO_RESULT setAutoPitchReference(float value);
    ZEVO_RESULT setAutoPitchAtMinimum(float value);
    ZEVO_RESULT setInitialSeekPercent(float percent);
    ZEVO_RESULT setInitialSeekTime(float value);
    /// Must be above 0.
    ZEVO_RESULT setMaximumPolyphony(int count);
    /// Instruments take no stealing, oldest or quietest (0, 2, 3).
    ZEVO_RESULT setPolyphonyLimitBehavior(int behavior);
    ZEVO_RESULT setLeftTrimOffset(int offset);
    /// Takes the instrument off its timeline and out of every parameter layout that places it.
    ZEVO_RESULT detachFromTimelineAndLayouts();
    /// The timeline that holds the instrument (the empty handle when it does not resolve).
    class TimelineHandle timeline() const;
    // The instrument's automatable properties.
    PropertyHandle volume() const;
    PropertyHandle pitch() const;
    PropertyHandle fadeLevel() const;
    PropertyHandle azimuthOffset() const;
    PropertyHandle elevationOffset() const;
    PropertyHandle distanceOffset() const;
    PropertyHandle triggerChance() const;
    PropertyHandle initialSeekPercent() const;
};

class EffectHandle : public MixinHandle<EffectModel>
{
public:
    InputSideChainListHandle inputSideChains() const;
    /// Takes the effect out of whichever chain of its bus holds it; a bus that no longer resolves: 0.
    ZEVO_RESULT removeFromParentBus();
    /// Tells the effect's observers that it goes; releases nothing.
    ZEVO_RESULT destroy();
    ZEVO_RESULT setBypass(bool bypass);
    ZEVO_RESULT setInputChannelLayout(int layout);
};
class ParameterizedEffectHandle : public MixinHandle<ParameterizedEffect>
{
public:
    /// The handle of DSP parameter `index` (not range-checked here).
    EffectParameterHandle parameter(int index) const;
    int parameterCount() const;
};
class ControllerListHandle;

class ControllerOwnerHandle : public MixinHandle<ControllerOwner>
{
public:
    ControllerListHandle controllers() const;
    /// Removes the owner's first controller until it has none.
    ZEVO_RESULT removeAllControllers();
    /// The owner's controller input type; 2 when it does not resolve.
    int type() const;
};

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

/// A mix-in of a concrete handle whose family model is the concrete handle's own resolved model.
template <typename M, typename D> class ResolvedMixin : public M
{
public:
    typename M::Family* mixinResolved() const override { return static_cast<const D*>(this)->model(); }
};

/// A concrete handle: its mix-ins answer from its own id, lookup and resolved model.
template <typename T, typename... Mixins>
class ModelHandle : public ResolvedMixin<Mixins, ModelHandle<T, Mixins...>>..., public Handle<T>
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

class SendEffectHandle;

/// A group or master bus as the owner of its inputs.
class BusWithInputsHandle : public Handle<BusWithInputs>
{
public:
    using Handle::Handle;
    /// Routes the routable into the bus: refused for a routable that has an output, a cycle, or a mix of
    /// mixer and event buses.
    ZEVO_RESULT add(const RoutableHandle& routable);
    ZEVO_RESULT remove(const RoutableHandle& routable);
    /// The input at `index`; the empty value out of range.
    MixinValue<RoutableHandle> input(int index);
};

/// A return bus as the receiver of sends.
class BusWithSendsHandle : public Handle<BusWithSends>
{
public:
    using Handle::Handle;
    /// Disconnects the send from this bus.
    ZEVO_RESULT remove(const SendEffectHandle& send);
    /// The send at `index`; the empty handle out of range.
    SendEffectHandle send(int index);
};

class VCAStripListHandle;
class SideChainTargetListHandle;

class GroupBusHandle : public ModelHandle<GroupBusModel, MixerStripHandle, BusHandle, RoutableHandle>
{
public:
    using ModelHandle::ModelHandle;
    BusWithInputsHandle toBusWithInputs() const { return BusWithInputsHandle(this->mID, this->mLookup); }
    /// Unroutes every input, its own output, every effect and every VCA membership, then releases the bus.
    ZEVO_RESULT destroy();
};
class MasterBusHandle : public ModelHandle<MasterBusModel, MixerStripHandle, BusHandle, RoutableHandle>
{
public:
    using ModelHandle::ModelHandle;
    BusWithInputsHandle toBusWithInputs() const { return BusWithInputsHandle(this->mID, this->mLookup); }
    /// As a group bus; refused (31) while an event uses the bus as its master track.
    ZEVO_RESULT destroy();
};
class ReturnBusHandle : public ModelHandle<ReturnBusModel, MixerStripHandle, BusHandle, RoutableHandle>
{
public:
    using ModelHandle::ModelHandle;
    BusWithSendsHandle toBusWithSends() const { return BusWithSendsHandle(this->mID, this->mLookup); }
    /// Disconnects every send, then unroutes, removes effects and VCA memberships and releases the bus.
    ZEVO_RESULT destroy();
};
class InputBusHandle : public ModelHandle<InputBusModel, MixerStripHandle, BusHandle, RoutableHandle>
{
public:
    using ModelHandle::ModelHandle;
    /// Cuts the bus's own output, effects, VCA memberships and property links, then releases it (the event
    /// that names it as input keeps the id).
    ZEVO_RESULT destroy();
};
class VCAHandle : public ModelHandle<VCAModel, MixerStripHandle>
{
public:
    using ModelHandle::ModelHandle;
    VCAStripListHandle strips() const;
    /// Empties the strip list, leaves the VCAs above, detaches the properties and releases the VCA.
    ZEVO_RESULT destroy();
};
class EventParameterLayoutListHandle;
class EventUserPropertyFloatListHandle;
class EventUserPropertyStringListHandle;
class ParameterLayoutInstrumentListHandle;
class PlaylistHandle;

class EventHandle : public ModelHandle<EventModel>
{
public:
    using ModelHandle::ModelHandle;
    /// The event's snapshot (the empty id for an event that is none).
    class SnapshotHandle snapshot();
    EventParameterLayoutListHandle parameterLayouts();
    /// Frees its layouts (untold), destroys its snapshot, unlinks the event instruments that play it and
    /// releases it with its timeline and master track.
    ZEVO_RESULT destroy();
    EventUserPropertyFloatListHandle userPropertyFloatList();
    PropertyHandle dopplerScale();
    EventUserPropertyStringListHandle userPropertyStringList();
    ZEVO_RESULT assignInputBus(const InputBusHandle& bus);
    ZEVO_RESULT assignMasterTrack(const MasterBusHandle& bus);
    ZEVO_RESULT assignTimeline(const ModelHandle<TimelineModel, ControllerOwnerHandle>& timeline);
    ZEVO_RESULT setMaximumPolyphony(int count);
    ZEVO_RESULT setPolyphonyLimitBehavior(int behavior);
    ZEVO_RESULT setPriority(int priority);
    ZEVO_RESULT setDopplerScale(float scale);
    ZEVO_RESULT setTriggerCooldown(float seconds);
    ZEVO_RESULT setSchedulingMode(int mode);
};
class TimelineInstrumentListHandle;
class TimelineSustainPointListHandle;

class TimelineHandle : public ModelHandle<TimelineModel, ControllerOwnerHandle>
{
public:
    using ModelHandle::ModelHandle;
    TimelineInstrumentListHandle timeLockedInstruments() const;
    TimelineInstrumentListHandle triggeredInstruments() const;
    TimelineSustainPointListHandle sustainPoints() const;
    /// The end of the timeline's content in samples; 0 when it does not resolve.
    uint32_t calculateLength();
    /// Fill a keyed handle from a record id: 31 for a null out or id or an id the timeline lacks, 30 when the
    /// timeline does not resolve.
    ZEVO_RESULT findNamedMarker(const ZEVO_GUID& marker, class NamedMarkerHandle* out);
    ZEVO_RESULT findTempoMarker(const ZEVO_GUID& marker, class TempoMarkerHandle* out);
    ZEVO_RESULT findTransitionRegion(const ZEVO_GUID& region, class TransitionRegionHandle* out);
    /// Create a record under an id the caller chooses (unique within the timeline and kind) and fill `out`;
    /// `out` is written only when everything, observers included, succeeded.
    ZEVO_RESULT createNamedMarker(const ZEVO_GUID& marker, NamedMarkerHandle* out);
    ZEVO_RESULT createTempoMarker(const ZEVO_GUID& marker, TempoMarkerHandle* out);
    ZEVO_RESULT createTransitionRegion(const ZEVO_GUID& region, TransitionRegionHandle* out);
};
class ParameterHandle : public ModelHandle<ParameterModel>
{
public:
    using ModelHandle::ModelHandle;
    /// Disconnects every layout connected to the parameter, then releases it.
    ZEVO_RESULT destroy();
    /// The parameter's maximum; 0 when it does not resolve.
    float maximum();
    PropertyHandle value();
    /// For a parameter of type 2 the range must lie within 0 to 180 (31).
    ZEVO_RESULT setRange(float minimum, float maximum);
    ZEVO_RESULT setDefaultValue(float value);
    ZEVO_RESULT setVelocity(float velocity);
    /// A negative or NaN speed gives 31 without an assertion line.
    ZEVO_RESULT setSeekSpeed(float speed);
    ZEVO_RESULT setSeekSpeedDown(float speed);
    ZEVO_RESULT setSeekSpeedAsymmetric(bool asymmetric);
    ZEVO_RESULT setFixed(bool fixed);
    /// 30 for a null name; the string's refusal (28 from 1 MiB on, 38) is returned without notifying.
    ZEVO_RESULT setName(const char* name);
};
class ParameterLayoutHandle : public ModelHandle<ParameterLayoutModel, ControllerOwnerHandle>
{
public:
    using ModelHandle::ModelHandle;
    ParameterLayoutInstrumentListHandle instruments() const;
    /// Leaves its parameter and its event (untold), removes its controllers and releases it.
    ZEVO_RESULT destroy();
    /// Links the layout to the parameter on both sides; a layout that already has one gives 28.
    ZEVO_RESULT connectParameter(const ParameterHandle& parameter);
    ZEVO_RESULT disconnectParameter();
};
class ControllerHandle : public ModelHandle<ControllerModel>
{
public:
    using ModelHandle::ModelHandle;
    /// Leaves its owner and its property, releases its curve, then itself.
    ZEVO_RESULT destroy();
    /// Names the controller's curve: refused (28) when it has one, (31) for a curve it does not own.
    ZEVO_RESULT setCurve(const class CurveHandle& curve);
    /// The owner the controller reads (the empty value when it does not resolve).
    MixinValue<ControllerOwnerHandle> input();
    /// The property the controller drives.
    PropertyHandle output();
};
class CurvePointListHandle;

/// A curve, with the mapping its point values go through (the null id: the mapping of the property its
/// controller drives).
class CurveHandle : public ModelHandle<CurveModel>
{
public:
    CurveHandle() : mMapping(NULL_GUID) { }
    CurveHandle(const ZEVO_GUID& id, ObjectLookup* lookup, const ZEVO_GUID& mapping = NULL_GUID)
        : ModelHandle<CurveModel>(id, lookup), mMapping(mapping)
    {
    }
    const ZEVO_GUID& mappingId() const { return mMapping; }
    CurvePointListHandle points() const;

protected:
    ZEVO_GUID mMapping;
};
class MappingPointListHandle;
class MappingHandle : public ModelHandle<MappingModel>
{
public:
    using ModelHandle::ModelHandle;
    ZEVO_RESULT destroy() { return releaseModel(); }
    MappingPointListHandle points() const;
};
class SnapshotEntryListHandle;
class SnapshotEntryHandle;

class SnapshotHandle : public ModelHandle<SnapshotModel>
{
public:
    using ModelHandle::ModelHandle;
    SnapshotEntryListHandle entries() const;
    /// The entry handle of a target property (the empty handle when the snapshot does not resolve).
    SnapshotEntryHandle entry(const class PropertyHandle& target);
    PropertyHandle intensity();
    /// Destroys every entry, then releases the snapshot.
    ZEVO_RESULT destroy();
    ZEVO_RESULT setPriority(int priority);
    ZEVO_RESULT setIntensity(float intensity);
    ZEVO_RESULT setBlendingSnapshot(bool blending);
    ZEVO_RESULT setResolution(int resolution);
};
class EventInstrumentHandle : public ModelHandle<EventInstrumentModel, InstrumentHandle, RoutableHandle>
{
public:
    using ModelHandle::ModelHandle;
    /// Leaves the event it plays, its timeline, layouts and bus, detaches its properties and releases it.
    ZEVO_RESULT destroy();
    /// Plays `event`: both sides are linked and the events above are brought up to date.
    ZEVO_RESULT setEvent(const EventHandle& event);
    ZEVO_RESULT setSnapshotIntensity(float intensity);
    PropertyHandle snapshotIntensity() const;
    /// The stub of `parameter`, made (with its property record, and told) when the instrument has none.
    ZEVO_RESULT getOrCreateParameterStub(const ZEVO_GUID& parameter, class ParameterStubHandle* stub);
    /// Unlinks the instrument from the event it plays (nothing to do without one).
    ZEVO_RESULT clearEvent();
    /// Takes the instrument out of its event's parent instruments, telling nobody.
    ZEVO_RESULT removeParentLink();
};
class EffectInstrumentHandle : public ModelHandle<EffectInstrumentModel, InstrumentHandle, RoutableHandle>
{
public:
    using ModelHandle::ModelHandle;
    /// Leaves its timeline, layouts and bus and releases it (its properties are not detached).
    ZEVO_RESULT destroy();
};
class MultiInstrumentHandle : public ModelHandle<MultiInstrumentModel, InstrumentHandle, RoutableHandle>
{
public:
    using ModelHandle::ModelHandle;
    PlaylistHandle playlist() const;
    ZEVO_RESULT destroy();
};
class SpawningInstrumentHandle : public ModelHandle<SpawningInstrumentModel, InstrumentHandle, RoutableHandle>
{
public:
    using ModelHandle::ModelHandle;
    ZEVO_RESULT setMaximumSpawnPolyphony(int count);
    ZEVO_RESULT setSpawnPolyphonyLimitBehavior(int behavior);
    ZEVO_RESULT setSpawnCount(int count);
    /// The minimum must not exceed the maximum (31).
    ZEVO_RESULT setSpawnTimeRange(float minimum, float maximum);
    PlaylistHandle playlist() const;
    ZEVO_RESULT destroy();
};
class ProgrammerInstrumentHandle : public ModelHandle<ProgrammerInstrumentModel, InstrumentHandle, RoutableHandle>
{
public:
    using ModelHandle::ModelHandle;
    ZEVO_RESULT destroy();
    ZEVO_RESULT clearInstrumentName();
    /// Copies the text (a string of length 0 or less is the empty name); a refused copy tells nobody.
    ZEVO_RESULT setInstrumentName(const RuntimeString& name);
};
class WaveformInstrumentHandle : public ModelHandle<WaveformInstrumentModel, InstrumentHandle, RoutableHandle>
{
public:
    using ModelHandle::ModelHandle;
    /// Stores the resource's id (not looked up); an empty handle clears the link.
    ZEVO_RESULT setResource(const ModelHandle<LooseWaveformResourceModel>& resource);
    ZEVO_RESULT destroy();
};
class LooseWaveformResourceHandle : public ModelHandle<LooseWaveformResourceModel>
{
public:
    using ModelHandle::ModelHandle;
    ZEVO_RESULT destroy() { return releaseModel(); }
    /// Store without telling anybody; the callback is not owned.
    ZEVO_RESULT setCallbackInterface(RuntimeAPI::WaveformCallbackInterface* callback);
    ZEVO_RESULT setLoadingMode(uint32_t mode);
};
class ToolBankEventListHandle;
class ToolBankMixerStripListHandle;
class ToolBankMappingListHandle;
class ToolBankHandle : public ModelHandle<ToolBankModel>
{
public:
    using ModelHandle::ModelHandle;
    ZEVO_RESULT destroy() { return releaseModel(); }
    /// The bank's members the writer packs; see ToolBankMemberListHandle.
    ToolBankEventListHandle events() const;
    ToolBankMixerStripListHandle mixerStrips() const;
    ToolBankMappingListHandle mappings() const;
    /// Appends (id, a copy of path) to the bank's string table, which is then unsorted.
    ZEVO_RESULT addString(const ZEVO_GUID* id, const char* path);
    ZEVO_RESULT clearStrings();
    /// Orders the string table by id (not stable).
    ZEVO_RESULT sortStrings();
    /// Stored without telling anybody; not owned.
    ZEVO_RESULT setCallbackInterface(RuntimeAPI::BankCallbackInterface* callback);
};
class BuiltInEffectHandle : public ModelHandle<BuiltInEffectModel, EffectHandle, ParameterizedEffectHandle>
{
public:
    using ModelHandle::ModelHandle;
    /// Tells the observers, leaves the bus, detaches the properties and releases the effect.
    ZEVO_RESULT destroy();
};
class PluginEffectHandle : public ModelHandle<PluginEffectModel, EffectHandle, ParameterizedEffectHandle>
{
public:
    using ModelHandle::ModelHandle;
    ZEVO_RESULT destroy();
    /// 30 for a null name (the name is the effect's identity to its observers).
    ZEVO_RESULT setName(const char* name);
};
class SendEffectHandle : public ModelHandle<SendEffectModel, EffectHandle>
{
public:
    using ModelHandle::ModelHandle;
    PropertyHandle sendLevel() const;
    /// Adds the send to the return bus's sends and points it at the bus (replacing an earlier return).
    ZEVO_RESULT connect(const BusWithSendsHandle& bus);
    ZEVO_RESULT disconnect();
    ZEVO_RESULT destroy();
    ZEVO_RESULT setSendLevel(float level);
    ZEVO_RESULT setSolo(bool solo);
};
class SideChainEffectHandle : public ModelHandle<SideChainEffectModel, EffectHandle>
{
public:
    using ModelHandle::ModelHandle;
    SideChainTargetListHandle targets() const;
    ZEVO_RESULT connectTo(const EffectHandle& effect);
    ZEVO_RESULT disconnectFrom(const EffectHandle& effect);
    ZEVO_RESULT connectToModulator(const ModelHandle<ModulatorModel>& modulator);
    ZEVO_RESULT disconnectFromModulator(const ModelHandle<ModulatorModel>& modulator);
    ZEVO_RESULT destroy();
    ZEVO_RESULT setSolo(bool solo);
    ZEVO_RESULT setEnabled(bool enabled);
};

class ModulatorHandle : public ModelHandle<ModulatorModel>
{
public:
    using ModelHandle::ModelHandle;
    /// The modulator when it has the mode; otherwise null after the assertion.
    ADSRModulatorModel* adsrModel();
    RandomModulatorModel* randomModel();
    EnvelopeModulatorModel* envelopeModel();
    /// Leaves its property (side-chains that feed it keep its id) and releases it.
    ZEVO_RESULT destroy();
    // The modulator's automatable properties (envelope and random share 12 and 13).
    PropertyHandle envelopeModulationAmount();
    PropertyHandle percentage();
    PropertyHandle envelopeMaximumAttenuation();
    PropertyHandle maximumAttenuation();
    PropertyHandle initialPercentage();
    PropertyHandle peakPercentage();
    PropertyHandle sustainPercentage();
    PropertyHandle initialLevel();
    PropertyHandle peakLevel();
    PropertyHandle sustainLevel();
    /// The modulated property must have `type`; a modulator without owner passes.
    ZEVO_RESULT checkPropertyType(ModulatorModel* modulator, uint16_t type);

    ZEVO_RESULT setAttackTime(float seconds);
    ZEVO_RESULT setHoldTime(float seconds);
    ZEVO_RESULT setDecayTime(float seconds);
    ZEVO_RESULT setReleaseTime(float seconds);
    ZEVO_RESULT setAttackShape(float shape);
    ZEVO_RESULT setDecayShape(float shape);
    ZEVO_RESULT setReleaseShape(float shape);
    ZEVO_RESULT setInitialLevel(float level);
    ZEVO_RESULT setPeakLevel(float level);
    ZEVO_RESULT setSustainLevel(float level);
    ZEVO_RESULT setInitialPercentage(float percentage);
    ZEVO_RESULT setPeakPercentage(float percentage);
    ZEVO_RESULT setSustainPercentage(float percentage);
    ZEVO_RESULT setEnvelopeAttackTime(float milliseconds);
    ZEVO_RESULT setEnvelopeReleaseTime(float milliseconds);
    ZEVO_RESULT setEnvelopeThresholdRange(float minimum, float maximum);
    ZEVO_RESULT setEnvelopeMaximumAttenuation(float attenuation);
    ZEVO_RESULT setEnvelopeModulationAmount(float percentage);
    ZEVO_RESULT setMaximumAttenuation(float attenuation);
    ZEVO_RESULT setPercentage(float percentage);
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

class NamedMarkerHandle : public MarkerHandle<NamedMarker>
{
public:
    using MarkerHandle::MarkerHandle;
    /// Tells the observers before and after; regions that lead to the marker lose their destination untold.
    ZEVO_RESULT destroy();
    ZEVO_RESULT setName(const char* name);
    /// The named markers keep their id order whatever the positions.
    ZEVO_RESULT setPosition(int position);
};

class TempoMarkerHandle : public MarkerHandle<TempoMarker>
{
public:
    using MarkerHandle::MarkerHandle;
    ZEVO_RESULT destroy();
    /// Moves the marker and restores the order by position, then id.
    ZEVO_RESULT setPosition(unsigned int position);
    /// Below 0 or NaN: 31.
    ZEVO_RESULT setTempo(float tempo);
    ZEVO_RESULT setTimeSignature(int upper, int lower);
};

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
    /// The region's transition timeline (the same timeline and region ids).
    TransitionRegionHandle transitionTimeline() const { return *this; }

    /// Removes the triggered, then the time-locked instruments (each told), frees the region with its
    /// conditions and curve entries (the curve models stay) and empties the handle.
    ZEVO_RESULT destroy();
    ZEVO_RESULT addParameterCondition(const ParameterHandle& parameter, float minimum, float maximum);
    /// Removes the condition of the parameter nearest to (minimum, maximum); none: 31 without a log.
    ZEVO_RESULT removeParameterCondition(const ParameterHandle& parameter, float minimum, float maximum);
    ZEVO_RESULT clearDestination();
    /// The marker must belong to the same timeline; it is not looked up.
    ZEVO_RESULT setDestination(const NamedMarkerHandle& destination);
    ZEVO_RESULT setRange(unsigned int start, unsigned int end);
    ZEVO_RESULT setQuantization(int multiplier, int unit);
    /// Re-links the region by priority, then id.
    ZEVO_RESULT setPriorityIndex(int index);
    ZEVO_RESULT setTransitionChance(float chance);
    ZEVO_RESULT setAllowImmediateTransitions(bool allow);

    // The transition timeline: its instruments (no event-hierarchy update), lengths and curves.
    ZEVO_RESULT addTimelockedInstrument(const InstrumentHandle& instrument, uint32_t start, uint32_t length);
    ZEVO_RESULT addTriggeredInstrument(const InstrumentHandle& instrument, uint32_t start, uint32_t length);
    ZEVO_RESULT removeTimelockedInstrument(const InstrumentHandle& instrument);
    ZEVO_RESULT removeTriggeredInstrument(const InstrumentHandle& instrument);
    ZEVO_RESULT repositionTimelockedInstrument(const InstrumentHandle& instrument, uint32_t start, uint32_t length);
    ZEVO_RESULT repositionTriggeredInstrument(const InstrumentHandle& instrument, uint32_t start, uint32_t length);
    /// Set once, before any lead-in or lead-out curve exists.
    ZEVO_RESULT assignCurveMapping(const ZEVO_GUID* mapping);
    ZEVO_RESULT setLength(int length);
    ZEVO_RESULT setLeadInLength(int length);
    ZEVO_RESULT setLeadOutLength(int length);
    /// One curve per controller (overrides) or per bus (lead-in, lead-out). These forms create the curve model
    /// (a lead-in or lead-out curve without owner, mapped by the region's curve mapping) and fill `curve`.
    ZEVO_RESULT createControllerOverride(const ControllerHandle& controller, const ZEVO_GUID& curveID, CurveHandle* curve);
    ZEVO_RESULT createLeadInCurve(const BusWithInputsHandle& bus, const ZEVO_GUID& curveID, CurveHandle* curve);
    ZEVO_RESULT createLeadOutCurve(const BusWithInputsHandle& bus, const ZEVO_GUID& curveID, CurveHandle* curve);
    /// With `createCurve` false only the entry is added (the peer's curve arrives by its own command).
    ZEVO_RESULT createControllerOverride(const ControllerHandle& controller, const ZEVO_GUID& curveID, bool createCurve);
    ZEVO_RESULT createLeadInCurve(const BusWithInputsHandle& bus, const ZEVO_GUID& curveID, bool createCurve);
    ZEVO_RESULT createLeadOutCurve(const BusWithInputsHandle& bus, const ZEVO_GUID& curveID, bool createCurve);
    /// These release the entry's curve model before removing the entry; with `releaseCurve` false the entry
    /// alone goes.
    ZEVO_RESULT destroyControllerOverride(const ControllerHandle& controller, bool releaseCurve = true);
    ZEVO_RESULT destroyLeadInCurve(const BusWithInputsHandle& bus, bool releaseCurve = true);
    ZEVO_RESULT destroyLeadOutCurve(const BusWithInputsHandle& bus, bool releaseCurve = true);

private:
    enum CurveList { CurveList_Overrides, CurveList_LeadIn, CurveList_LeadOut };
    ZEVO_RESULT createCurve(CurveList list, const ZEVO_GUID& key, const ZEVO_GUID& curveID, bool createModel,
                            CurveHandle* out);
    ZEVO_RESULT destroyCurve(CurveList list, const ZEVO_GUID& key, bool releaseModel);
    ZEVO_RESULT addInstrument(bool timeLocked, const InstrumentHandle& instrument, uint32_t start, uint32_t length);
    ZEVO_RESULT removeInstrument(bool timeLocked, const InstrumentHandle& instrument);
    ZEVO_RESULT repositionInstrument(bool timeLocked, const InstrumentHandle& instrument, uint32_t start, uint32_t length);
    ZEVO_RESULT findPlacement(bool timeLocked, const InstrumentHandle& instrument,
                              KeyedRecord<TimelineModel, TransitionRegion>* info, InstrumentModel** model,
                              DynamicArray<TimelineEntry>** list, int* index);
    ZEVO_GUID mRegion;
};
typedef TransitionRegionHandle TransitionTimelineHandle;

/// The parameter stub of an event instrument for one parameter.
class ParameterStubHandle : public Handle<EventInstrumentModel>
{
public:
    ParameterStubHandle() : mParameter(NULL_GUID) { }
    ParameterStubHandle(const ZEVO_GUID& instrument, ObjectLookup* lookup, const ZEVO_GUID& parameter)
        : Handle<EventInstrumentModel>(instrument, lookup), mParameter(parameter)
    {
    }
    /// 30 when the instrument does not resolve; a missing stub leaves `record` null.
    ZEVO_RESULT find(KeyedRecord<EventInstrumentModel, ParameterStub>* info);
    /// Stores the stub's initial value ("stub" else 30).
    ZEVO_RESULT setInitialValue(float value);
    /// The stub's own property of the instrument.
    class PropertyHandle value();
    const ZEVO_GUID& parameterId() const { return mParameter; }

private:
    ZEVO_GUID mParameter;
};

/// A snapshot's entry for one target property.
class SnapshotEntryHandle : public Handle<SnapshotModel>
{
public:
    SnapshotEntryHandle() : mTarget(NULL_GUID), mIndex(0xFFFFFFFFu) { }
    SnapshotEntryHandle(const ZEVO_GUID& snapshot, ObjectLookup* lookup, const ZEVO_GUID& target, uint32_t index)
        : Handle<SnapshotModel>(snapshot, lookup), mTarget(target), mIndex(index)
    {
    }
    ZEVO_RESULT find(KeyedRecord<SnapshotModel, SnapshotEntry>* info);
    const ZEVO_GUID& target() const { return mTarget; }
    uint32_t targetIndex() const { return mIndex; }
    /// Removes the entry from its snapshot and empties the handle.
    ZEVO_RESULT destroy();
    /// 30 when the entry does not exist.
    ZEVO_RESULT setValue(float value);
    /// The entry's own property of the snapshot, and the property it sets.
    class PropertyHandle value();
    class PropertyHandle targetProperty();

private:
    ZEVO_GUID mTarget;
    uint32_t mIndex;
};

/// One property of an owner.
class PropertyHandle : public Handle<PropertyOwner>
{
public:
    PropertyHandle() : mPropertyIndex(-1) { }
    PropertyHandle(const ZEVO_GUID& owner, ObjectLookup* lookup, int32_t index)
        : Handle<PropertyOwner>(owner, lookup), mPropertyIndex(index)
    {
    }
    int32_t propertyIndex() const { return mPropertyIndex; }
    /// The property's modulator and controller lists; after a failed owner check the empty handle, index -1.
    class PropertyModulatorListHandle modulators();
    class PropertyControllerListHandle controllers();
    /// The mapping of the owner's record for the index; the empty handle when there is no record yet.
    ModelHandle<MappingModel> mapping();
    /// The modulator or controller at `index` of the record; the empty handle out of range.
    ModelHandle<ModulatorModel> modulator(int index);
    ModelHandle<ControllerModel> controller(int index);
    /// Gives the property its mapping and unmaps the curves of its controllers; the same mapping again is 0.
    ZEVO_RESULT assignMapping(const ModelHandle<MappingModel>& mapping);
    /// Create the property record when missing (told first) and store the value unchecked.
    ZEVO_RESULT setAutomationMethod(int method);
    ZEVO_RESULT setType(int type);

protected:
    int32_t mPropertyIndex;
};

/// The modulators of one property.
class PropertyModulatorListHandle : public PropertyHandle
{
public:
    using PropertyHandle::PropertyHandle;
    ZEVO_RESULT add(const ModelHandle<ModulatorModel>& modulator);
    ZEVO_RESULT remove(const ModelHandle<ModulatorModel>& modulator);
    int count();
};

/// The controllers of one property.
class PropertyControllerListHandle : public PropertyHandle
{
public:
    using PropertyHandle::PropertyHandle;
    ZEVO_RESULT add(const ModelHandle<ControllerModel>& controller);
    ZEVO_RESULT remove(const ModelHandle<ControllerModel>& controller);
};

/// The points of a curve, through the mapping of the curve handle it came from (or of its controller's
/// property).
class CurvePointListHandle : public Handle<CurveModel>
{
public:
    CurvePointListHandle() : mMapping(NULL_GUID) { }
    CurvePointListHandle(const ZEVO_GUID& curve, ObjectLookup* lookup, const ZEVO_GUID& mapping)
        : Handle<CurveModel>(curve, lookup), mMapping(mapping)
    {
    }
    /// Curves of timeline controllers (sample positions) and of parameter controllers (float positions); the
    /// point goes after those that order before or equal it. `index` receives its place once told.
    ZEVO_RESULT insert(uint32_t position, float value, float shape, int type, int* index);
    ZEVO_RESULT insert(float position, float value, float shape, int type, int* index);
    ZEVO_RESULT remove(int index);
    /// Nothing to clear tells nobody.
    ZEVO_RESULT clear();
    /// The mapping the point values go through; null without one.
    ZEVO_RESULT resolveMapping(CurveModel* curve, MappingModel** mapping);

private:
    template <typename P> ZEVO_RESULT insertPoint(P position, float value, float shape, int type, int* index);
    ZEVO_GUID mMapping;
};

/// The points of a mapping, strictly rising in both coordinates.
class MappingPointListHandle : public Handle<MappingModel>
{
public:
    using Handle::Handle;
    ZEVO_RESULT insert(float x, float y);
    /// Out of range: 31 without a log.
    ZEVO_RESULT remove(int index);
    ZEVO_RESULT clear();
};

/// Cuts every property of `owner` from its controllers and modulators (detached, not destroyed); mappings stay.
ZEVO_RESULT detachProperties(PropertyOwner* owner, ObjectLookup* lookup);
/// Replace every point value of `curve` by the mapping's map (or unmap) of it.
ZEVO_RESULT mapCurvePoints(CurveModel* curve, MappingModel* mapping);
ZEVO_RESULT unmapCurvePoints(CurveModel* curve, MappingModel* mapping);

/// One DSP parameter of an effect. An index outside the effect's parameters gives 31 and touches nothing.
class EffectParameterHandle : public Handle<ParameterizedEffect>
{
public:
    EffectParameterHandle() : mIndex(-1) { }
    EffectParameterHandle(const ZEVO_GUID& effect, ObjectLookup* lookup, int32_t index)
        : Handle<ParameterizedEffect>(effect, lookup), mIndex(index)
    {
    }
    int32_t parameterIndex() const { return mIndex; }
    /// The stored value record, or null.
    EffectParameterValue* parameter();
    /// The parameter's name from its engine description, or null.
    const char* name();
    PropertyHandle value();
    /// Each stores through the record (clamped to the description) and notifies the stored value; a record
    /// of another type gives 28.
    ZEVO_RESULT setValueFloat(float value);
    ZEVO_RESULT setValueInt(int value);
    ZEVO_RESULT setValueBool(bool value);
    ZEVO_RESULT setValueData(const void* data, int length);

private:
    /// The effect and the record of the handle's index: 30 without effect, 31 outside its parameters.
    ZEVO_RESULT resolve(ParameterizedEffect** effect, EffectParameterValue** record);
    int32_t mIndex;
};

/// The time-locked (flag 1) or triggered (flag 0) instruments of a timeline.
class TimelineInstrumentListHandle : public Handle<TimelineModel>
{
public:
    TimelineInstrumentListHandle() : mTimeLocked(false) { }
    TimelineInstrumentListHandle(const ZEVO_GUID& timeline, ObjectLookup* lookup, bool timeLocked)
        : Handle<TimelineModel>(timeline, lookup), mTimeLocked(timeLocked)
    {
    }
    ZEVO_RESULT add(const InstrumentHandle& instrument, uint32_t start, uint32_t length);
    ZEVO_RESULT remove(const InstrumentHandle& instrument);
    ZEVO_RESULT reposition(const InstrumentHandle& instrument, uint32_t start, uint32_t length);
    /// The selected array of the timeline, or null after "timeline != 0".
    DynamicArray<TimelineEntry>* list();

private:
    bool mTimeLocked;
};

/// The sustain points of a timeline, in ascending position.
class TimelineSustainPointListHandle : public Handle<TimelineModel>
{
public:
    using Handle::Handle;
    ZEVO_RESULT add(uint32_t position);
    /// Removes the first point at `position`; none fails the array's range check (28).
    ZEVO_RESULT remove(uint32_t position);
};

/// The controllers of a timeline or parameter layout.
class ControllerListHandle : public Handle<ControllerOwner>
{
public:
    using Handle::Handle;
    ZEVO_RESULT add(const ControllerHandle& controller);
    ZEVO_RESULT remove(const ControllerHandle& controller);
};

/// The entries of a snapshot.
class SnapshotEntryListHandle : public Handle<SnapshotModel>
{
public:
    using Handle::Handle;
    /// Adds the entry for the target property and fills `entry` with its handle.
    ZEVO_RESULT add(PropertyHandle target, SnapshotEntryHandle* entry);
    /// Cuts the entry's automation, tells the snapshot, then frees the entry.
    ZEVO_RESULT remove(SnapshotEntryHandle entry);
};

/// The parameter layouts of an event.
class EventParameterLayoutListHandle : public Handle<EventModel>
{
public:
    using Handle::Handle;
    ZEVO_RESULT add(const ParameterLayoutHandle& layout);
    ZEVO_RESULT remove(const ParameterLayoutHandle& layout);
};

/// The instruments a parameter layout places over ranges of parameter values.
class ParameterLayoutInstrumentListHandle : public Handle<ParameterLayoutModel>
{
public:
    using Handle::Handle;
    ZEVO_RESULT add(const InstrumentHandle& instrument, float start, float length);
    /// Removes the placement of the instrument nearest to (start, length).
    ZEVO_RESULT remove(const InstrumentHandle& instrument, float start, float length);
    /// Moves the placement nearest to the old values in place (the list is not re-sorted).
    ZEVO_RESULT reposition(const InstrumentHandle& instrument, float oldStart, float oldLength, float start, float length);
    /// The placement of the instrument nearest to (start, length), the first of equals; 31 when it has none.
    ZEVO_RESULT findNearest(const InstrumentHandle& instrument, float start, float length, int* index);
};

/// The playlist of a multi or spawning instrument.
class PlaylistHandle : public Handle<PlaylistInstrumentModel>
{
public:
    using Handle::Handle;
    ZEVO_RESULT add(const InstrumentHandle& instrument, float weight);
    /// An entry whose instrument no longer resolves is removed without the event-hierarchy update.
    ZEVO_RESULT remove(const InstrumentHandle& instrument);
    ZEVO_RESULT clear();
    ZEVO_RESULT setPlayMode(int mode);
    ZEVO_RESULT setSelectionMode(int mode);
    /// Sets the weight of the instrument's entry (0 is accepted here).
    ZEVO_RESULT assignWeight(const InstrumentHandle& instrument, float weight);
};

/// The float user properties of an event, by name.
class EventUserPropertyFloatListHandle : public Handle<EventModel>
{
public:
    using Handle::Handle;
    /// Adds or replaces; a name the runtime string refuses is reported and nobody is told.
    ZEVO_RESULT set(const char* name, float value);
    ZEVO_RESULT remove(const char* name);
};

/// The string user properties of an event, by name.
class EventUserPropertyStringListHandle : public Handle<EventModel>
{
public:
    using Handle::Handle;
    /// Adds or replaces; a name or value the runtime string refuses is reported, nobody is told, and a
    /// replaced value stays as it was.
    ZEVO_RESULT set(const char* name, const char* value);
    ZEVO_RESULT remove(const char* name);
};

/// A bus's pre-fader or post-fader chain.
class EffectChainHandle : public Handle<BusModel>
{
public:
    /// Inserts the effect at `index` (0 to the chain's count) of the chain.
    ZEVO_RESULT add(int index, const EffectHandle& effect);
    ZEVO_RESULT remove(const EffectHandle& effect);
    bool contains(const EffectHandle& effect);
    int count();
    /// The effect at `index`; the empty value out of range.
    MixinValue<EffectHandle> effect(int index);
    bool isPostFader() const { return mPostFader; }

protected:
    EffectChainHandle(const ZEVO_GUID& bus, ObjectLookup* lookup, bool postFader)
        : Handle<BusModel>(bus, lookup), mPostFader(postFader)
    {
    }

private:
    DynamicArray<ZEVO_GUID>* chain(BusModel* bus) const;
    ZEVO_RESULT notify(BusModel* bus, bool added, int index, const ZEVO_GUID& effect) const;
    bool mPostFader;
};

class PreFaderEffectListHandle : public EffectChainHandle
{
public:
    PreFaderEffectListHandle(const ZEVO_GUID& bus, ObjectLookup* lookup) : EffectChainHandle(bus, lookup, false) { }
};

class PostFaderEffectListHandle : public EffectChainHandle
{
public:
    PostFaderEffectListHandle(const ZEVO_GUID& bus, ObjectLookup* lookup) : EffectChainHandle(bus, lookup, true) { }
};

/// The strips a VCA controls.
class VCAStripListHandle : public Handle<VCAModel>
{
public:
    using Handle::Handle;
    /// Puts the strip under the VCA; refused when the strip is the VCA or a VCA above it.
    ZEVO_RESULT add(const MixerStripHandle& strip);
    ZEVO_RESULT remove(const MixerStripHandle& strip);
    /// Removes every strip, first first; the first failure ends it.
    ZEVO_RESULT clear();
};

/// One member list of a tool bank, kept in ascending byte-wise id order. `add` of a member already listed
/// changes nothing; `remove` of one not listed gives 31. Observers are not told.
class ToolBankMemberListHandle : public Handle<ToolBankModel>
{
protected:
    using Handle::Handle;
    ZEVO_RESULT addId(DynamicArray<ZEVO_GUID> ToolBankModel::*list, bool memberFound, const ZEVO_GUID& member);
    ZEVO_RESULT removeId(DynamicArray<ZEVO_GUID> ToolBankModel::*list, bool memberFound, const ZEVO_GUID& member);
};

class ToolBankEventListHandle : public ToolBankMemberListHandle
{
public:
    using ToolBankMemberListHandle::ToolBankMemberListHandle;
    ZEVO_RESULT add(const EventHandle& event);
    ZEVO_RESULT remove(const EventHandle& event);
};

class ToolBankMixerStripListHandle : public ToolBankMemberListHandle
{
public:
    using ToolBankMemberListHandle::ToolBankMemberListHandle;
    ZEVO_RESULT add(const MixerStripHandle& strip);
    ZEVO_RESULT remove(const MixerStripHandle& strip);
};

class ToolBankMappingListHandle : public ToolBankMemberListHandle
{
public:
    using ToolBankMemberListHandle::ToolBankMemberListHandle;
    ZEVO_RESULT add(const MappingHandle& mapping);
    ZEVO_RESULT remove(const MappingHandle& mapping);
};

/// The effects a side-chain feeds.
class SideChainTargetListHandle : public Handle<SideChainEffectModel>
{
public:
    using Handle::Handle;
    ZEVO_RESULT add(const EffectHandle& target);
    ZEVO_RESULT remove(const EffectHandle& target);
};

/// The side-chains that feed an effect.
class InputSideChainListHandle : public Handle<EffectModel>
{
public:
    using Handle::Handle;
    bool contains(const SideChainEffectHandle& sideChain);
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
