/*
 * Keeps track of which monitoring records are wanted and passes finished packets to a callback in
 * this process. Local and remote requests sit in two separate bit masks, so one side ending its
 * request does not switch off a record the other still wants. Producers ask isRequested first,
 * then give their packet to addData, which frees it. The remaining record and capture entry points
 * report that they are unimplemented.
 */
#include "zevo_runtime_services.h"

#include "zevo.h"
#include "zevo_debug.h"
#include "zevo_memory.h"
#include "zevo_os_misc.h"

namespace Zevo {

namespace Monitoring {

namespace {

ZEVO_RESULT setRequest(uint8_t* requests, int subType, bool requested)
{
    // Bit 0 stays unused, and an out-of-range kind leaves the mask as it was. The masks are 8 bits
    // wide, so the highest kind must not exceed 7.
    if (subType < 1 || subType >= SUB_TYPE_LIMIT)
        return ZEVO_ERR_INVALID_PARAM;
    // Kind 3 uses bit value 8: a mask of 2 becomes 10 when requested and 2 again when withdrawn.
    const uint8_t bit = (uint8_t)(1u << subType);
    *requests = requested ? (uint8_t)(*requests | bit) : (uint8_t)(*requests & ~bit);
    return ZEVO_OK;
}

} // namespace

Module::~Module()
{
    if (mMutex)
        ZEVO_OS_CriticalSection_Free(mMutex, false);
}

ZEVO_RESULT Module::init(Profile* profile)
{
    // A repeated init keeps the mutex it already has.
    if (!mMutex)
        ZEVO_CHECK_RESULT(ZEVO_OS_CriticalSection_Create(&mMutex, false));
    mProfile = profile;
    mInitialized = true;
    return ZEVO_OK;
}

ZEVO_RESULT Module::setLocalRequest(int subType, bool requested) { return setRequest(&mLocalRequests, subType, requested); }

ZEVO_RESULT Module::setRemoteRequest(int subType, bool requested)
{
    return setRequest(&mRemoteRequests, subType, requested);
}

bool Module::isRequested(int subType) const
{
    if (subType < 1 || subType >= SUB_TYPE_LIMIT)
        return false;
    return ((mLocalRequests | mRemoteRequests) >> subType) & 1u;
}

ZEVO_RESULT Module::setDataCallback(DataCallback callback, void* userData)
{
    mLocalDataCallback = (void*)callback;
    mDataUserData = userData;
    return ZEVO_OK;
}

ZEVO_RESULT Module::addData(void* packet)
{
    if (!packet)
        return ZEVO_OK;
    ZEVO_RESULT result = ZEVO_OK;
    // Before init there is no mutex, and the packet is then delivered without locking.
    if (mMutex)
        ZEVO_OS_CriticalSection_Enter(mMutex);
    if (DataCallback callback = (DataCallback)mLocalDataCallback) {
        // The callback runs with the mutex held, so a slow one holds up other threads that add
        // data.
        result = callback(packet, true, mDataUserData);
        if (result != ZEVO_OK)
            traceResult(result, ZEVO_SRC, __LINE__);
    }
    if (mMutex)
        ZEVO_OS_CriticalSection_Leave(mMutex);
    // The packet is freed whether or not a callback took it or failed, so a callback must copy
    // what it wants to keep.
    ZEVO_Memory_Free(packet);
    return result;
}

ZEVO_RESULT Module::addSystemRecord(Manager*) { return ZEVO_ERR_UNIMPLEMENTED; }
ZEVO_RESULT Module::addInstanceRecords(PlaybackSystem*, bool) { return ZEVO_ERR_UNIMPLEMENTED; }
ZEVO_RESULT Module::addBusRecords(PlaybackSystem*, bool) { return ZEVO_ERR_UNIMPLEMENTED; }

ZEVO_RESULT Module::createCaptureDSP(System*, DSP** dsp)
{
    *dsp = nullptr;
    return ZEVO_ERR_UNIMPLEMENTED;
}

// Releasing null succeeds, which matches createCaptureDSP handing out null.
ZEVO_RESULT Module::releaseCaptureDSP(DSP* dsp) { return dsp ? ZEVO_ERR_UNIMPLEMENTED : ZEVO_OK; }

} // namespace Monitoring


} // namespace Zevo
