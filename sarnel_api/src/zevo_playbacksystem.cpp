/*
 * Drives playback one update at a time and owns the waveform resource instances, playlist
 * selectors and loaders behind it. An update reads the mixer clocks, turns their advance into
 * seconds, runs the loaders, then walks the registered event containers; owners, idle instances,
 * modulators, snapshots and buses follow, and the engine's own update comes last. Parked and
 * deferred instances are brought up to the last walk through wakeParked(), which relies on the
 * walk counters and clocks update() keeps. Several lists store an object's index in the object
 * itself, so list and index must change together. init() has to succeed before updates do useful
 * work, and release() tears everything down in dependency order.
 */
#include "zevo_playbacksystem.h"

#include "zevo_autocleanup.h"
#include "zevo.h"
#include "zevo_debug.h"
#include "zevo_objectlookup.h"
#include "zevo_playback_bus.h"
#include "zevo_playback_event.h"
#include "zevo_playback_modulator.h"
#include "zevo_playback_playlist.h"
#include "zevo_playback_vca.h"
#include "zevo_vcamodel.h"
#include "zevo_resource_loader.h"
#include "zevo_resourcemodel.h"
#include "zevo_sound_loader.h"
#include "zevo_systemi.h"
#include "zevo_threadsafe.h"
#include "zevo_waveform_instance.h"

#include <algorithm>

namespace Zevo {

// Starts with no references and in no list; getWaveformResourceInstance() puts it in the playback
// system's list and links it to its model.
WaveformResourceInstance::WaveformResourceInstance(PlaybackSystem* playback, WaveformResourceModel* resource,
                                                   bool stream)
    : mPlayback(playback), mID(resource->id()), mResource(resource), mRefCount(0), mStream(stream), mFailed(false)
{
}

WaveformResourceInstance::~WaveformResourceInstance()
{
    // The model's link is cleared only while it still names this instance. mResource is already
    // null if the model went first, see waveformSourceDestroyed().
    if (mResource && mResource->mInstance == this)
        mResource->mInstance = nullptr;
    // Takes this instance out of the playback system's list; the loop in release() ends only
    // because of this.
    if (mPlayback)
        mPlayback->forgetInstance(this);
}

ZEVO_RESULT WaveformResourceInstance::addReference()
{
    mRefCount++;
    return ZEVO_OK;
}

// Reaching zero frees nothing here: the instance stays listed and linked to its model. A release
// without a matching reference is refused with the count unchanged.
ZEVO_RESULT WaveformResourceInstance::releaseReference(int)
{
    if (!ZEVO_ASSERT(mRefCount > 0))
        return ZEVO_ERR_INTERNAL;
    mRefCount--;
    return ZEVO_OK;
}

// This version knows two states only: failed, or else still loading.
ZEVO_RESULT WaveformResourceInstance::getLoadState(uint32_t* state) const
{
    *state = mFailed ? WaveformInstanceState_Error : WaveformInstanceState_Loading;
    return ZEVO_OK;
}

// The model goes before its instance, so the link is cut on both sides. The instance lives on
// without a model, and its destructor then leaves the freed model alone.
ZEVO_RESULT WaveformResourceInstance::waveformSourceDestroyed(WaveformResourceModel* resource)
{
    if (resource->mInstance == this)
        resource->mInstance = nullptr;
    mResource = nullptr;
    return ZEVO_OK;
}

ZEVO_RESULT WaveformResourceInstance::sourceChanged(WaveformResourceModel*, bool) { return ZEVO_OK; }

PlaybackSystem::~PlaybackSystem()
{
    release();
    mInstances.clear();
}

// Stops at the first failure and leaves what was already made in place; the loaders are freed by
// release().
ZEVO_RESULT PlaybackSystem::init(System* system, ObjectLookup* lookup, unsigned int sarnelFlags, unsigned int flags,
                                 LinkedListNode* furtherList, LinkedListNode* timelineList, int lookAhead,
                                 int idlePoolSize)
{
    mSystem = system;
    mLookup = lookup;
    mSarnelFlags = sarnelFlags;
    mFlags = flags;
    mFurtherList = furtherList;
    mTimelineList = timelineList;
    mLookAhead = lookAhead;
    mIdlePoolSize = idlePoolSize;
    debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "PlaybackSystem::init", "\n");
    // Set once: a root factory that already has its playback system keeps it.
    if (!mRootFactory.playback())
        ZEVO_CHECK_RESULT(mRootFactory.setPlaybackSystem(this));
    ZEVO_CHECK_RESULT(mEffectFactory.init(lookup, &mEffectInstances, this, system));
    ZEVO_ADVANCEDSETTINGS settings = {};
    settings.cbSize = 120;
    ZEVO_CHECK_RESULT(system->getAdvancedSettings(&settings));
    seedRandom(settings.randomSeed);
    mSoundLoader = ZEVO_NEW(SoundLoader);
    // Tried only when the sound loader exists, so the single null test below covers both
    // allocations. A sound loader left alone by a failure here is freed in release().
    mResourceLoader = mSoundLoader ? ZEVO_NEW(ResourceLoader) : nullptr;
    if (!mResourceLoader) {
        ZEVO_ASSERT_FAILED("_memory");
        return ZEVO_ERR_MEMORY;
    }
    ZEVO_CHECK_RESULT(mSoundLoader->init(system));
    const bool threaded = !(sarnelFlags & 0x10u);
    ZEVO_CHECK_RESULT(mResourceLoader->init(system, mSoundLoader, idlePoolSize, threaded));
    ChannelGroup* master = nullptr;
    ZEVO_CHECK_RESULT(system->getMasterChannelGroup(&master));
    ZEVO_CHECK_RESULT(master->getDSPClock(&mLastUpdateClock, nullptr));
    // Both clocks start equal, so the first update measures the time since init and not since the
    // mixer began to run.
    mCurrentClock = mLastUpdateClock;
    ZEVO_CHECK_RESULT(system->getSoftwareFormat(&mOutputRate, nullptr, nullptr));
    ZEVO_CHECK_RESULT(system->getDSPBufferSize(&mDSPBufferLength, nullptr));
    mAsynchronous = !(sarnelFlags & 0x4u);
    // This flag overrides the look-ahead passed in by the caller and already stored above.
    if (sarnelFlags & 0x4u)
        mLookAhead = 4800;
    debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "PlaybackSystem::init", "done\n");
    return ZEVO_OK;
}

