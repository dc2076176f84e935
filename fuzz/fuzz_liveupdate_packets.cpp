// A stream of profiler packets from one peer into a game's live-update connection (type 6) and monitoring
// outlet (type 8), framed as the profiler transport frames them: each packet's size field says how long it
// is, and a size the transport would refuse ends the stream. Init, command and message packets must be read
// or refused without harm; an error ends the stream as the transport would drop the peer.
#include "zevo_liveupdate.h"
#include "zevo_manager_models.h"
#include "zevo_monitoring_module.h"
#include "zevo_monitoring_records.h"
#include "zevo_playbacksystem.h"

#include <stdlib.h>
#include <string.h>
#include <vector>

namespace {

/// Reads every record the tool reads from a peer's monitoring data.
ZEVO_RESULT readRecords(const void* data, bool, void*)
{
    const Zevo::ProfilePacketHeader* packet = (const Zevo::ProfilePacketHeader*)data;
    if (packet->subtype == Zevo::Monitoring::SystemStatistics) {
        Zevo::SystemMonitoringData record;
        Zevo::Monitoring::readPacketData(packet, &record);
    } else if (packet->subtype == Zevo::Monitoring::EventInstances) {
        Zevo::EventMonitoringData record;
        Zevo::Monitoring::readPacketData(packet, &record);
    } else if (packet->subtype == Zevo::Monitoring::Buses) {
        Zevo::MixerMonitoringData record;
        Zevo::Monitoring::readPacketData(packet, &record);
    }
    return ZEVO_OK;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Zevo;
    static PlaybackSystem playback;
    static Profile* profile = nullptr;
    if (!profile && Profile::create(&profile, false, 1) != ZEVO_OK)
        abort();
    ManagerModels* models = new ManagerModels();
    if (models->init(nullptr, &playback) != ZEVO_OK)
        abort();
    LiveUpdateObserverSet gen;
    LiveUpdate* link = new LiveUpdate();
    Monitoring::Module* monitoring = new Monitoring::Module();
    if (link->init(&gen, profile, models->lookup(), 3, false, nullptr, nullptr) != ZEVO_OK ||
        monitoring->init(nullptr) != ZEVO_OK || monitoring->setDataCallback(&readRecords, nullptr) != ZEVO_OK)
        abort();
    // The peer as the connection sees it: only its flags are ever written.
    alignas(16) static uint8_t peerMemory[sizeof(ProfileClient)];
    memset(peerMemory, 0, sizeof(peerMemory));
    ProfileClient* peer = (ProfileClient*)peerMemory;

    std::vector<uint8_t> packet;
    size_t offset = 0;
    while (size - offset >= sizeof(ProfilePacketHeader)) {
        uint32_t length = 0;
        memcpy(&length, data + offset, sizeof(length));
        if (length < sizeof(ProfilePacketHeader) || length > size - offset || length > ZEVO_PROFILE_MAX_PACKET_SIZE)
            break;
        packet.assign(data + offset, data + offset + length);
        offset += length;
        const ProfilePacketHeader* header = (const ProfilePacketHeader*)packet.data();
        ZEVO_RESULT result = ZEVO_OK;
        if (header->type == LiveUpdate::PACKET_TYPE)
            result = link->onPacket(header, peer);
        else if (header->type == Monitoring::PACKET_TYPE)
            result = monitoring->onPacket(header, peer);
        if (result != ZEVO_OK)
            break;
        if (link->update() != ZEVO_OK)
            abort();
    }
    link->release();
    delete link;
    delete monitoring;
    delete models;
    return 0;
}
