/*
 * Loads sample data in the background, one batch of waveforms per bank, and keeps released sounds
 * idle within a memory limit so that they can be reused. acquireResource queues an unloaded
 * waveform through load, update wakes the thread (or loads inline without one), and
 * processNextBatch sorts a batch and hands it to loadBatch, which creates the sounds. A resource's
 * load state says which list holds it and so how unloadResource must take it out again. The lock
 * guards the lists, the state changes and the memory counters, and is dropped while sounds are
 * created or released. release ends the loader once the queued batches and idle data are gone.
 */
#include "zevo_resource_loader.h"

#include "zevo.h"
#include "zevo_autocleanup.h"
#include "zevo_bankmodel.h"
#include "zevo_debug.h"
#include "zevo_file.h"
#include "zevo_guid.h"
#include "zevo_held.h"
#include "zevo_memory.h"
#include "zevo_os_misc.h"
#include "zevo_resourcemodel.h"
#include "zevo_sound_loader.h"
#include "zevo_sound_types.h"
#include "zevo_waveform_instance.h"

#include <new>

namespace Zevo {

namespace {

// The game's file callbacks of a custom bank's sample data run on this stack.
const unsigned int THREAD_STACK = 512 * 1024;

using Info = ResourceLoadingInfo;

// Works for a batch's list, the idle list and a bank's idle list alike, because the code that
// links a node first sets its data to the resource.
SampleWaveformResourceInstance* resourceOf(LinkedListNode* node)
{
    return static_cast<SampleWaveformResourceInstance*>(node->getData());
}

// Null for a resource without a model as well as for a model without a source, so callers need a
// single check.
const WaveformSource* sourceOf(SampleWaveformResourceInstance* resource)
{
    return resource->mResource ? resource->mResource->source() : nullptr;
}

/// File order: sample bank, then sub-sound; a resource without a source is equal to every other.
bool before(SampleWaveformResourceInstance* a, SampleWaveformResourceInstance* b)
{
    const WaveformSource* x = sourceOf(a);
    const WaveformSource* y = sourceOf(b);
    if (!x || !y)
        return false;
    // The sub-sound index decides only within one sample bank: (1, 5) comes before (2, 0), and (2,
    // 0) before (2, 3).
    if (x->mSoundBankIndex != y->mSoundBankIndex)
        return x->mSoundBankIndex < y->mSoundBankIndex;
    return x->mSubsoundIndex < y->mSubsoundIndex;
}

} // namespace

// Only checks and drops the sorted list; the thread, lock and semaphores are ended by release(). A
// used count other than 0 here means that a completed resource was not given back.
ResourceLoader::~ResourceLoader()
{
    if (mMemoryCurrentUsed != 0)
        ZEVO_ASSERT_FAILED("mMemoryCurrentUsed == 0");
    if (mMemoryCurrentIdle != 0)
        ZEVO_ASSERT_FAILED("mMemoryCurrentIdle == 0");
    if (batchesActive() != 0)
        ZEVO_ASSERT_FAILED("mNumBatchesActive.load() == 0");
    mCurrentSortedList.clear();
}

// Does nothing while mLock is null, which is the case without a thread, so the same code serves
// both modes. The methods here drop the lock before they call another one that takes it.
void ResourceLoader::lock()
{
    if (mLock)
        ZEVO_OS_CriticalSection_Enter(mLock);
}

void ResourceLoader::unlock()
{
    if (mLock)
        ZEVO_OS_CriticalSection_Leave(mLock);
}

// The size by which the used and idle counters are raised and later lowered. It must give the same
// answer for a sound throughout its life, or the counters would not come back to 0. An unknown
// length (0xFFFFFFFF) or a failed query counts as 0.
int ResourceLoader::sizeOf(Sound* sound)
{
    unsigned int length = 0;
    if (!sound || sound->getLength(&length, ZEVO_TIMEUNIT_RAWBYTES) != ZEVO_OK || length == 0xFFFFFFFFu)
        return 0;
    // A bank waveform's sound is its container holding the one sub-sound: the data is that sub-sound's.
    int subsounds = 0;
    Sound* subsound = nullptr;
    if (length == 0 && sound->getNumSubSounds(&subsounds) == ZEVO_OK && subsounds > 0
        && sound->getSubSound(0, &subsound) == ZEVO_OK && subsound
        && (subsound->getLength(&length, ZEVO_TIMEUNIT_RAWBYTES) != ZEVO_OK || length == 0xFFFFFFFFu))
        return 0;
    return (int)length;
}

// Without a thread no lock or semaphore is made, and batches load inside update() or unloadBank().
ZEVO_RESULT ResourceLoader::init(System* system, SoundLoader* soundLoader, int idleLimit, bool threaded)
{
    if (mSystem)
        ZEVO_ASSERT_FAILED("!mSystem");
    mSystem = system;
    mSoundLoader = soundLoader;
    // A negative limit becomes 0: idle data is then trimmed as soon as it counts any bytes while
    // other sounds are in use.
    mMemoryIdleLimit = idleLimit < 0 ? 0 : idleLimit;
    mThreaded = threaded;
    if (!threaded)
        return ZEVO_OK;
    ZEVO_CHECK_RESULT(ZEVO_OS_CriticalSection_Create(&mLock, false));
    ZEVO_CHECK_RESULT(ZEVO_OS_Semaphore_Create(&mWakeSemaphore));
    ZEVO_CHECK_RESULT(ZEVO_OS_Semaphore_Create(&mCancelSemaphore));
    ZEVO_CHECK_RESULT(ZEVO_OS_Semaphore_Create(&mBatchDoneSemaphore));
    // Started last, since threadLoop waits on the wake semaphore and takes the lock from its first
    // pass.
    return ZEVO_TRACE(mThread.initThread("Zevo Sarnel sample load thread", threadLoop, this, 0, 0, THREAD_STACK, false,
                                         1, (SystemI*)system, false));
}

// Only queues: nothing is read until a later update() wakes the thread or loads the batch itself.
// The resource must be unloaded, as its mNode is about to be linked into a batch.
ZEVO_RESULT ResourceLoader::load(SampleWaveformResourceInstance* resource)
{
    Info& info = resource->mInfo;
    lock();
    if (info.loadState() != Info::LoadState_Unloaded)
        ZEVO_ASSERT_FAILED("resource->mInfo.mLoadState == ResourceLoadingInfo::LoadState_Unloaded");
    info.setLoadState(Info::LoadState_LoadQueued);
    const WaveformSource* source = sourceOf(resource);
    // An index of -1 means the waveform is in no sample bank. The call still returns OK; the
    // failure shows in the Error load state.
    if (source && ((int32_t)source->mSoundBankIndex == -1 || (int32_t)source->mSubsoundIndex == -1)) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "ResourceLoader::load", "Failed to load waveform %s (not in bank)\n",
                 GuidText(resource->id()).c_str());
        info.setLoadState(Info::LoadState_Error);
        unlock();
        return ZEVO_OK;
    }
    RuntimeBankModel* bank = source ? source->mBank : nullptr;
    ResourceBatch* batch = nullptr;
    // A batch still in the queue takes further resources of its bank. One that is already being
    // processed has left the queue, so a resource arriving then starts a new batch.
    for (LinkedListNode* n = mBatchQueue.getNext(); n != &mBatchQueue && !batch; n = n->getNext())
        if (static_cast<ResourceBatch*>(n->getData())->mBank == bank)
            batch = static_cast<ResourceBatch*>(n->getData());
    if (!batch) {
        void* block = ZEVO_Memory_Calloc(sizeof(ResourceBatch));
        if (!block) {
            unlock();
            ZEVO_ASSERT_FAILED("_memory");
            return ZEVO_ERR_MEMORY;
        }
        // Built in raw memory, hence the explicit destructor call and ZEVO_Memory_Free in
        // processNextBatch.
        batch = new (block) ResourceBatch();
        batch->mBank = bank;
        batch->mNode.setData(batch);
        mBatchQueue.addTail(&batch->mNode);
        // Counts as active from here until processNextBatch has freed it, even if its resources
        // are unloaded in the meantime.
        __atomic_add_fetch(&mNumBatchesActive, 1, __ATOMIC_ACQ_REL);
        // One wake-up is owed per batch, not per resource: five waveforms of one bank and two of
        // another give two batches, so the next update() signals twice.
        mNewBatchCount++;
    }
    info.mNode.setData(resource);
    batch->mResources.addTail(&info.mNode);
    unlock();
    return ZEVO_OK;
}