// Reads the master clock into mCurrentClock and has the containers read their parent clocks.
// update() calls it unless its caller already did. Without a system it does nothing.
ZEVO_RESULT PlaybackSystem::sampleClock()
{
    if (!mSystem)
        return ZEVO_OK;
    // A call on the engine's channels and groups from outside the update since the last one may have moved
    // the clocks of a parked instance's group: every parked instance is brought up to the last walk, and its
    // clocks are then read with the others'.
    const uint64_t changes = ((SystemI*)mSystem)->outsideControlChanges();
    if (changes != mSeenOutsideChanges) {
        // Stored before the wakes, so a failure below does not make the next call treat the same
        // changes as new.
        mSeenOutsideChanges = changes;
        ZEVO_CHECK_RESULT(wakeParked());
        // A held instance's group may have been resumed: its update pauses it again.
        ZEVO_CHECK_RESULT(unholdEveryHeld());
    }
    // Every clock is read under one hold of the engine's update lock: the reads inside re-enter it without
    // waiting, and all of them belong to the same mixer block.
    AutoUpdateLock lock;
    ZEVO_CHECK_RESULT(lock.set((SystemI*)mSystem));
    ChannelGroup* master = nullptr;
    ZEVO_CHECK_RESULT(mSystem->getMasterChannelGroup(&master));
    ZEVO_CHECK_RESULT(master->getDSPClock(&mCurrentClock, nullptr));
    // A slot can be null until update() closes the holes.
    for (int i = 0; i < mRegisteredContainers.count(); i++)
        if (mRegisteredContainers[i])
            ZEVO_CHECK_RESULT(mRegisteredContainers[i]->readParentClocks());
    return ZEVO_OK;
}

namespace {

/// Marks the engine calls of this thread as the runtime's own for the scope (see `outsideControlChanges`).
class RuntimeCalls
{
public:
    // The earlier mark is kept and put back, not simply cleared, so that an inner scope ending
    // does not unmark the outer one. Copying is barred because a copy would restore the mark a
    // second time.
    RuntimeCalls() : mWas(SystemI::runtimeCallsOnThisThread()) { SystemI::setRuntimeCallsOnThisThread(true); }
    ~RuntimeCalls() { SystemI::setRuntimeCallsOnThisThread(mWas); }
    RuntimeCalls(const RuntimeCalls&) = delete;
    RuntimeCalls& operator=(const RuntimeCalls&) = delete;

private:
    bool mWas;
};

} // namespace

