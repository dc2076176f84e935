/*
 * Carries out live-update commands by unpacking their typed fields and making the matching call on
 * a model handle, a factory or the synchronisation partner. Field numbers follow the order in
 * which a command carries its values, so the object acted on is often field 0 but sometimes a
 * later one. Where a body ends in the callee's call, that result is the command's result; where it
 * ends in ZEVO_OK, the callee's outcome is not reported. Creating commands share
 * createThroughFactory, which hands back no handle, so later commands must name the new model
 * themselves.
 */
#include "zevo_liveupdate_apply.h"
#include "zevo_liveupdate_commands.h"
#include "zevo_runtimestring.h"

namespace Zevo {

// Applying this changes nothing: no field is read and the result is success.
ZEVO_RESULT RoutableModeValueCommand::apply()
{
    return ZEVO_OK;
}

// The receiver is field 1 and the argument is field 0, the reverse of the other list commands in
// this unit. Changing the indices to match the neighbours would exchange the roles of the two
// objects.
ZEVO_RESULT BusWithInputsAddCommand::apply()
{
    return field<1>().value.add(field<0>().value);
}

ZEVO_RESULT BusWithInputsRemoveCommand::apply()
{
    return field<1>().value.remove(field<0>().value);
}

ZEVO_RESULT MixerStripSetVolumeCommand::apply()
{
    return field<0>().value.setVolume(field<1>().value);
}

ZEVO_RESULT BusSetPitchCommand::apply()
{
    return field<0>().value.setPitch(field<1>().value);
}

// The list is reached through its owner in field 0 on each apply. Adding hands over fields 1 and 2
// in the order they arrive, while removing needs field 1 alone.
ZEVO_RESULT PreFaderEffectListAddCommand::apply()
{
    return field<0>().value.preFaderEffects().add(field<1>().value, field<2>().value);
}

ZEVO_RESULT PreFaderEffectListRemoveCommand::apply()
{
    return field<0>().value.preFaderEffects().remove(field<1>().value);
}

ZEVO_RESULT PostFaderEffectListAddCommand::apply()
{
    return field<0>().value.postFaderEffects().add(field<1>().value, field<2>().value);
}

ZEVO_RESULT PostFaderEffectListRemoveCommand::apply()
{
    return field<0>().value.postFaderEffects().remove(field<1>().value);
}

ZEVO_RESULT BusModeCommand::apply()
{
    return ZEVO_OK;
}

// Success means that the setter was called; its outcome is not part of the command's result.
ZEVO_RESULT EffectSetBypassCommand::apply()
{
    field<0>().value.setBypass(field<1>().value);
    return ZEVO_OK;
}

ZEVO_RESULT EffectModeCommand::apply()
{
    return ZEVO_OK;
}

// The index is tested before the parameter is looked up. For an effect with 4 parameters, indices
// 0 to 3 reach the setter, while -1 and 4 return ZEVO_ERR_INVALID_PARAM.
ZEVO_RESULT EffectParameterSetValueFloatCommand::apply()
{
    // An index outside the effect's parameters changes nothing; a setter's refusal is only its log line.
    if (field<1>().value < 0 || field<1>().value >= field<0>().value.parameterCount())
        return ZEVO_ERR_INVALID_PARAM;
    field<0>().value.parameter(field<1>().value).setValueFloat(field<2>().value);
    return ZEVO_OK;
}

ZEVO_RESULT EffectParameterSetValueIntCommand::apply()
{
    // An index outside the effect's parameters changes nothing; a setter's refusal is only its log line.
    if (field<1>().value < 0 || field<1>().value >= field<0>().value.parameterCount())
        return ZEVO_ERR_INVALID_PARAM;
    field<0>().value.parameter(field<1>().value).setValueInt(field<2>().value);
    return ZEVO_OK;
}

ZEVO_RESULT EffectParameterSetValueBoolCommand::apply()
{
    // An index outside the effect's parameters changes nothing; a setter's refusal is only its log line.
    if (field<1>().value < 0 || field<1>().value >= field<0>().value.parameterCount())
        return ZEVO_ERR_INVALID_PARAM;
    field<0>().value.parameter(field<1>().value).setValueBool(field<2>().value);
    return ZEVO_OK;
}

// The block is handed over as pointer and element count taken from the same field, so the two must
// stay together if the field's type changes.
ZEVO_RESULT EffectParameterSetValueDataCommand::apply()
{
    // An index outside the effect's parameters changes nothing; a setter's refusal is only its log line.
    if (field<1>().value < 0 || field<1>().value >= field<0>().value.parameterCount())
        return ZEVO_ERR_INVALID_PARAM;
    field<0>()
        .value.parameter(field<1>().value)
        .setValueData(field<2>().value.data(), field<2>().value.count());
    return ZEVO_OK;
}

ZEVO_RESULT SendEffectSetSoloCommand::apply()
{
    return field<0>().value.setSolo(field<1>().value);
}

ZEVO_RESULT SendEffectSetSendLevelCommand::apply()
{
    return field<0>().value.setSendLevel(field<1>().value);
}

ZEVO_RESULT SendEffectConnectCommand::apply()
{
    return field<0>().value.connect(field<1>().value);
}

ZEVO_RESULT SendEffectDisconnectCommand::apply()
{
    return field<0>().value.disconnect();
}

// Field 2 is the further argument this kind of model needs. The helper puts the id before it and a
// null after it, so the factory sees create(id, field 2, null), and a null factory gives 30.
ZEVO_RESULT CreateGroupBusCommand::apply()
{
    return createThroughFactory(field<0>().value, field<1>().value, field<2>().value);
}

ZEVO_RESULT CreateMasterBusCommand::apply()
{
    return createThroughFactory(field<0>().value, field<1>().value, field<2>().value);
}

ZEVO_RESULT CreateReturnBusCommand::apply()
{
    return createThroughFactory(field<0>().value, field<1>().value, field<2>().value);
}

ZEVO_RESULT CreateBuiltInEffectCommand::apply()
{
    return createThroughFactory(field<0>().value, field<1>().value, field<2>().value);
}

// With no further argument the helper's pack is empty and the factory sees create(id, null).
ZEVO_RESULT CreateSendEffectCommand::apply()
{
    return createThroughFactory(field<0>().value, field<1>().value);
}

ZEVO_RESULT CreateVCACommand::apply()
{
    return createThroughFactory(field<0>().value, field<1>().value);
}

ZEVO_RESULT BusSetMuteCommand::apply()
{
    return field<0>().value.setMute(field<1>().value);
}

ZEVO_RESULT PlaybackSystemIdValueCommand::apply()
{
    return ZEVO_OK;
}

// syncManager never returns null, so the result can be used at once; when the lookup found no
// partner, the call itself answers 30.
ZEVO_RESULT ManagerSendConnectTimeHashCommand::apply()
{
    return syncManager(field<0>().value)->sendConnectTimeHash();
}

// The partner is field 1 here, after the hash. The hash goes over by address, and that address
// stays good for the whole call because the command owns the field.
ZEVO_RESULT ManagerBlindlyAcceptLegacyModelHashCommand::apply()
{
    return syncManager(field<1>().value)->blindlyAcceptLegacyModelHash(&field<0>().value);
}

ZEVO_RESULT ManagerFinishSyncCommand::apply()
{
    return syncManager(field<0>().value)->finishSync();
}

ZEVO_RESULT CreateProgrammerInstrumentCommand::apply()
{
    return createThroughFactory(field<0>().value, field<1>().value);
}

ZEVO_RESULT CreateEventInstrumentCommand::apply()
{
    return createThroughFactory(field<0>().value, field<1>().value);
}

ZEVO_RESULT CreateEventCommand::apply()
{
    return createThroughFactory(field<0>().value, field<1>().value, field<2>().value);
}

ZEVO_RESULT ControllerAssignCurveCommand::apply()
{
    field<0>().value.setCurve(field<1>().value);
    return ZEVO_OK;
}

ZEVO_RESULT CreateControllerCommand::apply()
{
    return createThroughFactory(field<0>().value, field<1>().value);
}

ZEVO_RESULT CreateCurveCommand::apply()
{
    return createThroughFactory(field<0>().value, field<1>().value, field<2>().value);
}

ZEVO_RESULT ParameterLayoutConnectParameterCommand::apply()
{
    return field<0>().value.connectParameter(field<1>().value);
}

ZEVO_RESULT ParameterLayoutDisconnectParameterCommand::apply()
{
    return field<0>().value.disconnectParameter();
}

ZEVO_RESULT ParameterLayoutInstrumentListAddCommand::apply()
{
    return field<0>().value.instruments().add(field<1>().value, field<2>().value, field<3>().value);
}

// Only the instrument is named, so zeros fill the start and length that the list's remove also
// takes. The command without "ByInstrument" in its name carries real values for both.
ZEVO_RESULT ParameterLayoutInstrumentListRemoveByInstrumentCommand::apply()
{
    return field<0>().value.instruments().remove(field<1>().value, 0.0f, 0.0f);
}

ZEVO_RESULT CreateParameterLayoutCommand::apply()
{
    return createThroughFactory(field<0>().value, field<1>().value);
}

ZEVO_RESULT ParameterSetRangeCommand::apply()
{
    return field<0>().value.setRange(field<1>().value, field<2>().value);
}

ZEVO_RESULT ParameterSetVelocityCommand::apply()
{
    return field<0>().value.setVelocity(field<1>().value);
}

ZEVO_RESULT ParameterSetSeekSpeedCommand::apply()
{
    return field<0>().value.setSeekSpeed(field<1>().value);
}

// Two further arguments follow the id, and they reach the factory in field order: id, field 2,
// field 3, null.
ZEVO_RESULT CreateParameterCommand::apply()
{
    return createThroughFactory(field<0>().value, field<1>().value, field<2>().value, field<3>().value);
}

ZEVO_RESULT EventParameterLayoutListAddCommand::apply()
{
    return field<0>().value.parameterLayouts().add(field<1>().value);
}

ZEVO_RESULT EventParameterLayoutListRemoveCommand::apply()
{
    return field<0>().value.parameterLayouts().remove(field<1>().value);
}

ZEVO_RESULT EventAssignTimelineCommand::apply()
{
    return field<0>().value.assignTimeline(field<1>().value);
}

ZEVO_RESULT EventAssignInputBusCommand::apply()
{
    return field<0>().value.assignInputBus(field<1>().value);
}

ZEVO_RESULT EventAssignMasterTrackCommand::apply()
{
    return field<0>().value.assignMasterTrack(field<1>().value);
}

// Field 4 is checked before the curve is touched. The unsigned cast lets one comparison refuse
// both ends: 0, 1 and 2 pass, 3 fails, and -1 becomes 4294967295 and fails too.
ZEVO_RESULT CurvePointListInsertCommand::apply()
{
    if ((uint32_t)field<4>().value > 2)
        return ZEVO_ERR_INVALID_PARAM;
    return field<0>().value.points().insert(
        field<1>().value, field<2>().value, field<3>().value, field<4>().value, nullptr);
}

// Differs from the plain insert in the type of the position: the cast gives the list an unsigned
// 32-bit integer, which also takes part in choosing the overload. The limit on field 4 is the
// same.
ZEVO_RESULT CurvePointListInsertAtSamplePositionCommand::apply()
{
    if ((uint32_t)field<4>().value > 2)
        return ZEVO_ERR_INVALID_PARAM;
    return field<0>().value.points().insert(
        (uint32_t)field<1>().value, field<2>().value, field<3>().value, field<4>().value, nullptr);
}

ZEVO_RESULT CurvePointListRemoveCommand::apply()
{
    return field<0>().value.points().remove(field<1>().value);
}

ZEVO_RESULT CurvePointListClearCommand::apply()
{
    return field<0>().value.points().clear();
}

ZEVO_RESULT ControllerListAddCommand::apply()
{
    return field<0>().value.controllers().add(field<1>().value);
}

ZEVO_RESULT ControllerListRemoveCommand::apply()
{
    return field<0>().value.controllers().remove(field<1>().value);
}

ZEVO_RESULT CreateMappingCommand::apply()
{
    return createThroughFactory(field<0>().value, field<1>().value);
}

ZEVO_RESULT MappingPointListInsertCommand::apply()
{
    return field<0>().value.points().insert(field<1>().value, field<2>().value);
}

ZEVO_RESULT MappingPointListRemoveCommand::apply()
{
    return field<0>().value.points().remove(field<1>().value);
}

ZEVO_RESULT CreateTimelineCommand::apply()
{
    return createThroughFactory(field<0>().value, field<1>().value);
}

ZEVO_RESULT CreateInputBusCommand::apply()
{
    return createThroughFactory(field<0>().value, field<1>().value);
}

// Accepted without effect, as is the matching destroy command; neither reads its fields.
ZEVO_RESULT CreateToolBankCommand::apply()
{
    return ZEVO_OK;
}

ZEVO_RESULT DestroyToolBankCommand::apply()
{
    return ZEVO_OK;
}

// The list expects the old place before the new one. This command carries only the new place, in
// fields 2 and 3, so zeros stand where the old start and length go.
ZEVO_RESULT ParameterLayoutInstrumentListRepositionByInstrumentCommand::apply()
{
    return field<0>().value.instruments().reposition(
        field<1>().value, 0.0f, 0.0f, field<2>().value, field<3>().value);
}

ZEVO_RESULT TimelineTimeLockedInstrumentListAddCommand::apply()
{
    return field<0>().value.timeLockedInstruments().add(field<1>().value, field<2>().value, field<3>().value);
}

ZEVO_RESULT TimelineTimeLockedInstrumentListRemoveCommand::apply()
{
    return field<0>().value.timeLockedInstruments().remove(field<1>().value);
}

// Unlike the parameter layout's list, the timeline's list is given no old place: the instrument
// alone tells it which entry to move, and fields 2 and 3 are the new values.
ZEVO_RESULT TimelineTimeLockedInstrumentListRepositionCommand::apply()
{
    return field<0>().value.timeLockedInstruments().reposition(
        field<1>().value, field<2>().value, field<3>().value);
}

// Takes the same fields as the time-locked command but works on a separate list, so an instrument
// added here must be removed or moved through the triggered commands.
ZEVO_RESULT TimelineTriggeredInstrumentListAddCommand::apply()
{
    return field<0>().value.triggeredInstruments().add(field<1>().value, field<2>().value, field<3>().value);
}

} // namespace Zevo
