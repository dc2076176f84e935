// Setters of instruments through handles: every instrument's own values, the event an event instrument
// plays, playlist modes, spawning values and a waveform instrument's resource.
#include "zevo_eventmodel.h"
#include "zevo_idlist.h"
#include "zevo_instrumentmodel.h"
#include "zevo_modelhandle.h"

namespace Zevo {

namespace {

/// Writes `value` into an instrument field and notifies with it.
template <typename F, typename V, typename P>
ZEVO_RESULT setInstrumentField(InstrumentHandle* handle, F InstrumentModel::*field, V value,
                               ZEVO_RESULT (InstrumentModelObserver::*op)(InstrumentModel*, P))
{
    InstrumentModel* m = handle->mixinModel();
    ZEVO_HANDLE_CHECK(m != 0, "m != 0", ZEVO_ERR_INVALID_HANDLE);
    m->*field = (F)value;
    ZEVO_CHECK_RESULT(m->mInstrumentObservers.notify(Functor::call(op)(m, value)));
    return ZEVO_OK;
}

} // namespace

ZEVO_RESULT InstrumentHandle::setVolume(float v)
{
    return setInstrumentField(this, &InstrumentModel::mVolume, v, &InstrumentModelObserver::onSetVolume);
}
ZEVO_RESULT InstrumentHandle::setPitch(float v)
{
    return setInstrumentField(this, &InstrumentModel::mPitch, v, &InstrumentModelObserver::onSetPitch);
}
ZEVO_RESULT InstrumentHandle::setOffset3DDistance(float v)
{
    return setInstrumentField(this, &InstrumentModel::m3DDistanceOffset, v, &InstrumentModelObserver::onSetOffset3DDistance);
}
ZEVO_RESULT InstrumentHandle::setLoopCount(int v)
{
    return setInstrumentField(this, &InstrumentModel::mLoopCount, v, &InstrumentModelObserver::onSetLoopCount);
}
ZEVO_RESULT InstrumentHandle::setCutoff(bool v)
{
    return setInstrumentField(this, &InstrumentModel::mCutoff, v, &InstrumentModelObserver::onSetCutoff);
}
ZEVO_RESULT InstrumentHandle::setTriggerChance(float v)
{
    return setInstrumentField(this, &InstrumentModel::mTriggerChance, v, &InstrumentModelObserver::onSetTriggerChance);
}
ZEVO_RESULT InstrumentHandle::setAutoPitchReference(float v)
{
    return setInstrumentField(this, &InstrumentModel::mAutopitchReference, v, &InstrumentModelObserver::onSetAutoPitchReference);
}
ZEVO_RESULT InstrumentHandle::setAutoPitchAtMinimum(float v)
{
    return setInstrumentField(this, &InstrumentModel::mAutopitchAtMinimum, v, &InstrumentModelObserver::onSetAutoPitchAtMinimum);
}
ZEVO_RESULT InstrumentHandle::setInitialSeekTime(float v)
{
    // The instrument float that only live update writes (property index 9).
    return setInstrumentField(this, &InstrumentModel::mProperty9, v, &InstrumentModelObserver::onSetInitialSeekTime);
}
ZEVO_RESULT InstrumentHandle::setInitialSeekPercent(float v)
{
    return setInstrumentField(this, &InstrumentModel::mInitialSeekPercent, v, &InstrumentModelObserver::onSetInitialSeekPercent);
}
ZEVO_RESULT InstrumentHandle::setLeftTrimOffset(int v)
{
    return setInstrumentField(this, &InstrumentModel::mLeftTrimOffset, v, &InstrumentModelObserver::onSetLeftTrimOffset);
}

ZEVO_RESULT InstrumentHandle::setTriggerDelay(float minimum, float maximum)
{
    InstrumentModel* m = mixinModel();
    ZEVO_HANDLE_CHECK(m != 0, "m != 0", ZEVO_ERR_INVALID_HANDLE);
    m->mTriggerDelayMinimum = minimum;
    m->mTriggerDelayMaximum = maximum;
    ZEVO_CHECK_RESULT(m->mInstrumentObservers.notify(Functor::call(&InstrumentModelObserver::onSetTriggerDelay)(m, minimum, maximum)));
    return ZEVO_OK;
}

ZEVO_RESULT InstrumentHandle::setQuantization(int multiplier, int unit)
{
    InstrumentModel* m = mixinModel();
    ZEVO_HANDLE_CHECK(m != 0, "m != 0", ZEVO_ERR_INVALID_HANDLE);
    m->mQuantization.multiplier = (uint32_t)multiplier;
    m->mQuantization.unit = (uint32_t)unit;
    ZEVO_CHECK_RESULT(m->mInstrumentObservers.notify(Functor::call(&InstrumentModelObserver::onSetQuantization)(m, multiplier, unit)));
    return ZEVO_OK;
}

ZEVO_RESULT InstrumentHandle::setAutoPitchParameter(const Handle<ParameterModel>& parameter)
{
    InstrumentModel* m = mixinModel();
    ZEVO_HANDLE_CHECK(m != 0, "m != 0", ZEVO_ERR_INVALID_HANDLE);
    m->mAutopitchParameter = parameter.id();
    ZEVO_CHECK_RESULT(
        m->mInstrumentObservers.notify(Functor::call(&InstrumentModelObserver::onSetAutoPitchParameter)(m, parameter.id())));
    return ZEVO_OK;
}

ZEVO_RESULT InstrumentHandle::setMaximumPolyphony(int polyphony)
{
    InstrumentModel* m = mixinModel();
    ZEVO_HANDLE_CHECK(m != 0, "m != 0", ZEVO_ERR_INVALID_HANDLE);
    ZEVO_HANDLE_CHECK(polyphony > 0, "polyphony > 0", ZEVO_ERR_INVALID_PARAM);
    m->mMaximumPolyphony = polyphony;
    ZEVO_CHECK_RESULT(m->mInstrumentObservers.notify(Functor::call(&InstrumentModelObserver::onSetMaximumPolyphony)(m, polyphony)));
    return ZEVO_OK;
}

ZEVO_RESULT InstrumentHandle::setPolyphonyLimitBehavior(int behavior)
{
    InstrumentModel* m = mixinModel();
    ZEVO_HANDLE_CHECK(m != 0, "m != 0", ZEVO_ERR_INVALID_HANDLE);
    ZEVO_HANDLE_CHECK((uint32_t)behavior < 4u, "behavior < PolyphonyLimitBehavior::Max", ZEVO_ERR_INVALID_PARAM);
    ZEVO_HANDLE_CHECK(behavior != 1, "behavior != PolyphonyLimitBehavior::Virtualize", ZEVO_ERR_INVALID_PARAM);
    m->mPolyphonyLimitBehavior = (uint32_t)behavior;
    ZEVO_CHECK_RESULT(
        m->mInstrumentObservers.notify(Functor::call(&InstrumentModelObserver::onSetPolyphonyLimitBehavior)(m, behavior)));
    return ZEVO_OK;
}

ZEVO_RESULT EventInstrumentHandle::setEvent(const EventHandle& eventHandle)
{
    EventInstrumentModel* m = model();
    ZEVO_HANDLE_CHECK(m != 0, "m != 0", ZEVO_ERR_INVALID_HANDLE);
    ZEVO_HANDLE_CHECK(!guidIsValid(m->mEvent), "!m->mEventID.isValid()", ZEVO_ERR_INVALID_PARAM);
    EventModel* event = mLookup->get<EventModel>(eventHandle.id());
    ZEVO_HANDLE_CHECK(event, "event", ZEVO_ERR_INVALID_PARAM);
    ZEVO_HANDLE_CHECK(!IdList::contains(event->mParentInstruments, m->id()), "!event->mParentInstruments.contains(m->id())",
                      ZEVO_ERR_INTERNAL);
    m->mEvent = event->id();
    ZEVO_CHECK_RESULT(event->mParentInstruments.add(m->id()));
    ZEVO_CHECK_RESULT(propagateStructureChange(StructureChange_Attach, event, m, mLookup));
    ZEVO_CHECK_RESULT(
        m->mEventInstrumentObservers.notify(Functor::call(&EventInstrumentModelObserver::onSetEvent)(m, event->id())));
    return ZEVO_OK;
}

ZEVO_RESULT EventInstrumentHandle::setSnapshotIntensity(float intensity)
{
    EventInstrumentModel* instrument = model();
    ZEVO_HANDLE_CHECK(instrument != 0, "instrument != 0", ZEVO_ERR_INVALID_HANDLE);
    instrument->mSnapshotIntensity = intensity;
    ZEVO_CHECK_RESULT(instrument->mEventInstrumentObservers.notify(
        Functor::call(&EventInstrumentModelObserver::onSetSnapshotIntensity)(instrument, intensity)));
    return ZEVO_OK;
}

ZEVO_RESULT PlaylistHandle::setPlayMode(int mode)
{
    PlaylistInstrumentModel* m = model();
    ZEVO_HANDLE_CHECK(m != 0, "m != 0", ZEVO_ERR_INVALID_HANDLE);
    m->mPlayMode = (uint32_t)mode;
    ZEVO_CHECK_RESULT(m->mPlaylistObservers.notify(Functor::call(&PlaylistInstrumentModelObserver::onSetPlayMode)(m, mode)));
    return ZEVO_OK;
}

ZEVO_RESULT PlaylistHandle::setSelectionMode(int mode)
{
    PlaylistInstrumentModel* m = model();
    ZEVO_HANDLE_CHECK(m != 0, "m != 0", ZEVO_ERR_INVALID_HANDLE);
    m->mSelectionMode = (uint32_t)mode;
    ZEVO_CHECK_RESULT(
        m->mPlaylistObservers.notify(Functor::call(&PlaylistInstrumentModelObserver::onSetSelectionMode)(m, mode)));
    return ZEVO_OK;
}

namespace {

template <typename F, typename V>
ZEVO_RESULT setSpawningField(SpawningInstrumentHandle* handle, F SpawningInstrumentModel::*field, V value,
                             ZEVO_RESULT (SpawningInstrumentModelObserver::*op)(SpawningInstrumentModel*, V))
{
    SpawningInstrumentModel* m = handle->model();
    ZEVO_HANDLE_CHECK(m != 0, "m != 0", ZEVO_ERR_INVALID_HANDLE);
    m->*field = (F)value;
    ZEVO_CHECK_RESULT(m->mSpawningObservers.notify(Functor::call(op)(m, value)));
    return ZEVO_OK;
}

} // namespace

ZEVO_RESULT SpawningInstrumentHandle::setMaximumSpawnPolyphony(int count)
{
    return setSpawningField(this, &SpawningInstrumentModel::mMaximumSpawnPolyphony, count,
                            &SpawningInstrumentModelObserver::onSetMaximumSpawnPolyphony);
}

ZEVO_RESULT SpawningInstrumentHandle::setSpawnPolyphonyLimitBehavior(int behavior)
{
    return setSpawningField(this, &SpawningInstrumentModel::mSpawnPolyphonyLimitBehavior, behavior,
                            &SpawningInstrumentModelObserver::onSetSpawnPolyphonyLimitBehavior);
}

ZEVO_RESULT SpawningInstrumentHandle::setSpawnCount(int count)
{
    return setSpawningField(this, &SpawningInstrumentModel::mSpawnCount, count, &SpawningInstrumentModelObserver::onSetSpawnCount);
}

ZEVO_RESULT SpawningInstrumentHandle::setSpawnTimeRange(float minimum, float maximum)
{
    SpawningInstrumentModel* m = model();
    ZEVO_HANDLE_CHECK(m != 0, "m != 0", ZEVO_ERR_INVALID_HANDLE);
    ZEVO_HANDLE_CHECK(minimum <= maximum, "minimum <= maximum", ZEVO_ERR_INVALID_PARAM);
    m->mSpawnTimeMinimum = minimum;
    m->mSpawnTimeMaximum = maximum;
    ZEVO_CHECK_RESULT(m->mSpawningObservers.notify(
        Functor::call(&SpawningInstrumentModelObserver::onSetSpawnTimeRange)(m, minimum, maximum)));
    return ZEVO_OK;
}

ZEVO_RESULT WaveformInstrumentHandle::setResource(const ModelHandle<LooseWaveformResourceModel>& resource)
{
    WaveformInstrumentModel* m = model();
    ZEVO_HANDLE_CHECK(m != 0, "m != 0", ZEVO_ERR_INVALID_HANDLE);
    m->mResource = resource.id();
    ZEVO_CHECK_RESULT(
        m->mWaveformInstrumentObservers.notify(Functor::call(&WaveformInstrumentModelObserver::onSetResource)(m, resource.id())));
    return ZEVO_OK;
}

ZEVO_RESULT ProgrammerInstrumentHandle::setInstrumentName(const RuntimeString& name)
{
    ProgrammerInstrumentModel* m = model();
    ZEVO_HANDLE_CHECK(m != 0, "m != 0", ZEVO_ERR_INVALID_HANDLE);
    ZEVO_CHECK_RESULT(m->mInstrumentName.assign(name.length() > 0 ? name.c_str() : ""));
    ZEVO_CHECK_RESULT(m->mProgrammerInstrumentObservers.notify(
        Functor::call(&ProgrammerInstrumentModelObserver::onSetInstrumentName)(m, &name)));
    return ZEVO_OK;
}

} // namespace Zevo