// With clockSampled the caller has already run sampleClock(), and mCurrentClock is used as it
// stands. After a failure the later stages are skipped, but the bookkeeping between them still
// runs so that the walk state and mInUpdate are reset; the engine's update is then not called and
// the first error is returned.
ZEVO_RESULT PlaybackSystem::update(void*, bool clockSampled)
{
    RuntimeCalls runtimeCalls;
    // Remembered for an update called from inside another: the inner one must not clear the flag,
    // and leaves the destruction of released instances to the outer one.
    const bool wasInUpdate = mInUpdate;
    mInUpdate = true;
    ZEVO_RESULT result = clockSampled ? ZEVO_OK : sampleClock();
    // Taken before the line below overwrites it, since the elapsed time is the difference between
    // the two.
    const unsigned long long previous = mLastUpdateClock;
    mLastUpdateClock = mCurrentClock;
    if (result == ZEVO_OK && mSystem) {
        // A game thread's command replay reads the rate while the update takes it.
        int rate = 0;
        result = mSystem->getSoftwareFormat(&rate, nullptr, nullptr);
        if (result == ZEVO_OK)
            __atomic_store_n(&mOutputRate, rate, __ATOMIC_RELAXED);
    }
    if (result == ZEVO_OK && mResourceLoader)
        result = mResourceLoader->update(false);
    if (result == ZEVO_OK && mSoundLoader)
        result = mSoundLoader->update();
    const int rate = outputRate();
    // Samples to seconds: an advance of 1024 samples at a rate of 48000 gives about 0.0213 s. An
    // unknown rate of 0 gives no elapsed time instead of a division by zero.
    const float elapsed = rate > 0 ? (float)(mCurrentClock - previous) / (float)rate : 0.0f;
    if (result == ZEVO_OK)
        result = updateGlobalParameters(elapsed);
    // Parked instances wake, up to the last walk, when the listeners changed or parking was turned off; the
    // deferred ones, which hear no listener, only when parking or deferral was turned off.
    const bool deferralOff = !deferralEnabled() && deferredInstanceCount() > 0;
    if (result == ZEVO_OK && (!mParkingAllowed || !parkingEnabled() || deferralOff))
        result = wakeParked();
    else if (result == ZEVO_OK && mListenersChanged)
        result = wakeParkedOnly();
    if (mListenersChanged)
        mListenerChangeCount++;
    // The new count marks this walk. A container stamped with it has had its turn, which is how
    // walkPlace() tells those done from those still to come.
    mWalkCount++;
    // The walk clocks move on only after the wakes above, which need the clocks of the walks
    // before this one.
    mPreviousWalkClock = mWalkClock;
    mWalkClock = mCurrentClock;
    // The count is read again for each slot: an update may register another container.
    for (int i = 0; result == ZEVO_OK && i < mRegisteredContainers.count(); i++) {
        EventInstanceContainer* container = mRegisteredContainers[i];
        if (!container)
            continue;
        // These two fields and the stamp below are what walkPlace() reads if something is woken in
        // the middle of the walk.
        mWalkContainer = i;
        mWalking = container;
        container->mWalkedAt = mWalkCount;
        result = container->updateInstances(elapsed);
        // The container's own update may have taken it out of its slot; it is used again only if
        // the slot still holds it.
        if (result == ZEVO_OK && mRegisteredContainers[i] == container)
            result = container->applyVirtualization();
    }
    // Back to "no walk under way", for which walkPlace() answers 1. It is reset after a failed
    // walk too.
    mWalkContainer = -1;
    mWalking = nullptr;
    if (result == ZEVO_OK)
        result = revisitOwners();
    if (result == ZEVO_OK)
        result = leaveIdleOnes();
    // Both holds are refilled by wakeParked() and lose one per update. A wake earlier in this same
    // update therefore already spends one of its walks here.
    if (mParkHoldWalks > 0)
        mParkHoldWalks--;
    if (mDeferHoldWalks > 0)
        mDeferHoldWalks--;
    // Every started instance has seen the listeners' changes in its update.
    if (result == ZEVO_OK)
        finishListenerChanges();
    if (result == ZEVO_OK)
        result = updateModulators();
    // Holes are closed only now, because moving containers during the walk would make its index
    // skip some. For example A, null, B, null becomes A, B: B's slot changes from 2 to 1 and the
    // two places left at the end are erased.
    if (mHoles) {
        // One pass, keeping the order of the others.
        int kept = 0;
        for (int i = 0; i < mRegisteredContainers.count(); i++) {
            EventInstanceContainer* container = mRegisteredContainers[i];
            if (!container)
                continue;
            mRegisteredContainers[kept] = container;
            container->mRegisteredSlot = kept++;
        }
        while (mRegisteredContainers.count() > kept)
            mRegisteredContainers.erase(mRegisteredContainers.count() - 1);
        mHoles = false;
    }
    if (result == ZEVO_OK)
        result = mSnapshotManager.update();
    if (result == ZEVO_OK)
        result = releaseIdleBuses();
    mInUpdate = wasInUpdate;
    // Only the outermost update destroys, since an outer walk may still be using the released
    // instances.
    if (result == ZEVO_OK && !mInUpdate)
        result = destroyReleasedInstances();
    // The loaders run a second time so that what the stages above asked of them need not wait for
    // the next update.
    if (result == ZEVO_OK && mResourceLoader)
        result = mResourceLoader->update(false);
    if (result == ZEVO_OK && mSoundLoader)
        result = mSoundLoader->update();
    if (result != ZEVO_OK)
        return ZEVO_TRACE(result);
    return mSystem ? ZEVO_TRACE(mSystem->update()) : ZEVO_OK;
}

