// What a runtime tells the tool about itself on each update: the system record, the playing event instances
// with their parameters and instruments, and the levels of its buses and effects. The builders fill the
// records the monitoring packets carry; the monitoring module turns them into packets.
#pragma once

#include "zevo_dspi.h"
#include "zevo_monitoring_records.h"

namespace Zevo {

class ChannelGroup;
class EventInstance;
class EventModel;
class InstrumentInstanceManager;
class BusInstance;
class ObjectLookup;
class PlaybackSystem;

namespace Monitoring {

/// Flag bits of one event instance beyond those that announce optional fields.
enum EventInstanceFlag : uint32_t {
    InstanceNotStopped = 0x1,
    InstanceStopping = 0x2,
    InstancePaused = 0x4,
    InstanceWaitingForSampleData = 0x8,
    InstanceHeadActive = 0x10,
    InstanceLimitMuted = 0x40,
    InstanceObjectPanner = 0x200,
    InstanceStartedSinceLastUpdate = 0x400,
};

/// Counts the channels under `group`, depth first: every channel that answers whether it is virtual counts
/// once in `total`, and in `real` when it is not virtual. Channels that cannot be asked are passed over;
/// failing to list the child groups ends the count with that error.
ZEVO_RESULT countVoices(ChannelGroup* group, int32_t* real, int32_t* total);

/// Fills the event record: one model entry per event with instances, one instance entry per started instance.
class EventDataBuilder
{
public:
    /// `lastStartCounter`: the playback system's start counter at the end of the previous update; instances
    /// started after it carry the started flag.
    void init(uint64_t time, bool instruments, int lastStartCounter);
    ZEVO_RESULT beginModel(EventModel* model, ObjectLookup* lookup, int playingInstances, int totalInstances);
    ZEVO_RESULT addEventInstance(EventInstance* instance);
    ZEVO_RESULT endModel();
    void release();

    EventMonitoringData mData;

private:
    ModelData* current() { return mCurrent < 0 ? nullptr : &mData.eventModels[mCurrent]; }
    /// One record per instrument of `set` in list order, a multi or scatterer instrument's entries after it.
    ZEVO_RESULT addInstruments(InstrumentInstanceManager& set);
    bool mInstruments = false;
    int mLastStartCounter = 0;
    int mCurrent = -1;
};

/// Fills the mixer record: every global bus (and, for the tool's own runtime, every bus of an event instance)
/// with its input and output levels and its effects' levels. The walk only notes which unit each level comes
/// from; `readLevels` then reads them all under one hold of the engine's metering lock.
class BusDataBuilder
{
public:
    void init(uint64_t time, bool localAuditioning);
    /// Appends the bus's record and its effects' records; their levels are filled by `readLevels`.
    ZEVO_RESULT addBus(BusInstance* bus);
    /// How an event's buses are reported: true when its instances' master tracks are to be accumulated into
    /// one record under the event's input bus (its master track holds the 3D object panner); otherwise the
    /// input bus's shared instance is added as it is (when it plays) and the answer is false.
    ZEVO_RESULT addEventModel(EventModel* model, ObjectLookup* lookup, PlaybackSystem* playback, bool* accumulate);
    /// Folds one instance's master-track output into the accumulator: the larger peaks, the sum of squared RMS.
    ZEVO_RESULT accumulateInstance(BusInstance* masterTrack);
    /// Turns a non-empty accumulator into one bus record (RMS the root of the sum, once `readLevels` has run)
    /// and clears it.
    ZEVO_RESULT flushEvent();
    /// Reads every level the walk asked for, under one hold of the metering lock, into the records, and folds
    /// each accumulated event's instances into its record. A unit that no longer meters a side reads as no
    /// channels; any other failure ends the build.
    ZEVO_RESULT readLevels();
    void release();
    bool localAuditioning() const { return mLocalAuditioning; }

    MixerMonitoringData mData;

private:
    /// Where a noted read goes.
    enum LevelTarget : uint8_t { BusInput, BusOutput, BusInputAndOutput, EffectLevels, InstanceLevels };
    struct PendingRead
    {
        DSPI* unit;
        int32_t index; // of the bus, effect or accumulated instance record
        LevelTarget target;
    };
    /// One accumulated event: its bus record and the range of its instances' levels.
    struct Fold
    {
        int32_t bus;
        int32_t first;
        int32_t count;
    };

    void clearAccumulator();
    ZEVO_RESULT noteRead(DSP* dsp, int32_t index, LevelTarget target);

    bool mLocalAuditioning = false;
    ZEVO_GUID mAccumulatedId = {};
    int32_t mAccumulatedFirst = 0;
    int32_t mAccumulatedTime = 0;
    int32_t mAccumulatedCount = 0;
    DynamicArray<PendingRead> mPending;
    DynamicArray<DspMeteringRead> mReads;
    DynamicArray<DspMeteringInfo> mInstanceLevels;
    DynamicArray<Fold> mFolds;
};

/// The event walk: every event with instances, in the playback system's order.
ZEVO_RESULT visitEventInstances(PlaybackSystem* playback, ObjectLookup* lookup, EventDataBuilder* builder);
/// The bus walk: global buses first, then, when auditioning locally, the others, then the events with playing
/// instances (their input buses, or their accumulated master tracks); then the levels are read.
ZEVO_RESULT visitBuses(PlaybackSystem* playback, ObjectLookup* lookup, BusDataBuilder* builder);

/// The instance id the tool sees: the instance's public handle when it has one, else its index.
uint32_t instanceId(const EventInstance* instance);

} // namespace Monitoring
} // namespace Zevo
