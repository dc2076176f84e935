// The runtime services a manager starts besides its models: the command system and the public handle table
// (in their own files), and the monitoring sender in the form it has until its record builders are built:
// whatever it cannot do yet is refused as unimplemented (66), never reported as done.
#pragma once

#include "zevo_asyncmanager.h"
#include "zevo_common.h"
#include "zevo_weakhandle_system.h"

struct ZEVO_OS_CRITICALSECTION;

namespace Zevo {

class DSP;
class Profile;
class Manager;
class PlaybackSystem;
class System;

namespace Monitoring {

/// Monitoring data sub types that a manager's update serves.
enum SubType { SystemStatistics = 1, EventInstances = 2, OutputCapture = 4, CommandCapture = 5, Buses = 6 };
const int SUB_TYPE_LIMIT = 7;
/// Profiler packet type of monitoring data.
const uint8_t PACKET_TYPE = 8;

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

    /// The host's data callback: (packet, produced here, user data). Null removes it.
    typedef ZEVO_RESULT (*DataCallback)(const void* packet, bool local, void* userData);
    ZEVO_RESULT setDataCallback(DataCallback callback, void* userData);
    /// Takes a packet from the memory pool and consumes it: it goes to the data callback when one is set
    /// (whose failure is returned) and is freed. Queueing for connected peers comes with the sender.
    ZEVO_RESULT addData(void* packet);
    ~Module();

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
    void* mDataUserData = nullptr;
    ZEVO_OS_CRITICALSECTION* mMutex = nullptr;
};

} // namespace Monitoring


} // namespace Zevo
