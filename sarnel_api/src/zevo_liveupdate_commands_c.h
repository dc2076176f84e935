// Live-update command classes 183 to 257: timeline contents, transition timelines, single values and
// model-hash synchronisation.
#pragma once

#include "zevo_liveupdate_apply.h"

namespace Zevo {

class TimelineSustainPointListRemoveCommand
    : public CommandOf<TimelineSustainPointListRemoveCommand, HandleProperty<TimelineHandle>, IntProperty>
{
public:
    TimelineSustainPointListRemoveCommand() = default;
    TimelineSustainPointListRemoveCommand(const TimelineHandle& timeline, int32_t position)
    {
        field<0>().set(timeline);
        field<1>().set(position);
    }
    ZEVO_RESULT apply() override;
};

class TimelineCreateNamedMarkerCommand
    : public CommandOf<TimelineCreateNamedMarkerCommand, HandleProperty<TimelineHandle>, GuidProperty>
{
public:
    TimelineCreateNamedMarkerCommand() = default;
    TimelineCreateNamedMarkerCommand(const TimelineHandle& timeline, const ZEVO_GUID& marker)
    {
        field<0>().set(timeline);
        field<1>().set(marker);
    }
    ZEVO_RESULT apply() override;
};

class NamedMarkerDestroyCommand
    : public CommandOf<NamedMarkerDestroyCommand, HandleProperty<TimelineHandle>, GuidProperty>
{
public:
    NamedMarkerDestroyCommand() = default;
    NamedMarkerDestroyCommand(const TimelineHandle& timeline, const ZEVO_GUID& marker)
    {
        field<0>().set(timeline);
        field<1>().set(marker);
    }
    ZEVO_RESULT apply() override;
};

class TimelineCreateTransitionRegionCommand
    : public CommandOf<TimelineCreateTransitionRegionCommand, HandleProperty<TimelineHandle>, GuidProperty>
{
public:
    TimelineCreateTransitionRegionCommand() = default;
    TimelineCreateTransitionRegionCommand(const TimelineHandle& timeline, const ZEVO_GUID& region)
    {
        field<0>().set(timeline);
        field<1>().set(region);
    }
    ZEVO_RESULT apply() override;
};

class TransitionRegionDestroyCommand
    : public CommandOf<TransitionRegionDestroyCommand, HandleProperty<TimelineHandle>, GuidProperty>
{
public:
    TransitionRegionDestroyCommand() = default;
    TransitionRegionDestroyCommand(const TimelineHandle& timeline, const ZEVO_GUID& region)
    {
        field<0>().set(timeline);
        field<1>().set(region);
    }
    ZEVO_RESULT apply() override;
};

class NamedMarkerSetNameCommand : public CommandOf<NamedMarkerSetNameCommand, HandleProperty<TimelineHandle>,
                                      GuidProperty, StringProperty>
{
public:
    NamedMarkerSetNameCommand() = default;
    NamedMarkerSetNameCommand(const TimelineHandle& timeline, const ZEVO_GUID& marker, const char* name)
    {
        field<0>().set(timeline);
        field<1>().set(marker);
        field<2>().set(name);
    }
    ZEVO_RESULT apply() override;
};

class NamedMarkerSetPositionCommand : public CommandOf<NamedMarkerSetPositionCommand,
                                          HandleProperty<TimelineHandle>, GuidProperty, IntProperty>
{
public:
    NamedMarkerSetPositionCommand() = default;
    NamedMarkerSetPositionCommand(const TimelineHandle& timeline, const ZEVO_GUID& marker, int32_t position)
    {
        field<0>().set(timeline);
        field<1>().set(marker);
        field<2>().set(position);
    }
    ZEVO_RESULT apply() override;
};

class TransitionRegionSetDestinationCommand : public CommandOf<TransitionRegionSetDestinationCommand,
                                                  HandleProperty<TimelineHandle>, GuidProperty, GuidProperty>
{
public:
    TransitionRegionSetDestinationCommand() = default;
    TransitionRegionSetDestinationCommand(
        const TimelineHandle& timeline, const ZEVO_GUID& region, const ZEVO_GUID& destination)
    {
        field<0>().set(timeline);
        field<1>().set(region);
        field<2>().set(destination);
    }
    ZEVO_RESULT apply() override;
};

class TransitionRegionClearDestinationCommand
    : public CommandOf<TransitionRegionClearDestinationCommand, HandleProperty<TimelineHandle>, GuidProperty>
{
public:
    TransitionRegionClearDestinationCommand() = default;
    TransitionRegionClearDestinationCommand(const TimelineHandle& timeline, const ZEVO_GUID& region)
    {
        field<0>().set(timeline);
        field<1>().set(region);
    }
    ZEVO_RESULT apply() override;
};

class TransitionRegionSetRangeCommand
    : public CommandOf<TransitionRegionSetRangeCommand, HandleProperty<TimelineHandle>, GuidProperty,
          IntProperty, IntProperty>
{
public:
    TransitionRegionSetRangeCommand() = default;
    TransitionRegionSetRangeCommand(
        const TimelineHandle& timeline, const ZEVO_GUID& region, int32_t start, int32_t end)
    {
        field<0>().set(timeline);
        field<1>().set(region);
        field<2>().set(start);
        field<3>().set(end);
    }
    ZEVO_RESULT apply() override;
};

class TransitionRegionAddParameterConditionCommand
    : public CommandOf<TransitionRegionAddParameterConditionCommand, HandleProperty<TimelineHandle>,
          GuidProperty, HandleProperty<ParameterHandle>, FloatProperty, FloatProperty>
{
public:
    TransitionRegionAddParameterConditionCommand() = default;
    TransitionRegionAddParameterConditionCommand(const TimelineHandle& timeline, const ZEVO_GUID& region,
        const ParameterHandle& parameter, float minimum, float maximum)
    {
        field<0>().set(timeline);
        field<1>().set(region);
        field<2>().set(parameter);
        field<3>().set(minimum);
        field<4>().set(maximum);
    }
    ZEVO_RESULT apply() override;
};

class TransitionRegionSetQuantizationCommand
    : public CommandOf<TransitionRegionSetQuantizationCommand, HandleProperty<TimelineHandle>, GuidProperty,
          IntProperty, EnumProperty<3>>
{
public:
    TransitionRegionSetQuantizationCommand() = default;
    TransitionRegionSetQuantizationCommand(
        const TimelineHandle& timeline, const ZEVO_GUID& region, int32_t multiplier, int32_t unit)
    {
        field<0>().set(timeline);
        field<1>().set(region);
        field<2>().set(multiplier);
        field<3>().set(unit);
    }
    ZEVO_RESULT apply() override;
};

class TransitionRegionSetPriorityIndexCommand : public CommandOf<TransitionRegionSetPriorityIndexCommand,
                                                    HandleProperty<TimelineHandle>, GuidProperty, IntProperty>
{
public:
    TransitionRegionSetPriorityIndexCommand() = default;
    TransitionRegionSetPriorityIndexCommand(
        const TimelineHandle& timeline, const ZEVO_GUID& region, int32_t priority)
    {
        field<0>().set(timeline);
        field<1>().set(region);
        field<2>().set(priority);
    }
    ZEVO_RESULT apply() override;
};

class TransitionTimelineSetLengthCommand : public CommandOf<TransitionTimelineSetLengthCommand,
                                               HandleProperty<TimelineHandle>, GuidProperty, IntProperty>
{
public:
    TransitionTimelineSetLengthCommand() = default;
    TransitionTimelineSetLengthCommand(
        const TimelineHandle& timeline, const ZEVO_GUID& region, int32_t length)
    {
        field<0>().set(timeline);
        field<1>().set(region);
        field<2>().set(length);
    }
    ZEVO_RESULT apply() override;
};

class TransitionTimelineCreateControllerOverrideCommand
    : public CommandOf<TransitionTimelineCreateControllerOverrideCommand, HandleProperty<TimelineHandle>,
          GuidProperty, HandleProperty<ControllerHandle>, GuidProperty>
{
public:
    TransitionTimelineCreateControllerOverrideCommand() = default;
    TransitionTimelineCreateControllerOverrideCommand(const TimelineHandle& timeline, const ZEVO_GUID& region,
        const ControllerHandle& controller, const ZEVO_GUID& curve)
    {
        field<0>().set(timeline);
        field<1>().set(region);
        field<2>().set(controller);
        field<3>().set(curve);
    }
    ZEVO_RESULT apply() override;
};

class TransitionTimelineDestroyControllerOverrideCommand
    : public CommandOf<TransitionTimelineDestroyControllerOverrideCommand, HandleProperty<TimelineHandle>,
          GuidProperty, HandleProperty<ControllerHandle>>
{
public:
    TransitionTimelineDestroyControllerOverrideCommand() = default;
    TransitionTimelineDestroyControllerOverrideCommand(
        const TimelineHandle& timeline, const ZEVO_GUID& region, const ControllerHandle& controller)
    {
        field<0>().set(timeline);
        field<1>().set(region);
        field<2>().set(controller);
    }
    ZEVO_RESULT apply() override;
};

class InstrumentSetAutoPitchParameterCommand
    : public CommandOf<InstrumentSetAutoPitchParameterCommand, MixinProperty<InstrumentHandle>,
          HandleProperty<ParameterHandle>>
{
public:
    InstrumentSetAutoPitchParameterCommand() = default;
    InstrumentSetAutoPitchParameterCommand(
        const MixinHandle<InstrumentModel>& instrument, const ParameterHandle& parameter)
    {
        field<0>().set(instrument);
        field<1>().set(parameter);
    }
    ZEVO_RESULT apply() override;
};

class InstrumentSetAutoPitchReferenceCommand
    : public CommandOf<InstrumentSetAutoPitchReferenceCommand, MixinProperty<InstrumentHandle>, FloatProperty>
{
public:
    InstrumentSetAutoPitchReferenceCommand() = default;
    InstrumentSetAutoPitchReferenceCommand(const MixinHandle<InstrumentModel>& instrument, float value)
    {
        field<0>().set(instrument);
        field<1>().set(value);
    }
    ZEVO_RESULT apply() override;
};

class InstrumentSetInitialSeekPositionCommand : public CommandOf<InstrumentSetInitialSeekPositionCommand,
                                                    MixinProperty<InstrumentHandle>, FloatProperty>
{
public:
    InstrumentSetInitialSeekPositionCommand() = default;
    InstrumentSetInitialSeekPositionCommand(const MixinHandle<InstrumentModel>& instrument, float value)
    {
        field<0>().set(instrument);
        field<1>().set(value);
    }
    ZEVO_RESULT apply() override;
};

class TimelineCreateTempoMarkerCommand
    : public CommandOf<TimelineCreateTempoMarkerCommand, HandleProperty<TimelineHandle>, GuidProperty>
{
public:
    TimelineCreateTempoMarkerCommand() = default;
    TimelineCreateTempoMarkerCommand(const TimelineHandle& timeline, const ZEVO_GUID& marker)
    {
        field<0>().set(timeline);
        field<1>().set(marker);
    }
    ZEVO_RESULT apply() override;
};

class TempoMarkerDestroyCommand
    : public CommandOf<TempoMarkerDestroyCommand, HandleProperty<TimelineHandle>, GuidProperty>
{
public:
    TempoMarkerDestroyCommand() = default;
    TempoMarkerDestroyCommand(const TimelineHandle& timeline, const ZEVO_GUID& marker)
    {
        field<0>().set(timeline);
        field<1>().set(marker);
    }
    ZEVO_RESULT apply() override;
};

class TempoMarkerSetPositionCommand : public CommandOf<TempoMarkerSetPositionCommand,
                                          HandleProperty<TimelineHandle>, GuidProperty, IntProperty>
{
public:
    TempoMarkerSetPositionCommand() = default;
    TempoMarkerSetPositionCommand(const TimelineHandle& timeline, const ZEVO_GUID& marker, int32_t position)
    {
        field<0>().set(timeline);
        field<1>().set(marker);
        field<2>().set(position);
    }
    ZEVO_RESULT apply() override;
};

class TempoMarkerSetTempoCommand : public CommandOf<TempoMarkerSetTempoCommand,
                                       HandleProperty<TimelineHandle>, GuidProperty, FloatProperty>
{
public:
    TempoMarkerSetTempoCommand() = default;
    TempoMarkerSetTempoCommand(const TimelineHandle& timeline, const ZEVO_GUID& marker, float tempo)
    {
        field<0>().set(timeline);
        field<1>().set(marker);
        field<2>().set(tempo);
    }
    ZEVO_RESULT apply() override;
};

class TempoMarkerSetTimeSignatureCommand
    : public CommandOf<TempoMarkerSetTimeSignatureCommand, HandleProperty<TimelineHandle>, GuidProperty,
          TimeSignatureProperty>
{
public:
    TempoMarkerSetTimeSignatureCommand() = default;
    TempoMarkerSetTimeSignatureCommand(
        const TimelineHandle& timeline, const ZEVO_GUID& marker, int32_t numerator, int32_t denominator)
    {
        field<0>().set(timeline);
        field<1>().set(marker);
        field<2>().set(numerator, denominator);
    }
    ZEVO_RESULT apply() override;
};

class ModulatorSetEnvelopeModulationAmountCommand
    : public CommandOf<ModulatorSetEnvelopeModulationAmountCommand, HandleProperty<ModulatorHandle>,
          FloatProperty>
{
public:
    ModulatorSetEnvelopeModulationAmountCommand() = default;
    ModulatorSetEnvelopeModulationAmountCommand(const ModulatorHandle& modulator, float amount)
    {
        field<0>().set(modulator);
        field<1>().set(amount);
    }
    ZEVO_RESULT apply() override;
};

class ModulatorSetEnvelopeMaximumAttenuationCommand
    : public CommandOf<ModulatorSetEnvelopeMaximumAttenuationCommand, HandleProperty<ModulatorHandle>,
          FloatProperty>
{
public:
    ModulatorSetEnvelopeMaximumAttenuationCommand() = default;
    ModulatorSetEnvelopeMaximumAttenuationCommand(const ModulatorHandle& modulator, float attenuation)
    {
        field<0>().set(modulator);
        field<1>().set(attenuation);
    }
    ZEVO_RESULT apply() override;
};

class ModulatorSetEnvelopeThresholdRangeCommand
    : public CommandOf<ModulatorSetEnvelopeThresholdRangeCommand, HandleProperty<ModulatorHandle>,
          FloatProperty, FloatProperty>
{
public:
    ModulatorSetEnvelopeThresholdRangeCommand() = default;
    ModulatorSetEnvelopeThresholdRangeCommand(const ModulatorHandle& modulator, float minimum, float maximum)
    {
        field<0>().set(modulator);
        field<1>().set(minimum);
        field<2>().set(maximum);
    }
    ZEVO_RESULT apply() override;
};

class TransitionRegionSetTransitionChanceCommand
    : public CommandOf<TransitionRegionSetTransitionChanceCommand, HandleProperty<TimelineHandle>,
          GuidProperty, FloatProperty>
{
public:
    TransitionRegionSetTransitionChanceCommand() = default;
    TransitionRegionSetTransitionChanceCommand(
        const TimelineHandle& timeline, const ZEVO_GUID& region, float chance)
    {
        field<0>().set(timeline);
        field<1>().set(region);
        field<2>().set(chance);
    }
    ZEVO_RESULT apply() override;
};

class TransitionTimelineAddTriggeredInstrumentCommand
    : public CommandOf<TransitionTimelineAddTriggeredInstrumentCommand, HandleProperty<TimelineHandle>,
          GuidProperty, MixinProperty<InstrumentHandle>, IntProperty, IntProperty>
{
public:
    TransitionTimelineAddTriggeredInstrumentCommand() = default;
    TransitionTimelineAddTriggeredInstrumentCommand(const TimelineHandle& timeline, const ZEVO_GUID& region,
        const MixinHandle<InstrumentModel>& instrument, int32_t start, int32_t length)
    {
        field<0>().set(timeline);
        field<1>().set(region);
        field<2>().set(instrument);
        field<3>().set(start);
        field<4>().set(length);
    }
    ZEVO_RESULT apply() override;
};

class TransitionTimelineRemoveTriggeredInstrumentCommand
    : public CommandOf<TransitionTimelineRemoveTriggeredInstrumentCommand, HandleProperty<TimelineHandle>,
          GuidProperty, MixinProperty<InstrumentHandle>>
{
public:
    TransitionTimelineRemoveTriggeredInstrumentCommand() = default;
    TransitionTimelineRemoveTriggeredInstrumentCommand(const TimelineHandle& timeline,
        const ZEVO_GUID& region, const MixinHandle<InstrumentModel>& instrument)
    {
        field<0>().set(timeline);
        field<1>().set(region);
        field<2>().set(instrument);
    }
    ZEVO_RESULT apply() override;
};

class TransitionTimelineRepositionTriggeredInstrumentCommand
    : public CommandOf<TransitionTimelineRepositionTriggeredInstrumentCommand, HandleProperty<TimelineHandle>,
          GuidProperty, MixinProperty<InstrumentHandle>, IntProperty, IntProperty>
{
public:
    TransitionTimelineRepositionTriggeredInstrumentCommand() = default;
    TransitionTimelineRepositionTriggeredInstrumentCommand(const TimelineHandle& timeline,
        const ZEVO_GUID& region, const MixinHandle<InstrumentModel>& instrument, int32_t start,
        int32_t length)
    {
        field<0>().set(timeline);
        field<1>().set(region);
        field<2>().set(instrument);
        field<3>().set(start);
        field<4>().set(length);
    }
    ZEVO_RESULT apply() override;
};

class TransitionTimelineAddTimelockedInstrumentCommand
    : public CommandOf<TransitionTimelineAddTimelockedInstrumentCommand, HandleProperty<TimelineHandle>,
          GuidProperty, MixinProperty<InstrumentHandle>, IntProperty, IntProperty>
{
public:
    TransitionTimelineAddTimelockedInstrumentCommand() = default;
    TransitionTimelineAddTimelockedInstrumentCommand(const TimelineHandle& timeline, const ZEVO_GUID& region,
        const MixinHandle<InstrumentModel>& instrument, int32_t start, int32_t length)
    {
        field<0>().set(timeline);
        field<1>().set(region);
        field<2>().set(instrument);
        field<3>().set(start);
        field<4>().set(length);
    }
    ZEVO_RESULT apply() override;
};

class TransitionTimelineRemoveTimelockedInstrumentCommand
    : public CommandOf<TransitionTimelineRemoveTimelockedInstrumentCommand, HandleProperty<TimelineHandle>,
          GuidProperty, MixinProperty<InstrumentHandle>>
{
public:
    TransitionTimelineRemoveTimelockedInstrumentCommand() = default;
    TransitionTimelineRemoveTimelockedInstrumentCommand(const TimelineHandle& timeline,
        const ZEVO_GUID& region, const MixinHandle<InstrumentModel>& instrument)
    {
        field<0>().set(timeline);
        field<1>().set(region);
        field<2>().set(instrument);
    }
    ZEVO_RESULT apply() override;
};

class TransitionTimelineRepositionTimelockedInstrumentCommand
    : public CommandOf<TransitionTimelineRepositionTimelockedInstrumentCommand,
          HandleProperty<TimelineHandle>, GuidProperty, MixinProperty<InstrumentHandle>, IntProperty,
          IntProperty>
{
public:
    TransitionTimelineRepositionTimelockedInstrumentCommand() = default;
    TransitionTimelineRepositionTimelockedInstrumentCommand(const TimelineHandle& timeline,
        const ZEVO_GUID& region, const MixinHandle<InstrumentModel>& instrument, int32_t start,
        int32_t length)
    {
        field<0>().set(timeline);
        field<1>().set(region);
        field<2>().set(instrument);
        field<3>().set(start);
        field<4>().set(length);
    }
    ZEVO_RESULT apply() override;
};

class InstrumentSetMaximumPolyphonyCommand
    : public CommandOf<InstrumentSetMaximumPolyphonyCommand, MixinProperty<InstrumentHandle>, IntProperty>
{
public:
    InstrumentSetMaximumPolyphonyCommand() = default;
    InstrumentSetMaximumPolyphonyCommand(const MixinHandle<InstrumentModel>& instrument, int32_t polyphony)
    {
        field<0>().set(instrument);
        field<1>().set(polyphony);
    }
    ZEVO_RESULT apply() override;
};

class EventSetDopplerScaleCommand
    : public CommandOf<EventSetDopplerScaleCommand, HandleProperty<EventHandle>, FloatProperty>
{
public:
    EventSetDopplerScaleCommand() = default;
    EventSetDopplerScaleCommand(const EventHandle& event, float scale)
    {
        field<0>().set(event);
        field<1>().set(scale);
    }
    ZEVO_RESULT apply() override;
};

class SnapshotSetIntensityCommand
    : public CommandOf<SnapshotSetIntensityCommand, HandleProperty<SnapshotHandle>, FloatProperty>
{
public:
    SnapshotSetIntensityCommand() { field<1>().value = 100.0f; }
    SnapshotSetIntensityCommand(const SnapshotHandle& snapshot, float intensity)
    {
        field<0>().set(snapshot);
        field<1>().set(intensity);
    }
    ZEVO_RESULT apply() override;
};

class SnapshotSetBlendingSnapshotCommand
    : public CommandOf<SnapshotSetBlendingSnapshotCommand, HandleProperty<SnapshotHandle>, BoolProperty>
{
public:
    SnapshotSetBlendingSnapshotCommand() = default;
    SnapshotSetBlendingSnapshotCommand(const SnapshotHandle& snapshot, bool blending)
    {
        field<0>().set(snapshot);
        field<1>().set(blending);
    }
    ZEVO_RESULT apply() override;
};

class SnapshotSetModeCommand
    : public CommandOf<SnapshotSetModeCommand, HandleProperty<SnapshotHandle>, EnumProperty<7>>
{
public:
    SnapshotSetModeCommand() { field<1>().value = 5; }
    SnapshotSetModeCommand(const SnapshotHandle& snapshot, int32_t mode)
    {
        field<0>().set(snapshot);
        field<1>().set(mode);
    }
    ZEVO_RESULT apply() override;
};

class InstrumentSetPolyphonyLimitBehaviorCommand
    : public CommandOf<InstrumentSetPolyphonyLimitBehaviorCommand, MixinProperty<InstrumentHandle>,
          IntProperty>
{
public:
    InstrumentSetPolyphonyLimitBehaviorCommand() = default;
    InstrumentSetPolyphonyLimitBehaviorCommand(
        const MixinHandle<InstrumentModel>& instrument, int32_t behavior)
    {
        field<0>().set(instrument);
        field<1>().set(behavior);
    }
    ZEVO_RESULT apply() override;
};

class EventSetSchedulingModeCommand
    : public CommandOf<EventSetSchedulingModeCommand, HandleProperty<EventHandle>, IntProperty>
{
public:
    EventSetSchedulingModeCommand() = default;
    EventSetSchedulingModeCommand(const EventHandle& event, int32_t mode)
    {
        field<0>().set(event);
        field<1>().set(mode);
    }
    ZEVO_RESULT apply() override;
};

class PluginEffectSetNameCommand
    : public CommandOf<PluginEffectSetNameCommand, HandleProperty<PluginEffectHandle>, StringProperty>
{
public:
    PluginEffectSetNameCommand() = default;
    PluginEffectSetNameCommand(const PluginEffectHandle& effect, const char* name)
    {
        field<0>().set(effect);
        field<1>().set(name);
    }
    ZEVO_RESULT apply() override;
};

class ManagerCompareConnectTimeHashCommand
    : public CommandOf<ManagerCompareConnectTimeHashCommand, HashRecordListProperty, SyncManagerProperty>
{
public:
    ManagerCompareConnectTimeHashCommand() = default;
    ManagerCompareConnectTimeHashCommand(
        const BankHashRecord* hashes, int hashesCount, LiveUpdateSyncManager* manager)
    {
        field<0>().set(hashes, hashesCount);
        field<1>().set(manager);
    }
    ZEVO_RESULT apply() override;
};

class ManagerCompareLoadTimeHashCommand
    : public CommandOf<ManagerCompareLoadTimeHashCommand, HashRecordProperty, SyncManagerProperty>
{
public:
    ManagerCompareLoadTimeHashCommand() = default;
    ManagerCompareLoadTimeHashCommand(const BankHashRecord& hash, LiveUpdateSyncManager* manager)
    {
        field<0>().set(hash);
        field<1>().set(manager);
    }
    ZEVO_RESULT apply() override;
};

class PropertySetTypeCommand
    : public CommandOf<PropertySetTypeCommand, PropertyHandleProperty, EnumProperty<3>>
{
public:
    PropertySetTypeCommand() { field<1>().value = 2; }
    PropertySetTypeCommand(const PropertyHandle& property, int32_t type)
    {
        field<0>().set(property);
        field<1>().set(type);
    }
    ZEVO_RESULT apply() override;
};

class TransitionRegionSetAllowImmediateTransitionsCommand
    : public CommandOf<TransitionRegionSetAllowImmediateTransitionsCommand, HandleProperty<TimelineHandle>,
          GuidProperty, BoolProperty>
{
public:
    TransitionRegionSetAllowImmediateTransitionsCommand() = default;
    TransitionRegionSetAllowImmediateTransitionsCommand(
        const TimelineHandle& timeline, const ZEVO_GUID& region, bool allow)
    {
        field<0>().set(timeline);
        field<1>().set(region);
        field<2>().set(allow);
    }
    ZEVO_RESULT apply() override;
};

class SpawningInstrumentSetSpawnPolyphonyLimitBehaviorCommand
    : public CommandOf<SpawningInstrumentSetSpawnPolyphonyLimitBehaviorCommand,
          HandleProperty<SpawningInstrumentHandle>, IntProperty>
{
public:
    SpawningInstrumentSetSpawnPolyphonyLimitBehaviorCommand() { field<1>().value = 4; }
    SpawningInstrumentSetSpawnPolyphonyLimitBehaviorCommand(
        const SpawningInstrumentHandle& instrument, int32_t behavior)
    {
        field<0>().set(instrument);
        field<1>().set(behavior);
    }
    ZEVO_RESULT apply() override;
};

class RoutableSetOutputChannelLayoutCommand : public CommandOf<RoutableSetOutputChannelLayoutCommand,
                                                  MixinProperty<RoutableHandle>, IntProperty, IntProperty>
{
public:
    RoutableSetOutputChannelLayoutCommand()
    {
        field<1>().value = 2;
        field<2>().value = -1;
    }
    RoutableSetOutputChannelLayoutCommand(
        const MixinHandle<Routable>& routable, int32_t speakerMode, int32_t channelMask)
    {
        field<0>().set(routable);
        field<1>().set(speakerMode);
        field<2>().set(channelMask);
    }
    ZEVO_RESULT apply() override;
};

class BusSetInputChannelLayoutCommand
    : public CommandOf<BusSetInputChannelLayoutCommand, MixinProperty<BusHandle>, IntProperty>
{
public:
    BusSetInputChannelLayoutCommand() = default;
    BusSetInputChannelLayoutCommand(const MixinHandle<BusModel>& bus, int32_t layout)
    {
        field<0>().set(bus);
        field<1>().set(layout);
    }
    ZEVO_RESULT apply() override;
};

class EffectSetInputChannelLayoutCommand
    : public CommandOf<EffectSetInputChannelLayoutCommand, MixinProperty<EffectHandle>, IntProperty>
{
public:
    EffectSetInputChannelLayoutCommand() { field<1>().value = 2; }
    EffectSetInputChannelLayoutCommand(const MixinHandle<EffectModel>& effect, int32_t layout)
    {
        field<0>().set(effect);
        field<1>().set(layout);
    }
    ZEVO_RESULT apply() override;
};

class TransitionTimelineSetLeadInLengthCommand
    : public CommandOf<TransitionTimelineSetLeadInLengthCommand, HandleProperty<TimelineHandle>, GuidProperty,
          IntProperty>
{
public:
    TransitionTimelineSetLeadInLengthCommand() = default;
    TransitionTimelineSetLeadInLengthCommand(
        const TimelineHandle& timeline, const ZEVO_GUID& region, int32_t length)
    {
        field<0>().set(timeline);
        field<1>().set(region);
        field<2>().set(length);
    }
    ZEVO_RESULT apply() override;
};

class TransitionTimelineSetLeadOutLengthCommand
    : public CommandOf<TransitionTimelineSetLeadOutLengthCommand, HandleProperty<TimelineHandle>,
          GuidProperty, IntProperty>
{
public:
    TransitionTimelineSetLeadOutLengthCommand() = default;
    TransitionTimelineSetLeadOutLengthCommand(
        const TimelineHandle& timeline, const ZEVO_GUID& region, int32_t length)
    {
        field<0>().set(timeline);
        field<1>().set(region);
        field<2>().set(length);
    }
    ZEVO_RESULT apply() override;
};

class TransitionTimelineCreateLeadInCurveCommand
    : public CommandOf<TransitionTimelineCreateLeadInCurveCommand, HandleProperty<TimelineHandle>,
          GuidProperty, HandleProperty<BusWithInputsHandle>, GuidProperty>
{
public:
    TransitionTimelineCreateLeadInCurveCommand() = default;
    TransitionTimelineCreateLeadInCurveCommand(const TimelineHandle& timeline, const ZEVO_GUID& region,
        const BusWithInputsHandle& bus, const ZEVO_GUID& curve)
    {
        field<0>().set(timeline);
        field<1>().set(region);
        field<2>().set(bus);
        field<3>().set(curve);
    }
    ZEVO_RESULT apply() override;
};

class TransitionTimelineDestroyLeadInCurveCommand
    : public CommandOf<TransitionTimelineDestroyLeadInCurveCommand, HandleProperty<TimelineHandle>,
          GuidProperty, HandleProperty<BusWithInputsHandle>>
{
public:
    TransitionTimelineDestroyLeadInCurveCommand() = default;
    TransitionTimelineDestroyLeadInCurveCommand(
        const TimelineHandle& timeline, const ZEVO_GUID& region, const BusWithInputsHandle& bus)
    {
        field<0>().set(timeline);
        field<1>().set(region);
        field<2>().set(bus);
    }
    ZEVO_RESULT apply() override;
};

class TransitionTimelineCreateLeadOutCurveCommand
    : public CommandOf<TransitionTimelineCreateLeadOutCurveCommand, HandleProperty<TimelineHandle>,
          GuidProperty, HandleProperty<BusWithInputsHandle>, GuidProperty>
{
public:
    TransitionTimelineCreateLeadOutCurveCommand() = default;
    TransitionTimelineCreateLeadOutCurveCommand(const TimelineHandle& timeline, const ZEVO_GUID& region,
        const BusWithInputsHandle& bus, const ZEVO_GUID& curve)
    {
        field<0>().set(timeline);
        field<1>().set(region);
        field<2>().set(bus);
        field<3>().set(curve);
    }
    ZEVO_RESULT apply() override;
};

class TransitionTimelineDestroyLeadOutCurveCommand
    : public CommandOf<TransitionTimelineDestroyLeadOutCurveCommand, HandleProperty<TimelineHandle>,
          GuidProperty, HandleProperty<BusWithInputsHandle>>
{
public:
    TransitionTimelineDestroyLeadOutCurveCommand() = default;
    TransitionTimelineDestroyLeadOutCurveCommand(
        const TimelineHandle& timeline, const ZEVO_GUID& region, const BusWithInputsHandle& bus)
    {
        field<0>().set(timeline);
        field<1>().set(region);
        field<2>().set(bus);
    }
    ZEVO_RESULT apply() override;
};

class TransitionTimelineAssignCurveMappingCommand
    : public CommandOf<TransitionTimelineAssignCurveMappingCommand, HandleProperty<TimelineHandle>,
          GuidProperty, HandleProperty<MappingHandle>>
{
public:
    TransitionTimelineAssignCurveMappingCommand() = default;
    TransitionTimelineAssignCurveMappingCommand(
        const TimelineHandle& timeline, const ZEVO_GUID& region, const MappingHandle& mapping)
    {
        field<0>().set(timeline);
        field<1>().set(region);
        field<2>().set(mapping);
    }
    ZEVO_RESULT apply() override;
};

class BusSetMaximumPolyphonyCommand
    : public CommandOf<BusSetMaximumPolyphonyCommand, MixinProperty<BusHandle>, IntProperty>
{
public:
    BusSetMaximumPolyphonyCommand() = default;
    BusSetMaximumPolyphonyCommand(const MixinHandle<BusModel>& bus, int32_t polyphony)
    {
        field<0>().set(bus);
        field<1>().set(polyphony);
    }
    ZEVO_RESULT apply() override;
};

class BusSetPolyphonyLimitBehaviorCommand
    : public CommandOf<BusSetPolyphonyLimitBehaviorCommand, MixinProperty<BusHandle>, IntProperty>
{
public:
    BusSetPolyphonyLimitBehaviorCommand() = default;
    BusSetPolyphonyLimitBehaviorCommand(const MixinHandle<BusModel>& bus, int32_t behavior)
    {
        field<0>().set(bus);
        field<1>().set(behavior);
    }
    ZEVO_RESULT apply() override;
};

class TransitionRegionRemoveParameterConditionByParameterCommand
    : public CommandOf<TransitionRegionRemoveParameterConditionByParameterCommand,
          HandleProperty<TimelineHandle>, GuidProperty, HandleProperty<ParameterHandle>>
{
public:
    TransitionRegionRemoveParameterConditionByParameterCommand() = default;
    TransitionRegionRemoveParameterConditionByParameterCommand(
        const TimelineHandle& timeline, const ZEVO_GUID& region, const ParameterHandle& parameter)
    {
        field<0>().set(timeline);
        field<1>().set(region);
        field<2>().set(parameter);
    }
    ZEVO_RESULT apply() override;
};

class ParameterLayoutInstrumentListRemoveCommand
    : public CommandOf<ParameterLayoutInstrumentListRemoveCommand, HandleProperty<ParameterLayoutHandle>,
          MixinProperty<InstrumentHandle>, FloatProperty, FloatProperty>
{
public:
    ParameterLayoutInstrumentListRemoveCommand() = default;
    ParameterLayoutInstrumentListRemoveCommand(const ParameterLayoutHandle& layout,
        const MixinHandle<InstrumentModel>& instrument, float start, float length)
    {
        field<0>().set(layout);
        field<1>().set(instrument);
        field<2>().set(start);
        field<3>().set(length);
    }
    ZEVO_RESULT apply() override;
};

class ParameterLayoutInstrumentListRepositionCommand
    : public CommandOf<ParameterLayoutInstrumentListRepositionCommand, HandleProperty<ParameterLayoutHandle>,
          MixinProperty<InstrumentHandle>, FloatProperty, FloatProperty, FloatProperty, FloatProperty>
{
public:
    ParameterLayoutInstrumentListRepositionCommand() = default;
    ParameterLayoutInstrumentListRepositionCommand(const ParameterLayoutHandle& layout,
        const MixinHandle<InstrumentModel>& instrument, float oldStart, float oldLength, float newStart,
        float newLength);
    ZEVO_RESULT apply() override;
};

class TransitionRegionRemoveParameterConditionCommand
    : public CommandOf<TransitionRegionRemoveParameterConditionCommand, HandleProperty<TimelineHandle>,
          GuidProperty, HandleProperty<ParameterHandle>, FloatProperty, FloatProperty>
{
public:
    TransitionRegionRemoveParameterConditionCommand() = default;
    TransitionRegionRemoveParameterConditionCommand(const TimelineHandle& timeline, const ZEVO_GUID& region,
        const ParameterHandle& parameter, float minimum, float maximum)
    {
        field<0>().set(timeline);
        field<1>().set(region);
        field<2>().set(parameter);
        field<3>().set(minimum);
        field<4>().set(maximum);
    }
    ZEVO_RESULT apply() override;
};

class InstrumentSetLeftTrimOffsetCommand
    : public CommandOf<InstrumentSetLeftTrimOffsetCommand, MixinProperty<InstrumentHandle>, IntProperty>
{
public:
    InstrumentSetLeftTrimOffsetCommand() = default;
    InstrumentSetLeftTrimOffsetCommand(const MixinHandle<InstrumentModel>& instrument, int32_t offset)
    {
        field<0>().set(instrument);
        field<1>().set(offset);
    }
    ZEVO_RESULT apply() override;
};

class InstrumentSetInitialSeekPercentCommand
    : public CommandOf<InstrumentSetInitialSeekPercentCommand, MixinProperty<InstrumentHandle>, FloatProperty>
{
public:
    InstrumentSetInitialSeekPercentCommand() = default;
    InstrumentSetInitialSeekPercentCommand(const MixinHandle<InstrumentModel>& instrument, float percent)
    {
        field<0>().set(instrument);
        field<1>().set(percent);
    }
    ZEVO_RESULT apply() override;
};

class EventSetTriggerCooldownCommand
    : public CommandOf<EventSetTriggerCooldownCommand, HandleProperty<EventHandle>, FloatProperty>
{
public:
    EventSetTriggerCooldownCommand() = default;
    EventSetTriggerCooldownCommand(const EventHandle& event, float cooldown)
    {
        field<0>().set(event);
        field<1>().set(cooldown);
    }
    ZEVO_RESULT apply() override;
};

class InstrumentSetAutoPitchAtMinimumCommand
    : public CommandOf<InstrumentSetAutoPitchAtMinimumCommand, MixinProperty<InstrumentHandle>, FloatProperty>
{
public:
    InstrumentSetAutoPitchAtMinimumCommand() = default;
    InstrumentSetAutoPitchAtMinimumCommand(const MixinHandle<InstrumentModel>& instrument, float value)
    {
        field<0>().set(instrument);
        field<1>().set(value);
    }
    ZEVO_RESULT apply() override;
};

class ParameterSetSeekSpeedAsymmetricCommand
    : public CommandOf<ParameterSetSeekSpeedAsymmetricCommand, HandleProperty<ParameterHandle>, BoolProperty>
{
public:
    ParameterSetSeekSpeedAsymmetricCommand() = default;
    ParameterSetSeekSpeedAsymmetricCommand(const ParameterHandle& parameter, bool asymmetric)
    {
        field<0>().set(parameter);
        field<1>().set(asymmetric);
    }
    ZEVO_RESULT apply() override;
};

class ParameterSetSeekSpeedDownCommand
    : public CommandOf<ParameterSetSeekSpeedDownCommand, HandleProperty<ParameterHandle>, FloatProperty>
{
public:
    ParameterSetSeekSpeedDownCommand() = default;
    ParameterSetSeekSpeedDownCommand(const ParameterHandle& parameter, float speed)
    {
        field<0>().set(parameter);
        field<1>().set(speed);
    }
    ZEVO_RESULT apply() override;
};

class ModulatorSetEnvelopeAttackTimeCommand
    : public CommandOf<ModulatorSetEnvelopeAttackTimeCommand, HandleProperty<ModulatorHandle>, FloatProperty>
{
public:
    ModulatorSetEnvelopeAttackTimeCommand() = default;
    ModulatorSetEnvelopeAttackTimeCommand(const ModulatorHandle& modulator, float time)
    {
        field<0>().set(modulator);
        field<1>().set(time);
    }
    ZEVO_RESULT apply() override;
};

class ModulatorSetEnvelopeReleaseTimeCommand
    : public CommandOf<ModulatorSetEnvelopeReleaseTimeCommand, HandleProperty<ModulatorHandle>, FloatProperty>
{
public:
    ModulatorSetEnvelopeReleaseTimeCommand() = default;
    ModulatorSetEnvelopeReleaseTimeCommand(const ModulatorHandle& modulator, float time)
    {
        field<0>().set(modulator);
        field<1>().set(time);
    }
    ZEVO_RESULT apply() override;
};

class SideChainEffectConnectToModulatorCommand
    : public CommandOf<SideChainEffectConnectToModulatorCommand, HandleProperty<SideChainEffectHandle>,
          HandleProperty<ModulatorHandle>>
{
public:
    SideChainEffectConnectToModulatorCommand() = default;
    SideChainEffectConnectToModulatorCommand(
        const SideChainEffectHandle& sideChain, const ModulatorHandle& modulator)
    {
        field<0>().set(sideChain);
        field<1>().set(modulator);
    }
    ZEVO_RESULT apply() override;
};

class SideChainEffectDisconnectFromModulatorCommand
    : public CommandOf<SideChainEffectDisconnectFromModulatorCommand, HandleProperty<SideChainEffectHandle>,
          HandleProperty<ModulatorHandle>>
{
public:
    SideChainEffectDisconnectFromModulatorCommand() = default;
    SideChainEffectDisconnectFromModulatorCommand(
        const SideChainEffectHandle& sideChain, const ModulatorHandle& modulator)
    {
        field<0>().set(sideChain);
        field<1>().set(modulator);
    }
    ZEVO_RESULT apply() override;
};

} // namespace Zevo