bool PlaybackSystem::sParkingEnabled = true;
bool PlaybackSystem::sDeferralEnabled = true;

// Taking the permission away wakes the parked and the deferred instances at once; giving it back
// wakes or parks nothing by itself.
ZEVO_RESULT PlaybackSystem::setParkingAllowed(bool allowed)
{
    mParkingAllowed = allowed;
    return allowed ? ZEVO_OK : ZEVO_TRACE(wakeParked());
}

// Brings the parked and the deferred instances up to the last walk.
ZEVO_RESULT PlaybackSystem::wakeParked()
{
    // Refilled before the early return, so the holds start again even when nothing is parked.
    mParkHoldWalks = kParkHoldWalks;
    mDeferHoldWalks = kParkHoldWalks;
    // Called before every command: with nothing parked or deferred, the containers are not walked.
    if (!mMayHoldParked && !mMayHoldDeferred)
        return ZEVO_OK;
    // Cleared before the wakes: cleared after them, they would wipe out a mark set while the
    // instances wake.
    mMayHoldParked = false;
    mMayHoldDeferred = false;
    // Only the containers that hold some, in the walk's order; waking one may end it and empty its container
    // (which stays, empty, until the end of this).
    DynamicArray<EventInstanceContainer*> containers;
    // A copy is walked, because the list of parking containers may change as instances wake.
    ZEVO_CHECK_RESULT(parkingContainers(&containers));
    for (int i = 0; i < containers.count(); i++) {
        EventInstanceContainer* container = containers[i];
        // Asked again here, since waking an earlier container's instances may have emptied this
        // one.
        if (container->parkedCount() + container->deferredCount() == 0)
            continue;
        ZEVO_CHECK_RESULT(
            container->wakeParked(walkPlace(container), mWalkClock, mPreviousWalkClock, mCurrentClock, true));
    }
    return ZEVO_OK;
}

// Unlike wakeParked(), this leaves the deferred instances, their mark and both hold counters as
// they are.
ZEVO_RESULT PlaybackSystem::wakeEveryParked()
{
    mMayHoldParked = false;
    DynamicArray<EventInstanceContainer*> containers;
    ZEVO_CHECK_RESULT(parkingContainers(&containers));
    for (int i = 0; i < containers.count(); i++) {
        EventInstanceContainer* container = containers[i];
        if (container->parkedCount() == 0)
            continue;
        ZEVO_CHECK_RESULT(container->wakeParked(
            walkPlace(container), mWalkClock, mPreviousWalkClock, mCurrentClock, false));
    }
    return ZEVO_OK;
}

// Where a container stands in the current walk: 1 when it has been walked or no walk is under way,
// 0 when it is the one being walked, -1 when its turn is still to come. With A, B and C registered
// and B being walked, the answers are 1, 0 and -1.
int PlaybackSystem::walkPlace(const EventInstanceContainer* container) const
{
    if (mWalkContainer < 0)
        return 1;
    if (container == mWalking)
        return 0;
    return container->mWalkedAt == mWalkCount ? 1 : -1;
}

