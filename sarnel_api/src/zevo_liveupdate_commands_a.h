// Live-update command classes 0 to 85: buses, effects, factories of models, parameters, curves, mappings and
// timelines.
#pragma once

#include "zevo_liveupdate_apply.h"

namespace Zevo {

class RoutableModeValueCommand
    : public CommandOf<RoutableModeValueCommand, MixinProperty<RoutableHandle>, EnumProperty<3>, IntProperty>
{
public:
    RoutableModeValueCommand() = default;
    RoutableModeValueCommand(const MixinHandle<Routable>& routable, int32_t mode, int32_t value)
    {
        field<0>().set(routable);
        field<1>().set(mode);
        field<2>().set(value);
    }
    ZEVO_RESULT apply() override;
};

class BusWithInputsAddCommand : public CommandOf<BusWithInputsAddCommand, MixinProperty<RoutableHandle>,
                                    HandleProperty<BusWithInputsHandle>>
{
public:
    BusWithInputsAddCommand() = default;
    BusWithInputsAddCommand(const MixinHandle<Routable>& input, const BusWithInputsHandle& bus)
    {
        field<0>().set(input);
        field<1>().set(bus);
    }
    ZEVO_RESULT apply() override;
};

class BusWithInputsRemoveCommand : public CommandOf<BusWithInputsRemoveCommand, MixinProperty<RoutableHandle>,
                                       HandleProperty<BusWithInputsHandle>>
{
public:
    BusWithInputsRemoveCommand() = default;
    BusWithInputsRemoveCommand(const MixinHandle<Routable>& input, const BusWithInputsHandle& bus)
    {
        field<0>().set(input);
        field<1>().set(bus);
    }
    ZEVO_RESULT apply() override;
};

class MixerStripSetVolumeCommand
    : public CommandOf<MixerStripSetVolumeCommand, MixinProperty<MixerStripHandle>, FloatProperty>
{
public:
    MixerStripSetVolumeCommand() = default;
    MixerStripSetVolumeCommand(const MixinHandle<MixerStrip>& strip, float volume)
    {
        field<0>().set(strip);
        field<1>().set(volume);
    }
    ZEVO_RESULT apply() override;
};

class BusSetPitchCommand
    : public CommandOf<BusSetPitchCommand, MixinProperty<MixerStripHandle>, FloatProperty>
{
public:
    BusSetPitchCommand() = default;
    BusSetPitchCommand(const MixinHandle<MixerStrip>& strip, float pitch)
    {
        field<0>().set(strip);
        field<1>().set(pitch);
    }
    ZEVO_RESULT apply() override;
};

class PreFaderEffectListAddCommand : public CommandOf<PreFaderEffectListAddCommand, MixinProperty<BusHandle>,
                                         IntProperty, MixinProperty<EffectHandle>>
{
public:
    PreFaderEffectListAddCommand() { field<1>().value = -1; }
    PreFaderEffectListAddCommand(
        const MixinHandle<BusModel>& bus, int32_t position, const MixinHandle<EffectModel>& effect)
    {
        field<0>().set(bus);
        field<1>().set(position);
        field<2>().set(effect);
    }
    ZEVO_RESULT apply() override;
};

class PreFaderEffectListRemoveCommand
    : public CommandOf<PreFaderEffectListRemoveCommand, MixinProperty<BusHandle>, MixinProperty<EffectHandle>>
{
public:
    PreFaderEffectListRemoveCommand() = default;
    PreFaderEffectListRemoveCommand(const MixinHandle<BusModel>& bus, const MixinHandle<EffectModel>& effect)
    {
        field<0>().set(bus);
        field<1>().set(effect);
    }
    ZEVO_RESULT apply() override;
};

class PostFaderEffectListAddCommand : public CommandOf<PostFaderEffectListAddCommand,
                                          MixinProperty<BusHandle>, IntProperty, MixinProperty<EffectHandle>>
{
public:
    PostFaderEffectListAddCommand() { field<1>().value = -1; }
    PostFaderEffectListAddCommand(
        const MixinHandle<BusModel>& bus, int32_t position, const MixinHandle<EffectModel>& effect)
    {
        field<0>().set(bus);
        field<1>().set(position);
        field<2>().set(effect);
    }
    ZEVO_RESULT apply() override;
};

class PostFaderEffectListRemoveCommand : public CommandOf<PostFaderEffectListRemoveCommand,
                                             MixinProperty<BusHandle>, MixinProperty<EffectHandle>>
{
public:
    PostFaderEffectListRemoveCommand() = default;
    PostFaderEffectListRemoveCommand(const MixinHandle<BusModel>& bus, const MixinHandle<EffectModel>& effect)
    {
        field<0>().set(bus);
        field<1>().set(effect);
    }
    ZEVO_RESULT apply() override;
};

class BusModeCommand : public CommandOf<BusModeCommand, MixinProperty<BusHandle>, EnumProperty<3>>
{
public:
    BusModeCommand() = default;
    BusModeCommand(const MixinHandle<BusModel>& bus, int32_t mode)
    {
        field<0>().set(bus);
        field<1>().set(mode);
    }
    ZEVO_RESULT apply() override;
};

class EffectSetBypassCommand
    : public CommandOf<EffectSetBypassCommand, MixinProperty<EffectHandle>, BoolProperty>
{
public:
    EffectSetBypassCommand() = default;
    EffectSetBypassCommand(const MixinHandle<EffectModel>& effect, bool bypass)
    {
        field<0>().set(effect);
        field<1>().set(bypass);
    }
    ZEVO_RESULT apply() override;
};

class EffectModeCommand : public CommandOf<EffectModeCommand, MixinProperty<EffectHandle>, EnumProperty<3>>
{
public:
    EffectModeCommand() = default;
    EffectModeCommand(const MixinHandle<EffectModel>& effect, int32_t mode)
    {
        field<0>().set(effect);
        field<1>().set(mode);
    }
    ZEVO_RESULT apply() override;
};

class EffectParameterSetValueFloatCommand
    : public CommandOf<EffectParameterSetValueFloatCommand, MixinProperty<ParameterizedEffectHandle>,
          IntProperty, FloatProperty>
{
public:
    EffectParameterSetValueFloatCommand() = default;
    EffectParameterSetValueFloatCommand(
        const MixinHandle<ParameterizedEffect>& effect, int32_t index, float value)
    {
        field<0>().set(effect);
        field<1>().set(index);
        field<2>().set(value);
    }
    ZEVO_RESULT apply() override;
};

class EffectParameterSetValueIntCommand
    : public CommandOf<EffectParameterSetValueIntCommand, MixinProperty<ParameterizedEffectHandle>,
          IntProperty, IntProperty>
{
public:
    EffectParameterSetValueIntCommand() = default;
    EffectParameterSetValueIntCommand(
        const MixinHandle<ParameterizedEffect>& effect, int32_t index, int32_t value)
    {
        field<0>().set(effect);
        field<1>().set(index);
        field<2>().set(value);
    }
    ZEVO_RESULT apply() override;
};

class EffectParameterSetValueBoolCommand
    : public CommandOf<EffectParameterSetValueBoolCommand, MixinProperty<ParameterizedEffectHandle>,
          IntProperty, BoolProperty>
{
public:
    EffectParameterSetValueBoolCommand() = default;
    EffectParameterSetValueBoolCommand(
        const MixinHandle<ParameterizedEffect>& effect, int32_t index, bool value)
    {
        field<0>().set(effect);
        field<1>().set(index);
        field<2>().set(value);
    }
    ZEVO_RESULT apply() override;
};

class EffectParameterSetValueDataCommand
    : public CommandOf<EffectParameterSetValueDataCommand, MixinProperty<ParameterizedEffectHandle>,
          IntProperty, BytesProperty>
{
public:
    EffectParameterSetValueDataCommand() = default;
    EffectParameterSetValueDataCommand(
        const MixinHandle<ParameterizedEffect>& effect, int32_t index, const void* valueData, int valueLength)
    {
        field<0>().set(effect);
        field<1>().set(index);
        field<2>().set(valueData, valueLength);
    }
    ZEVO_RESULT apply() override;
};

class SendEffectSetSoloCommand
    : public CommandOf<SendEffectSetSoloCommand, HandleProperty<SendEffectHandle>, BoolProperty>
{
public:
    SendEffectSetSoloCommand() = default;
    SendEffectSetSoloCommand(const SendEffectHandle& send, bool solo)
    {
        field<0>().set(send);
        field<1>().set(solo);
    }
    ZEVO_RESULT apply() override;
};

class SendEffectSetSendLevelCommand
    : public CommandOf<SendEffectSetSendLevelCommand, HandleProperty<SendEffectHandle>, FloatProperty>
{
public:
    SendEffectSetSendLevelCommand() = default;
    SendEffectSetSendLevelCommand(const SendEffectHandle& send, float level)
    {
        field<0>().set(send);
        field<1>().set(level);
    }
    ZEVO_RESULT apply() override;
};

class SendEffectConnectCommand : public CommandOf<SendEffectConnectCommand, HandleProperty<SendEffectHandle>,
                                     HandleProperty<BusWithSendsHandle>>
{
public:
    SendEffectConnectCommand() = default;
    SendEffectConnectCommand(const SendEffectHandle& send, const BusWithSendsHandle& target)
    {
        field<0>().set(send);
        field<1>().set(target);
    }
    ZEVO_RESULT apply() override;
};

class SendEffectDisconnectCommand
    : public CommandOf<SendEffectDisconnectCommand, HandleProperty<SendEffectHandle>>
{
public:
    SendEffectDisconnectCommand() = default;
    SendEffectDisconnectCommand(const SendEffectHandle& send) { field<0>().set(send); }
    ZEVO_RESULT apply() override;
};

class CreateGroupBusCommand
    : public CommandOf<CreateGroupBusCommand, SingletonProperty<GroupBusFactory>, GuidProperty, BoolProperty>
{
public:
    CreateGroupBusCommand() = default;
    CreateGroupBusCommand(const ZEVO_GUID& id, bool mixerBus)
    {
        field<1>().set(id);
        field<2>().set(mixerBus);
    }
    ZEVO_RESULT apply() override;
};

class CreateMasterBusCommand : public CommandOf<CreateMasterBusCommand, SingletonProperty<MasterBusFactory>,
                                   GuidProperty, BoolProperty>
{
public:
    CreateMasterBusCommand() = default;
    CreateMasterBusCommand(const ZEVO_GUID& id, bool mixerBus)
    {
        field<1>().set(id);
        field<2>().set(mixerBus);
    }
    ZEVO_RESULT apply() override;
};

class CreateReturnBusCommand : public CommandOf<CreateReturnBusCommand, SingletonProperty<ReturnBusFactory>,
                                   GuidProperty, BoolProperty>
{
public:
    CreateReturnBusCommand() = default;
    CreateReturnBusCommand(const ZEVO_GUID& id, bool mixerBus)
    {
        field<1>().set(id);
        field<2>().set(mixerBus);
    }
    ZEVO_RESULT apply() override;
};

class CreateBuiltInEffectCommand
    : public CommandOf<CreateBuiltInEffectCommand, SingletonProperty<BuiltInEffectFactory>, GuidProperty,
          EnumProperty<37>>
{
public:
    CreateBuiltInEffectCommand() = default;
    CreateBuiltInEffectCommand(const ZEVO_GUID& id, int32_t dspType)
    {
        field<1>().set(id);
        field<2>().set(dspType);
    }
    ZEVO_RESULT apply() override;
};

class CreateSendEffectCommand
    : public CommandOf<CreateSendEffectCommand, SingletonProperty<SendEffectFactory>, GuidProperty>
{
public:
    CreateSendEffectCommand() = default;
    CreateSendEffectCommand(const ZEVO_GUID& id) { field<1>().set(id); }
    ZEVO_RESULT apply() override;
};

class CreateVCACommand : public CommandOf<CreateVCACommand, SingletonProperty<VCAFactory>, GuidProperty>
{
public:
    CreateVCACommand() = default;
    CreateVCACommand(const ZEVO_GUID& id) { field<1>().set(id); }
    ZEVO_RESULT apply() override;
};

class DestroyGroupBusCommand : public DestroyCommandOf<DestroyGroupBusCommand, GroupBusFactory, GroupBusModel>
{
public:
    DestroyGroupBusCommand() = default;
    explicit DestroyGroupBusCommand(GroupBusModel* bus)
        : DestroyCommandOf(bus)
    {
    }
};

class DestroyMasterBusCommand
    : public DestroyCommandOf<DestroyMasterBusCommand, MasterBusFactory, MasterBusModel>
{
public:
    DestroyMasterBusCommand() = default;
    explicit DestroyMasterBusCommand(MasterBusModel* bus)
        : DestroyCommandOf(bus)
    {
    }
};

class DestroyReturnBusCommand
    : public DestroyCommandOf<DestroyReturnBusCommand, ReturnBusFactory, ReturnBusModel>
{
public:
    DestroyReturnBusCommand() = default;
    explicit DestroyReturnBusCommand(ReturnBusModel* bus)
        : DestroyCommandOf(bus)
    {
    }
};

class DestroyBuiltInEffectCommand
    : public DestroyCommandOf<DestroyBuiltInEffectCommand, BuiltInEffectFactory, BuiltInEffectModel>
{
public:
    DestroyBuiltInEffectCommand() = default;
    explicit DestroyBuiltInEffectCommand(BuiltInEffectModel* effect)
        : DestroyCommandOf(effect)
    {
    }
};

class DestroySendEffectCommand
    : public DestroyCommandOf<DestroySendEffectCommand, SendEffectFactory, SendEffectModel>
{
public:
    DestroySendEffectCommand() = default;
    explicit DestroySendEffectCommand(SendEffectModel* effect)
        : DestroyCommandOf(effect)
    {
    }
};

class DestroyVCACommand : public DestroyCommandOf<DestroyVCACommand, VCAFactory, VCAModel>
{
public:
    DestroyVCACommand() = default;
    explicit DestroyVCACommand(VCAModel* vca)
        : DestroyCommandOf(vca)
    {
    }
};

class BusSetMuteCommand : public CommandOf<BusSetMuteCommand, MixinProperty<BusHandle>, BoolProperty>
{
public:
    BusSetMuteCommand() = default;
    BusSetMuteCommand(const MixinHandle<BusModel>& bus, bool mute)
    {
        field<0>().set(bus);
        field<1>().set(mute);
    }
    ZEVO_RESULT apply() override;
};

class PlaybackSystemIdValueCommand : public CommandOf<PlaybackSystemIdValueCommand,
                                         SingletonProperty<PlaybackSystem>, GuidProperty, FloatProperty>
{
public:
    PlaybackSystemIdValueCommand() = default;
    PlaybackSystemIdValueCommand(const ZEVO_GUID& id, float value)
    {
        field<1>().set(id);
        field<2>().set(value);
    }
    ZEVO_RESULT apply() override;
};

class ManagerSendConnectTimeHashCommand
    : public CommandOf<ManagerSendConnectTimeHashCommand, SyncManagerProperty>
{
public:
    ManagerSendConnectTimeHashCommand() = default;
    ManagerSendConnectTimeHashCommand(LiveUpdateSyncManager* manager) { field<0>().set(manager); }
    ZEVO_RESULT apply() override;
};

class ManagerBlindlyAcceptLegacyModelHashCommand
    : public CommandOf<ManagerBlindlyAcceptLegacyModelHashCommand, BytesProperty, SyncManagerProperty>
{
public:
    ManagerBlindlyAcceptLegacyModelHashCommand() = default;
    ManagerBlindlyAcceptLegacyModelHashCommand(
        const void* hashData, int hashLength, LiveUpdateSyncManager* manager)
    {
        field<0>().set(hashData, hashLength);
        field<1>().set(manager);
    }
    ZEVO_RESULT apply() override;
};

class ManagerFinishSyncCommand : public CommandOf<ManagerFinishSyncCommand, SyncManagerProperty>
{
public:
    ManagerFinishSyncCommand() = default;
    ManagerFinishSyncCommand(LiveUpdateSyncManager* manager) { field<0>().set(manager); }
    ZEVO_RESULT apply() override;
};

class CreateProgrammerInstrumentCommand : public CommandOf<CreateProgrammerInstrumentCommand,
                                              SingletonProperty<ProgrammerInstrumentFactory>, GuidProperty>
{
public:
    CreateProgrammerInstrumentCommand() = default;
    CreateProgrammerInstrumentCommand(const ZEVO_GUID& id) { field<1>().set(id); }
    ZEVO_RESULT apply() override;
};

class DestroyProgrammerInstrumentCommand : public DestroyCommandOf<DestroyProgrammerInstrumentCommand,
                                               ProgrammerInstrumentFactory, ProgrammerInstrumentModel>
{
public:
    DestroyProgrammerInstrumentCommand() = default;
    explicit DestroyProgrammerInstrumentCommand(ProgrammerInstrumentModel* instrument)
        : DestroyCommandOf(instrument)
    {
    }
};

class CreateEventInstrumentCommand
    : public CommandOf<CreateEventInstrumentCommand, SingletonProperty<EventInstrumentFactory>, GuidProperty>
{
public:
    CreateEventInstrumentCommand() = default;
    CreateEventInstrumentCommand(const ZEVO_GUID& id) { field<1>().set(id); }
    ZEVO_RESULT apply() override;
};

class DestroyEventInstrumentCommand
    : public DestroyCommandOf<DestroyEventInstrumentCommand, EventInstrumentFactory, EventInstrumentModel>
{
public:
    DestroyEventInstrumentCommand() = default;
    explicit DestroyEventInstrumentCommand(EventInstrumentModel* instrument)
        : DestroyCommandOf(instrument)
    {
    }
};

class CreateEventCommand
    : public CommandOf<CreateEventCommand, SingletonProperty<EventFactory>, GuidProperty, GuidProperty>
{
public:
    CreateEventCommand() = default;
    CreateEventCommand(const ZEVO_GUID& id, const ZEVO_GUID& snapshot)
    {
        field<1>().set(id);
        field<2>().set(snapshot);
    }
    ZEVO_RESULT apply() override;
};

class DestroyEventCommand : public DestroyCommandOf<DestroyEventCommand, EventFactory, EventModel>
{
public:
    DestroyEventCommand() = default;
    explicit DestroyEventCommand(EventModel* event)
        : DestroyCommandOf(event)
    {
    }
};

class ControllerAssignCurveCommand : public CommandOf<ControllerAssignCurveCommand,
                                         HandleProperty<ControllerHandle>, HandleProperty<CurveHandle>>
{
public:
    ControllerAssignCurveCommand() = default;
    ControllerAssignCurveCommand(const ControllerHandle& controller, const CurveHandle& curve)
    {
        field<0>().set(controller);
        field<1>().set(curve);
    }
    ZEVO_RESULT apply() override;
};

class CreateControllerCommand
    : public CommandOf<CreateControllerCommand, SingletonProperty<ControllerFactory>, GuidProperty>
{
public:
    CreateControllerCommand() = default;
    CreateControllerCommand(const ZEVO_GUID& id) { field<1>().set(id); }
    ZEVO_RESULT apply() override;
};

class DestroyControllerCommand
    : public DestroyCommandOf<DestroyControllerCommand, ControllerFactory, ControllerModel>
{
public:
    DestroyControllerCommand() = default;
    explicit DestroyControllerCommand(ControllerModel* controller)
        : DestroyCommandOf(controller)
    {
    }
};

class CreateCurveCommand
    : public CommandOf<CreateCurveCommand, SingletonProperty<CurveFactory>, GuidProperty, GuidProperty>
{
public:
    CreateCurveCommand() = default;
    CreateCurveCommand(const ZEVO_GUID& id, const ZEVO_GUID& owner)
    {
        field<1>().set(id);
        field<2>().set(owner);
    }
    ZEVO_RESULT apply() override;
};

class DestroyCurveCommand : public DestroyCommandOf<DestroyCurveCommand, CurveFactory, CurveModel>
{
public:
    DestroyCurveCommand() = default;
    explicit DestroyCurveCommand(CurveModel* curve)
        : DestroyCommandOf(curve)
    {
    }
};

class ParameterLayoutConnectParameterCommand
    : public CommandOf<ParameterLayoutConnectParameterCommand, HandleProperty<ParameterLayoutHandle>,
          HandleProperty<ParameterHandle>>
{
public:
    ParameterLayoutConnectParameterCommand() = default;
    ParameterLayoutConnectParameterCommand(
        const ParameterLayoutHandle& layout, const ParameterHandle& parameter)
    {
        field<0>().set(layout);
        field<1>().set(parameter);
    }
    ZEVO_RESULT apply() override;
};

class ParameterLayoutDisconnectParameterCommand
    : public CommandOf<ParameterLayoutDisconnectParameterCommand, HandleProperty<ParameterLayoutHandle>>
{
public:
    ParameterLayoutDisconnectParameterCommand() = default;
    ParameterLayoutDisconnectParameterCommand(const ParameterLayoutHandle& layout) { field<0>().set(layout); }
    ZEVO_RESULT apply() override;
};

class ParameterLayoutInstrumentListAddCommand
    : public CommandOf<ParameterLayoutInstrumentListAddCommand, HandleProperty<ParameterLayoutHandle>,
          MixinProperty<InstrumentHandle>, FloatProperty, FloatProperty>
{
public:
    ParameterLayoutInstrumentListAddCommand() = default;
    ParameterLayoutInstrumentListAddCommand(const ParameterLayoutHandle& layout,
        const MixinHandle<InstrumentModel>& instrument, float start, float length)
    {
        field<0>().set(layout);
        field<1>().set(instrument);
        field<2>().set(start);
        field<3>().set(length);
    }
    ZEVO_RESULT apply() override;
};

class ParameterLayoutInstrumentListRemoveByInstrumentCommand
    : public CommandOf<ParameterLayoutInstrumentListRemoveByInstrumentCommand,
          HandleProperty<ParameterLayoutHandle>, MixinProperty<InstrumentHandle>>
{
public:
    ParameterLayoutInstrumentListRemoveByInstrumentCommand() = default;
    ParameterLayoutInstrumentListRemoveByInstrumentCommand(
        const ParameterLayoutHandle& layout, const MixinHandle<InstrumentModel>& instrument)
    {
        field<0>().set(layout);
        field<1>().set(instrument);
    }
    ZEVO_RESULT apply() override;
};

class CreateParameterLayoutCommand
    : public CommandOf<CreateParameterLayoutCommand, SingletonProperty<ParameterLayoutFactory>, GuidProperty>
{
public:
    CreateParameterLayoutCommand() = default;
    CreateParameterLayoutCommand(const ZEVO_GUID& id) { field<1>().set(id); }
    ZEVO_RESULT apply() override;
};

class DestroyParameterLayoutCommand
    : public DestroyCommandOf<DestroyParameterLayoutCommand, ParameterLayoutFactory, ParameterLayoutModel>
{
public:
    DestroyParameterLayoutCommand() = default;
    explicit DestroyParameterLayoutCommand(ParameterLayoutModel* layout)
        : DestroyCommandOf(layout)
    {
    }
};

class ParameterSetRangeCommand : public CommandOf<ParameterSetRangeCommand, HandleProperty<ParameterHandle>,
                                     FloatProperty, FloatProperty>
{
public:
    ParameterSetRangeCommand() = default;
    ParameterSetRangeCommand(const ParameterHandle& parameter, float minimum, float maximum)
    {
        field<0>().set(parameter);
        field<1>().set(minimum);
        field<2>().set(maximum);
    }
    ZEVO_RESULT apply() override;
};

class ParameterSetVelocityCommand
    : public CommandOf<ParameterSetVelocityCommand, HandleProperty<ParameterHandle>, FloatProperty>
{
public:
    ParameterSetVelocityCommand() = default;
    ParameterSetVelocityCommand(const ParameterHandle& parameter, float velocity)
    {
        field<0>().set(parameter);
        field<1>().set(velocity);
    }
    ZEVO_RESULT apply() override;
};

class ParameterSetSeekSpeedCommand
    : public CommandOf<ParameterSetSeekSpeedCommand, HandleProperty<ParameterHandle>, FloatProperty>
{
public:
    ParameterSetSeekSpeedCommand() = default;
    ParameterSetSeekSpeedCommand(const ParameterHandle& parameter, float seekSpeed)
    {
        field<0>().set(parameter);
        field<1>().set(seekSpeed);
    }
    ZEVO_RESULT apply() override;
};

class CreateParameterCommand : public CommandOf<CreateParameterCommand, SingletonProperty<ParameterFactory>,
                                   GuidProperty, BoolProperty, EnumProperty<7>>
{
public:
    CreateParameterCommand() = default;
    CreateParameterCommand(const ZEVO_GUID& id, bool flag, int32_t type)
    {
        field<1>().set(id);
        field<2>().set(flag);
        field<3>().set(type);
    }
    ZEVO_RESULT apply() override;
};

class DestroyParameterCommand
    : public DestroyCommandOf<DestroyParameterCommand, ParameterFactory, ParameterModel>
{
public:
    DestroyParameterCommand() = default;
    explicit DestroyParameterCommand(ParameterModel* parameter)
        : DestroyCommandOf(parameter)
    {
    }
};

class EventParameterLayoutListAddCommand
    : public CommandOf<EventParameterLayoutListAddCommand, HandleProperty<EventHandle>,
          HandleProperty<ParameterLayoutHandle>>
{
public:
    EventParameterLayoutListAddCommand() = default;
    EventParameterLayoutListAddCommand(const EventHandle& event, const ParameterLayoutHandle& layout)
    {
        field<0>().set(event);
        field<1>().set(layout);
    }
    ZEVO_RESULT apply() override;
};

class EventParameterLayoutListRemoveCommand
    : public CommandOf<EventParameterLayoutListRemoveCommand, HandleProperty<EventHandle>,
          HandleProperty<ParameterLayoutHandle>>
{
public:
    EventParameterLayoutListRemoveCommand() = default;
    EventParameterLayoutListRemoveCommand(const EventHandle& event, const ParameterLayoutHandle& layout)
    {
        field<0>().set(event);
        field<1>().set(layout);
    }
    ZEVO_RESULT apply() override;
};

class EventAssignTimelineCommand : public CommandOf<EventAssignTimelineCommand, HandleProperty<EventHandle>,
                                       HandleProperty<TimelineHandle>>
{
public:
    EventAssignTimelineCommand() = default;
    EventAssignTimelineCommand(const EventHandle& event, const TimelineHandle& timeline)
    {
        field<0>().set(event);
        field<1>().set(timeline);
    }
    ZEVO_RESULT apply() override;
};

class EventAssignInputBusCommand : public CommandOf<EventAssignInputBusCommand, HandleProperty<EventHandle>,
                                       HandleProperty<InputBusHandle>>
{
public:
    EventAssignInputBusCommand() = default;
    EventAssignInputBusCommand(const EventHandle& event, const InputBusHandle& inputBus)
    {
        field<0>().set(event);
        field<1>().set(inputBus);
    }
    ZEVO_RESULT apply() override;
};

class EventAssignMasterTrackCommand : public CommandOf<EventAssignMasterTrackCommand,
                                          HandleProperty<EventHandle>, HandleProperty<MasterBusHandle>>
{
public:
    EventAssignMasterTrackCommand() = default;
    EventAssignMasterTrackCommand(const EventHandle& event, const MasterBusHandle& masterTrack)
    {
        field<0>().set(event);
        field<1>().set(masterTrack);
    }
    ZEVO_RESULT apply() override;
};

class CurvePointListInsertCommand : public CommandOf<CurvePointListInsertCommand, HandleProperty<CurveHandle>,
                                        FloatProperty, FloatProperty, FloatProperty, IntProperty>
{
public:
    CurvePointListInsertCommand() = default;
    CurvePointListInsertCommand(
        const CurveHandle& curve, float position, float value, float shape, int32_t pointType)
    {
        field<0>().set(curve);
        field<1>().set(position);
        field<2>().set(value);
        field<3>().set(shape);
        field<4>().set(pointType);
    }
    ZEVO_RESULT apply() override;
};

class CurvePointListInsertAtSamplePositionCommand
    : public CommandOf<CurvePointListInsertAtSamplePositionCommand, HandleProperty<CurveHandle>, IntProperty,
          FloatProperty, FloatProperty, IntProperty>
{
public:
    CurvePointListInsertAtSamplePositionCommand() = default;
    CurvePointListInsertAtSamplePositionCommand(
        const CurveHandle& curve, int32_t position, float value, float shape, int32_t pointType)
    {
        field<0>().set(curve);
        field<1>().set(position);
        field<2>().set(value);
        field<3>().set(shape);
        field<4>().set(pointType);
    }
    ZEVO_RESULT apply() override;
};

class CurvePointListRemoveCommand
    : public CommandOf<CurvePointListRemoveCommand, HandleProperty<CurveHandle>, IntProperty>
{
public:
    CurvePointListRemoveCommand() = default;
    CurvePointListRemoveCommand(const CurveHandle& curve, int32_t index)
    {
        field<0>().set(curve);
        field<1>().set(index);
    }
    ZEVO_RESULT apply() override;
};

class CurvePointListClearCommand : public CommandOf<CurvePointListClearCommand, HandleProperty<CurveHandle>>
{
public:
    CurvePointListClearCommand() = default;
    CurvePointListClearCommand(const CurveHandle& curve) { field<0>().set(curve); }
    ZEVO_RESULT apply() override;
};

class ControllerListAddCommand : public CommandOf<ControllerListAddCommand,
                                     MixinProperty<ControllerOwnerHandle>, HandleProperty<ControllerHandle>>
{
public:
    ControllerListAddCommand() = default;
    ControllerListAddCommand(const MixinHandle<ControllerOwner>& owner, const ControllerHandle& controller)
    {
        field<0>().set(owner);
        field<1>().set(controller);
    }
    ZEVO_RESULT apply() override;
};

class ControllerListRemoveCommand
    : public CommandOf<ControllerListRemoveCommand, MixinProperty<ControllerOwnerHandle>,
          HandleProperty<ControllerHandle>>
{
public:
    ControllerListRemoveCommand() = default;
    ControllerListRemoveCommand(const MixinHandle<ControllerOwner>& owner, const ControllerHandle& controller)
    {
        field<0>().set(owner);
        field<1>().set(controller);
    }
    ZEVO_RESULT apply() override;
};

class CreateMappingCommand
    : public CommandOf<CreateMappingCommand, SingletonProperty<MappingFactory>, GuidProperty>
{
public:
    CreateMappingCommand() = default;
    CreateMappingCommand(const ZEVO_GUID& id) { field<1>().set(id); }
    ZEVO_RESULT apply() override;
};

class DestroyMappingCommand : public DestroyCommandOf<DestroyMappingCommand, MappingFactory, MappingModel>
{
public:
    DestroyMappingCommand() = default;
    explicit DestroyMappingCommand(MappingModel* mapping)
        : DestroyCommandOf(mapping)
    {
    }
};

class MappingPointListInsertCommand : public CommandOf<MappingPointListInsertCommand,
                                          HandleProperty<MappingHandle>, FloatProperty, FloatProperty>
{
public:
    MappingPointListInsertCommand() = default;
    MappingPointListInsertCommand(const MappingHandle& mapping, float x, float y)
    {
        field<0>().set(mapping);
        field<1>().set(x);
        field<2>().set(y);
    }
    ZEVO_RESULT apply() override;
};

class MappingPointListRemoveCommand
    : public CommandOf<MappingPointListRemoveCommand, HandleProperty<MappingHandle>, IntProperty>
{
public:
    MappingPointListRemoveCommand() = default;
    MappingPointListRemoveCommand(const MappingHandle& mapping, int32_t index)
    {
        field<0>().set(mapping);
        field<1>().set(index);
    }
    ZEVO_RESULT apply() override;
};

class CreateTimelineCommand
    : public CommandOf<CreateTimelineCommand, SingletonProperty<TimelineFactory>, GuidProperty>
{
public:
    CreateTimelineCommand() = default;
    CreateTimelineCommand(const ZEVO_GUID& id) { field<1>().set(id); }
    ZEVO_RESULT apply() override;
};

class DestroyTimelineCommand : public DestroyCommandOf<DestroyTimelineCommand, TimelineFactory, TimelineModel>
{
public:
    DestroyTimelineCommand() = default;
    explicit DestroyTimelineCommand(TimelineModel* timeline)
        : DestroyCommandOf(timeline)
    {
    }
};

class CreateInputBusCommand
    : public CommandOf<CreateInputBusCommand, SingletonProperty<InputBusFactory>, GuidProperty>
{
public:
    CreateInputBusCommand() = default;
    CreateInputBusCommand(const ZEVO_GUID& id) { field<1>().set(id); }
    ZEVO_RESULT apply() override;
};

class DestroyInputBusCommand : public DestroyCommandOf<DestroyInputBusCommand, InputBusFactory, InputBusModel>
{
public:
    DestroyInputBusCommand() = default;
    explicit DestroyInputBusCommand(InputBusModel* bus)
        : DestroyCommandOf(bus)
    {
    }
};

class CreateToolBankCommand
    : public CommandOf<CreateToolBankCommand, SingletonProperty<ToolBankFactory>, GuidProperty>
{
public:
    CreateToolBankCommand() = default;
    CreateToolBankCommand(const ZEVO_GUID& id) { field<1>().set(id); }
    ZEVO_RESULT apply() override;
};

class DestroyToolBankCommand
    : public CommandOf<DestroyToolBankCommand, SingletonProperty<ToolBankFactory>, RefProperty<ToolBankModel>>
{
public:
    DestroyToolBankCommand() = default;
    DestroyToolBankCommand(ToolBankModel* bank) { field<1>().set(bank); }
    ZEVO_RESULT apply() override;
};

class ParameterLayoutInstrumentListRepositionByInstrumentCommand
    : public CommandOf<ParameterLayoutInstrumentListRepositionByInstrumentCommand,
          HandleProperty<ParameterLayoutHandle>, MixinProperty<InstrumentHandle>, FloatProperty,
          FloatProperty>
{
public:
    ParameterLayoutInstrumentListRepositionByInstrumentCommand() = default;
    ParameterLayoutInstrumentListRepositionByInstrumentCommand(const ParameterLayoutHandle& layout,
        const MixinHandle<InstrumentModel>& instrument, float start, float length)
    {
        field<0>().set(layout);
        field<1>().set(instrument);
        field<2>().set(start);
        field<3>().set(length);
    }
    ZEVO_RESULT apply() override;
};

class TimelineTimeLockedInstrumentListAddCommand
    : public CommandOf<TimelineTimeLockedInstrumentListAddCommand, HandleProperty<TimelineHandle>,
          MixinProperty<InstrumentHandle>, IntProperty, IntProperty>
{
public:
    TimelineTimeLockedInstrumentListAddCommand() = default;
    TimelineTimeLockedInstrumentListAddCommand(const TimelineHandle& timeline,
        const MixinHandle<InstrumentModel>& instrument, int32_t position, int32_t length)
    {
        field<0>().set(timeline);
        field<1>().set(instrument);
        field<2>().set(position);
        field<3>().set(length);
    }
    ZEVO_RESULT apply() override;
};

class TimelineTimeLockedInstrumentListRemoveCommand
    : public CommandOf<TimelineTimeLockedInstrumentListRemoveCommand, HandleProperty<TimelineHandle>,
          MixinProperty<InstrumentHandle>>
{
public:
    TimelineTimeLockedInstrumentListRemoveCommand() = default;
    TimelineTimeLockedInstrumentListRemoveCommand(
        const TimelineHandle& timeline, const MixinHandle<InstrumentModel>& instrument)
    {
        field<0>().set(timeline);
        field<1>().set(instrument);
    }
    ZEVO_RESULT apply() override;
};

class TimelineTimeLockedInstrumentListRepositionCommand
    : public CommandOf<TimelineTimeLockedInstrumentListRepositionCommand, HandleProperty<TimelineHandle>,
          MixinProperty<InstrumentHandle>, IntProperty, IntProperty>
{
public:
    TimelineTimeLockedInstrumentListRepositionCommand() = default;
    TimelineTimeLockedInstrumentListRepositionCommand(const TimelineHandle& timeline,
        const MixinHandle<InstrumentModel>& instrument, int32_t position, int32_t length)
    {
        field<0>().set(timeline);
        field<1>().set(instrument);
        field<2>().set(position);
        field<3>().set(length);
    }
    ZEVO_RESULT apply() override;
};

class TimelineTriggeredInstrumentListAddCommand
    : public CommandOf<TimelineTriggeredInstrumentListAddCommand, HandleProperty<TimelineHandle>,
          MixinProperty<InstrumentHandle>, IntProperty, IntProperty>
{
public:
    TimelineTriggeredInstrumentListAddCommand() = default;
    TimelineTriggeredInstrumentListAddCommand(const TimelineHandle& timeline,
        const MixinHandle<InstrumentModel>& instrument, int32_t position, int32_t length)
    {
        field<0>().set(timeline);
        field<1>().set(instrument);
        field<2>().set(position);
        field<3>().set(length);
    }
    ZEVO_RESULT apply() override;
};

} // namespace Zevo
