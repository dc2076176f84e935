// Channel (playing voice) as far as the engine core needs it: pool slot, instance and handle checks.
// Playback itself belongs to the channel layer.
#pragma once

#include "zevo_common.h"
#include "zevo_linkedlist.h"

namespace Zevo {

class AutoUpdateLock;
class ChannelGroupI;
class SoundI;
class SystemI;

/// Check word of channel groups.
#define ZEVO_CHANNELGROUP_CHECK 0xCA5CADE5u

/// Channel handle: bit 0 set; bits 1-16 generation; bits 17-28 pool index; bits 29-31 instance slot.
inline uint32_t makeChannelHandle(int slot, int index, uint32_t generation)
{
    return 1u | ((generation & 0xFFFFu) << 1) | (((uint32_t)index & 0xFFFu) << 17) | (((uint32_t)slot & 7u) << 29);
}

class ChannelI
{
public:
    ChannelI();

    /// Checks a 32-bit channel handle and finds its pool entry; with a holder also takes the API lock.
    static ZEVO_RESULT validate(uint32_t handle, ChannelI** channel, AutoUpdateLock* lock);

    ZEVO_RESULT init(int index, SystemI* system);
    ZEVO_RESULT getCurrentSound(SoundI** sound);
    /// Detaches the channel from its group.
    void setChannelGroupInternal(ChannelGroupI* group) { mChannelGroup = group; }

    SystemI* mSystem;
    int mIndex;
    /// Handle of the current playback; generation 0 means nothing was ever started on the channel.
    uint32_t mHandleCurrent;
    ChannelGroupI* mChannelGroup;
    SoundI* mSound;
    LinkedListNode mNode;
};

class ChannelGroupI
{
public:
    ChannelGroupI();

    /// Checks a channel-group handle: not null, 4-byte aligned, check word; with a holder takes the API lock.
    static ZEVO_RESULT validate(const void* handle, ChannelGroupI** group, AutoUpdateLock* lock);

    /// Creates a named group of `system` (engine-owned memory).
    static ZEVO_RESULT create(SystemI* system, const char* name, ChannelGroupI** group);
    /// The master group refuses (30); any other group is detached and freed.
    ZEVO_RESULT release();
    /// Frees the group also when it is the master group (instance close).
    ZEVO_RESULT releaseInternal();

    ZEVO_RESULT getNumGroups(int* count);
    ZEVO_RESULT getNumChannels(int* count);
    ZEVO_RESULT getParentGroup(ChannelGroupI** group);

    uint32_t mCheck;
    SystemI* mSystem;
    char* mName;
    ChannelGroupI* mParent;
    LinkedListNode mGroupHead;
    LinkedListNode mNode;
    LinkedListNode mSystemNode;
};

} // namespace Zevo
