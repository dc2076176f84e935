// The live-update command classes, one row per class in type-index order (the number after each row):
// its properties in wire order; the apply of each is in the apply sources of its range.
#pragma once

#include "zevo_liveupdate_apply.h"

namespace Zevo {

// Name is also passed to CommandOf, so that rows with the same property list, such as 1 and 2,
// still have separate base classes and each looks up its own slot. The property list is variadic
// because it contains commas. Only the constructor that takes values is inherited; the one without
// arguments is implicit, and builds an empty command to read into. Each new row needs its own
// apply definition. The number after a row is only a comment: the index used at run time comes
// from the type table, so rows and table have to change together.
#define ZEVO_LIVEUPDATE_COMMAND(Name, ...)                                                                  \
    class Name : public CommandOf<Name, __VA_ARGS__>                                                      \
    {                                                                                                        \
    public:                                                                                                  \
        using CommandOf::CommandOf;                                                                          \
        ZEVO_RESULT apply() override;                                                                        \
    };

// Destroying commands share one apply: the factory, the model, and the banks that list it.
#define ZEVO_LIVEUPDATE_DESTROY_COMMAND(Name, Factory, Model)                                               \
    class Name : public DestroyCommandOf<Name, Factory, Model>                                            \
    {                                                                                                        \
    public:                                                                                                  \
        using DestroyCommandOf::DestroyCommandOf;                                                            \
    };

// clang-format off
ZEVO_LIVEUPDATE_COMMAND(RoutableModeValueCommand, MixinProperty<RoutableHandle>, EnumProperty<3>, IntProperty) // 0
ZEVO_LIVEUPDATE_COMMAND(BusWithInputsAddCommand, MixinProperty<RoutableHandle>, HandleProperty<BusWithInputsHandle>) // 1
ZEVO_LIVEUPDATE_COMMAND(BusWithInputsRemoveCommand, MixinProperty<RoutableHandle>, HandleProperty<BusWithInputsHandle>) // 2
ZEVO_LIVEUPDATE_COMMAND(MixerStripSetVolumeCommand, MixinProperty<MixerStripHandle>, FloatProperty) // 3
ZEVO_LIVEUPDATE_COMMAND(BusSetPitchCommand, MixinProperty<MixerStripHandle>, FloatProperty) // 4
class PreFaderEffectListAddCommand : public CommandOf<PreFaderEffectListAddCommand, MixinProperty<BusHandle>, IntProperty, MixinProperty<EffectHandle>>
{
public:
    using CommandOf::CommandOf;
    // Written out because the macro has no place for a constructor body. Fields count from zero,
    // so this is the IntProperty between the bus and the effect, and a command built without
    // values starts with -1 there. The inherited value constructor goes through CommandOf() and
    // not through this one; it takes three arguments and sets the integer from the second, so the
    // -1 plays no part in it.
    PreFaderEffectListAddCommand() { field<1>().value = -1; }
    // The base declares apply pure, so without this override the class would be abstract and could
    // not be built. On the receiving path it runs after the payload has been read to its last byte
    // and isValid has passed for all three fields.
    ZEVO_RESULT apply() override;
}; // 5

// Removing needs no position: the value constructor takes the bus and the effect only, while
// adding takes an integer between them. Writing and reading both walk the fields purely by
// position, so the order of properties in a row is part of the wire format and has to match on
// both sides.
ZEVO_LIVEUPDATE_COMMAND(PreFaderEffectListRemoveCommand, MixinProperty<BusHandle>, MixinProperty<EffectHandle>) // 6
class PostFaderEffectListAddCommand : public CommandOf<PostFaderEffectListAddCommand, MixinProperty<BusHandle>, IntProperty, MixinProperty<EffectHandle>>
{
public:
    using CommandOf::CommandOf;
    // Command 5 has the same property list, but its preset does not reach this class: the two
    // derive from different CommandOf bases, so the -1 has to be set again here.
    PostFaderEffectListAddCommand() { field<1>().value = -1; }
    // The fields have the same classes and order as in command 5, so it is the received type index
    // alone that decides whether this apply runs or that one.
    ZEVO_RESULT apply() override;
}; // 7

// In the rows from here on, a value constructor takes as many arguments as its properties ask for,
// which is not always one each. CreateGroupBusCommand has three properties and takes two values:
// the factory takes none, the id is argument 0 and the flag argument 1.
// EffectParameterSetValueDataCommand also has three but takes four: effect 0, integer 1, and the
// bytes 2 and 3. ManagerBlindlyAcceptLegacyModelHashCommand has its bytes first, so they take 0
// and 1 and the manager takes 2. Changing a property's class in a row can therefore change the
// calls that build the command.
ZEVO_LIVEUPDATE_COMMAND(PostFaderEffectListRemoveCommand, MixinProperty<BusHandle>, MixinProperty<EffectHandle>) // 8
ZEVO_LIVEUPDATE_COMMAND(BusModeCommand, MixinProperty<BusHandle>, EnumProperty<3>) // 9
ZEVO_LIVEUPDATE_COMMAND(EffectSetBypassCommand, MixinProperty<EffectHandle>, BoolProperty) // 10
ZEVO_LIVEUPDATE_COMMAND(EffectModeCommand, MixinProperty<EffectHandle>, EnumProperty<3>) // 11
ZEVO_LIVEUPDATE_COMMAND(EffectParameterSetValueFloatCommand, MixinProperty<ParameterizedEffectHandle>, IntProperty, FloatProperty) // 12
ZEVO_LIVEUPDATE_COMMAND(EffectParameterSetValueIntCommand, MixinProperty<ParameterizedEffectHandle>, IntProperty, IntProperty) // 13
ZEVO_LIVEUPDATE_COMMAND(EffectParameterSetValueBoolCommand, MixinProperty<ParameterizedEffectHandle>, IntProperty, BoolProperty) // 14
ZEVO_LIVEUPDATE_COMMAND(EffectParameterSetValueDataCommand, MixinProperty<ParameterizedEffectHandle>, IntProperty, BytesProperty) // 15
ZEVO_LIVEUPDATE_COMMAND(SendEffectSetSoloCommand, HandleProperty<SendEffectHandle>, BoolProperty) // 16
ZEVO_LIVEUPDATE_COMMAND(SendEffectSetSendLevelCommand, HandleProperty<SendEffectHandle>, FloatProperty) // 17
ZEVO_LIVEUPDATE_COMMAND(SendEffectConnectCommand, HandleProperty<SendEffectHandle>, HandleProperty<BusWithSendsHandle>) // 18
ZEVO_LIVEUPDATE_COMMAND(SendEffectDisconnectCommand, HandleProperty<SendEffectHandle>) // 19
ZEVO_LIVEUPDATE_COMMAND(CreateGroupBusCommand, SingletonProperty<GroupBusFactory>, GuidProperty, BoolProperty) // 20
ZEVO_LIVEUPDATE_COMMAND(CreateMasterBusCommand, SingletonProperty<MasterBusFactory>, GuidProperty, BoolProperty) // 21
ZEVO_LIVEUPDATE_COMMAND(CreateReturnBusCommand, SingletonProperty<ReturnBusFactory>, GuidProperty, BoolProperty) // 22
ZEVO_LIVEUPDATE_COMMAND(CreateBuiltInEffectCommand, SingletonProperty<BuiltInEffectFactory>, GuidProperty, EnumProperty<37>) // 23
ZEVO_LIVEUPDATE_COMMAND(CreateSendEffectCommand, SingletonProperty<SendEffectFactory>, GuidProperty) // 24
ZEVO_LIVEUPDATE_COMMAND(CreateVCACommand, SingletonProperty<VCAFactory>, GuidProperty) // 25
ZEVO_LIVEUPDATE_DESTROY_COMMAND(DestroyGroupBusCommand, GroupBusFactory, GroupBusModel) // 26
ZEVO_LIVEUPDATE_DESTROY_COMMAND(DestroyMasterBusCommand, MasterBusFactory, MasterBusModel) // 27
ZEVO_LIVEUPDATE_DESTROY_COMMAND(DestroyReturnBusCommand, ReturnBusFactory, ReturnBusModel) // 28
ZEVO_LIVEUPDATE_DESTROY_COMMAND(DestroyBuiltInEffectCommand, BuiltInEffectFactory, BuiltInEffectModel) // 29
ZEVO_LIVEUPDATE_DESTROY_COMMAND(DestroySendEffectCommand, SendEffectFactory, SendEffectModel) // 30
ZEVO_LIVEUPDATE_DESTROY_COMMAND(DestroyVCACommand, VCAFactory, VCAModel) // 31
ZEVO_LIVEUPDATE_COMMAND(BusSetMuteCommand, MixinProperty<BusHandle>, BoolProperty) // 32
ZEVO_LIVEUPDATE_COMMAND(PlaybackSystemIdValueCommand, SingletonProperty<PlaybackSystem>, GuidProperty, FloatProperty) // 33
ZEVO_LIVEUPDATE_COMMAND(ManagerSendConnectTimeHashCommand, SyncManagerProperty) // 34
ZEVO_LIVEUPDATE_COMMAND(ManagerBlindlyAcceptLegacyModelHashCommand, BytesProperty, SyncManagerProperty) // 35
ZEVO_LIVEUPDATE_COMMAND(ManagerFinishSyncCommand, SyncManagerProperty) // 36
ZEVO_LIVEUPDATE_COMMAND(CreateProgrammerInstrumentCommand, SingletonProperty<ProgrammerInstrumentFactory>, GuidProperty) // 38
ZEVO_LIVEUPDATE_DESTROY_COMMAND(DestroyProgrammerInstrumentCommand, ProgrammerInstrumentFactory, ProgrammerInstrumentModel) // 39
ZEVO_LIVEUPDATE_COMMAND(CreateEventInstrumentCommand, SingletonProperty<EventInstrumentFactory>, GuidProperty) // 40
ZEVO_LIVEUPDATE_DESTROY_COMMAND(DestroyEventInstrumentCommand, EventInstrumentFactory, EventInstrumentModel) // 41
ZEVO_LIVEUPDATE_COMMAND(CreateEventCommand, SingletonProperty<EventFactory>, GuidProperty, GuidProperty) // 42
ZEVO_LIVEUPDATE_DESTROY_COMMAND(DestroyEventCommand, EventFactory, EventModel) // 43
ZEVO_LIVEUPDATE_COMMAND(ControllerAssignCurveCommand, HandleProperty<ControllerHandle>, HandleProperty<CurveHandle>) // 44
ZEVO_LIVEUPDATE_COMMAND(CreateControllerCommand, SingletonProperty<ControllerFactory>, GuidProperty) // 45
ZEVO_LIVEUPDATE_DESTROY_COMMAND(DestroyControllerCommand, ControllerFactory, ControllerModel) // 46
ZEVO_LIVEUPDATE_COMMAND(CreateCurveCommand, SingletonProperty<CurveFactory>, GuidProperty, GuidProperty) // 47
ZEVO_LIVEUPDATE_DESTROY_COMMAND(DestroyCurveCommand, CurveFactory, CurveModel) // 48
ZEVO_LIVEUPDATE_COMMAND(ParameterLayoutConnectParameterCommand, HandleProperty<ParameterLayoutHandle>, HandleProperty<ParameterHandle>) // 49
ZEVO_LIVEUPDATE_COMMAND(ParameterLayoutDisconnectParameterCommand, HandleProperty<ParameterLayoutHandle>) // 50
ZEVO_LIVEUPDATE_COMMAND(ParameterLayoutInstrumentListAddCommand, HandleProperty<ParameterLayoutHandle>, MixinProperty<InstrumentHandle>, FloatProperty, FloatProperty) // 51
ZEVO_LIVEUPDATE_COMMAND(ParameterLayoutInstrumentListRemoveByInstrumentCommand, HandleProperty<ParameterLayoutHandle>, MixinProperty<InstrumentHandle>) // 52
ZEVO_LIVEUPDATE_COMMAND(CreateParameterLayoutCommand, SingletonProperty<ParameterLayoutFactory>, GuidProperty) // 53
ZEVO_LIVEUPDATE_DESTROY_COMMAND(DestroyParameterLayoutCommand, ParameterLayoutFactory, ParameterLayoutModel) // 54
ZEVO_LIVEUPDATE_COMMAND(ParameterSetRangeCommand, HandleProperty<ParameterHandle>, FloatProperty, FloatProperty) // 55
ZEVO_LIVEUPDATE_COMMAND(ParameterSetVelocityCommand, HandleProperty<ParameterHandle>, FloatProperty) // 56
ZEVO_LIVEUPDATE_COMMAND(ParameterSetSeekSpeedCommand, HandleProperty<ParameterHandle>, FloatProperty) // 57
ZEVO_LIVEUPDATE_COMMAND(CreateParameterCommand, SingletonProperty<ParameterFactory>, GuidProperty, BoolProperty, EnumProperty<7>) // 58
ZEVO_LIVEUPDATE_DESTROY_COMMAND(DestroyParameterCommand, ParameterFactory, ParameterModel) // 59
ZEVO_LIVEUPDATE_COMMAND(EventParameterLayoutListAddCommand, HandleProperty<EventHandle>, HandleProperty<ParameterLayoutHandle>) // 60
ZEVO_LIVEUPDATE_COMMAND(EventParameterLayoutListRemoveCommand, HandleProperty<EventHandle>, HandleProperty<ParameterLayoutHandle>) // 61
ZEVO_LIVEUPDATE_COMMAND(EventAssignTimelineCommand, HandleProperty<EventHandle>, HandleProperty<TimelineHandle>) // 62
ZEVO_LIVEUPDATE_COMMAND(EventAssignInputBusCommand, HandleProperty<EventHandle>, HandleProperty<InputBusHandle>) // 63
ZEVO_LIVEUPDATE_COMMAND(EventAssignMasterTrackCommand, HandleProperty<EventHandle>, HandleProperty<MasterBusHandle>) // 64
ZEVO_LIVEUPDATE_COMMAND(CurvePointListInsertCommand, HandleProperty<CurveHandle>, FloatProperty, FloatProperty, FloatProperty, IntProperty) // 65
ZEVO_LIVEUPDATE_COMMAND(CurvePointListInsertAtSamplePositionCommand, HandleProperty<CurveHandle>, IntProperty, FloatProperty, FloatProperty, IntProperty) // 66
ZEVO_LIVEUPDATE_COMMAND(CurvePointListRemoveCommand, HandleProperty<CurveHandle>, IntProperty) // 67
ZEVO_LIVEUPDATE_COMMAND(CurvePointListClearCommand, HandleProperty<CurveHandle>) // 68
ZEVO_LIVEUPDATE_COMMAND(ControllerListAddCommand, MixinProperty<ControllerOwnerHandle>, HandleProperty<ControllerHandle>) // 69
ZEVO_LIVEUPDATE_COMMAND(ControllerListRemoveCommand, MixinProperty<ControllerOwnerHandle>, HandleProperty<ControllerHandle>) // 70
ZEVO_LIVEUPDATE_COMMAND(CreateMappingCommand, SingletonProperty<MappingFactory>, GuidProperty) // 71
ZEVO_LIVEUPDATE_DESTROY_COMMAND(DestroyMappingCommand, MappingFactory, MappingModel) // 72
ZEVO_LIVEUPDATE_COMMAND(MappingPointListInsertCommand, HandleProperty<MappingHandle>, FloatProperty, FloatProperty) // 73
ZEVO_LIVEUPDATE_COMMAND(MappingPointListRemoveCommand, HandleProperty<MappingHandle>, IntProperty) // 74
ZEVO_LIVEUPDATE_COMMAND(CreateTimelineCommand, SingletonProperty<TimelineFactory>, GuidProperty) // 75
ZEVO_LIVEUPDATE_DESTROY_COMMAND(DestroyTimelineCommand, TimelineFactory, TimelineModel) // 76
ZEVO_LIVEUPDATE_COMMAND(CreateInputBusCommand, SingletonProperty<InputBusFactory>, GuidProperty) // 77
ZEVO_LIVEUPDATE_DESTROY_COMMAND(DestroyInputBusCommand, InputBusFactory, InputBusModel) // 78
ZEVO_LIVEUPDATE_COMMAND(CreateToolBankCommand, SingletonProperty<ToolBankFactory>, GuidProperty) // 79
ZEVO_LIVEUPDATE_COMMAND(DestroyToolBankCommand, SingletonProperty<ToolBankFactory>, RefProperty<ToolBankModel>) // 80
ZEVO_LIVEUPDATE_COMMAND(ParameterLayoutInstrumentListRepositionByInstrumentCommand, HandleProperty<ParameterLayoutHandle>, MixinProperty<InstrumentHandle>, FloatProperty, FloatProperty) // 81
ZEVO_LIVEUPDATE_COMMAND(TimelineTimeLockedInstrumentListAddCommand, HandleProperty<TimelineHandle>, MixinProperty<InstrumentHandle>, IntProperty, IntProperty) // 82
ZEVO_LIVEUPDATE_COMMAND(TimelineTimeLockedInstrumentListRemoveCommand, HandleProperty<TimelineHandle>, MixinProperty<InstrumentHandle>) // 83
ZEVO_LIVEUPDATE_COMMAND(TimelineTimeLockedInstrumentListRepositionCommand, HandleProperty<TimelineHandle>, MixinProperty<InstrumentHandle>, IntProperty, IntProperty) // 84
ZEVO_LIVEUPDATE_COMMAND(TimelineTriggeredInstrumentListAddCommand, HandleProperty<TimelineHandle>, MixinProperty<InstrumentHandle>, IntProperty, IntProperty) // 85
ZEVO_LIVEUPDATE_COMMAND(TimelineTriggeredInstrumentListRemoveCommand, HandleProperty<TimelineHandle>, MixinProperty<InstrumentHandle>) // 86
ZEVO_LIVEUPDATE_COMMAND(TimelineTriggeredInstrumentListRepositionCommand, HandleProperty<TimelineHandle>, MixinProperty<InstrumentHandle>, IntProperty, IntProperty) // 87
ZEVO_LIVEUPDATE_COMMAND(ProgrammerInstrumentSetInstrumentNameCommand, HandleProperty<ProgrammerInstrumentHandle>, StringProperty) // 88
ZEVO_LIVEUPDATE_COMMAND(ProgrammerInstrumentClearInstrumentNameCommand, HandleProperty<ProgrammerInstrumentHandle>) // 89
ZEVO_LIVEUPDATE_COMMAND(EventInstrumentSetEventCommand, HandleProperty<EventInstrumentHandle>, HandleProperty<EventHandle>) // 90
ZEVO_LIVEUPDATE_COMMAND(EventInstrumentClearEventCommand, HandleProperty<EventInstrumentHandle>) // 91
ZEVO_LIVEUPDATE_COMMAND(CreateModulatorCommand, SingletonProperty<ModulatorFactory>, GuidProperty, IntProperty) // 92
ZEVO_LIVEUPDATE_DESTROY_COMMAND(DestroyModulatorCommand, ModulatorFactory, ModulatorModel) // 93
ZEVO_LIVEUPDATE_COMMAND(ModulatorSetPercentageCommand, HandleProperty<ModulatorHandle>, FloatProperty) // 95
ZEVO_LIVEUPDATE_COMMAND(ModulatorSetMaximumAttenuationCommand, HandleProperty<ModulatorHandle>, FloatProperty) // 96
ZEVO_LIVEUPDATE_COMMAND(ModulatorSetInitialValueCommand, HandleProperty<ModulatorHandle>, FloatProperty, BoolProperty) // 97
ZEVO_LIVEUPDATE_COMMAND(ModulatorSetPeakValueCommand, HandleProperty<ModulatorHandle>, FloatProperty, BoolProperty) // 98
ZEVO_LIVEUPDATE_COMMAND(ModulatorSetSustainValueCommand, HandleProperty<ModulatorHandle>, FloatProperty, BoolProperty) // 99
ZEVO_LIVEUPDATE_COMMAND(ModulatorSetAttackTimeCommand, HandleProperty<ModulatorHandle>, FloatProperty) // 100
ZEVO_LIVEUPDATE_COMMAND(ModulatorSetHoldTimeCommand, HandleProperty<ModulatorHandle>, FloatProperty) // 101
ZEVO_LIVEUPDATE_COMMAND(ModulatorSetDecayTimeCommand, HandleProperty<ModulatorHandle>, FloatProperty) // 102
ZEVO_LIVEUPDATE_COMMAND(ModulatorSetReleaseTimeCommand, HandleProperty<ModulatorHandle>, FloatProperty) // 103
ZEVO_LIVEUPDATE_COMMAND(ModulatorSetAttackShapeCommand, HandleProperty<ModulatorHandle>, FloatProperty) // 104
ZEVO_LIVEUPDATE_COMMAND(ModulatorSetDecayShapeCommand, HandleProperty<ModulatorHandle>, FloatProperty) // 105
ZEVO_LIVEUPDATE_COMMAND(ModulatorSetReleaseShapeCommand, HandleProperty<ModulatorHandle>, FloatProperty) // 106
ZEVO_LIVEUPDATE_COMMAND(InstrumentSetVolumeCommand, MixinProperty<InstrumentHandle>, FloatProperty) // 107
ZEVO_LIVEUPDATE_COMMAND(InstrumentSetPitchCommand, MixinProperty<InstrumentHandle>, FloatProperty) // 108
ZEVO_LIVEUPDATE_COMMAND(ParameterSetFixedCommand, HandleProperty<ParameterHandle>, BoolProperty) // 109
ZEVO_LIVEUPDATE_COMMAND(ParameterSetDefaultValueCommand, HandleProperty<ParameterHandle>, FloatProperty) // 110
ZEVO_LIVEUPDATE_COMMAND(PlaylistAddCommand, HandleProperty<PlaylistHandle>, MixinProperty<InstrumentHandle>, FloatProperty) // 111
ZEVO_LIVEUPDATE_COMMAND(PlaylistRemoveCommand, HandleProperty<PlaylistHandle>, MixinProperty<InstrumentHandle>) // 112
ZEVO_LIVEUPDATE_COMMAND(PlaylistClearCommand, HandleProperty<PlaylistHandle>) // 113
class PlaylistSetPlayModeCommand : public CommandOf<PlaylistSetPlayModeCommand, HandleProperty<PlaylistHandle>, EnumProperty<4>>
{
public:
    using CommandOf::CommandOf;
    // A command built without values starts with 3 in its EnumProperty<4> field instead of the
    // property class's own starting value. Reading a payload works on this same field, so the
    // preset counts only until a value arrives or is set.
    PlaylistSetPlayModeCommand() { field<1>().value = 3; }
    // A failure returned from here does not stop the packet stream by itself:
    // receiveLiveUpdateCommand logs it with the type index and returns ZEVO_OK. The log line is
    // where a maintainer has to look when a mode change did not take effect.
    ZEVO_RESULT apply() override;
}; // 114

// Shaped like command 114, a playlist handle followed by an enumeration, but the enumeration
// classes differ, with 4 as the template argument there and 3 here, and so do the starting values,
// 3 there and 2 here. Both take two arguments when built from values.
class PlaylistSetSelectionModeCommand : public CommandOf<PlaylistSetSelectionModeCommand, HandleProperty<PlaylistHandle>, EnumProperty<3>>
{
public:
    using CommandOf::CommandOf;
    // Runs after the CommandOf base has found the slot and listed the fields, so only the value is
    // left to set. The list holds pointers to the fields, not copies of them, so a later write
    // works on whatever the field holds at that time, be it this 2 or a value stored since.
    PlaylistSetSelectionModeCommand() { field<1>().value = 2; }
    // The validity check that precedes this call goes through the fields in order and stops at the
    // first that fails. If the playlist handle is not valid, the mode is not looked at and apply
    // is not called.
    ZEVO_RESULT apply() override;
}; // 115

// These four rows carry a property handle and one more handle, and take two arguments each. An add
// and its remove, 116 and 117 or 118 and 119, have the same property list, so the payload does not
// tell them apart; the type index that arrives beside the payload picks the class. If two such
// slots were swapped in the type table on one side, an add would be carried out as a remove
// without any read error.
ZEVO_LIVEUPDATE_COMMAND(PropertyModulatorListAddCommand, PropertyHandleProperty, HandleProperty<ModulatorHandle>) // 116
ZEVO_LIVEUPDATE_COMMAND(PropertyModulatorListRemoveCommand, PropertyHandleProperty, HandleProperty<ModulatorHandle>) // 117
ZEVO_LIVEUPDATE_COMMAND(PropertyControllerListAddCommand, PropertyHandleProperty, HandleProperty<ControllerHandle>) // 118
ZEVO_LIVEUPDATE_COMMAND(PropertyControllerListRemoveCommand, PropertyHandleProperty, HandleProperty<ControllerHandle>) // 119
class PropertySetAutomationMethodCommand : public CommandOf<PropertySetAutomationMethodCommand, PropertyHandleProperty, EnumProperty<7>>
{
public:
    using CommandOf::CommandOf;
    // Only the second field gets a preset, 6. The property handle in field<0>() keeps what its own
    // class starts with, so it has to be read or set before a command built this way refers to a
    // chosen property.
    PropertySetAutomationMethodCommand() { field<1>().value = 6; }
    // The command object lives in a buffer on the stack of receiveLiveUpdateCommand and is
    // destroyed when that function returns. An apply may use its fields freely while it runs but
    // must copy what it wants to keep: a pointer or reference to a field would dangle afterwards.
    ZEVO_RESULT apply() override;
}; // 120

// The numbers in this run have gaps, as 157 is followed by 167, so a row's place in the list is
// not its index. TempoMarkerSetTimeSignatureCommand has three properties and takes four values:
// the timeline is argument 0, the id argument 1, and the time signature takes 2 and 3. The widest
// rows here have five properties, such as TransitionRegionAddParameterConditionCommand. A row may
// have six at most, the size of the mProperties array; a seventh stops the build at the
// static_assert in CommandOf.
ZEVO_LIVEUPDATE_COMMAND(CreateLooseWaveformResourceCommand, SingletonProperty<LooseWaveformResourceFactory>, GuidProperty) // 121
ZEVO_LIVEUPDATE_DESTROY_COMMAND(DestroyLooseWaveformResourceCommand, LooseWaveformResourceFactory, LooseWaveformResourceModel) // 122
ZEVO_LIVEUPDATE_COMMAND(CreateMultiInstrumentCommand, SingletonProperty<MultiInstrumentFactory>, GuidProperty) // 123
ZEVO_LIVEUPDATE_DESTROY_COMMAND(DestroyMultiInstrumentCommand, MultiInstrumentFactory, MultiInstrumentModel) // 124
ZEVO_LIVEUPDATE_COMMAND(CreateSpawningInstrumentCommand, SingletonProperty<SpawningInstrumentFactory>, GuidProperty) // 125
ZEVO_LIVEUPDATE_DESTROY_COMMAND(DestroySpawningInstrumentCommand, SpawningInstrumentFactory, SpawningInstrumentModel) // 126
ZEVO_LIVEUPDATE_COMMAND(CreateEffectInstrumentCommand, SingletonProperty<EffectInstrumentFactory>, GuidProperty, GuidProperty) // 127
ZEVO_LIVEUPDATE_DESTROY_COMMAND(DestroyEffectInstrumentCommand, EffectInstrumentFactory, EffectInstrumentModel) // 128
ZEVO_LIVEUPDATE_COMMAND(CreateWaveformInstrumentCommand, SingletonProperty<WaveformInstrumentFactory>, GuidProperty) // 129
ZEVO_LIVEUPDATE_DESTROY_COMMAND(DestroyWaveformInstrumentCommand, WaveformInstrumentFactory, WaveformInstrumentModel) // 130
ZEVO_LIVEUPDATE_COMMAND(WaveformInstrumentSetResourceCommand, HandleProperty<WaveformInstrumentHandle>, HandleProperty<ModelHandle<WaveformResourceModel>>) // 131
ZEVO_LIVEUPDATE_COMMAND(PlaylistChangeWeightCommand, HandleProperty<PlaylistHandle>, MixinProperty<InstrumentHandle>, FloatProperty) // 133
ZEVO_LIVEUPDATE_COMMAND(EventSetMaximumPolyphonyCommand, HandleProperty<EventHandle>, IntProperty) // 134
ZEVO_LIVEUPDATE_COMMAND(EventSetPriorityCommand, HandleProperty<EventHandle>, IntProperty) // 135
ZEVO_LIVEUPDATE_COMMAND(EventSetPolyphonyLimitBehaviorCommand, HandleProperty<EventHandle>, IntProperty) // 136
ZEVO_LIVEUPDATE_COMMAND(EventUserPropertyFloatListSetCommand, HandleProperty<EventHandle>, StringProperty, FloatProperty) // 137
ZEVO_LIVEUPDATE_COMMAND(EventUserPropertyFloatListRemoveCommand, HandleProperty<EventHandle>, StringProperty) // 138
ZEVO_LIVEUPDATE_COMMAND(EventUserPropertyStringListSetCommand, HandleProperty<EventHandle>, StringProperty, StringProperty) // 139
ZEVO_LIVEUPDATE_COMMAND(EventUserPropertyStringListRemoveCommand, HandleProperty<EventHandle>, StringProperty) // 140
ZEVO_LIVEUPDATE_COMMAND(ParameterSetNameCommand, HandleProperty<ParameterHandle>, StringProperty) // 141
ZEVO_LIVEUPDATE_COMMAND(CreateSideChainEffectCommand, SingletonProperty<SideChainEffectFactory>, GuidProperty) // 142
ZEVO_LIVEUPDATE_DESTROY_COMMAND(DestroySideChainEffectCommand, SideChainEffectFactory, SideChainEffectModel) // 143
ZEVO_LIVEUPDATE_COMMAND(SideChainEffectSetSoloCommand, HandleProperty<SideChainEffectHandle>, BoolProperty) // 144
ZEVO_LIVEUPDATE_COMMAND(SideChainTargetListAddCommand, HandleProperty<SideChainEffectHandle>, MixinProperty<EffectHandle>) // 145
ZEVO_LIVEUPDATE_COMMAND(SideChainTargetListRemoveCommand, HandleProperty<SideChainEffectHandle>, MixinProperty<EffectHandle>) // 146
ZEVO_LIVEUPDATE_COMMAND(SideChainEffectSetActiveCommand, HandleProperty<SideChainEffectHandle>, BoolProperty) // 147
ZEVO_LIVEUPDATE_COMMAND(CreatePluginEffectCommand, SingletonProperty<PluginEffectFactory>, GuidProperty, StringProperty) // 148
ZEVO_LIVEUPDATE_DESTROY_COMMAND(DestroyPluginEffectCommand, PluginEffectFactory, PluginEffectModel) // 149
ZEVO_LIVEUPDATE_COMMAND(CreateSnapshotCommand, SingletonProperty<SnapshotFactory>, GuidProperty) // 150
ZEVO_LIVEUPDATE_DESTROY_COMMAND(DestroySnapshotCommand, SnapshotFactory, SnapshotModel) // 151
ZEVO_LIVEUPDATE_COMMAND(SnapshotEntryListAddCommand, HandleProperty<SnapshotHandle>, PropertyHandleProperty) // 152
ZEVO_LIVEUPDATE_COMMAND(SnapshotEntryListRemoveCommand, HandleProperty<SnapshotHandle>, PropertyHandleProperty) // 153
ZEVO_LIVEUPDATE_COMMAND(SnapshotEntrySetValueCommand, HandleProperty<SnapshotHandle>, PropertyHandleProperty, FloatProperty) // 154
ZEVO_LIVEUPDATE_COMMAND(SnapshotSetPriorityCommand, HandleProperty<SnapshotHandle>, IntProperty) // 155
ZEVO_LIVEUPDATE_COMMAND(InstrumentSetOffset3DDistanceCommand, MixinProperty<InstrumentHandle>, FloatProperty) // 156
ZEVO_LIVEUPDATE_COMMAND(PropertyAssignMappingCommand, PropertyHandleProperty, HandleProperty<MappingHandle>) // 157
ZEVO_LIVEUPDATE_COMMAND(InstrumentSetLoopCountCommand, MixinProperty<InstrumentHandle>, IntProperty) // 167
ZEVO_LIVEUPDATE_COMMAND(InstrumentSetCutoffCommand, MixinProperty<InstrumentHandle>, BoolProperty) // 168
ZEVO_LIVEUPDATE_COMMAND(SpawningInstrumentSetMaximumSpawnPolyphonyCommand, HandleProperty<SpawningInstrumentHandle>, IntProperty) // 169
ZEVO_LIVEUPDATE_COMMAND(SpawningInstrumentSetSpawnCountCommand, HandleProperty<SpawningInstrumentHandle>, IntProperty) // 170
ZEVO_LIVEUPDATE_COMMAND(SpawningInstrumentSetSpawnTimeRangeCommand, HandleProperty<SpawningInstrumentHandle>, FloatProperty, FloatProperty) // 171
ZEVO_LIVEUPDATE_COMMAND(InstrumentSetTriggerChanceCommand, MixinProperty<InstrumentHandle>, FloatProperty) // 173
ZEVO_LIVEUPDATE_COMMAND(InstrumentSetTriggerDelayCommand, MixinProperty<InstrumentHandle>, FloatProperty, FloatProperty) // 174
ZEVO_LIVEUPDATE_COMMAND(InstrumentSetQuantizationCommand, MixinProperty<InstrumentHandle>, IntProperty, EnumProperty<3>) // 175
ZEVO_LIVEUPDATE_COMMAND(VCAStripListAddCommand, MixinProperty<MixerStripHandle>, HandleProperty<VCAHandle>) // 177
ZEVO_LIVEUPDATE_COMMAND(VCAStripListRemoveCommand, MixinProperty<MixerStripHandle>, HandleProperty<VCAHandle>) // 178
ZEVO_LIVEUPDATE_COMMAND(EventInstrumentGetOrCreateParameterStubCommand, HandleProperty<EventInstrumentHandle>, HandleProperty<ParameterHandle>, IntProperty) // 179
ZEVO_LIVEUPDATE_COMMAND(ParameterStubSetInitialValueCommand, HandleProperty<EventInstrumentHandle>, HandleProperty<ParameterHandle>, FloatProperty) // 180
ZEVO_LIVEUPDATE_COMMAND(EventInstrumentSetSnapshotIntensityCommand, HandleProperty<EventInstrumentHandle>, FloatProperty) // 181
ZEVO_LIVEUPDATE_COMMAND(TimelineSustainPointListAddCommand, HandleProperty<TimelineHandle>, IntProperty) // 182
ZEVO_LIVEUPDATE_COMMAND(TimelineSustainPointListRemoveCommand, HandleProperty<TimelineHandle>, IntProperty) // 183
ZEVO_LIVEUPDATE_COMMAND(TimelineCreateNamedMarkerCommand, HandleProperty<TimelineHandle>, GuidProperty) // 184
ZEVO_LIVEUPDATE_COMMAND(NamedMarkerDestroyCommand, HandleProperty<TimelineHandle>, GuidProperty) // 185
ZEVO_LIVEUPDATE_COMMAND(TimelineCreateTransitionRegionCommand, HandleProperty<TimelineHandle>, GuidProperty) // 186
ZEVO_LIVEUPDATE_COMMAND(TransitionRegionDestroyCommand, HandleProperty<TimelineHandle>, GuidProperty) // 187
ZEVO_LIVEUPDATE_COMMAND(NamedMarkerSetNameCommand, HandleProperty<TimelineHandle>, GuidProperty, StringProperty) // 188
ZEVO_LIVEUPDATE_COMMAND(NamedMarkerSetPositionCommand, HandleProperty<TimelineHandle>, GuidProperty, IntProperty) // 189
ZEVO_LIVEUPDATE_COMMAND(TransitionRegionSetDestinationCommand, HandleProperty<TimelineHandle>, GuidProperty, GuidProperty) // 190
ZEVO_LIVEUPDATE_COMMAND(TransitionRegionClearDestinationCommand, HandleProperty<TimelineHandle>, GuidProperty) // 191
ZEVO_LIVEUPDATE_COMMAND(TransitionRegionSetRangeCommand, HandleProperty<TimelineHandle>, GuidProperty, IntProperty, IntProperty) // 192
ZEVO_LIVEUPDATE_COMMAND(TransitionRegionAddParameterConditionCommand, HandleProperty<TimelineHandle>, GuidProperty, HandleProperty<ParameterHandle>, FloatProperty, FloatProperty) // 193
ZEVO_LIVEUPDATE_COMMAND(TransitionRegionSetQuantizationCommand, HandleProperty<TimelineHandle>, GuidProperty, IntProperty, EnumProperty<3>) // 195
ZEVO_LIVEUPDATE_COMMAND(TransitionRegionSetPriorityIndexCommand, HandleProperty<TimelineHandle>, GuidProperty, IntProperty) // 196
ZEVO_LIVEUPDATE_COMMAND(TransitionTimelineSetLengthCommand, HandleProperty<TimelineHandle>, GuidProperty, IntProperty) // 197
ZEVO_LIVEUPDATE_COMMAND(TransitionTimelineCreateControllerOverrideCommand, HandleProperty<TimelineHandle>, GuidProperty, HandleProperty<ControllerHandle>, GuidProperty) // 198
ZEVO_LIVEUPDATE_COMMAND(TransitionTimelineDestroyControllerOverrideCommand, HandleProperty<TimelineHandle>, GuidProperty, HandleProperty<ControllerHandle>) // 199
ZEVO_LIVEUPDATE_COMMAND(InstrumentSetAutoPitchParameterCommand, MixinProperty<InstrumentHandle>, HandleProperty<ParameterHandle>) // 200
ZEVO_LIVEUPDATE_COMMAND(InstrumentSetAutoPitchReferenceCommand, MixinProperty<InstrumentHandle>, FloatProperty) // 201
ZEVO_LIVEUPDATE_COMMAND(InstrumentSetInitialSeekPositionCommand, MixinProperty<InstrumentHandle>, FloatProperty) // 202
ZEVO_LIVEUPDATE_COMMAND(TimelineCreateTempoMarkerCommand, HandleProperty<TimelineHandle>, GuidProperty) // 203
ZEVO_LIVEUPDATE_COMMAND(TempoMarkerDestroyCommand, HandleProperty<TimelineHandle>, GuidProperty) // 204
ZEVO_LIVEUPDATE_COMMAND(TempoMarkerSetPositionCommand, HandleProperty<TimelineHandle>, GuidProperty, IntProperty) // 205
ZEVO_LIVEUPDATE_COMMAND(TempoMarkerSetTempoCommand, HandleProperty<TimelineHandle>, GuidProperty, FloatProperty) // 206
ZEVO_LIVEUPDATE_COMMAND(TempoMarkerSetTimeSignatureCommand, HandleProperty<TimelineHandle>, GuidProperty, TimeSignatureProperty) // 207
ZEVO_LIVEUPDATE_COMMAND(ModulatorSetEnvelopeModulationAmountCommand, HandleProperty<ModulatorHandle>, FloatProperty) // 208
ZEVO_LIVEUPDATE_COMMAND(ModulatorSetEnvelopeMaximumAttenuationCommand, HandleProperty<ModulatorHandle>, FloatProperty) // 209
ZEVO_LIVEUPDATE_COMMAND(ModulatorSetEnvelopeThresholdRangeCommand, HandleProperty<ModulatorHandle>, FloatProperty, FloatProperty) // 210
ZEVO_LIVEUPDATE_COMMAND(TransitionRegionSetTransitionChanceCommand, HandleProperty<TimelineHandle>, GuidProperty, FloatProperty) // 212
ZEVO_LIVEUPDATE_COMMAND(TransitionTimelineAddTriggeredInstrumentCommand, HandleProperty<TimelineHandle>, GuidProperty, MixinProperty<InstrumentHandle>, IntProperty, IntProperty) // 213
ZEVO_LIVEUPDATE_COMMAND(TransitionTimelineRemoveTriggeredInstrumentCommand, HandleProperty<TimelineHandle>, GuidProperty, MixinProperty<InstrumentHandle>) // 214
ZEVO_LIVEUPDATE_COMMAND(TransitionTimelineRepositionTriggeredInstrumentCommand, HandleProperty<TimelineHandle>, GuidProperty, MixinProperty<InstrumentHandle>, IntProperty, IntProperty) // 215
ZEVO_LIVEUPDATE_COMMAND(TransitionTimelineAddTimelockedInstrumentCommand, HandleProperty<TimelineHandle>, GuidProperty, MixinProperty<InstrumentHandle>, IntProperty, IntProperty) // 216
ZEVO_LIVEUPDATE_COMMAND(TransitionTimelineRemoveTimelockedInstrumentCommand, HandleProperty<TimelineHandle>, GuidProperty, MixinProperty<InstrumentHandle>) // 217
ZEVO_LIVEUPDATE_COMMAND(TransitionTimelineRepositionTimelockedInstrumentCommand, HandleProperty<TimelineHandle>, GuidProperty, MixinProperty<InstrumentHandle>, IntProperty, IntProperty) // 218
ZEVO_LIVEUPDATE_COMMAND(InstrumentSetMaximumPolyphonyCommand, MixinProperty<InstrumentHandle>, IntProperty) // 219
ZEVO_LIVEUPDATE_COMMAND(EventSetDopplerScaleCommand, HandleProperty<EventHandle>, FloatProperty) // 220
class SnapshotSetIntensityCommand : public CommandOf<SnapshotSetIntensityCommand, HandleProperty<SnapshotHandle>, FloatProperty>
{
public:
    using CommandOf::CommandOf;
    // A command built without values starts with 100 in its FloatProperty. The value constructor
    // takes the handle and the intensity and does not pass through here, so changing this number
    // affects neither what such a command holds nor what it sends.
    SnapshotSetIntensityCommand() { field<1>().value = 100.0f; }
    // Called directly from receiveLiveUpdateCommand, on the thread that called it, so that
    // function does not return to its caller before this work is done.
    ZEVO_RESULT apply() override;
}; // 221

// This flag has no preset, unlike the intensity before it and the mode after it: a command built
// without values starts with BoolProperty's own state. The macro form is enough here, since those
// two classes differ from it only in their constructor body.
ZEVO_LIVEUPDATE_COMMAND(SnapshotSetBlendingSnapshotCommand, HandleProperty<SnapshotHandle>, BoolProperty) // 222
class SnapshotSetModeCommand : public CommandOf<SnapshotSetModeCommand, HandleProperty<SnapshotHandle>, EnumProperty<7>>
{
public:
    using CommandOf::CommandOf;
    // The starting value is 5 here, while PropertySetAutomationMethodCommand starts the same
    // class, EnumProperty<7>, at 6. The preset therefore belongs to the command and could not be
    // moved into the property class without changing one of the two.
    SnapshotSetModeCommand() { field<1>().value = 5; }
    // Writing a command does not run this: writeLiveUpdateCommand only turns the fields into
    // bytes. A sender that wants the mode changed on its own side too has to do that separately.
    ZEVO_RESULT apply() override;
}; // 223

// ManagerCompareConnectTimeHashCommand has a row so that it can be built and written, but
// receiveLiveUpdateCommand returns ZEVO_OK for index 227 before building anything, so its apply is
// not reached from there. That test compares with LIVEUPDATE_COMPARE_CONNECT_TIME_HASH and not
// with the class, so the constant and the slot have to change together. The record list takes two
// arguments and the manager one, three in all. ManagerCompareLoadTimeHashCommand has a single
// record, takes two arguments, and goes through the usual read, check and apply.
ZEVO_LIVEUPDATE_COMMAND(InstrumentSetPolyphonyLimitBehaviorCommand, MixinProperty<InstrumentHandle>, IntProperty) // 224
ZEVO_LIVEUPDATE_COMMAND(EventSetSchedulingModeCommand, HandleProperty<EventHandle>, IntProperty) // 225
ZEVO_LIVEUPDATE_COMMAND(PluginEffectSetNameCommand, HandleProperty<PluginEffectHandle>, StringProperty) // 226
ZEVO_LIVEUPDATE_COMMAND(ManagerCompareConnectTimeHashCommand, HashRecordListProperty, SyncManagerProperty) // 227
ZEVO_LIVEUPDATE_COMMAND(ManagerCompareLoadTimeHashCommand, HashRecordProperty, SyncManagerProperty) // 228
class PropertySetTypeCommand : public CommandOf<PropertySetTypeCommand, PropertyHandleProperty, EnumProperty<3>>
{
public:
    using CommandOf::CommandOf;
    // Command 115 uses the same EnumProperty<3> and also starts at 2, but each class sets its own
    // field, so changing the number here leaves that one as it is.
    PropertySetTypeCommand() { field<1>().value = 2; }
    // Not reached when a read fails or when bytes are left over after the last field. Both end the
    // receive with an error first, so apply works on a complete set of fields.
    ZEVO_RESULT apply() override;
}; // 229

// Takes three arguments. As in rows 184 to 199, the payload starts with a timeline handle and an
// id, in that order, and the command's own value follows. A new command of this family should keep
// that order, so that its first two arguments are the same as in the others.
ZEVO_LIVEUPDATE_COMMAND(TransitionRegionSetAllowImmediateTransitionsCommand, HandleProperty<TimelineHandle>, GuidProperty, BoolProperty) // 230
class SpawningInstrumentSetSpawnPolyphonyLimitBehaviorCommand : public CommandOf<SpawningInstrumentSetSpawnPolyphonyLimitBehaviorCommand, HandleProperty<SpawningInstrumentHandle>, IntProperty>
{
public:
    using CommandOf::CommandOf;
    // The behavior is a plain IntProperty, as in commands 136, 224 and 243, but of these four only
    // this one has a starting value of its own, 4. The other three, built without values, start
    // with what IntProperty itself holds.
    SpawningInstrumentSetSpawnPolyphonyLimitBehaviorCommand() { field<1>().value = 4; }
    ZEVO_RESULT apply() override;
}; // 231

// The only class here whose constructor presets two fields. The value constructor takes the
// routable handle and then the two integers; as both have the same type, passing them in the wrong
// order still compiles, and the command then carries them swapped.
class RoutableSetOutputChannelLayoutCommand : public CommandOf<RoutableSetOutputChannelLayoutCommand, MixinProperty<RoutableHandle>, IntProperty, IntProperty>
{
public:
    using CommandOf::CommandOf;
    // field<1>() is the first integer and field<2>() the second, so a command built without values
    // starts with 2 and -1. The handle in field 0 gets no preset. The indexes are positions in the
    // property list: a property inserted before the integers would shift them, and these lines
    // would then set other fields or no longer compile.
    RoutableSetOutputChannelLayoutCommand() { field<1>().value = 2; field<2>().value = -1; }
    // Both integers travel in one payload and are read before the call, so apply has the pair at
    // once and need not handle one arriving without the other.
    ZEVO_RESULT apply() override;
}; // 232

// No preset here, although the first integer of command 232 before it and the integer of command
// 234 after it both start at 2. A command of this class built without values keeps IntProperty's
// own starting value, so code that fills commands field by field must set the layout itself.
ZEVO_LIVEUPDATE_COMMAND(BusSetInputChannelLayoutCommand, MixinProperty<BusHandle>, IntProperty) // 233
class EffectSetInputChannelLayoutCommand : public CommandOf<EffectSetInputChannelLayoutCommand, MixinProperty<EffectHandle>, IntProperty>
{
public:
    using CommandOf::CommandOf;
    // Starts at 2, like the first integer of command 232, but has no second integer and so nothing
    // to match the -1 there. The value constructor takes the effect and the layout, and replaces
    // both starting values.
    EffectSetInputChannelLayoutCommand() { field<1>().value = 2; }
    // The receiver holds only a LiveUpdateCommand pointer and gets here through the virtual call,
    // so apply must keep exactly the base's signature; the override keyword makes a mismatch a
    // build error.
    ZEVO_RESULT apply() override;
}; // 234

// Creating a lead-in or lead-out curve takes four values, the last an id that the matching destroy
// row does not have. The lead-in rows 237 and 238 have the same lists as the lead-out rows 239 and
// 240, so only the index separates them. Some removals exist in two forms: 244 has the parameter
// alone where 247 adds two floats, and 245 adds two floats to the handles that 52 carries alone.
// When adding a row, compare the property lists and not only the names.
ZEVO_LIVEUPDATE_COMMAND(TransitionTimelineSetLeadInLengthCommand, HandleProperty<TimelineHandle>, GuidProperty, IntProperty) // 235
ZEVO_LIVEUPDATE_COMMAND(TransitionTimelineSetLeadOutLengthCommand, HandleProperty<TimelineHandle>, GuidProperty, IntProperty) // 236
ZEVO_LIVEUPDATE_COMMAND(TransitionTimelineCreateLeadInCurveCommand, HandleProperty<TimelineHandle>, GuidProperty, HandleProperty<BusWithInputsHandle>, GuidProperty) // 237
ZEVO_LIVEUPDATE_COMMAND(TransitionTimelineDestroyLeadInCurveCommand, HandleProperty<TimelineHandle>, GuidProperty, HandleProperty<BusWithInputsHandle>) // 238
ZEVO_LIVEUPDATE_COMMAND(TransitionTimelineCreateLeadOutCurveCommand, HandleProperty<TimelineHandle>, GuidProperty, HandleProperty<BusWithInputsHandle>, GuidProperty) // 239
ZEVO_LIVEUPDATE_COMMAND(TransitionTimelineDestroyLeadOutCurveCommand, HandleProperty<TimelineHandle>, GuidProperty, HandleProperty<BusWithInputsHandle>) // 240
ZEVO_LIVEUPDATE_COMMAND(TransitionTimelineAssignCurveMappingCommand, HandleProperty<TimelineHandle>, GuidProperty, HandleProperty<MappingHandle>) // 241
ZEVO_LIVEUPDATE_COMMAND(BusSetMaximumPolyphonyCommand, MixinProperty<BusHandle>, IntProperty) // 242
ZEVO_LIVEUPDATE_COMMAND(BusSetPolyphonyLimitBehaviorCommand, MixinProperty<BusHandle>, IntProperty) // 243
ZEVO_LIVEUPDATE_COMMAND(TransitionRegionRemoveParameterConditionByParameterCommand, HandleProperty<TimelineHandle>, GuidProperty, HandleProperty<ParameterHandle>) // 244
ZEVO_LIVEUPDATE_COMMAND(ParameterLayoutInstrumentListRemoveCommand, HandleProperty<ParameterLayoutHandle>, MixinProperty<InstrumentHandle>, FloatProperty, FloatProperty) // 245
class ParameterLayoutInstrumentListRepositionCommand : public CommandOf<ParameterLayoutInstrumentListRepositionCommand, HandleProperty<ParameterLayoutHandle>, MixinProperty<InstrumentHandle>, FloatProperty, FloatProperty, FloatProperty, FloatProperty>
{
public:
    // Has to be asked for, because declaring the constructor below suppresses the implicit one,
    // and a command to be read into starts without values. The class does not inherit CommandOf's
    // constructors: that one would take six values in field order, and since four of them are
    // floats, a call with old and new places exchanged would compile there just as well. Leaving
    // it out means that the constructor below is the only way to pass values. With six properties
    // the class is at the limit of MAX_PROPERTIES.
    ParameterLayoutInstrumentListRepositionCommand() = default;
    /// The old place first, as the list operation takes it; the wire carries the new one first.
    ParameterLayoutInstrumentListRepositionCommand(const ParameterLayoutHandle& layout, const MixinHandle<InstrumentModel>& instrument, float oldStart,
        float oldLength, float newStart, float newLength);
    // Following the wire order, fields 2 and 3 hold the new place and fields 4 and 5 the old one.
    // The list operation takes the old place first, so apply has to pass fields 4 and 5 ahead of 2
    // and 3. Handing the floats on in field order would look for the instrument at its new place.
    ZEVO_RESULT apply() override;
}; // 246

// TransitionRegionRemoveParameterConditionCommand has the same five properties as the add in row
// 193, and rows 256 and 257 also share one list, so the index alone separates each pair. Rows this
// far down are the first to be dropped for a peer with a shorter table: with a peer count of 250,
// commands 250 to 257 are not sent, and writeLiveUpdateCommand returns ZEVO_OK with a size of 0.
// Command 257 needs a count of at least 258. New commands therefore belong at the end of the
// table, where existing indexes keep their meaning.
ZEVO_LIVEUPDATE_COMMAND(TransitionRegionRemoveParameterConditionCommand, HandleProperty<TimelineHandle>, GuidProperty, HandleProperty<ParameterHandle>, FloatProperty, FloatProperty) // 247
ZEVO_LIVEUPDATE_COMMAND(InstrumentSetLeftTrimOffsetCommand, MixinProperty<InstrumentHandle>, IntProperty) // 248
ZEVO_LIVEUPDATE_COMMAND(InstrumentSetInitialSeekPercentCommand, MixinProperty<InstrumentHandle>, FloatProperty) // 249
ZEVO_LIVEUPDATE_COMMAND(EventSetTriggerCooldownCommand, HandleProperty<EventHandle>, FloatProperty) // 250
ZEVO_LIVEUPDATE_COMMAND(InstrumentSetAutoPitchAtMinimumCommand, MixinProperty<InstrumentHandle>, FloatProperty) // 251
ZEVO_LIVEUPDATE_COMMAND(ParameterSetSeekSpeedAsymmetricCommand, HandleProperty<ParameterHandle>, BoolProperty) // 252
ZEVO_LIVEUPDATE_COMMAND(ParameterSetSeekSpeedDownCommand, HandleProperty<ParameterHandle>, FloatProperty) // 253
ZEVO_LIVEUPDATE_COMMAND(ModulatorSetEnvelopeAttackTimeCommand, HandleProperty<ModulatorHandle>, FloatProperty) // 254
ZEVO_LIVEUPDATE_COMMAND(ModulatorSetEnvelopeReleaseTimeCommand, HandleProperty<ModulatorHandle>, FloatProperty) // 255
ZEVO_LIVEUPDATE_COMMAND(SideChainEffectConnectToModulatorCommand, HandleProperty<SideChainEffectHandle>, HandleProperty<ModulatorHandle>) // 256
ZEVO_LIVEUPDATE_COMMAND(SideChainEffectDisconnectFromModulatorCommand, HandleProperty<SideChainEffectHandle>, HandleProperty<ModulatorHandle>) // 257
// clang-format on

#undef ZEVO_LIVEUPDATE_DESTROY_COMMAND
#undef ZEVO_LIVEUPDATE_COMMAND

} // namespace Zevo