// mParkingSlot is the container's index in the list, or -1 outside it, so a second call for the
// same container adds nothing.
void PlaybackSystem::noteParkingContainer(EventInstanceContainer* container)
{
    if (container->mParkingSlot >= 0)
        return;
    if (mParkingContainers.add(container) != ZEVO_OK) {
        // Without room the container is missing from the list. The flag makes the next
        // parkingContainers() build the list again from the registered containers.
        mParkingListFull = false;
        return;
    }
    container->mParkingSlot = mParkingContainers.count() - 1;
}

// Removes without shifting the others: the last container takes the free slot. From A, B, C,
// forgetting A leaves C, B with C's slot now 0.
void PlaybackSystem::forgetParkingContainer(EventInstanceContainer* container)
{
    const int slot = container->mParkingSlot;
    container->mParkingSlot = -1;
    if (slot < 0 || slot >= mParkingContainers.count() || mParkingContainers[slot] != container)
        return;
    EventInstanceContainer* last = mParkingContainers[mParkingContainers.count() - 1];
    mParkingContainers[slot] = last;
    // When the container is itself the last one, its slot must stay -1 and not be set back to the
    // place about to be erased.
    last->mParkingSlot = last == container ? -1 : slot;
    mParkingContainers.erase(mParkingContainers.count() - 1);
}

// Appends to `out` the containers holding parked or deferred instances, in the order the walk
// takes them, and drops from the kept list those that hold none any more.
ZEVO_RESULT PlaybackSystem::parkingContainers(DynamicArray<EventInstanceContainer*>* out)
{
    if (!mParkingListFull) {
        // The list may lack one: it is made again from every registered container.
        while (mParkingContainers.count() > 0)
            forgetParkingContainer(mParkingContainers[mParkingContainers.count() - 1]);
        // Set before the loop, because noteParkingContainer() clears it again if it runs out of
        // room. `out` receives the container even then, so this call's answer is whole.
        mParkingListFull = true;
        for (int i = 0; i < mRegisteredContainers.count(); i++) {
            EventInstanceContainer* container = mRegisteredContainers[i];
            if (container && container->parkedCount() + container->deferredCount() > 0) {
                noteParkingContainer(container);
                ZEVO_CHECK_RESULT(out->add(container));
            }
        }
        return ZEVO_OK;
    }
    // Backwards, since forgetting moves the last container into the freed slot: going down, the
    // one moved in has already been checked.
    for (int i = mParkingContainers.count() - 1; i >= 0; i--) {
        EventInstanceContainer* container = mParkingContainers[i];
        if (container->parkedCount() + container->deferredCount() == 0)
            forgetParkingContainer(container);
    }
    // Room is made first, so the adds below, whose results are not looked at, have space.
    ZEVO_CHECK_RESULT(out->reserve(mParkingContainers.count()));
    for (int i = 0; i < mParkingContainers.count(); i++)
        out->add(mParkingContainers[i]);
    // Removal by swapping scrambles the kept list; the registration serial restores the walk's
    // order.
    std::sort(out->data(), out->data() + out->count(),
        [](const EventInstanceContainer* a, const EventInstanceContainer* b) {
            return a->mRegisteredSerial < b->mRegisteredSerial;
        });
    return ZEVO_OK;
}

ZEVO_RESULT PlaybackSystem::unholdEveryHeld()
{
    // Goes over mContainers, as a container whose started instances are all held is not
    // registered. The loop ends early once nothing is held.
    for (int i = 0; mHeldCount > 0 && i < mContainers.count(); i++)
        ZEVO_CHECK_RESULT(mContainers[i]->unholdAll());
    return ZEVO_OK;
}

int PlaybackSystem::parkedInstanceCount() const
{
    int count = 0;
    for (int i = 0; i < mRegisteredContainers.count(); i++)
        if (mRegisteredContainers[i])
            count += mRegisteredContainers[i]->parkedCount();
    return count;
}

int PlaybackSystem::deferredInstanceCount() const
{
    int count = 0;
    for (int i = 0; i < mRegisteredContainers.count(); i++)
        if (mRegisteredContainers[i])
            count += mRegisteredContainers[i]->deferredCount();
    return count;
}

