#include "zevo_playback_playlist.h"

#include "zevo.h"
#include "zevo_autocleanup.h"
#include "zevo_debug.h"
#include "zevo_guid.h"
#include "zevo_held.h"
#include "zevo_instrumentmodel.h"
#include "zevo_objectlookup.h"
#include "zevo_playback_bus.h"
#include "zevo_playback_event.h"
#include "zevo_playback_mixmatrix.h"
#include "zevo_playback_timeline.h"
#include "zevo_playbacksystem.h"

namespace Zevo {

namespace {

/// Scheduling tag of playlist entries.
const int32_t kEntryTag = -3;

/// Ticks over which a playlist that starts part-way fades in.
const unsigned long long kPartWayFadeTicks = 64;

/// Engine answers that mean a channel or group has gone; not failures.
bool controlEnded(ZEVO_RESULT result) { return result == ZEVO_ERR_CHANNEL_REUSED || result == ZEVO_ERR_INVALID_HANDLE; }

/// One selected entry per start, or entry after entry back to back while the instrument loops.
class MultiInstrumentStrategy : public PlaylistStrategy
{
public:
    using PlaylistStrategy::PlaylistStrategy;

    ZEVO_RESULT start(unsigned long long start, unsigned long long end, uint32_t offset, float seekPercent,
                      bool looping) override
    {
        mLooping = looping;
        mEnd = end;
        // Only the first entry starts part-way; looping, the next ones join it from their beginnings.
        ZEVO_RESULT result = mInstance->scheduleNext(start, looping ? 0 : end, offset, seekPercent);
        if (result == ZEVO_ERR_OBJECT_NOTFOUND) {
            mInstance->completeScheduling();
            return ZEVO_OK;
        }
        ZEVO_CHECK_RESULT(result);
        // Not looping, it plays exactly one entry per start.
        return looping ? ZEVO_OK : ZEVO_TRACE(mInstance->releaseAll());
    }

    ZEVO_RESULT update(unsigned long long window) override
    {
        if (!mLooping)
            return ZEVO_OK;
        return ZEVO_TRACE(mInstance->scheduleUntil(mEnd != 0 && mEnd < window ? mEnd : window));
    }

    ZEVO_RESULT setEndTime(unsigned long long end, bool cutoff) override
    {
        mEnd = end;
        if (mLooping) {
            // What was scheduled ran out before this update: the loop has had a gap.
            if (mInstance->scheduledEnd() != 0 && mInstance->ownClock() > mInstance->scheduledEnd())
                debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "MultiInstrumentStrategy::setEndTime",
                         "Too long between System updates, looping playback errors detected.\n");
            ZEVO_CHECK_RESULT(mInstance->scheduleUntil(end));
        }
        mInstance->completeScheduling();
        return ZEVO_TRACE(stopEntries(end, cutoff));
    }

private:
    ZEVO_RESULT stopEntries(unsigned long long end, bool cutoff)
    {
        InstrumentInstanceManager& entries = mInstance->entries();
        for (int i = 0; i < entries.count(); i++)
            ZEVO_CHECK_RESULT(entries.at(i)->stop(end, cutoff));
        return ZEVO_OK;
    }

    unsigned long long mEnd = 0;
    bool mLooping = false;
};

/// Entries at random intervals, up to a count, with a limit on how many sound at once.
class SpawningInstrumentStrategy : public PlaylistStrategy
{
public:
    SpawningInstrumentStrategy(PlaylistInstrumentInstance* instance, SpawningInstrumentModel* model)
        : PlaylistStrategy(instance), mModel(model)
    {
    }

    ZEVO_RESULT start(unsigned long long start, unsigned long long end, uint32_t, float, bool) override
    {
        mNext = start;
        mEnd = end;
        // As far as the schedule reaches ahead (at least the first spawn).
        const unsigned long long ahead = mInstance->scheduleDelay() > 0 ? mInstance->scheduleDelay() : 1;
        return ZEVO_TRACE(update(end != 0 ? end : start + ahead));
    }

