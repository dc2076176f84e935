/*
 * Records the notifications that model edits send to their observers as lines of text, and prints
 * the model graph as text, so a test can compare both. The recorders format their arguments with
 * fmt and join and pass the line to NotificationLog::record, which keeps it and may answer with a
 * planned failure. ToolRuntime starts a manager and hangs a log on its observer lists; the log has
 * to go before the manager does. expectRefused uses both halves: an edit that is turned down must
 * leave no line in the log and no difference in dumpGraph.
 */
#include "handle_test_support.h"

#include "zevo_busmodel.h"
#include "zevo_curvemodel.h"
#include "zevo_effect.h"
#include "zevo_eventmodel.h"
#include "zevo_instrumentmodel.h"
#include "zevo_mappingmodel.h"
#include "zevo_modulatormodel.h"
#include "zevo_parametermodel.h"
#include "zevo_snapshotmodel.h"
#include "zevo_timelinemodel.h"
#include "zevo_vcamodel.h"

#include <algorithm>
#include <cstdio>
#include <map>

using namespace Zevo;

namespace HandleTest {

// Test ids are made by RuntimeTest::guid from a number. That number is read back from word 1 and
// the id is built again from it, so a match proves that the rest of the id fits too. guid(20)
// gives "#20", an invalid id gives "0", and any other id gives "?" rather than a misleading
// number.
std::string idName(const ZEVO_GUID& id)
{
    if (!guidIsValid(id))
        return "0";
    const uint32_t n = guidWord(id, 1);
    return RuntimeTest::guid(n) == id ? "#" + std::to_string(n) : "?";
}

namespace {

// The fmt overloads turn one argument into text. They stand above join because join is a template,
// and argument-dependent lookup would not find an overload of this namespace for built-in types or
// for types from Zevo. An overload added below join would be missed there.
std::string fmt(const ZEVO_GUID& id) { return idName(id); }
// Callers cast integer fields to int so that this overload is taken whatever the field's own type.
std::string fmt(int v) { return std::to_string(v); }
// Without this overload a bool would promote to int and print as 1 or 0.
std::string fmt(bool v) { return v ? "true" : "false"; }
// %g keeps six significant digits and drops trailing zeros, so 0.50 prints as 0.5 and 1.0 as 1.
// Values that differ only beyond the sixth digit look the same in a log or a dump.
std::string fmt(float v)
{
    char text[32];
    snprintf(text, sizeof(text), "%g", (double)v);
    return text;
}
// The quotes tell an empty string from a null one, and they keep the result from being empty,
// which join relies on.
std::string fmt(const char* s) { return s ? std::string("\"") + s + "\"" : "null"; }
// Tells only whether a data block was passed; its address may change from run to run, so it would
// not do in an expected line.
std::string fmt(const void* p) { return p ? "data" : "null"; }
std::string fmt(Routable* r) { return idName(r->routableId()); }
// The markers and regions keep their id in a field, so the id() template further down does not fit
// them.
std::string fmt(const NamedMarker* m) { return idName(m->mID); }
std::string fmt(const TempoMarker* m) { return idName(m->mID); }
std::string fmt(const TransitionRegion* r) { return idName(r->mID); }
std::string fmt(const TimeSignature* t) { return std::to_string(t->upper) + "/" + std::to_string(t->lower); }
std::string fmt(const RuntimeString* s) { return fmt(s->c_str()); }
// Target and index form one argument, such as #2:0.
std::string fmt(const SnapshotEntry* e) { return idName(e->mTarget) + ":" + std::to_string((int)e->mTargetIndex); }
std::string fmt(ControllerOwner* o) { return idName(o->ownerId()); }
// Takes a pointer whose type has id(). For a derived type such as BusModel* the template is the
// exact match and wins over the overloads for a base or for const void*; for the pointer types
// named above, the plain overload wins over the template. A new pointer type without id() fails to
// compile until it gets an overload of its own.
template <typename M> std::string fmt(M* m) { return idName(m->id()); }

std::string join() { return ""; }
// Sets a comma only where more follows, so an event, a key and a value become: #10, "key", 0.5. An
// empty tail means that no argument is left, which holds because no fmt result is empty.
template <typename A, typename... R> std::string join(const A& a, const R&... rest)
{
    std::string tail = join(rest...);
    return fmt(a) + (tail.empty() ? "" : ", " + tail);
}

} // namespace

// Each operation records "Interface.operation(arguments)".
#define HT_OP(Interface, op, ...)                                                                            \
    ZEVO_RESULT op(HT_PARAMS(__VA_ARGS__)) override { return log->record(std::string(#Interface "." #op "(") + join(HT_NAMES(__VA_ARGS__)) + ")"); }

// HT_OP needs two lists from the same types: parameters for the signature and bare names for the
// call to join. HT_PARAMS builds the first and HT_NAMES the second, so (MixerStrip*, float)
// becomes (MixerStrip* a0, float a1) and (a0, a1).
#define HT_PARAMS(...) HT_PARAMS_N(__VA_ARGS__, HT_P6, HT_P5, HT_P4, HT_P3, HT_P2, HT_P1, none)(__VA_ARGS__)
#define HT_NAMES(...) HT_PARAMS_N(__VA_ARGS__, HT_N6, HT_N5, HT_N4, HT_N3, HT_N2, HT_N1, none)(__VA_ARGS__)
// Picks its seventh argument. Three types push the helper names three places along, so the seventh
// is HT_P3; one type makes it HT_P1, and the trailing none keeps the dots from being empty. Six
// types are the limit, as a seventh would itself be picked. A type with a bare comma in it would
// count as two.
#define HT_PARAMS_N(_1, _2, _3, _4, _5, _6, NAME, ...) NAME
#define HT_P1(a) a a0
#define HT_P2(a, b) a a0, b a1
#define HT_P3(a, b, c) a a0, b a1, c a2
#define HT_P4(a, b, c, d) a a0, b a1, c a2, d a3
#define HT_P5(a, b, c, d, e) a a0, b a1, c a2, d a3, e a4
#define HT_P6(a, b, c, d, e, f) a a0, b a1, c a2, d a3, e a4, f a5
#define HT_N1(a) a0
#define HT_N2(a, b) a0, a1
#define HT_N3(a, b, c) a0, a1, a2
#define HT_N4(a, b, c, d) a0, a1, a2, a3
#define HT_N5(a, b, c, d, e) a0, a1, a2, a3, a4
#define HT_N6(a, b, c, d, e, f) a0, a1, a2, a3, a4, a5

// The first of the recorders; each takes one observer interface and writes its calls down.
// HT_OP(MixerStrip, onSetVolume, ...) overrides that method, records MixerStrip.onSetVolume(#2,
// 0.5) when strip #2 is set to 0.5, and returns what record answers. The word before the dot names
// the interface that reported, not the class of the model.
struct StripRecorder : MixerStripObserver
{
    // Set by NotificationLog before the recorder is registered; the operations use it unchecked.
    // The same holds for the log field of the recorders below.
    NotificationLog* log;
    HT_OP(MixerStrip, onSetVolume, MixerStrip*, float)
    HT_OP(MixerStrip, onSetPitch, MixerStrip*, float)
    HT_OP(MixerStrip, onAddToVCA, MixerStrip*, VCAModel*)
    HT_OP(MixerStrip, onRemoveFromVCA, MixerStrip*, VCAModel*)
};
struct BusRecorder : BusModelObserver
{
    NotificationLog* log;
    HT_OP(Bus, onAddPreFaderEffect, BusModel*, int, const ZEVO_GUID&)
    HT_OP(Bus, onRemovePreFaderEffect, BusModel*, int, const ZEVO_GUID&)
    HT_OP(Bus, onAddPostFaderEffect, BusModel*, int, const ZEVO_GUID&)
    HT_OP(Bus, onRemovePostFaderEffect, BusModel*, int, const ZEVO_GUID&)
    HT_OP(Bus, onSetMute, BusModel*, bool)
    HT_OP(Bus, onSetInputChannelLayout, BusModel*, int)
    HT_OP(Bus, onSetMaximumPolyphony, BusModel*, int)
    HT_OP(Bus, onSetPolyphonyLimitBehavior, BusModel*, int)
};
// onSetOutput is also the start of onSetOutputChannelLayout, so a failNext prefix needs the
// opening bracket, as in Routable.onSetOutput(, to mean the first one only.
struct RoutableRecorder : RoutableObserver
{
    NotificationLog* log;
    HT_OP(Routable, onSetOutput, Routable*, const ZEVO_GUID&)
    HT_OP(Routable, onClearOutput, Routable*, const ZEVO_GUID&)
    HT_OP(Routable, onSetOutputChannelLayout, Routable*, int, int)
};
// onDestroy prints the effect's id through the pointer, so it can be recorded only while the
// effect is still readable.
struct EffectRecorder : EffectModelObserver
{
    NotificationLog* log;
    HT_OP(Effect, onSetBypass, EffectModel*, bool)
    HT_OP(Effect, onSetInputChannelLayout, EffectModel*, int)
    HT_OP(Effect, onDestroy, EffectModel*)
};
// The setters differ in the type of the value, and fmt prints it accordingly: 0.5, 3, true, or the
// word data for a block that is not null.
struct ParameterizedRecorder : ParameterizedEffectObserver
{
    NotificationLog* log;
    HT_OP(ParameterizedEffect, onSetValueFloat, ParameterizedEffect*, int, float)
    HT_OP(ParameterizedEffect, onSetValueInt, ParameterizedEffect*, int, int)
    HT_OP(ParameterizedEffect, onSetValueBool, ParameterizedEffect*, int, bool)
    HT_OP(ParameterizedEffect, onSetValueData, ParameterizedEffect*, int, const void*)
};
struct SendRecorder : SendEffectModelObserver
{
    NotificationLog* log;
    HT_OP(Send, onSetSolo, SendEffectModel*, bool)
    HT_OP(Send, onSetSendLevel, SendEffectModel*, float)
    HT_OP(Send, onConnect, SendEffectModel*, const ZEVO_GUID&)
    HT_OP(Send, onDisconnect, SendEffectModel*, const ZEVO_GUID&)
};
// A line starts with the first argument of HT_OP, not with the class name: SideChain here,
// although the model is a SideChainEffectModel. Expected lines and failNext prefixes must use the
// short form.
struct SideChainRecorder : SideChainEffectModelObserver
{
    NotificationLog* log;
    HT_OP(SideChain, onSetSolo, SideChainEffectModel*, bool)
    HT_OP(SideChain, onSetEnabled, SideChainEffectModel*, bool)
    HT_OP(SideChain, onConnectTo, SideChainEffectModel*, const ZEVO_GUID&)
    HT_OP(SideChain, onDisconnectFrom, SideChainEffectModel*, const ZEVO_GUID&)
    HT_OP(SideChain, onConnectToModulator, SideChainEffectModel*, const ZEVO_GUID&)
    HT_OP(SideChain, onDisconnectFromModulator, SideChainEffectModel*, const ZEVO_GUID&)
};
struct PluginRecorder : PluginEffectModelObserver
{
    NotificationLog* log;
    HT_OP(Plugin, onSetName, PluginEffectModel*, const char*)
};
struct EventRecorder : EventModelObserver
{
    NotificationLog* log;
    HT_OP(Event, onAssignTimeline, EventModel*, const ZEVO_GUID&)
    HT_OP(Event, onAssignInputBus, EventModel*, const ZEVO_GUID&)
    HT_OP(Event, onAssignMasterTrack, EventModel*, const ZEVO_GUID&)
    HT_OP(Event, onRouteInput, EventModel*, const ZEVO_GUID&)
    HT_OP(Event, onAddParameterLayout, EventModel*, const ZEVO_GUID&)
    HT_OP(Event, onRemoveParameterLayout, EventModel*, const ZEVO_GUID&)
    HT_OP(Event, onSetMaximumPolyphony, EventModel*, int)
    HT_OP(Event, onSetTriggerCooldown, EventModel*, float)
    HT_OP(Event, onSetPriority, EventModel*, int)
    HT_OP(Event, onSetDopplerScale, EventModel*, float)
    HT_OP(Event, onSetSchedulingMode, EventModel*, int)
    HT_OP(Event, onSetPolyphonyLimitBehavior, EventModel*, int)
    HT_OP(Event, onSetUserPropertyFloat, EventModel*, const char*, float)
    HT_OP(Event, onRemoveUserPropertyFloat, EventModel*, const char*)
    HT_OP(Event, onRemoveUserPropertyString, EventModel*, const char*)
    ZEVO_RESULT onSetUserPropertyString(EventModel* e, const char* key, const RuntimeString* value) override
    {
        // Passes the text itself, so the line ends with the value in quotes, such as
        // Event.onSetUserPropertyString(#10, "mood", "calm").
        return log->record("Event.onSetUserPropertyString(" + join(e, key, value->c_str()) + ")");
    }
};
struct ParameterRecorder : ParameterModelObserver
{
    NotificationLog* log;
    HT_OP(Parameter, onSetRange, ParameterModel*, float, float)
    HT_OP(Parameter, onSetDefaultValue, ParameterModel*, float)
    HT_OP(Parameter, onSetVelocity, ParameterModel*, float)
    HT_OP(Parameter, onSetSeekSpeed, ParameterModel*, float)
    HT_OP(Parameter, onSetSeekSpeedDown, ParameterModel*, float)
    HT_OP(Parameter, onSetSeekSpeedAsymmetric, ParameterModel*, bool)
    HT_OP(Parameter, onSetFixed, ParameterModel*, bool)
    ZEVO_RESULT onSetName(ParameterModel* p, const RuntimeString* name) override
    {
        return log->record("Parameter.onSetName(" + join(p, name->c_str()) + ")");
    }
};
struct ModulatorRecorder : ModulatorModelObserver
{
    NotificationLog* log;
    HT_OP(Modulator, onSetEnvelopeModulationAmount, ModulatorModel*, float)
    HT_OP(Modulator, onSetEnvelopeMaximumAttenuation, ModulatorModel*, float)
    HT_OP(Modulator, onSetEnvelopeThresholdRange, ModulatorModel*, float, float)
    HT_OP(Modulator, onSetEnvelopeAttackTime, ModulatorModel*, float)
    HT_OP(Modulator, onSetEnvelopeReleaseTime, ModulatorModel*, float)
    HT_OP(Modulator, onSetPercentage, ModulatorModel*, float)
    HT_OP(Modulator, onSetMaximumAttenuation, ModulatorModel*, float)
    HT_OP(Modulator, onSetInitialPercentage, ModulatorModel*, float)
    HT_OP(Modulator, onSetPeakPercentage, ModulatorModel*, float)
    HT_OP(Modulator, onSetSustainPercentage, ModulatorModel*, float)
    HT_OP(Modulator, onSetInitialLevel, ModulatorModel*, float)
    HT_OP(Modulator, onSetPeakLevel, ModulatorModel*, float)
    HT_OP(Modulator, onSetSustainLevel, ModulatorModel*, float)
    HT_OP(Modulator, onSetAttackTime, ModulatorModel*, float)
    HT_OP(Modulator, onSetHoldTime, ModulatorModel*, float)
    HT_OP(Modulator, onSetDecayTime, ModulatorModel*, float)
    HT_OP(Modulator, onSetReleaseTime, ModulatorModel*, float)
    HT_OP(Modulator, onSetAttackShape, ModulatorModel*, float)
    HT_OP(Modulator, onSetDecayShape, ModulatorModel*, float)
    HT_OP(Modulator, onSetReleaseShape, ModulatorModel*, float)
};
struct LayoutRecorder : ParameterLayoutModelObserver
{
    NotificationLog* log;
    HT_OP(Layout, onConnectParameter, ParameterLayoutModel*, const ZEVO_GUID&)
    HT_OP(Layout, onDisconnectParameter, ParameterLayoutModel*)
    HT_OP(Layout, onAddInstrument, ParameterLayoutModel*, const ZEVO_GUID&, float, float)
    HT_OP(Layout, onRemoveInstrument, ParameterLayoutModel*, const ZEVO_GUID&, float, float)
    ZEVO_RESULT onRepositionInstrument(ParameterLayoutModel* l, const ZEVO_GUID& i, float os, float ol, float s, float n) override
    {
        // The four floats are printed without labels in the order in which they arrive, so an
        // expected line has to keep that order.
        return log->record("Layout.onRepositionInstrument(" + join(l, i, os, ol, s, n) + ")");
    }
};
struct PlaylistRecorder : PlaylistInstrumentModelObserver
{
    NotificationLog* log;
    HT_OP(Playlist, onAddEntry, PlaylistInstrumentModel*, const ZEVO_GUID&, int, float)
    HT_OP(Playlist, onSetEntryWeight, PlaylistInstrumentModel*, const ZEVO_GUID&, int, float)
    HT_OP(Playlist, onRemoveEntry, PlaylistInstrumentModel*, const ZEVO_GUID&)
    HT_OP(Playlist, onClear, PlaylistInstrumentModel*)
    HT_OP(Playlist, onRemovingEntry, PlaylistInstrumentModel*, const ZEVO_GUID&, int)
};
struct EventInstrumentRecorder : EventInstrumentModelObserver
{
    NotificationLog* log;
    HT_OP(EventInstrument, onClearEvent, EventInstrumentModel*)
    HT_OP(EventInstrument, onSetEvent, EventInstrumentModel*, const ZEVO_GUID&)
    HT_OP(EventInstrument, onSetSnapshotIntensity, EventInstrumentModel*, float)
    HT_OP(EventInstrument, onSetParameterStubInitialValue, EventInstrumentModel*, const ZEVO_GUID&, float)
    ZEVO_RESULT onCreateParameterStub(EventInstrumentModel* i, const ZEVO_GUID& parameter, int) override
    {
        // The int stays unnamed and out of the line, so a test cannot see it; the line holds the
        // instrument and the parameter only.
        return log->record("EventInstrument.onCreateParameterStub(" + join(i, parameter) + ")");
    }
};
struct InstrumentRecorder : InstrumentModelObserver
{
    NotificationLog* log;
    HT_OP(Instrument, onSetVolume, InstrumentModel*, float)
    HT_OP(Instrument, onSetLoopCount, InstrumentModel*, int)
    HT_OP(Instrument, onSetTriggerDelay, InstrumentModel*, float, float)
    HT_OP(Instrument, onSetQuantization, InstrumentModel*, int, int)
    HT_OP(Instrument, onSetAutoPitchParameter, InstrumentModel*, const ZEVO_GUID&)
    HT_OP(Instrument, onSetMaximumPolyphony, InstrumentModel*, int)
    HT_OP(Instrument, onSetPolyphonyLimitBehavior, InstrumentModel*, int)
    HT_OP(Instrument, onSetInitialSeekTime, InstrumentModel*, float)
};
struct SpawningRecorder : SpawningInstrumentModelObserver
{
    NotificationLog* log;
    HT_OP(Spawning, onSetSpawnTimeRange, SpawningInstrumentModel*, float, float)
    HT_OP(Spawning, onSetSpawnCount, SpawningInstrumentModel*, int)
};
struct WaveformRecorder : WaveformInstrumentModelObserver
{
    NotificationLog* log;
    ZEVO_RESULT onSetResource(WaveformInstrumentModel* i, ZEVO_GUID resource) override
    {
        return log->record("Waveform.onSetResource(" + join(i, resource) + ")");
    }
};
// Marker and region arguments are printed by the id stored in them, so the destroying and the
// destroy operations both need an object that can still be read when they are called.
struct TimelineRecorder : TimelineModelObserver
{
    NotificationLog* log;
    typedef const TransitionRegion* Region;
    HT_OP(Timeline, onAddTimelockedInstrument, TimelineModel*, const ZEVO_GUID&, int, int)
    HT_OP(Timeline, onRemoveTimelockedInstrument, TimelineModel*, const ZEVO_GUID&)
    HT_OP(Timeline, onAddTriggeredInstrument, TimelineModel*, const ZEVO_GUID&, int, int)
    HT_OP(Timeline, onRemoveTriggeredInstrument, TimelineModel*, const ZEVO_GUID&)
    HT_OP(Timeline, onAddSustainPoint, TimelineModel*, int)
    HT_OP(Timeline, onRemoveSustainPoint, TimelineModel*, int)
    HT_OP(Timeline, onRepositionTriggeredInstrument, TimelineModel*, const ZEVO_GUID&, int, int, int, int)
    HT_OP(Timeline, onRepositionTimelockedInstrument, TimelineModel*, const ZEVO_GUID&, int, int, int, int)
    HT_OP(Timeline, onCreateNamedMarker, TimelineModel*, const NamedMarker*)
    HT_OP(Timeline, onDestroyingNamedMarker, TimelineModel*, const NamedMarker*)
    HT_OP(Timeline, onDestroyNamedMarker, TimelineModel*, const NamedMarker*)
    HT_OP(Timeline, onCreateTransitionRegion, TimelineModel*, Region)
    HT_OP(Timeline, onDestroyingTransitionRegion, TimelineModel*, Region)
    HT_OP(Timeline, onDestroyTransitionRegion, TimelineModel*, Region)
    HT_OP(Timeline, onCreateTempoMarker, TimelineModel*, const TempoMarker*)
    HT_OP(Timeline, onDestroyTempoMarker, TimelineModel*, const TempoMarker*)
    HT_OP(Timeline, onSetMarkerName, TimelineModel*, const NamedMarker*, const char*)
    HT_OP(Timeline, onSetMarkerPosition, TimelineModel*, const NamedMarker*, int)
    HT_OP(Timeline, onSetTransitionLength, TimelineModel*, Region, int)
    HT_OP(Timeline, onSetLeadInLength, TimelineModel*, Region, int)
    HT_OP(Timeline, onSetLeadOutLength, TimelineModel*, Region, int)
    HT_OP(Timeline, onCreateControllerOverride, TimelineModel*, Region, const ZEVO_GUID&, const ZEVO_GUID&)
    HT_OP(Timeline, onDestroyControllerOverride, TimelineModel*, Region, const ZEVO_GUID&)
    HT_OP(Timeline, onCreateLeadInCurve, TimelineModel*, Region, const ZEVO_GUID&, const ZEVO_GUID&)
    HT_OP(Timeline, onDestroyLeadInCurve, TimelineModel*, Region, const ZEVO_GUID&)
    HT_OP(Timeline, onCreateLeadOutCurve, TimelineModel*, Region, const ZEVO_GUID&, const ZEVO_GUID&)
    HT_OP(Timeline, onDestroyLeadOutCurve, TimelineModel*, Region, const ZEVO_GUID&)
    HT_OP(Timeline, onAssignCurveMapping, TimelineModel*, Region, const ZEVO_GUID&)
    HT_OP(Timeline, onSetTransitionDestination, TimelineModel*, Region, const NamedMarker*)
    HT_OP(Timeline, onClearTransitionDestination, TimelineModel*, Region)
    HT_OP(Timeline, onSetTransitionRange, TimelineModel*, Region, int, int)
    HT_OP(Timeline, onAddParameterCondition, TimelineModel*, Region, const ZEVO_GUID&, float, float)
    HT_OP(Timeline, onRemoveParameterCondition, TimelineModel*, Region, const ZEVO_GUID&, float, float)
    HT_OP(Timeline, onSetTransitionQuantization, TimelineModel*, Region, int, int)
    HT_OP(Timeline, onSetTransitionPriorityIndex, TimelineModel*, Region, int)
    HT_OP(Timeline, onSetTransitionChance, TimelineModel*, Region, float)
    HT_OP(Timeline, onSetAllowImmediateTransitions, TimelineModel*, Region, bool)
    HT_OP(Timeline, onAddTransitionTriggeredInstrument, TimelineModel*, Region, const ZEVO_GUID&, int, int)
    HT_OP(Timeline, onRemoveTransitionTriggeredInstrument, TimelineModel*, Region, const ZEVO_GUID&)
    HT_OP(Timeline, onRepositionTransitionTriggeredInstrument, TimelineModel*, Region, const ZEVO_GUID&, int, int)
    HT_OP(Timeline, onAddTransitionTimelockedInstrument, TimelineModel*, Region, const ZEVO_GUID&, int, int)
    HT_OP(Timeline, onRemoveTransitionTimelockedInstrument, TimelineModel*, Region, const ZEVO_GUID&)
    HT_OP(Timeline, onRepositionTransitionTimelockedInstrument, TimelineModel*, Region, const ZEVO_GUID&, int, int)
    HT_OP(Timeline, onSetTempoMarkerPosition, TimelineModel*, const TempoMarker*, int)
    HT_OP(Timeline, onSetTempo, TimelineModel*, const TempoMarker*, float)
    HT_OP(Timeline, onSetTimeSignature, TimelineModel*, const TempoMarker*, const TimeSignature*)
};
// onInsertPoint is also the start of onInsertPointAtSamplePosition, so a prefix without the
// bracket catches both. The second argument is a float in one and an int in the other, and a whole
// number looks the same in both.
struct CurveRecorder : CurveModelObserver
{
    NotificationLog* log;
    HT_OP(Curve, onInsertPoint, CurveModel*, float, float, float, int)
    HT_OP(Curve, onInsertPointAtSamplePosition, CurveModel*, int, float, float, int)
    HT_OP(Curve, onRemovePoint, CurveModel*, int)
    HT_OP(Curve, onClearPoints, CurveModel*)
};
struct MappingRecorder : MappingModelObserver
{
    NotificationLog* log;
    HT_OP(Mapping, onInsertPoint, MappingModel*, float, float)
    HT_OP(Mapping, onRemovePoint, MappingModel*, int)
};
struct ControllerRecorder : ControllerModelObserver
{
    NotificationLog* log;
    HT_OP(Controller, onSetCurve, ControllerModel*, const ZEVO_GUID&)
};
struct ControllerOwnerRecorder : ControllerOwnerObserver
{
    NotificationLog* log;
    HT_OP(ControllerOwner, onAddController, ControllerOwner*, const ZEVO_GUID&)
    HT_OP(ControllerOwner, onRemoveController, ControllerOwner*, const ZEVO_GUID&)
};
struct SnapshotRecorder : SnapshotModelObserver
{
    NotificationLog* log;
    ZEVO_RESULT onAddEntry(SnapshotModel* s, const SnapshotEntry* e) override
    {
        // Prints target and index as two arguments, Snapshot.onAddEntry(#25, #2, 0), while
        // onSetEntryValue goes through the SnapshotEntry overload of fmt and prints them as one,
        // #2:0.
        return log->record("Snapshot.onAddEntry(" + join(s, e->mTarget, (int)e->mTargetIndex) + ")");
    }
    ZEVO_RESULT onRemoveEntry(SnapshotModel* s, const SnapshotEntry* e) override
    {
        return log->record("Snapshot.onRemoveEntry(" + join(s, e->mTarget, (int)e->mTargetIndex) + ")");
    }
    HT_OP(Snapshot, onSetEntryValue, SnapshotModel*, const SnapshotEntry*, float)
    HT_OP(Snapshot, onSetPriority, SnapshotModel*, int)
    HT_OP(Snapshot, onSetIntensity, SnapshotModel*, float)
    HT_OP(Snapshot, onSetBlendingSnapshot, SnapshotModel*, bool)
    HT_OP(Snapshot, onSetResolution, SnapshotModel*, int)
};
struct ProgrammerRecorder : ProgrammerInstrumentModelObserver
{
    NotificationLog* log;
    HT_OP(Programmer, onClearInstrumentName, ProgrammerInstrumentModel*)
    HT_OP(Programmer, onSetInstrumentName, ProgrammerInstrumentModel*, const RuntimeString*)
};
struct PropertyRecorder : PropertyOwnerObserver
{
    NotificationLog* log;
    HT_OP(Property, onAddModulator, PropertyOwner*, int, const ZEVO_GUID&)
    HT_OP(Property, onRemoveModulator, PropertyOwner*, int, const ZEVO_GUID&)
    HT_OP(Property, onAddController, PropertyOwner*, int, const ZEVO_GUID&)
    HT_OP(Property, onRemoveController, PropertyOwner*, int, const ZEVO_GUID&)
    HT_OP(Property, onAssignMapping, PropertyOwner*, int, const ZEVO_GUID&)
    HT_OP(Property, onSetAutomationMethod, PropertyOwner*, int, int)
    HT_OP(Property, onSetType, PropertyOwner*, int, int)
    ZEVO_RESULT onAddGenericProperty(PropertyOwner* o, ModelProperty*) override
    {
        // Leaves the property out of the line: only the owner is printed, so two generic
        // properties of one owner give the same text.
        return log->record("Property.onAddGenericProperty(" + join(o) + ")");
    }
    ZEVO_RESULT onRemoveGenericProperty(PropertyOwner* o, ModelProperty*) override
    {
        return log->record("Property.onRemoveGenericProperty(" + join(o) + ")");
    }
    ZEVO_RESULT onAddProperty(PropertyOwner* o, ModelProperty* p) override
    {
        return log->record("Property.onAddProperty(" + join(o, (int)p->index()) + ")");
    }
};

#undef HT_OP

// Holds one recorder for each observer interface handled above. The observer lists are given the
// addresses of these fields, so the object must stay where it is until the log's destructor has
// unregistered them. A new recorder needs a field here, an add call in the constructor, and a
// place in both arrays of the destructor.
struct NotificationLog::Recorders
{
    StripRecorder strip;
    BusRecorder bus;
    RoutableRecorder routable;
    EffectRecorder effect;
    ParameterizedRecorder parameterized;
    SendRecorder send;
    SideChainRecorder sideChain;
    PluginRecorder plugin;
    EventRecorder event;
    LayoutRecorder layout;
    PropertyRecorder property;
    ParameterRecorder parameter;
    ModulatorRecorder modulator;
    PlaylistRecorder playlist;
    EventInstrumentRecorder eventInstrument;
    ProgrammerRecorder programmer;
    TimelineRecorder timeline;
    ControllerOwnerRecorder controllerOwner;
    SnapshotRecorder snapshot;
    InstrumentRecorder instrument;
    SpawningRecorder spawning;
    WaveformRecorder waveform;
    CurveRecorder curve;
    MappingRecorder mapping;
    ControllerRecorder controller;
};

// Hooks the recorders into the observer lists of `models`, so edits are recorded from here on. The
// destructor uses `models` again, so it has to outlive the log.
NotificationLog::NotificationLog(ManagerModels* models) : mModels(models), mRecorders(new Recorders())
{
    Recorders& r = *mRecorders;
    // `auto*` keeps the recorder's own type, so its log field can be set through it. That comes
    // before registration, because a registered recorder may be called and would then use the
    // pointer.
    auto add = [&](SharedList list, auto* recorder) {
        recorder->log = this;
        EXPECT_EQ(ObserverLists::registerObserver(models->list(list), recorder), ZEVO_OK);
    };
    add(SharedList_MixerStrip, &r.strip);
    add(SharedList_BusModel, &r.bus);
    add(SharedList_Routable, &r.routable);
    add(SharedList_EffectModel, &r.effect);
    add(SharedList_ParameterizedEffect, &r.parameterized);
    add(SharedList_SendEffectModel, &r.send);
    add(SharedList_SideChainEffectModel, &r.sideChain);
    add(SharedList_PluginEffectModel, &r.plugin);
    add(SharedList_EventModel, &r.event);
    add(SharedList_ParameterLayoutModel, &r.layout);
    add(SharedList_PropertyOwner, &r.property);
    add(SharedList_ParameterModel, &r.parameter);
    add(SharedList_ModulatorModel, &r.modulator);
    add(SharedList_PlaylistInstrumentModel, &r.playlist);
    add(SharedList_EventInstrumentModel, &r.eventInstrument);
    add(SharedList_ProgrammerInstrumentModel, &r.programmer);
    add(SharedList_TimelineModel, &r.timeline);
    add(SharedList_ControllerOwner, &r.controllerOwner);
    add(SharedList_SnapshotModel, &r.snapshot);
    add(SharedList_InstrumentModel, &r.instrument);
    add(SharedList_SpawningInstrumentModel, &r.spawning);
    add(SharedList_WaveformInstrumentModel, &r.waveform);
    add(SharedList_CurveModel, &r.curve);
    add(SharedList_MappingModel, &r.mapping);
    add(SharedList_ControllerModel, &r.controller);
}

NotificationLog::~NotificationLog()
{
    Recorders& r = *mRecorders;
    // Must name the recorders in the same order as `lists` names the lists, since the loop pairs
    // them by position: entry 0 is strip with SharedList_MixerStrip, entry 24 is controller with
    // SharedList_ControllerModel. A pair out of step would ask a list to drop an observer that was
    // registered elsewhere.
    ObserverBase* all[] = { &r.strip, &r.bus, &r.routable, &r.effect, &r.parameterized, &r.send,
                            &r.sideChain, &r.plugin, &r.event, &r.layout, &r.property, &r.parameter, &r.modulator,
                            &r.playlist, &r.eventInstrument, &r.programmer, &r.timeline, &r.controllerOwner, &r.snapshot,
                            &r.instrument, &r.spawning, &r.waveform, &r.curve, &r.mapping, &r.controller };
    const SharedList lists[] = { SharedList_MixerStrip, SharedList_BusModel, SharedList_Routable,
                                 SharedList_EffectModel, SharedList_ParameterizedEffect, SharedList_SendEffectModel,
                                 SharedList_SideChainEffectModel, SharedList_PluginEffectModel,
                                 SharedList_EventModel, SharedList_ParameterLayoutModel, SharedList_PropertyOwner,
                                 SharedList_ParameterModel, SharedList_ModulatorModel, SharedList_PlaylistInstrumentModel,
                                 SharedList_EventInstrumentModel, SharedList_ProgrammerInstrumentModel,
                                 SharedList_TimelineModel, SharedList_ControllerOwner, SharedList_SnapshotModel,
                                 SharedList_InstrumentModel, SharedList_SpawningInstrumentModel,
                                 SharedList_WaveformInstrumentModel, SharedList_CurveModel, SharedList_MappingModel,
                                 SharedList_ControllerModel };
    for (size_t i = 0; i < sizeof(lists) / sizeof(lists[0]); i++)
        ObserverLists::unregisterObserver(mModels->list(lists[i]), all[i]);
}

// Plans one failure: the next recorded line that starts with `prefix` gets `result` as its answer.
// A second call before that replaces the plan, and an empty prefix cancels it. With the prefix
// Bus.onSetMute, the line Bus.onSetMute(#2, true) fails, and the lines before and after it return
// ZEVO_OK.
void NotificationLog::failNext(const std::string& prefix, ZEVO_RESULT result)
{
    mFailPrefix = prefix;
    mFailResult = result;
}

ZEVO_RESULT NotificationLog::record(const std::string& line)
{
    // Kept before the failure is decided, so a failing call shows in `calls` too.
    calls.push_back(line);
    // A line shorter than the prefix cannot match. The check for an empty prefix is needed because
    // an empty one would match whatever is recorded.
    if (!mFailPrefix.empty() && line.compare(0, mFailPrefix.size(), mFailPrefix) == 0) {
        // Cleared first, so the failure happens once and later calls, such as those that undo the
        // edit, succeed.
        mFailPrefix.clear();
        return mFailResult;
    }
    return ZEVO_OK;
}

namespace {

// Keeps the list's own order, as in [#5 #7], and gives [] for an empty one, so a reordering shows
// up as a difference.
std::string ids(const DynamicArray<ZEVO_GUID>& list)
{
    std::string out = "[";
    for (int i = 0; i < list.count(); i++)
        out += (i ? " " : "") + idName(list[i]);
    return out + "]";
}

// Adds one line per visited model. `line` runs inside forEach, before this returns, so the lambdas
// passed in may hold references to the caller's locals.
template <typename T, typename F> void dumpRepository(Repository<T>& repository, F line, std::vector<std::string>* out)
{
    repository.forEach([&](T* m) { out->push_back(line(m)); });
}

// An entry reads #20@0+48000: instrument, start and length. A space leads each one, so an empty
// list adds nothing after the caller's label.
std::string entries(const DynamicArray<TimelineEntry>& list)
{
    std::string out;
    for (int i = 0; i < list.count(); i++)
        out += " " + idName(list[i].instrument) + "@" + fmt((int)list[i].start) + "+" + fmt((int)list[i].length);
    return out;
}

// Prints target>curve pairs. The list is a ring with `list` itself as its head, so the walk ends
// on coming back to it, and a head that points to itself gives []. The cast is unchecked: the
// nodes of this list have to carry TransitionCurve data.
std::string curveEntries(const LinkedListNode& list)
{
    std::string out = "[";
    for (LinkedListNode* n = list.getNext(); n != &list; n = n->getNext()) {
        const TransitionCurve* c = static_cast<TransitionCurve*>(n->getData());
        out += (out.size() > 1 ? " " : "") + idName(c->mTarget) + ">" + idName(c->mCurve);
    }
    return out + "]";
}

// Starts with a space because it is appended to the line of its timeline. Quantization reads
// multiplier, x, unit, so 2 and 4 give q 2x4, and a condition reads #13(0,1) for parameter,
// minimum and maximum.
std::string region(const TransitionRegion* r)
{
    std::string line = " region " + idName(r->mID) + " to " + idName(r->mDestination) + " range " + fmt((int)r->mStart) +
                       "-" + fmt((int)r->mEnd) + " priority " + fmt((int)r->mPriorityIndex) + " chance " +
                       fmt(r->mTransitionChance) + " q " + fmt((int)r->mQuantization.multiplier) + "x" +
                       fmt((int)r->mQuantization.unit) + " immediate " + fmt(r->mAllowImmediateTransitions != 0) +
                       " lengths " + fmt((int)r->mLength) + " " + fmt((int)r->mLeadInLength) + " " +
                       fmt((int)r->mLeadOutLength) + " mapping " + idName(r->mCurveMapping) + " conditions";
    for (int i = 0; i < r->mConditions.count(); i++)
        line += " " + idName(r->mConditions[i].parameter) + "(" + fmt(r->mConditions[i].minimum) + "," +
                fmt(r->mConditions[i].maximum) + ")";
    return line + " locked" + entries(r->mTimeLockedInstruments) + " triggered" + entries(r->mTriggeredInstruments) +
           " overrides" + curveEntries(r->mControllerOverrides) + " in" + curveEntries(r->mLeadInCurves) + " out" +
           curveEntries(r->mLeadOutCurves);
}

// The three helpers from here on return a part that follows an id, hence the leading space. VCAs
// use this one directly and buses through bus().
std::string strip(MixerStrip* s) { return " vcas" + ids(s->mVCAList) + " vol " + fmt(s->mVolume) + " pitch " + fmt(s->mPitch); }
std::string bus(BusModel* b)
{
    // Comparing with 0 gives a bool, so fmt prints true or false whatever type the field has.
    return strip(b) + " out " + idName(b->output()) + " pre" + ids(b->mPreFaderEffects) + " post" +
           ids(b->mPostFaderEffects) + " mute " + fmt(b->mMute != 0);
}
std::string effect(EffectModel* e)
{
    return " bus " + idName(e->parentBus()) + " global " + fmt(e->mIsGlobal != 0) + " sc" + ids(e->mSideChainInputs) +
           " bypass " + fmt(e->mBypass != 0);
}

} // namespace

// Prints one line per model of the repositories read below. expectRefused compares two of these
// texts, so it notices a change only in what is printed here; a field needs a place in its model's
// line to be covered. Some links are printed from both ends, such as a parameter's layouts and a
// layout's parameter, so a link changed on one side only can be seen.
std::string dumpGraph(ManagerModels* models)
{
    std::vector<std::string> lines;
    dumpRepository(models->mInputBusModelRepository, [](InputBusModel* b) { return "input " + idName(b->id()) + bus(b) + " event " + idName(b->mOwnerEvent); }, &lines);
    dumpRepository(models->mGroupBusModelRepository, [](GroupBusModel* b) { return "group " + idName(b->id()) + bus(b) + " in" + ids(b->mInputs); }, &lines);
    dumpRepository(models->mMasterBusModelRepository, [](MasterBusModel* b) { return "master " + idName(b->id()) + bus(b) + " in" + ids(b->mInputs) + " event " + idName(b->mOwnerEvent); }, &lines);
    dumpRepository(models->mReturnBusModelRepository, [](ReturnBusModel* b) { return "return " + idName(b->id()) + bus(b) + " sends" + ids(b->mSends); }, &lines);
    dumpRepository(models->mVCAModelRepository, [](VCAModel* v) { return "vca " + idName(v->id()) + strip(v) + " strips" + ids(v->mStrips); }, &lines);
    dumpRepository(models->mBuiltInEffectModelRepository, [](BuiltInEffectModel* e) { return "builtin " + idName(e->id()) + effect(e); }, &lines);
    dumpRepository(models->mSendEffectModelRepository, [](SendEffectModel* e) { return "send " + idName(e->id()) + effect(e) + " return " + idName(e->returnID()) + " level " + fmt(e->mLevel); }, &lines);
    dumpRepository(models->mSideChainEffectModelRepository, [](SideChainEffectModel* e) { return "sidechain " + idName(e->id()) + effect(e) + " targets" + ids(e->mTargetEffects) + " mods" + ids(e->mTargetModulators); }, &lines);
    // Both property lists are walked as rings around their head node, in list order. The labels
    // floats and strings are printed even when nothing follows them, so an event without
    // properties ends in the two bare labels.
    dumpRepository(models->mEventModelRepository, [](EventModel* e) {
        std::string line = "event " + idName(e->id()) + " in " + idName(e->inputBus()) + " master " + idName(e->masterTrack()) +
                           " timeline " + idName(e->timeline()) + " layouts" + ids(e->mParameterLayouts) + " players" + ids(e->mParentInstruments) + " floats";
        for (LinkedListNode* n = e->mUserPropertiesFloat.getNext(); n != &e->mUserPropertiesFloat; n = n->getNext()) {
            UserPropertyFloat* p = static_cast<UserPropertyFloat*>(n->getData());
            line += " " + std::string(p->name.c_str()) + "=" + fmt(p->value);
        }
        line += " strings";
        for (LinkedListNode* n = e->mUserPropertiesString.getNext(); n != &e->mUserPropertiesString; n = n->getNext()) {
            UserPropertyString* p = static_cast<UserPropertyString*>(n->getData());
            line += " " + std::string(p->name.c_str()) + "=" + p->value.c_str();
        }
        return line;
    }, &lines);
    dumpRepository(models->mParameterModelRepository, [](ParameterModel* p) {
        return "parameter " + idName(p->id()) + " layouts" + ids(p->mLayouts) + " range " + fmt(p->mMinimum) + " " +
               fmt(p->mMaximum) + " seek " + fmt(p->mSeekSpeed) + " " + fmt(p->mSeekSpeedDown) + " name " + p->mName.c_str();
    }, &lines);
    dumpRepository(models->mParameterLayoutModelRepository, [](ParameterLayoutModel* l) {
        std::string line = "layout " + idName(l->id()) + " parameter " + idName(l->mParameter) + " event " + idName(l->parent()) + " places";
        for (int i = 0; i < l->mInstruments.count(); i++)
            line += " " + idName(l->mInstruments[i].instrument) + "@" + fmt(l->mInstruments[i].start) + "+" + fmt(l->mInstruments[i].length);
        return line;
    }, &lines);
    // The common part of an instrument's line, used for the waveform, event, multi and spawning
    // kinds, which put their own label in front.
    auto instrument = [](InstrumentModel* i) {
        return idName(i->id()) + " parent " + idName(i->parentInstrument()) + " timeline " + idName(i->timeline()) +
               " layouts" + ids(i->mParameterLayouts) + " out " + idName(i->output()) + " poly " +
               fmt((int)i->mMaximumPolyphony) + " " + fmt((int)i->mPolyphonyLimitBehavior);
    };
    dumpRepository(models->mWaveformInstrumentModelRepository, [&](WaveformInstrumentModel* i) { return "waveform " + instrument(i); }, &lines);
    dumpRepository(models->mEventInstrumentModelRepository, [&](EventInstrumentModel* i) { return "eventinstrument " + instrument(i) + " event " + idName(i->mEvent); }, &lines);
    // Adds the entries to the common part as instrument*weight, so #20*1 is instrument 20 with
    // weight 1.
    auto playlist = [&](PlaylistInstrumentModel* p) {
        std::string line = instrument(p) + " entries";
        for (int i = 0; i < p->mEntries.count(); i++)
            line += " " + idName(p->mEntries[i].instrument) + "*" + fmt(p->mEntries[i].weight);
        return line;
    };
    dumpRepository(models->mMultiInstrumentModelRepository, [&](MultiInstrumentModel* p) { return "multi " + playlist(p); }, &lines);
    dumpRepository(models->mSpawningInstrumentModelRepository, [&](SpawningInstrumentModel* p) {
        return "spawning " + playlist(p) + " time " + fmt(p->mSpawnTimeMinimum) + " " + fmt(p->mSpawnTimeMaximum);
    }, &lines);
    dumpRepository(models->mModulatorModelRepository, [](ModulatorModel* mod) {
        std::string line = "modulator " + idName(mod->id()) + " owner " + idName(mod->owner()) + " index " + fmt((int)mod->propertyIndex());
        line += " unit " + fmt((int)mod->mUnitFlag);
        // The cast follows mode(), which has to agree with the object's class. The last branch
        // takes whatever mode is neither Envelope nor RandomizeOnStart as an ADSR modulator, so a
        // new mode needs a branch before it.
        if (mod->mode() == ModulationMode::Envelope) {
            EnvelopeModulatorModel* e = static_cast<EnvelopeModulatorModel*>(mod);
            line += " sc" + ids(e->mSideChainInputs) + " amount " + fmt(e->mAmount) + " threshold " + fmt(e->mThresholdMinimum) + " " + fmt(e->mThresholdMaximum);
        } else if (mod->mode() == ModulationMode::RandomizeOnStart) {
            line += " amount " + fmt(static_cast<RandomModulatorModel*>(mod)->mAmount);
        } else {
            ADSRModulatorModel* a = static_cast<ADSRModulatorModel*>(mod);
            line += " adsr " + fmt(a->mInitial) + " " + fmt(a->mPeak) + " " + fmt(a->mSustain) + " " + fmt(a->mAttackTime);
        }
        return line;
    }, &lines);
    // A named marker reads #30'intro'@48000 and a tempo marker #31@0=120,4/4, with position, tempo
    // and time signature. Transition regions come last, each through region(), which brings its
    // own label.
    dumpRepository(models->mTimelineModelRepository, [](TimelineModel* t) {
        std::string line = "timeline " + idName(t->id()) + " owner " + idName(t->mOwner) + " locked" +
                           entries(t->mTimeLockedInstruments) + " triggered" + entries(t->mTriggeredInstruments);
        line += " sustain";
        for (int i = 0; i < t->mSustainPoints.count(); i++)
            line += " " + fmt((int)t->mSustainPoints[i]);
        line += " controllers" + ids(t->mControllers) + " markers";
        for (int i = 0; i < t->mNamedMarkers.count(); i++)
            line += " " + idName(t->mNamedMarkers[i]->mID) + "'" + t->mNamedMarkers[i]->mName.c_str() + "'@" +
                    fmt((int)t->mNamedMarkers[i]->mPosition);
        line += " tempo";
        for (int i = 0; i < t->mTempoMarkers.count(); i++) {
            const TempoMarker& m = t->mTempoMarkers[i];
            line += " " + idName(m.mID) + "@" + fmt((int)m.mPosition) + "=" + fmt(m.mTempo) + "," +
                    fmt((int)m.mTimeSignature.upper) + "/" + fmt((int)m.mTimeSignature.lower);
        }
        for (LinkedListNode* n = t->mTransitionRegions.getNext(); n != &t->mTransitionRegions; n = n->getNext())
            line += region(static_cast<TransitionRegion*>(n->getData()));
        return line;
    }, &lines);
    // A point reads (48000,0.5,1): sample position, value and type.
    dumpRepository(models->mCurveModelRepository, [](CurveModel* c) {
        std::string line = "curve " + idName(c->id()) + " owner " + idName(c->owner()) + " points";
        for (int i = 0; i < c->mPoints.count(); i++)
            line += " (" + fmt((int)c->mPoints[i].mSamplePosition) + "," + fmt(c->mPoints[i].mValue) + "," +
                    fmt((int)c->mPoints[i].mType) + ")";
        return line;
    }, &lines);
    dumpRepository(models->mMappingModelRepository, [](MappingModel* m) {
        std::string line = "mapping " + idName(m->id()) + " points";
        for (int i = 0; i < m->mPoints.count(); i++)
            line += " (" + fmt(m->mPoints[i].x) + "," + fmt(m->mPoints[i].y) + ")";
        return line;
    }, &lines);
    dumpRepository(models->mControllerModelRepository, [](ControllerModel* c) {
        return "controller " + idName(c->id()) + " in " + idName(c->mInput) + " out " + idName(c->mOutput) + ":" +
               fmt((int)c->mPropertyIndex) + " curve " + idName(c->mCurve);
    }, &lines);
    dumpRepository(models->mSnapshotModelRepository, [](SnapshotModel* s) {
        std::string line = "snapshot " + idName(s->id()) + " priority " + fmt((int)s->mPriority) + " intensity " +
                           fmt(s->mIntensity) + " entries";
        for (LinkedListNode* n = s->mEntries.getNext(); n != &s->mEntries; n = n->getNext()) {
            SnapshotEntry* e = static_cast<SnapshotEntry*>(n->getData());
            line += " " + idName(e->mTarget) + ":" + fmt((int)e->mTargetIndex) + "=" + fmt(e->mValue);
        }
        return line;
    }, &lines);
    // Sorting makes the text independent of the order in which the repositories visit their
    // models. It is a text sort, so group #10 comes before group #2, and the order inside a line
    // is left alone.
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& l : lines)
        out += l + "\n";
    return out;
}

// Starts a manager on the silent non-real-time output with synchronous updates. `log` is made
// last, so it stays null when a step before it fails, and a test must not use it then.
ToolRuntime::ToolRuntime()
{
    if (Manager::create(true, &m) != ZEVO_OK)
        return;
    if (m->system()->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT) != ZEVO_OK ||
        m->init(64, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE, ZEVO_INIT_THREAD_UNSAFE, nullptr) != ZEVO_OK) {
        ADD_FAILURE() << "the tool runtime does not start";
        return;
    }
    log.reset(new NotificationLog(&m->models()));
}

ToolRuntime::~ToolRuntime()
{
    // The log's destructor reaches into the manager's models to unregister its recorders, so it
    // has to run before release.
    log.reset();
    if (m) {
        EXPECT_EQ(m->release(), ZEVO_OK);
    }
}

// Runs `edit` once and checks that it was refused without a trace: the given result, no
// notification, and the same graph as before. `assertion` is the text of the condition expected in
// the error log, and an empty one means that the edit has to be refused silently. The runtime must
// have started, since `log` is used unchecked.
void expectRefused(ToolRuntime* rt, const std::function<ZEVO_RESULT()>& edit, ZEVO_RESULT result,
                   const std::string& assertion)
{
    const std::string before = dumpGraph(rt->models());
    // Notifications from the setup before the edit would otherwise count against it.
    rt->log->clear();
    ZevoTest::LogCapture capture(ZEVO_DEBUG_ERROR);
    EXPECT_EQ(edit(), result);
    // An empty text turns the check round, so that no assertion at all may be logged. Otherwise a
    // text of x > 0 is looked for as: assertion: 'x > 0' failed.
    if (assertion.empty())
        EXPECT_FALSE(capture.contains("assertion: ")) << "a silent refusal logged an assertion";
    else
        EXPECT_TRUE(capture.contains("assertion: '" + assertion + "' failed")) << "expected assertion " << assertion;
    // calls.front() is evaluated only when the check fails, and then the list has at least one
    // line.
    EXPECT_TRUE(rt->log->calls.empty()) << "a refused edit notified " << rt->log->calls.front();
    // Catches an edit that returned the right failure but had already changed part of the graph.
    EXPECT_EQ(dumpGraph(rt->models()), before);
}

} // namespace HandleTest
