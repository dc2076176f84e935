// Device-list changes and output restarts of an engine instance.
#include "zevo_channel_real.h"
#include "zevo_channelpool.h"
#include "zevo_debug.h"
#include "zevo_output.h"
#include "zevo_systemi.h"

#include <string.h>

namespace Zevo {

ZEVO_RESULT VoicePool::getFreeChannel(ChannelReal** voice, bool acceptReserved)
{
    if (!voice)
        return ZEVO_ERR_INVALID_PARAM;
    *voice = nullptr;
    if (!mChannelPool)
        return ZEVO_ERR_CHANNEL_ALLOC;
    return mChannelPool->allocateChannel(voice, -1, acceptReserved);
}

ZEVO_RESULT SystemI::checkDriverList(bool fromUpdate)
{
    if (mUserOutputType == ZEVO_OUTPUTTYPE_NOSOUND)
        return ZEVO_OK;

    unsigned int now = 0;
    ZEVO_OS_Time_GetMs(&now);
    if (!fromUpdate || !mDeviceCountPolled || now - mDriverListPollTime >= 1000) {
        mDriverListPollTime = now;
        int count = getOutputDeviceCount();
        // The first poll only learns the count.
        if (mDeviceCountPolled && count != mLastDeviceCount) {
            mDriverListChanged = true;
            if (mOutput)
                mOutput->mDriverCountValid = false;
        }
        mLastDeviceCount = count;
        mDeviceCountPolled = true;
    }
    if (!fromUpdate)
        return ZEVO_OK;

    if (mDriverListChanged) {
        if (mCallback && (mCallbackMask & ZEVO_CALLBACK_TYPE_DEVICELISTCHANGED)) {
            mCallback((ZEVO_SYSTEM*)this, ZEVO_CALLBACK_TYPE_DEVICELISTCHANGED, nullptr, nullptr, mCallbackUserData);
        } else if (mOutputType != ZEVO_OUTPUTTYPE_NOSOUND) {
            int count = 0;
            if (getNumDrivers(&count) != ZEVO_OK || count == 0) {
                debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "SystemI::checkDriverList",
                         "No drivers left, switching to the no-sound output.\n");
                ZEVO_CHECK_RESULT(setOutputInternal(ZEVO_OUTPUTTYPE_NOSOUND, 0));
            } else {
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
        mDriverListChanged = false;
    }

    if (mOutput && mOutput->mRestartRequested) {
        // The restart's own result is not used: the output asks again if it still needs one.
        stopDriver();
        startDriver(mDriver);
    }
    return ZEVO_OK;
}

} // namespace Zevo