    ZEVO_RESULT update(unsigned long long window) override
    {
        if (mInstance->schedulingComplete())
            return ZEVO_OK;
        if (mEnd != 0 && mEnd < window)
            window = mEnd;
        // A playlist emptied while it plays ends scheduling, also without a count.
        while (mNext < window && !countReached() && !mInstance->schedulingComplete())
            ZEVO_CHECK_RESULT(spawnOne());
        return countReached() ? ZEVO_TRACE(mInstance->releaseAll()) : ZEVO_OK;
    }

    ZEVO_RESULT setEndTime(unsigned long long end, bool cutoff) override
    {
        mEnd = end;
        ZEVO_CHECK_RESULT(update(end));
        mInstance->completeScheduling();
        InstrumentInstanceManager& entries = mInstance->entries();
        for (int i = 0; i < entries.count(); i++)
            ZEVO_CHECK_RESULT(entries.at(i)->stop(end, cutoff));
        return ZEVO_OK;
    }

private:
    bool countReached() const { return mModel->mSpawnCount != 0 && mSpawned >= mModel->mSpawnCount; }

    ZEVO_RESULT spawnOne()
    {
        bool spawn = true;
        const int limit = mModel->mMaximumSpawnPolyphony;
        // Every entry the playlist still holds counts, also one that ends before this spawn until an update has
        // seen it end.
        if (limit != POLYPHONY_UNLIMITED && mInstance->entries().count() >= limit) {
            if (mModel->mSpawnPolyphonyLimitBehavior == PolyphonyLimitBehavior::StealOldest)
                ZEVO_CHECK_RESULT(mInstance->entries().stopOldest(mNext));
            else
                spawn = false;
        }
        if (spawn) {
            ZEVO_RESULT result = mInstance->scheduleNext(mNext, 0, 0, 0.0f);
            if (result == ZEVO_ERR_OBJECT_NOTFOUND) {
                mInstance->completeScheduling();
                mSpawned = mModel->mSpawnCount > 0 ? mModel->mSpawnCount : mSpawned;
                return ZEVO_OK;
            }
            ZEVO_CHECK_RESULT(result);
            mSpawned++;
        }
        unsigned long long interval = 0;
        ZEVO_CHECK_RESULT(nextInterval(&interval));
        mNext += interval;
        return ZEVO_OK;
    }

    ZEVO_RESULT nextInterval(unsigned long long* out)
    {
        PlaybackSystem* playback = mInstance->playback();
        const float x = (float)playback->outputRate()
                            * playback->getRandomFloat(mModel->mSpawnTimeMinimum, mModel->mSpawnTimeMaximum)
                        + mCarry;
        float whole = (float)(long long)x;
        mCarry = x - whole;
        // A range shorter than a tick (a tiny positive minimum) spawns on every tick, not never.
        if (!(whole >= 1.0f)) {
            whole = 1.0f;
            mCarry = 0.0f;
        }
        *out = (unsigned long long)whole;
        return ZEVO_OK;
    }

    SpawningInstrumentModel* mModel;
    unsigned long long mNext = 0;
    unsigned long long mEnd = 0;
    int mSpawned = 0;
    float mCarry = 0.0f;
};

} // namespace

// Selector

// A model that goes away unlinks its observers, so a linked node means the followed model is still there.
PlaylistSelector::~PlaylistSelector() { observerNode()->removeNode(); }

ZEVO_RESULT PlaylistSelector::follow(PlaylistInstrumentModel* model)
{
    if (model == mFollowed && observerNode()->isLinked())
        return ZEVO_OK;
    // A reloaded model is a new object: its weights start a new bag.
    observerNode()->removeNode();
    mFollowed = model;
    ZEVO_CHECK_RESULT(model->mPlaylistObservers.registerObserver(this));
    rebuild(model);
    return ZEVO_OK;
}

