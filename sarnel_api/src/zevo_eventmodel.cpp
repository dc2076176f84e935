/*
 * Keeps the waveforms of an event in memory while something needs them, and implements the event
 * model's own properties. Banks, explicit loads and playing instances have separate counts; the
 * first user makes a visitor walk the event and collect referenced waveform instances, and the
 * last one releases them. When content changes while loaded, the same visitor adds or removes just
 * the part that changed. Separate shadow counts record what was requested, and comparing them with
 * the real counts gives the loading state.
 */
#include "zevo_eventmodel.h"

#include "zevo_busmodel.h"
#include "zevo_instrumentmodel.h"
#include "zevo_map.h"
#include "zevo_objectlookup.h"
#include "zevo_playbacksystem.h"
#include "zevo_resourcemodel.h"

namespace Zevo {

namespace {

/// Walks an event's content (timeline, layouts, playlists, nested events) to load or unload its waveforms.
class SampleLoadingVisitor : public InstrumentVisitor
{
public:
    // `mode` decides what happens at a waveform instrument: attach loads, detach unloads, and
    // another value just walks. `target` is the caller's list and is changed in place.
    SampleLoadingVisitor(ObjectLookup* lookup, PlaybackSystem* playback, DynamicArray<WaveformResourceInstance*>* target,
                         uint32_t mode)
        : mLookup(lookup), mPlayback(playback), mTarget(target), mMode(mode), mSkip(nullptr), mFoundStreaming(0)
    {
    }

    ZEVO_RESULT visitEvent(EventModel* event)
    {
        // This test has to come before the visited mark. A skipped event stays unmarked, so a
        // later pass with the skip removed can still enter it.
        if (event == mSkip)
            return ZEVO_OK;
        uint8_t* present = nullptr;
        // Marks the event on entry, before its content. This ends cycles of nested events and also
        // means that an event reached by two paths has its waveforms taken once, not twice.
        ZEVO_CHECK_RESULT(mVisited.findOrInsert(event, 1, &present));
        if (present)
            return ZEVO_OK;
        // A timeline, layout, instrument or nested event that can't be looked up is left out
        // without an error, so the rest of the content is still handled.
        if (TimelineModel* timeline = mLookup->get<TimelineModel>(event->timeline()))
            ZEVO_CHECK_RESULT(visitTimeline(timeline));
        for (int i = 0; i < event->parameterLayouts().count(); i++)
            if (ParameterLayoutModel* layout = mLookup->get<ParameterLayoutModel>(event->parameterLayouts()[i]))
                ZEVO_CHECK_RESULT(visitLayout(layout));
        return ZEVO_OK;
    }

    ZEVO_RESULT visitTimeline(TimelineModel* timeline)
    {
        if (timeline == mSkip)
            return ZEVO_OK;
        ZEVO_CHECK_RESULT(visitEntries(timeline->mTriggeredInstruments));
        ZEVO_CHECK_RESULT(visitEntries(timeline->mTimeLockedInstruments));
        // Transition regions have instruments of their own, which are not in the two lists above.
        // The walk ends when it is back at the list head.
        for (LinkedListNode* n = timeline->mTransitionRegions.getNext(); n != &timeline->mTransitionRegions;
             n = n->getNext()) {
            TransitionRegion* region = static_cast<TransitionRegion*>(n->getData());
            ZEVO_CHECK_RESULT(visitEntries(region->mTriggeredInstruments));
            ZEVO_CHECK_RESULT(visitEntries(region->mTimeLockedInstruments));
        }
        return ZEVO_OK;
    }

    ZEVO_RESULT visitLayout(ParameterLayoutModel* layout)
    {
        if (layout == mSkip)
            return ZEVO_OK;
        for (int i = 0; i < layout->mInstruments.count(); i++)
            ZEVO_CHECK_RESULT(visitInstrumentId(layout->mInstruments[i].instrument));
        return ZEVO_OK;
    }

    ZEVO_RESULT visitInstrument(InstrumentModel* instrument) { return instrument->accept(this); }

    ZEVO_RESULT visitMultiInstrument(MultiInstrumentModel* i) override { return visitPlaylist(i); }
    ZEVO_RESULT visitSpawningInstrument(SpawningInstrumentModel* i) override { return visitPlaylist(i); }
    ZEVO_RESULT visitProgrammerInstrument(ProgrammerInstrumentModel*) override { return ZEVO_OK; }
    ZEVO_RESULT visitEffectInstrument(EffectInstrumentModel*) override { return ZEVO_OK; }

