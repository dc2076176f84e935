// Device-list changes and output restarts of an engine instance.
#include "zevo_channel_real.h"
#include "zevo_channelpool.h"
#include "zevo_debug.h"
#include "zevo_memory.h"
#include "zevo_output.h"
#include "zevo_output_manager.h"
#include "zevo_string.h"
#include "zevo_systemi.h"

#include <string.h>

namespace Zevo {

// The out pointer is cleared before the pool is checked, so a failed call without a pool leaves
// null there and not a stale channel.
ZEVO_RESULT VoicePool::getFreeChannel(ChannelReal** voice, bool acceptReserved)
{
    if (!voice)
        return ZEVO_ERR_INVALID_PARAM;
    *voice = nullptr;
    if (!mChannelPool)
        return ZEVO_ERR_CHANNEL_ALLOC;
    return mChannelPool->allocateChannel(voice, -1, acceptReserved);
}

// Works in two halves: the first polls the device count and latches a change in
// mDriverListChanged, the second reacts to it by switching driver or output. Calls with fromUpdate
// false run only the first half, so a change they find waits for the next update.
ZEVO_RESULT SystemI::checkDriverList(bool fromUpdate)
{
    // Tests the caller's choice, not the output in use. After a fallback to no-sound the two
    // differ, and polling must go on so that a returning device is noticed.
    if (mUserOutputType == ZEVO_OUTPUTTYPE_NOSOUND)
        return ZEVO_OK;

    unsigned int now = 0;
    ZEVO_OS_Time_GetMs(&now);
    // The unsigned subtraction stays right when the millisecond clock wraps: a last poll at
    // 0xFFFFFF00 and now at 0x2E8 give 0x3E8, which is 1000, so the poll is due.
    if (!fromUpdate || mLastDeviceCount == -1 || now - mDriverListPollTime >= 1000) {
        mDriverListPollTime = now;
        bool changed = false;
        ZEVO_OS_Output_CheckDeviceCount(&mLastDeviceCount, &changed);
        if (changed) {
            mDriverListChanged = true;
            if (mOutput)
                mOutput->mDriverCountValid = false;
        }
    }
    if (!fromUpdate)
        return ZEVO_OK;

    if (mDriverListChanged) {
        // A caller subscribed to this callback handles the change itself; the automatic switching
        // below is then skipped.
        if (mCallback && (mCallbackMask & ZEVO_CALLBACK_TYPE_DEVICELISTCHANGED)) {
            mCallback((ZEVO_SYSTEM*)this, ZEVO_CALLBACK_TYPE_DEVICELISTCHANGED, nullptr, nullptr, mCallbackUserData);
        } else if (mOutputType != ZEVO_OUTPUTTYPE_NOSOUND) {
            int count = 0;
            if (getNumDrivers(&count) != ZEVO_OK || count == 0) {
                debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "SystemI::checkDriverList",
                         "No drivers left, switching to the no-sound output.\n");
                ZEVO_CHECK_RESULT(setOutputInternal(ZEVO_OUTPUTTYPE_NOSOUND, 0));
            } else {
                // Driver indices can shift when the list changes, so the caller's driver is looked
                // up by GUID. Without a match index 0 is used.
                int chosen = 0;
                for (int i = 0; i < count; i++) {
                    ZEVO_GUID guid;
                    memset(&guid, 0, sizeof(guid));
                    if (getDriverInfo(i, nullptr, 0, &guid, nullptr, nullptr, nullptr) == ZEVO_OK
                        && memcmp(&guid, &mUserDriverGuid, sizeof(guid)) == 0) {
                        chosen = i;
                        break;
                    }
                }
                if (setDriverInternal(chosen) != ZEVO_OK)
                    ZEVO_CHECK_RESULT(setOutputInternal(ZEVO_OUTPUTTYPE_NOSOUND, 0));
            }
        } else {
            // Silent since an earlier change: try the caller's output again.
            if (setOutputInternal((int)mUserOutputType, (int)mUserOutputHandle) != ZEVO_OK)
                ZEVO_CHECK_RESULT(setOutputInternal(ZEVO_OUTPUTTYPE_NOSOUND, -1));
        }
        // Cleared only after the reaction has run, so an early return above leaves the change
        // pending and the next update tries again.
        mDriverListChanged = false;
    }

    // Comes after the list handling so that it looks at whichever output is current by then.
    if (mOutput && mOutput->mRestartRequested) {
        // The restart's own result is not used: the output asks again if it still needs one.
        stopDriver();
        startDriver(mDriver);
    }
    return ZEVO_OK;
}