void PlaylistSelector::rebuild(PlaylistInstrumentModel* model)
{
    mSmartWeights.clear();
    if (model->mPlayMode != PlaylistPlayMode_SmartRandom)
        return;
    mMinimumWeight = 3.4028235e38f;
    for (int i = 0; i < model->mEntries.count(); i++) {
        const float weight = model->mEntries[i].weight;
        if (mSmartWeights.add(weight) != ZEVO_OK)
            return;
        if (weight < mMinimumWeight)
            mMinimumWeight = weight;
    }
}

ZEVO_RESULT PlaylistSelector::select(PlaylistInstrumentModel* model, ZEVO_GUID* instrument)
{
    if (!instrument) {
        ZEVO_ASSERT_FAILED("instrumentID");
        return ZEVO_ERR_INTERNAL;
    }
    *instrument = NULL_GUID;
    ZEVO_CHECK_RESULT(follow(model));
    const int count = model->mEntries.count();
    if (count == 0)
        return ZEVO_ERR_OBJECT_NOTFOUND;
    // A playlist whose modes were never set (a fresh model's, as a damaged byte can also leave them) has no
    // rule to choose by: it plays nothing, as an empty one, rather than failing every update of its event.
    if (model->mSelectionMode == PlaylistSelectionMode_Undefined || model->mPlayMode == PlaylistPlayMode_Undefined) {
        debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "PlaylistSelector::select",
                 "Playlist %s has no play or selection mode\n", GuidText(model->id()).c_str());
        return ZEVO_ERR_OBJECT_NOTFOUND;
    }
    int index = 0;
    if (model->mSelectionMode == PlaylistSelectionMode_SelectOnce && mLastIndex >= 0) {
        index = mLastIndex;
    } else {
        switch (model->mPlayMode) {
        case PlaylistPlayMode_Sequential:
            index = mLastIndex < 0 ? 0 : (mLastIndex + 1) % count;
            break;
        case PlaylistPlayMode_Random:
            ZEVO_CHECK_RESULT(selectRandom(model, &index));
            break;
        case PlaylistPlayMode_SmartRandom:
            index = selectSmartRandom(model);
            break;
        default:
            ZEVO_ASSERT_FAILED("false");
            return ZEVO_ERR_INTERNAL;
        }
    }
    if (index >= count) {
        ZEVO_ASSERT_FAILED("selectedIndex < playlist->entries().count()");
        return ZEVO_ERR_INTERNAL;
    }
    *instrument = model->mEntries[index].instrument;
    if (model->mSelectionCallback)
        ZEVO_CHECK_RESULT(model->mSelectionCallback(index, instrument));
    mLastIndex = index;
    return ZEVO_OK;
}

ZEVO_RESULT PlaylistSelector::selectRandom(PlaylistInstrumentModel* model, int* index)
{
    const int count = model->mEntries.count();
    *index = 0;
    if (count == 1)
        return ZEVO_OK;
    // The entry selected last is left out, so that no entry plays twice in a row.
    float sum = 0.0f;
    int lastEligible = -1;
    for (int i = 0; i < count; i++)
        if (i != mLastIndex) {
            sum += model->mEntries[i].weight;
            lastEligible = i;
        }
    float r = mPlayback->getRandomFloat(0.0f, sum);
    for (int i = 0; i < count; i++) {
        if (i != mLastIndex)
            r -= model->mEntries[i].weight;
        if (r <= 0.0f) {
            *index = i;
            return ZEVO_OK;
        }
    }
    // Float rounding can leave a trace above 0 after the last weight: that entry is the one drawn.
    if (lastEligible >= 0) {
        *index = lastEligible;
        return ZEVO_OK;
    }
    ZEVO_ASSERT_FAILED("randomValue <= 0.0f");
    return ZEVO_ERR_INTERNAL;
}

