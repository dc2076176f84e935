// Sound groups: creation, membership of sounds, the channels counted in a group, release, and the update's
// fading of channels that a muting group silences or lets play again.
#include "zevo_soundgroupi.h"

#include "zevo_channel_real.h"
#include "zevo_debug.h"
#include "zevo_globals.h"
#include "zevo_memory.h"
#include "zevo_os_misc.h"
#include "zevo_sound.h"
#include "zevo_systemi.h"

#include <initializer_list>
#include <new>
#include <string.h>

namespace Zevo {

namespace {

/// The global sound lock, which guards the sound-group lists and their membership.
class SoundListLock
{
public:
    // Before the globals exist there is no lock to take, and both constructor and destructor do
    // nothing. The pointer is kept so that the destructor leaves the same section that was
    // entered.
    SoundListLock() : mCrit(gGlobals ? gGlobals->mSoundCrit : nullptr)
    {
        if (mCrit)
            ZEVO_OS_CriticalSection_Enter(mCrit);
    }
    ~SoundListLock()
    {
        if (mCrit)
            ZEVO_OS_CriticalSection_Leave(mCrit);
    }
    // A copy would leave the critical section a second time.
    SoundListLock(const SoundListLock&) = delete;
    SoundListLock& operator=(const SoundListLock&) = delete;

private:
    ZEVO_OS_CRITICALSECTION* mCrit;
};

/// A sound's membership of a group other than the master group.
struct SoundGroupMember
{
    // Its data points back to this record, which is how a list walk gets from node to member.
    LinkedListNode mNode;
    SoundI* mSound;
};

SoundGroupMember* findMember(LinkedListNode* head, SoundI* sound)
{
    for (LinkedListNode* node = head->getNext(); node != head; node = node->getNext()) {
        SoundGroupMember* member = (SoundGroupMember*)node->getData();
        if (member->mSound == sound)
            return member;
    }
    return nullptr;
}

// The member record of `sound` in the group it was assigned to (none for the master group). The record and the
// sound's group pointer change together under the sound lock, so the pointer leads to the one list to search.
SoundGroupMember* membershipOf(SoundI* sound)
{
    SoundGroupI* group = __atomic_load_n(&sound->mSoundGroup, __ATOMIC_RELAXED);
    return group ? findMember(&group->mSoundHead, sound) : nullptr;
}

// Nodes of a group's channel list carry a ChannelI pointer, unlike those of mChannelUsedHead,
// which carry a ChannelControlI pointer and need a different cast.
ChannelI* groupChannel(LinkedListNode* node)
{
    return (ChannelI*)node->getData();
}

// Unlinks every channel counted in the group and gives it back its full level.
void resetChannels(SoundGroupI* group)
{
    LinkedListNode* head = &group->mChannelListHead.mNode;
    while (!head->isEmpty()) {
        ChannelI* channel = groupChannel(head->getNext());
        channel->mSoundGroupNode.mNode.removeNode();
        channel->mSoundGroupNode.mKey = -1;
        channel->mSoundGroupListPosition = -1;
        // Fade and target end up equal, so no fade is left pending. Just the fields change here;
        // release() re-applies the volumes afterwards to make the level take effect.
        channel->mSoundGroupFade = 1.0f;
        channel->mSoundGroupFadeTarget = 1.0f;
    }
}

// Runs under the sound lock. Each sound's group pointer is cleared before its record is freed,
// after which groupOf() answers with the master group.
void freeMembers(SoundGroupI* group)
{
    while (!group->mSoundHead.isEmpty()) {
        SoundGroupMember* member = (SoundGroupMember*)group->mSoundHead.getNext()->getData();
        __atomic_store_n(&member->mSound->mSoundGroup, (SoundGroupI*)nullptr, __ATOMIC_RELEASE);
        member->mNode.removeNode();
        ZEVO_Memory_Free(member);
    }
}

} // namespace

// A new group has no limit: a negative mMaxAudible makes the update leave the fade targets alone.
// A mMuteFadeSpeed of 0 makes level changes immediate.
SoundGroupI::SoundGroupI()
    : mReserved(nullptr), mSystem(nullptr), mName(nullptr), mMaxAudible(-1), mMaxAudibleBehavior(0), mPlayCount(0),
      mReserved2(0), mVolume(1.0f), mMuteFadeSpeed(0.0f)
{
    mNode.setData(this);
    mChannelListHead.mKey = -1;
}

// The object is constructed in place in memory from the engine's allocator, so it must end through
// releaseInternal(), not delete. It belongs to no list until createSoundGroup links it.
SoundGroupI* SoundGroupI::create(SystemI* system)
{
    void* memory = ZEVO_Memory_Calloc(sizeof(SoundGroupI));
    if (!memory)
        return nullptr;
    SoundGroupI* group = new (memory) SoundGroupI();
    group->mSystem = system;
    return group;
}

// Counts the linked channels, including those the group has faded to silence, since muting does
// not unlink them.
ZEVO_RESULT SoundGroupI::getNumPlaying(int* count)
{
    if (!count)
        return ZEVO_ERR_INVALID_PARAM;
    *count = mChannelListHead.mNode.count();
    return ZEVO_OK;
}

ZEVO_RESULT SoundGroupI::release()
{
    // The master group is the fallback for sounds without a group, so it goes away through
    // releaseInternal() when the engine releases all groups.
    if (mSystem && this == mSystem->mMasterSoundGroup)
        return ZEVO_ERR_INVALID_HANDLE;
    SystemI* system = mSystem;
    {
        SoundListLock lock;
        resetChannels(this);
        // Its sounds fall back to the master group.
        freeMembers(this);
    }
    // Channels re-apply their volume so that no group level of this group stays in effect.
    if (system) {
        // The group's own channel list is already empty here, so the walk goes over all used
        // channels of the system. It must follow resetChannels, or the old fade would be applied
        // again.
        for (LinkedListNode* node = system->mChannelUsedHead.getNext(); node != &system->mChannelUsedHead;
             node = node->getNext()) {
            ChannelI* channel = static_cast<ChannelI*>((ChannelControlI*)node->getData());
            if (channel->getRealChannel())
                channel->setVolume(channel->mVolume, true);
        }
    }
    return releaseInternal();
}

// Destroys the object, so callers must not touch the group afterwards. Unlike release() it accepts
// the master group and does not re-apply channel volumes. After release() the two lists are
// already empty and clearing them again does nothing.
ZEVO_RESULT SoundGroupI::releaseInternal()
{
    {
        SoundListLock lock;
        resetChannels(this);
        freeMembers(this);
        // Takes the group out of whichever system list holds it, the used or the idle one.
        mNode.removeNode();
    }
    if (mName)
        ZEVO_Memory_Free(mName);
    mName = nullptr;
    // Otherwise groupOf() would go on handing out the freed group.
    if (mSystem && mSystem->mMasterSoundGroup == this)
        mSystem->mMasterSoundGroup = nullptr;
    this->~SoundGroupI();
    ZEVO_Memory_Free(this);
    return ZEVO_OK;
}

// Takes no lock: the acquire load pairs with the release stores made when membership changes. A
// null sound, or one without a group, gives the master group, which may itself be null.
SoundGroupI* SoundGroupI::groupOf(SystemI* system, SoundI* sound)
{
    if (!system)
        return nullptr;
    SoundGroupI* group = sound ? __atomic_load_n(&sound->mSoundGroup, __ATOMIC_ACQUIRE) : nullptr;
    return group ? group : system->mMasterSoundGroup;
}

// Passing null means the master group. If memory for a new record runs out, the sound keeps the
// membership it had.
ZEVO_RESULT SoundGroupI::assignGroup(SystemI* system, SoundI* sound, SoundGroupI* group)
{
    if (!system || !sound)
        return ZEVO_ERR_INVALID_PARAM;
    if (!group)
        group = system->mMasterSoundGroup;
    SoundListLock lock;
    SoundGroupMember* member = membershipOf(sound);
    // The second test covers a system that has no master group; the sound then simply ends up
    // without a record.
    if (group == system->mMasterSoundGroup || !group) {
        // Master membership is the absence of a record.
        if (member) {
            member->mNode.removeNode();
            ZEVO_Memory_Free(member);
        }
        __atomic_store_n(&sound->mSoundGroup, (SoundGroupI*)nullptr, __ATOMIC_RELEASE);
    } else {
        // A sound that already has a record takes it along to the new group, so changing groups
        // needs no allocation.
        if (!member) {
            member = (SoundGroupMember*)ZEVO_Memory_Calloc(sizeof(SoundGroupMember));
            if (!member)
                return ZEVO_ERR_MEMORY;
            // The record is raw zeroed memory, so the node's constructor has to run before the
            // node is linked.
            new (&member->mNode) LinkedListNode();
            member->mNode.setData(member);
            member->mSound = sound;
        }
        group->mSoundHead.addTail(&member->mNode);
        __atomic_store_n(&sound->mSoundGroup, group, __ATOMIC_RELEASE);
    }
    // Puts the group, master included, on the list that updateSoundGroups walks.
    if (group)
        system->mSoundGroupUsedHead.addHead(&group->mNode);
    return ZEVO_OK;
}

// Must run before the sound's memory goes: a member record left behind would make freeMembers
// write through a dead sound pointer.
void SoundGroupI::forgetSound(SoundI* sound)
{
    if (!sound)
        return;
    SoundListLock lock;
    SoundGroupMember* member = membershipOf(sound);
    if (member) {
        member->mNode.removeNode();
        ZEVO_Memory_Free(member);
    }
    __atomic_store_n(&sound->mSoundGroup, (SoundGroupI*)nullptr, __ATOMIC_RELEASE);
}

// Lower keys sort to the front of the list, and the update keeps the front channels audible. If
// the audibility can't be had, it counts as 0.
int SoundGroupI::channelKey(ChannelI* channel)
{
    // The channel's audibility without this group's own fade, so that a muted channel can win its place back.
    float audibility = 0.0f;
    if (channel->getAudibilityInternal(&audibility, false) != ZEVO_OK)
        audibility = 0.0f;
    return channel->soundGroupKey(audibility);
}

void SoundGroupI::addChannel(ChannelI* channel)
{
    SortedLinkedListNode& node = channel->mSoundGroupNode;
    // A channel has one group node, so it leaves its former group before its key changes.
    node.mNode.removeNode();
    node.mKey = channelKey(channel);
    LinkedListNode* head = &mChannelListHead.mNode;
    LinkedListNode* before = head;
    for (LinkedListNode* n = head->getNext(); n != head; n = n->getNext()) {
        if (groupChannel(n)->mSoundGroupNode.mKey > node.mKey) {
            before = n;
            break;
        }
    }
    // Keys 2, 5, 9 and a new 5 give 2, 5, new 5, 9. If no key is larger, `before` is still the
    // head, and inserting before the head of the ring appends at the end.
    before->addBefore(&node.mNode);
}

void SoundGroupI::sortChannels()
{
    LinkedListNode* head = &mChannelListHead.mNode;
    // Insertion sort that keeps the order of equal keys; lists are short (the channels of one group).
    LinkedListNode* node = head->getNext();
    while (node != head) {
        // Saved first, because moving the node changes its neighbours.
        LinkedListNode* next = node->getNext();
        ChannelI* channel = groupChannel(node);
        channel->mSoundGroupNode.mKey = channelKey(channel);
        LinkedListNode* before = node;
        // Everything before this node already has a fresh key and is in order. For keys 1, 4, 3
        // the walk passes 4, stops at 1, and puts 3 before 4.
        for (LinkedListNode* p = node->getPrev(); p != head; p = p->getPrev()) {
            if (groupChannel(p)->mSoundGroupNode.mKey <= channel->mSoundGroupNode.mKey)
                break;
            before = p;
        }
        if (before != node)
            before->addBefore(node);
        node = next;
    }
}

// ---- Engine side ----

ZEVO_RESULT SystemI::createSoundGroup(const char* name, SoundGroupI** group)
{
    if (!group)
        return ZEVO_ERR_INVALID_PARAM;
    *group = nullptr;
    SoundGroupI* made = SoundGroupI::create(this);
    if (!made)
        return ZEVO_ERR_MEMORY;
    {
        SoundListLock lock;
        mSoundGroupHead.addHead(&made->mNode);
    }
    if (name) {
        const size_t length = strlen(name);
        made->mName = (char*)ZEVO_Memory_Alloc(length + 1);
        if (!made->mName) {
            // The group is already linked at this point, so it has to be unlinked as well as
            // freed.
            made->releaseInternal();
            return ZEVO_ERR_MEMORY;
        }
        memcpy(made->mName, name, length + 1);
    }
    *group = made;
    return ZEVO_OK;
}

// Ranks the channels of each muting group, sets who may be heard, and moves each fade towards its
// target by the elapsed time. The sound lock is held throughout, so membership can't change during
// the walk.
ZEVO_RESULT SystemI::updateSoundGroups(unsigned int deltaMs)
{
    SoundListLock lock;
    for (LinkedListNode* node = mSoundGroupUsedHead.getNext(); node != &mSoundGroupUsedHead;) {
        LinkedListNode* next = node->getNext();
        SoundGroupI* group = (SoundGroupI*)node->getData();
        group->mPlayCount = 0;
        int playing = 0;
        if (group->mMaxAudibleBehavior == SOUNDGROUP_BEHAVIOR_MUTE)
            ZEVO_CHECK_RESULT(group->getNumPlaying(&playing));
        // `playing` also stays 0 for groups that do not mute. Such groups move to the idle list,
        // which this update does not walk, until they are linked into the used list again, as
        // assignGroup does.
        if (playing == 0) {
            mSoundGroupHead.addHead(&group->mNode);
            node = next;
            continue;
        }
        group->sortChannels();
        int count = 0;
        LinkedListNode* head = &group->mChannelListHead.mNode;
        for (LinkedListNode* c = head->getNext(); c != head; c = c->getNext()) {
            ChannelI* channel = (ChannelI*)c->getData();
            // With a limit of 2 and three channels the targets become 1, 1, 0; a limit of 0 mutes
            // them all. A negative limit leaves targets and count unchanged.
            if (group->mMaxAudible >= 0) {
                count++;
                channel->mSoundGroupFadeTarget = count <= group->mMaxAudible ? 1.0f : 0.0f;
            }
            // Exact comparison works because the steps below are clamped to the target itself.
            if (channel->mSoundGroupFade == channel->mSoundGroupFadeTarget)
                continue;
            const float time = group->mMuteFadeSpeed;
            float fade = channel->mSoundGroupFadeTarget;
            // mMuteFadeSpeed is the time in seconds for a full fade. At 0.5 and a 20 ms update the
            // step is 20 / 500 = 0.04, so going from 1 to 0 takes about 25 updates. Below a
            // millisecond the fade jumps straight to its target, which also avoids dividing by
            // zero.
            if (time >= 0.001f) {
                const float step = (float)deltaMs / (time * 1000.0f);
                if (channel->mSoundGroupFade < fade) {
                    fade = channel->mSoundGroupFade + step;
                    if (fade > channel->mSoundGroupFadeTarget)
                        fade = channel->mSoundGroupFadeTarget;
                } else {
                    fade = channel->mSoundGroupFade - step;
                    if (fade < channel->mSoundGroupFadeTarget)
                        fade = channel->mSoundGroupFadeTarget;
                }
            }
            if (fade == channel->mSoundGroupFade)
                continue; // no time has passed
            channel->mSoundGroupFade = fade;
            // The volume value is unchanged; setting it again brings in the new fade. Without a
            // real channel just the stored fade advances.
            if (channel->getRealChannel())
                ZEVO_CHECK_RESULT(channel->setVolume(channel->mVolume, true));
        }
        group->mPlayCount = count;
        node = next;
    }
    return ZEVO_OK;
}

// Empties the used and the idle list. Each releaseInternal() unlinks its group, which is what
// moves the loop on, and it is called instead of release() because that refuses the master group.
ZEVO_RESULT SystemI::releaseSoundGroups()
{
    for (LinkedListNode* list : { &mSoundGroupUsedHead, &mSoundGroupHead }) {
        while (!list->isEmpty()) {
            SoundGroupI* group = (SoundGroupI*)list->getNext()->getData();
            if (group == mMasterSoundGroup)
                debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "SystemI::close", "Remove 'master' sound group.\n");
            ZEVO_CHECK_RESULT(group->releaseInternal());
        }
    }
    mMasterSoundGroup = nullptr;
    return ZEVO_OK;
}

} // namespace Zevo
