// The fixed array of real channels of one kind from which voices are allocated.
#pragma once

#include "zevo_common.h"

namespace Zevo {

class ChannelReal;
class Output;
class SystemI;

class ChannelPool
{
public:
    ChannelPool();

    ZEVO_RESULT init(SystemI* system, Output* output, int count);
    /// Stores `channel` at `index`, records the pool in it and runs its init.
    ZEVO_RESULT setChannel(int index, ChannelReal* channel);
    /// Index -1 takes the first free channel; an index in range takes that slot. On failure the channel
    /// passed in (if any) is marked stopped.
    ZEVO_RESULT allocateChannel(ChannelReal** channel, int index, bool allowReserved);
    ZEVO_RESULT getNumChannels(int* count);
    ZEVO_RESULT getNumUsed(int* used);
    /// Channels let go of but not yet idle (the mixer may still hold them): free a block or two later.
    int countStopping();
    /// Releases every channel object (not their storage, which the output owns), the array and the pool.
    ZEVO_RESULT release();

    int mNumChannels;
    int mChannelsUsed;
    SystemI* mSystem;
    Output* mOutput;
    ChannelReal** mChannel;
};

} // namespace Zevo