int PlaylistSelector::selectSmartRandom(PlaylistInstrumentModel* model)
{
    const int count = model->mEntries.count();
    if (mSmartWeights.count() != count)
        ZEVO_ASSERT_FAILED("mSmartWeights.count() == playlist->entries().count()");
    const int n = mSmartWeights.count() < count ? mSmartWeights.count() : count;
    float sum = 0.0f;
    for (int i = 0; i < n; i++)
        if (mSmartWeights[i] > 0.0f)
            sum += mSmartWeights[i];
    if (sum == 0.0f) {
        // The bag is empty: refill it, the entry played last with one unit less.
        for (int i = 0; i < n; i++) {
            mSmartWeights[i] += model->mEntries[i].weight;
            if (i == mLastIndex && count > 1)
                mSmartWeights[i] -= mMinimumWeight;
            if (mSmartWeights[i] > 0.0f)
                sum += mSmartWeights[i];
        }
    }
    float r = mPlayback->getRandomFloat(0.0f, sum);
    int lastPositive = -1;
    for (int i = 0; i < n; i++) {
        if (mSmartWeights[i] <= 0.0f)
            continue;
        lastPositive = i;
        r -= mSmartWeights[i];
        if (r <= 0.0f) {
            mSmartWeights[i] -= mMinimumWeight;
            return i;
        }
    }
    if (lastPositive >= 0) {
        mSmartWeights[lastPositive] -= mMinimumWeight;
        return lastPositive;
    }
    return 0;
}

ZEVO_RESULT PlaylistSelector::onSetPlayMode(PlaylistInstrumentModel* p, int)
{
    rebuild(p);
    return ZEVO_OK;
}

ZEVO_RESULT PlaylistSelector::onAddEntry(PlaylistInstrumentModel* p, const ZEVO_GUID& instrument, int index,
                                         float weight)
{
    if (index < 0 || index >= p->mEntries.count() || p->mEntries[index].instrument != instrument)
        ZEVO_ASSERT_FAILED("playlistInstrument->playlist().entries().findIndex(instrument) == index");
    if (p->mPlayMode != PlaylistPlayMode_SmartRandom || index < 0 || index > mSmartWeights.count())
        return ZEVO_OK;
    return ZEVO_TRACE(mSmartWeights.insert(index, weight));
}

ZEVO_RESULT PlaylistSelector::onSetEntryWeight(PlaylistInstrumentModel* p, const ZEVO_GUID&, int index, float weight)
{
    if (p->mPlayMode != PlaylistPlayMode_SmartRandom || index < 0 || index >= mSmartWeights.count())
        return ZEVO_OK;
    if (weight < mSmartWeights[index])
        mSmartWeights[index] = weight;
    mMinimumWeight = 3.4028235e38f;
    for (int i = 0; i < p->mEntries.count(); i++)
        if (p->mEntries[i].weight < mMinimumWeight)
            mMinimumWeight = p->mEntries[i].weight;
    return ZEVO_OK;
}

ZEVO_RESULT PlaylistSelector::onClear(PlaylistInstrumentModel*)
{
    mSmartWeights.clear();
    return ZEVO_OK;
}

ZEVO_RESULT PlaylistSelector::onRemovingEntry(PlaylistInstrumentModel* p, const ZEVO_GUID& instrument, int index)
{
    if (index < 0 || index >= p->mEntries.count() || p->mEntries[index].instrument != instrument)
        ZEVO_ASSERT_FAILED("playlistInstrument->playlist().entries()[index].instrument == instrument");
    if (mLastIndex >= index)
        mLastIndex--;
    if (p->mPlayMode != PlaylistPlayMode_SmartRandom)
        return ZEVO_OK;
    if (mSmartWeights.count() != p->mEntries.count()) {
        ZEVO_ASSERT_FAILED("mSmartWeights.count() == playlistInstrument->playlist().entries().count()");
        return ZEVO_OK;
    }
    return ZEVO_TRACE(mSmartWeights.erase(index));
}

// Instance

PlaylistInstrumentInstance::PlaylistInstrumentInstance(EventInstance* owner, PlaylistInstrumentModel* model)
    : InstrumentInstance(owner, model)
{
    mEntries.mOwner = owner;
    mEntries.mCountsInstances = false;
    // Entries sit in the playlist's frame.
    mEntries.mParentInstrument = this;
}

