/*
 * Builds and tears down the pool of software channels behind a software output, and passes sample
 * creation on to SampleSoftware. The channels are constructed in one contiguous block and handed
 * to the pool one by one, so the pool's array points into that block. Nothing records the block
 * separately: channel 0 sits at its start, and releaseSoftwareChannels recovers the address from
 * the pool's first entry.
 */
#include "zevo_output_software.h"

#include "zevo_channel_software.h"
#include "zevo_channelpool.h"
#include "zevo_debug.h"
#include "zevo_memory.h"
#include "zevo_sample_software.h"

#include <new>

namespace Zevo {

ZEVO_RESULT createSoftwareChannels(SystemI* system, Output* output, int count, ChannelPool** pool)
{
    // The result pointer is nulled before the other checks and set after the last channel
    // succeeds, so a failed call leaves null there.
    if (!pool)
        return ZEVO_ERR_INVALID_PARAM;
    *pool = nullptr;
    if (!system) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputSoftware::init",
                 "This command failed because System::init or System::setDriver was not called.\n");
        return ZEVO_ERR_NOT_STARTED;
    }
    if (count <= 0)
        return count < 0 ? ZEVO_ERR_INVALID_PARAM : ZEVO_OK;
    ChannelPool* made = (ChannelPool*)ZEVO_Memory_Calloc(sizeof(ChannelPool));
    if (!made)
        return ZEVO_ERR_MEMORY;
    new (made) ChannelPool();
    ZEVO_RESULT result = made->init(system, output, count);
    if (result != ZEVO_OK) {
        made->release();
        ZEVO_CHECK_RESULT(result);
    }
    ChannelSoftware* block = (ChannelSoftware*)ZEVO_Memory_Calloc(sizeof(ChannelSoftware) * (size_t)count);
    if (!block) {
        made->release();
        return ZEVO_ERR_MEMORY;
    }
    for (int i = 0; i < count; i++) {
        ChannelSoftware* channel = new (&block[i]) ChannelSoftware();
        result = made->setChannel(i, channel);
        if (result != ZEVO_OK) {
            // The channel was stored before its init failed; the pool's release ends every stored one.
            for (int k = i + 1; k < count; k++)
                made->mChannel[k] = nullptr;
            made->release();
            ZEVO_Memory_Free(block);
            ZEVO_CHECK_RESULT(result);
        }
    }
    *pool = made;
    return ZEVO_OK;
}

ZEVO_RESULT releaseSoftwareChannels(ChannelPool* pool)
{
    if (!pool)
        return ZEVO_OK;
    // The block's address has to be read before the pool is released, because it is taken from the
    // pool's own array.
    void* block = pool->mNumChannels > 0 && pool->mChannel ? (void*)pool->mChannel[0] : nullptr;
    for (int i = 0; i < pool->mNumChannels; i++) {
        ChannelSoftware* channel = pool->mChannel ? (ChannelSoftware*)pool->mChannel[i] : nullptr;
        if (channel)
            channel->close();
    }
    // The block outlives the pool's release, which still reaches the channels inside it.
    ZEVO_CHECK_RESULT(pool->release());
    if (block)
        ZEVO_Memory_Free(block);
    return ZEVO_OK;
}

ZEVO_RESULT createSoftwareSample(SystemI* system, unsigned int mode, const ZEVO_CODEC_WAVEFORMAT* format,
                                 SampleSoftware** sample, bool clearData)
{
    return SampleSoftware::create(system, mode, format, sample, clearData);
}

} // namespace Zevo