// Merges the devices present now into a cache that only grows here. An entry keeps its index when
// its device goes away, so ids stay valid: with two known drivers and one unplugged,
// mRecordNumDrivers stays 2 while mRecordNumConnected becomes 1.
ZEVO_RESULT SystemI::updateRecordCache()
{
    if (!mInitialized)
        return ZEVO_ERR_NOT_STARTED;
    // Starts as the known count, so when no poll is due the comparison below finds no difference
    // and returns at once.
    int count = mRecordNumConnected;
    int changed = 0;
    unsigned int now = 0;
    ZEVO_OS_Time_GetMs(&now);
    if (mOutput && mOutput->mDescription.record_getnumdrivers && (mRecordLastPoll == 0 || now - mRecordLastPoll > 999)) {
        // 0 is kept to mean "not polled yet", so a clock reading of exactly 0 is stored as 1.
        mRecordLastPoll = now ? now : 1;
        ZEVO_CHECK_RESULT(mOutput->mDescription.record_getnumdrivers(&mOutput->mState, &count, &changed));
    }
    if (count == mRecordNumConnected && !changed)
        return ZEVO_OK;

    debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "SystemI::updateRecordCache", "Enumerating %d record drivers\n", count);
    // Every entry is marked absent first; the loop below sets the flag again for each device it
    // finds.
    for (int i = 0; i < mRecordNumDrivers; i++)
        mRecordDriverCache[i].mState &= ~ZEVO_RECORD_DRIVER_CONNECTED;
    mRecordNumConnected = 0;

    static const ZEVO_GUID nullGuid = {};
    for (int i = 0; i < count; i++) {
        if (!mOutput->mDescription.record_getdriverinfo) {
            ZEVO_ASSERT_FAILED("mOutput->mDescription.record_getdriverinfo");
            return ZEVO_ERR_UNIMPLEMENTED;
        }
        char name[256] = "";
        ZEVO_GUID guid = {};
        int rate = 0, channels = 0;
        ZEVO_SPEAKERMODE mode = ZEVO_SPEAKERMODE_DEFAULT;
        if (mOutput->mDescription.record_getdriverinfo(&mOutput->mState, i, name, (int)sizeof(name), &guid, &rate, &mode,
                                                       &channels)
            != ZEVO_OK)
            debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "SystemI::updateRecordCache",
                     "%d. Could not query record driver information, values may be incomplete.\n", i);
        name[sizeof(name) - 1] = 0;
        debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "SystemI::updateRecordCache", "%d. Found record driver: '%s'\n", i,
                 name);
        // The GUID is the cache key, so a device without one could not be told apart from others.
        if (memcmp(&guid, &nullGuid, sizeof(ZEVO_GUID)) == 0) {
            ZEVO_ASSERT_FAILED("memcmp(&guid, &nullGUID, sizeof(ZEVO_GUID)) != 0");
            return ZEVO_ERR_INTERNAL;
        }
        // A reported channel count wins over the reported speaker mode. With only a mode the count
        // is derived from it, and with neither the device is taken as mono.
        if (channels)
            mode = (ZEVO_SPEAKERMODE)getSpeakerModeFromChannels(channels);
        else if (mode)
            channels = getChannelsFromSpeakerMode(mode);
        else {
            mode = ZEVO_SPEAKERMODE_MONO;
            channels = 1;
        }
        if (!rate)
            rate = 48000;

        RecordDriverEntry* entry = nullptr;
        for (int k = 0; k < mRecordNumDrivers && !entry; k++)
            if (memcmp(&mRecordDriverCache[k].mGuid, &guid, sizeof(ZEVO_GUID)) == 0)
                entry = &mRecordDriverCache[k];
        if (!entry) {
            // Growing may move the array, so it happens under the record lock. The first device
            // takes the capacity from 0 to 8, and the new tail is zeroed so that the name test
            // below and the recording tests see null in fresh entries.
            if (mRecordNumDrivers == mRecordCacheCapacity) {
                ZEVO_CHECK_RESULT(enterCrit(ZEVO_CRIT_RECORD));
                int capacity = mRecordCacheCapacity + 8;
                RecordDriverEntry* grown = (RecordDriverEntry*)ZEVO_Memory_Realloc(
                    mRecordDriverCache, sizeof(RecordDriverEntry) * (size_t)capacity);
                if (grown) {
                    memset(grown + mRecordCacheCapacity, 0, sizeof(RecordDriverEntry) * 8);
                    mRecordDriverCache = grown;
                    mRecordCacheCapacity = capacity;
                }
                leaveCrit(ZEVO_CRIT_RECORD);
                if (!grown)
                    return ZEVO_ERR_MEMORY;
            }
            // The mixer thread's record pump walks the entries up to the count under the record lock.
            ZEVO_CHECK_RESULT(enterCrit(ZEVO_CRIT_RECORD));
            entry = &mRecordDriverCache[mRecordNumDrivers++];
            leaveCrit(ZEVO_CRIT_RECORD);
        }
        // The name is replaced only when it differs, and the copy is made before the old one is
        // freed, so a failed allocation keeps the old name.
        if (!entry->mName || strcmp(entry->mName, name) != 0) {
            int length = (int)strlen(name) + 1;
            char* copy = (char*)ZEVO_Memory_Alloc(length);
            if (!copy)
                return ZEVO_ERR_MEMORY;
            memcpy(copy, name, (size_t)length);
            if (entry->mName)
                ZEVO_Memory_Free(entry->mName);
            entry->mName = copy;
        }
        entry->mIndex = i;
        entry->mGuid = guid;
        entry->mRate = rate;
        entry->mSpeakerMode = mode;
        entry->mChannels = channels;
        // Assigns the whole state, so a device that no longer enumerates first also loses its
        // default flag.
        entry->mState = ZEVO_RECORD_DRIVER_CONNECTED | (i == 0 ? ZEVO_RECORD_DRIVER_DEFAULT : 0);
        mRecordNumConnected++;
    }
    mRecordListChanged = true;
    return ZEVO_OK;
}