ZEVO_RESULT PlaylistInstrumentInstance::positionOffsetChanged()
{
    return ZEVO_TRACE(mEntries.setPositionOffsetEnabled(isPositionOffsetEnabled()));
}

PlaylistInstrumentInstance::~PlaylistInstrumentInstance()
{
    // The runtime's own calls on the groups, units and sounds it holds.
    Held::MakerCall maker;
    RoutableObserver::observerNode()->removeNode();
    BusModelObserver::observerNode()->removeNode();
    PlaylistInstrumentModelObserver::observerNode()->removeNode();
    mEntries.close();
    poolDelete(mStrategy, ZEVO_SRC, __LINE__);
    if (mGroup) {
        ZEVO_RESULT result = mGroup->release();
        if (result != ZEVO_OK && !controlEnded(result))
            traceResult(result, ZEVO_SRC, __LINE__);
    }
}

PlaylistInstrumentModel* PlaylistInstrumentInstance::playlist() const
{
    return static_cast<PlaylistInstrumentModel*>(mModel);
}

PlaybackSystem* PlaylistInstrumentInstance::playback() const { return mOwner->playback(); }

ChannelControl* PlaylistInstrumentInstance::soundChannel() const { return mGroup; }

ZEVO_RESULT PlaylistInstrumentInstance::prepare()
{
    // The runtime's own calls on the groups, units and sounds it holds.
    Held::MakerCall maker;
    PlaybackSystem* playback = mOwner->playback();
    ZEVO_CHECK_RESULT(playback->getPlaylistSelector(mModel->id(), &mSelector));
    if (mModel->type() == ModelType_SpawningInstrument)
        mStrategy = poolNew<SpawningInstrumentStrategy>(ZEVO_SRC, __LINE__, this,
                                                        static_cast<SpawningInstrumentModel*>(mModel));
    else
        mStrategy = poolNew<MultiInstrumentStrategy>(ZEVO_SRC, __LINE__, this);
    if (!mStrategy) {
        ZEVO_ASSERT_FAILED("_memory");
        return ZEVO_ERR_MEMORY;
    }
    // Inside another playlist the group hangs under that playlist's group, else under its track's.
    ChannelGroup* parent = mParentGroup ? mParentGroup : (mTrack ? mTrack->channelGroup() : nullptr);
    if (!parent) {
        ZEVO_ASSERT_FAILED("track");
        return ZEVO_ERR_INTERNAL;
    }
    ZEVO_CHECK_RESULT(playback->mSystem->createChannelGroup("PlaylistInstrument", &mGroup));
    ZEVO_CHECK_RESULT(Held::hold(mGroup, true));
    ZEVO_CHECK_RESULT(parent->addGroup(mGroup, true, nullptr));
    ZEVO_CHECK_RESULT(updateMixMatrix());
    ZEVO_CHECK_RESULT(playlist()->mPlaylistObservers.registerObserver(static_cast<PlaylistInstrumentModelObserver*>(this)));
    if (!mParentGroup) {
        ZEVO_CHECK_RESULT(mModel->mRoutableObservers.registerObserver(static_cast<RoutableObserver*>(this)));
        if (mTrack)
            ZEVO_CHECK_RESULT(mTrack->model()->mBusObservers.registerObserver(static_cast<BusModelObserver*>(this)));
    }
    ZEVO_CHECK_RESULT(mGroup->setVolume(outputGain()));
    ZEVO_CHECK_RESULT(mGroup->setPitch(mPitchRatio));
    mEntries.mParentGroup = mGroup;
    const long long delay = mOwner->timeline().rootScheduleDelay();
    mScheduleDelay = delay > 0 ? (unsigned long long)delay : 0;
    return ZEVO_TRACE(readClocks());
}

ZEVO_RESULT PlaylistInstrumentInstance::updateMixMatrix()
{
    return ZEVO_TRACE(applyDefaultMixMatrix(mOwner->playback()->mSystem, (int)mModel->mOutputSpeakerMode, 0,
                                            parentSpeakerMode(), mGroup));
}