// With a thread, `force` changes nothing: the call signals and returns without waiting. Without
// one, a call loads a single batch, or with `force` keeps going until the queue is empty.
ZEVO_RESULT ResourceLoader::update(bool force)
{
    if (mThreaded) {
        lock();
        // Taken and reset under the lock, so a batch queued right after it is left for the next
        // update() instead of being lost or signalled twice.
        int wake = mNewBatchCount;
        mNewBatchCount = 0;
        unlock();
        for (int i = 0; i < wake; i++)
            ZEVO_CHECK_RESULT(ZEVO_OS_Semaphore_Signal(mWakeSemaphore));
    } else {
        mNewBatchCount = 0;
        while (!mBatchQueue.isEmpty()) {
            ZEVO_CHECK_RESULT(processNextBatch());
            if (!force)
                break;
        }
    }
    return ZEVO_TRACE(trimIdleResources());
}

// Each wake-up handles at most one batch, matching the one signal per batch. A failing batch is
// logged and the loop goes on, so later batches still load.
void ResourceLoader::threadLoop(void* loader)
{
    ResourceLoader* self = static_cast<ResourceLoader*>(loader);
    for (;;) {
        ZEVO_RESULT result = ZEVO_OS_Semaphore_Wait(self->mWakeSemaphore);
        self->lock();
        // Quits only when the queue is empty too, so batches queued before the quit request are
        // finished first.
        bool quit = self->mWantQuit && self->mBatchQueue.isEmpty();
        self->unlock();
        if (quit)
            return;
        if (result == ZEVO_OK)
            result = self->processNextBatch();
        if (result != ZEVO_OK) {
            traceResult(result, ZEVO_SRC, __LINE__);
            debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "ResourceLoader::asyncLoadResourceThreadLoop",
                     "Async resource loading thread had ZEVO error %d\n", (int)result);
        }
    }
}

