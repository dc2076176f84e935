// Channels for units played as voices (System::playDSP) and the stop of the channels that play a unit.
#include "zevo_channel_real.h"
#include "zevo_channeli.h"
#include "zevo_debug.h"
#include "zevo_dspi.h"
#include "zevo_systemi.h"

namespace Zevo {

ZEVO_RESULT SystemI::allocateDSPChannel(int index, DSPI* unit, ChannelI** channel)
{
    if (!channel)
        return ZEVO_ERR_INVALID_PARAM;
    *channel = nullptr;
    if (!unit)
        return ZEVO_ERR_INVALID_PARAM;
    ZEVO_CHECK_RESULT(takeChannel(index, nullptr, channel));
    return ZEVO_OK;
}

ZEVO_RESULT SystemI::stopDSPChannels(DSPI* unit)
{
    if (!unit)
        return ZEVO_ERR_INVALID_PARAM;
    LinkedListNode* node = mChannelUsedHead.getNext();
    while (node != &mChannelUsedHead) {
        LinkedListNode* next = node->getNext();
        ChannelI* channel = static_cast<ChannelI*>((ChannelControlI*)node->getData());
        if (channel->mRealChannel && channel->mRealChannel->mDSP == unit)
            ZEVO_CHECK_RESULT(channel->stop());
        node = next;
    }
    return ZEVO_OK;
}

ZEVO_RESULT SystemI::playDSP(DSPI* unit, ChannelGroupI* group, bool paused, ChannelI** channelOut)
{
    if (!unit)
        return ZEVO_ERR_INVALID_PARAM;
    if (channelOut)
        *channelOut = nullptr;
    if (!mInitialized)
        return ZEVO_ERR_NOT_STARTED;

    ChannelI* channel = nullptr;
    ZEVO_CHECK_RESULT(allocateDSPChannel(-1, unit, &channel));
    // A unit feeds one voice at a time: the channel that played it before stops before the new one starts.
    ZEVO_RESULT result = stopDSPChannels(unit);
    if (result == ZEVO_OK)
        result = channel->startDSP(unit, group, paused, true, false);
    if (result != ZEVO_OK) {
        channel->stopEx(0x52);
        return ZEVO_TRACE(result);
    }
    channel->setPriority(channel->mPriority);
    channel->updateHandle(true);
    if (channelOut)
        *channelOut = channel;
    return ZEVO_OK;
}

} // namespace Zevo