ZEVO_RESULT PlaylistInstrumentInstance::onRemoveEntry(PlaylistInstrumentModel* p, const ZEVO_GUID& instrument)
{
    if (p != playlist()) {
        ZEVO_ASSERT_FAILED("playlist == mModel");
        return ZEVO_ERR_INTERNAL;
    }
    return ZEVO_TRACE(mEntries.removeInstancesOf(instrument));
}

ZEVO_RESULT PlaylistInstrumentInstance::checkRoutable(Routable* routable) const
{
    if (routable != static_cast<Routable*>(mModel) || !mGroup) {
        ZEVO_ASSERT_FAILED("mModel.get() == routable");
        return ZEVO_ERR_INTERNAL;
    }
    return ZEVO_OK;
}

ZEVO_RESULT PlaylistInstrumentInstance::onSetOutput(Routable* routable, const ZEVO_GUID& bus)
{
    // The runtime's own calls on the groups, units and sounds it holds.
    Held::MakerCall maker;
    ZEVO_CHECK_RESULT(checkRoutable(routable));
    BusInstance* track = nullptr;
    ZEVO_CHECK_RESULT(mOwner->getTrack(bus, &track));
    mTrack = track;
    BusModelObserver::observerNode()->removeNode();
    ZEVO_CHECK_RESULT(track->model()->mBusObservers.registerObserver(static_cast<BusModelObserver*>(this)));
    ZEVO_CHECK_RESULT(updateMixMatrix());
    ZEVO_CHECK_RESULT(mGroup->setMute(false));
    return ZEVO_TRACE(track->channelGroup()->addGroup(mGroup, true, nullptr));
}

ZEVO_RESULT PlaylistInstrumentInstance::onClearOutput(Routable* routable, const ZEVO_GUID&)
{
    ZEVO_CHECK_RESULT(checkRoutable(routable));
    BusModelObserver::observerNode()->removeNode();
    mTrack = nullptr;
    return ZEVO_TRACE(mGroup->setMute(true));
}

ZEVO_RESULT PlaylistInstrumentInstance::onSetOutputChannelLayout(Routable* routable, int, int)
{
    ZEVO_CHECK_RESULT(checkRoutable(routable));
    return ZEVO_TRACE(updateMixMatrix());
}

ZEVO_RESULT PlaylistInstrumentInstance::onSetInputChannelLayout(BusModel* bus, int)
{
    if (!mTrack || bus != mTrack->model()) {
        ZEVO_ASSERT_FAILED("mParentTrack == bus");
        return ZEVO_ERR_INTERNAL;
    }
    return ZEVO_TRACE(updateMixMatrix());
}

ZEVO_RESULT PlaylistInstrumentInstance::readClocks()
{
    ZEVO_RESULT result = mGroup->getDSPClock(&mOwnClock, &mParentClock);
    if (result == ZEVO_OK)
        result = mGroup->getPitch(&mGroupPitch);
    if (!(mGroupPitch > 0.0f))
        mGroupPitch = 1.0f;
    return controlEnded(result) ? ZEVO_OK : ZEVO_TRACE(result);
}

unsigned long long PlaylistInstrumentInstance::parentToLocal(unsigned long long time) const
{
    const unsigned long long ahead = time > mParentClock ? time - mParentClock : 0;
    return mOwnClock + (unsigned long long)((double)ahead * mGroupPitch);
}

unsigned long long PlaylistInstrumentInstance::localToParent(unsigned long long time) const
{
    const unsigned long long ahead = time > mOwnClock ? time - mOwnClock : 0;
    return mParentClock + (unsigned long long)((double)ahead / mGroupPitch);
}