    // A nested event goes through `visitEvent`, so the visited mark applies to it as well.
    ZEVO_RESULT visitEventInstrument(EventInstrumentModel* i) override
    {
        if (isSkipped(i) || !guidIsValid(i->mEvent))
            return ZEVO_OK;
        if (EventModel* nested = mLookup->get<EventModel>(i->mEvent))
            ZEVO_CHECK_RESULT(visitEvent(nested));
        return ZEVO_OK;
    }

    ZEVO_RESULT visitWaveformInstrument(WaveformInstrumentModel* i) override
    {
        if (isSkipped(i))
            return ZEVO_OK;
        // Modes other than attach and detach fall through to the end. Such a walk has one effect:
        // it fills `mVisited`.
        if (mMode == StructureChange_Attach)
            return load(i);
        if (mMode == StructureChange_Detach)
            return unload(i);
        return ZEVO_OK;
    }

    ObjectLookup* mLookup;
    PlaybackSystem* mPlayback;
    DynamicArray<WaveformResourceInstance*>* mTarget;
    uint32_t mMode;
    // Compared by address alone. It may point to an event, timeline, layout or instrument, and
    // null skips nothing.
    const void* mSkip;
    // Lives as long as the visitor, so a second pass with the same visitor still knows the events
    // of the first. `update` depends on this.
    HashMap<EventModel*, uint8_t> mVisited;
    uint8_t mFoundStreaming;

private:
    // Taking an `InstrumentModel*` converts derived pointers to the base first. `update` stores an
    // address of that same type, so the two can be compared as `void*`.
    bool isSkipped(InstrumentModel* i) const { return static_cast<const void*>(i) == mSkip; }

    ZEVO_RESULT visitEntries(const DynamicArray<TimelineEntry>& entries)
    {
        for (int i = 0; i < entries.count(); i++)
            ZEVO_CHECK_RESULT(visitInstrumentId(entries[i].instrument));
        return ZEVO_OK;
    }

    ZEVO_RESULT visitInstrumentId(const ZEVO_GUID& id)
    {
        InstrumentModel* instrument = mLookup->get<InstrumentModel>(id);
        if (!instrument || isSkipped(instrument))
            return ZEVO_OK;
        return visitInstrument(instrument);
    }

    ZEVO_RESULT visitPlaylist(PlaylistInstrumentModel* p)
    {
        if (isSkipped(p))
            return ZEVO_OK;
        for (int i = 0; i < p->mEntries.count(); i++)
            ZEVO_CHECK_RESULT(visitInstrumentId(p->mEntries[i].instrument));
        return ZEVO_OK;
    }

    ZEVO_RESULT load(WaveformInstrumentModel* i)
    {
        if (!guidIsValid(i->mResource))
            return ZEVO_OK;
        WaveformResourceModel* resource = mLookup->get<WaveformResourceModel>(i->mResource);
        if (!resource)
            return ZEVO_OK;
        // Streamed waveforms are not held in the list; they are just reported through the flag.
        // This comes before the playback test, so the flag is set even without a playback system.
        if (resource->loadingMode() == WaveformLoadingMode_Stream) {
            mFoundStreaming = 1;
            return ZEVO_OK;
        }
        WaveformResourceInstance* instance = nullptr;
        if (!mPlayback)
            return ZEVO_OK;
        ZEVO_CHECK_RESULT(mPlayback->getWaveformResourceInstance(mLookup, i->mResource, &instance));
        if (!instance)
            return ZEVO_OK;
        // Room is made before the reference is taken. If that fails, no reference is left without
        // a list entry to release it later.
        ZEVO_CHECK_RESULT(mTarget->reserve(mTarget->count() + 1));
        ZEVO_CHECK_RESULT(instance->addReference());
        mTarget->add(instance);
        return ZEVO_OK;
    }

