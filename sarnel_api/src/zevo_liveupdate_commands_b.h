// Live-update command classes 86 to 182: instruments, modulators, playlists, properties, events, side-chains
// and snapshots.
#pragma once

#include "zevo_liveupdate_apply.h"

namespace Zevo {

class TimelineTriggeredInstrumentListRemoveCommand
    : public CommandOf<TimelineTriggeredInstrumentListRemoveCommand, HandleProperty<TimelineHandle>,
          MixinProperty<InstrumentHandle>>
{
public:
    TimelineTriggeredInstrumentListRemoveCommand() = default;
    TimelineTriggeredInstrumentListRemoveCommand(
        const TimelineHandle& timeline, const MixinHandle<InstrumentModel>& instrument)
    {
        field<0>().set(timeline);
        field<1>().set(instrument);
    }
    ZEVO_RESULT apply() override;
};

class TimelineTriggeredInstrumentListRepositionCommand
    : public CommandOf<TimelineTriggeredInstrumentListRepositionCommand, HandleProperty<TimelineHandle>,
          MixinProperty<InstrumentHandle>, IntProperty, IntProperty>
{
public:
    TimelineTriggeredInstrumentListRepositionCommand() = default;
    TimelineTriggeredInstrumentListRepositionCommand(const TimelineHandle& timeline,
        const MixinHandle<InstrumentModel>& instrument, int32_t start, int32_t length)
    {
        field<0>().set(timeline);
        field<1>().set(instrument);
        field<2>().set(start);
        field<3>().set(length);
    }
    ZEVO_RESULT apply() override;
};

class ProgrammerInstrumentSetInstrumentNameCommand
    : public CommandOf<ProgrammerInstrumentSetInstrumentNameCommand,
          HandleProperty<ProgrammerInstrumentHandle>, StringProperty>
{
public:
    ProgrammerInstrumentSetInstrumentNameCommand() = default;
    ProgrammerInstrumentSetInstrumentNameCommand(
        const ProgrammerInstrumentHandle& instrument, const char* name)
    {
        field<0>().set(instrument);
        field<1>().set(name);
    }
    ZEVO_RESULT apply() override;
};

class ProgrammerInstrumentClearInstrumentNameCommand
    : public CommandOf<ProgrammerInstrumentClearInstrumentNameCommand,
          HandleProperty<ProgrammerInstrumentHandle>>
{
public:
    ProgrammerInstrumentClearInstrumentNameCommand() = default;
    ProgrammerInstrumentClearInstrumentNameCommand(const ProgrammerInstrumentHandle& instrument)
    {
        field<0>().set(instrument);
    }
    ZEVO_RESULT apply() override;
};

class EventInstrumentSetEventCommand : public CommandOf<EventInstrumentSetEventCommand,
                                           HandleProperty<EventInstrumentHandle>, HandleProperty<EventHandle>>
{
public:
    EventInstrumentSetEventCommand() = default;
    EventInstrumentSetEventCommand(const EventInstrumentHandle& instrument, const EventHandle& event)
    {
        field<0>().set(instrument);
        field<1>().set(event);
    }
    ZEVO_RESULT apply() override;
};

class EventInstrumentClearEventCommand
    : public CommandOf<EventInstrumentClearEventCommand, HandleProperty<EventInstrumentHandle>>
{
public:
    EventInstrumentClearEventCommand() = default;
    EventInstrumentClearEventCommand(const EventInstrumentHandle& instrument) { field<0>().set(instrument); }
    ZEVO_RESULT apply() override;
};

class CreateModulatorCommand
    : public CommandOf<CreateModulatorCommand, SingletonProperty<ModulatorFactory>, GuidProperty, IntProperty>
{
public:
    CreateModulatorCommand() = default;
    CreateModulatorCommand(const ZEVO_GUID& id, int32_t mode)
    {
        field<1>().set(id);
        field<2>().set(mode);
    }
    ZEVO_RESULT apply() override;
};

class DestroyModulatorCommand
    : public DestroyCommandOf<DestroyModulatorCommand, ModulatorFactory, ModulatorModel>
{
public:
    DestroyModulatorCommand() = default;
    explicit DestroyModulatorCommand(ModulatorModel* modulator)
        : DestroyCommandOf(modulator)
    {
    }
};

class ModulatorSetPercentageCommand
    : public CommandOf<ModulatorSetPercentageCommand, HandleProperty<ModulatorHandle>, FloatProperty>
{
public:
    ModulatorSetPercentageCommand() = default;
    ModulatorSetPercentageCommand(const ModulatorHandle& modulator, float percentage)
    {
        field<0>().set(modulator);
        field<1>().set(percentage);
    }
    ZEVO_RESULT apply() override;
};

class ModulatorSetMaximumAttenuationCommand
    : public CommandOf<ModulatorSetMaximumAttenuationCommand, HandleProperty<ModulatorHandle>, FloatProperty>
{
public:
    ModulatorSetMaximumAttenuationCommand() = default;
    ModulatorSetMaximumAttenuationCommand(const ModulatorHandle& modulator, float attenuation)
    {
        field<0>().set(modulator);
        field<1>().set(attenuation);
    }
    ZEVO_RESULT apply() override;
};

class ModulatorSetInitialValueCommand : public CommandOf<ModulatorSetInitialValueCommand,
                                            HandleProperty<ModulatorHandle>, FloatProperty, BoolProperty>
{
public:
    ModulatorSetInitialValueCommand() = default;
    ModulatorSetInitialValueCommand(const ModulatorHandle& modulator, float value, bool isPercentage)
    {
        field<0>().set(modulator);
        field<1>().set(value);
        field<2>().set(isPercentage);
    }
    ZEVO_RESULT apply() override;
};

class ModulatorSetPeakValueCommand : public CommandOf<ModulatorSetPeakValueCommand,
                                         HandleProperty<ModulatorHandle>, FloatProperty, BoolProperty>
{
public:
    ModulatorSetPeakValueCommand() = default;
    ModulatorSetPeakValueCommand(const ModulatorHandle& modulator, float value, bool isPercentage)
    {
        field<0>().set(modulator);
        field<1>().set(value);
        field<2>().set(isPercentage);
    }
    ZEVO_RESULT apply() override;
};

class ModulatorSetSustainValueCommand : public CommandOf<ModulatorSetSustainValueCommand,
                                            HandleProperty<ModulatorHandle>, FloatProperty, BoolProperty>
{
public:
    ModulatorSetSustainValueCommand() = default;
    ModulatorSetSustainValueCommand(const ModulatorHandle& modulator, float value, bool isPercentage)
    {
        field<0>().set(modulator);
        field<1>().set(value);
        field<2>().set(isPercentage);
    }
    ZEVO_RESULT apply() override;
};

class ModulatorSetAttackTimeCommand
    : public CommandOf<ModulatorSetAttackTimeCommand, HandleProperty<ModulatorHandle>, FloatProperty>
{
public:
    ModulatorSetAttackTimeCommand() = default;
    ModulatorSetAttackTimeCommand(const ModulatorHandle& modulator, float time)
    {
        field<0>().set(modulator);
        field<1>().set(time);
    }
    ZEVO_RESULT apply() override;
};

class ModulatorSetHoldTimeCommand
    : public CommandOf<ModulatorSetHoldTimeCommand, HandleProperty<ModulatorHandle>, FloatProperty>
{
public:
    ModulatorSetHoldTimeCommand() = default;
    ModulatorSetHoldTimeCommand(const ModulatorHandle& modulator, float time)
    {
        field<0>().set(modulator);
        field<1>().set(time);
    }
    ZEVO_RESULT apply() override;
};

class ModulatorSetDecayTimeCommand
    : public CommandOf<ModulatorSetDecayTimeCommand, HandleProperty<ModulatorHandle>, FloatProperty>
{
public:
    ModulatorSetDecayTimeCommand() = default;
    ModulatorSetDecayTimeCommand(const ModulatorHandle& modulator, float time)
    {
        field<0>().set(modulator);
        field<1>().set(time);
    }
    ZEVO_RESULT apply() override;
};

class ModulatorSetReleaseTimeCommand
    : public CommandOf<ModulatorSetReleaseTimeCommand, HandleProperty<ModulatorHandle>, FloatProperty>
{
public:
    ModulatorSetReleaseTimeCommand() = default;
    ModulatorSetReleaseTimeCommand(const ModulatorHandle& modulator, float time)
    {
        field<0>().set(modulator);
        field<1>().set(time);
    }
    ZEVO_RESULT apply() override;
};

class ModulatorSetAttackShapeCommand
    : public CommandOf<ModulatorSetAttackShapeCommand, HandleProperty<ModulatorHandle>, FloatProperty>
{
public:
    ModulatorSetAttackShapeCommand() = default;
    ModulatorSetAttackShapeCommand(const ModulatorHandle& modulator, float shape)
    {
        field<0>().set(modulator);
        field<1>().set(shape);
    }
    ZEVO_RESULT apply() override;
};

class ModulatorSetDecayShapeCommand
    : public CommandOf<ModulatorSetDecayShapeCommand, HandleProperty<ModulatorHandle>, FloatProperty>
{
public:
    ModulatorSetDecayShapeCommand() = default;
    ModulatorSetDecayShapeCommand(const ModulatorHandle& modulator, float shape)
    {
        field<0>().set(modulator);
        field<1>().set(shape);
    }
    ZEVO_RESULT apply() override;
};

class ModulatorSetReleaseShapeCommand
    : public CommandOf<ModulatorSetReleaseShapeCommand, HandleProperty<ModulatorHandle>, FloatProperty>
{
public:
    ModulatorSetReleaseShapeCommand() = default;
    ModulatorSetReleaseShapeCommand(const ModulatorHandle& modulator, float shape)
    {
        field<0>().set(modulator);
        field<1>().set(shape);
    }
    ZEVO_RESULT apply() override;
};

class InstrumentSetVolumeCommand
    : public CommandOf<InstrumentSetVolumeCommand, MixinProperty<InstrumentHandle>, FloatProperty>
{
public:
    InstrumentSetVolumeCommand() = default;
    InstrumentSetVolumeCommand(const MixinHandle<InstrumentModel>& instrument, float volume)
    {
        field<0>().set(instrument);
        field<1>().set(volume);
    }
    ZEVO_RESULT apply() override;
};

class InstrumentSetPitchCommand
    : public CommandOf<InstrumentSetPitchCommand, MixinProperty<InstrumentHandle>, FloatProperty>
{
public:
    InstrumentSetPitchCommand() = default;
    InstrumentSetPitchCommand(const MixinHandle<InstrumentModel>& instrument, float pitch)
    {
        field<0>().set(instrument);
        field<1>().set(pitch);
    }
    ZEVO_RESULT apply() override;
};

class ParameterSetFixedCommand
    : public CommandOf<ParameterSetFixedCommand, HandleProperty<ParameterHandle>, BoolProperty>
{
public:
    ParameterSetFixedCommand() = default;
    ParameterSetFixedCommand(const ParameterHandle& parameter, bool fixed)
    {
        field<0>().set(parameter);
        field<1>().set(fixed);
    }
    ZEVO_RESULT apply() override;
};

class ParameterSetDefaultValueCommand
    : public CommandOf<ParameterSetDefaultValueCommand, HandleProperty<ParameterHandle>, FloatProperty>
{
public:
    ParameterSetDefaultValueCommand() = default;
    ParameterSetDefaultValueCommand(const ParameterHandle& parameter, float value)
    {
        field<0>().set(parameter);
        field<1>().set(value);
    }
    ZEVO_RESULT apply() override;
};

class PlaylistAddCommand : public CommandOf<PlaylistAddCommand, HandleProperty<PlaylistHandle>,
                               MixinProperty<InstrumentHandle>, FloatProperty>
{
public:
    PlaylistAddCommand() = default;
    PlaylistAddCommand(
        const PlaylistHandle& playlist, const MixinHandle<InstrumentModel>& instrument, float weight)
    {
        field<0>().set(playlist);
        field<1>().set(instrument);
        field<2>().set(weight);
    }
    ZEVO_RESULT apply() override;
};

class PlaylistRemoveCommand
    : public CommandOf<PlaylistRemoveCommand, HandleProperty<PlaylistHandle>, MixinProperty<InstrumentHandle>>
{
public:
    PlaylistRemoveCommand() = default;
    PlaylistRemoveCommand(const PlaylistHandle& playlist, const MixinHandle<InstrumentModel>& instrument)
    {
        field<0>().set(playlist);
        field<1>().set(instrument);
    }
    ZEVO_RESULT apply() override;
};

class PlaylistClearCommand : public CommandOf<PlaylistClearCommand, HandleProperty<PlaylistHandle>>
{
public:
    PlaylistClearCommand() = default;
    PlaylistClearCommand(const PlaylistHandle& playlist) { field<0>().set(playlist); }
    ZEVO_RESULT apply() override;
};

class PlaylistSetPlayModeCommand
    : public CommandOf<PlaylistSetPlayModeCommand, HandleProperty<PlaylistHandle>, EnumProperty<4>>
{
public:
    PlaylistSetPlayModeCommand() { field<1>().value = 3; }
    PlaylistSetPlayModeCommand(const PlaylistHandle& playlist, int32_t mode)
    {
        field<0>().set(playlist);
        field<1>().set(mode);
    }
    ZEVO_RESULT apply() override;
};

class PlaylistSetSelectionModeCommand
    : public CommandOf<PlaylistSetSelectionModeCommand, HandleProperty<PlaylistHandle>, EnumProperty<3>>
{
public:
    PlaylistSetSelectionModeCommand() { field<1>().value = 2; }
    PlaylistSetSelectionModeCommand(const PlaylistHandle& playlist, int32_t mode)
    {
        field<0>().set(playlist);
        field<1>().set(mode);
    }
    ZEVO_RESULT apply() override;
};

class PropertyModulatorListAddCommand : public CommandOf<PropertyModulatorListAddCommand,
                                            PropertyHandleProperty, HandleProperty<ModulatorHandle>>
{
public:
    PropertyModulatorListAddCommand() = default;
    PropertyModulatorListAddCommand(const PropertyHandle& property, const ModulatorHandle& modulator)
    {
        field<0>().set(property);
        field<1>().set(modulator);
    }
    ZEVO_RESULT apply() override;
};

class PropertyModulatorListRemoveCommand : public CommandOf<PropertyModulatorListRemoveCommand,
                                               PropertyHandleProperty, HandleProperty<ModulatorHandle>>
{
public:
    PropertyModulatorListRemoveCommand() = default;
    PropertyModulatorListRemoveCommand(const PropertyHandle& property, const ModulatorHandle& modulator)
    {
        field<0>().set(property);
        field<1>().set(modulator);
    }
    ZEVO_RESULT apply() override;
};

class PropertyControllerListAddCommand : public CommandOf<PropertyControllerListAddCommand,
                                             PropertyHandleProperty, HandleProperty<ControllerHandle>>
{
public:
    PropertyControllerListAddCommand() = default;
    PropertyControllerListAddCommand(const PropertyHandle& property, const ControllerHandle& controller)
    {
        field<0>().set(property);
        field<1>().set(controller);
    }
    ZEVO_RESULT apply() override;
};

class PropertyControllerListRemoveCommand : public CommandOf<PropertyControllerListRemoveCommand,
                                                PropertyHandleProperty, HandleProperty<ControllerHandle>>
{
public:
    PropertyControllerListRemoveCommand() = default;
    PropertyControllerListRemoveCommand(const PropertyHandle& property, const ControllerHandle& controller)
    {
        field<0>().set(property);
        field<1>().set(controller);
    }
    ZEVO_RESULT apply() override;
};

class PropertySetAutomationMethodCommand
    : public CommandOf<PropertySetAutomationMethodCommand, PropertyHandleProperty, EnumProperty<7>>
{
public:
    PropertySetAutomationMethodCommand() { field<1>().value = 6; }
    PropertySetAutomationMethodCommand(const PropertyHandle& property, int32_t method)
    {
        field<0>().set(property);
        field<1>().set(method);
    }
    ZEVO_RESULT apply() override;
};

class CreateLooseWaveformResourceCommand : public CommandOf<CreateLooseWaveformResourceCommand,
                                               SingletonProperty<LooseWaveformResourceFactory>, GuidProperty>
{
public:
    CreateLooseWaveformResourceCommand() = default;
    CreateLooseWaveformResourceCommand(const ZEVO_GUID& id) { field<1>().set(id); }
    ZEVO_RESULT apply() override;
};

class DestroyLooseWaveformResourceCommand : public DestroyCommandOf<DestroyLooseWaveformResourceCommand,
                                                LooseWaveformResourceFactory, LooseWaveformResourceModel>
{
public:
    DestroyLooseWaveformResourceCommand() = default;
    explicit DestroyLooseWaveformResourceCommand(LooseWaveformResourceModel* resource)
        : DestroyCommandOf(resource)
    {
    }
};

class CreateMultiInstrumentCommand
    : public CommandOf<CreateMultiInstrumentCommand, SingletonProperty<MultiInstrumentFactory>, GuidProperty>
{
public:
    CreateMultiInstrumentCommand() = default;
    CreateMultiInstrumentCommand(const ZEVO_GUID& id) { field<1>().set(id); }
    ZEVO_RESULT apply() override;
};

class DestroyMultiInstrumentCommand
    : public DestroyCommandOf<DestroyMultiInstrumentCommand, MultiInstrumentFactory, MultiInstrumentModel>
{
public:
    DestroyMultiInstrumentCommand() = default;
    explicit DestroyMultiInstrumentCommand(MultiInstrumentModel* instrument)
        : DestroyCommandOf(instrument)
    {
    }
};

class CreateSpawningInstrumentCommand : public CommandOf<CreateSpawningInstrumentCommand,
                                            SingletonProperty<SpawningInstrumentFactory>, GuidProperty>
{
public:
    CreateSpawningInstrumentCommand() = default;
    CreateSpawningInstrumentCommand(const ZEVO_GUID& id) { field<1>().set(id); }
    ZEVO_RESULT apply() override;
};

class DestroySpawningInstrumentCommand : public DestroyCommandOf<DestroySpawningInstrumentCommand,
                                             SpawningInstrumentFactory, SpawningInstrumentModel>
{
public:
    DestroySpawningInstrumentCommand() = default;
    explicit DestroySpawningInstrumentCommand(SpawningInstrumentModel* instrument)
        : DestroyCommandOf(instrument)
    {
    }
};

class CreateEffectInstrumentCommand
    : public CommandOf<CreateEffectInstrumentCommand, SingletonProperty<EffectInstrumentFactory>,
          GuidProperty, GuidProperty>
{
public:
    CreateEffectInstrumentCommand() = default;
    CreateEffectInstrumentCommand(const ZEVO_GUID& id, const ZEVO_GUID& pluginEffect)
    {
        field<1>().set(id);
        field<2>().set(pluginEffect);
    }
    ZEVO_RESULT apply() override;
};

class DestroyEffectInstrumentCommand
    : public DestroyCommandOf<DestroyEffectInstrumentCommand, EffectInstrumentFactory, EffectInstrumentModel>
{
public:
    DestroyEffectInstrumentCommand() = default;
    explicit DestroyEffectInstrumentCommand(EffectInstrumentModel* instrument)
        : DestroyCommandOf(instrument)
    {
    }
};

class CreateWaveformInstrumentCommand : public CommandOf<CreateWaveformInstrumentCommand,
                                            SingletonProperty<WaveformInstrumentFactory>, GuidProperty>
{
public:
    CreateWaveformInstrumentCommand() = default;
    CreateWaveformInstrumentCommand(const ZEVO_GUID& id) { field<1>().set(id); }
    ZEVO_RESULT apply() override;
};

class DestroyWaveformInstrumentCommand : public DestroyCommandOf<DestroyWaveformInstrumentCommand,
                                             WaveformInstrumentFactory, WaveformInstrumentModel>
{
public:
    DestroyWaveformInstrumentCommand() = default;
    explicit DestroyWaveformInstrumentCommand(WaveformInstrumentModel* instrument)
        : DestroyCommandOf(instrument)
    {
    }
};

class WaveformInstrumentSetResourceCommand
    : public CommandOf<WaveformInstrumentSetResourceCommand, HandleProperty<WaveformInstrumentHandle>,
          HandleProperty<ModelHandle<WaveformResourceModel>>>
{
public:
    WaveformInstrumentSetResourceCommand() = default;
    WaveformInstrumentSetResourceCommand(
        const WaveformInstrumentHandle& instrument, const ModelHandle<WaveformResourceModel>& resource)
    {
        field<0>().set(instrument);
        field<1>().set(resource);
    }
    ZEVO_RESULT apply() override;
};

class PlaylistChangeWeightCommand
    : public CommandOf<PlaylistChangeWeightCommand, HandleProperty<PlaylistHandle>,
          MixinProperty<InstrumentHandle>, FloatProperty>
{
public:
    PlaylistChangeWeightCommand() = default;
    PlaylistChangeWeightCommand(
        const PlaylistHandle& playlist, const MixinHandle<InstrumentModel>& instrument, float weight)
    {
        field<0>().set(playlist);
        field<1>().set(instrument);
        field<2>().set(weight);
    }
    ZEVO_RESULT apply() override;
};

class EventSetMaximumPolyphonyCommand
    : public CommandOf<EventSetMaximumPolyphonyCommand, HandleProperty<EventHandle>, IntProperty>
{
public:
    EventSetMaximumPolyphonyCommand() = default;
    EventSetMaximumPolyphonyCommand(const EventHandle& event, int32_t maximum)
    {
        field<0>().set(event);
        field<1>().set(maximum);
    }
    ZEVO_RESULT apply() override;
};

class EventSetPriorityCommand
    : public CommandOf<EventSetPriorityCommand, HandleProperty<EventHandle>, IntProperty>
{
public:
    EventSetPriorityCommand() = default;
    EventSetPriorityCommand(const EventHandle& event, int32_t priority)
    {
        field<0>().set(event);
        field<1>().set(priority);
    }
    ZEVO_RESULT apply() override;
};

class EventSetPolyphonyLimitBehaviorCommand
    : public CommandOf<EventSetPolyphonyLimitBehaviorCommand, HandleProperty<EventHandle>, IntProperty>
{
public:
    EventSetPolyphonyLimitBehaviorCommand() = default;
    EventSetPolyphonyLimitBehaviorCommand(const EventHandle& event, int32_t behavior)
    {
        field<0>().set(event);
        field<1>().set(behavior);
    }
    ZEVO_RESULT apply() override;
};

class EventUserPropertyFloatListSetCommand : public CommandOf<EventUserPropertyFloatListSetCommand,
                                                 HandleProperty<EventHandle>, StringProperty, FloatProperty>
{
public:
    EventUserPropertyFloatListSetCommand() = default;
    EventUserPropertyFloatListSetCommand(const EventHandle& event, const char* name, float value)
    {
        field<0>().set(event);
        field<1>().set(name);
        field<2>().set(value);
    }
    ZEVO_RESULT apply() override;
};

class EventUserPropertyFloatListRemoveCommand
    : public CommandOf<EventUserPropertyFloatListRemoveCommand, HandleProperty<EventHandle>, StringProperty>
{
public:
    EventUserPropertyFloatListRemoveCommand() = default;
    EventUserPropertyFloatListRemoveCommand(const EventHandle& event, const char* name)
    {
        field<0>().set(event);
        field<1>().set(name);
    }
    ZEVO_RESULT apply() override;
};

class EventUserPropertyStringListSetCommand : public CommandOf<EventUserPropertyStringListSetCommand,
                                                  HandleProperty<EventHandle>, StringProperty, StringProperty>
{
public:
    EventUserPropertyStringListSetCommand() = default;
    EventUserPropertyStringListSetCommand(const EventHandle& event, const char* name, const char* value)
    {
        field<0>().set(event);
        field<1>().set(name);
        field<2>().set(value);
    }
    ZEVO_RESULT apply() override;
};

class EventUserPropertyStringListRemoveCommand
    : public CommandOf<EventUserPropertyStringListRemoveCommand, HandleProperty<EventHandle>, StringProperty>
{
public:
    EventUserPropertyStringListRemoveCommand() = default;
    EventUserPropertyStringListRemoveCommand(const EventHandle& event, const char* name)
    {
        field<0>().set(event);
        field<1>().set(name);
    }
    ZEVO_RESULT apply() override;
};

class ParameterSetNameCommand
    : public CommandOf<ParameterSetNameCommand, HandleProperty<ParameterHandle>, StringProperty>
{
public:
    ParameterSetNameCommand() = default;
    ParameterSetNameCommand(const ParameterHandle& parameter, const char* name)
    {
        field<0>().set(parameter);
        field<1>().set(name);
    }
    ZEVO_RESULT apply() override;
};

class CreateSideChainEffectCommand
    : public CommandOf<CreateSideChainEffectCommand, SingletonProperty<SideChainEffectFactory>, GuidProperty>
{
public:
    CreateSideChainEffectCommand() = default;
    CreateSideChainEffectCommand(const ZEVO_GUID& id) { field<1>().set(id); }
    ZEVO_RESULT apply() override;
};

class DestroySideChainEffectCommand
    : public DestroyCommandOf<DestroySideChainEffectCommand, SideChainEffectFactory, SideChainEffectModel>
{
public:
    DestroySideChainEffectCommand() = default;
    explicit DestroySideChainEffectCommand(SideChainEffectModel* effect)
        : DestroyCommandOf(effect)
    {
    }
};

class SideChainEffectSetSoloCommand
    : public CommandOf<SideChainEffectSetSoloCommand, HandleProperty<SideChainEffectHandle>, BoolProperty>
{
public:
    SideChainEffectSetSoloCommand() = default;
    SideChainEffectSetSoloCommand(const SideChainEffectHandle& sideChain, bool solo)
    {
        field<0>().set(sideChain);
        field<1>().set(solo);
    }
    ZEVO_RESULT apply() override;
};

class SideChainTargetListAddCommand : public CommandOf<SideChainTargetListAddCommand,
                                          HandleProperty<SideChainEffectHandle>, MixinProperty<EffectHandle>>
{
public:
    SideChainTargetListAddCommand() = default;
    SideChainTargetListAddCommand(
        const SideChainEffectHandle& sideChain, const MixinHandle<EffectModel>& effect)
    {
        field<0>().set(sideChain);
        field<1>().set(effect);
    }
    ZEVO_RESULT apply() override;
};

class SideChainTargetListRemoveCommand
    : public CommandOf<SideChainTargetListRemoveCommand, HandleProperty<SideChainEffectHandle>,
          MixinProperty<EffectHandle>>
{
public:
    SideChainTargetListRemoveCommand() = default;
    SideChainTargetListRemoveCommand(
        const SideChainEffectHandle& sideChain, const MixinHandle<EffectModel>& effect)
    {
        field<0>().set(sideChain);
        field<1>().set(effect);
    }
    ZEVO_RESULT apply() override;
};

class SideChainEffectSetActiveCommand
    : public CommandOf<SideChainEffectSetActiveCommand, HandleProperty<SideChainEffectHandle>, BoolProperty>
{
public:
    SideChainEffectSetActiveCommand() = default;
    SideChainEffectSetActiveCommand(const SideChainEffectHandle& sideChain, bool active)
    {
        field<0>().set(sideChain);
        field<1>().set(active);
    }
    ZEVO_RESULT apply() override;
};

class CreatePluginEffectCommand : public CommandOf<CreatePluginEffectCommand,
                                      SingletonProperty<PluginEffectFactory>, GuidProperty, StringProperty>
{
public:
    CreatePluginEffectCommand() = default;
    CreatePluginEffectCommand(const ZEVO_GUID& id, const char* plugin)
    {
        field<1>().set(id);
        field<2>().set(plugin);
    }
    ZEVO_RESULT apply() override;
};

class DestroyPluginEffectCommand
    : public DestroyCommandOf<DestroyPluginEffectCommand, PluginEffectFactory, PluginEffectModel>
{
public:
    DestroyPluginEffectCommand() = default;
    explicit DestroyPluginEffectCommand(PluginEffectModel* effect)
        : DestroyCommandOf(effect)
    {
    }
};

class CreateSnapshotCommand
    : public CommandOf<CreateSnapshotCommand, SingletonProperty<SnapshotFactory>, GuidProperty>
{
public:
    CreateSnapshotCommand() = default;
    CreateSnapshotCommand(const ZEVO_GUID& id) { field<1>().set(id); }
    ZEVO_RESULT apply() override;
};

class DestroySnapshotCommand : public DestroyCommandOf<DestroySnapshotCommand, SnapshotFactory, SnapshotModel>
{
public:
    DestroySnapshotCommand() = default;
    explicit DestroySnapshotCommand(SnapshotModel* snapshot)
        : DestroyCommandOf(snapshot)
    {
    }
};

class SnapshotEntryListAddCommand
    : public CommandOf<SnapshotEntryListAddCommand, HandleProperty<SnapshotHandle>, PropertyHandleProperty>
{
public:
    SnapshotEntryListAddCommand() = default;
    SnapshotEntryListAddCommand(const SnapshotHandle& snapshot, const PropertyHandle& property)
    {
        field<0>().set(snapshot);
        field<1>().set(property);
    }
    ZEVO_RESULT apply() override;
};

class SnapshotEntryListRemoveCommand
    : public CommandOf<SnapshotEntryListRemoveCommand, HandleProperty<SnapshotHandle>, PropertyHandleProperty>
{
public:
    SnapshotEntryListRemoveCommand() = default;
    SnapshotEntryListRemoveCommand(const SnapshotHandle& snapshot, const PropertyHandle& property)
    {
        field<0>().set(snapshot);
        field<1>().set(property);
    }
    ZEVO_RESULT apply() override;
};

class SnapshotEntrySetValueCommand
    : public CommandOf<SnapshotEntrySetValueCommand, HandleProperty<SnapshotHandle>, PropertyHandleProperty,
          FloatProperty>
{
public:
    SnapshotEntrySetValueCommand() = default;
    SnapshotEntrySetValueCommand(const SnapshotHandle& snapshot, const PropertyHandle& property, float value)
    {
        field<0>().set(snapshot);
        field<1>().set(property);
        field<2>().set(value);
    }
    ZEVO_RESULT apply() override;
};

class SnapshotSetPriorityCommand
    : public CommandOf<SnapshotSetPriorityCommand, HandleProperty<SnapshotHandle>, IntProperty>
{
public:
    SnapshotSetPriorityCommand() = default;
    SnapshotSetPriorityCommand(const SnapshotHandle& snapshot, int32_t priority)
    {
        field<0>().set(snapshot);
        field<1>().set(priority);
    }
    ZEVO_RESULT apply() override;
};

class InstrumentSetOffset3DDistanceCommand
    : public CommandOf<InstrumentSetOffset3DDistanceCommand, MixinProperty<InstrumentHandle>, FloatProperty>
{
public:
    InstrumentSetOffset3DDistanceCommand() = default;
    InstrumentSetOffset3DDistanceCommand(const MixinHandle<InstrumentModel>& instrument, float distance)
    {
        field<0>().set(instrument);
        field<1>().set(distance);
    }
    ZEVO_RESULT apply() override;
};

class PropertyAssignMappingCommand
    : public CommandOf<PropertyAssignMappingCommand, PropertyHandleProperty, HandleProperty<MappingHandle>>
{
public:
    PropertyAssignMappingCommand() = default;
    PropertyAssignMappingCommand(const PropertyHandle& property, const MappingHandle& mapping)
    {
        field<0>().set(property);
        field<1>().set(mapping);
    }
    ZEVO_RESULT apply() override;
};

class InstrumentSetLoopCountCommand
    : public CommandOf<InstrumentSetLoopCountCommand, MixinProperty<InstrumentHandle>, IntProperty>
{
public:
    InstrumentSetLoopCountCommand() = default;
    InstrumentSetLoopCountCommand(const MixinHandle<InstrumentModel>& instrument, int32_t count)
    {
        field<0>().set(instrument);
        field<1>().set(count);
    }
    ZEVO_RESULT apply() override;
};

class InstrumentSetCutoffCommand
    : public CommandOf<InstrumentSetCutoffCommand, MixinProperty<InstrumentHandle>, BoolProperty>
{
public:
    InstrumentSetCutoffCommand() = default;
    InstrumentSetCutoffCommand(const MixinHandle<InstrumentModel>& instrument, bool cutoff)
    {
        field<0>().set(instrument);
        field<1>().set(cutoff);
    }
    ZEVO_RESULT apply() override;
};

class SpawningInstrumentSetMaximumSpawnPolyphonyCommand
    : public CommandOf<SpawningInstrumentSetMaximumSpawnPolyphonyCommand,
          HandleProperty<SpawningInstrumentHandle>, IntProperty>
{
public:
    SpawningInstrumentSetMaximumSpawnPolyphonyCommand() = default;
    SpawningInstrumentSetMaximumSpawnPolyphonyCommand(
        const SpawningInstrumentHandle& instrument, int32_t maximum)
    {
        field<0>().set(instrument);
        field<1>().set(maximum);
    }
    ZEVO_RESULT apply() override;
};

class SpawningInstrumentSetSpawnCountCommand : public CommandOf<SpawningInstrumentSetSpawnCountCommand,
                                                   HandleProperty<SpawningInstrumentHandle>, IntProperty>
{
public:
    SpawningInstrumentSetSpawnCountCommand() = default;
    SpawningInstrumentSetSpawnCountCommand(const SpawningInstrumentHandle& instrument, int32_t count)
    {
        field<0>().set(instrument);
        field<1>().set(count);
    }
    ZEVO_RESULT apply() override;
};

class SpawningInstrumentSetSpawnTimeRangeCommand
    : public CommandOf<SpawningInstrumentSetSpawnTimeRangeCommand, HandleProperty<SpawningInstrumentHandle>,
          FloatProperty, FloatProperty>
{
public:
    SpawningInstrumentSetSpawnTimeRangeCommand() = default;
    SpawningInstrumentSetSpawnTimeRangeCommand(
        const SpawningInstrumentHandle& instrument, float minimum, float maximum)
    {
        field<0>().set(instrument);
        field<1>().set(minimum);
        field<2>().set(maximum);
    }
    ZEVO_RESULT apply() override;
};

class InstrumentSetTriggerChanceCommand
    : public CommandOf<InstrumentSetTriggerChanceCommand, MixinProperty<InstrumentHandle>, FloatProperty>
{
public:
    InstrumentSetTriggerChanceCommand() = default;
    InstrumentSetTriggerChanceCommand(const MixinHandle<InstrumentModel>& instrument, float chance)
    {
        field<0>().set(instrument);
        field<1>().set(chance);
    }
    ZEVO_RESULT apply() override;
};

class InstrumentSetTriggerDelayCommand : public CommandOf<InstrumentSetTriggerDelayCommand,
                                             MixinProperty<InstrumentHandle>, FloatProperty, FloatProperty>
{
public:
    InstrumentSetTriggerDelayCommand() = default;
    InstrumentSetTriggerDelayCommand(
        const MixinHandle<InstrumentModel>& instrument, float minimum, float maximum)
    {
        field<0>().set(instrument);
        field<1>().set(minimum);
        field<2>().set(maximum);
    }
    ZEVO_RESULT apply() override;
};

class InstrumentSetQuantizationCommand : public CommandOf<InstrumentSetQuantizationCommand,
                                             MixinProperty<InstrumentHandle>, IntProperty, EnumProperty<3>>
{
public:
    InstrumentSetQuantizationCommand() = default;
    InstrumentSetQuantizationCommand(
        const MixinHandle<InstrumentModel>& instrument, int32_t multiplier, int32_t unit)
    {
        field<0>().set(instrument);
        field<1>().set(multiplier);
        field<2>().set(unit);
    }
    ZEVO_RESULT apply() override;
};

class VCAStripListAddCommand
    : public CommandOf<VCAStripListAddCommand, MixinProperty<MixerStripHandle>, HandleProperty<VCAHandle>>
{
public:
    VCAStripListAddCommand() = default;
    VCAStripListAddCommand(const MixinHandle<MixerStrip>& strip, const VCAHandle& vca)
    {
        field<0>().set(strip);
        field<1>().set(vca);
    }
    ZEVO_RESULT apply() override;
};

class VCAStripListRemoveCommand
    : public CommandOf<VCAStripListRemoveCommand, MixinProperty<MixerStripHandle>, HandleProperty<VCAHandle>>
{
public:
    VCAStripListRemoveCommand() = default;
    VCAStripListRemoveCommand(const MixinHandle<MixerStrip>& strip, const VCAHandle& vca)
    {
        field<0>().set(strip);
        field<1>().set(vca);
    }
    ZEVO_RESULT apply() override;
};

class EventInstrumentGetOrCreateParameterStubCommand
    : public CommandOf<EventInstrumentGetOrCreateParameterStubCommand, HandleProperty<EventInstrumentHandle>,
          HandleProperty<ParameterHandle>, IntProperty>
{
public:
    EventInstrumentGetOrCreateParameterStubCommand() = default;
    EventInstrumentGetOrCreateParameterStubCommand(
        const EventInstrumentHandle& instrument, const ParameterHandle& parameter, int32_t propertyIndex)
    {
        field<0>().set(instrument);
        field<1>().set(parameter);
        field<2>().set(propertyIndex);
    }
    ZEVO_RESULT apply() override;
};

class ParameterStubSetInitialValueCommand
    : public CommandOf<ParameterStubSetInitialValueCommand, HandleProperty<EventInstrumentHandle>,
          HandleProperty<ParameterHandle>, FloatProperty>
{
public:
    ParameterStubSetInitialValueCommand() = default;
    ParameterStubSetInitialValueCommand(
        const EventInstrumentHandle& instrument, const ParameterHandle& parameter, float value)
    {
        field<0>().set(instrument);
        field<1>().set(parameter);
        field<2>().set(value);
    }
    ZEVO_RESULT apply() override;
};

class EventInstrumentSetSnapshotIntensityCommand
    : public CommandOf<EventInstrumentSetSnapshotIntensityCommand, HandleProperty<EventInstrumentHandle>,
          FloatProperty>
{
public:
    EventInstrumentSetSnapshotIntensityCommand() = default;
    EventInstrumentSetSnapshotIntensityCommand(const EventInstrumentHandle& instrument, float intensity)
    {
        field<0>().set(instrument);
        field<1>().set(intensity);
    }
    ZEVO_RESULT apply() override;
};

class TimelineSustainPointListAddCommand
    : public CommandOf<TimelineSustainPointListAddCommand, HandleProperty<TimelineHandle>, IntProperty>
{
public:
    TimelineSustainPointListAddCommand() = default;
    TimelineSustainPointListAddCommand(const TimelineHandle& timeline, int32_t position)
    {
        field<0>().set(timeline);
        field<1>().set(position);
    }
    ZEVO_RESULT apply() override;
};

} // namespace Zevo
