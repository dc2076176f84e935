// Multi and scatterer instruments while they play: a selector shared by every instance of a playlist model
// decides which entry comes next (in order, at random without repeating the last, or from a smart-random bag),
// and one instance per placement plays its entries into a channel group of its own, either one per start or,
// looping, back to back on the DSP clock (multi), or at random intervals up to a count (scatterer).
#pragma once

#include "zevo_observerinterfaces.h"
#include "zevo_playback_instrument.h"

namespace Zevo {

class ChannelGroup;
class PlaybackSystem;
class PlaylistInstrumentModel;
class SpawningInstrumentModel;

/// Picks the entries of one playlist model for every instance of it in a playback system.
class PlaylistSelector : public PlaylistInstrumentModelObserver
{
public:
    PlaylistSelector(const ZEVO_GUID& model, PlaybackSystem* playback) : mModelId(model), mPlayback(playback) { }
    ~PlaylistSelector() override;

    /// The next entry's instrument id; ZEVO_ERR_OBJECT_NOTFOUND for an empty playlist. The model's selection
    /// callback may replace the id.
    ZEVO_RESULT select(PlaylistInstrumentModel* model, ZEVO_GUID* instrument);
    const ZEVO_GUID& modelId() const { return mModelId; }
    int lastIndex() const { return mLastIndex; }
    const DynamicArray<float>& smartWeights() const { return mSmartWeights; }

    ZEVO_RESULT onSetPlayMode(PlaylistInstrumentModel* p, int mode) override;
    ZEVO_RESULT onAddEntry(PlaylistInstrumentModel* p, const ZEVO_GUID& instrument, int index, float weight) override;
    ZEVO_RESULT onSetEntryWeight(PlaylistInstrumentModel* p, const ZEVO_GUID& instrument, int index,
                                 float weight) override;
    ZEVO_RESULT onClear(PlaylistInstrumentModel* p) override;
    ZEVO_RESULT onRemovingEntry(PlaylistInstrumentModel* p, const ZEVO_GUID& instrument, int index) override;

private:
    /// Follows `model` (again after a reload) and rebuilds the bag from its weights.
    ZEVO_RESULT follow(PlaylistInstrumentModel* model);
    void rebuild(PlaylistInstrumentModel* model);
    ZEVO_RESULT selectRandom(PlaylistInstrumentModel* model, int* index);
    int selectSmartRandom(PlaylistInstrumentModel* model);