// Appends the started events whose signal passes through `bus`, found by following the outputs
// from the event's input bus. An event playing into a child of `bus` therefore counts too.
ZEVO_RESULT PlaybackSystem::collectEventsOnBus(const BusInstance* bus, DynamicArray<EventInstance*>* out) const
{
    const auto collect = [&](const EventInstanceContainer* container) {
        ZEVO_RESULT result = ZEVO_OK;
        // The visit is not cut short on a failed add; the first error is kept and the remaining
        // events are passed over by the loop condition.
        container->forEachStarted([&](EventInstance* event) {
            for (const BusInstance* b = event->inputBus(); b && result == ZEVO_OK; b = b->output())
                if (b == bus) {
                    result = out->add(event);
                    break;
                }
        });
        return result;
    };
    for (int i = 0; i < mRegisteredContainers.count(); i++)
        if (const EventInstanceContainer* container = mRegisteredContainers[i])
            ZEVO_CHECK_RESULT(collect(container));
    // Those whose every started instance is held are not registered.
    for (int i = 0; mHeldCount > 0 && i < mContainers.count(); i++) {
        const EventInstanceContainer* container = mContainers[i];
        // Registered containers were collected by the first loop; without this test their events
        // would be listed twice.
        if (!container->mRegistered && container->heldCount() > 0)
            ZEVO_CHECK_RESULT(collect(container));
    }
    return ZEVO_OK;
}

// Asks for one more update of the owner after the current walk. Outside an update nothing is
// queued, and an owner already queued is not added again.
void PlaybackSystem::revisitOwner(EventInstance* owner)
{
    if (!mInUpdate || !owner || owner->mRevisitSlot >= 0)
        return;
    // Without room the next update's walk sees the stop.
    if (mRevisits.add(owner) == ZEVO_OK)
        owner->mRevisitSlot = mRevisits.count() - 1;
}

void PlaybackSystem::forgetRevisit(EventInstance* instance)
{
    if (instance->mRevisitSlot >= 0 && instance->mRevisitSlot < mRevisits.count()
        && mRevisits[instance->mRevisitSlot] == instance)
        mRevisits[instance->mRevisitSlot] = nullptr;
    instance->mRevisitSlot = -1;
}

// Queues the instance for leaveIdleOnes(), which asks it after each completed walk whether it can
// leave the mix. The slot keeps it from being queued twice.
void PlaybackSystem::leaveWhenIdle(EventInstance* instance)
{
    if (instance->mLeaveSlot >= 0)
        return;
    // Without room it stays in the mix, as it did before it stopped.
    if (mIdleLeaves.add(instance) == ZEVO_OK)
        instance->mLeaveSlot = mIdleLeaves.count() - 1;
}

void PlaybackSystem::forgetLeave(EventInstance* instance)
{
    // The slot is checked against the list before use, and the entry only emptied; leaveIdleOnes()
    // closes the gap.
    if (instance->mLeaveSlot >= 0 && instance->mLeaveSlot < mIdleLeaves.count()
        && mIdleLeaves[instance->mLeaveSlot] == instance)
        mIdleLeaves[instance->mLeaveSlot] = nullptr;
    instance->mLeaveSlot = -1;
}

ZEVO_RESULT PlaybackSystem::leaveIdleOnes()
{
    if (mIdleLeaves.count() == 0)
        return ZEVO_OK;
    ZEVO_RESULT result = ZEVO_OK;
    // Those not idle yet move down to keep the list dense; the others leave.
    int kept = 0;
    for (int i = 0; i < mIdleLeaves.count(); i++) {
        EventInstance* instance = mIdleLeaves[i];
        if (!instance)
            continue;
        bool done = true;
        if (result == ZEVO_OK)
            result = instance->leaveMixIfIdle(&done);
        if (done) {
            instance->mLeaveSlot = -1;
            continue;
        }
        // Writing in place is possible because `kept` is never ahead of `i`.
        mIdleLeaves[kept] = instance;
        instance->mLeaveSlot = kept++;
    }
    while (mIdleLeaves.count() > kept)
        mIdleLeaves.erase(mIdleLeaves.count() - 1);
    return ZEVO_TRACE(result);
}

