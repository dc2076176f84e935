// Sound group: sounds that share a limit on how many of them play at once and a common volume.
#pragma once

#include "zevo_channeli.h"
#include "zevo_common.h"
#include "zevo_linkedlist.h"

namespace Zevo {

class SoundI;
class SystemI;

/// What a group does with a play beyond its maximum audible.
enum
{
    SOUNDGROUP_BEHAVIOR_FAIL = 0,
    SOUNDGROUP_BEHAVIOR_MUTE = 1,
    SOUNDGROUP_BEHAVIOR_STEALLOWEST = 2
};

class SoundGroupI
{
public:
    /// Allocates a group for `system` (not yet linked anywhere); null when memory runs out.
    static SoundGroupI* create(SystemI* system);

    /// Playing channels of the group's sounds.
    ZEVO_RESULT getNumPlaying(int* count);
    /// Gives the group's sounds back to the master group and frees the group; the master group refuses (30).
    ZEVO_RESULT release();
    /// Frees the group without the master check (close): its channels and sounds leave it first.
    ZEVO_RESULT releaseInternal();

    /// The group of `sound`: the one it was assigned to, else the engine's master group (may be null).
    static SoundGroupI* groupOf(SystemI* system, SoundI* sound);
    /// Moves `sound` into `group` (null: the master group); the group becomes one the update walks.
    static ZEVO_RESULT assignGroup(SystemI* system, SoundI* sound, SoundGroupI* group);
    /// Takes a sound that is going away out of its group (its member record is freed), before its memory goes.
    static void forgetSound(SoundI* sound);

    /// Links `channel` into the group's channel list in the order of the group key (ties after equal keys).
    void addChannel(ChannelI* channel);
    /// Re-sorts the channel list by the current group keys (the update does this before it counts).
    void sortChannels();
    /// Group order key of a channel: priority first, then the louder one (audibility without the group fade).
    static int channelKey(ChannelI* channel);

    LinkedListNode mNode;
    void* mReserved;
    SystemI* mSystem;
    /// Sounds assigned to this group (member records; the master group's sounds are all others).
    LinkedListNode mSoundHead;
    /// Channels counted in the group, in group-key order; linked through ChannelI::mSoundGroupNode.
    SortedLinkedListNode mChannelListHead;
    char* mName;
    int mMaxAudible;
    int mMaxAudibleBehavior;
    int mPlayCount;
    int mReserved2;
    float mVolume;
    /// Seconds a channel takes to fade to or from silence when the group mutes or unmutes it.
    float mMuteFadeSpeed;

private:
    SoundGroupI();
    ~SoundGroupI() = default;
    SoundGroupI(const SoundGroupI&) = delete;
    SoundGroupI& operator=(const SoundGroupI&) = delete;
};

} // namespace Zevo