    ZEVO_GUID mModelId;
    PlaybackSystem* mPlayback;
    PlaylistInstrumentModel* mFollowed = nullptr;
    DynamicArray<float> mSmartWeights;
    float mMinimumWeight = 0.0f;
    int mLastIndex = -1;
};

class PlaylistInstrumentInstance;

/// What a playlist plays when: all times in the clock of the playlist's own channel group.
class PlaylistStrategy
{
public:
    explicit PlaylistStrategy(PlaylistInstrumentInstance* instance) : mInstance(instance) { }
    virtual ~PlaylistStrategy() = default;
    /// Begins at `start`, `offset` timeline samples plus `seekPercent` percent of its length into the first entry.
    virtual ZEVO_RESULT start(unsigned long long start, unsigned long long end, uint32_t offset, float seekPercent,
                              bool looping) = 0;
    /// Schedules what begins before `window`.
    virtual ZEVO_RESULT update(unsigned long long window) = 0;
    virtual ZEVO_RESULT setEndTime(unsigned long long end, bool cutoff) = 0;

protected:
    PlaylistInstrumentInstance* mInstance;
};

class PlaylistInstrumentInstance : public InstrumentInstance,
                                   public RoutableObserver,
                                   public BusModelObserver,
                                   public PlaylistInstrumentModelObserver
{
public:
    PlaylistInstrumentInstance(EventInstance* owner, PlaylistInstrumentModel* model);
    /// Closes the entries and releases the channel group.
    ~PlaylistInstrumentInstance() override;

    ZEVO_RESULT prepare() override;
    ZEVO_RESULT start(unsigned long long startClock, unsigned long long stopClock) override;
    ZEVO_RESULT stop(unsigned long long clock, bool immediate) override;
    ZEVO_RESULT update(unsigned long long now) override;
    ZEVO_RESULT close() override;
    /// Once nothing more is scheduled: where the last entry ends (0 while unknown or looping).
    unsigned long long naturalEndClock() const override;
    /// False when it loops for ever or one of its entries plays for ever.
    bool hasFiniteLength() const override;

    PlaylistInstrumentModel* playlist() const;
    InstrumentInstanceManager& entries() { return mEntries; }
    InstrumentInstanceManager* playlistEntries() override { return &mEntries; }
    ChannelGroup* group() const { return mGroup; }
    /// The track its group plays into (null while its route is removed, or inside another playlist).
    BusInstance* outputTrack() const { return mTrack; }

    /// Schedules the next selected entry from `start` (local), `offset` timeline samples plus `seekPercent`
    /// percent of its length into it; sets the end of what is scheduled.
    ZEVO_RESULT scheduleNext(unsigned long long start, unsigned long long end, uint32_t offset, float seekPercent);
    /// Schedules entries back to back while their ends are known and before `time` (local).
    ZEVO_RESULT scheduleUntil(unsigned long long time);
    /// No further entries will be scheduled.
    void completeScheduling() { mSchedulingComplete = true; }
    /// No further entries will be scheduled, and those scheduled are no longer needed by the playlist (see
    /// `InstrumentInstance::release`).
    ZEVO_RESULT releaseAll();
    bool schedulingComplete() const { return mSchedulingComplete; }
    /// End (local) of what is scheduled; 0 when not known (an entry without a natural end).
    unsigned long long scheduledEnd() const { return mScheduledEnd; }
    /// Clock conversions between the event's clock and the group's, which runs at the group's pitch.
    unsigned long long parentToLocal(unsigned long long time) const;
    unsigned long long localToParent(unsigned long long time) const;
    PlaybackSystem* playback() const;
    /// Ticks ahead of the clock up to which entries are scheduled.
    unsigned long long scheduleDelay() const { return mScheduleDelay; }
    /// The group's own clock at the last update.
    unsigned long long ownClock() const { return mOwnClock; }

    /// Routed to another track of its event while it plays: the group moves under that track's group.
    ZEVO_RESULT onSetOutput(Routable* routable, const ZEVO_GUID& bus) override;
    /// Its route removed: the group is muted until it is routed again.
    ZEVO_RESULT onClearOutput(Routable* routable, const ZEVO_GUID& bus) override;
    /// Its output format or its track's format changed: its output is mixed anew.
    ZEVO_RESULT onSetOutputChannelLayout(Routable* routable, int speakerMode, int channelMask) override;
    ZEVO_RESULT onSetInputChannelLayout(BusModel* bus, int layout) override;
    /// An entry removed from the playlist while it plays: its instances go at once.
    ZEVO_RESULT onRemoveEntry(PlaylistInstrumentModel* playlist, const ZEVO_GUID& instrument) override;
    /// Brings what its group plays (its output format) into the speaker layout of what the group plays into.
    ZEVO_RESULT updateMixMatrix();

protected:
    ChannelControl* soundChannel() const override;
    /// Its entries are placed in 3D while it is.
    ZEVO_RESULT positionOffsetChanged() override;

private:
    ZEVO_RESULT readClocks();
    ZEVO_RESULT checkRoutable(Routable* routable) const;
    /// At its end, fades the group out and stops the entries where what it plays would sound past the end.
    ZEVO_RESULT cutGroupAtStop();

    PlaylistStrategy* mStrategy = nullptr;
    InstrumentInstanceManager mEntries;
    ChannelGroup* mGroup = nullptr;
    PlaylistSelector* mSelector = nullptr;
    unsigned long long mOwnClock = 0;
    unsigned long long mParentClock = 0;
    float mGroupPitch = 1.0f;
    unsigned long long mScheduledEnd = 0;
    unsigned long long mScheduleDelay = 0;
    bool mSchedulingComplete = false;
    /// Its entries were let go once its end had passed.
    bool mReleasedAll = false;
    bool mLooping = false;
    /// The stop clock at which the group fades out and its entries stop (0: none planned).
    unsigned long long mGroupCutAt = 0;
};

/// Creates the instance of a multi or scatterer instrument.
ZEVO_RESULT createPlaylistInstrumentInstance(EventInstance* owner, PlaylistInstrumentModel* model,
                                             InstrumentInstance** out);

} // namespace Zevo