ZEVO_RESULT PlaylistInstrumentInstance::start(unsigned long long startClock, unsigned long long stopClock)
{
    ZEVO_CHECK_RESULT(readClocks());
    if (startClock < mParentClock)
        debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "PlaylistInstrumentInstance::startFullLengthHook",
                 "Attempting to schedule a sound in the past, this could cause inaccurate playback.\n");
    mStartClock = startClock;
    mStopClock = stopClock;
    mLooping = mModel->mLoopCount != 0;
    const float percent = startPercent();
    if (mOffset != 0 || percent != 0.0f) {
        // Started part-way: the whole group is silent until the start and fades in over 64 ticks from there.
        ZEVO_CHECK_RESULT(mGroup->addFadePoint(0, 0.0f));
        ZEVO_CHECK_RESULT(mGroup->setFadePointRamp(startClock + kPartWayFadeTicks, 1.0f));
    }
    const unsigned long long localStart = parentToLocal(startClock);
    const unsigned long long localEnd = stopClock != 0 ? parentToLocal(stopClock) : 0;
    return ZEVO_TRACE(mStrategy->start(localStart, localEnd, mOffset, percent, mLooping));
}

ZEVO_RESULT PlaylistInstrumentInstance::scheduleNext(unsigned long long start, unsigned long long end, uint32_t offset,
                                                     float seekPercent)
{
    ZEVO_GUID id = NULL_GUID;
    ZEVO_CHECK_RESULT(mSelector->select(playlist(), &id));
    InstrumentModel* model = mOwner->lookup()->get<InstrumentModel>(id);
    if (!model) {
        // An entry whose instrument no loaded bank holds (a damaged bank's id given to another record): the
        // playlist has nothing more to play, as an empty one, rather than failing every update of its event.
        debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "PlaylistInstrumentInstance::scheduleNext",
                 "Playlist %s names instrument %s, which is not loaded\n", GuidText(mModel->id()).c_str(),
                 GuidText(id).c_str());
        return ZEVO_ERR_OBJECT_NOTFOUND;
    }
    mEntries.mClock = mOwnClock;
    InstrumentInstance* entry = nullptr;
    ZEVO_CHECK_RESULT(mEntries.scheduleInstrument(model, kEntryTag, start, end, offset, seekPercent, &entry));
    mScheduledEnd = entry ? entry->naturalEndClock() : 0;
    return ZEVO_OK;
}

ZEVO_RESULT PlaylistInstrumentInstance::releaseAll()
{
    mSchedulingComplete = true;
    for (int i = 0; i < mEntries.count(); i++)
        ZEVO_CHECK_RESULT(mEntries.at(i)->release());
    return ZEVO_OK;
}

ZEVO_RESULT PlaylistInstrumentInstance::scheduleUntil(unsigned long long time)
{
    while (!mSchedulingComplete && mScheduledEnd != 0 && time != 0 && mScheduledEnd < time) {
        const unsigned long long before = mScheduledEnd;
        // The next entry begins on the tick where the last one ends.
        ZEVO_RESULT result = scheduleNext(before, 0, 0, 0.0f);
        if (result == ZEVO_ERR_OBJECT_NOTFOUND)
            return ZEVO_OK;
        ZEVO_CHECK_RESULT(result);
        if (mScheduledEnd == before) {
            debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "PlaylistInstrumentState::scheduleUntil",
                     "Scheduling a playlist sound with 0 length.\n");
            return ZEVO_OK;
        }
    }
    return ZEVO_OK;
}

ZEVO_RESULT PlaylistInstrumentInstance::stop(unsigned long long clock, bool immediate)
{
    if (immediate)
        mCut = true;
    if (mStopClock != 0 && mStopClock <= clock && !immediate)
        return ZEVO_OK;
    if (mGroupCutAt != 0 && mGroupCutAt != clock) {
        // The end moved: the fade planned for the old one goes, and the next update plans one for the new end.
        const unsigned long long from = mGroupCutAt > kPartWayFadeTicks ? mGroupCutAt - kPartWayFadeTicks : 0;
        ZEVO_CHECK_RESULT(mGroup->removeFadePoints(from, ~0ull));
        mGroupCutAt = 0;
    }
    mStopClock = clock;
    ZEVO_CHECK_RESULT(readClocks());
    const bool cutoff = immediate || mModel->mCutoff;
    if (!mStrategy)
        return ZEVO_OK;
    return ZEVO_TRACE(mStrategy->setEndTime(parentToLocal(clock), cutoff));
}