ZEVO_RESULT ResourceLoader::processNextBatch()
{
    lock();
    // An empty queue is expected only while quitting.
    if (mBatchQueue.isEmpty()) {
        if (!mWantQuit)
            ZEVO_ASSERT_FAILED("mWantQuit");
        unlock();
        return ZEVO_OK;
    }
    if (mCurrentBatch || mCurrentSortedList.count() != 0)
        ZEVO_ASSERT_FAILED("mCurrentBatch == nullptr");
    // Batches are taken in the order they were queued. Once unlinked, this one is found through
    // mCurrentBatch, which isBankBusy checks as well as the queue.
    LinkedListNode* first = mBatchQueue.getNext();
    first->removeNode();
    mCurrentBatch = static_cast<ResourceBatch*>(first->getData());
    // The batch ends whatever fails below: one left current would keep its bank busy, and its unload waiting,
    // for ever. A resource that finds no place in the sorted list fails its load.
    ZEVO_RESULT result = ZEVO_OK;
    while (!mCurrentBatch->mResources.isEmpty()) {
        LinkedListNode* node = mCurrentBatch->mResources.getNext();
        SampleWaveformResourceInstance* resource = resourceOf(node);
        // After the first failed add no more are tried: the remaining resources go straight to
        // Error, while those already in the list still load.
        if (result == ZEVO_OK)
            result = ZEVO_TRACE(mCurrentSortedList.add(resource));
        // Unlinked here because mNode is used again later, for the idle list.
        node->removeNode();
        if (result != ZEVO_OK)
            resource->mInfo.setLoadState(Info::LoadState_Error);
    }
    // Puts a bank's waveforms in file order, so that loadBatch goes forward through the one open
    // file. Resources without a bank keep the order in which they were queued.
    if (mCurrentBatch->mBank) {
        // Insertion sort: stable, and batches are small.
        for (int i = 1; i < mCurrentSortedList.count(); i++) {
            SampleWaveformResourceInstance* r = mCurrentSortedList[i];
            int j = i;
            // Shifts larger entries up until r fits. Sub-sounds 2, 0, 1 of one bank become 0, 2, 1
            // and then 0, 1, 2.
            for (; j > 0 && before(r, mCurrentSortedList[j - 1]); j--)
                mCurrentSortedList[j] = mCurrentSortedList[j - 1];
            mCurrentSortedList[j] = r;
        }
    }
    for (int i = 0; i < mCurrentSortedList.count(); i++) {
        Info& info = mCurrentSortedList[i]->mInfo;
        if (info.loadState() != Info::LoadState_LoadQueued)
            ZEVO_ASSERT_FAILED("mCurrentSortedList[i]->mInfo.mLoadState == ResourceLoadingInfo::LoadState_LoadQueued");
        info.setLoadState(Info::LoadState_LoadQueuedBatched);
        // Lets unloadResource clear this entry directly, without a search. The list must therefore
        // not be reordered after this loop.
        info.mSortedIndex = i;
    }
    // Empty when the resources were all unloaded while queued; the batch must still be ended
    // below, for its count and for a waiting unloadBank.
    const bool any = mCurrentSortedList.count() > 0;
    unlock();
    if (any) {
        const ZEVO_RESULT loaded = ZEVO_TRACE(loadBatch());
        result = result != ZEVO_OK ? result : loaded;
    }
    lock();
    if (!mCurrentBatch->mResources.isEmpty())
        ZEVO_ASSERT_FAILED("mCurrentBatch->mResources.isEmpty()");
    mCurrentBatch->~ResourceBatch();
    ZEVO_Memory_Free(mCurrentBatch);
    mCurrentBatch = nullptr;
    mCurrentSortedList.resize(0);
    // The list's storage is kept from batch to batch and given back only when none is queued.
    if (mBatchQueue.isEmpty())
        mCurrentSortedList.clear();
    __atomic_sub_fetch(&mNumBatchesActive, 1, __ATOMIC_ACQ_REL);
    __atomic_add_fetch(&mBatchesLoaded, 1, __ATOMIC_ACQ_REL);
    // Read and cleared under the lock, so one wait gets exactly one signal. The signal follows
    // once the batch is no longer current, so the waiter's next isBankBusy call sees that.
    const bool waiting = mWaitingForCurrentBatch;
    mWaitingForCurrentBatch = false;
    unlock();
    if (waiting)
        ZEVO_CHECK_RESULT(ZEVO_OS_Semaphore_Signal(mBatchDoneSemaphore));
    return result;
}