    ZEVO_RESULT unload(WaveformInstrumentModel* i)
    {
        // Removes one entry, not every match. Two instruments that share a waveform gave two
        // entries with a reference each, so detaching one must leave the other.
        for (int n = 0; n < mTarget->count(); n++) {
            WaveformResourceInstance* instance = (*mTarget)[n];
            if (instance->id() == i->mResource) {
                // The entry leaves the list before its reference is released, so a failed release
                // can't be repeated on the same entry.
                mTarget->erase(n);
                ZEVO_CHECK_RESULT(instance->releaseReference(0));
                return ZEVO_OK;
            }
        }
        return ZEVO_OK;
    }
};

} // namespace

EventModelAPIData::EventModelAPIData(EventModel* owner) : WeakHandleTarget(HANDLE_KIND), mOwner(owner) { }

EventModelAPIData::~EventModelAPIData()
{
    // The result is dropped because a destructor can't report it. If a release fails, the entries
    // still listed are discarded below.
    releaseSamples(0);
    // The shadows belong to the public interface; only the list goes.
    clearShadowInstances();
    mLoadedSamples.clear();
}

ZEVO_RESULT EventModelAPIData::loadSamples(PlaybackSystem* playback, ObjectLookup* lookup)
{
    // Loading into a filled list would add a second reference for the same instruments, so the
    // previous set must have been released.
    if (!ZEVO_ASSERT(mLoadedSamples.count() == 0))
        return ZEVO_ERR_INTERNAL;
    SampleLoadingVisitor visitor(lookup, playback, &mLoadedSamples, StructureChange_Attach);
    // The walk starts at the owning event, so `mOwner` has to be set before the first load.
    ZEVO_CHECK_RESULT(visitor.visitEvent(mOwner));
    mHasStreamingSamples = visitor.mFoundStreaming;
    return ZEVO_OK;
}

ZEVO_RESULT EventModelAPIData::releaseSamples(int flag)
{
    // Each entry leaves the list as its reference goes, so a retry after a failure never drops one twice.
    while (mLoadedSamples.count() > 0) {
        WaveformResourceInstance* instance = mLoadedSamples[0];
        mLoadedSamples.erase(0);
        // On failure the entries behind this one stay in the list and the streaming flag keeps its
        // value, so a later call can go on from there.
        ZEVO_CHECK_RESULT(instance->releaseReference(flag));
    }
    mLoadedSamples.clear();
    mHasStreamingSamples = 0;
    return ZEVO_OK;
}

ZEVO_RESULT EventModelAPIData::loadSampleDataFromBank(PlaybackSystem* playback, ObjectLookup* lookup)
{
    // Read before the count goes up, since afterwards the total could no longer be 0. Samples
    // already held for another kind of user are not loaded again.
    bool first = totalLoadCount() == 0;
    mBankLoadCount++;
    if (first)
        ZEVO_CHECK_RESULT(loadSamples(playback, lookup));
    return ZEVO_OK;
}

ZEVO_RESULT EventModelAPIData::unloadSampleDataFromBank()
{
    if (!ZEVO_ASSERT(mBankLoadCount > 0))
        return ZEVO_ERR_INTERNAL;
    // Also read before the change: a total of 1 means that this is the last user. With one bank
    // load and one playing instance the total is 2, so the samples stay.
    bool last = totalLoadCount() == 1;
    mBankLoadCount--;
    if (last)
        ZEVO_CHECK_RESULT(releaseSamples(0));
    return ZEVO_OK;
}

ZEVO_RESULT EventModelAPIData::loadSampleData(PlaybackSystem* playback, ObjectLookup* lookup)
{
    CommandQueueLock lock;
    // The lock is held until the function returns, so the count and the sample list change
    // together for others that take the same lock.
    ZEVO_CHECK_RESULT(lookup->acquireCommandLock(&lock));
    bool first = totalLoadCount() == 0;
    mEventLoadCount++;
    if (first)
        ZEVO_CHECK_RESULT(loadSamples(playback, lookup));
    return ZEVO_OK;
}

ZEVO_RESULT EventModelAPIData::unloadSampleData(ObjectLookup* lookup)
{
    // Tests this kind's own count, not the total: a bank load can't be undone by an event unload.
    if (!ZEVO_ASSERT(mEventLoadCount > 0))
        return ZEVO_ERR_INTERNAL;
    CommandQueueLock lock;
    ZEVO_CHECK_RESULT(lookup->acquireCommandLock(&lock));
    bool last = totalLoadCount() == 1;
    mEventLoadCount--;
    if (last)
        ZEVO_CHECK_RESULT(releaseSamples(0));
    return ZEVO_OK;
}

// Changes just the requested count; the samples are not touched. It is atomic so that increments
// from several threads are not lost. Relaxed order is enough for the number itself but orders no
// other memory.
ZEVO_RESULT EventModelAPIData::shadowLoadSampleData()
{
    __atomic_fetch_add(&mEventLoadCountShadow, 1, __ATOMIC_RELAXED);
    return ZEVO_OK;
}

ZEVO_RESULT EventModelAPIData::shadowUnloadSampleData()
{
    if (!ZEVO_ASSERT(mEventLoadCountShadow >= 0))
        return ZEVO_ERR_INTERNAL;
    // Unloading more often than loading is reported as a caller's error, and the count stays at 0.
    if (mEventLoadCountShadow == 0)
        return ZEVO_ERR_NOT_LOADED;
    __atomic_fetch_sub(&mEventLoadCountShadow, 1, __ATOMIC_RELAXED);
    return ZEVO_OK;
}

ZEVO_RESULT EventModelAPIData::acquireForInstance(PlaybackSystem* playback, ObjectLookup* lookup)
{
    // The instance count is part of the total a game thread's state query reads, and the samples are the list
    // it walks: both change under the command-queue lock that query holds.
    CommandQueueLock lock;
    ZEVO_CHECK_RESULT(lookup->acquireCommandLock(&lock));
    bool first = totalLoadCount() == 0;
    mInstanceCount++;
    if (first)
        ZEVO_CHECK_RESULT(loadSamples(playback, lookup));
    return ZEVO_OK;
}

ZEVO_RESULT EventModelAPIData::releaseForInstance(ObjectLookup* lookup)
{
    if (!ZEVO_ASSERT(mInstanceCount > 0))
        return ZEVO_ERR_INTERNAL;
    CommandQueueLock lock;
    ZEVO_CHECK_RESULT(lookup->acquireCommandLock(&lock));
    // An instance holds the samples like a load does, so its end releases them only if no bank or
    // event load is left.
    bool last = totalLoadCount() == 1;
    mInstanceCount--;
    if (last)
        ZEVO_CHECK_RESULT(releaseSamples(1));
    return ZEVO_OK;
}

// Combines the states in list order, and the first instance that isn't loaded decides. With
// loaded, loading and error in that order the answer is loading; the error shows once the second
// one is loaded. An empty list counts as loaded.
ZEVO_RESULT EventModelAPIData::getSampleLoadingState(uint32_t* state) const
{
    if (!ZEVO_ASSERT(totalLoadCountShadow() > 0))
        return ZEVO_ERR_INTERNAL;
    if (!ZEVO_ASSERT(state))
        return ZEVO_ERR_INTERNAL;
    for (int i = 0; i < mLoadedSamples.count(); i++) {
        uint32_t s = 0;
        ZEVO_RESULT result = mLoadedSamples[i]->getLoadState(&s);
        // A failed state query is treated like a waveform in error: it is logged and reported
        // through `*state`, while the call itself returns success.
        if (result != ZEVO_OK || s == WaveformInstanceState_Error) {
            debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "EventModelAPIData::getSampleLoadingState",
                     "Event '%s' waveform in error state\n", GuidText(mOwner->id()).c_str());
            *state = SampleLoadingState_Error;
            return ZEVO_OK;
        }
        if (s != WaveformInstanceState_Loaded) {
            *state = SampleLoadingState_Loading;
            return ZEVO_OK;
        }
    }
    *state = SampleLoadingState_Loaded;
    return ZEVO_OK;
}

