// Profiler data source of engine statistics: CPU use, voices, channels, DSP codec pools and memory.
#pragma once

#include "zevo_profile.h"

namespace Zevo {

#pragma pack(push, 1)
struct ProfilePacketStats
{
    ProfilePacketHeader header;
    float cpuDsp;
    float cpuStream;
    float cpuUpdate;
    float cpuGeometry;
    uint16_t softwareVoices;
    uint16_t softwareFirstCount;
    uint16_t emulatedVoices;
    uint16_t channels;
    /// Unit count and units in use of the DSP codec pools of decoder kinds 2, 7, 3, 5, 4, 6 and 0.
    uint16_t pools[7][2];
    uint32_t memoryCurrent;
    uint32_t memoryPeak;
};
#pragma pack(pop)

static_assert(sizeof(ProfilePacketStats) == 72, "statistics packet is 72 bytes");

class ProfileStats : public ProfileModule
{
public:
    static ZEVO_RESULT create(Profile* profile, SystemI* system, ProfileStats** out);

    uint8_t getType() override { return PROFILE_PACKET_TYPE_STATS; }
    ZEVO_RESULT sendPacket(ProfilePacketContext* context) override;
    /// Fills a packet with the engine's figures now.
    ZEVO_RESULT fill(ProfilePacketStats* packet);

    explicit ProfileStats(SystemI* system) : ProfileModule(system) { }
};

} // namespace Zevo
