// Loads the sample data of waveforms that play from memory: requests are queued per bank into batches,
// each batch is loaded in the order of the data in the bank file through one open bank file (on the
// sample load thread, or inside the update), and unreferenced data stays loaded as idle within a budget.
#pragma once

#include "zevo_array.h"
#include "zevo_linkedlist.h"
#include "zevo_thread.h"

struct ZEVO_OS_CRITICALSECTION;

namespace Zevo {

class RuntimeBankModel;
class Sound;
class SoundLoader;
class SampleWaveformResourceInstance;
class System;

struct ResourceLoadingInfo
{
    enum LoadState : int32_t {
        LoadState_Unloaded = 0,
        LoadState_LoadQueued = 1,
        LoadState_LoadQueuedBatched = 2,
        LoadState_Loading = 3,
        LoadState_LoadingCancelled = 4,
        LoadState_Completed = 5,
        LoadState_Error = 6,
        LoadState_Idle = 7
    };

    int32_t loadState() const { return __atomic_load_n(&mLoadState, __ATOMIC_ACQUIRE); }
    void setLoadState(int32_t state) { __atomic_store_n(&mLoadState, state, __ATOMIC_RELEASE); }
    Sound* sound() const { return __atomic_load_n(&mSound, __ATOMIC_ACQUIRE); }
    /// Counts every change of the sound before it is made: a reader that takes the sound first and the count
    /// after tells a new sound from the one it saw before, even when the new one is at the freed one's address.
    void setSound(Sound* sound)
    {
        __atomic_add_fetch(&mGeneration, 1u, __ATOMIC_ACQ_REL);
        __atomic_store_n(&mSound, sound, __ATOMIC_RELEASE);
    }
    uint32_t generation() const { return __atomic_load_n(&mGeneration, __ATOMIC_ACQUIRE); }

    /// In a queued batch while queued, in the idle list while idle.
    LinkedListNode mNode;
    /// While idle, in the idle list of the bank the data was read from.
    LinkedListNode mBankNode;
    Sound* mSound = nullptr;
    uint32_t mGeneration = 0;
    int32_t mLoadState = LoadState_Unloaded;
    int32_t mSortedIndex = -1;
};

class ResourceLoader
{
public:
    ~ResourceLoader();
    /// `idleLimit` bytes of unreferenced data may stay loaded; `threaded` starts the sample load thread.
    ZEVO_RESULT init(System* system, SoundLoader* soundLoader, int idleLimit, bool threaded);
    /// First reference: queues the load, or takes the resource back from the idle list.
    ZEVO_RESULT acquireResource(SampleWaveformResourceInstance* resource);
    /// Last reference gone: keeps the data as idle when the budget allows, else unloads and deletes.
    ZEVO_RESULT releaseResource(SampleWaveformResourceInstance* resource, bool keepIdle);
    /// Back to unloaded from any state; waits while a running load of the resource finishes.
    ZEVO_RESULT unloadResource(SampleWaveformResourceInstance* resource);
    ZEVO_RESULT reloadResource(SampleWaveformResourceInstance* resource);
    ZEVO_RESULT load(SampleWaveformResourceInstance* resource);
    /// Wakes the thread once per new batch, or loads one batch in place (every queued batch with `force`).
    ZEVO_RESULT update(bool force);
    /// Waits for the bank's batches (every bank's with null) and unloads its idle data.
    ZEVO_RESULT unloadBank(RuntimeBankModel* bank);
    ZEVO_RESULT release();

    /// Whether the sample load thread runs; without it the runtime's update loads in place.
    bool isThreaded() const { return mThreaded; }
    int memoryUsed() const { return mMemoryCurrentUsed; }
    int memoryIdle() const { return mMemoryCurrentIdle; }
    int idleCount() const { return mIdleResources.count(); }
    int batchesActive() const { return __atomic_load_n(&mNumBatchesActive, __ATOMIC_ACQUIRE); }
    int queuedBatches() const { return mBatchQueue.count(); }
    /// Batches loaded so far (for tests and measurements).
    int batchesLoaded() const { return __atomic_load_n(&mBatchesLoaded, __ATOMIC_ACQUIRE); }

private:
    struct ResourceBatch
    {
        LinkedListNode mNode;
        RuntimeBankModel* mBank;
        LinkedListNode mResources;
    };

    void lock();
    void unlock();
    ZEVO_RESULT processNextBatch();
    ZEVO_RESULT loadBatch();
    ZEVO_RESULT trimIdleResources();
    bool isBankBusy(RuntimeBankModel* bank);
    void destroyResource(SampleWaveformResourceInstance* resource);
    static void threadLoop(void* loader);
    static int sizeOf(Sound* sound);

    System* mSystem = nullptr;
    SoundLoader* mSoundLoader = nullptr;
    bool mThreaded = false;
    ZEVO_OS_CRITICALSECTION* mLock = nullptr;
    LinkedListNode mBatchQueue;
    ResourceBatch* mCurrentBatch = nullptr;
    DynamicArray<SampleWaveformResourceInstance*> mCurrentSortedList;
    LinkedListNode mIdleResources;
    intptr_t mWakeSemaphore = -1;
    intptr_t mCancelSemaphore = -1;
    intptr_t mBatchDoneSemaphore = -1;
    Thread mThread;
    int mNewBatchCount = 0;
    bool mWantQuit = false;
    bool mWaitingForCurrentBatch = false;
    int mNumBatchesActive = 0;
    int mBatchesLoaded = 0;
    int mMemoryCurrentUsed = 0;
    int mMemoryCurrentIdle = 0;
    int mMemoryIdleLimit = 0;
};

} // namespace Zevo