// Compares what was requested with what was carried out. Shadow 1 and main 0 is loading, 0 and 1
// is unloading, 0 and 0 is unloaded. With both above 0 the samples themselves decide.
ZEVO_RESULT EventModelAPIData::getDescriptionLoadingState(uint32_t* state) const
{
    int shadow = totalLoadCountShadow();
    int main = totalLoadCount();
    if (shadow == 0) {
        *state = main > 0 ? SampleLoadingState_Unloading : SampleLoadingState_Unloaded;
        return ZEVO_OK;
    }
    if (main == 0) {
        *state = SampleLoadingState_Loading;
        return ZEVO_OK;
    }
    return getSampleLoadingState(state);
}

// Adjusts the held samples when one part of the content is attached or detached, in two passes
// with one visitor. The first marks the events reachable without the changed part, the second
// loads or unloads that part and stops at marked events. Example: A plays B and C, and B plays C
// too. Attaching B loads B's own waveforms, while C was marked in the first pass and isn't taken
// twice.
template <typename T>
ZEVO_RESULT EventModelAPIData::update(uint32_t mode, T* changed, PlaybackSystem* playback, ObjectLookup* lookup)
{
    // With no user the list is empty, and the first load will walk the content as it is then.
    if (totalLoadCount() <= 0)
        return ZEVO_OK;
    CommandQueueLock lock;
    ZEVO_CHECK_RESULT(lookup->acquireCommandLock(&lock));
    SampleLoadingVisitor visitor(lookup, playback, &mLoadedSamples, StructureChange_Walk);
    visitor.mSkip = static_cast<const void*>(changed);
    ZEVO_CHECK_RESULT(visitor.visitEvent(mOwner));
    if (!changed)
        return ZEVO_OK;
    // The skip has to be cleared before the second pass, which would otherwise return at once from
    // the very part it should handle. The visited marks stay.
    visitor.mMode = mode;
    visitor.mSkip = nullptr;
    ZEVO_RESULT result;
    // Resolved at compile time, so for a given `T` just the branch whose visit function accepts it
    // is compiled.
    if constexpr (std::is_same<T, EventModel>::value)
        result = visitor.visitEvent(changed);
    else if constexpr (std::is_same<T, InstrumentModel>::value)
        result = visitor.visitInstrument(changed);
    else if constexpr (std::is_same<T, ParameterLayoutModel>::value)
        result = visitor.visitLayout(changed);
    else
        result = visitor.visitTimeline(changed);
    ZEVO_CHECK_RESULT(result);
    return ZEVO_OK;
}

