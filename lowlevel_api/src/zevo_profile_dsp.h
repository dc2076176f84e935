// Profiler data source of the DSP graph: a snapshot of the units reachable from the master group's head with
// their levels, CPU time and connection kinds, sent to subscribed tools; tools may switch units active or
// bypassed, but only units of the snapshot they were last sent.
#pragma once

#include "zevo_profile.h"

namespace Zevo {

class DSPI;
class DSPConnectionI;

#pragma pack(push, 1)
/// One unit of the DSP network packet.
struct ProfileDspRawNode
{
    static const int MAX_CHANNELS = 32;
    uint64_t handle;
    uint64_t owner;
    uint64_t sendReturn;
    uint16_t numInputs;
    uint16_t cpu;
    uint8_t flags;
    uint8_t numChannels;
    int8_t peakDb[MAX_CHANNELS];
    char label[32];
};

/// Header of the DSP network packet; the nodes follow it.
struct ProfilePacketDspNetwork
{
    ProfilePacketHeader header;
    uint32_t sampleRate;
    uint32_t blockLength;
};
#pragma pack(pop)

static_assert(sizeof(ProfileDspRawNode) == 94, "node is 94 bytes");
static_assert(sizeof(ProfilePacketDspNetwork) == 20, "network header is 20 bytes");

enum
{
    PROFILE_DSP_NODE_ACTIVE = 0x1,
    PROFILE_DSP_NODE_BYPASS = 0x2,
    PROFILE_DSP_NODE_SEND = 0x4,
    PROFILE_DSP_NODE_SIDECHAIN = 0x8
};

enum
{
    PROFILE_DSP_SUBTYPE_NETWORK = 0,
    PROFILE_DSP_SUBTYPE_LABELS = 1,
    PROFILE_DSP_SUBTYPE_ACTIVE = 2,
    PROFILE_DSP_SUBTYPE_BYPASS = 3
};

/// A level in whole decibels as the packet carries it: -80 for silence and below, at most 10.
int8_t profilePeakDb(float peak);

class ProfileDsp : public ProfileModule
{
public:
    static ZEVO_RESULT create(Profile* profile, SystemI* system, ProfileDsp** out);

    uint8_t getType() override { return PROFILE_PACKET_TYPE_DSP; }
    ZEVO_RESULT release() override;
    ZEVO_RESULT getNextPacket(uint8_t* type, uint8_t* subtype) override;
    ZEVO_RESULT sendPacket(ProfilePacketContext* context) override;
    ZEVO_RESULT onPacket(const ProfilePacketHeader* packet, ProfileClient* client) override;
    ZEVO_RESULT init() override;

    /// Builds a snapshot unless one still waits to be sent.
    ZEVO_RESULT capture();
    /// The snapshot waiting to be sent, or null.
    const ProfilePacketDspNetwork* pending() const { return __atomic_load_n(&mPending, __ATOMIC_ACQUIRE); }
    /// Whether the last snapshot sent held this unit handle.
    bool wasSent(uint64_t handle) const;

    explicit ProfileDsp(SystemI* system) : ProfileModule(system) { }

private:
    ZEVO_RESULT grow(void** memory, int* capacity, size_t itemSize, int needed);
    ZEVO_RESULT addNode(DSPI* unit, DSPConnectionI* connection, bool* seenBefore);

    struct StackEntry
    {
        DSPI* unit;
        DSPConnectionI* connection;
    };
    ProfilePacketDspNetwork* mBuffer = nullptr;
    int mNodeCount = 0;
    int mNodeCapacity = 0;
    StackEntry* mStack = nullptr;
    int mStackCapacity = 0;
    int mLabelMode = 0;
    ProfilePacketDspNetwork* mPending = nullptr;
    /// Handles of the snapshot last sent: the only units requests may name.
    uint64_t* mSent = nullptr;
    int mSentCount = 0;
    int mSentCapacity = 0;
};

} // namespace Zevo
