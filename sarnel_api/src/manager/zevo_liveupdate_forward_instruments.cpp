// Forwarding of instrument edits: common instrument settings, programmer names, nested events and their
// parameter stubs, waveform resources, playlists, spawning settings and controller curves.
#include "zevo_liveupdate_forwarding.h"

#include "zevo_instrumentmodel.h"
#include "zevo_runtimestring.h"
#include "zevo_timelinemodel.h"

namespace Zevo {

using namespace Forwarding;

// Turns a notification about an edited instrument model into one live update command and returns
// the result of that send, so a failure reaches the notifying caller. No state is kept here apart
// from mLiveUpdate; the target's id is read from the model during the call. Settings common to all
// instruments address their target with mixin<InstrumentHandle>, while programmer, event,
// waveform, playlist, spawning and controller settings wrap the id with sent(). Numbers are passed
// on as they come, without clamping or comparison with an earlier value.
ZEVO_RESULT LiveUpdateInstrumentObserver::onSetVolume(InstrumentModel* i, float volume)
{
    return send<InstrumentSetVolumeCommand>(mLiveUpdate, mixin<InstrumentHandle>(i->id()), volume);
}

ZEVO_RESULT LiveUpdateInstrumentObserver::onSetPitch(InstrumentModel* i, float pitch)
{
    return send<InstrumentSetPitchCommand>(mLiveUpdate, mixin<InstrumentHandle>(i->id()), pitch);
}

ZEVO_RESULT LiveUpdateInstrumentObserver::onSetOffset3DDistance(InstrumentModel* i, float distance)
{
    return send<InstrumentSetOffset3DDistanceCommand>(mLiveUpdate, mixin<InstrumentHandle>(i->id()), distance);
}

ZEVO_RESULT LiveUpdateInstrumentObserver::onSetLoopCount(InstrumentModel* i, int count)
{
    return send<InstrumentSetLoopCountCommand>(mLiveUpdate, mixin<InstrumentHandle>(i->id()), count);
}

ZEVO_RESULT LiveUpdateInstrumentObserver::onSetCutoff(InstrumentModel* i, bool cutoff)
{
    return send<InstrumentSetCutoffCommand>(mLiveUpdate, mixin<InstrumentHandle>(i->id()), cutoff);
}

ZEVO_RESULT LiveUpdateInstrumentObserver::onSetTriggerChance(InstrumentModel* i, float chance)
{
    return send<InstrumentSetTriggerChanceCommand>(mLiveUpdate, mixin<InstrumentHandle>(i->id()), chance);
}

// Both bounds travel in one command, so a change of one has to be notified together with the
// current value of the other. Their order is not checked here.
ZEVO_RESULT LiveUpdateInstrumentObserver::onSetTriggerDelay(InstrumentModel* i, float min, float max)
{
    return send<InstrumentSetTriggerDelayCommand>(mLiveUpdate, mixin<InstrumentHandle>(i->id()), min, max);
}

// Multiplier and unit are sent as a pair; a change of the unit alone still needs the current
// multiplier.
ZEVO_RESULT LiveUpdateInstrumentObserver::onSetQuantization(InstrumentModel* i, int multiplier, int unit)
{
    return send<InstrumentSetQuantizationCommand>(mLiveUpdate, mixin<InstrumentHandle>(i->id()), multiplier, unit);
}

ZEVO_RESULT LiveUpdateInstrumentObserver::onSetAutoPitchParameter(InstrumentModel* i, const ZEVO_GUID& parameter)
{
    return send<InstrumentSetAutoPitchParameterCommand>(mLiveUpdate, mixin<InstrumentHandle>(i->id()), sent(parameter));
}

ZEVO_RESULT LiveUpdateInstrumentObserver::onSetAutoPitchReference(InstrumentModel* i, float value)
{
    return send<InstrumentSetAutoPitchReferenceCommand>(mLiveUpdate, mixin<InstrumentHandle>(i->id()), value);
}

ZEVO_RESULT LiveUpdateInstrumentObserver::onSetAutoPitchAtMinimum(InstrumentModel* i, float value)
{
    return send<InstrumentSetAutoPitchAtMinimumCommand>(mLiveUpdate, mixin<InstrumentHandle>(i->id()), value);
}

// The command speaks of a position where the notification speaks of a time. The number is the
// same, with no conversion: 1.5 goes out as 1.5.
ZEVO_RESULT LiveUpdateInstrumentObserver::onSetInitialSeekTime(InstrumentModel* i, float value)
{
    return send<InstrumentSetInitialSeekPositionCommand>(mLiveUpdate, mixin<InstrumentHandle>(i->id()), value);
}

ZEVO_RESULT LiveUpdateInstrumentObserver::onSetInitialSeekPercent(InstrumentModel* i, float percent)
{
    return send<InstrumentSetInitialSeekPercentCommand>(mLiveUpdate, mixin<InstrumentHandle>(i->id()), percent);
}

ZEVO_RESULT LiveUpdateInstrumentObserver::onSetMaximumPolyphony(InstrumentModel* i, int count)
{
    return send<InstrumentSetMaximumPolyphonyCommand>(mLiveUpdate, mixin<InstrumentHandle>(i->id()), count);
}

ZEVO_RESULT LiveUpdateInstrumentObserver::onSetPolyphonyLimitBehavior(InstrumentModel* i, int behavior)
{
    return send<InstrumentSetPolyphonyLimitBehaviorCommand>(mLiveUpdate, mixin<InstrumentHandle>(i->id()), behavior);
}

ZEVO_RESULT LiveUpdateInstrumentObserver::onSetLeftTrimOffset(InstrumentModel* i, int offset)
{
    return send<InstrumentSetLeftTrimOffsetCommand>(mLiveUpdate, mixin<InstrumentHandle>(i->id()), offset);
}

ZEVO_RESULT LiveUpdateProgrammerInstrumentObserver::onSetInstrumentName(ProgrammerInstrumentModel* i,
                                                                        const RuntimeString* name)
{
    // A null name is accepted: the literal takes its place so that c_str() is not called through a
    // null pointer. Removing the name is a different request, made by onClearInstrumentName.
    return send<ProgrammerInstrumentSetInstrumentNameCommand>(mLiveUpdate, sent(i->id()), name ? name->c_str() : "");
}

ZEVO_RESULT LiveUpdateProgrammerInstrumentObserver::onClearInstrumentName(ProgrammerInstrumentModel* i)
{
    return send<ProgrammerInstrumentClearInstrumentNameCommand>(mLiveUpdate, sent(i->id()));
}

ZEVO_RESULT LiveUpdateEventInstrumentObserver::onSetEvent(EventInstrumentModel* i, const ZEVO_GUID& event)
{
    return send<EventInstrumentSetEventCommand>(mLiveUpdate, sent(i->id()), sent(event));
}

ZEVO_RESULT LiveUpdateEventInstrumentObserver::onClearEvent(EventInstrumentModel* i)
{
    return send<EventInstrumentClearEventCommand>(mLiveUpdate, sent(i->id()));
}

// The stub is announced through a get-or-create command that carries the parameter id and an
// index. Later changes to the stub name it by the parameter id alone.
ZEVO_RESULT LiveUpdateEventInstrumentObserver::onCreateParameterStub(EventInstrumentModel* i,
                                                                     const ZEVO_GUID& parameter, int index)
{
    return send<EventInstrumentGetOrCreateParameterStubCommand>(mLiveUpdate, sent(i->id()), sent(parameter), index);
}

// The event instrument and the parameter id together pick the stub. No index is sent, so the value
// is tied to its parameter and not to a place in a list.
ZEVO_RESULT LiveUpdateEventInstrumentObserver::onSetParameterStubInitialValue(EventInstrumentModel* i,
                                                                              const ZEVO_GUID& parameter, float value)
{
    return send<ParameterStubSetInitialValueCommand>(mLiveUpdate, sent(i->id()), sent(parameter), value);
}

ZEVO_RESULT LiveUpdateEventInstrumentObserver::onSetSnapshotIntensity(EventInstrumentModel* i, float intensity)
{
    return send<EventInstrumentSetSnapshotIntensityCommand>(mLiveUpdate, sent(i->id()), intensity);
}

// Just the id of the resource is sent, no audio data.
ZEVO_RESULT LiveUpdateWaveformInstrumentObserver::onSetResource(WaveformInstrumentModel* i, ZEVO_GUID resource)
{
    return send<WaveformInstrumentSetResourceCommand>(mLiveUpdate, sent(i->id()), sent(resource));
}

ZEVO_RESULT LiveUpdatePlaylistObserver::onSetPlayMode(PlaylistInstrumentModel* p, int mode)
{
    return send<PlaylistSetPlayModeCommand>(mLiveUpdate, sent(p->id()), mode);
}

ZEVO_RESULT LiveUpdatePlaylistObserver::onSetSelectionMode(PlaylistInstrumentModel* p, int mode)
{
    return send<PlaylistSetSelectionModeCommand>(mLiveUpdate, sent(p->id()), mode);
}

// The unnamed int is not forwarded, so the command says which instrument is added and with what
// weight, but not where. A call with the int at 2 and a weight of 0.5 sends the instrument and
// 0.5.
ZEVO_RESULT LiveUpdatePlaylistObserver::onAddEntry(PlaylistInstrumentModel* p, const ZEVO_GUID& instrument, int,
                                                   float weight)
{
    return send<PlaylistAddCommand>(mLiveUpdate, sent(p->id()), mixin<InstrumentHandle>(instrument), weight);
}

// The unnamed int is left out here too, so the instrument id has to be enough to single out the
// entry within the playlist.
ZEVO_RESULT LiveUpdatePlaylistObserver::onSetEntryWeight(PlaylistInstrumentModel* p, const ZEVO_GUID& instrument, int,
                                                         float weight)
{
    return send<PlaylistChangeWeightCommand>(mLiveUpdate, sent(p->id()), mixin<InstrumentHandle>(instrument), weight);
}

ZEVO_RESULT LiveUpdatePlaylistObserver::onRemoveEntry(PlaylistInstrumentModel* p, const ZEVO_GUID& instrument)
{
    return send<PlaylistRemoveCommand>(mLiveUpdate, sent(p->id()), mixin<InstrumentHandle>(instrument));
}

// One command stands for emptying the whole list; no removal is sent for the single entries.
ZEVO_RESULT LiveUpdatePlaylistObserver::onClear(PlaylistInstrumentModel* p)
{
    return send<PlaylistClearCommand>(mLiveUpdate, sent(p->id()));
}

// Independent of onSetMaximumPolyphony, which addresses the common InstrumentHandle; neither limit
// is sent along with the other.
ZEVO_RESULT LiveUpdateSpawningInstrumentObserver::onSetMaximumSpawnPolyphony(SpawningInstrumentModel* i, int count)
{
    return send<SpawningInstrumentSetMaximumSpawnPolyphonyCommand>(mLiveUpdate, sent(i->id()), count);
}

ZEVO_RESULT LiveUpdateSpawningInstrumentObserver::onSetSpawnPolyphonyLimitBehavior(SpawningInstrumentModel* i,
                                                                                   int behavior)
{
    return send<SpawningInstrumentSetSpawnPolyphonyLimitBehaviorCommand>(mLiveUpdate, sent(i->id()), behavior);
}

ZEVO_RESULT LiveUpdateSpawningInstrumentObserver::onSetSpawnCount(SpawningInstrumentModel* i, int count)
{
    return send<SpawningInstrumentSetSpawnCountCommand>(mLiveUpdate, sent(i->id()), count);
}

// As with the trigger delay, minimum and maximum go out as a pair.
ZEVO_RESULT LiveUpdateSpawningInstrumentObserver::onSetSpawnTimeRange(SpawningInstrumentModel* i, float min, float max)
{
    return send<SpawningInstrumentSetSpawnTimeRangeCommand>(mLiveUpdate, sent(i->id()), min, max);
}

// Assigns the curve by id; its points are not part of this message.
ZEVO_RESULT LiveUpdateControllerObserver::onSetCurve(ControllerModel* c, const ZEVO_GUID& curve)
{
    return send<ControllerAssignCurveCommand>(mLiveUpdate, sent(c->id()), sent(curve));
}

} // namespace Zevo
