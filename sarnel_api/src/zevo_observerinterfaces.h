// The observer interfaces of the runtime model: one per role a model plays, one for the factories and one
// for live update's connection. Every operation returns ZEVO_RESULT; what an observer does not act on
// answers ZEVO_OK (the defaults below). Operations are declared in slot order.
#pragma once

#include "zevo_observer.h"

namespace Zevo {

// Declarations suffice here because the operations take these types by pointer and the default
// bodies do not dereference them. An observer that reads a model must include that model's own
// header. Keep class and struct as in the definitions, since some compilers warn on a mismatch and
// the Microsoft ABI encodes the difference in mangled names.
class MixerStrip;
class VCAModel;
class BusModel;
class Routable;
class EffectModel;
class ParameterizedEffect;
class SendEffectModel;
class SideChainEffectModel;
class PluginEffectModel;
class TimelineModel;
class InstrumentModel;
class ProgrammerInstrumentModel;
class EventInstrumentModel;
class PlaylistInstrumentModel;
class WaveformInstrumentModel;
class SpawningInstrumentModel;
class ControllerModel;
class EventModel;
class SnapshotModel;
class ParameterModel;
class ParameterLayoutModel;
class CurveModel;
class ControllerOwner;
class MappingModel;
class ModulatorModel;
class PropertyOwner;
class ModelProperty;
class RuntimeString;
struct SnapshotEntry;
struct NamedMarker;
struct TempoMarker;
struct TransitionRegion;
struct TimeSignature;

// The variadic part lets a parameter list with commas pass through as one piece. The default must
// be ZEVO_OK: notifyList stops at the first other result, so a failing default would cut off the
// observers after it and the forward list. An override must repeat the parameter types exactly, or
// it merely hides the operation and the default still runs; writing override makes the compiler
// check this.
#define ZEVO_OBSERVER_OP(name, ...)                                                                          \
    virtual ZEVO_RESULT name(__VA_ARGS__) { return ZEVO_OK; }

// ObserverBase is a non-virtual base on purpose of the cast in notifyList, which goes from
// ObserverBase* down to the interface by static_cast; a virtual base would not compile there. A
// class that implements several interfaces thus holds one list node per interface, and can be
// registered in one list of each at the same time.
class MixerStripObserver : public ObserverBase
{
public:
    // ObserverBase has no virtual functions, so the vtable starts here, and an observer may be
    // deleted through its interface pointer but not through an ObserverBase*. The two pointers can
    // also differ in address, which is why a node's data is cast to ObserverBase first and to the
    // interface second.
    virtual ~MixerStripObserver() = default;
    // The first argument names the model that changed. An observer in a shared forward list hears
    // of every model wired to that list and needs it to tell them apart. A failure returned here
    // does not undo what earlier observers have already done.
    ZEVO_OBSERVER_OP(onSetVolume, MixerStrip* strip, float volume)
    ZEVO_OBSERVER_OP(onSetPitch, MixerStrip* strip, float pitch)
    ZEVO_OBSERVER_OP(onAddToVCA, MixerStrip* strip, VCAModel* vca)
    ZEVO_OBSERVER_OP(onRemoveFromVCA, MixerStrip* strip, VCAModel* vca)
};

// Some operation names recur in other interfaces, such as onSetMaximumPolyphony for instruments
// and events. They stay separate virtual functions because the first parameter differs, so a class
// that implements two such interfaces must override each one.
class BusModelObserver : public ObserverBase
{
public:
    virtual ~BusModelObserver() = default;
    // Effects arrive as ids, not pointers. A bound call stores a decayed copy of the id and passes
    // a reference to that copy, so the reference ends with the call object; an observer that needs
    // the id later must copy it. Pre-fader and post-fader changes are separate operations with the
    // same parameter types, so the compiler does not notice if they are swapped.
    ZEVO_OBSERVER_OP(onAddPreFaderEffect, BusModel* bus, int index, const ZEVO_GUID& effect)
    ZEVO_OBSERVER_OP(onRemovePreFaderEffect, BusModel* bus, int index, const ZEVO_GUID& effect)
    ZEVO_OBSERVER_OP(onAddPostFaderEffect, BusModel* bus, int index, const ZEVO_GUID& effect)
    ZEVO_OBSERVER_OP(onRemovePostFaderEffect, BusModel* bus, int index, const ZEVO_GUID& effect)
    ZEVO_OBSERVER_OP(onSetMute, BusModel* bus, bool mute)
    ZEVO_OBSERVER_OP(onSetInputChannelLayout, BusModel* bus, int layout)
    ZEVO_OBSERVER_OP(onSetMaximumPolyphony, BusModel* bus, int count)
    ZEVO_OBSERVER_OP(onSetPolyphonyLimitBehavior, BusModel* bus, int behavior)
};

// Setting and clearing an output are two operations, and neither default calls the other. An
// observer that mirrors the routing has to override both.
class RoutableObserver : public ObserverBase
{
public:
    virtual ~RoutableObserver() = default;
    // The id is passed in both directions, so an observer can compare a cleared bus with the one
    // it recorded. In onSetOutputChannelLayout both values are int, and swapping the speaker mode
    // and the mask would still compile.
    ZEVO_OBSERVER_OP(onSetOutput, Routable* routable, const ZEVO_GUID& bus)
    ZEVO_OBSERVER_OP(onClearOutput, Routable* routable, const ZEVO_GUID& bus)
    ZEVO_OBSERVER_OP(onSetOutputChannelLayout, Routable* routable, int speakerMode, int channelMask)
};

// Carries the changes common to effects; value changes by index go through
// ParameterizedEffectObserver, which has its own list and needs its own registration.
class EffectModelObserver : public ObserverBase
{
public:
    virtual ~EffectModelObserver() = default;
    // During onDestroy an observer may unregister itself, since the walk keeps its place with
    // markers and not with the observer's node. The observable itself must outlive the
    // notification: after its own observers, notify still reads the forward pointer.
    ZEVO_OBSERVER_OP(onSetBypass, EffectModel* effect, bool bypass)
    ZEVO_OBSERVER_OP(onSetInputChannelLayout, EffectModel* effect, int layout)
    ZEVO_OBSERVER_OP(onDestroy, EffectModel* effect)
};

// The value operations have distinct names and are not overloads. Functor::call deduces the
// interface and parameters from one member pointer, and an overloaded name would leave it nothing
// definite to deduce from.
class ParameterizedEffectObserver : public ObserverBase
{
public:
    virtual ~ParameterizedEffectObserver() = default;
    // The index and value travel together, so one observer can follow many values of one effect.
    // onSetValueData passes a bare address without a size: the observer must know the layout from
    // the effect and index, and the bound call copies only the pointer, so the data has to stay
    // valid throughout the notification.
    ZEVO_OBSERVER_OP(onSetValueFloat, ParameterizedEffect* effect, int index, float value)
    ZEVO_OBSERVER_OP(onSetValueInt, ParameterizedEffect* effect, int index, int value)
    ZEVO_OBSERVER_OP(onSetValueBool, ParameterizedEffect* effect, int index, bool value)
    ZEVO_OBSERVER_OP(onSetValueData, ParameterizedEffect* effect, int index, const void* data)
};

// Connection changes name the return bus by id, so an observer can record a connection without
// holding a pointer to the bus.
class SendEffectModelObserver : public ObserverBase
{
public:
    virtual ~SendEffectModelObserver() = default;
    // onSetSolo also exists for side chains, with another first parameter. The static_assert in
    // Observable::notify rejects a call bound to the wrong one of the two interfaces at compile
    // time.
    ZEVO_OBSERVER_OP(onSetSolo, SendEffectModel* send, bool solo)
    ZEVO_OBSERVER_OP(onSetSendLevel, SendEffectModel* send, float level)
    ZEVO_OBSERVER_OP(onConnect, SendEffectModel* send, const ZEVO_GUID& returnBus)
    ZEVO_OBSERVER_OP(onDisconnect, SendEffectModel* send, const ZEVO_GUID& returnBus)
};

// There are two kinds of connection, to a target and to a modulator, each with its own pair of
// operations. Overriding only onConnectTo and onDisconnectFrom leaves modulator connections at the
// silent default.
class SideChainEffectModelObserver : public ObserverBase
{
public:
    virtual ~SideChainEffectModelObserver() = default;
    // The disconnect operations repeat the id, so an observer that holds several connections can
    // drop just the one named.
    ZEVO_OBSERVER_OP(onSetSolo, SideChainEffectModel* sideChain, bool solo)
    ZEVO_OBSERVER_OP(onSetEnabled, SideChainEffectModel* sideChain, bool enabled)
    ZEVO_OBSERVER_OP(onConnectTo, SideChainEffectModel* sideChain, const ZEVO_GUID& target)
    ZEVO_OBSERVER_OP(onDisconnectFrom, SideChainEffectModel* sideChain, const ZEVO_GUID& target)
    ZEVO_OBSERVER_OP(onConnectToModulator, SideChainEffectModel* sideChain, const ZEVO_GUID& modulator)
    ZEVO_OBSERVER_OP(onDisconnectFromModulator, SideChainEffectModel* sideChain, const ZEVO_GUID& modulator)
};

class PluginEffectModelObserver : public ObserverBase
{
public:
    virtual ~PluginEffectModelObserver() = default;
    // Only the pointer is stored in the bound call, not the characters. The text must outlive the
    // notification, and an observer that keeps the name must copy it. ParameterModelObserver has
    // an onSetName too, but with a RuntimeString.
    ZEVO_OBSERVER_OP(onSetName, PluginEffectModel* effect, const char* name)
};

// Operations on a transition region pass the timeline as well as the region. Markers and regions
// have a destroying and a destroy operation, while a tempo marker has only the latter; each is a
// separate call, so an observer must override the one whose moment it needs. Removing a parameter
// condition repeats its range: with conditions 0 to 1 and 2 to 3 on one parameter, the values 2
// and 3 single out the second.
class TimelineModelObserver : public ObserverBase
{
public:
    virtual ~TimelineModelObserver() = default;
    // The reposition operations take the old place before the new one, all as int, so a swapped
    // pair still compiles. Moving an instrument of length 500 from 1000 to 2000 is passed as 1000,
    // 500, 2000, 500. The transition variants carry only the new place, so an observer that needs
    // the old one there must remember it.
    ZEVO_OBSERVER_OP(onAddTimelockedInstrument, TimelineModel* t, const ZEVO_GUID& instrument, int position, int length)
    ZEVO_OBSERVER_OP(onRepositionTimelockedInstrument, TimelineModel* t, const ZEVO_GUID& instrument, int oldPosition,
                     int oldLength, int position, int length)
    ZEVO_OBSERVER_OP(onRemoveTimelockedInstrument, TimelineModel* t, const ZEVO_GUID& instrument)
    ZEVO_OBSERVER_OP(onAddTriggeredInstrument, TimelineModel* t, const ZEVO_GUID& instrument, int position, int length)
    ZEVO_OBSERVER_OP(onRepositionTriggeredInstrument, TimelineModel* t, const ZEVO_GUID& instrument, int oldPosition,
                     int oldLength, int position, int length)
    ZEVO_OBSERVER_OP(onRemoveTriggeredInstrument, TimelineModel* t, const ZEVO_GUID& instrument)
    ZEVO_OBSERVER_OP(onAddSustainPoint, TimelineModel* t, int position)
    ZEVO_OBSERVER_OP(onRemoveSustainPoint, TimelineModel* t, int position)
    ZEVO_OBSERVER_OP(onCreateNamedMarker, TimelineModel* t, const NamedMarker* marker)
    ZEVO_OBSERVER_OP(onDestroyingNamedMarker, TimelineModel* t, const NamedMarker* marker)
    ZEVO_OBSERVER_OP(onDestroyNamedMarker, TimelineModel* t, const NamedMarker* marker)
    ZEVO_OBSERVER_OP(onCreateTransitionRegion, TimelineModel* t, const TransitionRegion* region)
    ZEVO_OBSERVER_OP(onDestroyingTransitionRegion, TimelineModel* t, const TransitionRegion* region)
    ZEVO_OBSERVER_OP(onDestroyTransitionRegion, TimelineModel* t, const TransitionRegion* region)
    ZEVO_OBSERVER_OP(onCreateTempoMarker, TimelineModel* t, const TempoMarker* marker)
    ZEVO_OBSERVER_OP(onDestroyTempoMarker, TimelineModel* t, const TempoMarker* marker)
    ZEVO_OBSERVER_OP(onSetMarkerName, TimelineModel* t, const NamedMarker* marker, const char* name)
    ZEVO_OBSERVER_OP(onSetMarkerPosition, TimelineModel* t, const NamedMarker* marker, int position)
    ZEVO_OBSERVER_OP(onSetTransitionLength, TimelineModel* t, const TransitionRegion* region, int length)
    ZEVO_OBSERVER_OP(onSetLeadInLength, TimelineModel* t, const TransitionRegion* region, int length)
    ZEVO_OBSERVER_OP(onSetLeadOutLength, TimelineModel* t, const TransitionRegion* region, int length)
    ZEVO_OBSERVER_OP(onCreateControllerOverride, TimelineModel* t, const TransitionRegion* region,
                     const ZEVO_GUID& controller, const ZEVO_GUID& curve)
    ZEVO_OBSERVER_OP(onDestroyControllerOverride, TimelineModel* t, const TransitionRegion* region,
                     const ZEVO_GUID& controller)
    ZEVO_OBSERVER_OP(onCreateLeadInCurve, TimelineModel* t, const TransitionRegion* region, const ZEVO_GUID& bus,
                     const ZEVO_GUID& curve)
    ZEVO_OBSERVER_OP(onDestroyLeadInCurve, TimelineModel* t, const TransitionRegion* region, const ZEVO_GUID& bus)
    ZEVO_OBSERVER_OP(onCreateLeadOutCurve, TimelineModel* t, const TransitionRegion* region, const ZEVO_GUID& bus,
                     const ZEVO_GUID& curve)
    ZEVO_OBSERVER_OP(onDestroyLeadOutCurve, TimelineModel* t, const TransitionRegion* region, const ZEVO_GUID& bus)
    ZEVO_OBSERVER_OP(onAssignCurveMapping, TimelineModel* t, const TransitionRegion* region, const ZEVO_GUID& mapping)
    ZEVO_OBSERVER_OP(onSetTransitionDestination, TimelineModel* t, const TransitionRegion* region,
                     const NamedMarker* marker)
    ZEVO_OBSERVER_OP(onClearTransitionDestination, TimelineModel* t, const TransitionRegion* region)
    ZEVO_OBSERVER_OP(onSetTransitionRange, TimelineModel* t, const TransitionRegion* region, int start, int end)
    ZEVO_OBSERVER_OP(onAddParameterCondition, TimelineModel* t, const TransitionRegion* region,
                     const ZEVO_GUID& parameter, float min, float max)
    ZEVO_OBSERVER_OP(onRemoveParameterCondition, TimelineModel* t, const TransitionRegion* region,
                     const ZEVO_GUID& parameter, float min, float max)
    ZEVO_OBSERVER_OP(onSetTransitionQuantization, TimelineModel* t, const TransitionRegion* region, int multiplier,
                     int unit)
    ZEVO_OBSERVER_OP(onSetTransitionPriorityIndex, TimelineModel* t, const TransitionRegion* region, int index)
    ZEVO_OBSERVER_OP(onSetTransitionChance, TimelineModel* t, const TransitionRegion* region, float chance)
    ZEVO_OBSERVER_OP(onSetAllowImmediateTransitions, TimelineModel* t, const TransitionRegion* region, bool allow)
    ZEVO_OBSERVER_OP(onAddTransitionTriggeredInstrument, TimelineModel* t, const TransitionRegion* region,
                     const ZEVO_GUID& instrument, int position, int length)
    ZEVO_OBSERVER_OP(onRemoveTransitionTriggeredInstrument, TimelineModel* t, const TransitionRegion* region,
                     const ZEVO_GUID& instrument)
    ZEVO_OBSERVER_OP(onRepositionTransitionTriggeredInstrument, TimelineModel* t, const TransitionRegion* region,
                     const ZEVO_GUID& instrument, int position, int length)
    ZEVO_OBSERVER_OP(onAddTransitionTimelockedInstrument, TimelineModel* t, const TransitionRegion* region,
                     const ZEVO_GUID& instrument, int position, int length)
    ZEVO_OBSERVER_OP(onRemoveTransitionTimelockedInstrument, TimelineModel* t, const TransitionRegion* region,
                     const ZEVO_GUID& instrument)
    ZEVO_OBSERVER_OP(onRepositionTransitionTimelockedInstrument, TimelineModel* t, const TransitionRegion* region,
                     const ZEVO_GUID& instrument, int position, int length)
    ZEVO_OBSERVER_OP(onSetTempoMarkerPosition, TimelineModel* t, const TempoMarker* marker, int position)
    ZEVO_OBSERVER_OP(onSetTempo, TimelineModel* t, const TempoMarker* marker, float tempo)
    ZEVO_OBSERVER_OP(onSetTimeSignature, TimelineModel* t, const TempoMarker* marker, const TimeSignature* signature)
};

// Shared by the instrument kinds; the more specific instrument interfaces below derive from
// ObserverBase and not from this one, so an observer of both sides registers with each.
class InstrumentModelObserver : public ObserverBase
{
public:
    virtual ~InstrumentModelObserver() = default;
    // The trigger delay sends both bounds in one call, so an observer does not see a new minimum
    // beside an old maximum. onSetQuantization takes the multiplier first and the unit second,
    // both int.
    ZEVO_OBSERVER_OP(onSetVolume, InstrumentModel* i, float volume)
    ZEVO_OBSERVER_OP(onSetPitch, InstrumentModel* i, float pitch)
    ZEVO_OBSERVER_OP(onSetOffset3DDistance, InstrumentModel* i, float distance)
    ZEVO_OBSERVER_OP(onSetLoopCount, InstrumentModel* i, int count)
    ZEVO_OBSERVER_OP(onSetCutoff, InstrumentModel* i, bool cutoff)
    ZEVO_OBSERVER_OP(onSetTriggerChance, InstrumentModel* i, float chance)
    ZEVO_OBSERVER_OP(onSetTriggerDelay, InstrumentModel* i, float min, float max)
    ZEVO_OBSERVER_OP(onSetQuantization, InstrumentModel* i, int multiplier, int unit)
    ZEVO_OBSERVER_OP(onSetAutoPitchParameter, InstrumentModel* i, const ZEVO_GUID& parameter)
    ZEVO_OBSERVER_OP(onSetAutoPitchReference, InstrumentModel* i, float value)
    ZEVO_OBSERVER_OP(onSetAutoPitchAtMinimum, InstrumentModel* i, float value)
    ZEVO_OBSERVER_OP(onSetInitialSeekTime, InstrumentModel* i, float value)
    ZEVO_OBSERVER_OP(onSetInitialSeekPercent, InstrumentModel* i, float percent)
    ZEVO_OBSERVER_OP(onSetMaximumPolyphony, InstrumentModel* i, int count)
    ZEVO_OBSERVER_OP(onSetPolyphonyLimitBehavior, InstrumentModel* i, int behavior)
    ZEVO_OBSERVER_OP(onSetLeftTrimOffset, InstrumentModel* i, int offset)
};

class ProgrammerInstrumentModelObserver : public ObserverBase
{
public:
    virtual ~ProgrammerInstrumentModelObserver() = default;
    // The string is passed by pointer and not copied by the bound call. Clearing is an operation
    // of its own, so an observer that caches the name has to handle both.
    ZEVO_OBSERVER_OP(onSetInstrumentName, ProgrammerInstrumentModel* i, const RuntimeString* name)
    ZEVO_OBSERVER_OP(onClearInstrumentName, ProgrammerInstrumentModel* i)
};

class EventInstrumentModelObserver : public ObserverBase
{
public:
    virtual ~EventInstrumentModelObserver() = default;
    // onCreateParameterStub gives both the parameter id and an index, whereas a later initial
    // value is sent with the id alone. An observer that stores stubs by index must keep the
    // mapping from id to index.
    ZEVO_OBSERVER_OP(onSetEvent, EventInstrumentModel* i, const ZEVO_GUID& event)
    ZEVO_OBSERVER_OP(onClearEvent, EventInstrumentModel* i)
    ZEVO_OBSERVER_OP(onCreateParameterStub, EventInstrumentModel* i, const ZEVO_GUID& parameter, int index)
    ZEVO_OBSERVER_OP(onSetParameterStubInitialValue, EventInstrumentModel* i, const ZEVO_GUID& parameter, float value)
    ZEVO_OBSERVER_OP(onSetSnapshotIntensity, EventInstrumentModel* i, float intensity)
};

// onClear names no entries, and its default does not call onRemoveEntry for them. An observer with
// state per entry must release it in both.
class PlaylistInstrumentModelObserver : public ObserverBase
{
public:
    virtual ~PlaylistInstrumentModelObserver() = default;
    // onRemoveEntry gives only the instrument id, which cannot tell two entries of the same
    // instrument apart; onRemovingEntry also gives the index.
    ZEVO_OBSERVER_OP(onSetPlayMode, PlaylistInstrumentModel* p, int mode)
    ZEVO_OBSERVER_OP(onSetSelectionMode, PlaylistInstrumentModel* p, int mode)
    ZEVO_OBSERVER_OP(onAddEntry, PlaylistInstrumentModel* p, const ZEVO_GUID& instrument, int index, float weight)
    ZEVO_OBSERVER_OP(onSetEntryWeight, PlaylistInstrumentModel* p, const ZEVO_GUID& instrument, int index, float weight)
    ZEVO_OBSERVER_OP(onRemoveEntry, PlaylistInstrumentModel* p, const ZEVO_GUID& instrument)
    ZEVO_OBSERVER_OP(onClear, PlaylistInstrumentModel* p)
    ZEVO_OBSERVER_OP(onRemovingEntry, PlaylistInstrumentModel* p, const ZEVO_GUID& instrument, int index)
};

class WaveformInstrumentModelObserver : public ObserverBase
{
public:
    virtual ~WaveformInstrumentModelObserver() = default;
    // The id is taken by value here, unlike in the other interfaces. An override must do the same:
    // one declared with a const reference would be a different function and would not be called.
    ZEVO_OBSERVER_OP(onSetResource, WaveformInstrumentModel* i, ZEVO_GUID resource)
};

class SpawningInstrumentModelObserver : public ObserverBase
{
public:
    virtual ~SpawningInstrumentModelObserver() = default;
    // The spawn limits are separate from the maximum polyphony and limit behavior of
    // InstrumentModelObserver. The time range sends both bounds together, minimum first.
    ZEVO_OBSERVER_OP(onSetMaximumSpawnPolyphony, SpawningInstrumentModel* i, int count)
    ZEVO_OBSERVER_OP(onSetSpawnPolyphonyLimitBehavior, SpawningInstrumentModel* i, int behavior)
    ZEVO_OBSERVER_OP(onSetSpawnCount, SpawningInstrumentModel* i, int count)
    ZEVO_OBSERVER_OP(onSetSpawnTimeRange, SpawningInstrumentModel* i, float min, float max)
};

class ControllerModelObserver : public ObserverBase
{
public:
    virtual ~ControllerModelObserver() = default;
    // The curve is named by id, so this reports which curve is used; changes to the points inside
    // it go through CurveModelObserver.
    ZEVO_OBSERVER_OP(onSetCurve, ControllerModel* c, const ZEVO_GUID& curve)
};

class EventModelObserver : public ObserverBase
{
public:
    virtual ~EventModelObserver() = default;
    // Float and string user properties have separate set and remove operations, so an observer of
    // both kinds overrides four. Keys are passed as bare pointers: copy the characters to keep
    // them, and compare text, not addresses.
    ZEVO_OBSERVER_OP(onAddParameterLayout, EventModel* e, const ZEVO_GUID& layout)
    ZEVO_OBSERVER_OP(onRemoveParameterLayout, EventModel* e, const ZEVO_GUID& layout)
    ZEVO_OBSERVER_OP(onAssignTimeline, EventModel* e, const ZEVO_GUID& timeline)
    ZEVO_OBSERVER_OP(onAssignInputBus, EventModel* e, const ZEVO_GUID& bus)
    ZEVO_OBSERVER_OP(onAssignMasterTrack, EventModel* e, const ZEVO_GUID& bus)
    ZEVO_OBSERVER_OP(onSetUserPropertyFloat, EventModel* e, const char* key, float value)
    ZEVO_OBSERVER_OP(onRemoveUserPropertyFloat, EventModel* e, const char* key)
    ZEVO_OBSERVER_OP(onSetUserPropertyString, EventModel* e, const char* key, const RuntimeString* value)
    ZEVO_OBSERVER_OP(onRemoveUserPropertyString, EventModel* e, const char* key)
    ZEVO_OBSERVER_OP(onSetMaximumPolyphony, EventModel* e, int count)
    ZEVO_OBSERVER_OP(onSetTriggerCooldown, EventModel* e, float seconds)
    ZEVO_OBSERVER_OP(onSetPriority, EventModel* e, int priority)
    ZEVO_OBSERVER_OP(onSetDopplerScale, EventModel* e, float scale)
    ZEVO_OBSERVER_OP(onSetSchedulingMode, EventModel* e, int mode)
    ZEVO_OBSERVER_OP(onSetPolyphonyLimitBehavior, EventModel* e, int behavior)
    ZEVO_OBSERVER_OP(onDestroy, EventModel* e)
    ZEVO_OBSERVER_OP(onRouteInput, EventModel* e, const ZEVO_GUID& bus)
};

class SnapshotModelObserver : public ObserverBase
{
public:
    virtual ~SnapshotModelObserver() = default;
    // The new value is passed beside the entry, so an observer can use it without relying on
    // whether the entry already holds it. An entry pointer kept after the call is valid only as
    // long as the entry itself.
    ZEVO_OBSERVER_OP(onAddEntry, SnapshotModel* s, const SnapshotEntry* entry)
    ZEVO_OBSERVER_OP(onRemoveEntry, SnapshotModel* s, const SnapshotEntry* entry)
    ZEVO_OBSERVER_OP(onSetEntryValue, SnapshotModel* s, const SnapshotEntry* entry, float value)
    ZEVO_OBSERVER_OP(onSetPriority, SnapshotModel* s, int priority)
    ZEVO_OBSERVER_OP(onSetIntensity, SnapshotModel* s, float intensity)
    ZEVO_OBSERVER_OP(onSetBlendingSnapshot, SnapshotModel* s, bool blending)
    ZEVO_OBSERVER_OP(onSetResolution, SnapshotModel* s, int value)
};

class ParameterModelObserver : public ObserverBase
{
public:
    virtual ~ParameterModelObserver() = default;
    // Both ends of the range arrive in one call. Sent one by one, a change from 0 to 1 into 5 to
    // 10 would pass through the inverted range 5 to 1.
    ZEVO_OBSERVER_OP(onSetRange, ParameterModel* p, float min, float max)
    ZEVO_OBSERVER_OP(onSetDefaultValue, ParameterModel* p, float value)
    ZEVO_OBSERVER_OP(onSetVelocity, ParameterModel* p, float velocity)
    ZEVO_OBSERVER_OP(onSetSeekSpeed, ParameterModel* p, float speed)
    ZEVO_OBSERVER_OP(onSetSeekSpeedDown, ParameterModel* p, float speed)
    ZEVO_OBSERVER_OP(onSetSeekSpeedAsymmetric, ParameterModel* p, bool asymmetric)
    ZEVO_OBSERVER_OP(onSetFixed, ParameterModel* p, bool fixed)
    ZEVO_OBSERVER_OP(onSetName, ParameterModel* p, const RuntimeString* name)
};

class ParameterLayoutModelObserver : public ObserverBase
{
public:
    virtual ~ParameterLayoutModelObserver() = default;
    // onDisconnectParameter carries no id, so an observer that must undo a connection has to
    // remember the id from onConnectParameter. Repositioning gives the old start and length before
    // the new ones, all as float.
    ZEVO_OBSERVER_OP(onConnectParameter, ParameterLayoutModel* l, const ZEVO_GUID& parameter)
    ZEVO_OBSERVER_OP(onDisconnectParameter, ParameterLayoutModel* l)
    ZEVO_OBSERVER_OP(onAddInstrument, ParameterLayoutModel* l, const ZEVO_GUID& instrument, float start, float length)
    ZEVO_OBSERVER_OP(onRemoveInstrument, ParameterLayoutModel* l, const ZEVO_GUID& instrument, float start,
                     float length)
    ZEVO_OBSERVER_OP(onRepositionInstrument, ParameterLayoutModel* l, const ZEVO_GUID& instrument, float oldStart,
                     float oldLength, float start, float length)
};

// An observer that mirrors the points must handle both insert operations as well as onClearPoints,
// since none of the defaults forwards to another.
class CurveModelObserver : public ObserverBase
{
public:
    virtual ~CurveModelObserver() = default;
    // One insert takes a float position and the other an int. A bound call converts its arguments
    // silently, so using the wrong operation compiles; it also loses precision for large values,
    // as a float turns 16777217 into 16777216.
    ZEVO_OBSERVER_OP(onInsertPoint, CurveModel* c, float position, float value, float shape, int type)
    ZEVO_OBSERVER_OP(onInsertPointAtSamplePosition, CurveModel* c, int position, float value, float shape, int type)
    ZEVO_OBSERVER_OP(onRemovePoint, CurveModel* c, int index)
    ZEVO_OBSERVER_OP(onClearPoints, CurveModel* c)
};

// PropertyOwnerObserver also has onAddController and onRemoveController, there with a property
// index. Overriding one form does not override the other.
class ControllerOwnerObserver : public ObserverBase
{
public:
    virtual ~ControllerOwnerObserver() = default;
    ZEVO_OBSERVER_OP(onAddController, ControllerOwner* o, const ZEVO_GUID& controller)
    ZEVO_OBSERVER_OP(onRemoveController, ControllerOwner* o, const ZEVO_GUID& controller)
};

class MappingModelObserver : public ObserverBase
{
public:
    virtual ~MappingModelObserver() = default;
    // A point is inserted by its input and output but removed by index, so an observer that
    // mirrors the mapping must keep its points in the same order as the model.
    ZEVO_OBSERVER_OP(onInsertPoint, MappingModel* m, float input, float output)
    ZEVO_OBSERVER_OP(onRemovePoint, MappingModel* m, int index)
};

// Nearly all these operations take one float and so share a member pointer type. Binding the wrong
// one, such as the decay time for the hold time, compiles without complaint.
class ModulatorModelObserver : public ObserverBase
{
public:
    virtual ~ModulatorModelObserver() = default;
    // Units differ by operation, as the parameter names show: envelope attack and release are in
    // milliseconds, the plain attack and release in seconds. A quarter of a second is 250 in the
    // first case and 0.25 in the second, and nothing here converts between them.
    ZEVO_OBSERVER_OP(onSetEnvelopeModulationAmount, ModulatorModel* m, float percent)
    ZEVO_OBSERVER_OP(onSetEnvelopeMaximumAttenuation, ModulatorModel* m, float attenuation)
    ZEVO_OBSERVER_OP(onSetEnvelopeThresholdRange, ModulatorModel* m, float min, float max)
    ZEVO_OBSERVER_OP(onSetEnvelopeAttackTime, ModulatorModel* m, float milliseconds)
    ZEVO_OBSERVER_OP(onSetEnvelopeReleaseTime, ModulatorModel* m, float milliseconds)
    ZEVO_OBSERVER_OP(onSetPercentage, ModulatorModel* m, float percent)
    ZEVO_OBSERVER_OP(onSetMaximumAttenuation, ModulatorModel* m, float attenuation)
    ZEVO_OBSERVER_OP(onSetInitialPercentage, ModulatorModel* m, float percent)
    ZEVO_OBSERVER_OP(onSetPeakPercentage, ModulatorModel* m, float percent)
    ZEVO_OBSERVER_OP(onSetSustainPercentage, ModulatorModel* m, float percent)
    ZEVO_OBSERVER_OP(onSetInitialLevel, ModulatorModel* m, float level)
    ZEVO_OBSERVER_OP(onSetPeakLevel, ModulatorModel* m, float level)
    ZEVO_OBSERVER_OP(onSetSustainLevel, ModulatorModel* m, float level)
    ZEVO_OBSERVER_OP(onSetAttackTime, ModulatorModel* m, float seconds)
    ZEVO_OBSERVER_OP(onSetHoldTime, ModulatorModel* m, float seconds)
    ZEVO_OBSERVER_OP(onSetDecayTime, ModulatorModel* m, float seconds)
    ZEVO_OBSERVER_OP(onSetReleaseTime, ModulatorModel* m, float seconds)
    ZEVO_OBSERVER_OP(onSetAttackShape, ModulatorModel* m, float shape)
    ZEVO_OBSERVER_OP(onSetDecayShape, ModulatorModel* m, float shape)
    ZEVO_OBSERVER_OP(onSetReleaseShape, ModulatorModel* m, float shape)
};

// Changes to an existing property are reported by index, while adding or removing one passes the
// property object itself. Generic properties have their own add and remove pair, so an observer
// that tracks all properties overrides both pairs.
class PropertyOwnerObserver : public ObserverBase
{
public:
    virtual ~PropertyOwnerObserver() = default;
    // Modulators and controllers are added and removed one at a time, but a mapping is only
    // assigned, with no matching removal operation. onReserved passes nothing beyond the owner,
    // yet it occupies a slot like the others, so new operations belong after it if the existing
    // slots are to stay put.
    ZEVO_OBSERVER_OP(onAssignMapping, PropertyOwner* o, int propertyIndex, const ZEVO_GUID& mapping)
    ZEVO_OBSERVER_OP(onAddModulator, PropertyOwner* o, int propertyIndex, const ZEVO_GUID& modulator)
    ZEVO_OBSERVER_OP(onRemoveModulator, PropertyOwner* o, int propertyIndex, const ZEVO_GUID& modulator)
    ZEVO_OBSERVER_OP(onAddController, PropertyOwner* o, int propertyIndex, const ZEVO_GUID& controller)
    ZEVO_OBSERVER_OP(onRemoveController, PropertyOwner* o, int propertyIndex, const ZEVO_GUID& controller)
    ZEVO_OBSERVER_OP(onSetAutomationMethod, PropertyOwner* o, int propertyIndex, int method)
    ZEVO_OBSERVER_OP(onSetType, PropertyOwner* o, int propertyIndex, int type)
    ZEVO_OBSERVER_OP(onAddProperty, PropertyOwner* o, ModelProperty* property)
    ZEVO_OBSERVER_OP(onRemoveProperty, PropertyOwner* o, ModelProperty* property)
    ZEVO_OBSERVER_OP(onAddGenericProperty, PropertyOwner* o, ModelProperty* property)
    ZEVO_OBSERVER_OP(onRemoveGenericProperty, PropertyOwner* o, ModelProperty* property)
    ZEVO_OBSERVER_OP(onDestroy, PropertyOwner* o)
    ZEVO_OBSERVER_OP(onReserved, PropertyOwner* o)
};

#undef ZEVO_OBSERVER_OP

} // namespace Zevo