// Loads the sorted list with one file opened for the whole batch. A waveform that fails to load is
// logged and marked Error; the others go on and the batch itself does not fail for it.
ZEVO_RESULT ResourceLoader::loadBatch()
{
    // The runtime's own calls on the groups, units and sounds it holds.
    Held::MakerCall maker;
    RuntimeBankModel* bank = mCurrentBatch->mBank;
    File* file = nullptr;
    ZEVO_RESULT opened = ZEVO_OK;
    // Other bank locations, and batches without a bank, pass a null file to createSound.
    if (bank && (bank->mBankSource.location == BankSource::File || bank->mBankSource.location == BankSource::Custom))
        opened = bank->openFile(mSystem, &file);
    uint32_t lastBank = 0, lastSubsound = 0;
    bool haveLast = false;
    for (int i = 0;; i++) {
        // The lock is taken anew for each entry, because unloadResource may clear entries while
        // another one loads.
        lock();
        if (i >= mCurrentSortedList.count()) {
            unlock();
            break;
        }
        SampleWaveformResourceInstance* resource = mCurrentSortedList[i];
        // From here the entry no longer belongs to the list: an unload now finds the state Loading
        // and must cancel and wait.
        mCurrentSortedList[i] = nullptr;
        if (resource) {
            if (resource->mInfo.loadState() != Info::LoadState_LoadQueuedBatched)
                ZEVO_ASSERT_FAILED("resource->mInfo.mLoadState == ResourceLoadingInfo::LoadState_LoadQueuedBatched");
            resource->mInfo.setLoadState(Info::LoadState_Loading);
            resource->mInfo.mSortedIndex = -1;
        }
        unlock();
        if (!resource)
            continue;
        const WaveformSource* source = sourceOf(resource);
        if (bank) {
            if (!source)
                ZEVO_ASSERT_FAILED("source");
            else if (source->mBank != bank)
                ZEVO_ASSERT_FAILED("bank == source->mBank.get()");
            else {
                // Checks that the sort held: positions may repeat but not go backwards.
                if (haveLast && !(source->mSoundBankIndex > lastBank
                                  || (source->mSoundBankIndex == lastBank && source->mSubsoundIndex >= lastSubsound)))
                    ZEVO_ASSERT_FAILED("source->mSoundBankIndex > lastBankIndex || (source->mSoundBankIndex == "
                                       "lastBankIndex && source->mSubsoundIndex >= lastSubsoundIndex)");
                lastBank = source->mSoundBankIndex;
                lastSubsound = source->mSubsoundIndex;
                haveLast = true;
            }
        }
        Sound* sound = nullptr;
        // A file that did not open fails each resource of the batch with the same error, without
        // calling createSound.
        ZEVO_RESULT result = opened;
        if (result == ZEVO_OK)
            result = resource->mResource ? mSoundLoader->createSound(resource->mResource, file, false, &sound)
                                         : ZEVO_ERR_INTERNAL;
        lock();
        // Read again, because unloadResource may have changed Loading to LoadingCancelled while
        // the lock was dropped.
        const int32_t state = resource->mInfo.loadState();
        if (state != Info::LoadState_Loading && state != Info::LoadState_LoadingCancelled)
            ZEVO_ASSERT_FAILED("resource->mInfo.mLoadState == ResourceLoadingInfo::LoadState_Loading || "
                               "resource->mInfo.mLoadState == ResourceLoadingInfo::LoadState_LoadingCancelled");
        // unloadResource is waiting on the cancel semaphore. The state and the sound must be
        // settled before the signal, and the resource not touched after it, since the waiter may
        // then destroy it.
        if (state == Info::LoadState_LoadingCancelled) {
            resource->mInfo.setLoadState(Info::LoadState_Unloaded);
            unlock();
            if (sound)
                sound->release();
            ZEVO_RESULT signalled = ZEVO_OS_Semaphore_Signal(mCancelSemaphore);
            if (signalled != ZEVO_OK) {
                if (file) {
                    file->close();
                    ZEVO_DELETE(file);
                }
                return ZEVO_TRACE(signalled);
            }
            continue;
        }
        if (result == ZEVO_OK) {
            // Added to the used total under the same lock that publishes the sound and the
            // Completed state.
            mMemoryCurrentUsed += sizeOf(sound);
            resource->mInfo.setSound(sound);
            resource->mInfo.setLoadState(Info::LoadState_Completed);
        } else {
            if (!bank) {
                RuntimeString path;
                if (resource->mResource)
                    resource->mResource->getPath(&path);
                debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "ResourceLoader::asyncLoadResourceThread",
                         "Failed to load waveform '%s' (error %d)\n", path.c_str(), (int)result);
            } else {
                debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "ResourceLoader::asyncLoadResourceThread",
                         "Failed to load waveform %s (error %d)\n", GuidText(resource->id()).c_str(), (int)result);
            }
            resource->mInfo.setLoadState(Info::LoadState_Error);
        }
        unlock();
    }
    if (file) {
        ZEVO_RESULT closed = file->close();
        if (closed != ZEVO_OK) {
            traceResult(closed, ZEVO_SRC, __LINE__);
            return closed;
        }
        ZEVO_DELETE(file);
    }
    return ZEVO_OK;
}

