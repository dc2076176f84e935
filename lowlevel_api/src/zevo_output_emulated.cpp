// The emulated output: owner of the pool of emulated channels, on which voices keep time while they are virtual.
#include "zevo_channel_emulated.h"
#include "zevo_channelpool.h"
#include "zevo_debug.h"
#include "zevo_memory.h"
#include "zevo_output.h"

#include <new>

namespace Zevo {

OutputEmulated::OutputEmulated() : mChannels(nullptr), mNumVoices(0)
{
    // No callbacks and no type: the emulated output is never selected, started or mixed.
}

OutputEmulated::~OutputEmulated() = default;

ZEVO_RESULT OutputEmulated::create(SystemI* system, OutputEmulated** output)
{
    if (!output)
        return ZEVO_ERR_INVALID_PARAM;
    *output = nullptr;
    void* memory = ZEVO_Memory_Calloc(sizeof(OutputEmulated));
    if (!memory)
        return ZEVO_ERR_MEMORY;
    OutputEmulated* made = new (memory) OutputEmulated();
    made->mRawMemory = memory;
    made->mSystem = system;
    *output = made;
    return ZEVO_OK;
}

ZEVO_RESULT OutputEmulated::init(int maxChannels)
{
    if (!mSystem) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputEmulated::init",
                 "This command failed because System::init or System::setDriver was not called.\n");
        return ZEVO_ERR_NOT_STARTED;
    }
    if (maxChannels < 0)
        return ZEVO_ERR_INVALID_PARAM;
    if (maxChannels == 0)
        return ZEVO_OK;
    if (mChannelPool || mChannels)
        return ZEVO_ERR_INTERNAL; // made once per engine instance

    void* poolMemory = ZEVO_Memory_Calloc(sizeof(ChannelPool));
    if (!poolMemory)
        return ZEVO_ERR_MEMORY;
    mChannelPool = new (poolMemory) ChannelPool();
    ZEVO_CHECK_RESULT(mChannelPool->init(mSystem, this, maxChannels));

    mChannels = (ChannelEmulated*)ZEVO_Memory_Calloc(sizeof(ChannelEmulated) * (size_t)maxChannels);
    if (!mChannels)
        return ZEVO_ERR_MEMORY;
    mNumVoices = maxChannels;
    for (int i = 0; i < maxChannels; i++) {
        // Constructed and stored one at a time, so that release ends exactly the channels that exist.
        ChannelEmulated* channel = new (&mChannels[i]) ChannelEmulated();
        ZEVO_CHECK_RESULT(mChannelPool->setChannel(i, channel));
    }
    return ZEVO_OK;
}

ZEVO_RESULT OutputEmulated::update()
{
    return ZEVO_OK;
}

ZEVO_RESULT OutputEmulated::getNumVoices(int* count)
{
    if (!count)
        return ZEVO_ERR_INVALID_PARAM;
    *count = mChannelPool ? mChannelPool->mChannelsUsed : 0;
    return ZEVO_OK;
}

void OutputEmulated::release()
{
    // The pool made by init is the one its channels point at, even when another was put in its place.
    ChannelPool* pool = mChannelPool;
    if (mChannels && mNumVoices > 0 && mChannels[0].mPool)
        pool = mChannels[0].mPool;
    if (pool)
        pool->release();
    if (pool == mChannelPool)
        mChannelPool = nullptr;
    if (mChannels) {
        ZEVO_Memory_Free(mChannels);
        mChannels = nullptr;
    }
    Output::release();
}

} // namespace Zevo