ZEVO_RESULT PlaybackSystem::revisitOwners()
{
    ZEVO_RESULT result = ZEVO_OK;
    // The count is read again for each entry: an owner that ends lists its own owner behind it.
    for (int i = 0; i < mRevisits.count(); i++) {
        EventInstance* owner = mRevisits[i];
        if (!owner)
            continue;
        // Emptied before the update below, so the owner can be queued again while it runs without
        // losing the new entry.
        mRevisits[i] = nullptr;
        owner->mRevisitSlot = -1;
        // A parked owner is brought up to date when it wakes.
        if (result == ZEVO_OK && !owner->isStopped() && !owner->isParked())
            result = owner->update(0.0f);
    }
    mRevisits.clear();
    return ZEVO_TRACE(result);
}

// The node is part of the modulator, so adding it allocates nothing.
void PlaybackSystem::addModulator(ModulatorInstance* modulator) { mModulators.addTail(&modulator->mPlaybackNode); }

ZEVO_RESULT PlaybackSystem::updateModulators()
{
    // The list is a ring with mModulators as its head, so reaching the head again ends the loop.
    // The next node is taken before the update, which may unlink the current one.
    for (LinkedListNode* node = mModulators.getNext(); node != &mModulators;) {
        ModulatorInstance* modulator = static_cast<ModulatorInstance*>(node->getData());
        node = node->getNext();
        const int32_t state = modulator->state();
        if (state != ModulatorInstance::Drawn && state != ModulatorInstance::Idle)
            ZEVO_CHECK_RESULT(modulator->update());
    }
    return ZEVO_OK;
}

// Keeps one selector per playlist model, made at the first request and shared by later ones until
// release(). `out` is null after a failure.
ZEVO_RESULT PlaybackSystem::getPlaylistSelector(const ZEVO_GUID& model, PlaylistSelector** out)
{
    *out = nullptr;
    for (int i = 0; i < mPlaylistSelectors.count(); i++)
        if (mPlaylistSelectors[i]->modelId() == model) {
            *out = mPlaylistSelectors[i];
            return ZEVO_OK;
        }
    PlaylistSelector* selector = poolNew<PlaylistSelector>(ZEVO_SRC, __LINE__, model, this);
    if (!selector) {
        ZEVO_ASSERT_FAILED("_memory");
        return ZEVO_ERR_MEMORY;
    }
    ZEVO_RESULT result = mPlaylistSelectors.add(selector);
    if (result != ZEVO_OK) {
        // The list is what release() frees selectors from; one that could not be added must be
        // freed here.
        poolDelete(selector, ZEVO_SRC, __LINE__);
        return ZEVO_TRACE(result);
    }
    *out = selector;
    return ZEVO_OK;
}

// Goes on after a failure so that the rest is still torn down, and returns the first error
// recorded. Event instances go first, while the buses, resources and loaders they play through
// still exist.
ZEVO_RESULT PlaybackSystem::release()
{
    ZEVO_RESULT result = destroyAllEventInstances();
    for (int i = 0; i < mPlaylistSelectors.count(); i++)
        poolDelete(mPlaylistSelectors[i], ZEVO_SRC, __LINE__);
    mPlaylistSelectors.clear();
    destroyGlobalParameters();
    mRootFactory.destroyDistributors();
    if (mMasterBusInstance) {
        ZEVO_RESULT released = releaseBusInstance(mMasterBusInstance);
        if (result == ZEVO_OK)
            result = released;
        mMasterBusInstance = nullptr;
    }
    // Buses still waiting to go idle, and any other bus left, go now (orphans are in the repository no more).
    for (int i = 0; i < mRelinquish.count(); i++)
        if (mRelinquish[i]->mOrphaned)
            poolDelete(mRelinquish[i], ZEVO_SRC, __LINE__);
    // Those not orphaned are still in the repository and are freed by the next loop; the list is
    // emptied first so it keeps no pointers to them.
    mRelinquish.clear();
    while (BusInstance* bus = mBusInstances.lastCommitted()) {
        // Removed from the repository before it is freed, as its own id and index are the key, and
        // so that the loop finds another bus next time.
        mBusInstances.remove(bus->id(), bus->mIndex);
        poolDelete(bus, ZEVO_SRC, __LINE__);
    }
    mBusInstances.clear();
    // VCAs live as long as their models; those still here go with the playback core.
    while (VCAInstance* vca = mVCAInstances.lastCommitted()) {
        // Unlinks it from the buses and VCAs without recomputing volumes. Reference counts are
        // ignored here: the loop frees the VCAs one by one, so releasing the controllers in turn
        // would free some twice.
        vca->detachAll();
        mVCAInstances.remove(vca->model()->id(), GLOBAL_INDEX);
        poolDelete(vca, ZEVO_SRC, __LINE__);
    }
    mVCAInstances.clear();
    mSnapshotManager.release();
    mRegisteredContainers.clear();
    mParkingContainers.clear();
    if (mResourceLoader) {
        for (int i = 0; i < mInstances.count(); i++) {
            // Streams are not samples, and the cast below would be wrong for them.
            if (mInstances[i]->isStream())
                continue;
            ZEVO_RESULT unloaded =
                mResourceLoader->unloadResource(static_cast<SampleWaveformResourceInstance*>(mInstances[i]));
            if (result == ZEVO_OK)
                result = unloaded;
        }
        ZEVO_RESULT released = mResourceLoader->release();
        if (result == ZEVO_OK)
            result = released;
    }
    while (mInstances.count() > 0) {
        WaveformResourceInstance* instance = mInstances[mInstances.count() - 1];
        // Matches the placement new in getWaveformResourceInstance(). The destructor takes the
        // instance off the list, so the count falls by one per round.
        instance->~WaveformResourceInstance();
        ZEVO_Memory_Free(instance);
    }
    if (mSoundLoader) {
        ZEVO_RESULT released = mSoundLoader->releaseAll();
        if (result == ZEVO_OK)
            result = released;
    }
    ZEVO_DELETE(mResourceLoader);
    ZEVO_DELETE(mSoundLoader);
    mResourceLoader = nullptr;
    mSoundLoader = nullptr;
    return result;
}

