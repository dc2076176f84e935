/*
 * Applies commands that edit markers and transition regions on a timeline, along with further
 * settings for instruments, events, modulators and buses. For markers and regions a command
 * carries the timeline in field 0 and a key in field 1, and the apply first turns the pair into a
 * local handle. A failed lookup ends the apply before any change, and its error becomes the
 * command's result. These handles last for one apply only, so creation, edits and destruction are
 * tied together by the key. The constructor at the end fills a reposition command in wire order.
 */
#include "zevo_liveupdate_apply.h"
#include "zevo_liveupdate_commands.h"
#include "zevo_runtimestring.h"

namespace Zevo {

// The point is named by the value in field 1, the same field the add command uses, so no handle or
// index is needed.
ZEVO_RESULT TimelineSustainPointListRemoveCommand::apply()
{
    return field<0>().value.sustainPoints().remove(field<1>().value);
}

ZEVO_RESULT TimelineCreateNamedMarkerCommand::apply()
{
    // Receives the new marker and is dropped on return; later commands find the marker again
    // through findNamedMarker with their own field 1.
    NamedMarkerHandle marker;
    return field<0>().value.createNamedMarker(field<1>().value, &marker);
}

ZEVO_RESULT NamedMarkerDestroyCommand::apply()
{
    NamedMarkerHandle found;
    // The lookup comes first because a destroy needs a handle to act on. Destroying a marker that
    // the timeline does not know therefore ends with the lookup's error.
    ZEVO_CHECK_RESULT(field<0>().value.findNamedMarker(field<1>().value, &found));
    return found.destroy();
}

ZEVO_RESULT TimelineCreateTransitionRegionCommand::apply()
{
    // As with markers, the handle is only a place for the result of the creation; the region is
    // found again by key when it is edited.
    TransitionRegionHandle region;
    return field<0>().value.createTransitionRegion(field<1>().value, &region);
}

ZEVO_RESULT TransitionRegionDestroyCommand::apply()
{
    TransitionRegionHandle found;
    ZEVO_CHECK_RESULT(field<0>().value.findTransitionRegion(field<1>().value, &found));
    return found.destroy();
}

// Fields 0 and 1 locate the marker and field 2 is the new name, read as text. The key in field 1
// is separate from the name, so commands sent after a rename still use the same key.
ZEVO_RESULT NamedMarkerSetNameCommand::apply()
{
    NamedMarkerHandle found;
    ZEVO_CHECK_RESULT(field<0>().value.findNamedMarker(field<1>().value, &found));
    return found.setName(field<2>().text());
}

ZEVO_RESULT NamedMarkerSetPositionCommand::apply()
{
    NamedMarkerHandle found;
    ZEVO_CHECK_RESULT(field<0>().value.findNamedMarker(field<1>().value, &found));
    return found.setPosition(field<2>().value);
}

// Both the region and its destination are looked up on the timeline in field 0, so the destination
// has to be a named marker of that same timeline. The setter runs only after both are found; an
// unknown marker leaves the region with its old destination.
ZEVO_RESULT TransitionRegionSetDestinationCommand::apply()
{
    TransitionRegionHandle region;
    ZEVO_CHECK_RESULT(field<0>().value.findTransitionRegion(field<1>().value, &region));
    NamedMarkerHandle destination;
    ZEVO_CHECK_RESULT(field<0>().value.findNamedMarker(field<2>().value, &destination));
    return region.setDestination(destination);
}

// Looks up only the region, so clearing does not depend on the old destination marker still being
// on the timeline.
ZEVO_RESULT TransitionRegionClearDestinationCommand::apply()
{
    TransitionRegionHandle found;
    ZEVO_CHECK_RESULT(field<0>().value.findTransitionRegion(field<1>().value, &found));
    return found.clearDestination();
}

ZEVO_RESULT TransitionRegionSetRangeCommand::apply()
{
    TransitionRegionHandle found;
    ZEVO_CHECK_RESULT(field<0>().value.findTransitionRegion(field<1>().value, &found));
    return found.setRange(field<2>().value, field<3>().value);
}

// Adds a condition made of field 2 for the parameter and fields 3 and 4 for its two values. The
// same three are what the full remove command passes, so a sender needs to remember them to take
// out one certain condition.
ZEVO_RESULT TransitionRegionAddParameterConditionCommand::apply()
{
    TransitionRegionHandle found;
    ZEVO_CHECK_RESULT(field<0>().value.findTransitionRegion(field<1>().value, &found));
    return found.addParameterCondition(field<2>().value, field<3>().value, field<4>().value);
}

ZEVO_RESULT TransitionRegionSetQuantizationCommand::apply()
{
    TransitionRegionHandle found;
    ZEVO_CHECK_RESULT(field<0>().value.findTransitionRegion(field<1>().value, &found));
    return found.setQuantization(field<2>().value, field<3>().value);
}

ZEVO_RESULT TransitionRegionSetPriorityIndexCommand::apply()
{
    TransitionRegionHandle found;
    ZEVO_CHECK_RESULT(field<0>().value.findTransitionRegion(field<1>().value, &found));
    return found.setPriorityIndex(field<2>().value);
}

// The command is named after the transition timeline, but the length is set on the region's own
// handle. The commands for curves and controller overrides go through transitionTimeline()
// instead.
ZEVO_RESULT TransitionTimelineSetLengthCommand::apply()
{
    TransitionRegionHandle found;
    ZEVO_CHECK_RESULT(field<0>().value.findTransitionRegion(field<1>().value, &found));
    return found.setLength(field<2>().value);
}

// Finds the region, then works on the transition timeline that belongs to it. The last argument is
// always false here; the command has no field for it, so a sender cannot choose it.
ZEVO_RESULT TransitionTimelineCreateControllerOverrideCommand::apply()
{
    TransitionRegionHandle region;
    ZEVO_CHECK_RESULT(field<0>().value.findTransitionRegion(field<1>().value, &region));
    return region.transitionTimeline().createControllerOverride(field<2>().value, field<3>().value, false);
}

// Needs the controller in field 2 but not the curve that the create command passed in field 3, and
// gives the same fixed false as last argument.
ZEVO_RESULT TransitionTimelineDestroyControllerOverrideCommand::apply()
{
    TransitionRegionHandle region;
    ZEVO_CHECK_RESULT(field<0>().value.findTransitionRegion(field<1>().value, &region));
    return region.transitionTimeline().destroyControllerOverride(field<2>().value, false);
}

ZEVO_RESULT InstrumentSetAutoPitchParameterCommand::apply()
{
    return field<0>().value.setAutoPitchParameter(field<1>().value);
}

ZEVO_RESULT InstrumentSetAutoPitchReferenceCommand::apply()
{
    return field<0>().value.setAutoPitchReference(field<1>().value);
}

// A position in the command's name is a time on the instrument: setInitialSeekTime is called. The
// percent form is a command of its own further down.
ZEVO_RESULT InstrumentSetInitialSeekPositionCommand::apply()
{
    return field<0>().value.setInitialSeekTime(field<1>().value);
}

// Tempo markers follow the same pattern as named markers but have their own create and find calls,
// so a key from one kind is not looked up among the other.
ZEVO_RESULT TimelineCreateTempoMarkerCommand::apply()
{
    TempoMarkerHandle marker;
    return field<0>().value.createTempoMarker(field<1>().value, &marker);
}

ZEVO_RESULT TempoMarkerDestroyCommand::apply()
{
    TempoMarkerHandle found;
    ZEVO_CHECK_RESULT(field<0>().value.findTempoMarker(field<1>().value, &found));
    return found.destroy();
}

ZEVO_RESULT TempoMarkerSetPositionCommand::apply()
{
    TempoMarkerHandle found;
    ZEVO_CHECK_RESULT(field<0>().value.findTempoMarker(field<1>().value, &found));
    return found.setPosition(field<2>().value);
}

ZEVO_RESULT TempoMarkerSetTempoCommand::apply()
{
    TempoMarkerHandle found;
    ZEVO_CHECK_RESULT(field<0>().value.findTempoMarker(field<1>().value, &found));
    return found.setTempo(field<2>().value);
}

// Field 2 has two members, numerator and denominator, in place of a single value. Both go over in
// one call, so 7 over 8 is set as setTimeSignature(7, 8) and never half changed by this apply.
ZEVO_RESULT TempoMarkerSetTimeSignatureCommand::apply()
{
    TempoMarkerHandle marker;
    ZEVO_CHECK_RESULT(field<0>().value.findTempoMarker(field<1>().value, &marker));
    return marker.setTimeSignature(field<2>().numerator, field<2>().denominator);
}

ZEVO_RESULT ModulatorSetEnvelopeModulationAmountCommand::apply()
{
    return field<0>().value.setEnvelopeModulationAmount(field<1>().value);
}

ZEVO_RESULT ModulatorSetEnvelopeMaximumAttenuationCommand::apply()
{
    return field<0>().value.setEnvelopeMaximumAttenuation(field<1>().value);
}

ZEVO_RESULT ModulatorSetEnvelopeThresholdRangeCommand::apply()
{
    return field<0>().value.setEnvelopeThresholdRange(field<1>().value, field<2>().value);
}

ZEVO_RESULT TransitionRegionSetTransitionChanceCommand::apply()
{
    TransitionRegionHandle found;
    ZEVO_CHECK_RESULT(field<0>().value.findTransitionRegion(field<1>().value, &found));
    return found.setTransitionChance(field<2>().value);
}

// Instruments on a transition are added through the region's handle, with field 2 for the
// instrument and fields 3 and 4 following it in order. The region must exist already, as nothing
// here creates it.
ZEVO_RESULT TransitionTimelineAddTriggeredInstrumentCommand::apply()
{
    TransitionRegionHandle found;
    ZEVO_CHECK_RESULT(field<0>().value.findTransitionRegion(field<1>().value, &found));
    return found.addTriggeredInstrument(field<2>().value, field<3>().value, field<4>().value);
}

ZEVO_RESULT TransitionTimelineRemoveTriggeredInstrumentCommand::apply()
{
    TransitionRegionHandle found;
    ZEVO_CHECK_RESULT(field<0>().value.findTransitionRegion(field<1>().value, &found));
    return found.removeTriggeredInstrument(field<2>().value);
}

// The instrument in field 2 tells which entry moves; fields 3 and 4 are passed as the new values
// and no old place is sent.
ZEVO_RESULT TransitionTimelineRepositionTriggeredInstrumentCommand::apply()
{
    TransitionRegionHandle found;
    ZEVO_CHECK_RESULT(field<0>().value.findTransitionRegion(field<1>().value, &found));
    return found.repositionTriggeredInstrument(field<2>().value, field<3>().value, field<4>().value);
}

// Same field layout as the triggered form, but a different call on the region. An instrument added
// this way has to be moved and removed by the time-locked commands.
ZEVO_RESULT TransitionTimelineAddTimelockedInstrumentCommand::apply()
{
    TransitionRegionHandle found;
    ZEVO_CHECK_RESULT(field<0>().value.findTransitionRegion(field<1>().value, &found));
    return found.addTimelockedInstrument(field<2>().value, field<3>().value, field<4>().value);
}

ZEVO_RESULT TransitionTimelineRemoveTimelockedInstrumentCommand::apply()
{
    TransitionRegionHandle found;
    ZEVO_CHECK_RESULT(field<0>().value.findTransitionRegion(field<1>().value, &found));
    return found.removeTimelockedInstrument(field<2>().value);
}

ZEVO_RESULT TransitionTimelineRepositionTimelockedInstrumentCommand::apply()
{
    TransitionRegionHandle found;
    ZEVO_CHECK_RESULT(field<0>().value.findTransitionRegion(field<1>().value, &found));
    return found.repositionTimelockedInstrument(field<2>().value, field<3>().value, field<4>().value);
}

ZEVO_RESULT InstrumentSetMaximumPolyphonyCommand::apply()
{
    return field<0>().value.setMaximumPolyphony(field<1>().value);
}

ZEVO_RESULT EventSetDopplerScaleCommand::apply()
{
    return field<0>().value.setDopplerScale(field<1>().value);
}

ZEVO_RESULT SnapshotSetIntensityCommand::apply()
{
    return field<0>().value.setIntensity(field<1>().value);
}

// The snapshot being changed is field 0 and the one it blends with is field 1; exchanging them
// would change the wrong snapshot.
ZEVO_RESULT SnapshotSetBlendingSnapshotCommand::apply()
{
    return field<0>().value.setBlendingSnapshot(field<1>().value);
}

// Mode in the command's name is resolution on the snapshot, so a search for setMode will not lead
// here.
ZEVO_RESULT SnapshotSetModeCommand::apply()
{
    return field<0>().value.setResolution(field<1>().value);
}

ZEVO_RESULT InstrumentSetPolyphonyLimitBehaviorCommand::apply()
{
    return field<0>().value.setPolyphonyLimitBehavior(field<1>().value);
}

ZEVO_RESULT EventSetSchedulingModeCommand::apply()
{
    return field<0>().value.setSchedulingMode(field<1>().value);
}

ZEVO_RESULT PluginEffectSetNameCommand::apply()
{
    return field<0>().value.setName(field<1>().text());
}

// The hash records come first and the partner second. Pointer and count are taken from the same
// field so that the partner reads exactly the records the command carried; without a partner the
// answer is 30.
ZEVO_RESULT ManagerCompareConnectTimeHashCommand::apply()
{
    return syncManager(field<1>().value)
        ->compareConnectTimeHash(field<0>().value.data(), field<0>().value.count());
}

// Passes one record by address, where the connect-time form passes an array with its count.
ZEVO_RESULT ManagerCompareLoadTimeHashCommand::apply()
{
    return syncManager(field<1>().value)->compareLoadTimeHash(&field<0>().value);
}

ZEVO_RESULT PropertySetTypeCommand::apply()
{
    return field<0>().value.setType(field<1>().value);
}

ZEVO_RESULT TransitionRegionSetAllowImmediateTransitionsCommand::apply()
{
    TransitionRegionHandle region;
    // The flag is applied to the region only once it has been found; a missing region is reported,
    // not created.
    ZEVO_CHECK_RESULT(field<0>().value.findTransitionRegion(field<1>().value, &region));
    return region.setAllowImmediateTransitions(field<2>().value);
}

ZEVO_RESULT SpawningInstrumentSetSpawnPolyphonyLimitBehaviorCommand::apply()
{
    return field<0>().value.setSpawnPolyphonyLimitBehavior(field<1>().value);
}

// Two values describe the layout and are passed together. The cast turns field 2 into the unsigned
// type used for the call's second argument.
ZEVO_RESULT RoutableSetOutputChannelLayoutCommand::apply()
{
    return field<0>().value.setOutputChannelLayout(field<1>().value, (unsigned int)field<2>().value);
}

// Returns ZEVO_OK after the setter has run, without reporting anything about it; the effect's
// version below does the same.
ZEVO_RESULT BusSetInputChannelLayoutCommand::apply()
{
    field<0>().value.setInputChannelLayout(field<1>().value);
    return ZEVO_OK;
}

ZEVO_RESULT EffectSetInputChannelLayoutCommand::apply()
{
    field<0>().value.setInputChannelLayout(field<1>().value);
    return ZEVO_OK;
}

// Lead-in and lead-out lengths are set on the region's handle, while the curves for the same parts
// are made on its transition timeline. Both start from the same region lookup.
ZEVO_RESULT TransitionTimelineSetLeadInLengthCommand::apply()
{
    TransitionRegionHandle found;
    ZEVO_CHECK_RESULT(field<0>().value.findTransitionRegion(field<1>().value, &found));
    return found.setLeadInLength(field<2>().value);
}

ZEVO_RESULT TransitionTimelineSetLeadOutLengthCommand::apply()
{
    TransitionRegionHandle found;
    ZEVO_CHECK_RESULT(field<0>().value.findTransitionRegion(field<1>().value, &found));
    return found.setLeadOutLength(field<2>().value);
}

// Field 2 names the controller and field 3 the curve passed along with it, in the same places as
// in the controller override command. The final false is fixed.
ZEVO_RESULT TransitionTimelineCreateLeadInCurveCommand::apply()
{
    TransitionRegionHandle region;
    ZEVO_CHECK_RESULT(field<0>().value.findTransitionRegion(field<1>().value, &region));
    return region.transitionTimeline().createLeadInCurve(field<2>().value, field<3>().value, false);
}

// The curve is identified by field 2 alone, so the curve model given at creation does not have to
// be sent again.
ZEVO_RESULT TransitionTimelineDestroyLeadInCurveCommand::apply()
{
    TransitionRegionHandle region;
    ZEVO_CHECK_RESULT(field<0>().value.findTransitionRegion(field<1>().value, &region));
    return region.transitionTimeline().destroyLeadInCurve(field<2>().value, false);
}

ZEVO_RESULT TransitionTimelineCreateLeadOutCurveCommand::apply()
{
    TransitionRegionHandle region;
    ZEVO_CHECK_RESULT(field<0>().value.findTransitionRegion(field<1>().value, &region));
    return region.transitionTimeline().createLeadOutCurve(field<2>().value, field<3>().value, false);
}

// Must use the lead-out call even when the same field 2 was also given a lead-in curve, since the
// two are created and destroyed by separate calls.
ZEVO_RESULT TransitionTimelineDestroyLeadOutCurveCommand::apply()
{
    TransitionRegionHandle region;
    ZEVO_CHECK_RESULT(field<0>().value.findTransitionRegion(field<1>().value, &region));
    return region.transitionTimeline().destroyLeadOutCurve(field<2>().value, false);
}

ZEVO_RESULT TransitionTimelineAssignCurveMappingCommand::apply()
{
    TransitionRegionHandle region;
    ZEVO_CHECK_RESULT(field<0>().value.findTransitionRegion(field<1>().value, &region));
    // The call takes a pointer to an id, so the id is first put into a named local whose address
    // stays good until the call returns. Only the id is used, not the mapping's model.
    const ZEVO_GUID mapping = field<2>().value.id();
    return region.transitionTimeline().assignCurveMapping(&mapping);
}

// The bus setters for polyphony, here and in the next command, report nothing to the sender; the
// instrument's version above passes its setter's result back.
ZEVO_RESULT BusSetMaximumPolyphonyCommand::apply()
{
    field<0>().value.setMaximumPolyphony(field<1>().value);
    return ZEVO_OK;
}

ZEVO_RESULT BusSetPolyphonyLimitBehaviorCommand::apply()
{
    field<0>().value.setPolyphonyLimitBehavior(field<1>().value);
    return ZEVO_OK;
}

// Names the condition by parameter only. Zeros fill the two value arguments, which the full form
// further down takes from its fields 3 and 4.
ZEVO_RESULT TransitionRegionRemoveParameterConditionByParameterCommand::apply()
{
    TransitionRegionHandle found;
    ZEVO_CHECK_RESULT(field<0>().value.findTransitionRegion(field<1>().value, &found));
    return found.removeParameterCondition(field<2>().value, 0, 0);
}

// Unlike the form that removes by instrument, this one sends the start and length in fields 2 and
// 3, so an instrument placed more than once can be told apart by its place.
ZEVO_RESULT ParameterLayoutInstrumentListRemoveCommand::apply()
{
    return field<0>().value.instruments().remove(field<1>().value, field<2>().value, field<3>().value);
}

// Fields 2 and 3 hold the new place and fields 4 and 5 the old one, while the list takes the old
// place first. A move from start 1, length 2 to start 5, length 3 arrives as 5, 3, 1, 2 and is
// passed on as 1, 2, 5, 3.
ZEVO_RESULT ParameterLayoutInstrumentListRepositionCommand::apply()
{
    return field<0>().value.instruments().reposition(
        field<1>().value, field<4>().value, field<5>().value, field<2>().value, field<3>().value);
}

ZEVO_RESULT TransitionRegionRemoveParameterConditionCommand::apply()
{
    TransitionRegionHandle found;
    ZEVO_CHECK_RESULT(field<0>().value.findTransitionRegion(field<1>().value, &found));
    return found.removeParameterCondition(field<2>().value, field<3>().value, field<4>().value);
}

ZEVO_RESULT InstrumentSetLeftTrimOffsetCommand::apply()
{
    return field<0>().value.setLeftTrimOffset(field<1>().value);
}

// Gives the starting point as a percentage, where the position command gives it as a time; each
// calls its own setter.
ZEVO_RESULT InstrumentSetInitialSeekPercentCommand::apply()
{
    return field<0>().value.setInitialSeekPercent(field<1>().value);
}

ZEVO_RESULT EventSetTriggerCooldownCommand::apply()
{
    return field<0>().value.setTriggerCooldown(field<1>().value);
}

ZEVO_RESULT InstrumentSetAutoPitchAtMinimumCommand::apply()
{
    return field<0>().value.setAutoPitchAtMinimum(field<1>().value);
}

// Only turns the asymmetric setting on or off. The downward speed is sent by a separate command,
// so a sender that wants both must send both.
ZEVO_RESULT ParameterSetSeekSpeedAsymmetricCommand::apply()
{
    return field<0>().value.setSeekSpeedAsymmetric(field<1>().value);
}

ZEVO_RESULT ParameterSetSeekSpeedDownCommand::apply()
{
    return field<0>().value.setSeekSpeedDown(field<1>().value);
}

ZEVO_RESULT ModulatorSetEnvelopeAttackTimeCommand::apply()
{
    return field<0>().value.setEnvelopeAttackTime(field<1>().value);
}

ZEVO_RESULT ModulatorSetEnvelopeReleaseTimeCommand::apply()
{
    return field<0>().value.setEnvelopeReleaseTime(field<1>().value);
}

ZEVO_RESULT SideChainEffectConnectToModulatorCommand::apply()
{
    return field<0>().value.connectToModulator(field<1>().value);
}

// The modulator is named again in field 1, so one connection can be ended without naming any
// other.
ZEVO_RESULT SideChainEffectDisconnectFromModulatorCommand::apply()
{
    return field<0>().value.disconnectFromModulator(field<1>().value);
}

// The value constructor takes the old place first, as the list operation does; the wire carries the new one
// first.
ParameterLayoutInstrumentListRepositionCommand::ParameterLayoutInstrumentListRepositionCommand(
    const ParameterLayoutHandle& layout, const MixinHandle<InstrumentModel>& instrument, float oldStart,
    float oldLength, float newStart, float newLength)
{
    field<0>().set(layout);
    field<1>().set(instrument);
    // The new start goes into field 2 although it is the fifth argument. Called with old place 1,
    // 2 and new place 5, 3, the constructor stores 5, 3, 1, 2, and apply puts the old place in
    // front again. Changing the order here alone would make the move run backwards.
    field<2>().set(newStart);
    field<3>().set(newLength);
    field<4>().set(oldStart);
    field<5>().set(oldLength);
}

} // namespace Zevo