ZEVO_RESULT PlaylistInstrumentInstance::update(unsigned long long now)
{
    if (mEnded)
        return ZEVO_OK;
    ZEVO_CHECK_RESULT(readClocks());
    // An entry whose end was not known when it was scheduled (a stream still opening) may know it now.
    if (mScheduledEnd == 0 && mEntries.count() > 0)
        mScheduledEnd = mEntries.at(mEntries.count() - 1)->naturalEndClock();
    if (!mSchedulingComplete) {
        unsigned long long window = now + mScheduleDelay;
        if (mStopClock != 0 && mStopClock < window)
            window = mStopClock;
        ZEVO_CHECK_RESULT(mStrategy->update(parentToLocal(window)));
    }
    if (mStopClock != 0 && mGroupCutAt == 0 && mStopClock <= now + mScheduleDelay)
        ZEVO_CHECK_RESULT(cutGroupAtStop());
    ZEVO_CHECK_RESULT(mEntries.update(mOwnClock));
    // Past its end, what it still plays is no longer needed by it.
    if (mStopClock != 0 && now > mStopClock && !mReleasedAll) {
        mReleasedAll = true;
        ZEVO_CHECK_RESULT(releaseAll());
    }
    if (mSchedulingComplete && mEntries.count() == 0)
        mEnded = true;
    return ZEVO_OK;
}

ZEVO_RESULT PlaylistInstrumentInstance::cutGroupAtStop()
{
    // Cut off, what would sound past the end is faded out before it; entries that would play for ever are
    // faded out there whether cut off or not. Otherwise what is scheduled plays to its end.
    bool endless = false;
    for (int i = 0; i < mEntries.count(); i++)
        endless = endless || !mEntries.at(i)->hasFiniteLength();
    const bool cutoff = mCut || mModel->mCutoff;
    const unsigned long long contentEnd = mScheduledEnd != 0 ? localToParent(mScheduledEnd) : 0;
    if (!endless && !(cutoff && (contentEnd == 0 || contentEnd > mStopClock)))
        return ZEVO_OK;
    mGroupCutAt = mStopClock;
    ZEVO_RESULT result = mGroup->setFadePointRamp(mStopClock, 0.0f);
    if (!controlEnded(result))
        ZEVO_CHECK_RESULT(result);
    // Silent by then, the entries stop there.
    return ZEVO_TRACE(mStrategy->setEndTime(parentToLocal(mStopClock), true));
}

bool PlaylistInstrumentInstance::hasFiniteLength() const
{
    if (mModel->mLoopCount == -1)
        return false;
    for (int i = 0; i < mEntries.count(); i++)
        if (!mEntries.at(i)->hasFiniteLength())
            return false;
    return true;
}

unsigned long long PlaylistInstrumentInstance::naturalEndClock() const
{
    return mSchedulingComplete && !mLooping && mScheduledEnd != 0 ? localToParent(mScheduledEnd) : 0;
}

ZEVO_RESULT PlaylistInstrumentInstance::close()
{
    mSchedulingComplete = true;
    ZEVO_RESULT result = mEntries.close();
    mEnded = true;
    return ZEVO_TRACE(result);
}

ZEVO_RESULT createPlaylistInstrumentInstance(EventInstance* owner, PlaylistInstrumentModel* model,
                                             InstrumentInstance** out)
{
    *out = poolNew<PlaylistInstrumentInstance>(ZEVO_SRC, __LINE__, owner, model);
    if (!*out) {
        ZEVO_ASSERT_FAILED("_memory");
        return ZEVO_ERR_MEMORY;
    }
    return ZEVO_OK;
}

} // namespace Zevo