void PlaybackSystem::forgetInstance(WaveformResourceInstance* instance)
{
    // The list has no order: the last instance takes the place of the one that goes, so a bank's unload
    // frees its idle data without a walk over every bank's resource instances for each.
    const int at = instance->mListIndex;
    // An instance not in the list, such as one forgotten before, has index -1 and is left alone.
    if (at < 0 || at >= mInstances.count() || mInstances[at] != instance)
        return;
    const int last = mInstances.count() - 1;
    // Of five instances, removing the one at 1 moves the one at 4 to 1 and corrects its index;
    // removing the last needs no move.
    if (at != last) {
        mInstances[at] = mInstances[last];
        mInstances[at]->mListIndex = at;
    }
    mInstances.erase(last);
    instance->mListIndex = -1;
}

// Returns the model's single instance, making it at the first request. No reference is taken for
// the caller: a new instance has a count of 0 until addReference().
ZEVO_RESULT PlaybackSystem::getWaveformResourceInstance(ObjectLookup* lookup, const ZEVO_GUID& id,
                                                       WaveformResourceInstance** out)
{
    WaveformResourceModel* resource = lookup->get<WaveformResourceModel>(id);
    if (!resource)
        return ZEVO_ERR_OBJECT_NOTFOUND;
    if (resource->mInstance) {
        *out = resource->mInstance;
        return ZEVO_OK;
    }
    if (!ZEVO_ASSERT(resource->loadingMode() != WaveformLoadingMode_Undefined))
        return ZEVO_ERR_INTERNAL;
    // Room is made before anything is created, so the add below cannot run out of it and there is
    // nothing to undo.
    ZEVO_CHECK_RESULT(mInstances.reserve(mInstances.count() + 1));
    WaveformResourceInstance* instance = nullptr;
    if (resource->loadingMode() == WaveformLoadingMode_Stream) {
        void* memory = ZEVO_Memory_Alloc(sizeof(StreamWaveformResourceInstance));
        instance = memory ? new (memory) StreamWaveformResourceInstance(this, resource) : nullptr;
    } else {
        void* memory = ZEVO_Memory_Alloc(sizeof(SampleWaveformResourceInstance));
        instance = memory ? new (memory) SampleWaveformResourceInstance(this, resource) : nullptr;
    }
    if (!instance) {
        ZEVO_ASSERT_FAILED("_memory");
        return ZEVO_ERR_MEMORY;
    }
    // The count before the add is the index the instance is about to get, which forgetInstance()
    // relies on.
    instance->mListIndex = mInstances.count();
    mInstances.add(instance);
    resource->mInstance = instance;
    *out = instance;
    return ZEVO_OK;
}

} // namespace Zevo
