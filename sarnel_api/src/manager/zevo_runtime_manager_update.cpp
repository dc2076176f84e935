// One update of a runtime manager: live update, then the bank loads and unloads that the bank loader has
// finished, then the playback core, then the monitoring data the owner or a connected client asks for.
#include "zevo_debug.h"
#include "zevo_runtime_manager.h"

#include "zevo_monitoring_dsp.h"
#include "zevo_os_misc.h"

namespace Zevo {

ZEVO_RESULT Manager::update(void* meter, bool clockSampled)
{
    if (!mIsInitialized) {
        ZEVO_ASSERT_FAILED("mIsInitialized");
        return ZEVO_ERR_RUNTIME_UNINITIALIZED;
    }
    unsigned int start = 0;
    ZEVO_OS_Time_GetUs(&start);
    ZEVO_CHECK_RESULT(mLiveUpdate->update());
    ZEVO_CHECK_RESULT(processBankLoads());
    if (!mPlaybackSystem) {
        ZEVO_ASSERT_FAILED("mPlaybackSystem");
        return ZEVO_ERR_INTERNAL;
    }
    // A connected tool edits what instances play and watches them: nothing is parked meanwhile.
    const bool watched = mLiveUpdate->isConnected() || mLiveUpdate->isConnecting() || mLiveUpdate->isSyncing()
                         || (mMonitoring && mMonitoring->isRequested(Monitoring::EventInstances));
    ZEVO_CHECK_RESULT(mPlaybackSystem->setParkingAllowed(!watched));
    ZEVO_CHECK_RESULT(mPlaybackSystem->update(meter, clockSampled));
    measureUpdate(start);
    return ZEVO_TRACE(updateMonitoring());
}

void Manager::measureUpdate(unsigned int start)
{
    unsigned int end = 0;
    ZEVO_OS_Time_GetUs(&end);
    // Unsigned differences stay right across the clock's wrap.
    const unsigned int interval = start - mLastUpdateStart;
    const unsigned int busy = end - start;
    if (mLastUpdateStart != 0 && interval > 0) {
        const float usage = 100.0f * (float)busy / (float)interval;
        mUpdateUsage = usage > 100.0f ? 100.0f : usage;
    }
    mLastUpdateStart = start;
}

ZEVO_RESULT Manager::updateMonitoring()
{
    if (!mMonitoring)
        return ZEVO_OK;
    // The tool's own runtime (or a host that reads its records in process) sees instruments and event buses.
    const bool local = mIsTool || mMonitoring->hasLocalDataCallback();
    if (mMonitoring->isRequested(Monitoring::SystemStatistics))
        ZEVO_CHECK_RESULT(addSystemData());
    if (mMonitoring->isRequested(Monitoring::EventInstances))
        ZEVO_CHECK_RESULT(addEventData(local));
    if (mMonitoring->isRequested(Monitoring::Buses))
        ZEVO_CHECK_RESULT(addBusData(local));
    if (mMonitoring->isRequested(Monitoring::OutputCapture)) {
        if (!mMonitoringDSP)
            ZEVO_CHECK_RESULT(createCaptureUnit());
    } else if (mMonitoringDSP) {
        ZEVO_CHECK_RESULT(Monitoring::removeCaptureDSP(mMonitoringDSP));
        mMonitoringDSP = nullptr;
    }
    if (mMonitoring->isRequested(Monitoring::CommandCapture)) {
        if (!mCommandCapture)
            ZEVO_CHECK_RESULT(mAsyncManager->createCommandCapture(&mCommandCapture));
    } else if (mCommandCapture) {
        ZEVO_CHECK_RESULT(mAsyncManager->releaseCommandCapture(mCommandCapture));
        mCommandCapture = nullptr;
    }
    // The next event record marks what starts from now on.
    mLastStartCounter = mPlaybackSystem->startCounter();
    return ZEVO_OK;
}

ZEVO_RESULT Manager::preUpdate()
{
    if (!mPlaybackSystem) {
        ZEVO_ASSERT_FAILED("mPlaybackSystem");
        return ZEVO_ERR_INTERNAL;
    }
    // The clock of this update is read before its commands run, so that what they start is scheduled
    // against it.
    return ZEVO_TRACE(mPlaybackSystem->sampleClock());
}

} // namespace Zevo
