// The monitoring records of one update: the system record, the event record and the mixer record, each built
// only while someone asks for it and handed to the monitoring module as one packet; and the capture unit.
#include "zevo_runtime_manager.h"

#include "zevo.h"
#include "zevo_debug.h"
#include "zevo_monitoring_builder.h"
#include "zevo_monitoring_dsp.h"
#include "zevo_playbacksystem.h"
#include "zevo_profile.h"

#include <string.h>

namespace Zevo {

namespace {

/// Packets a record and hands the packet to the module (which owns it from then on).
template <typename R> ZEVO_RESULT handOver(Monitoring::Module* module, const R& record, int subType)
{
    // A failed build returns here, before the module has received anything, so the module owns a
    // packet only after a successful createPacket.
    ProfilePacketHeader* packet = nullptr;
    ZEVO_CHECK_RESULT(Monitoring::createPacket(record, subType, &packet));
    return ZEVO_TRACE(module->addData(packet));
}

} // namespace

// Fills one record on the stack from the playback system, the engine and the manager's own
// counters, then packets it. An error from any engine query drops the whole record for this
// update.
ZEVO_RESULT Manager::addSystemData()
{
    SystemMonitoringData record;
    const uint32_t rate = (uint32_t)mPlaybackSystem->outputRate();
    record.time = Monitoring::toMonitoringTime(mPlaybackSystem->lastUpdateClock(), rate);
    record.listenerCount = mPlaybackSystem->numListeners();
    // The count is clamped before the loop because the loop writes into the record's fixed
    // listener array. Listeners past the limit are left out of the record.
    if (record.listenerCount > MONITORING_MAX_LISTENERS)
        record.listenerCount = MONITORING_MAX_LISTENERS;
    for (int i = 0; i < record.listenerCount; i++) {
        const ZEVO_3D_ATTRIBUTES attributes = mPlaybackSystem->listenerAttributes(i);
        // The copy is a raw one of sizeof(Attributes3D) bytes, so the engine's attribute struct
        // and the record's must keep the same layout.
        memcpy(static_cast<void*>(&record.listeners[i]), &attributes, sizeof(Attributes3D));
    }
    record.is3D = (mEngineFlags & ZEVO_INIT_3D_RIGHTHANDED) ? 1u : 0u;
    int inUse = 0;
    ZEVO_CHECK_RESULT(getMemoryStats(&inUse, nullptr, false));
    record.memoryInUse = (uint32_t)inUse;
    float total = 0.0f;
    ZEVO_CHECK_RESULT(mSystem->getCPUUsage(&record.cpuUsage[0], &record.cpuUsage[1], &record.cpuUsage[2],
                                           &record.cpuUsage[3], &total));
    // The first four slots come from the engine. The fifth is the manager's own update cost in
    // percent, taken by measureUpdate earlier in the same update.
    record.cpuUsage[4] = mUpdateUsage;
    long long sample = 0, stream = 0, other = 0;
    ZEVO_CHECK_RESULT(mSystem->getFileUsage(&sample, &stream, &other));
    // The engine reports sample, stream, other, while the record stores other first.
    // mLastFileUsage follows the record's order, so both must change together.
    const long long now[3] = { other, sample, stream };
    for (int i = 0; i < 3; i++) {
        // The engine's totals are turned into the bytes read since the previous record: a total of
        // 5000 after an earlier 3000 gives 2000.
        record.fileUsage[i] = (uint64_t)(now[i] - mLastFileUsage[i]);
        mLastFileUsage[i] = now[i];
    }
    // The test avoids a division by zero when there is no output rate. A buffer of 1024 samples at
    // 48000 gives 21333 microseconds.
    if (rate != 0)
        record.mixerBufferMicroseconds = (int32_t)((double)mPlaybackSystem->dspBufferLength() / rate * 1000000.0);
    record.updatePeriodMicroseconds = mAdvancedSettings.studioupdateperiod * 1000;
    return ZEVO_TRACE(handOver(mMonitoring, record, Monitoring::SystemStatistics));
}

ZEVO_RESULT Manager::addEventData(bool instruments)
{
    if (!ZEVO_ASSERT(mEventDataBuilder))
        return ZEVO_ERR_INTERNAL;
    // The builder is kept between updates, so init has to run before each visit to set this
    // record's time and options.
    Monitoring::EventDataBuilder& builder = *mEventDataBuilder;
    builder.init(Monitoring::toMonitoringTime(mPlaybackSystem->lastUpdateClock(), (uint32_t)mPlaybackSystem->outputRate()),
                 instruments, mLastStartCounter);
    ZEVO_RESULT result = Monitoring::visitEventInstances(mPlaybackSystem, mModels->lookup(), &builder);
    // A visit that failed hands nothing over, so a half-filled record does not reach the module.
    if (result == ZEVO_OK)
        result = handOver(mMonitoring, builder.mData, Monitoring::EventInstances);
    return ZEVO_TRACE(result);
}

ZEVO_RESULT Manager::addBusData(bool localAuditioning)
{
    if (!ZEVO_ASSERT(mBusDataBuilder))
        return ZEVO_ERR_INTERNAL;
    Monitoring::BusDataBuilder& builder = *mBusDataBuilder;
    builder.init(Monitoring::toMonitoringTime(mPlaybackSystem->lastUpdateClock(), (uint32_t)mPlaybackSystem->outputRate()),
                 localAuditioning);
    // The visit calls the builder for the buses it finds, and the builder gathers them in mData,
    // which is packeted below just as for events.
    ZEVO_RESULT result = Monitoring::visitBuses(mPlaybackSystem, mModels->lookup(), &builder);
    if (result == ZEVO_OK)
        result = handOver(mMonitoring, builder.mData, Monitoring::Buses);
    return ZEVO_TRACE(result);
}

// Places the capture unit on the master channel group. updateMonitoring reads a non-null
// mMonitoringDSP as "capture running", and removes the unit once nobody requests the capture.
ZEVO_RESULT Manager::createCaptureUnit()
{
    ChannelGroup* master = nullptr;
    ZEVO_CHECK_RESULT(mSystem->getMasterChannelGroup(&master));
    return ZEVO_TRACE(Monitoring::createCaptureDSP(mMonitoring, NULL_GUID, mSystem, master, &mMonitoringDSP));
}

} // namespace Zevo
