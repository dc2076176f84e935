/*
 * Applies commands for instruments, modulators, playlists, properties, snapshots and events, each
 * a short step from typed fields to a call on the handle they hold. Text has its own kind of field
 * and is read with text() instead of value. Some commands name a smaller object, such as a
 * snapshot entry or a parameter stub, only through its owner and a key; the apply finds it anew
 * each time, so no handle survives from one command to the next. Callee results pass back
 * unchanged, while an early return ends the work before the setter is reached.
 */
#include "zevo_liveupdate_apply.h"
#include "zevo_liveupdate_commands.h"
#include "zevo_runtimestring.h"

namespace Zevo {

ZEVO_RESULT TimelineTriggeredInstrumentListRemoveCommand::apply()
{
    return field<0>().value.triggeredInstruments().remove(field<1>().value);
}

// Only new values are passed; the instrument in field 1 is what identifies the entry, as in the
// remove command above.
ZEVO_RESULT TimelineTriggeredInstrumentListRepositionCommand::apply()
{
    return field<0>().value.triggeredInstruments().reposition(
        field<1>().value, field<2>().value, field<3>().value);
}

ZEVO_RESULT ProgrammerInstrumentSetInstrumentNameCommand::apply()
{
    // The setter is given a RuntimeString, so the text must first be put into one. That step can
    // fail, and its error is returned before the instrument is touched, which leaves the old name
    // in place.
    RuntimeString name;
    ZEVO_CHECK_RESULT(name.assign(field<1>().text()));
    return field<0>().value.setInstrumentName(name);
}

ZEVO_RESULT ProgrammerInstrumentClearInstrumentNameCommand::apply()
{
    return field<0>().value.clearInstrumentName();
}

ZEVO_RESULT EventInstrumentSetEventCommand::apply()
{
    return field<0>().value.setEvent(field<1>().value);
}

ZEVO_RESULT EventInstrumentClearEventCommand::apply()
{
    return field<0>().value.clearEvent();
}

// Field 2 goes to the factory after the id, as the one further argument a modulator needs.
ZEVO_RESULT CreateModulatorCommand::apply()
{
    return createThroughFactory(field<0>().value, field<1>().value, field<2>().value);
}

ZEVO_RESULT ModulatorSetPercentageCommand::apply()
{
    return field<0>().value.setPercentage(field<1>().value);
}

ZEVO_RESULT ModulatorSetMaximumAttenuationCommand::apply()
{
    return field<0>().value.setMaximumAttenuation(field<1>().value);
}

// Field 2 is a flag that tells how to read the number in field 1. With 50 in field 1, a true flag
// calls setInitialPercentage(50) and a false one calls setInitialLevel(50), so the two fields must
// be sent as a matching pair.
ZEVO_RESULT ModulatorSetInitialValueCommand::apply()
{
    return field<2>().value ? field<0>().value.setInitialPercentage(field<1>().value)
                            : field<0>().value.setInitialLevel(field<1>().value);
}

// Uses the same flag rule as the initial value: true for a percentage, false for a level. The flag
// belongs to this command alone, so peak and initial value may use different units.
ZEVO_RESULT ModulatorSetPeakValueCommand::apply()
{
    return field<2>().value ? field<0>().value.setPeakPercentage(field<1>().value)
                            : field<0>().value.setPeakLevel(field<1>().value);
}

// Third of the setters with a unit flag; a change to how the flag is read has to be made in all
// three to keep them alike.
ZEVO_RESULT ModulatorSetSustainValueCommand::apply()
{
    return field<2>().value ? field<0>().value.setSustainPercentage(field<1>().value)
                            : field<0>().value.setSustainLevel(field<1>().value);
}

ZEVO_RESULT ModulatorSetAttackTimeCommand::apply()
{
    return field<0>().value.setAttackTime(field<1>().value);
}

ZEVO_RESULT ModulatorSetHoldTimeCommand::apply()
{
    return field<0>().value.setHoldTime(field<1>().value);
}

ZEVO_RESULT ModulatorSetDecayTimeCommand::apply()
{
    return field<0>().value.setDecayTime(field<1>().value);
}

ZEVO_RESULT ModulatorSetReleaseTimeCommand::apply()
{
    return field<0>().value.setReleaseTime(field<1>().value);
}

ZEVO_RESULT ModulatorSetAttackShapeCommand::apply()
{
    return field<0>().value.setAttackShape(field<1>().value);
}

ZEVO_RESULT ModulatorSetDecayShapeCommand::apply()
{
    return field<0>().value.setDecayShape(field<1>().value);
}

ZEVO_RESULT ModulatorSetReleaseShapeCommand::apply()
{
    return field<0>().value.setReleaseShape(field<1>().value);
}

ZEVO_RESULT InstrumentSetVolumeCommand::apply()
{
    return field<0>().value.setVolume(field<1>().value);
}

ZEVO_RESULT InstrumentSetPitchCommand::apply()
{
    return field<0>().value.setPitch(field<1>().value);
}

ZEVO_RESULT ParameterSetFixedCommand::apply()
{
    return field<0>().value.setFixed(field<1>().value);
}

ZEVO_RESULT ParameterSetDefaultValueCommand::apply()
{
    return field<0>().value.setDefaultValue(field<1>().value);
}

// The playlist handle is itself field 0, so no list accessor is needed. Field 1 names the entry,
// and the remove and weight commands name it by the same field.
ZEVO_RESULT PlaylistAddCommand::apply()
{
    return field<0>().value.add(field<1>().value, field<2>().value);
}

ZEVO_RESULT PlaylistRemoveCommand::apply()
{
    return field<0>().value.remove(field<1>().value);
}

ZEVO_RESULT PlaylistClearCommand::apply()
{
    return field<0>().value.clear();
}

ZEVO_RESULT PlaylistSetPlayModeCommand::apply()
{
    return field<0>().value.setPlayMode(field<1>().value);
}

ZEVO_RESULT PlaylistSetSelectionModeCommand::apply()
{
    return field<0>().value.setSelectionMode(field<1>().value);
}

// Modulators and controllers hang on a property in two separate lists. Each command fetches its
// list from the property handle, so the property must be named again in every command.
ZEVO_RESULT PropertyModulatorListAddCommand::apply()
{
    return field<0>().value.modulators().add(field<1>().value);
}

ZEVO_RESULT PropertyModulatorListRemoveCommand::apply()
{
    return field<0>().value.modulators().remove(field<1>().value);
}

ZEVO_RESULT PropertyControllerListAddCommand::apply()
{
    return field<0>().value.controllers().add(field<1>().value);
}

ZEVO_RESULT PropertyControllerListRemoveCommand::apply()
{
    return field<0>().value.controllers().remove(field<1>().value);
}

ZEVO_RESULT PropertySetAutomationMethodCommand::apply()
{
    return field<0>().value.setAutomationMethod(field<1>().value);
}

ZEVO_RESULT CreateLooseWaveformResourceCommand::apply()
{
    return createThroughFactory(field<0>().value, field<1>().value);
}

ZEVO_RESULT CreateMultiInstrumentCommand::apply()
{
    return createThroughFactory(field<0>().value, field<1>().value);
}

ZEVO_RESULT CreateSpawningInstrumentCommand::apply()
{
    return createThroughFactory(field<0>().value, field<1>().value);
}

// An effect instrument needs one argument more than the other instruments created here, and field
// 2 supplies it.
ZEVO_RESULT CreateEffectInstrumentCommand::apply()
{
    return createThroughFactory(field<0>().value, field<1>().value, field<2>().value);
}

ZEVO_RESULT CreateWaveformInstrumentCommand::apply()
{
    return createThroughFactory(field<0>().value, field<1>().value);
}

// The field's handle is rebuilt as a handle to LooseWaveformResourceModel from the same id and
// lookup, because that is the type passed to setResource. Both parts are needed: the id names the
// resource and the lookup is where it is searched for.
ZEVO_RESULT WaveformInstrumentSetResourceCommand::apply()
{
    const ModelHandle<LooseWaveformResourceModel> resource(field<1>().value.id(), field<1>().value.lookup());
    return field<0>().value.setResource(resource);
}

// Assigns a weight to an entry named by field 1, without removing the entry and adding it again.
ZEVO_RESULT PlaylistChangeWeightCommand::apply()
{
    return field<0>().value.assignWeight(field<1>().value, field<2>().value);
}

ZEVO_RESULT EventSetMaximumPolyphonyCommand::apply()
{
    return field<0>().value.setMaximumPolyphony(field<1>().value);
}

ZEVO_RESULT EventSetPriorityCommand::apply()
{
    return field<0>().value.setPriority(field<1>().value);
}

ZEVO_RESULT EventSetPolyphonyLimitBehaviorCommand::apply()
{
    return field<0>().value.setPolyphonyLimitBehavior(field<1>().value);
}

// Field 1 is the key as text and field 2 the number. Removal uses the key alone, so both commands
// must spell it the same way.
ZEVO_RESULT EventUserPropertyFloatListSetCommand::apply()
{
    return field<0>().value.userPropertyFloatList().set(field<1>().text(), field<2>().value);
}

ZEVO_RESULT EventUserPropertyFloatListRemoveCommand::apply()
{
    return field<0>().value.userPropertyFloatList().remove(field<1>().text());
}

// Key and value are both text here, and float and string properties live in separate lists.
// Removing a key from one list therefore makes no call on the other.
ZEVO_RESULT EventUserPropertyStringListSetCommand::apply()
{
    return field<0>().value.userPropertyStringList().set(field<1>().text(), field<2>().text());
}

ZEVO_RESULT EventUserPropertyStringListRemoveCommand::apply()
{
    return field<0>().value.userPropertyStringList().remove(field<1>().text());
}

ZEVO_RESULT ParameterSetNameCommand::apply()
{
    return field<0>().value.setName(field<1>().text());
}

ZEVO_RESULT CreateSideChainEffectCommand::apply()
{
    return createThroughFactory(field<0>().value, field<1>().value);
}

ZEVO_RESULT SideChainEffectSetSoloCommand::apply()
{
    return field<0>().value.setSolo(field<1>().value);
}

ZEVO_RESULT SideChainTargetListAddCommand::apply()
{
    return field<0>().value.targets().add(field<1>().value);
}

ZEVO_RESULT SideChainTargetListRemoveCommand::apply()
{
    return field<0>().value.targets().remove(field<1>().value);
}

// Active in the command's name corresponds to setEnabled on the effect; the flag is passed on
// without being inverted.
ZEVO_RESULT SideChainEffectSetActiveCommand::apply()
{
    return field<0>().value.setEnabled(field<1>().value);
}

// The third field is text and goes to the factory through text(), after the id.
ZEVO_RESULT CreatePluginEffectCommand::apply()
{
    return createThroughFactory(field<0>().value, field<1>().value, field<2>().text());
}

ZEVO_RESULT CreateSnapshotCommand::apply()
{
    return createThroughFactory(field<0>().value, field<1>().value);
}

ZEVO_RESULT SnapshotEntryListAddCommand::apply()
{
    // The add call reports the new entry through this handle, which is dropped on return. Later
    // commands reach the entry again through the snapshot and field 1.
    SnapshotEntryHandle entry;
    return field<0>().value.entries().add(field<1>().value, &entry);
}

ZEVO_RESULT SnapshotEntryListRemoveCommand::apply()
{
    // The list removes by entry handle, while the command carries only a key, so the snapshot
    // turns one into the other first.
    SnapshotEntryHandle entry = field<0>().value.entry(field<1>().value);
    return field<0>().value.entries().remove(entry);
}

// Looks the entry up by the same key as the remove command and sets its value in one step, with no
// separate test of the handle; the result of setValue is the only report.
ZEVO_RESULT SnapshotEntrySetValueCommand::apply()
{
    return field<0>().value.entry(field<1>().value).setValue(field<2>().value);
}

ZEVO_RESULT SnapshotSetPriorityCommand::apply()
{
    return field<0>().value.setPriority(field<1>().value);
}

ZEVO_RESULT InstrumentSetOffset3DDistanceCommand::apply()
{
    return field<0>().value.setOffset3DDistance(field<1>().value);
}

ZEVO_RESULT PropertyAssignMappingCommand::apply()
{
    // A mapping already in place is kept and the command still succeeds. If one command assigns
    // mapping A and the next assigns B, the second returns ZEVO_OK here and A stays.
    if (field<0>().value.mapping().model())
        return ZEVO_OK;
    return field<0>().value.assignMapping(field<1>().value);
}

ZEVO_RESULT InstrumentSetLoopCountCommand::apply()
{
    return field<0>().value.setLoopCount(field<1>().value);
}

ZEVO_RESULT InstrumentSetCutoffCommand::apply()
{
    return field<0>().value.setCutoff(field<1>().value);
}

ZEVO_RESULT SpawningInstrumentSetMaximumSpawnPolyphonyCommand::apply()
{
    return field<0>().value.setMaximumSpawnPolyphony(field<1>().value);
}

ZEVO_RESULT SpawningInstrumentSetSpawnCountCommand::apply()
{
    return field<0>().value.setSpawnCount(field<1>().value);
}

// Both ends of the range travel in one command and go over in one call, so no state with only one
// new end is requested.
ZEVO_RESULT SpawningInstrumentSetSpawnTimeRangeCommand::apply()
{
    return field<0>().value.setSpawnTimeRange(field<1>().value, field<2>().value);
}

ZEVO_RESULT InstrumentSetTriggerChanceCommand::apply()
{
    return field<0>().value.setTriggerChance(field<1>().value);
}

ZEVO_RESULT InstrumentSetTriggerDelayCommand::apply()
{
    return field<0>().value.setTriggerDelay(field<1>().value, field<2>().value);
}

ZEVO_RESULT InstrumentSetQuantizationCommand::apply()
{
    return field<0>().value.setQuantization(field<1>().value, field<2>().value);
}

// The strip comes first and the VCA second, so the object whose list changes is field 1, not field
// 0 as in the other list commands of this unit.
ZEVO_RESULT VCAStripListAddCommand::apply()
{
    return field<1>().value.strips().add(field<0>().value);
}

ZEVO_RESULT VCAStripListRemoveCommand::apply()
{
    return field<1>().value.strips().remove(field<0>().value);
}

// Null is passed for the handle because the command only has to make sure the stub exists.
ZEVO_RESULT EventInstrumentGetOrCreateParameterStubCommand::apply()
{
    return field<0>().value.getOrCreateParameterStub(field<1>().value.id(), nullptr);
}

ZEVO_RESULT ParameterStubSetInitialValueCommand::apply()
{
    ParameterStubHandle stub;
    // Asking with get-or-create means this command does not depend on the stub command having run
    // before: the first value sent for a parameter also creates its stub. Only the parameter's id
    // is used, not its model.
    ZEVO_CHECK_RESULT(field<0>().value.getOrCreateParameterStub(field<1>().value.id(), &stub));
    return stub.setInitialValue(field<2>().value);
}

ZEVO_RESULT EventInstrumentSetSnapshotIntensityCommand::apply()
{
    return field<0>().value.setSnapshotIntensity(field<1>().value);
}

ZEVO_RESULT TimelineSustainPointListAddCommand::apply()
{
    return field<0>().value.sustainPoints().add(field<1>().value);
}

} // namespace Zevo