// Accepts only an unloaded resource, which is queued, or an idle one, whose sound is reused at
// once without reading the file.
ZEVO_RESULT ResourceLoader::acquireResource(SampleWaveformResourceInstance* resource)
{
    Info& info = resource->mInfo;
    switch (info.loadState()) {
    case Info::LoadState_Unloaded:
        ZEVO_CHECK_RESULT(load(resource));
        break;
    case Info::LoadState_Idle: {
        lock();
        if (!info.sound())
            ZEVO_ASSERT_FAILED("resource->mInfo.mSound != nullptr");
        // An idle resource may be on two lists, the loader's and its bank's, and has to leave
        // both, or a trim or bank unload would destroy it while in use.
        info.mNode.removeNode();
        info.mBankNode.removeNode();
        info.setLoadState(Info::LoadState_Completed);
        const int size = sizeOf(info.sound());
        mMemoryCurrentIdle -= size;
        mMemoryCurrentUsed += size;
        unlock();
        break;
    }
    default:
        ZEVO_ASSERT_FAILED("0");
        break;
    }
    return ZEVO_OK;
}

// Ends the use of a resource: it becomes idle, or is unloaded and destroyed. With `keepIdle` a
// resource that has no sound yet is still destroyed.
ZEVO_RESULT ResourceLoader::releaseResource(SampleWaveformResourceInstance* resource, bool keepIdle)
{
    Info& info = resource->mInfo;
    if (keepIdle) {
        lock();
        bool idled = false;
        if (Sound* sound = info.sound()) {
            const int size = sizeOf(sound);
            // A sound larger than the whole limit is not kept while others are in use. With a
            // limit of 1000 and 4000 in use, one of 1500 is unloaded, while one of 400 goes idle.
            if (mMemoryCurrentUsed <= 0 || size <= mMemoryIdleLimit) {
                if (info.loadState() != Info::LoadState_Completed)
                    ZEVO_ASSERT_FAILED("resource->mInfo.mLoadState == ResourceLoadingInfo::LoadState_Completed");
                info.mNode.setData(resource);
                // Added at the tail, so the head is the one idle the longest, which
                // trimIdleResources takes first.
                mIdleResources.addTail(&info.mNode);
                if (const WaveformSource* source = sourceOf(resource)) {
                    if (source->mBank) {
                        info.mBankNode.setData(resource);
                        source->mBank->mIdleSamples.addTail(&info.mBankNode);
                    }
                }
                mMemoryCurrentUsed -= size;
                mMemoryCurrentIdle += size;
                info.setLoadState(Info::LoadState_Idle);
                idled = true;
            }
        }
        unlock();
        if (idled)
            return ZEVO_TRACE(trimIdleResources());
    }
    ZEVO_RESULT result = unloadResource(resource);
    destroyResource(resource);
    return ZEVO_TRACE(result);
}

