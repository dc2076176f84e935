// The runtime services a manager starts besides its models, in the form they have until the command system,
// the monitoring sender and the public handle table are built: each keeps what it is given, and whatever it
// cannot do yet is refused as unimplemented (66), never reported as done.
#pragma once

#include "zevo_common.h"

struct ZEVO_OS_CRITICALSECTION;

namespace Zevo {

class DSP;
class Profile;
class Manager;
class PlaybackSystem;
class System;

/// The command system. Without its update thread it only keeps the period, rounded to whole mixer blocks.
class AsyncManager
{
public:
    ~AsyncManager();
    /// `withThread` asks for the update thread, which does not exist yet (66).
    ZEVO_RESULT init(Manager* manager, System* system, bool withThread, float periodSeconds);
    ZEVO_RESULT release();
    /// A period rounded up to whole mixer blocks of `block` samples at `rate` Hz (at least one block).
    static float roundPeriod(unsigned int block, int rate, float periodSeconds);
    /// The update period after rounding up to whole mixer blocks (at least one), in seconds.
    float roundedPeriod() const { return mRoundedPeriod; }

    /// The command-queue lock: recursive, owned by one thread at a time.
    ZEVO_RESULT enterCommandQueueLock();
    /// 35 when the calling thread does not hold the lock.
    ZEVO_RESULT leaveCommandQueueLock();
    bool isLockedByCaller() const;
    /// The command capture printer, registered with the command system: not built yet (66).
    ZEVO_RESULT createCommandCapture(void** printer);
    /// Unregisters and destroys a printer from createCommandCapture.
    ZEVO_RESULT releaseCommandCapture(void* printer);
    /// Hands a captured record's call text to every registered printer: none can be registered yet (66).
    ZEVO_RESULT captureText(const char* text);

    Manager* mManager = nullptr;
    float mRoundedPeriod = 0.0f;
    ZEVO_OS_CRITICALSECTION* mCommandQueueLock = nullptr;
};

namespace Monitoring {

/// Monitoring data sub types that a manager's update serves.
enum SubType { SystemStatistics = 1, EventInstances = 2, OutputCapture = 4, CommandCapture = 5, Buses = 6 };
const int SUB_TYPE_LIMIT = 7;

/// The monitoring sender: keeps the profiler connection and which data sub types the owner (locally) or a
/// connected client (remotely) asks for. Its record builders and output capture come later (66).
class Module
{
public:
    ZEVO_RESULT init(Profile* profile);
    /// Sets or clears the owner's request for `subType` (1 to 6); others are refused (31).
    ZEVO_RESULT setLocalRequest(int subType, bool requested);
    /// Sets or clears a connected client's request for `subType` (1 to 6); others are refused (31).
    ZEVO_RESULT setRemoteRequest(int subType, bool requested);
    bool isRequested(int subType) const;
    bool hasLocalDataCallback() const { return mLocalDataCallback != nullptr; }

    /// Builds, serialises and queues the system record of `manager`: not built yet (66).
    ZEVO_RESULT addSystemRecord(Manager* manager);
    /// Builds and queues the event-instance or bus records of `playback`: not built yet (66).
    ZEVO_RESULT addInstanceRecords(PlaybackSystem* playback, bool localAuditioning);
    ZEVO_RESULT addBusRecords(PlaybackSystem* playback, bool localAuditioning);
    /// The output capture DSP on the engine's master channel group: not built yet (66).
    ZEVO_RESULT createCaptureDSP(System* system, DSP** dsp);
    ZEVO_RESULT releaseCaptureDSP(DSP* dsp);

    Profile* mProfile = nullptr;
    bool mInitialized = false;
    uint8_t mLocalRequests = 0;
    uint8_t mRemoteRequests = 0;
    void* mLocalDataCallback = nullptr;
};

} // namespace Monitoring

/// The table of public weak handles, one per manager slot.
namespace WeakHandleSystem {
ZEVO_RESULT init(int managerIndex, int initialCount);
ZEVO_RESULT release(int managerIndex);
/// The count a slot was initialised with; 0 while released.
int capacity(int managerIndex);
} // namespace WeakHandleSystem

} // namespace Zevo
