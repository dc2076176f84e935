/*
 * Hands out real channels from a fixed array of slots. init sizes the array, setChannel then fills
 * the slots, and allocateChannel claims one by setting its allocated and in-use flags. A claim
 * ends when its holder clears those flags, as ChannelI::moveToEmulated does, and the slot can be
 * found again once the channel has also stopped playing.
 */
#include "zevo_channelpool.h"

#include "zevo_channel_real.h"
#include "zevo_debug.h"
#include "zevo_memory.h"

namespace Zevo {

ChannelPool::ChannelPool() : mNumChannels(0), mChannelsUsed(0), mSystem(nullptr), mOutput(nullptr), mChannel(nullptr)
{
}

ZEVO_RESULT ChannelPool::init(SystemI* system, Output* output, int count)
{
    if (count < 0)
        return ZEVO_ERR_INVALID_PARAM;
    if (count > 0) {
        // The array starts zeroed, so a slot that setChannel has not filled reads as null, which
        // the loops below test for. A count of 0 allocates nothing and leaves mChannel null.
        mChannel = (ChannelReal**)ZEVO_Memory_Calloc(sizeof(ChannelReal*) * (size_t)count);
        if (!mChannel)
            return ZEVO_ERR_MEMORY;
    }
    mNumChannels = count;
    mSystem = system;
    mOutput = output;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelPool::setChannel(int index, ChannelReal* channel)
{
    if (!channel || index < 0 || index >= mNumChannels)
        return ZEVO_ERR_INVALID_PARAM;
    mChannel[index] = channel;
    channel->mPool = this;
    return channel->init(index, mSystem, mOutput);
}

// On failure `*channel` is read as well as written, so on entry it must hold null or a valid real
// channel. It is replaced only on success.
ZEVO_RESULT ChannelPool::allocateChannel(ChannelReal** channel, int index, bool allowReserved)
{
    if (!channel)
        return ZEVO_ERR_INVALID_PARAM;
    ChannelReal* found = nullptr;
    if (index == -1) {
        const unsigned int busy = CHANNELREAL_FLAG_ALLOCATED | CHANNELREAL_FLAG_IN_USE | CHANNELREAL_FLAG_SAVED_STATE;
        for (int i = 0; i < mNumChannels && !found; i++) {
            ChannelReal* candidate = mChannel[i];
            if (!candidate || (candidate->loadFlags() & busy))
                continue;
            if ((candidate->loadFlags() & CHANNELREAL_FLAG_RESERVED) && !allowReserved)
                continue;
            // Clear flags are not enough: a channel whose holder has let go may still be playing,
            // and taking it now would cut into that sound.
            bool playing = false;
            ZEVO_CHECK_RESULT(candidate->isPlaying(&playing));
            if (!playing)
                found = candidate;
        }
        if (found)
            found->clearFlagBits(CHANNELREAL_FLAG_STOPPED | CHANNELREAL_FLAG_RESERVED);
    } else if (index >= 0 && index < mNumChannels && mChannel[index]) {
        // The caller chose this slot, so neither its busy flags nor isPlaying is consulted.
        found = mChannel[index];
        found->clearFlagBits(CHANNELREAL_FLAG_STOPPED);
    }

    if (!found) {
        if (*channel) {
            (*channel)->changeFlagBits(
                CHANNELREAL_FLAG_ALLOCATED | CHANNELREAL_FLAG_IN_USE, CHANNELREAL_FLAG_STOPPED);
        }
        return ZEVO_ERR_CHANNEL_ALLOC;
    }
    found->setFlagBits(CHANNELREAL_FLAG_ALLOCATED | CHANNELREAL_FLAG_IN_USE);
    *channel = found;
    return ZEVO_OK;
}

int ChannelPool::countStopping()
{
    const unsigned int busy = CHANNELREAL_FLAG_ALLOCATED | CHANNELREAL_FLAG_IN_USE | CHANNELREAL_FLAG_SAVED_STATE;
    int stopping = 0;
    for (int i = 0; i < mNumChannels; i++) {
        ChannelReal* channel = mChannel[i];
        bool playing = false;
        // The same test as in allocateChannel, turned round: no busy flag, yet still playing.
        if (channel && !(channel->loadFlags() & busy) && channel->isPlaying(&playing) == ZEVO_OK && playing)
            stopping++;
    }
    return stopping;
}

ZEVO_RESULT ChannelPool::getNumChannels(int* count)
{
    if (!count)
        return ZEVO_ERR_INVALID_PARAM;
    *count = mNumChannels;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelPool::getNumUsed(int* used)
{
    if (!used)
        return ZEVO_ERR_INVALID_PARAM;
    *used = mChannelsUsed;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelPool::release()
{
    for (int i = 0; i < mNumChannels; i++) {
        if (mChannel && mChannel[i]) {
            // The output owns the storage of its channels; only their lifetime ends here.
            mChannel[i]->~ChannelReal();
            mChannel[i] = nullptr;
        }
    }
    if (mChannel)
        ZEVO_Memory_Free(mChannel);
    mChannel = nullptr;
    mNumChannels = 0;
    // The pool frees itself, so it must come from the ZEVO_Memory allocator, and no member may be
    // touched after this call.
    ZEVO_Memory_Free(this);
    return ZEVO_OK;
}

} // namespace Zevo