void ResourceLoader::destroyResource(SampleWaveformResourceInstance* resource) { ZEVO_DELETE(resource); }

ZEVO_RESULT ResourceLoader::trimIdleResources()
{
    for (;;) {
        lock();
        // Idle data over the limit stays as long as nothing is in use. With a limit of 1000, idle
        // sounds of 500, 300 and 400 lose the 500 if something is in use, leaving 700; otherwise
        // all 1200 stay.
        if (mIdleResources.isEmpty() || mMemoryCurrentUsed <= 0 || mMemoryCurrentIdle <= mMemoryIdleLimit) {
            unlock();
            return ZEVO_OK;
        }
        SampleWaveformResourceInstance* oldest = resourceOf(mIdleResources.getNext());
        unlock();
        // Takes the resource off the idle lists and lowers the idle total, which is what brings
        // this loop to its end.
        ZEVO_RESULT result = unloadResource(oldest);
        destroyResource(oldest);
        ZEVO_CHECK_RESULT(result);
    }
}

// Brings a resource back to Unloaded from wherever its state says it is. It does not free the
// resource; callers do that or load it again.
ZEVO_RESULT ResourceLoader::unloadResource(SampleWaveformResourceInstance* resource)
{
    // The runtime's own calls on the groups, units and sounds it holds.
    Held::MakerCall maker;
    Info& info = resource->mInfo;
    lock();
    Sound* sound = nullptr;
    switch (info.loadState()) {
    case Info::LoadState_Unloaded:
        if (info.mSortedIndex != -1)
            ZEVO_ASSERT_FAILED("resource->mInfo.mSortedIndex == -1");
        if (info.sound())
            ZEVO_ASSERT_FAILED("resource->mInfo.mSound == nullptr");
        break;
    case Info::LoadState_LoadQueued:
        // The batch stays queued even if this was its last resource; processNextBatch ends it as
        // an empty one.
        info.mNode.removeNode();
        info.setLoadState(Info::LoadState_Unloaded);
        break;
    case Info::LoadState_LoadQueuedBatched:
        info.setLoadState(Info::LoadState_Unloaded);
        if (info.mSortedIndex == -1 || mCurrentSortedList[info.mSortedIndex] != resource)
            ZEVO_ASSERT_FAILED("mCurrentSortedList[resource->mInfo.mSortedIndex] == resource");
        else
            mCurrentSortedList[info.mSortedIndex] = nullptr;
        info.mSortedIndex = -1;
        break;
    case Info::LoadState_Loading:
        // The sound is being created without the lock, so it can't be stopped here. loadBatch sees
        // the new state when createSound returns, drops the sound and signals. The lock must be
        // released before the wait, as loadBatch needs it to get there.
        info.setLoadState(Info::LoadState_LoadingCancelled);
        unlock();
        ZEVO_CHECK_RESULT(ZEVO_OS_Semaphore_Wait(mCancelSemaphore));
        if (info.loadState() != Info::LoadState_Unloaded)
            ZEVO_ASSERT_FAILED("resource->mInfo.mLoadState == ResourceLoadingInfo::LoadState_Unloaded");
        return ZEVO_OK;
    case Info::LoadState_LoadingCancelled:
        break;
    case Info::LoadState_Completed:
        mMemoryCurrentUsed -= sizeOf(info.sound());
        info.setLoadState(Info::LoadState_Unloaded);
        // Detached under the lock but released after it, so the release does not hold up the
        // loader.
        sound = info.sound();
        info.setSound(nullptr);
        break;
    case Info::LoadState_Error:
        info.setLoadState(Info::LoadState_Unloaded);
        break;
    case Info::LoadState_Idle:
        mMemoryCurrentIdle -= sizeOf(info.sound());
        info.mNode.removeNode();
        info.mBankNode.removeNode();
        info.setLoadState(Info::LoadState_Unloaded);
        sound = info.sound();
        info.setSound(nullptr);
        break;
    }
    unlock();
    if (sound)
        ZEVO_CHECK_RESULT(sound->release());
    return ZEVO_OK;
}

