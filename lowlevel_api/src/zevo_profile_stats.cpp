/*
 * Collects the engine's current figures into one fixed-size packet each time the transport asks
 * for it. sendPacket() builds the packet on its stack through fill(), so nothing is kept between
 * sends.
 */
#include "zevo_profile_stats.h"

#include "zevo.h"
#include "zevo_debug.h"
#include "zevo_dsp_codec.h"
#include "zevo_memory.h"
#include "zevo_output.h"
#include "zevo_systemi.h"

#include <new>
#include <string.h>

namespace Zevo {

namespace {

// Decoder kinds of the pools in the order the packet carries them.
const int kPoolOrder[7] = { 2, 7, 3, 5, 4, 6, 0 };

} // namespace

ZEVO_RESULT ProfileStats::create(Profile* profile, SystemI* system, ProfileStats** out)
{
    if (!profile)
        return ZEVO_ERR_INVALID_PARAM;
    void* memory = ZEVO_Memory_Calloc(sizeof(ProfileStats));
    if (!memory)
        return ZEVO_ERR_MEMORY;
    ProfileStats* module = new (memory) ProfileStats(system);
    ZEVO_RESULT result = profile->addModule(module);
    if (result != ZEVO_OK) {
        // The caller's pointer isn't written on this path.
        module->release();
        return ZEVO_TRACE(result);
    }
    // The caller may pass null if it doesn't need the pointer.
    if (out)
        *out = module;
    return ZEVO_OK;
}

ZEVO_RESULT ProfileStats::fill(ProfilePacketStats* packet)
{
    // Whatever is not filled in below therefore goes out as 0.
    memset(packet, 0, sizeof(*packet));
    packet->header.size = sizeof(ProfilePacketStats);
    packet->header.type = PROFILE_PACKET_TYPE_STATS;
    // Without a system the packet is still valid: a header with zero figures.
    if (!mSystem)
        return ZEVO_OK;
    float total = 0.0f;
    // The call returns geometry before update, while the packet stores update first, so the fields
    // must be matched by name. The total is not sent.
    ZEVO_CHECK_RESULT(mSystem->getCPUUsage(&packet->cpuDsp, &packet->cpuStream, &packet->cpuGeometry,
                                           &packet->cpuUpdate, &total));
    if (mSystem->mSoftwareOutput) {
        int voices = 0, first = 0;
        mSystem->mSoftwareOutput->getNumVoices(&voices);
        mSystem->mSoftwareOutput->getFirstCount(&first);
        packet->softwareVoices = (uint16_t)voices;
        packet->softwareFirstCount = (uint16_t)first;
    }
    // The emulated output keeps no voice pool in this engine: its count stays 0.
    packet->channels = (uint16_t)mSystem->mNumChannels;
    for (int i = 0; i < 7; i++) {
        DSPCodecPool* pool = nullptr;
        // Row i belongs to decoder kind kPoolOrder[i], so row 1 holds kind 7. The order is part of
        // the packet format.
        ZEVO_RESULT result = mSystem->getDSPCodecPool(kPoolOrder[i], &pool);
        if (result == ZEVO_OK && pool) {
            int count = 0, inUse = 0;
            result = pool->getInfo(&count, &inUse);
            if (result == ZEVO_OK) {
                packet->pools[i][0] = (uint16_t)count;
                packet->pools[i][1] = (uint16_t)inUse;
            }
        }
        // A pool that doesn't exist is normal and leaves its row at 0. Other errors are logged,
        // and the remaining pools are still read.
        if (result != ZEVO_OK && result != ZEVO_ERR_DSP_NOTFOUND)
            traceResult(result, ZEVO_SRC, __LINE__);
    }
    int current = 0, peak = 0;
    getMemoryStats(&current, &peak, false);
    packet->memoryCurrent = (uint32_t)current;
    packet->memoryPeak = (uint32_t)peak;
    return ZEVO_OK;
}

ZEVO_RESULT ProfileStats::sendPacket(ProfilePacketContext* context)
{
    if (!context)
        return ZEVO_ERR_INVALID_PARAM;
    ProfilePacketStats packet;
    ZEVO_CHECK_RESULT(fill(&packet));
    return context->writePacket(&packet.header);
}

} // namespace Zevo
