#include "zevo_runtime_services.h"

#include "zevo.h"
#include "zevo_debug.h"
#include "zevo_os_misc.h"

namespace Zevo {

AsyncManager::~AsyncManager() { release(); }

ZEVO_RESULT AsyncManager::init(Manager* manager, System* system, bool withThread, float periodSeconds)
{
    if (!ZEVO_ASSERT(manager && system))
        return ZEVO_ERR_INVALID_PARAM;
    if (withThread)
        return ZEVO_ERR_UNIMPLEMENTED;
    unsigned int block = 0;
    int rate = 0;
    ZEVO_CHECK_RESULT(system->getDSPBufferSize(&block, nullptr));
    ZEVO_CHECK_RESULT(system->getSoftwareFormat(&rate, nullptr, nullptr));
    if (!ZEVO_ASSERT(block > 0 && rate > 0))
        return ZEVO_ERR_INTERNAL;
    ZEVO_CHECK_RESULT(ZEVO_OS_CriticalSection_Create(&mCommandQueueLock, false));
    mRoundedPeriod = roundPeriod(block, rate, periodSeconds);
    mManager = manager;
    return ZEVO_OK;
}

float AsyncManager::roundPeriod(unsigned int block, int rate, float periodSeconds)
{
    const float blockSeconds = (float)block / (float)rate;
    int blocks = (int)(periodSeconds / blockSeconds);
    if ((float)blocks * blockSeconds < periodSeconds)
        blocks++;
    if (blocks < 1)
        blocks = 1;
    return (float)blocks * blockSeconds;
}

ZEVO_RESULT AsyncManager::release()
{
    if (mCommandQueueLock) {
        ZEVO_OS_CriticalSection_Free(mCommandQueueLock, false);
        mCommandQueueLock = nullptr;
    }
    mManager = nullptr;
    return ZEVO_OK;
}

ZEVO_RESULT AsyncManager::enterCommandQueueLock()
{
    if (!ZEVO_ASSERT(mCommandQueueLock))
        return ZEVO_ERR_INTERNAL;
    return ZEVO_OS_CriticalSection_Enter(mCommandQueueLock);
}

ZEVO_RESULT AsyncManager::leaveCommandQueueLock()
{
    if (!isLockedByCaller())
        return ZEVO_ERR_INVALID_THREAD;
    return ZEVO_OS_CriticalSection_Leave(mCommandQueueLock);
}

bool AsyncManager::isLockedByCaller() const
{
    bool owner = false;
    return mCommandQueueLock && ZEVO_OS_CriticalSection_IsOwner(mCommandQueueLock, &owner) == ZEVO_OK && owner;
}

ZEVO_RESULT AsyncManager::createCommandCapture(void** printer)
{
    *printer = nullptr;
    return ZEVO_ERR_UNIMPLEMENTED;
}

ZEVO_RESULT AsyncManager::releaseCommandCapture(void* printer) { return printer ? ZEVO_ERR_UNIMPLEMENTED : ZEVO_OK; }

ZEVO_RESULT AsyncManager::captureText(const char*) { return ZEVO_ERR_UNIMPLEMENTED; }

namespace Monitoring {

namespace {

ZEVO_RESULT setRequest(uint8_t* requests, int subType, bool requested)
{
    if (subType < 1 || subType >= SUB_TYPE_LIMIT)
        return ZEVO_ERR_INVALID_PARAM;
    const uint8_t bit = (uint8_t)(1u << subType);
    *requests = requested ? (uint8_t)(*requests | bit) : (uint8_t)(*requests & ~bit);
    return ZEVO_OK;
}

} // namespace

ZEVO_RESULT Module::init(Profile* profile)
{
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

ZEVO_RESULT Module::addSystemRecord(Manager*) { return ZEVO_ERR_UNIMPLEMENTED; }
ZEVO_RESULT Module::addInstanceRecords(PlaybackSystem*, bool) { return ZEVO_ERR_UNIMPLEMENTED; }
ZEVO_RESULT Module::addBusRecords(PlaybackSystem*, bool) { return ZEVO_ERR_UNIMPLEMENTED; }

ZEVO_RESULT Module::createCaptureDSP(System*, DSP** dsp)
{
    *dsp = nullptr;
    return ZEVO_ERR_UNIMPLEMENTED;
}

ZEVO_RESULT Module::releaseCaptureDSP(DSP* dsp) { return dsp ? ZEVO_ERR_UNIMPLEMENTED : ZEVO_OK; }

} // namespace Monitoring

namespace WeakHandleSystem {

namespace {
int sCapacity[8];
}

ZEVO_RESULT init(int managerIndex, int initialCount)
{
    if (!ZEVO_ASSERT(managerIndex >= 0 && managerIndex < 8) || initialCount <= 0)
        return ZEVO_ERR_INVALID_PARAM;
    sCapacity[managerIndex] = initialCount;
    return ZEVO_OK;
}

ZEVO_RESULT release(int managerIndex)
{
    if (!ZEVO_ASSERT(managerIndex >= 0 && managerIndex < 8))
        return ZEVO_ERR_INVALID_PARAM;
    sCapacity[managerIndex] = 0;
    return ZEVO_OK;
}

int capacity(int managerIndex) { return managerIndex >= 0 && managerIndex < 8 ? sCapacity[managerIndex] : 0; }

} // namespace WeakHandleSystem

} // namespace Zevo