ZEVO_RESULT ResourceLoader::reloadResource(SampleWaveformResourceInstance* resource)
{
    ZEVO_CHECK_RESULT(unloadResource(resource));
    // Only queues the resource again; the data comes back after a later update().
    return ZEVO_TRACE(load(resource));
}

// The caller holds the lock. A null bank asks whether any batch at all is queued or being
// processed.
bool ResourceLoader::isBankBusy(RuntimeBankModel* bank)
{
    if (mCurrentBatch && (!bank || mCurrentBatch->mBank == bank))
        return true;
    if (!bank)
        return !mBatchQueue.isEmpty();
    for (LinkedListNode* n = mBatchQueue.getNext(); n != &mBatchQueue; n = n->getNext())
        if (static_cast<ResourceBatch*>(n->getData())->mBank == bank)
            return true;
    return false;
}

// Waits until no batch of the bank is left, then unloads and destroys its idle resources.
// Resources still in use are not touched. A null bank stands for all banks.
ZEVO_RESULT ResourceLoader::unloadBank(RuntimeBankModel* bank)
{
    // A failure on the way is returned once the bank's resources are gone: they read the bank's memory.
    ZEVO_RESULT result = ZEVO_TRACE(update(true));
    for (;;) {
        lock();
        if (!isBankBusy(bank)) {
            unlock();
            break;
        }
        if (!mThreaded) {
            // Without a thread the batches load here; each one ends, failed or not.
            unlock();
            const ZEVO_RESULT processed = ZEVO_TRACE(processNextBatch());
            result = result != ZEVO_OK ? result : processed;
            continue;
        }
        if (mWaitingForCurrentBatch)
            ZEVO_ASSERT_FAILED("!mWaitingForCurrentBatch");
        // Set before the lock is dropped, so a batch that ends between here and the wait still
        // signals. The batch that ends may belong to another bank, so the loop asks again.
        mWaitingForCurrentBatch = true;
        unlock();
        ZEVO_CHECK_RESULT(ZEVO_OS_Semaphore_Wait(mBatchDoneSemaphore));
    }
    if (!bank && mCurrentBatch)
        ZEVO_ASSERT_FAILED("mCurrentBatch == nullptr");
    // The bank's idle data is taken out of the idle lists at once, under the lock, from the bank's own list:
    // the unload costs what this bank kept idle, whatever the other banks keep. Each is unloaded with the lock
    // dropped.
    LinkedListNode going;
    lock();
    LinkedListNode& idle = bank ? bank->mIdleSamples : mIdleResources;
    while (!idle.isEmpty()) {
        SampleWaveformResourceInstance* resource = resourceOf(idle.getNext());
        resource->mInfo.mNode.removeNode();
        resource->mInfo.mBankNode.removeNode();
        resource->mInfo.mNode.setData(resource);
        going.addTail(&resource->mInfo.mNode);
    }
    for (;;) {
        // The lock is held at the top of each pass and dropped only around the unload.
        if (going.isEmpty()) {
            unlock();
            return result;
        }
        LinkedListNode* node = going.getNext();
        // Still counted idle, and unloaded as such, off every list: the local one goes with this call.
        node->removeNode();
        SampleWaveformResourceInstance* resource = resourceOf(node);
        unlock();
        const ZEVO_RESULT unloaded = ZEVO_TRACE(unloadResource(resource));
        destroyResource(resource);
        result = result != ZEVO_OK ? result : unloaded;
        lock();
    }
}

