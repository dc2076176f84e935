// The tool's forwarding observers: one per model interface, each turning a notification into the live-update
// command that repeats the edit on the game's side. They sit in the runtime's shared lists only while the
// link is connected; the set owns them.
#pragma once

#include "zevo_factoryobserver.h"
#include "zevo_liveupdate.h"
#include "zevo_observerinterfaces.h"

namespace Zevo {

// A declaration by name is enough because this header uses the type only through pointers; code
// that reads a property record needs the full definition.
class PropertyOwner;

/// Sends the mapping (when there is one), the automation method and the type of property `index` of `owner`;
/// 28 when the owner has no record of that index.
ZEVO_RESULT sendPropertyState(PropertyOwner* owner, int index, LiveUpdate* liveUpdate);

/// The part every forwarding observer shares: the link it forwards to.
template <typename I> class LiveUpdateModelObserver : public I
{
public:
    // Stores the pointer unchecked; the set's init rejects a null link before it creates an
    // observer. The derived classes inherit this constructor, which lets the set's create build
    // each of them with the same single argument.
    explicit LiveUpdateModelObserver(LiveUpdate* liveUpdate) : mLiveUpdate(liveUpdate) { }

protected:
    // Borrowed: this class does not delete it, so the link has to outlive the observer.
    // Forwarding::send calls through the pointer it is given without a null test.
    LiveUpdate* mLiveUpdate;
};

// Made first, so it takes slot 0, joins list 1 and attaches first. For the model observers the
// list is the slot plus one, and the slot follows from the place in init's sequence of make calls.
class LiveUpdateMixerStripObserver final : public LiveUpdateModelObserver<MixerStripObserver>
{
public:
    using LiveUpdateModelObserver::LiveUpdateModelObserver;
    ZEVO_RESULT onSetVolume(MixerStrip* strip, float volume) override;
    ZEVO_RESULT onSetPitch(MixerStrip* strip, float pitch) override;
    // Both VCA hooks receive the VCA as a model, whereas the bus and routable hooks get the other
    // object as an id. Commands carry ids, so here the id has to be read from the model.
    ZEVO_RESULT onAddToVCA(MixerStrip* strip, VCAModel* vca) override;
    ZEVO_RESULT onRemoveFromVCA(MixerStrip* strip, VCAModel* vca) override;
};

// Effects are reported through separate pre-fader and post-fader hooks, so the side of the fader
// is told by which hook runs and not by an argument.
class LiveUpdateBusObserver final : public LiveUpdateModelObserver<BusModelObserver>
{
public:
    using LiveUpdateModelObserver::LiveUpdateModelObserver;
    ZEVO_RESULT onAddPreFaderEffect(BusModel* bus, int index, const ZEVO_GUID& effect) override;
    // The int is unnamed on removal, where the effect is identified by its id, but it has to stay
    // declared, or the override would no longer match the interface.
    ZEVO_RESULT onRemovePreFaderEffect(BusModel* bus, int, const ZEVO_GUID& effect) override;
    ZEVO_RESULT onAddPostFaderEffect(BusModel* bus, int index, const ZEVO_GUID& effect) override;
    ZEVO_RESULT onRemovePostFaderEffect(BusModel* bus, int, const ZEVO_GUID& effect) override;
    ZEVO_RESULT onSetMute(BusModel* bus, bool mute) override;
    ZEVO_RESULT onSetInputChannelLayout(BusModel* bus, int layout) override;
    // The instrument and event observers have a hook of the same name. They override different
    // interfaces on different lists, so changing one leaves the other two as they are.
    ZEVO_RESULT onSetMaximumPolyphony(BusModel* bus, int count) override;
    ZEVO_RESULT onSetPolyphonyLimitBehavior(BusModel* bus, int behavior) override;
};

class LiveUpdateRoutableObserver final : public LiveUpdateModelObserver<RoutableObserver>
{
public:
    using LiveUpdateModelObserver::LiveUpdateModelObserver;
    ZEVO_RESULT onSetOutput(Routable* routable, const ZEVO_GUID& bus) override;
    ZEVO_RESULT onClearOutput(Routable* routable, const ZEVO_GUID& bus) override;
    ZEVO_RESULT onSetOutputChannelLayout(Routable* routable, int speakerMode, int channelMask) override;
};

// Handles bypass and input layout only. Parameter values, sends, side chains and plug-in names go
// to the four observers that follow, each on a list of its own.
class LiveUpdateEffectObserver final : public LiveUpdateModelObserver<EffectModelObserver>
{
public:
    using LiveUpdateModelObserver::LiveUpdateModelObserver;
    ZEVO_RESULT onSetBypass(EffectModel* effect, bool bypass) override;
    ZEVO_RESULT onSetInputChannelLayout(EffectModel* effect, int layout) override;
};

// One hook per value type, each addressed by the effect and a parameter index; the index means
// something only together with its effect.
class LiveUpdateEffectParameterObserver final : public LiveUpdateModelObserver<ParameterizedEffectObserver>
{
public:
    using LiveUpdateModelObserver::LiveUpdateModelObserver;
    ZEVO_RESULT onSetValueFloat(ParameterizedEffect* effect, int index, float value) override;
    ZEVO_RESULT onSetValueInt(ParameterizedEffect* effect, int index, int value) override;
    ZEVO_RESULT onSetValueBool(ParameterizedEffect* effect, int index, bool value) override;
    // The data arrives as an untyped pointer without a length, so the arguments alone do not tell
    // how many bytes may be read.
    ZEVO_RESULT onSetValueData(ParameterizedEffect* effect, int index, const void* data) override;
};

class LiveUpdateSendEffectObserver final : public LiveUpdateModelObserver<SendEffectModelObserver>
{
public:
    using LiveUpdateModelObserver::LiveUpdateModelObserver;
    ZEVO_RESULT onSetSolo(SendEffectModel* send, bool solo) override;
    ZEVO_RESULT onSetSendLevel(SendEffectModel* send, float level) override;
    ZEVO_RESULT onConnect(SendEffectModel* send, const ZEVO_GUID& returnBus) override;
    ZEVO_RESULT onDisconnect(SendEffectModel* send, const ZEVO_GUID&) override;
};

class LiveUpdateSideChainEffectObserver final : public LiveUpdateModelObserver<SideChainEffectModelObserver>
{
public:
    using LiveUpdateModelObserver::LiveUpdateModelObserver;
    ZEVO_RESULT onSetSolo(SideChainEffectModel* sideChain, bool solo) override;
    ZEVO_RESULT onSetEnabled(SideChainEffectModel* sideChain, bool enabled) override;
    ZEVO_RESULT onConnectTo(SideChainEffectModel* sideChain, const ZEVO_GUID& target) override;
    ZEVO_RESULT onDisconnectFrom(SideChainEffectModel* sideChain, const ZEVO_GUID& target) override;
    // Modulators have their own connect pair. Both pairs pass a plain ZEVO_GUID, which does not
    // tell a modulator from another target, so the choice of hook has to carry that difference.
    ZEVO_RESULT onConnectToModulator(SideChainEffectModel* sideChain, const ZEVO_GUID& modulator) override;
    ZEVO_RESULT onDisconnectFromModulator(SideChainEffectModel* sideChain, const ZEVO_GUID& modulator) override;
};

// Slot 7, list 8: the last observer to attach before the creation observer.
class LiveUpdatePluginEffectObserver final : public LiveUpdateModelObserver<PluginEffectModelObserver>
{
public:
    using LiveUpdateModelObserver::LiveUpdateModelObserver;
    // A name that may be null has to pass through Forwarding::text, because texts are never
    // missing on the wire.
    ZEVO_RESULT onSetName(PluginEffectModel* effect, const char* name) override;
};

// Slot 8, list 9: the tenth to attach, right after the creation observer. Markers and transition
// regions arrive as pointers beside the timeline, while instruments, curves, buses and parameters
// arrive as ids.
class LiveUpdateTimelineObserver final : public LiveUpdateModelObserver<TimelineModelObserver>
{
public:
    using LiveUpdateModelObserver::LiveUpdateModelObserver;
    ZEVO_RESULT onAddTimelockedInstrument(TimelineModel* t, const ZEVO_GUID& instrument, int position, int length) override;
    // Two unnamed ints come before the named position and length. All four are plain ints, so
    // mixing them up would compile without complaint and forward the wrong pair.
    ZEVO_RESULT onRepositionTimelockedInstrument(TimelineModel* t, const ZEVO_GUID& instrument, int, int, int position, int length) override;
    ZEVO_RESULT onRemoveTimelockedInstrument(TimelineModel* t, const ZEVO_GUID& instrument) override;
    ZEVO_RESULT onAddTriggeredInstrument(TimelineModel* t, const ZEVO_GUID& instrument, int position, int length) override;
    ZEVO_RESULT onRepositionTriggeredInstrument(TimelineModel* t, const ZEVO_GUID& instrument, int, int, int position, int length) override;
    ZEVO_RESULT onRemoveTriggeredInstrument(TimelineModel* t, const ZEVO_GUID& instrument) override;
    ZEVO_RESULT onAddSustainPoint(TimelineModel* t, int position) override;
    // A sustain point has no id, so its position is what identifies it on removal.
    ZEVO_RESULT onRemoveSustainPoint(TimelineModel* t, int position) override;
    ZEVO_RESULT onCreateNamedMarker(TimelineModel* t, const NamedMarker* marker) override;
    // The hooks for named markers and transition regions are spelled Destroying, the one for tempo
    // markers Destroy. The names must follow the interface exactly; override turns a mismatch into
    // a compile error instead of a hook that is never called.
    ZEVO_RESULT onDestroyingNamedMarker(TimelineModel* t, const NamedMarker* marker) override;
    ZEVO_RESULT onCreateTransitionRegion(TimelineModel* t, const TransitionRegion* region) override;
    ZEVO_RESULT onDestroyingTransitionRegion(TimelineModel* t, const TransitionRegion* region) override;
    ZEVO_RESULT onCreateTempoMarker(TimelineModel* t, const TempoMarker* marker) override;
    ZEVO_RESULT onDestroyTempoMarker(TimelineModel* t, const TempoMarker* marker) override;
    ZEVO_RESULT onSetMarkerName(TimelineModel* t, const NamedMarker* marker, const char* name) override;
    ZEVO_RESULT onSetMarkerPosition(TimelineModel* t, const NamedMarker* marker, int position) override;
    ZEVO_RESULT onSetTransitionLength(TimelineModel* t, const TransitionRegion* region, int length) override;
    ZEVO_RESULT onSetLeadInLength(TimelineModel* t, const TransitionRegion* region, int length) override;
    ZEVO_RESULT onSetLeadOutLength(TimelineModel* t, const TransitionRegion* region, int length) override;
    ZEVO_RESULT onCreateControllerOverride(TimelineModel* t, const TransitionRegion* region, const ZEVO_GUID& controller, const ZEVO_GUID& curve) override;
    // An override is keyed by region and controller, so destroying it needs no curve id. The
    // lead-in and lead-out curves follow the same pattern with a bus as the key.
    ZEVO_RESULT onDestroyControllerOverride(TimelineModel* t, const TransitionRegion* region, const ZEVO_GUID& controller) override;
    ZEVO_RESULT onCreateLeadInCurve(TimelineModel* t, const TransitionRegion* region, const ZEVO_GUID& bus, const ZEVO_GUID& curve) override;
    ZEVO_RESULT onDestroyLeadInCurve(TimelineModel* t, const TransitionRegion* region, const ZEVO_GUID& bus) override;
    ZEVO_RESULT onCreateLeadOutCurve(TimelineModel* t, const TransitionRegion* region, const ZEVO_GUID& bus, const ZEVO_GUID& curve) override;
    ZEVO_RESULT onDestroyLeadOutCurve(TimelineModel* t, const TransitionRegion* region, const ZEVO_GUID& bus) override;
    ZEVO_RESULT onAssignCurveMapping(TimelineModel* t, const TransitionRegion* region, const ZEVO_GUID& mapping) override;
    ZEVO_RESULT onSetTransitionDestination(TimelineModel* t, const TransitionRegion* region, const NamedMarker* marker) override;
    ZEVO_RESULT onClearTransitionDestination(TimelineModel* t, const TransitionRegion* region) override;
    // Takes a start and an end, while the instrument hooks take a position and a length. A span
    // from 100 to 250 is 100 and 250 here, but 100 and 150 as position and length.
    ZEVO_RESULT onSetTransitionRange(TimelineModel* t, const TransitionRegion* region, int start, int end) override;
    ZEVO_RESULT onAddParameterCondition(TimelineModel* t, const TransitionRegion* region, const ZEVO_GUID& parameter, float min, float max) override;
    // Removal repeats the range beside the parameter id, which tells apart two conditions on the
    // same parameter, such as 0 to 1 and 2 to 3.
    ZEVO_RESULT onRemoveParameterCondition(TimelineModel* t, const TransitionRegion* region, const ZEVO_GUID& parameter, float min, float max) override;
    ZEVO_RESULT onSetTransitionQuantization(TimelineModel* t, const TransitionRegion* region, int multiplier, int unit) override;
    ZEVO_RESULT onSetTransitionPriorityIndex(TimelineModel* t, const TransitionRegion* region, int index) override;
    ZEVO_RESULT onSetTransitionChance(TimelineModel* t, const TransitionRegion* region, float chance) override;
    ZEVO_RESULT onSetAllowImmediateTransitions(TimelineModel* t, const TransitionRegion* region, bool allow) override;
    ZEVO_RESULT onAddTransitionTriggeredInstrument(TimelineModel* t, const TransitionRegion* region, const ZEVO_GUID& instrument, int position, int length) override;
    ZEVO_RESULT onRemoveTransitionTriggeredInstrument(TimelineModel* t, const TransitionRegion* region, const ZEVO_GUID& instrument) override;
    // Gets a single position and length, without the two extra ints of the timeline's own
    // reposition hooks, so the two kinds of body are not interchangeable.
    ZEVO_RESULT onRepositionTransitionTriggeredInstrument(TimelineModel* t, const TransitionRegion* region, const ZEVO_GUID& instrument, int position, int length) override;
    ZEVO_RESULT onAddTransitionTimelockedInstrument(TimelineModel* t, const TransitionRegion* region, const ZEVO_GUID& instrument, int position, int length) override;
    ZEVO_RESULT onRemoveTransitionTimelockedInstrument(TimelineModel* t, const TransitionRegion* region, const ZEVO_GUID& instrument) override;
    ZEVO_RESULT onRepositionTransitionTimelockedInstrument(TimelineModel* t, const TransitionRegion* region, const ZEVO_GUID& instrument, int position, int length) override;
    ZEVO_RESULT onSetTempoMarkerPosition(TimelineModel* t, const TempoMarker* marker, int position) override;
    ZEVO_RESULT onSetTempo(TimelineModel* t, const TempoMarker* marker, float tempo) override;
    ZEVO_RESULT onSetTimeSignature(TimelineModel* t, const TempoMarker* marker, const TimeSignature* signature) override;
};

// Edits made through the general instrument interface arrive here; the more specific instrument
// interfaces have five observers of their own in slots 10 to 14.
class LiveUpdateInstrumentObserver final : public LiveUpdateModelObserver<InstrumentModelObserver>
{
public:
    using LiveUpdateModelObserver::LiveUpdateModelObserver;
    ZEVO_RESULT onSetVolume(InstrumentModel* i, float volume) override;
    ZEVO_RESULT onSetPitch(InstrumentModel* i, float pitch) override;
    ZEVO_RESULT onSetOffset3DDistance(InstrumentModel* i, float distance) override;
    ZEVO_RESULT onSetLoopCount(InstrumentModel* i, int count) override;
    ZEVO_RESULT onSetCutoff(InstrumentModel* i, bool cutoff) override;
    ZEVO_RESULT onSetTriggerChance(InstrumentModel* i, float chance) override;
    ZEVO_RESULT onSetTriggerDelay(InstrumentModel* i, float min, float max) override;
    ZEVO_RESULT onSetQuantization(InstrumentModel* i, int multiplier, int unit) override;
    ZEVO_RESULT onSetAutoPitchParameter(InstrumentModel* i, const ZEVO_GUID& parameter) override;
    ZEVO_RESULT onSetAutoPitchReference(InstrumentModel* i, float value) override;
    ZEVO_RESULT onSetAutoPitchAtMinimum(InstrumentModel* i, float value) override;
    ZEVO_RESULT onSetInitialSeekTime(InstrumentModel* i, float value) override;
    // Seek time and seek percent are both floats, so sending one with the other's command would
    // compile and silently change the unit.
    ZEVO_RESULT onSetInitialSeekPercent(InstrumentModel* i, float percent) override;
    ZEVO_RESULT onSetMaximumPolyphony(InstrumentModel* i, int count) override;
    ZEVO_RESULT onSetPolyphonyLimitBehavior(InstrumentModel* i, int behavior) override;
    ZEVO_RESULT onSetLeftTrimOffset(InstrumentModel* i, int offset) override;
};

// Setting passes a RuntimeString pointer and not the const char* that the plug-in effect observer
// gets; clearing has its own hook, which carries no text.
class LiveUpdateProgrammerInstrumentObserver final : public LiveUpdateModelObserver<ProgrammerInstrumentModelObserver>
{
public:
    using LiveUpdateModelObserver::LiveUpdateModelObserver;
    ZEVO_RESULT onSetInstrumentName(ProgrammerInstrumentModel* i, const RuntimeString* name) override;
    ZEVO_RESULT onClearInstrumentName(ProgrammerInstrumentModel* i) override;
};

class LiveUpdateEventInstrumentObserver final : public LiveUpdateModelObserver<EventInstrumentModelObserver>
{
public:
    using LiveUpdateModelObserver::LiveUpdateModelObserver;
    ZEVO_RESULT onSetEvent(EventInstrumentModel* i, const ZEVO_GUID& event) override;
    ZEVO_RESULT onClearEvent(EventInstrumentModel* i) override;
    // A stub is created with a parameter id and an index but addressed later by the parameter id
    // alone, so its creation has to reach the receiver before its initial value does.
    ZEVO_RESULT onCreateParameterStub(EventInstrumentModel* i, const ZEVO_GUID& parameter, int index) override;
    ZEVO_RESULT onSetParameterStubInitialValue(EventInstrumentModel* i, const ZEVO_GUID& parameter, float value) override;
    ZEVO_RESULT onSetSnapshotIntensity(EventInstrumentModel* i, float intensity) override;
};

class LiveUpdateWaveformInstrumentObserver final : public LiveUpdateModelObserver<WaveformInstrumentModelObserver>
{
public:
    using LiveUpdateModelObserver::LiveUpdateModelObserver;
    // The id comes by value here, while the other hooks in this header take ids by reference.
    // Changing it to const ZEVO_GUID& would break the override.
    ZEVO_RESULT onSetResource(WaveformInstrumentModel* i, ZEVO_GUID resource) override;
};

// Entries are named by instrument id. The unnamed int in the add and weight hooks has to stay,
// ahead of the weight, to match the interface.
class LiveUpdatePlaylistObserver final : public LiveUpdateModelObserver<PlaylistInstrumentModelObserver>
{
public:
    using LiveUpdateModelObserver::LiveUpdateModelObserver;
    ZEVO_RESULT onSetPlayMode(PlaylistInstrumentModel* p, int mode) override;
    ZEVO_RESULT onSetSelectionMode(PlaylistInstrumentModel* p, int mode) override;
    ZEVO_RESULT onAddEntry(PlaylistInstrumentModel* p, const ZEVO_GUID& instrument, int, float weight) override;
    ZEVO_RESULT onSetEntryWeight(PlaylistInstrumentModel* p, const ZEVO_GUID& instrument, int, float weight) override;
    ZEVO_RESULT onRemoveEntry(PlaylistInstrumentModel* p, const ZEVO_GUID& instrument) override;
    ZEVO_RESULT onClear(PlaylistInstrumentModel* p) override;
};

// The two polyphony hooks here concern spawns and are distinct from the similarly named pair on
// the instrument observer, so the two limits are reported through different lists.
class LiveUpdateSpawningInstrumentObserver final : public LiveUpdateModelObserver<SpawningInstrumentModelObserver>
{
public:
    using LiveUpdateModelObserver::LiveUpdateModelObserver;
    ZEVO_RESULT onSetMaximumSpawnPolyphony(SpawningInstrumentModel* i, int count) override;
    ZEVO_RESULT onSetSpawnPolyphonyLimitBehavior(SpawningInstrumentModel* i, int behavior) override;
    ZEVO_RESULT onSetSpawnCount(SpawningInstrumentModel* i, int count) override;
    ZEVO_RESULT onSetSpawnTimeRange(SpawningInstrumentModel* i, float min, float max) override;
};

// Reports only which curve a controller uses; edits to the points of that curve go through the
// curve observer.
class LiveUpdateControllerObserver final : public LiveUpdateModelObserver<ControllerModelObserver>
{
public:
    using LiveUpdateModelObserver::LiveUpdateModelObserver;
    ZEVO_RESULT onSetCurve(ControllerModel* c, const ZEVO_GUID& curve) override;
};

class LiveUpdateEventObserver final : public LiveUpdateModelObserver<EventModelObserver>
{
public:
    using LiveUpdateModelObserver::LiveUpdateModelObserver;
    ZEVO_RESULT onAddParameterLayout(EventModel* e, const ZEVO_GUID& layout) override;
    ZEVO_RESULT onRemoveParameterLayout(EventModel* e, const ZEVO_GUID& layout) override;
    ZEVO_RESULT onAssignTimeline(EventModel* e, const ZEVO_GUID& timeline) override;
    ZEVO_RESULT onAssignInputBus(EventModel* e, const ZEVO_GUID& bus) override;
    ZEVO_RESULT onAssignMasterTrack(EventModel* e, const ZEVO_GUID& bus) override;
    // User properties are addressed by a text key, with separate float and string hooks for both
    // setting and removing. The value's type is therefore known from the hook, even on removal,
    // where no value is passed.
    ZEVO_RESULT onSetUserPropertyFloat(EventModel* e, const char* key, float value) override;
    ZEVO_RESULT onRemoveUserPropertyFloat(EventModel* e, const char* key) override;
    ZEVO_RESULT onSetUserPropertyString(EventModel* e, const char* key, const RuntimeString* value) override;
    ZEVO_RESULT onRemoveUserPropertyString(EventModel* e, const char* key) override;
    ZEVO_RESULT onSetMaximumPolyphony(EventModel* e, int count) override;
    ZEVO_RESULT onSetTriggerCooldown(EventModel* e, float seconds) override;
    ZEVO_RESULT onSetPriority(EventModel* e, int priority) override;
    ZEVO_RESULT onSetDopplerScale(EventModel* e, float scale) override;
    ZEVO_RESULT onSetSchedulingMode(EventModel* e, int mode) override;
    ZEVO_RESULT onSetPolyphonyLimitBehavior(EventModel* e, int behavior) override;
};

class LiveUpdateParameterObserver final : public LiveUpdateModelObserver<ParameterModelObserver>
{
public:
    using LiveUpdateModelObserver::LiveUpdateModelObserver;
    ZEVO_RESULT onSetRange(ParameterModel* p, float min, float max) override;
    ZEVO_RESULT onSetDefaultValue(ParameterModel* p, float value) override;
    ZEVO_RESULT onSetVelocity(ParameterModel* p, float velocity) override;
    ZEVO_RESULT onSetSeekSpeed(ParameterModel* p, float speed) override;
    ZEVO_RESULT onSetSeekSpeedDown(ParameterModel* p, float speed) override;
    ZEVO_RESULT onSetSeekSpeedAsymmetric(ParameterModel* p, bool asymmetric) override;
    ZEVO_RESULT onSetFixed(ParameterModel* p, bool fixed) override;
    ZEVO_RESULT onSetName(ParameterModel* p, const RuntimeString* name) override;
};

// Placements here are float ranges, in contrast to the int positions and lengths of the timeline
// observer.
class LiveUpdateParameterLayoutObserver final : public LiveUpdateModelObserver<ParameterLayoutModelObserver>
{
public:
    using LiveUpdateModelObserver::LiveUpdateModelObserver;
    ZEVO_RESULT onConnectParameter(ParameterLayoutModel* l, const ZEVO_GUID& parameter) override;
    // Carries no parameter id, so the layout alone has to identify the connection to undo.
    ZEVO_RESULT onDisconnectParameter(ParameterLayoutModel* l) override;
    ZEVO_RESULT onAddInstrument(ParameterLayoutModel* l, const ZEVO_GUID& instrument, float start, float length) override;
    ZEVO_RESULT onRemoveInstrument(ParameterLayoutModel* l, const ZEVO_GUID& instrument, float start, float length) override;
    // The old range precedes the new one. Moving an instrument of length 1 from 0 to 2 arrives as
    // 0, 1, 2, 1; all four are floats, so a wrong order would still compile.
    ZEVO_RESULT onRepositionInstrument(ParameterLayoutModel* l, const ZEVO_GUID& instrument, float oldStart, float oldLength, float start, float length) override;
};

class LiveUpdateCurveObserver final : public LiveUpdateModelObserver<CurveModelObserver>
{
public:
    using LiveUpdateModelObserver::LiveUpdateModelObserver;
    ZEVO_RESULT onInsertPoint(CurveModel* c, float position, float value, float shape, int type) override;
    // The position is an int here and a float in onInsertPoint. The two would convert into each
    // other silently, so the separate names keep the kinds of position apart.
    ZEVO_RESULT onInsertPointAtSamplePosition(CurveModel* c, int position, float value, float shape, int type) override;
    // Points have no id. An index refers to the points as they stand at that moment, so removals
    // have to be sent in the order of the edits: removing index 1 twice takes out two different
    // points.
    ZEVO_RESULT onRemovePoint(CurveModel* c, int index) override;
    ZEVO_RESULT onClearPoints(CurveModel* c) override;
};

// These hooks concern the owner as a whole; the property observer has hooks of the same names that
// add a property index.
class LiveUpdateControllerOwnerObserver final : public LiveUpdateModelObserver<ControllerOwnerObserver>
{
public:
    using LiveUpdateModelObserver::LiveUpdateModelObserver;
    ZEVO_RESULT onAddController(ControllerOwner* o, const ZEVO_GUID& controller) override;
    ZEVO_RESULT onRemoveController(ControllerOwner* o, const ZEVO_GUID& controller) override;
};

class LiveUpdateMappingObserver final : public LiveUpdateModelObserver<MappingModelObserver>
{
public:
    using LiveUpdateModelObserver::LiveUpdateModelObserver;
    // Shares its name with the curve observer's hook but belongs to another interface and takes
    // just an input and an output, with no shape or type.
    ZEVO_RESULT onInsertPoint(MappingModel* m, float input, float output) override;
    ZEVO_RESULT onRemovePoint(MappingModel* m, int index) override;
};

// Apart from the threshold range, each hook passes one float, so the compiler cannot catch a value
// that is sent with the wrong command.
class LiveUpdateModulatorObserver final : public LiveUpdateModelObserver<ModulatorModelObserver>
{
public:
    using LiveUpdateModelObserver::LiveUpdateModelObserver;
    ZEVO_RESULT onSetEnvelopeModulationAmount(ModulatorModel* m, float percent) override;
    ZEVO_RESULT onSetEnvelopeMaximumAttenuation(ModulatorModel* m, float attenuation) override;
    ZEVO_RESULT onSetEnvelopeThresholdRange(ModulatorModel* m, float min, float max) override;
    // The envelope times are named in milliseconds, while the attack, hold, decay and release
    // times further down are named in seconds: 250 here corresponds to 0.25 there.
    ZEVO_RESULT onSetEnvelopeAttackTime(ModulatorModel* m, float milliseconds) override;
    ZEVO_RESULT onSetEnvelopeReleaseTime(ModulatorModel* m, float milliseconds) override;
    ZEVO_RESULT onSetPercentage(ModulatorModel* m, float percent) override;
    ZEVO_RESULT onSetMaximumAttenuation(ModulatorModel* m, float attenuation) override;
    ZEVO_RESULT onSetInitialPercentage(ModulatorModel* m, float percent) override;
    ZEVO_RESULT onSetPeakPercentage(ModulatorModel* m, float percent) override;
    ZEVO_RESULT onSetSustainPercentage(ModulatorModel* m, float percent) override;
    ZEVO_RESULT onSetInitialLevel(ModulatorModel* m, float level) override;
    ZEVO_RESULT onSetPeakLevel(ModulatorModel* m, float level) override;
    ZEVO_RESULT onSetSustainLevel(ModulatorModel* m, float level) override;
    ZEVO_RESULT onSetAttackTime(ModulatorModel* m, float seconds) override;
    ZEVO_RESULT onSetHoldTime(ModulatorModel* m, float seconds) override;
    ZEVO_RESULT onSetDecayTime(ModulatorModel* m, float seconds) override;
    ZEVO_RESULT onSetReleaseTime(ModulatorModel* m, float seconds) override;
    ZEVO_RESULT onSetAttackShape(ModulatorModel* m, float shape) override;
    ZEVO_RESULT onSetDecayShape(ModulatorModel* m, float shape) override;
    ZEVO_RESULT onSetReleaseShape(ModulatorModel* m, float shape) override;
};

// Each hook pairs the owner with a property index, the two things from which Forwarding::property
// builds a handle once the owner's id is known.
class LiveUpdatePropertyObserver final : public LiveUpdateModelObserver<PropertyOwnerObserver>
{
public:
    using LiveUpdateModelObserver::LiveUpdateModelObserver;
    ZEVO_RESULT onAssignMapping(PropertyOwner* o, int index, const ZEVO_GUID& mapping) override;
    ZEVO_RESULT onAddModulator(PropertyOwner* o, int index, const ZEVO_GUID& modulator) override;
    ZEVO_RESULT onRemoveModulator(PropertyOwner* o, int index, const ZEVO_GUID& modulator) override;
    ZEVO_RESULT onAddController(PropertyOwner* o, int index, const ZEVO_GUID& controller) override;
    ZEVO_RESULT onRemoveController(PropertyOwner* o, int index, const ZEVO_GUID& controller) override;
    // The automation method and the type also travel with sendPropertyState, so a change in how
    // either is sent concerns that function too.
    ZEVO_RESULT onSetAutomationMethod(PropertyOwner* o, int index, int method) override;
    ZEVO_RESULT onSetType(PropertyOwner* o, int index, int type) override;
};

// Slot 24, list 25: the last to attach. Entries arrive as pointers, so whatever identifies an
// entry has to be read from it during the call, above all on removal.
class LiveUpdateSnapshotObserver final : public LiveUpdateModelObserver<SnapshotModelObserver>
{
public:
    using LiveUpdateModelObserver::LiveUpdateModelObserver;
    ZEVO_RESULT onAddEntry(SnapshotModel* s, const SnapshotEntry* entry) override;
    ZEVO_RESULT onRemoveEntry(SnapshotModel* s, const SnapshotEntry* entry) override;
    ZEVO_RESULT onSetEntryValue(SnapshotModel* s, const SnapshotEntry* entry, float value) override;
    ZEVO_RESULT onSetPriority(SnapshotModel* s, int priority) override;
    ZEVO_RESULT onSetIntensity(SnapshotModel* s, float intensity) override;
    ZEVO_RESULT onSetBlendingSnapshot(SnapshotModel* s, bool blending) override;
    ZEVO_RESULT onSetResolution(SnapshotModel* s, int value) override;
};

// Made last, in slot 25, yet it joins list 0 and attaches ninth, between the plug-in effect and
// timeline observers. Creation hooks get the new object's id, while destruction hooks get the
// model, so the id has to be read from it before it is gone.
class LiveUpdateFactoryObserver final : public LiveUpdateModelObserver<FactoryObserver>
{
public:
    using LiveUpdateModelObserver::LiveUpdateModelObserver;
    ZEVO_RESULT onCreateInputBus(const ZEVO_GUID& id) override;
    ZEVO_RESULT onDestroyInputBus(InputBusModel* model) override;
    ZEVO_RESULT onCreateGroupBus(const ZEVO_GUID& id, bool isGlobal) override;
    ZEVO_RESULT onDestroyGroupBus(GroupBusModel* model) override;
    ZEVO_RESULT onCreateMasterBus(const ZEVO_GUID& id, bool isGlobal) override;
    ZEVO_RESULT onDestroyMasterBus(MasterBusModel* model) override;
    ZEVO_RESULT onCreateReturnBus(const ZEVO_GUID& id, bool isGlobal) override;
    ZEVO_RESULT onDestroyReturnBus(ReturnBusModel* model) override;
    ZEVO_RESULT onCreateBuiltInEffect(const ZEVO_GUID& id, int dspType) override;
    ZEVO_RESULT onDestroyBuiltInEffect(BuiltInEffectModel* model) override;
    ZEVO_RESULT onCreatePluginEffect(const ZEVO_GUID& id, const char* pluginName) override;
    ZEVO_RESULT onDestroyPluginEffect(PluginEffectModel* model) override;
    ZEVO_RESULT onCreateSendEffect(const ZEVO_GUID& id) override;
    ZEVO_RESULT onDestroySendEffect(SendEffectModel* model) override;
    ZEVO_RESULT onCreateSideChainEffect(const ZEVO_GUID& id) override;
    ZEVO_RESULT onDestroySideChainEffect(SideChainEffectModel* model) override;
    ZEVO_RESULT onCreateVCA(const ZEVO_GUID& id) override;
    ZEVO_RESULT onDestroyVCA(VCAModel* model) override;
    ZEVO_RESULT onCreateEventInstrument(const ZEVO_GUID& id) override;
    ZEVO_RESULT onDestroyEventInstrument(EventInstrumentModel* model) override;
    ZEVO_RESULT onCreateWaveformInstrument(const ZEVO_GUID& id) override;
    ZEVO_RESULT onDestroyWaveformInstrument(WaveformInstrumentModel* model) override;
    ZEVO_RESULT onCreateMultiInstrument(const ZEVO_GUID& id) override;
    ZEVO_RESULT onDestroyMultiInstrument(MultiInstrumentModel* model) override;
    ZEVO_RESULT onCreateSpawningInstrument(const ZEVO_GUID& id) override;
    ZEVO_RESULT onDestroySpawningInstrument(SpawningInstrumentModel* model) override;
    ZEVO_RESULT onCreateProgrammerInstrument(const ZEVO_GUID& id) override;
    ZEVO_RESULT onDestroyProgrammerInstrument(ProgrammerInstrumentModel* model) override;
    // Two ids of the same type: the new instrument first, then the effect. Swapping them would
    // still compile; the same holds for the second id in onCreateEvent and onCreateCurve.
    ZEVO_RESULT onCreateEffectInstrument(const ZEVO_GUID& id, const ZEVO_GUID& effect) override;
    ZEVO_RESULT onDestroyEffectInstrument(EffectInstrumentModel* model) override;
    ZEVO_RESULT onCreateLooseWaveformResource(const ZEVO_GUID& id) override;
    ZEVO_RESULT onDestroyLooseWaveformResource(LooseWaveformResourceModel* model) override;
    ZEVO_RESULT onCreateEvent(const ZEVO_GUID& id, const ZEVO_GUID& snapshot) override;
    ZEVO_RESULT onDestroyEvent(EventModel* model) override;
    ZEVO_RESULT onCreateSnapshot(const ZEVO_GUID& id) override;
    ZEVO_RESULT onDestroySnapshot(SnapshotModel* model) override;
    ZEVO_RESULT onCreateTimeline(const ZEVO_GUID& id) override;
    ZEVO_RESULT onDestroyTimeline(TimelineModel* model) override;
    ZEVO_RESULT onCreateController(const ZEVO_GUID& id) override;
    ZEVO_RESULT onDestroyController(ControllerModel* model) override;
    ZEVO_RESULT onCreateCurve(const ZEVO_GUID& id, const ZEVO_GUID& owner) override;
    ZEVO_RESULT onDestroyCurve(CurveModel* model) override;
    ZEVO_RESULT onCreateParameter(const ZEVO_GUID& id, bool isGlobal, int type) override;
    ZEVO_RESULT onDestroyParameter(ParameterModel* model) override;
    ZEVO_RESULT onCreateParameterLayout(const ZEVO_GUID& id) override;
    ZEVO_RESULT onDestroyParameterLayout(ParameterLayoutModel* model) override;
    ZEVO_RESULT onCreateMapping(const ZEVO_GUID& id) override;
    ZEVO_RESULT onDestroyMapping(MappingModel* model) override;
    ZEVO_RESULT onCreateModulator(const ZEVO_GUID& id, int mode) override;
    ZEVO_RESULT onDestroyModulator(ModulatorModel* model) override;
};

/// The tool's set: the 26 forwarding observers and the lists they join while the link is connected.
class ToolLiveUpdateObserverSet final : public LiveUpdateObserverSet
{
public:
    // Sizes the arrays below and is the count init insists on. One more model observer would move
    // the creation observer to slot 26, so the make calls, ATTACH_ORDER and the caller's lists
    // must change together. An entry left out of ATTACH_ORDER would be filled with 0 and name slot
    // 0 again.
    static constexpr int OBSERVER_COUNT = 26;

