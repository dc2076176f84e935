// The monitoring builders: the event record (models, started instances with their flags, voices, parameter
// values and instruments) and the mixer record (buses and their effects with levels and loudness).
#include "zevo_monitoring_builder.h"

#include "zevo.h"
#include "zevo_busmodel.h"
#include "zevo_channelcontroli.h"
#include "zevo_channelgroupi.h"
#include "zevo_channeli.h"
#include "zevo_debug.h"
#include "zevo_dspi.h"
#include "zevo_eventmodel.h"
#include "zevo_instrumentmodel.h"
#include "zevo_objectlookup.h"
#include "zevo_playback_bus.h"
#include "zevo_playback_effect.h"
#include "zevo_playback_event.h"
#include "zevo_playback_instrument.h"
#include "zevo_playback_nested.h"
#include "zevo_playback_parameter.h"
#include "zevo_playback_playlist.h"
#include "zevo_playback_snapshot.h"
#include "zevo_playbacksystem.h"
#include "zevo_shadow_event.h"
#include "zevo_sound.h"
#include "zevo_threadsafe.h"
#include "zevo_timelinemodel.h"

#include <math.h>
#include <string.h>

namespace Zevo {
namespace Monitoring {

namespace {


// Asks the live units rather than the model's panner position: the pre-fader chain is scanned
// first, then the post-fader one. An effect without a unit, or one whose type cannot be read,
// counts as no panner instead of raising an error.
bool hasObjectPanner(const BusInstance* bus)
{
    for (const DynamicArray<EffectInstance*>* chain : { &bus->mPreFaderEffects, &bus->mPostFaderEffects })
        for (int i = 0; i < chain->count(); i++) {
            int type = -1;
            DSP* dsp = (*chain)[i]->dsp();
            if (dsp && dsp->getType(&type) == ZEVO_OK && type == ZEVO_DSP_TYPE_OBJECTPAN)
                return true;
        }
    return false;
}

/// The parameter ids of an event: the parameter of each of its layouts, in layout order.
ZEVO_RESULT appendParameterIds(EventModel* model, ObjectLookup* lookup, DynamicArray<ZEVO_GUID>* out, int* count)
{
    *count = 0;
    const DynamicArray<ZEVO_GUID>& layouts = model->parameterLayouts();
    for (int i = 0; i < layouts.count(); i++) {
        // Layouts without a model or a valid parameter are skipped and not counted, so the ids are
        // packed. With three layouts of which the second has no parameter, two ids are appended
        // and the count is 2. addEventInstance packs its values in the same way, and the two must
        // skip the same layouts for ids and values to line up.
        ParameterLayoutModel* layout = lookup ? lookup->get<ParameterLayoutModel>(layouts[i]) : nullptr;
        if (!layout || !guidIsValid(layout->mParameter))
            continue;
        ZEVO_CHECK_RESULT(out->add(layout->mParameter));
        (*count)++;
    }
    return ZEVO_OK;
}

/// Empties an array and keeps its storage for the next record.
template <typename T> void empty(DynamicArray<T>& array)
{
    (void)array.resize(0);
}

/// A new default entry at the end of an array, filled in place (the records are large).
template <typename T> ZEVO_RESULT appendSlot(DynamicArray<T>& array, T** slot)
{
    // Growth is by half, with a minimum of four: filling entry 0 reserves 4, entry 4 reserves 6,
    // entry 6 reserves 9. The returned slot points into the array, so it is good only until
    // something else is appended to that array.
    const int at = array.count();
    if (array.capacity() <= at)
        ZEVO_CHECK_RESULT(array.reserve(at < 4 ? 4 : at + at / 2));
    ZEVO_CHECK_RESULT(array.resize(at + 1));
    *slot = &array[at];
    return ZEVO_OK;
}

/// countVoices over the engine's own group; the caller holds the update lock.
ZEVO_RESULT countGroupVoices(ChannelGroupI* group, int32_t* real, int32_t* total)
{
    // The counters are added to and not reset, which lets the recursion share them; the outermost
    // caller supplies the starting values. If the number of channels cannot be read, this group's
    // own channels are left out but its child groups are still counted.
    int channels = 0;
    if (group->getNumChannels(&channels) == ZEVO_OK)
        for (int i = 0; i < channels; i++) {
            ChannelI* listed = nullptr;
            ChannelI* channel = nullptr;
            bool isVirtual = false;
            // The channel as its handle names it: a channel whose handle no longer resolves is passed over.
            if (group->getChannel(i, &listed) != ZEVO_OK || !listed
                || ChannelI::validate(listed->handle(), &channel, nullptr) != ZEVO_OK
                || channel->isVirtual(&isVirtual) != ZEVO_OK)
                continue;
            (*total)++;
            if (!isVirtual)
                (*real)++;
        }
    int groups = 0;
    ZEVO_CHECK_RESULT(group->getNumGroups(&groups));
    for (int i = 0; i < groups; i++) {
        ChannelGroupI* child = nullptr;
        ZEVO_CHECK_RESULT(group->getGroup(i, &child));
        if (child)
            ZEVO_CHECK_RESULT(countGroupVoices(child, real, total));
    }
    return ZEVO_OK;
}

/// Whether the head unit of a bus's channel group is idle; a bus without a group, or one that cannot be
/// asked, reads as idle. The caller holds the update lock.
bool headIsIdle(BusInstance* bus)
{
    ChannelGroup* group = bus ? bus->channelGroup() : nullptr;
    ChannelControlI* control = nullptr;
    DSPI* head = nullptr;
    // Starts as idle, and every failed step below returns true as well, so a bus that cannot be
    // asked does not raise the head-active flag in addEventInstance.
    bool idle = true;
    if (!group || ChannelControlI::validate(group, &control, nullptr) != ZEVO_OK
        || control->getDSP(ZEVO_CHANNELCONTROL_DSP_HEAD, &head) != ZEVO_OK || !head
        || head->getIdle(&idle) != ZEVO_OK)
        return true;
    return idle;
}

/// A unit's inclusive processing time in the last mixer block, in microseconds (0 while not measured).
int32_t inclusiveTime(const DSPI* unit)
{
    // The relaxed load gives a whole value but no ordering against other loads, so two units read
    // one after the other may show times of different mixer blocks. addBus therefore limits the
    // difference it takes.
    return unit ? __atomic_load_n(&unit->mCpuInclusive, __ATOMIC_RELAXED) : 0;
}

} // namespace

uint32_t instanceId(const EventInstance* instance)
{
    // An instance with a public handle notes the handle's bits there, not a pointer to its shadow.
    const uint32_t handle = (uint32_t)(uintptr_t)instance->mShadow;
    // Zero stands for no public handle, and the index is used then. Parent handles and the owners
    // of bus and effect records come from this same function, so the tool can match them with the
    // instance entries.
    return handle != 0 ? handle : (uint32_t)instance->index();
}

ZEVO_RESULT countVoices(ChannelGroup* group, int32_t* real, int32_t* total)
{
    if (!group)
        return ZEVO_OK;
    // Declared before the validation that receives it and kept until the function returns, so it
    // covers the whole recursive count, which expects its caller to hold the update lock.
    AutoUpdateLock lock;
    ChannelGroupI* engineGroup = nullptr;
    ZEVO_CHECK_RESULT(ChannelGroupI::validate(group, &engineGroup, &lock));
    return ZEVO_TRACE(countGroupVoices(engineGroup, real, total));
}

void EventDataBuilder::init(uint64_t time, bool instruments, int lastStartCounter)
{
    mLastStartCounter = lastStartCounter;
    empty(mData.eventModels);
    empty(mData.eventInstances);
    empty(mData.paramGuids);
    empty(mData.parameterValues);
    empty(mData.instruments);
    // The models this index refers to have just been emptied; -1 makes current() return null until
    // beginModel opens a new entry.
    mCurrent = -1;
    mData.version = EVENT_MONITORING_VERSION;
    mData.time = time;
    mInstruments = instruments;
}

void EventDataBuilder::release()
{
    mData.eventModels.clear();
    mData.eventInstances.clear();
    mData.paramGuids.clear();
    mData.parameterValues.clear();
    mData.instruments.clear();
    mCurrent = -1;
}

ZEVO_RESULT EventDataBuilder::beginModel(EventModel* model, ObjectLookup* lookup, int playingInstances,
                                         int totalInstances)
{
    // A mismatch is only reported; the entry is still written with the numbers as they were
    // passed.
    if (playingInstances > totalInstances)
        ZEVO_ASSERT_FAILED("playingInstances <= totalInstances");
    ModelData entry;
    entry.eventId = model->id();
    entry.instanceCount = totalInstances;
    entry.playingInstanceCount = playingInstances;
    // An event that has instances but none playing still gets its entry with the counts, but it
    // adds no parameter ids and its start indices stay at their defaults.
    if (playingInstances != 0) {
        // Both starts are taken before anything of this event is appended. Instances follow one
        // another without gaps, so if the first event has 2 playing instances and the second 3,
        // the second starts at 2 and covers entries 2 to 4.
        entry.playingInstanceStartIndex = mData.eventInstances.count();
        entry.parameterStartIndex = mData.paramGuids.count();
        ZEVO_CHECK_RESULT(appendParameterIds(model, lookup, &mData.paramGuids, &entry.parameterCount));
    }
    ZEVO_CHECK_RESULT(mData.eventModels.add(entry));
    // The open entry is remembered by index and not by pointer, because the model array may move
    // when it grows.
    mCurrent = mData.eventModels.count() - 1;
    return ZEVO_OK;
}

// Must be called between beginModel and endModel, once for each started instance, with the update
// lock held. Instruments and parameter values go into the shared arrays first and the instance
// entry is added last, so an instance that fails on the way leaves no entry pointing at them.
ZEVO_RESULT EventDataBuilder::addEventInstance(EventInstance* instance)
{
    ModelData* model = current();
    if (!model) {
        ZEVO_ASSERT_FAILED("mCurrentModelData");
        return ZEVO_ERR_INTERNAL;
    }
    if (instance->isStopped())
        ZEVO_ASSERT_FAILED("!eventInstance->isStopped()");
    EventInstanceData entry;
    entry.handle = instanceId(instance);
    // Read once, so that the flags derived from the state below agree with each other.
    const int32_t state = instance->playbackState();
    BusInstance* track = instance->masterTrack();
    const bool headIdle = headIsIdle(track);
    uint32_t flags = 0;
    if (state != PlaybackState_Stopped)
        flags |= InstanceNotStopped;
    // Depends on the order of the playback state values: whatever compares greater than Playing is
    // reported as stopping. Reordering that enumeration would change this flag.
    if (state > PlaybackState_Playing)
        flags |= InstanceStopping;
    if (instance->isPaused())
        flags |= InstancePaused;
    if (state == PlaybackState_DelayedForSampleData)
        flags |= InstanceWaitingForSampleData;
    if (!headIdle)
        flags |= InstanceHeadActive;
    // The attributes are copied and compared as raw bytes, so the two types must have the same
    // size; a field added to one of them alone stops the build here.
    static_assert(sizeof(ZEVO_3D_ATTRIBUTES) == sizeof(Attributes3D), "the same twelve floats");
    memcpy(static_cast<void*>(&entry.attributes), &instance->attributes(), sizeof(Attributes3D));
    const Attributes3D defaults = defaultMonitoringAttributes();
    // A byte comparison, not a numeric one: a component of -0.0 differs from a default of 0.0 and
    // sets the flag. The attributes are copied into the entry either way; the flag tells whether
    // they differ from the defaults.
    if (memcmp(&entry.attributes, &defaults, sizeof(Attributes3D)) != 0)
        flags |= EventInstanceMonitoring_Has3D;
    if (instance->isVirtual())
        flags |= InstanceLimitMuted;
    if (track && hasObjectPanner(track))
        flags |= InstanceObjectPanner;
    if (const SnapshotInstance* snapshot = instance->snapshotInstance()) {
        const float intensity = snapshot->effectiveIntensity();
        // Copies the bits of the float unchanged instead of converting the value: an intensity of
        // 0.5 is stored as 0x3F000000.
        memcpy(&entry.extraValue, &intensity, sizeof(intensity));
        flags |= EventInstanceMonitoring_HasExtraValue;
    }

    // Strictly greater, because the instance holding the last counter value belongs to the
    // previous update. With a last counter of 10, instance 10 is not flagged and instance 11 is.
    if (instance->startCounter() > mLastStartCounter)
        flags |= InstanceStartedSinceLastUpdate;
    // The parent fields are filled only when the nested owner itself has an owning event;
    // otherwise the flag stays clear and the fields keep their defaults.
    if (EventInstrumentInstance* nestedOwner = instance->nestedOwner()) {
        if (EventInstance* parent = nestedOwner->owner()) {
            entry.parentHandle = instanceId(parent);
            entry.parentEventId = parent->model()->id();
            flags |= EventInstanceMonitoring_HasParent;
        }
    }

    if (mInstruments) {
        // Remembers where this instance's instruments begin. Time-locked ones come first, then
        // triggered ones, and playlist entries added by the recursion count too: starting at 5 and
        // ending at 8 gives a first index of 5 and a count of 3.
        const int first = mData.instruments.count();
        for (InstrumentInstanceManager* set : { &instance->timelocked(), &instance->triggered() })
            ZEVO_CHECK_RESULT(addInstruments(*set));
        if (mData.instruments.count() > first) {
            entry.firstInstrument = first;
            entry.instrumentCount = mData.instruments.count() - first;
            flags |= EventInstanceMonitoring_HasInstruments;
        }
    }
    entry.flags = flags;
    // The position runs at 48 units per millisecond and the remainder is dropped: 48000 becomes
    // 1000, and 47 becomes 0.
    entry.timelinePositionMs = (int32_t)(instance->timelinePosition() / 48u);
    if (ChannelGroup* group = track ? track->channelGroup() : nullptr) {
        ChannelGroupI* engineGroup = nullptr;
        // No lock is passed because visitEventInstances already holds it for the whole walk. For
        // the same reason the count goes straight to countGroupVoices and not through countVoices,
        // which takes the lock itself.
        ZEVO_CHECK_RESULT(ChannelGroupI::validate(group, &engineGroup, nullptr));
        ZEVO_CHECK_RESULT(countGroupVoices(engineGroup, &entry.realChannels, &entry.allChannels));
    }

    const int layouts = instance->parameterLayoutCount();
    int values = 0;
    // Values of all instances share one array, so the start is noted before the first one is
    // added. The value at this start plus p belongs to the id at the model's parameter start plus
    // p.
    const int firstValue = mData.parameterValues.count();
    for (int i = 0; i < layouts; i++) {
        ParameterInstance* parameter = instance->parameterLayout(i)->parameter();
        if (!parameter)
            continue;
        const int slot = model->parameterStartIndex + values;
        // The bound is tested first, so an instance with more parameters than its model listed
        // does not read past the ids. With a parameter start of 4, the third value is checked
        // against id 6.
        if (slot >= mData.paramGuids.count() || !(mData.paramGuids[slot] == parameter->model()->id()))
            ZEVO_ASSERT_FAILED("mData.paramGuids[mCurrentModelData->parameterStartIndex + p] == "
                               "paramInst->model()->id().value()");
        const float value = parameter->currentValue();
        uint32_t bits = 0;
        memcpy(&bits, &value, 4);
        ZEVO_CHECK_RESULT(mData.parameterValues.add(bits));
        values++;
    }
    if (values != model->parameterCount)
        ZEVO_ASSERT_FAILED("paramCount == mCurrentModelData->parameterCount");
    // An instance without parameters stores 0, since the noted start would be one past the end of
    // the array or the start of another instance's values.
    entry.firstParameterValue = values ? firstValue : 0;
    return ZEVO_TRACE(mData.eventInstances.add(entry));
}

// Writes parents before children and works depth first: a list of a multi instrument with entries
// A and B, followed by a waveform W, comes out as multi, A, B, W. Calls itself for playlists, so
// nested playlists are flattened the same way.
ZEVO_RESULT EventDataBuilder::addInstruments(InstrumentInstanceManager& set)
{
    for (int i = 0; i < set.count(); i++) {
        InstrumentInstance* instrument = set.at(i);
        InstrumentModel* model = instrument->instrumentModel();
        InstrumentData record;
        if (!model) {
            // A default record still takes the place of an instrument without a model, so the
            // number and order of records match the list.
            ZEVO_CHECK_RESULT(mData.instruments.add(record));
            continue;
        }
        record.instrumentId = model->id();
        InstrumentInstanceManager* entries = nullptr;
        switch (model->type()) {
        case ModelType_WaveformInstrument:
        case ModelType_ProgrammerInstrument:
            // Where the playing channel is, in samples of its sound (a programmer instrument's is the game's);
            // a channel that has ended reads as 0.
            if (Channel* handle = instrument->channel()) {
                // The handle is resolved anew because the channel may have ended since it was
                // stored. Position and length are written only after every query has succeeded, so
                // a record has both or neither.
                ChannelI* channel = nullptr;
                SoundI* sound = nullptr;
                unsigned int position = 0, length = 0;
                if (ChannelI::validate((uintptr_t)handle, &channel, nullptr) == ZEVO_OK
                    && channel->getPosition(&position, ZEVO_TIMEUNIT_PCM) == ZEVO_OK
                    && channel->getCurrentSound(&sound) == ZEVO_OK && sound && sound->isReady()
                    && sound->getLength(&length, ZEVO_TIMEUNIT_PCM) == ZEVO_OK) {
                    record.firstValue = position;
                    record.secondValue = length;
                }
            }
            break;
        case ModelType_EventInstrument:
            if (EventInstance* nested = instrument->eventInstance()) {
                // Given in the timeline's own units, not divided down to milliseconds as the
                // instance's own position is.
                record.firstValue = (uint32_t)nested->timeline().getPosition();
                record.secondValue = nested->timeline().length();
            }
            break;
        case ModelType_MultiInstrument:
        case ModelType_SpawningInstrument:
            // A playlist without entries plays as a silent instrument, which has none.
            entries = instrument->playlistEntries();
            break;
        case ModelType_EffectInstrument:
            break;
        default:
            // An unexpected type is reported but still gets its record, which then holds the
            // instrument id alone.
            ZEVO_ASSERT_FAILED("0");
            break;
        }
        ZEVO_CHECK_RESULT(mData.instruments.add(record));
        // Runs after the instrument's own record has been added, which is what puts the entries
        // behind their parent. A null pointer here means the type has no entries or the instrument
        // gave none.
        if (entries)
            ZEVO_CHECK_RESULT(addInstruments(*entries));
    }
    return ZEVO_OK;
}

ZEVO_RESULT EventDataBuilder::endModel()
{
    ModelData* model = current();
    if (!model) {
        ZEVO_ASSERT_FAILED("mCurrentModelData");
        return ZEVO_OK;
    }
    // Compares the array's end with the range promised by beginModel: a start of 2 with 3 playing
    // instances must end at 5. Events with nothing playing are exempt because their start index
    // was never set.
    if (model->playingInstanceCount != 0 &&
        mData.eventInstances.count() != model->playingInstanceStartIndex + model->playingInstanceCount)
        ZEVO_ASSERT_FAILED("mData.eventInstances.count() == mCurrentModelData->playingInstanceStartIndex + "
                           "mCurrentModelData->playingInstanceCount");
    // Closes the entry; an addEventInstance call before the next beginModel then finds no model
    // and returns an internal error.
    mCurrent = -1;
    return ZEVO_OK;
}

void BusDataBuilder::init(uint64_t time, bool localAuditioning)
{
    // A build that stopped on an error can leave an accumulator, noted reads and folds behind.
    // Their indices refer to the records emptied below, so they must be dropped together with
    // them.
    clearAccumulator();
    empty(mData.effects);
    empty(mData.loudnessMeters);
    empty(mData.buses);
    empty(mPending);
    empty(mInstanceLevels);
    empty(mFolds);
    mData.version = MIXER_MONITORING_VERSION;
    mData.time = time;
    mLocalAuditioning = localAuditioning;
}

void BusDataBuilder::release()
{
    clearAccumulator();
    mData.effects.clear();
    mData.loudnessMeters.clear();
    mData.buses.clear();
    mPending.clear();
    mReads.clear();
    mInstanceLevels.clear();
    mFolds.clear();
}

ZEVO_RESULT BusDataBuilder::noteRead(DSP* dsp, int32_t index, LevelTarget target)
{
    // A bus without a channel group has no units to read; it passes null here and simply keeps the
    // zero channels set in its record.
    if (!dsp)
        return ZEVO_OK;
    DSPI* unit = nullptr;
    ZEVO_CHECK_RESULT(DSPI::validate(dsp, &unit, nullptr));
    PendingRead pending;
    pending.unit = unit;
    // Keeps an index instead of the record's address, because the bus and effect arrays go on
    // growing, and may move, until the walk is over.
    pending.index = index;
    pending.target = target;
    return ZEVO_TRACE(mPending.add(pending));
}

// Runs once, after everything has been appended: it turns the noted indices into addresses inside
// the record arrays, which must not grow before the batch read has filled them. Only then can the
// accumulated events be folded, since their instance levels come partly from that read.
ZEVO_RESULT BusDataBuilder::readLevels()
{
    const int count = mPending.count();
    ZEVO_CHECK_RESULT(mReads.resize(count));
    const PendingRead* pending = mPending.data();
    DspMeteringRead* reads = mReads.data();
    // Taken from the first noted unit, so all units are expected to belong to one system. With
    // nothing noted it stays null and the count is 0.
    SystemI* system = nullptr;
    for (int i = 0; i < count; i++) {
        DspMeteringRead& read = reads[i];
        read.unit = pending[i].unit;
        // A side left null is not asked for, so each target below sets only the side or sides it
        // wants.
        read.input = nullptr;
        read.output = nullptr;
        read.result = ZEVO_OK;
        const int32_t at = pending[i].index;
        switch (pending[i].target) {
        case BusInput:
            read.input = &mData.buses[at].inputLevels;
            break;
        case BusOutput:
            read.output = &mData.buses[at].outputLevels;
            break;
        case BusInputAndOutput:
            read.input = &mData.buses[at].inputLevels;
            read.output = &mData.buses[at].outputLevels;
            break;
        case EffectLevels:
            read.output = &mData.effects[at].levels;
            break;
        case InstanceLevels:
            read.output = &mInstanceLevels[at];
            break;
        }
        if (!system)
            system = read.unit->mSystem;
    }
    DSPI::readMeteringLevels(system, reads, count);
    // Done before the results are checked, so that an error return leaves no unit pointers behind
    // for a later call.
    empty(mPending);
    for (int i = 0; i < count; i++)
        if (reads[i].result != ZEVO_OK && reads[i].result != ZEVO_ERR_BADCOMMAND_TYPE)
            return ZEVO_TRACE(reads[i].result);

    // Each accumulated event: the larger peaks and the root of the summed squared RMS of its instances.
    for (int f = 0; f < mFolds.count(); f++) {
        const Fold& fold = mFolds[f];
        // Two instances with RMS 0.3 and 0.4 on a channel give the root of 0.09 + 0.16, which is
        // 0.5, while their peaks of 0.3 and 0.4 give 0.4.
        DspMeteringInfo sum;
        memset(&sum, 0, sizeof(sum));
        for (int k = fold.first; k < fold.first + fold.count; k++) {
            const DspMeteringInfo& levels = mInstanceLevels[k];
            if (levels.numsamples > sum.numsamples)
                sum.numsamples = levels.numsamples;
            // Limits the channel loop to 0 through 32: -1 becomes 0 and 40 becomes 32. The sum
            // takes the widest count seen, so a mono and a stereo instance give two channels, with
            // the mono one adding to the first only.
            const int channels = levels.numchannels < 0 ? 0 : levels.numchannels > 32 ? 32 : levels.numchannels;
            if (channels > sum.numchannels)
                sum.numchannels = (short)channels;
            for (int c = 0; c < channels; c++) {
                if (levels.peaklevel[c] > sum.peaklevel[c])
                    sum.peaklevel[c] = levels.peaklevel[c];
                sum.rmslevel[c] += levels.rmslevel[c] * levels.rmslevel[c];
            }
        }
        for (int c = 0; c < sum.numchannels; c++)
            sum.rmslevel[c] = sqrtf(sum.rmslevel[c]);
        mData.buses[fold.bus].outputLevels = sum;
    }
    // The fold ranges index the instance levels, so both are emptied only after the last fold has
    // been worked out.
    empty(mFolds);
    empty(mInstanceLevels);
    return ZEVO_OK;
}

ZEVO_RESULT BusDataBuilder::addBus(BusInstance* bus)
{
    if (!bus->model()->isGlobal() && !mLocalAuditioning)
        ZEVO_ASSERT_FAILED("busInstance->model()->isGlobal() || mLocalAuditioning");
    // 0 marks a bus that belongs to no event instance; the bus's effects and loudness records
    // carry the same owner.
    const uint32_t owner = bus->parentEvent() ? instanceId(bus->parentEvent()) : 0;
    BusData* entry = nullptr;
    ZEVO_CHECK_RESULT(appendSlot(mData.buses, &entry));
    const int32_t busIndex = mData.buses.count() - 1;
    entry->busId = bus->id();
    entry->instanceHandle = owner;
    entry->processingTime = 0;
    entry->ownProcessingTime = 0;
    // Zero channels means no reading. It stays that way for a bus without units, because no read
    // is noted for it.
    entry->inputLevels.numchannels = 0;
    entry->outputLevels.numchannels = 0;
    ZEVO_CHECK_RESULT(bus->setMeteringEnabled(true));
    DSPI* first = nullptr;
    DSPI* last = nullptr;
    if (ChannelGroup* group = bus->channelGroup()) {
        ChannelControlI* control = nullptr;
        DSPI* head = nullptr;
        DSPI* tail = nullptr;
        ZEVO_CHECK_RESULT(ChannelControlI::validate(group, &control, nullptr));
        ZEVO_CHECK_RESULT(control->getDSP(ZEVO_CHANNELCONTROL_DSP_HEAD, &head));
        ZEVO_CHECK_RESULT(control->getDSP(ZEVO_CHANNELCONTROL_DSP_TAIL, &tail));
        entry->processingTime = inclusiveTime(head);
        // The head's time includes everything that feeds it and the tail's only what comes before
        // the bus's own chain, so a head of 900 and a tail of 700 microseconds leave 200 for the
        // bus. A negative difference is stored as 0.
        const int32_t own = entry->processingTime - inclusiveTime(tail);
        entry->ownProcessingTime = own > 0 ? own : 0;
        // The bus meters what enters its chain on the first unit and what leaves it on the last.
        DSPI* fader = nullptr;
        ZEVO_CHECK_RESULT(control->getDSP(ZEVO_CHANNELCONTROL_DSP_FADER, &fader));
        const int post = bus->mPostFaderEffects.count();
        // The fader stands in where a chain is empty. Without any effects both ends are the fader,
        // and with one post-fader effect alone the input is read on the fader and the output on
        // that effect.
        first = bus->mPreFaderEffects.count() > 0 ? DSPI::resolve(bus->mPreFaderEffects[0]->dsp()) : fader;
        last = post > 0 ? DSPI::resolve(bus->mPostFaderEffects[post - 1]->dsp()) : fader;
    }
    // One unit serving both ends is noted once for both sides. This also takes the case without a
    // channel group, where both are null and noteRead adds nothing.
    if (first == last) {
        ZEVO_CHECK_RESULT(noteRead(DSPI::publicHandle(first), busIndex, BusInputAndOutput));
    } else {
        ZEVO_CHECK_RESULT(noteRead(DSPI::publicHandle(first), busIndex, BusInput));
        ZEVO_CHECK_RESULT(noteRead(DSPI::publicHandle(last), busIndex, BusOutput));
    }

    for (const DynamicArray<EffectInstance*>* chain : { &bus->mPreFaderEffects, &bus->mPostFaderEffects })
        for (int i = 0; i < chain->count(); i++) {
            EffectInstance* effect = (*chain)[i];
            DSP* dsp = effect->dsp();
            // An effect that has no unit gets no record, so the effect records of a bus can be
            // fewer than its effects.
            if (!dsp)
                continue;
            EffectData* record = nullptr;
            ZEVO_CHECK_RESULT(appendSlot(mData.effects, &record));
            record->effectId = effect->model()->id();
            record->instanceHandle = owner;
            ZEVO_CHECK_RESULT(effect->setMonitoringMetering(true));
            if (effect->mObjectPanner) {
                // Its input scaled by its gain: the effect's own reading.
                record->levels.numchannels = 0;
                // Read at once into the record, unlike the other effects, whose levels arrive in
                // readLevels. A unit that does not meter is accepted and the record keeps its zero
                // channels.
                const ZEVO_RESULT result = effect->getMeteringInfo(&record->levels);
                if (result != ZEVO_OK && result != ZEVO_ERR_BADCOMMAND_TYPE)
                    return ZEVO_TRACE(result);
            } else {
                record->levels.numchannels = 0;
                ZEVO_CHECK_RESULT(noteRead(dsp, mData.effects.count() - 1, EffectLevels));
            }
            DSPI* unit = nullptr;
            ZEVO_CHECK_RESULT(DSPI::validate(dsp, &unit, nullptr));
            int type = -1;
            ZEVO_CHECK_RESULT(unit->getType(&type));
            if (type != ZEVO_DSP_TYPE_LOUDNESS_METER)
                continue;
            void* data = nullptr;
            unsigned int size = 0;
            ZEVO_CHECK_RESULT(dsp->getParameterData(2, &data, &size, nullptr, 0));
            if (!data) {
                ZEVO_ASSERT_FAILED("value");
                continue;
            }
            // The copy below takes a fixed number of bytes from the unit's data, so a block of
            // another size is reported and skipped. The effect's level record has already been
            // added and stays.
            if (size != sizeof(ZEVO_DSP_LOUDNESS_INFO)) {
                ZEVO_ASSERT_FAILED("size == sizeof(ZEVO_DSP_LOUDNESS_INFO)");
                continue;
            }
            LoudnessData* loudness = nullptr;
            ZEVO_CHECK_RESULT(appendSlot(mData.loudnessMeters, &loudness));
            loudness->effectId = effect->model()->id();
            loudness->instanceHandle = owner;
            memcpy(&loudness->loudness, data, sizeof(loudness->loudness));
        }
    return ZEVO_OK;
}

void BusDataBuilder::clearAccumulator()
{
    // The count is what marks the accumulator as empty: accumulateInstance notes the first slot
    // and the time, and flushEvent skips, when it is 0.
    mAccumulatedId = NULL_GUID;
    mAccumulatedFirst = 0;
    mAccumulatedTime = 0;
    mAccumulatedCount = 0;
}

// Three outcomes: an event without a master or input bus model adds nothing, one whose master
// track holds the object panner asks for accumulation, and otherwise the playing input bus is
// added. visitBuses leaves input buses out of its general pass, so this is where they get their
// record.
ZEVO_RESULT BusDataBuilder::addEventModel(EventModel* model, ObjectLookup* lookup, PlaybackSystem* playback,
                                          bool* accumulate)
{
    *accumulate = false;
    MasterBusModel* master = lookup ? lookup->get<MasterBusModel>(model->masterTrack()) : nullptr;
    InputBusModel* input =
        lookup && guidIsValid(model->inputBus()) ? lookup->get<InputBusModel>(model->inputBus()) : nullptr;
    if (!master || !input)
        return ZEVO_OK;
    // A position of -1 means the master track has no object panner; any other value is an index
    // into its effects.
    if (master->mObjectPannerPosition != -1) {
        *accumulate = true;
        return ZEVO_OK;
    }
    if (BusInstance* shared = playback->findBusInstance(input->id(), -1))
        return ZEVO_TRACE(addBus(shared));
    return ZEVO_OK;
}

// All calls up to the next flushEvent must be for instances of the same event: the bus id is
// overwritten each time, and the instances' slots must lie side by side to form one range.
ZEVO_RESULT BusDataBuilder::accumulateInstance(BusInstance* masterTrack)
{
    if (!masterTrack) {
        ZEVO_ASSERT_FAILED("busInstance");
        return ZEVO_OK;
    }
    EventInstance* event = masterTrack->parentEvent();
    if (!event) {
        ZEVO_ASSERT_FAILED("busInstance->parentEvent()");
        return ZEVO_OK;
    }
    mAccumulatedId = event->model()->inputBus();
    // The instance's levels are folded in by readLevels, in the order the instances come.
    DspMeteringInfo* levels = nullptr;
    ZEVO_CHECK_RESULT(appendSlot(mInstanceLevels, &levels));
    // Cleared because the slot may get no reading at all; an instance with neither a panner unit
    // nor a channel group then adds nothing to the sums.
    memset(levels, 0, sizeof(*levels));
    const int32_t slot = mInstanceLevels.count() - 1;
    // The position counts through the pre-fader effects and on into the post-fader ones: with 2
    // pre-fader effects, position 3 is post-fader effect 1. A position outside both chains leaves
    // the panner null.
    const int position = masterTrack->model()->mObjectPannerPosition;
    const int pre = masterTrack->mPreFaderEffects.count();
    EffectInstance* panner = nullptr;
    if (position >= 0 && position < pre)
        panner = masterTrack->mPreFaderEffects[position];
    else if (position >= pre && position - pre < masterTrack->mPostFaderEffects.count())
        panner = masterTrack->mPostFaderEffects[position - pre];
    // The panner's reading is taken right away into the slot. Without a usable panner the end of
    // the chain is read instead, noted by slot number for readLevels.
    if (panner && panner->dsp()) {
        ZEVO_CHECK_RESULT(panner->setMonitoringMetering(true));
        const ZEVO_RESULT result = panner->getMeteringInfo(levels);
        if (result != ZEVO_OK && result != ZEVO_ERR_BADCOMMAND_TYPE)
            return ZEVO_TRACE(result);
    } else if (ChannelGroup* group = masterTrack->channelGroup()) {
        ZEVO_CHECK_RESULT(masterTrack->setMeteringEnabled(true));
        ChannelControlI* control = nullptr;
        DSPI* fader = nullptr;
        ZEVO_CHECK_RESULT(ChannelControlI::validate(group, &control, nullptr));
        ZEVO_CHECK_RESULT(control->getDSP(ZEVO_CHANNELCONTROL_DSP_FADER, &fader));
        const int post = masterTrack->mPostFaderEffects.count();
        DSPI* last = post > 0 ? DSPI::resolve(masterTrack->mPostFaderEffects[post - 1]->dsp()) : fader;
        ZEVO_CHECK_RESULT(noteRead(DSPI::publicHandle(last), slot, InstanceLevels));
    }
    // Only the first instance sets the start of the range and the time. Every instance plays into
    // the event's input bus, so adding the time per instance would count it more than once.
    if (mAccumulatedCount == 0) {
        mAccumulatedFirst = slot;
        // The time of the bus the instances play into.
        BusInstance* parentBus = event->inputBus();
        ChannelGroup* group = parentBus ? parentBus->channelGroup() : nullptr;
        if (group) {
            ChannelControlI* control = nullptr;
            DSPI* head = nullptr;
            ZEVO_CHECK_RESULT(ChannelControlI::validate(group, &control, nullptr));
            ZEVO_CHECK_RESULT(control->getDSP(ZEVO_CHANNELCONTROL_DSP_HEAD, &head));
            mAccumulatedTime = inclusiveTime(head);
        }
    }
    // Raised only when the instance went through, so the range covers filled slots: a first slot
    // of 4 with a count of 3 means slots 4 to 6.
    mAccumulatedCount++;
    return ZEVO_OK;
}

ZEVO_RESULT BusDataBuilder::flushEvent()
{
    // Nothing was accumulated, so the event gets no bus record.
    if (mAccumulatedCount == 0)
        return ZEVO_OK;
    BusData* entry = nullptr;
    ZEVO_CHECK_RESULT(appendSlot(mData.buses, &entry));
    entry->busId = mAccumulatedId;
    // The record stands for all of the event's instances together, so it names none of them.
    entry->instanceHandle = 0;
    entry->processingTime = mAccumulatedTime;
    entry->ownProcessingTime = 0;
    entry->inputLevels.numchannels = 0;
    entry->outputLevels.numchannels = 0;
    Fold fold;
    // Links the record to its range of instance levels. The output levels are worked out in
    // readLevels; until then the record shows zero channels, and its input side stays that way.
    fold.bus = mData.buses.count() - 1;
    fold.first = mAccumulatedFirst;
    fold.count = mAccumulatedCount;
    ZEVO_CHECK_RESULT(mFolds.add(fold));
    clearAccumulator();
    return ZEVO_OK;
}

ZEVO_RESULT visitEventInstances(PlaybackSystem* playback, ObjectLookup* lookup, EventDataBuilder* builder)
{
    // One hold of the engine's update lock for the whole walk: the instances' channels, groups and units are
    // read through the engine's own objects instead of one locked call each.
    AutoUpdateLock lock;
    if (playback->mSystem)
        ZEVO_CHECK_RESULT(lock.set((SystemI*)playback->mSystem));
    for (int i = 0; i < playback->containerCount(); i++) {
        EventInstanceContainer* container = playback->container(i);
        // Events without instances get no model entry at all, while those with instances but none
        // playing do.
        if (container->instanceCount() == 0)
            continue;
        const int playing = container->playingCount();
        ZEVO_CHECK_RESULT(builder->beginModel(container->model(), lookup, playing, container->instanceCount()));
        // The visitor returns nothing and so cannot end the loop; after the first error the
        // remaining instances are passed over and the error is returned once the loop is done.
        ZEVO_RESULT result = ZEVO_OK;
        container->forEachStarted([&](EventInstance* instance) {
            if (result == ZEVO_OK)
                result = builder->addEventInstance(instance);
        });
        ZEVO_CHECK_RESULT(result);
        ZEVO_CHECK_RESULT(builder->endModel());
    }
    return ZEVO_OK;
}

ZEVO_RESULT visitBuses(PlaybackSystem* playback, ObjectLookup* lookup, BusDataBuilder* builder)
{
    // One hold of the engine's update lock for the whole walk instead of one per unit asked.
    AutoUpdateLock lock;
    if (playback->mSystem)
        ZEVO_CHECK_RESULT(lock.set((SystemI*)playback->mSystem));
    ZEVO_RESULT result = ZEVO_OK;
    // Global buses first (an event's input bus is reported with its event), then the others when asked.
    for (bool global : { true, false })
        playback->forEachBusInstance([&](BusInstance* bus) {
            // Input buses are left out of both passes because addEventModel reports them; adding
            // them here would list them twice. The same test makes the rest of the walk do nothing
            // after an error.
            if (result != ZEVO_OK || bus->model()->type() == ModelType_InputBus)
                return;
            if (bus->model()->isGlobal() != global)
                return;
            if (!global && !builder->localAuditioning())
                return;
            result = builder->addBus(bus);
        });
    ZEVO_CHECK_RESULT(result);
    // Each event with playing instances: its input bus, or its instances' master tracks folded into one record.
    for (int i = 0; i < playback->containerCount(); i++) {
        EventInstanceContainer* container = playback->container(i);
        const int playing = container->playingCount();
        if (playing == 0)
            continue;
        bool accumulate = false;
        ZEVO_CHECK_RESULT(builder->addEventModel(container->model(), lookup, playback, &accumulate));
        if (!accumulate)
            continue;
        ZEVO_RESULT result = ZEVO_OK;
        container->forEachStarted([&](EventInstance* instance) {
            if (result == ZEVO_OK)
                result = builder->accumulateInstance(instance->masterTrack());
        });
        ZEVO_CHECK_RESULT(result);
        // Flushed for each event, so that the next one starts with an empty accumulator and its
        // instances are not mixed into this record.
        ZEVO_CHECK_RESULT(builder->flushEvent());
    }
    // Still under the update lock: no unit noted can be released before it is read.
    return ZEVO_TRACE(builder->readLevels());
}

} // namespace Monitoring
} // namespace Zevo