ZEVO_RESULT SystemI::recordStop(int id)
{
    // Must run before the entry's address is taken, because the refresh can move the cache.
    ZEVO_CHECK_RESULT(updateRecordCache());
    // Checked against all known drivers, not the connected ones, so a recording on an unplugged
    // device can still be stopped.
    if (id < 0 || id >= mRecordNumDrivers) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "SystemI::recordStop", "Invalid driver ID.\n");
        return ZEVO_ERR_INVALID_PARAM;
    }
    RecordDriverEntry* entry = &mRecordDriverCache[id];
    if (!entry->mRecording)
        return ZEVO_OK;
    ZEVO_CHECK_RESULT(enterCrit(ZEVO_CRIT_RECORD));
    // An output without a stop of its own has nothing to close: the recording is only freed.
    ZEVO_RESULT result = ZEVO_OK;
    if (mOutput && mOutput->mDescription.record_stop)
        result = mOutput->recordStop(entry->mRecording);
    else
        Output::releaseRecordBuffers(entry->mRecording);
    // When the back-end fails to stop, the recording stays attached to its entry and a later call
    // can try again.
    if (result == ZEVO_OK) {
        ZEVO_Memory_Free(entry->mRecording);
        entry->mRecording = nullptr;
    }
    leaveCrit(ZEVO_CRIT_RECORD);
    return result;
}

void SystemI::releaseRecordCache()
{
    // The mixer may be pumping a recording right now, and it walks the cache itself: the whole cache goes
    // under the record lock (recursive, so a stop callback that takes it again is fine).
    const bool locked = mCrit[ZEVO_CRIT_RECORD] && enterCrit(ZEVO_CRIT_RECORD) == ZEVO_OK;
    for (int i = 0; i < mRecordNumDrivers; i++) {
        RecordDriverEntry* entry = &mRecordDriverCache[i];
        if (entry->mRecording) {
            RecordInfo* recording = entry->mRecording;
            // Detached before the stop callback runs, so the cache no longer leads to a recording
            // that is about to be freed. Unlike in recordStop, the callback's result is ignored
            // and the memory is freed regardless.
            entry->mRecording = nullptr;
            if (mOutput && mOutput->mDescription.record_stop)
                mOutput->mDescription.record_stop(&mOutput->mState, recording);
            Output::releaseRecordBuffers(recording);
            ZEVO_Memory_Free(recording);
        }
        if (entry->mName)
            ZEVO_Memory_Free(entry->mName);
    }
    if (mRecordDriverCache)
        ZEVO_Memory_Free(mRecordDriverCache);
    mRecordDriverCache = nullptr;
    // With the capacity at 0 and the last poll reset below, the next updateRecordCache polls at
    // once and builds the cache from nothing.
    mRecordNumDrivers = mRecordNumConnected = mRecordCacheCapacity = 0;
    mRecordListChanged = false;
    mRecordLastPoll = 0;
    if (locked)
        leaveCrit(ZEVO_CRIT_RECORD);
}

} // namespace Zevo