    // Unlinks observers that are still listed before freeing them, so the set may be destroyed
    // while attached, provided the shared lists still exist.
    ~ToolLiveUpdateObserverSet() override;
    /// `lists`: the creation list, then the lists of the 25 model interfaces in forwarding order.
    ZEVO_RESULT init(LiveUpdate* liveUpdate, ObserverList** lists, int count) override;
    /// Joins every list; a set already attached stays as it is (the link re-enters its connected state
    /// after every synchronisation).
    ZEVO_RESULT attach() override;
    // Also clears up after a partial attach, and does nothing for observers that are not listed or
    // not created, so it can be called before init or twice in a row.
    ZEVO_RESULT detach() override;
    // True only after a complete attach. A partial one reports false although some observers are
    // already listed and can receive notifications.
    bool isAttached() const { return mAttached; }
    /// Observer `i` in creation order (0 to 24 the model interfaces, 25 the creation observer).
    ObserverBase* observer(int i) const { return i >= 0 && i < OBSERVER_COUNT ? mObservers[i] : nullptr; }

private:
    // Frees an observer through its base pointer; a lambda without captures converts to this plain
    // function type, so each slot can remember its own concrete class.
    typedef void (*Destroy)(ObserverBase*);
    // Defined in the source file and used only by init there, which is why the template body need
    // not be in this header.
    template <typename O> ZEVO_RESULT create(int slot);
    void destroyObservers();

    LiveUpdate* mLiveUpdate = nullptr;
    // Borrowed pointers in the caller's order, creation list first, so they are not indexed by
    // slot. Attach and detach dereference them, so each must be non-null and outlive the set.
    ObserverList* mLists[OBSERVER_COUNT] = {};
    // Owned by the set and indexed by slot; null marks a slot that was not created or has been
    // destroyed.
    ObserverBase* mObservers[OBSERVER_COUNT] = {};
    // Parallel to mObservers. An entry is meaningful only while the observer in the same slot is
    // non-null, since destroying leaves the function pointer in place.
    Destroy mDestroy[OBSERVER_COUNT] = {};
    bool mAttached = false;
};

} // namespace Zevo
