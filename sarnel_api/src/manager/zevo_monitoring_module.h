// The monitoring outlet of a runtime: a profiler module of packet type 8. Producers hand it finished
// monitoring packets; it gives each to the host's data callback, or queues it for the connected peers with a
// bandwidth guard. It also carries what is monitored: the host's enabled subtypes are announced to the peers
// in message packets, and the peers' messages are kept as their requests.
#pragma once

#include "zevo_array.h"
#include "zevo_profile.h"

#include <atomic>

struct ZEVO_OS_CRITICALSECTION;

namespace Zevo {

class DSP;
class Manager;
class PlaybackSystem;
class System;
struct SystemMonitoringData;
struct EventMonitoringData;
struct MixerMonitoringData;

namespace Monitoring {

/// Monitoring data subtypes; 0 carries messages between the two ends.
enum SubType { Message = 0, SystemStatistics = 1, EventInstances = 2, OutputCapture = 4, CommandCapture = 5, Buses = 6 };
const int SUB_TYPE_LIMIT = 7;
/// Profiler packet type of monitoring data.
const uint8_t PACKET_TYPE = 8;
const uint8_t PACKET_VERSION = 3;
/// Size of a message packet, header included.
const uint32_t MESSAGE_SIZE = 40;
/// More unsent bytes than this are discarded whole before the next packet is queued.
const int32_t MAX_QUEUED_BYTES = 2 * 1024 * 1024;

/// A DSP clock in samples at `rate` Hz as 48 kHz samples.
uint64_t toMonitoringTime(uint64_t clock, uint32_t rate);

/// Builds one packet of `subType` holding the record, measured first and written at its exact size.
ZEVO_RESULT createPacket(const SystemMonitoringData& record, int subType, ProfilePacketHeader** out);
ZEVO_RESULT createPacket(const EventMonitoringData& record, int subType, ProfilePacketHeader** out);
ZEVO_RESULT createPacket(const MixerMonitoringData& record, int subType, ProfilePacketHeader** out);
/// Reads the record in a packet's payload.
ZEVO_RESULT readPacketData(const ProfilePacketHeader* packet, SystemMonitoringData* record);
ZEVO_RESULT readPacketData(const ProfilePacketHeader* packet, EventMonitoringData* record);
ZEVO_RESULT readPacketData(const ProfilePacketHeader* packet, MixerMonitoringData* record);

class Module : public ProfileModule
{
public:
    /// (packet, produced by this runtime, user data); the packet stays the module's.
    typedef ZEVO_RESULT (*DataCallback)(const void* packet, bool local, void* userData);

    Module() = default;
    ~Module() override;

    /// Creates the lock and, with a profiler connection, registers with it.
    using ProfileModule::init;
    ZEVO_RESULT init(Profile* profile);
    ZEVO_RESULT shutdown();
    /// Takes a packet from the memory pool and always consumes it.
    ZEVO_RESULT addData(void* packet);
    /// The host's own choice of subtype 1 to 6; announced to connected peers.
    ZEVO_RESULT setDataSubTypeEnabled(int subType, bool enabled);
    ZEVO_RESULT setDataCallback(DataCallback callback, void* userData);
    /// Whether the host enabled `subType` or a peer asked for it.
    bool isRequested(int subType) const;
    bool isLocallyEnabled(int subType) const;
    bool isPeerRequested(int subType) const;
    bool hasLocalDataCallback() const { return mDataCallback.load() != nullptr; }
    int queuedPacketCount();
    int32_t queuedBytes();
    int subscriberCount();

    // Profiler module operations.
    uint8_t getType() override { return PACKET_TYPE; }
    /// The owner frees the module; the profiler connection's shutdown only unlinks it.
    ZEVO_RESULT release() override { return ZEVO_OK; }
    ZEVO_RESULT getNextPacket(uint8_t* type, uint8_t* subtype) override;
    ZEVO_RESULT sendPacket(ProfilePacketContext* context) override;
    ZEVO_RESULT onPacket(const ProfilePacketHeader* packet, ProfileClient* client) override;
    ZEVO_RESULT onClientConnected(ProfileClient* client) override;
    ZEVO_RESULT onClientDisconnected(ProfileClient* client) override;

private:
    ZEVO_RESULT queueMessage(int subType, bool enabled);
    ZEVO_RESULT discardQueue();

    ZEVO_OS_CRITICALSECTION* mMutex = nullptr;
    DynamicArray<ProfilePacketHeader*> mQueue;
    int32_t mQueuedBytes = 0;
    std::atomic<DataCallback> mDataCallback{nullptr};
    void* mDataUserData = nullptr;
    int32_t mSubscriberCount = 0;
    std::atomic<bool> mLocalEnabled[SUB_TYPE_LIMIT] = {};
    std::atomic<bool> mPeerRequested[SUB_TYPE_LIMIT] = {};
};

} // namespace Monitoring

} // namespace Zevo