// A second call, or one without init, does nothing. The first error is kept and returned while the
// teardown goes on.
ZEVO_RESULT ResourceLoader::release()
{
    if (!mSystem)
        return ZEVO_OK;
    ZEVO_RESULT result = update(true);
    if (result == ZEVO_OK)
        result = unloadBank(nullptr);
    // Finds something only when update or unloadBank failed before the idle list was emptied.
    while (!mIdleResources.isEmpty()) {
        SampleWaveformResourceInstance* idle = resourceOf(mIdleResources.getNext());
        ZEVO_RESULT unloaded = unloadResource(idle);
        destroyResource(idle);
        if (result == ZEVO_OK)
            result = unloaded;
    }
    lock();
    // Set before the wake-up signal, so that the thread finds it when it wakes and leaves its
    // loop.
    mWantQuit = true;
    unlock();
    if (mThreaded) {
        ZEVO_OS_Semaphore_Signal(mWakeSemaphore);
        ZEVO_RESULT closed = mThread.closeThread();
        if (result == ZEVO_OK)
            result = closed;
        // Only after closeThread, since the thread uses the lock and the semaphores until it
        // returns. A null mLock turns lock() and unlock() into no-ops again.
        ZEVO_OS_CriticalSection_Free(mLock, false);
        mLock = nullptr;
        for (intptr_t* semaphore : { &mWakeSemaphore, &mCancelSemaphore, &mBatchDoneSemaphore }) {
            ZEVO_OS_Semaphore_Free(*semaphore);
            *semaphore = -1;
        }
    }
    mSystem = nullptr;
    return ZEVO_TRACE(result);
}

} // namespace Zevo