ZEVO_RESULT EventModelAPIData::updateForNestedEvent(uint32_t mode, EventModel* changed, PlaybackSystem* playback,
                                                    ObjectLookup* lookup)
{
    return update(mode, changed, playback, lookup);
}
ZEVO_RESULT EventModelAPIData::updateForInstrument(uint32_t mode, InstrumentModel* changed, PlaybackSystem* playback,
                                                   ObjectLookup* lookup)
{
    return update(mode, changed, playback, lookup);
}
ZEVO_RESULT EventModelAPIData::updateForParameterLayout(uint32_t mode, ParameterLayoutModel* changed,
                                                        PlaybackSystem* playback, ObjectLookup* lookup)
{
    return update(mode, changed, playback, lookup);
}
ZEVO_RESULT EventModelAPIData::updateForTimeline(uint32_t mode, TimelineModel* changed, PlaybackSystem* playback,
                                                 ObjectLookup* lookup)
{
    return update(mode, changed, playback, lookup);
}

EventModel::EventModel(const ZEVO_GUID& id, const ZEVO_GUID& snapshot)
    : PropertyOwner(ModelType_Event), mID(id), mSnapshot(snapshot), mAPIData(nullptr)
{
    // The API data is built without an owner and gets it here. Loading and updating start their
    // walk from this pointer.
    mAPIData.mOwner = this;
}

EventModel::~EventModel()
{
    // Each round takes the first property, so the loop relies on the property's destructor
    // unlinking its node. The destructor is called by hand because the memory goes back through
    // `ZEVO_Memory_Free`, not `delete`.
    while (!mUserPropertiesFloat.isEmpty()) {
        UserPropertyFloat* p = static_cast<UserPropertyFloat*>(mUserPropertiesFloat.getNext()->getData());
        p->~UserPropertyFloat();
        ZEVO_Memory_Free(p);
    }
    while (!mUserPropertiesString.isEmpty()) {
        UserPropertyString* p = static_cast<UserPropertyString*>(mUserPropertiesString.getNext()->getData());
        p->~UserPropertyString();
        ZEVO_Memory_Free(p);
    }
    mParameterLayouts.clear();
    mParentInstruments.clear();
    mEventObservers.detachAll();
}

ZEVO_RESULT EventModel::getDefaultValue(uint32_t index, float* value)
{
    // The Doppler scale is the one property stored here. For another index the getter leaves
    // `*value` untouched.
    if (index != PropertyIndex::DopplerScale)
        return ZEVO_ERR_INVALID_PARAM;
    *value = mDopplerScale;
    return ZEVO_OK;
}

ZEVO_RESULT EventModel::setDefaultValue(uint32_t index, float value)
{
    if (index != PropertyIndex::DopplerScale)
        return ZEVO_ERR_INVALID_PARAM;
    mDopplerScale = value;
    return ZEVO_OK;
}

// Streaming samples raise modes 0 and 1 to 2, while 2 and above stay as they are. The stored mode
// isn't changed, so the answer can differ before and after the samples are loaded.
uint32_t EventModel::effectiveSchedulingMode() const
{
    if (mAPIData.mHasStreamingSamples && mSchedulingMode <= 1)
        return 2;
    return mSchedulingMode;
}

// True only for an input bus that exists but has no output. An event without an input bus gives
// false, and so does a bus that can't be looked up, after an assertion.
bool EventModel::hasUnroutedInputBus(ObjectLookup* lookup) const
{
    if (!guidIsValid(mInputBus))
        return false;
    InputBusModel* busModel = lookup->get<InputBusModel>(mInputBus);
    if (!ZEVO_ASSERT(busModel))
        return false;
    return !guidIsValid(busModel->outputBus());
}

} // namespace Zevo
