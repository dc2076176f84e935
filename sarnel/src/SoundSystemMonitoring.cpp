// The sound system's intake of monitoring records: its own runtime's and, while linked, a game's.
// Each record goes to the consumers that know its kind.
#include "SoundSystem.h"

#include "SoundSystemInstrumentation.h"
#include "SoundSystemMetering.h"
#include "SoundSystemProfiler.h"
#include "ZevoErrors.h"

#include "zevo_monitoring_module.h"
#include "zevo_monitoring_records.h"
#include "zevo_profile.h"

#include <QByteArray>
#include <QThread>

#include <cstring>

namespace {

// The first 32-bit word of a packet's payload; 0 when there is none.
uint32_t firstWord(const Zevo::ProfilePacketHeader* packet)
{
    uint32_t word = 0;
    if (packet->size >= sizeof(Zevo::ProfilePacketHeader) + sizeof(word))
        std::memcpy(&word, reinterpret_cast<const uint8_t*>(packet) + sizeof(Zevo::ProfilePacketHeader), sizeof(word));
    return word;
}

template <typename Record> bool parse(const Zevo::ProfilePacketHeader* packet, Record* record)
{
    return LOG_ZEVO_ERROR(Zevo::Monitoring::readPacketData(packet, record)) == ZEVO_OK;
}

// A raw packet for the profiler alone (captured output or API commands). The session's data and its captures
// belong to the sound system's thread, where the views and saves read them; the capture unit hands its packets
// over on the mixer thread, so those are copied and recorded on the sound system's thread.
void processProfilerPacket(SoundSystem* sound, SoundSystemProfiler* profiler, const Zevo::ProfilePacketHeader* packet,
                           bool local)
{
    if (QThread::currentThread() == sound->thread()) {
        LOG_ZEVO_ERROR(profiler->processPacket(packet->subtype, packet, local));
        return;
    }
    const int subType = packet->subtype;
    const QByteArray copy(reinterpret_cast<const char*>(packet), int(packet->size));
    // Dropped with the profiler if it goes first.
    QMetaObject::invokeMethod(
        profiler,
        [profiler, subType, copy, local] { LOG_ZEVO_ERROR(profiler->processPacket(subType, copy.constData(), local)); },
        Qt::QueuedConnection);
}

} // namespace

ZEVO_RESULT SoundSystem::monitoringCallback(const void* data, bool local, void* userData)
{
    auto* sound = static_cast<SoundSystem*>(userData);
    const auto* packet = static_cast<const Zevo::ProfilePacketHeader*>(data);
    if (!sound || !packet)
        return ZEVO_OK;
    SoundSystemProfiler* profiler = sound->mProfiler && sound->mProfiler->isAvailable() ? sound->mProfiler : nullptr;
    switch (packet->subtype) {
    case Zevo::Monitoring::SystemStatistics: {
        Zevo::SystemMonitoringData record;
        if (profiler && parse(packet, &record))
            LOG_ZEVO_ERROR(profiler->processPacket(packet->subtype, &record, local));
        break;
    }
    case Zevo::Monitoring::EventInstances: {
        Zevo::EventMonitoringData record;
        if (!parse(packet, &record))
            break;
        if (sound->mInstrumentation)
            LOG_ZEVO_ERROR(sound->mInstrumentation->processEventData(record));
        if (profiler)
            LOG_ZEVO_ERROR(profiler->processPacket(packet->subtype, &record, local));
        break;
    }
    case Zevo::Monitoring::OutputCapture:
        if (profiler && (firstWord(packet) == 1 || firstWord(packet) == 2))
            processProfilerPacket(sound, profiler, packet, local);
        break;
    case Zevo::Monitoring::CommandCapture:
        if (profiler && firstWord(packet) == 1)
            processProfilerPacket(sound, profiler, packet, local);
        break;
    case Zevo::Monitoring::Buses: {
        Zevo::MixerMonitoringData record;
        if (!parse(packet, &record))
            break;
        if (sound->mMetering)
            LOG_ZEVO_ERROR(sound->mMetering->processMetering(record, local));
        if (profiler)
            LOG_ZEVO_ERROR(profiler->processPacket(packet->subtype, &record, local));
        break;
    }
    default:
        break;
    }
    return ZEVO_OK;
}
