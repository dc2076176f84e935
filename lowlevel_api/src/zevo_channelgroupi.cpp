/*
 * Builds the mixer's tree of channel groups: a group owns a chain of DSP units around a fader, a
 * list of child groups and a list of voices. Pause, pitch, volume and occlusion run down the tree,
 * where a group combines its parent's stored result with its own setting before passing it on.
 * Liveness runs the other way: voices and live children are counted upwards, and idle groups stay
 * off the update list until a count wakes them. Callers hold opaque handles that are resolved
 * through a mutex-guarded slot table, not raw pointers. Tree changes run under the engine's queue
 * or graph lock, and releasing a group hands its voices and children to the master before the
 * object is deleted.
 */
#include "zevo_channelgroupi.h"

#include "zevo_geometry_mgr.h"

#include "zevo_autocleanup.h"
#include "zevo_channeli.h"
#include "zevo_debug.h"
#include "zevo_dsp_connectioni.h"
#include "zevo_dsp_fader.h"
#include "zevo_memory.h"
#include "zevo_output.h"
#include "zevo_string.h"
#include "zevo_systemi.h"
#include "zevo_threadsafe.h"

#include <mutex>
#include <new>
#include <string.h>
#include <vector>

namespace Zevo {

namespace {

const char* const kGroupFaderName = "ChanGroup Fader";

// The cast is unchecked. The head of a group list carries its owning group as data, so passing the
// head would return the owner instead of a child; callers compare with the head or test for an
// empty list first.
ChannelGroupI* groupOf(LinkedListNode* node) { return (ChannelGroupI*)node->getData(); }

// Must not be given the head of a channel list: its data is the owning group, which the cast would
// present as a voice.
ChannelI* channelOf(LinkedListNode* node) { return (ChannelI*)node->getData(); }

// Writes a clock into every unit of a group's chain and, recursively, of its descendants' chains.
void propagateClockInto(ChannelGroupI* group, unsigned long long clock, unsigned long long clockEnd)
{
    // The unit array may be missing. A chain fresh from create() is just the fader, with a count
    // of 1 and no array, so the head alone is then clocked.
    if (group->mDSPList) {
        for (int i = 0; i < group->mNumDSPs; i++)
            group->mDSPList[i]->setClockPair(clock, clockEnd);
    } else if (group->mDSPHead) {
        group->mDSPHead->setClockPair(clock, clockEnd);
    }
    // Descends depth first, so a whole subtree moved under a new parent gets the same clock pair.
    for (LinkedListNode* n = group->mGroupHead.getNext(); n != &group->mGroupHead; n = n->getNext())
        propagateClockInto(groupOf(n), clock, clockEnd);
}

// Holds a numbered engine lock for the scope when the instance has it.
class CritScope
{
public:
    // mSystem doubles as the record that the lock is held. It stays null for a null system, an
    // absent lock or a failed enter, so the destructor leaves only what was entered.
    CritScope(SystemI* system, int number) : mSystem(nullptr), mNumber(number)
    {
        if (system && system->mCrit[number] && system->enterCrit(number) == ZEVO_OK)
            mSystem = system;
    }
    ~CritScope()
    {
        if (mSystem)
            mSystem->leaveCrit(mNumber);
    }
    // A copy would leave the same lock a second time.
    CritScope(const CritScope&) = delete;
    CritScope& operator=(const CritScope&) = delete;

private:
    SystemI* mSystem;
    int mNumber;
};

// Live groups by handle slot. A public handle names a slot and its generation, so a handle kept past its
// group's release is refused by the slot's moved-on generation instead of by reading the freed group.
struct GroupHandleSlot
{
    // Null while the slot waits on the free list.
    ChannelGroupI* group;
    // Moves on when the slot's group is destroyed, which makes older handles to the slot stop
    // matching.
    uint32_t generation;
};

// The mutex guards both vectors. The slot vector grows but does not shrink, so a slot number stays
// a valid index for as long as a handle may carry it.
struct GroupHandleTable
{
    std::mutex mutex;
    std::vector<GroupHandleSlot> slots;
    std::vector<uint32_t> freeSlots;
};

static_assert(sizeof(uintptr_t) == 8, "group handles carry a 32-bit generation above the slot");

GroupHandleTable& groupHandles()
{
    // Never destroyed: groups may be freed by static teardown after this unit's statics.
    static GroupHandleTable* table = new GroupHandleTable;
    return *table;
}

// Low two bits of a public handle. Bits 2 to 31 hold the slot and bits 32 to 63 the generation, so
// null, or an ordinary pointer aligned to four bytes, fails the tag test without the table being
// touched.
const uintptr_t kGroupHandleTag = 2u;

// The live group of `handle`, or null; with `system` also its system, read while the group cannot be freed.
ChannelGroupI* lookUpGroupHandle(const void* handle, SystemI** system)
{
    const uintptr_t value = (uintptr_t)handle;
    if ((value & 3u) != kGroupHandleTag)
        return nullptr;
    const uint32_t slot = (uint32_t)((value & 0xFFFFFFFFu) >> 2);
    const uint32_t generation = (uint32_t)(value >> 32);
    GroupHandleTable& table = groupHandles();
    std::lock_guard<std::mutex> hold(table.mutex);
    // The bound is tested first so that a made-up slot number cannot index past the vector. The
    // group test is still needed after the generation matches, because a freed slot already
    // carries its next generation while it holds no group.
    if (slot >= table.slots.size() || table.slots[slot].generation != generation || !table.slots[slot].group)
        return nullptr;
    // The mutex covers the lookup and the read of the group's system, not the later use of the
    // pointer. A caller that needs the group to stay must hold the system's lock, as validate()
    // arranges.
    ChannelGroupI* group = table.slots[slot].group;
    if (system)
        *system = group->mSystem;
    return group;
}

} // namespace

ChannelGroupI::ChannelGroupI()
    : mCheck(ZEVO_CHANNELGROUP_CHECK), mNumChannels(0), mName(nullptr), mCombinedVolume(1.0f), mAudibility(1.0f),
      mDirectOcclusionFactor(1.0f), mReverbOcclusionFactor(1.0f), mCombinedPitch(1.0f), mPortIndex(-1),
      mPortPassThrough(0), mMode(CHANNEL_MODE_2D), mGeometryQueryOwner(nullptr), mReturnUnit(nullptr)
{
    // The list heads point back at their owner; the update and system nodes carry the group so
    // that a walk of the system's lists can get from node to group.
    mGroupHead.setData(this);
    mChannelHead.setData(this);
    mUpdateNode.setData(this);
    mSystemNode.setData(this);
    mMaxDistance = 10000.0f;
    mConeInsideAngle = 360.0f;
    mConeOutsideAngle = 360.0f;
    mConeOutsideVolume = 1.0f;
    // At 1 the distance and cone gains count in full in applyVolume(); at 0 they would have no
    // effect.
    m3DLevel = 1.0f;
    mDopplerLevel = 1.0f;
    // This is the object's address and is not what publicHandle() gives out.
    mHandle = (unsigned long long)(uintptr_t)this;
    GroupHandleTable& table = groupHandles();
    std::lock_guard<std::mutex> hold(table.mutex);
    // A reused slot keeps the generation its last owner's destructor left there, which is what
    // separates the new group's handle from old ones. A brand-new slot starts at generation 1.
    if (!table.freeSlots.empty()) {
        mHandleSlot = table.freeSlots.back();
        table.freeSlots.pop_back();
    } else {
        mHandleSlot = (uint32_t)table.slots.size();
        table.slots.push_back({ nullptr, 1u });
    }
    table.slots[mHandleSlot].group = this;
    mHandleGeneration = table.slots[mHandleSlot].generation;
}

// The handle slot is retired first, so a lookup from another thread stops finding the group before
// the rest of it is torn down.
ChannelGroupI::~ChannelGroupI()
{
    {
        GroupHandleTable& table = groupHandles();
        std::lock_guard<std::mutex> hold(table.mutex);
        // A group in slot 5 at generation 3 leaves the slot at generation 4, so its old handle no
        // longer matches even after slot 5 is reused. At 0xFFFFFFFF the increment wraps to 0 and 1
        // is stored instead.
        GroupHandleSlot& slot = table.slots[mHandleSlot];
        slot.group = nullptr;
        // Generation 0 is never given out, so no handle is all zero above the tag.
        slot.generation = slot.generation + 1u ? slot.generation + 1u : 1u;
        table.freeSlots.push_back(mHandleSlot);
    }
    if (mOcclusionRequest && mSystem && mSystem->mGeometryManager)
        mSystem->mGeometryManager->releaseRequest(mOcclusionRequest);
    mCheck = ZEVO_CHANNELGROUP_DEAD;
}

bool ChannelGroupI::isMaster() const { return mSystem && mSystem->mMasterChannelGroup == this; }

// With a lock the handle is looked up twice. The first pass only learns which system to lock,
// reading it under the table's mutex; the second, made with the lock held, supplies the result. On
// failure the output is null, so a caller cannot go on with an old pointer.
ZEVO_RESULT ChannelGroupI::validate(const void* handle, ChannelGroupI** group, AutoUpdateLock* lock)
{
    if (!group)
        return ZEVO_ERR_INVALID_PARAM;
    *group = nullptr;
    SystemI* system = nullptr;
    ChannelGroupI* found = lookUpGroupHandle(handle, lock ? &system : nullptr);
    if (!found)
        return ZEVO_ERR_INVALID_HANDLE;
    if (lock) {
        ZEVO_CHECK_RESULT(lock->set(system));
        // The group may have been released while the lock was awaited.
        found = lookUpGroupHandle(handle, nullptr);
        if (!found)
            return ZEVO_ERR_INVALID_HANDLE;
    }
    *group = found;
    return ZEVO_OK;
}

// For slot 5 and generation 3 the value is 2 | 5 << 2 | 3 << 32, which is 0x0000000300000016. The
// lookup reverses it: 0x16 & 3 is the tag 2, 0x16 >> 2 is slot 5, and the upper half is 3.
ChannelGroup* ChannelGroupI::publicHandle() const
{
    return (ChannelGroup*)(uintptr_t)(kGroupHandleTag | ((uintptr_t)mHandleSlot << 2)
                                      | ((uintptr_t)mHandleGeneration << 32));
}

// The name is either the buffer inside the group or a heap copy, and only the heap copy may be
// freed. Clearing the pointer makes a second call harmless.
void ChannelGroupI::freeName()
{
    if (mName && mName != mShortName)
        ZEVO_Memory_Free(mName);
    mName = nullptr;
}

// Makes the group with a one-unit chain, registers it with the system and hangs it below the
// master. Until it is registered nothing else links to it, so the early failures just free the
// name and the object.
ZEVO_RESULT ChannelGroupI::create(SystemI* system, const char* name, ChannelGroupI** out)
{
    if (!out || !system)
        return ZEVO_ERR_INVALID_PARAM;
    // The master is recognised by where the result will be stored: the caller passes the address
    // of the system's own master pointer.
    const bool master = out == &system->mMasterChannelGroup;
    *out = nullptr;
    ChannelGroupI* group = ZEVO_NEW(ChannelGroupI);
    if (!group)
        return ZEVO_ERR_MEMORY;
    group->mSystem = system;
    if (name) {
        const size_t length = strlen(name);
        // The strict comparison leaves room for the terminating zero, which the copy of length + 1
        // bytes brings along.
        if (length < sizeof(group->mShortName)) {
            memcpy(group->mShortName, name, length + 1);
            group->mName = group->mShortName;
        } else {
            group->mName = stringDuplicate(name);
        }
        if (!group->mName) {
            ZEVO_DELETE(group);
            return ZEVO_ERR_MEMORY;
        }
        // A prefix match on nine characters, so "ReturnBus 2" counts as well; case matters. The
        // flag makes hasOwnWork() true, so such a group is live even without voices.
        if (strncmp(name, "ReturnBus", 9) == 0)
            group->setFlagBits(CHANNELCONTROL_FLAG_RETURN_BUS);
    }
    DSPFader* fader = nullptr;
    ZEVO_RESULT result = DSPFader::create(system, kGroupFaderName, master, &fader);
    if (result != ZEVO_OK) {
        group->freeName();
        ZEVO_DELETE(group);
        ZEVO_CHECK_RESULT(result);
    }
    fader->setFlags(DSP_FLAG_ATTACHED | DSP_FLAG_RESERVED);
    // One unit is head, tail and fader at once. The three part ways when further units are added
    // around it.
    group->mDSPHead = group->mDSPTail = group->mDSPFader = fader;
    group->mNumDSPs = 1;
    group->claimChainUnits();
    fader->setActive(true, true);
    system->mChannelGroupHead.addTail(&group->mSystemNode);
    *out = group;
    // Must come after the output is stored: hasOwnWork() asks isMaster(), which for the master
    // compares against the very pointer just written.
    group->mLive = group->hasOwnWork();
    // The master has no parent. Other groups start below it and take its clock, so that their
    // units do not begin from an unrelated time.
    if (!master && system->mMasterChannelGroup)
        ZEVO_CHECK_RESULT(system->mMasterChannelGroup->addGroup(group, true, nullptr));
    return ZEVO_OK;
}

// ---- Tree ----

ZEVO_RESULT ChannelGroupI::addGroup(ChannelGroupI* child, bool propagateClock, DSPConnectionI** connection)
{
    // Taken together with the walk up the parents, this keeps the tree free of cycles, on which
    // the recursive walks in this class rely to end.
    if (!child || child == this)
        return ZEVO_ERR_INVALID_PARAM;
    if (child->mParent == this)
        return ZEVO_OK;
    // A group cannot go below one of its own descendants.
    for (ChannelGroupI* up = mParent; up; up = up->mParent)
        if (up == child)
            return ZEVO_ERR_INVALID_PARAM;
    // A group the mix cannot reach (just made: its head feeds nothing, as the queue's lock holds the
    // connections) joins without waiting for the mixer's block: its clocks are set from the parent's as the
    // mixer left them. Else the mixer is held off between blocks while the group moves and takes the clock.
    SystemI* system = mSystem;
    // The mixer thread skips the short path and goes straight to the graph lock.
    if (system && system->mCrit[ZEVO_CRIT_DSP] && !system->isInMixerThread()) {
        CritScope queue(system, ZEVO_CRIT_DSP);
        const DSPI* first = child->mDSPHead;
        const DSPI* tail = mDSPTail;
        unsigned long long clock = 0, clockEnd = 0;
        // The parent's clock holds still while the queue's lock is held only once the mixer has clocked its
        // graph after its last run of the queue.
        const bool still = __atomic_load_n(&system->mDSPClockedTick, __ATOMIC_ACQUIRE)
                           == __atomic_load_n(&system->mDSPQueueRunTick, __ATOMIC_RELAXED);
        // Only a group that never joined a parent and holds no group and no voice: one that did (a released
        // group's children moving on) may still be in the mixer's job list until the queue removes its
        // connection, though its head feeds nothing, and so may a group or a voice moved below it. What the
        // move writes is then in units the mix has never reached.
        const bool outside = child != system->mMasterChannelGroup && !child->mJoinedOnce && !child->mParent
                             && child->mGroupHead.isEmpty() && child->mChannelHead.isEmpty()
                             && (!first || first->mOutputs.isEmpty());
        // A clock is needed only if it will be written, that is, if propagation was asked for and
        // both chain ends exist. Otherwise the zeros go along unused, because attachGroup() tests
        // the same conditions.
        if (outside && (!propagateClock || !first || !tail || (still && tail->readClockPair(&clock, &clockEnd))))
            return attachGroup(child, propagateClock, connection, clock, clockEnd);
    }
    // The queue's scope has ended here, so this method does not hold that lock while it waits for
    // the graph lock. With the mixer held off, the tail's clock fields can be read directly.
    CritScope lock(mSystem, ZEVO_CRIT_MIXER_GRAPH);
    const DSPI* tail = mDSPTail;
    return attachGroup(child, propagateClock, connection, tail ? tail->mDSPClock : 0, tail ? tail->mDSPClockEnd : 0);
}

// The caller must hold one of the two locks taken in addGroup(). The order matters: the old
// parent's count and the old connections go first, then the new link and parent are set, and only
// then are inherited values recomputed, because those read the child's parent pointer.
ZEVO_RESULT ChannelGroupI::attachGroup(ChannelGroupI* child, bool propagateClock, DSPConnectionI** connection,
                                       unsigned long long clock, unsigned long long clockEnd)
{
    child->mNode.removeNode();
    // The old parent counted a live child as one. That is taken back while the child's parent
    // pointer still names it.
    if (child->mLive && child->mParent)
        ZEVO_CHECK_RESULT(child->mParent->countLive(-1));
    DSPI* first = child->mDSPHead;
    if (first)
        ZEVO_CHECK_RESULT(first->disconnectAll(false, true));
    mGroupHead.addTail(&child->mNode);
    DSPI* tail = mDSPTail;
    if (first && tail) {
        ZEVO_CHECK_RESULT(tail->addInput(first, connection, 0, false, nullptr));
        if (propagateClock)
            propagateClockInto(child, clock, clockEnd);
    }
    // Set before the propagation calls below, which would otherwise combine the child's settings
    // with those of its former parent.
    child->mParent = this;
    child->mJoinedOnce = true;
    ZEVO_CHECK_RESULT(child->propagatePause((mFlags & CHANNELCONTROL_FLAG_GROUP_PAUSED) != 0));
    // Counting comes before the audibility walk. If this child wakes its new parent, the parent
    // refreshes its own gains first, and the child then combines with current values.
    if (child->mLive)
        ZEVO_CHECK_RESULT(countLive(1));
    ZEVO_CHECK_RESULT(child->updateAudibility());
    ZEVO_CHECK_RESULT(child->propagatePitch());
    return ZEVO_OK;
}

// Counts direct children, not the whole subtree.
ZEVO_RESULT ChannelGroupI::getNumGroups(int* count)
{
    if (!count)
        return ZEVO_ERR_INVALID_PARAM;
    *count = mGroupHead.count();
    return ZEVO_OK;
}

ZEVO_RESULT ChannelGroupI::getGroup(int index, ChannelGroupI** group)
{
    if (!group)
        return ZEVO_ERR_INVALID_PARAM;
    if (index < 0)
        return ZEVO_ERR_INVALID_PARAM;
    // Indices follow link order, and children are added at the tail, so index 0 is the one that
    // joined earliest. When a child leaves, those after it move down by one, so a loop that
    // releases children must not simply count up.
    int i = 0;
    for (LinkedListNode* n = mGroupHead.getNext(); n != &mGroupHead; n = n->getNext(), i++) {
        if (i == index) {
            *group = groupOf(n);
            return ZEVO_OK;
        }
    }
    return ZEVO_ERR_INVALID_PARAM;
}

ZEVO_RESULT ChannelGroupI::getNumChannels(int* count)
{
    if (!count)
        return ZEVO_ERR_INVALID_PARAM;
    *count = mNumChannels;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelGroupI::getChannel(int index, ChannelI** channel)
{
    if (!channel)
        return ZEVO_ERR_INVALID_PARAM;
    *channel = nullptr;
    if (index < 0)
        return ZEVO_ERR_INVALID_PARAM;
    int i = 0;
    for (LinkedListNode* n = mChannelHead.getNext(); n != &mChannelHead; n = n->getNext(), i++) {
        if (i == index) {
            *channel = channelOf(n);
            return ZEVO_OK;
        }
    }
    return ZEVO_ERR_INVALID_PARAM;
}

// Gives null with a success result for a group without a parent, such as the master.
ZEVO_RESULT ChannelGroupI::getParentGroup(ChannelGroupI** group)
{
    if (!group)
        return ZEVO_ERR_INVALID_PARAM;
    *group = mParent;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelGroupI::getName(char* name, int length)
{
    if (!name || length < 1)
        return ZEVO_ERR_INVALID_PARAM;
    stringCopy(name, mName ? mName : "", length);
    return ZEVO_OK;
}

// The master is refused here because other groups and voices fall back to it on release. Its own
// teardown has to go through releaseInternal().
ZEVO_RESULT ChannelGroupI::release()
{
    if (isMaster())
        return ZEVO_ERR_INVALID_HANDLE;
    return releaseInternal(false);
}

// When recursive, the children are released too; otherwise they move to the master with their
// voices and connections intact. The fader has to outlive the fade points and reverb sends, and
// the parent link has to outlive the live count, which sets the order of the steps. After success
// the object no longer exists.
ZEVO_RESULT ChannelGroupI::releaseInternal(bool recursive)
{
    const bool master = isMaster();
    ChannelGroupI* masterGroup = mSystem ? mSystem->mMasterChannelGroup : nullptr;
    if (recursive) {
        // Takes the first child until the list is empty, which ends because a released child
        // unlinks its own node. An iterator would be left standing on a deleted group.
        while (!mGroupHead.isEmpty())
            ZEVO_CHECK_RESULT(groupOf(mGroupHead.getNext())->releaseInternal(true));
    }
    if (mDSPFader)
        ZEVO_CHECK_RESULT(removeFadePoints(0, ZEVO_CHANNELCONTROL_MAX_CLOCK));
    if (!master) {
        // A wet level of 0 makes updateReverbInstance() disconnect the send, which needs the fader
        // that goes further down. The master is left out because setReverbProperties() refuses it.
        for (int i = 0; i < 4; i++)
            if (mReverbConnection[i])
                ZEVO_CHECK_RESULT(setReverbProperties(i, 0.0f));
    }
    // The loop relies on setChannelGroup() taking the voice out of this list. An error ends the
    // release early, with the group still in place.
    if (!master && masterGroup) {
        while (!mChannelHead.isEmpty())
            ZEVO_CHECK_RESULT(channelOf(mChannelHead.getNext())->setChannelGroup(masterGroup));
    } else {
        // The master's voices lose their group with it.
        while (!mChannelHead.isEmpty()) {
            ChannelI* channel = channelOf(mChannelHead.getNext());
            channel->mChannelGroupNode.removeNode();
            channel->mParent = nullptr;
        }
        mNumChannels = 0;
        mLiveCount = 0;
    }
    // The caller's units leave the chain before the group's own fader goes, so that they are no longer marked as
    // attached and their owner can release them (the removal asks for an update, so it comes before leaving the
    // update list).
    ZEVO_CHECK_RESULT(removeDSP(nullptr));
    mUpdateNode.removeNode();
    if (mDSPFader) {
        // The marks that create() set come off before the release, as a unit still marked as
        // attached is not free to go.
        mDSPFader->clearFlags(DSP_FLAG_ATTACHED | DSP_FLAG_RESERVED);
        mDSPFader->disconnectAll(true, true);
        ZEVO_CHECK_RESULT(mDSPFader->release());
        // The ends are cleared only where they name the fader. With null ends, later liveness
        // changes in this release skip the gain walk in refreshLive().
        if (mDSPHead == mDSPFader)
            mDSPHead = nullptr;
        if (mDSPTail == mDSPFader)
            mDSPTail = nullptr;
        mDSPFader = nullptr;
    }
    freeName();
    mMixMatrix.release();
    if (mDSPList)
        ZEVO_Memory_Free(mDSPList);
    mDSPList = nullptr;
    freeGainModifiers();
    if (!master && masterGroup) {
        // The move re-parents each child properly: it takes the master's clock and recomputes
        // pause, pitch and volume, and this group's live count drops as live children leave.
        while (!mGroupHead.isEmpty())
            ZEVO_CHECK_RESULT(masterGroup->addGroup(groupOf(mGroupHead.getNext()), true, nullptr));
    } else {
        // Children of a group that goes with no master left stay behind without a parent, never linked into
        // freed memory.
        while (!mGroupHead.isEmpty()) {
            ChannelGroupI* child = groupOf(mGroupHead.getNext());
            child->mNode.removeNode();
            child->mParent = nullptr;
        }
    }
    // The output keeps its own pointer to the music group, which would otherwise outlive the
    // object.
    if (mSystem && mSystem->mOutput && mSystem->mOutput->mMusicChannelGroup == this)
        mSystem->mOutput->mMusicChannelGroup = nullptr;
    if (master)
        mSystem->mMasterChannelGroup = nullptr;
    // Children leaving above may have made this group idle already, and refreshLive() then told
    // the parent. Only a group still marked live gives back its one count here, and it must do so
    // before its node is unlinked.
    if (mLive && mParent && mNode.isLinked())
        ZEVO_CHECK_RESULT(mParent->countLive(-1));
    mNode.removeNode();
    mSystemNode.removeNode();
    mCheck = ZEVO_CHANNELGROUP_DEAD;
    // Runs the destructor, which retires the handle slot. No member may be touched after this.
    ZEVO_DELETE(this);
    return ZEVO_OK;
}

// ---- Propagation ----

ZEVO_RESULT ChannelGroupI::propagatePause(bool parentPaused)
{
    const bool paused = (mFlags & CHANNELCONTROL_FLAG_PAUSED) || parentPaused;
    if (paused)
        setFlagBits(CHANNELCONTROL_FLAG_GROUP_PAUSED);
    else
        clearFlagBits(CHANNELCONTROL_FLAG_GROUP_PAUSED);
    for (LinkedListNode* n = mGroupHead.getNext(); n != &mGroupHead; n = n->getNext())
        ZEVO_CHECK_RESULT(groupOf(n)->propagatePause(paused));
    for (LinkedListNode* n = mChannelHead.getNext(); n != &mChannelHead; n = n->getNext()) {
        ChannelI* channel = channelOf(n);
        if (!channel->mRealChannel)
            continue;
        bool own = false;
        ZEVO_CHECK_RESULT(channel->getPaused(&own));
        // The voice's own setting is written back unchanged; the call matters for letting the
        // voice take up the group's new state. The group's flag must therefore be up to date
        // before this loop.
        ZEVO_CHECK_RESULT(channel->setPaused(own));
    }
    return ZEVO_OK;
}

ZEVO_RESULT ChannelGroupI::propagatePitch()
{
    // The product of the pitches from the top down: a parent at 2.0 and an own pitch of 0.5
    // combine to 1.0. It is stored before the descent because the children read it through their
    // parent pointer.
    mCombinedPitch = (mParent ? mParent->mCombinedPitch : 1.0f) * mPitch;
    for (LinkedListNode* n = mGroupHead.getNext(); n != &mGroupHead; n = n->getNext())
        ZEVO_CHECK_RESULT(groupOf(n)->propagatePitch());
    for (LinkedListNode* n = mChannelHead.getNext(); n != &mChannelHead; n = n->getNext()) {
        ChannelI* channel = channelOf(n);
        if (!channel->mRealChannel)
            continue;
        float frequency = 0.0f;
        ZEVO_CHECK_RESULT(channel->getFrequency(&frequency));
        // As with pause, the unchanged value is set again so that the voice recomputes its rate
        // with the new combined pitch.
        ZEVO_CHECK_RESULT(channel->setFrequency(frequency));
    }
    return ZEVO_OK;
}

// Takes +1 or -1 as a voice or child group starts or stops being live. A count that would go
// negative is reported and held at 0, so that the next start still brings the group to life.
ZEVO_RESULT ChannelGroupI::countLive(int delta)
{
    mLiveCount += delta;
    if (mLiveCount < 0) {
        ZEVO_ASSERT_FAILED("mLiveCount >= 0");
        mLiveCount = 0;
    }
    return refreshLive();
}

ZEVO_RESULT ChannelGroupI::refreshLive()
{
    const bool live = mLiveCount > 0 || hasOwnWork();
    // Only a change of state goes further, so a group adds at most one to its parent's count
    // however many voices it has. Going from two live voices to three stops here; going from none
    // to one climbs the tree.
    if (live == mLive)
        return ZEVO_OK;
    mLive = live;
    // The parent first: a group that comes to life takes its gains from its parent's, fresh from the top
    // down.
    if (mParent && mNode.isLinked())
        ZEVO_CHECK_RESULT(mParent->countLive(live ? 1 : -1));
    if (!live) {
        // Nothing below the group hears its gains: it leaves the update list when the update reaches it (not
        // here, where the update may be walking the list).
        clearFlagBits(CHANNELCONTROL_FLAG_KEEP_UPDATING);
        return ZEVO_OK;
    }
    // Gains as they are now (the voice that woke the group is ranked by them before the next update), and
    // back on the update list, for a group that has per-update work or missed a walk it asked for while idle.
    if (!mDSPHead || !mDSPFader || !(wantsUpdates() || mGainsStale))
        return ZEVO_OK;
    mGainsStale = false;
    return updateGainModifiers(true);
}

// Idle groups are left out of updates, so their gains may be old. This climbs to the nearest live
// ancestor or the root and recomputes on the way back down, parent before child. The climb can
// stop at a live group because its count keeps the groups above it live too.
ZEVO_RESULT ChannelGroupI::refreshIdleGains()
{
    if (mLive)
        return ZEVO_OK;
    if (mParent)
        ZEVO_CHECK_RESULT(mParent->refreshIdleGains());
    if (!mDSPHead || !mDSPFader)
        return ZEVO_OK;
    mGainsStale = false;
    return updateGainModifiers(false);
}

// Reasons to be live that do not depend on voices below. An object panner is one of them because
// update() hands it the parent's volume on each pass.
bool ChannelGroupI::hasOwnWork()
{
    if (isMaster() || (mFlags & CHANNELCONTROL_FLAG_RETURN_BUS) || (mMode & CHANNEL_MODE_3D))
        return true;
    for (int i = 0; i < mNumDSPs; i++) {
        DSPI* unit = nullptr;
        int type = 0;
        if (getDSP(i, &unit) == ZEVO_OK && unit->getType(&type) == ZEVO_OK
            && type == CHANNELGROUP_DSP_TYPE_OBJECTPAN)
            return true;
    }
    return false;
}

ZEVO_RESULT ChannelGroupI::updateAudibility()
{
    float combined;
    float audibility;
    if (mFlags & CHANNELCONTROL_FLAG_MUTED) {
        combined = 0.0f;
        audibility = 0.0f;
    } else {
        // Volume and audibility are kept apart: audibility uses the gain scale and offset, volume
        // only the setting. With a parent at 0.5 for both, a volume of 0.5 gives 0.25, while a
        // scale of 0.5 and an offset of 0.1 give 0.35. A mute makes both 0 regardless of the
        // offset.
        audibility = (mParent ? mParent->mAudibility : 1.0f) * mGainScale + mGainOffset;
        combined = (mParent ? mParent->mCombinedVolume : 1.0f) * mVolume;
    }
    // Unchanged results end the walk, which spares the whole subtree. Both values must match,
    // since either can change alone.
    if (combined == mCombinedVolume && audibility == mAudibility)
        return ZEVO_OK;
    // Stored before the descent, as children and voices combine with these fields.
    mCombinedVolume = combined;
    mAudibility = audibility;
    for (int i = 0; i < 4; i++)
        ZEVO_CHECK_RESULT(updateReverbInstance(i));
    for (LinkedListNode* n = mGroupHead.getNext(); n != &mGroupHead; n = n->getNext())
        ZEVO_CHECK_RESULT(groupOf(n)->updateAudibility());
    for (LinkedListNode* n = mChannelHead.getNext(); n != &mChannelHead; n = n->getNext())
        ZEVO_CHECK_RESULT(channelOf(n)->updateAudibility());
    return ZEVO_OK;
}

// ---- Overrides ----

ZEVO_RESULT ChannelGroupI::getSystemObject(SystemI** system)
{
    if (!system)
        return ZEVO_ERR_INVALID_PARAM;
    *system = mSystem;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelGroupI::stop()
{
    for (LinkedListNode* n = mGroupHead.getNext(); n != &mGroupHead; n = n->getNext())
        ZEVO_CHECK_RESULT(groupOf(n)->stop());
    LinkedListNode* n = mChannelHead.getNext();
    while (n != &mChannelHead) {
        // Fetched before the stop, which may take the voice out of this list and leave its node
        // unusable for going on.
        LinkedListNode* next = n->getNext();
        ChannelI* channel = channelOf(n);
        if (channel->mRealChannel)
            ZEVO_CHECK_RESULT(channel->stop());
        n = next;
    }
    return ZEVO_OK;
}

ZEVO_RESULT ChannelGroupI::setPaused(bool paused)
{
    if (paused)
        setFlagBits(CHANNELCONTROL_FLAG_PAUSED);
    else
        clearFlagBits(CHANNELCONTROL_FLAG_PAUSED);
    // Looks at the parent's effective flag, which already includes the groups above it, so one
    // step up is enough.
    const bool parentPaused = mParent && (mParent->mFlags & CHANNELCONTROL_FLAG_GROUP_PAUSED);
    ZEVO_CHECK_RESULT(propagatePause(parentPaused));
    // The head unit follows the group's own pause, as it does in setDSPHeadTail(). Inherited pause
    // reaches the voices through propagatePause() instead.
    if (mDSPHead)
        ZEVO_CHECK_RESULT(mDSPHead->setActive(!paused, true));
    return ZEVO_OK;
}

// Reports the group's own setting; a group silenced only by a paused parent answers false.
ZEVO_RESULT ChannelGroupI::getPaused(bool* paused)
{
    if (!paused)
        return ZEVO_ERR_INVALID_PARAM;
    *paused = (mFlags & CHANNELCONTROL_FLAG_PAUSED) != 0;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelGroupI::applyVolume()
{
    DSPI* fader = nullptr;
    ZEVO_CHECK_RESULT(getDSP(ZEVO_CHANNELCONTROL_DSP_FADER, &fader));
    DSPConnectionI* connection = ((DSPFader*)fader)->mConnection;
    if (!connection)
        return ZEVO_ERR_DSP_NOTFOUND;
    const float effective = (mFlags & CHANNELCONTROL_FLAG_MUTED) ? 0.0f : mVolume;
    const float level = m3DLevel;
    // The 3D level blends distance and cone gains with 1. For a level of 0.5 and a distance gain
    // of 0.4 the factor is 0.5 * 0.4 + 0.5 = 0.7; with volume 0.8, geometry occlusion 0.25 and a
    // neutral cone the gain is 0.75 * 0.7 * 0.8 = 0.42.
    const float gain = (1.0f - mUserOcclusion[0]) * (1.0f - mGeometryOcclusion[0])
                       * (level * mDistanceGain + 1.0f - level) * effective * (level * mConeGain + 1.0f - level);
    // A group that is effectively paused, or has ramping turned off, takes the new gain at once
    // instead of gliding to it.
    const bool noRamp = (mFlags & (CHANNELCONTROL_FLAG_GROUP_PAUSED | CHANNELCONTROL_FLAG_VOLUME_RAMP_OFF)) != 0;
    return connection->setMix(gain, noRamp ? 0 : 64, !fader->isMixerOwned(), false);
}

ZEVO_RESULT ChannelGroupI::setVolume(float volume, bool force)
{
    // Checked before it is stored, so a refused value leaves the old volume in place.
    ZEVO_CHECK_RESULT(checkChannelGain(volume));
    const bool changed = volume != mVolume;
    mVolume = volume;
    ZEVO_CHECK_RESULT(applyVolume());
    // The fader's mix is refreshed on each call, but the walk through the subtree runs only for a
    // real change or on request.
    if (changed || force)
        ZEVO_CHECK_RESULT(updateGainModifiers(force));
    return ZEVO_OK;
}

ZEVO_RESULT ChannelGroupI::getVolume(float* volume)
{
    if (!volume)
        return ZEVO_ERR_INVALID_PARAM;
    *volume = mVolume;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelGroupI::getAudibility(float* audibility)
{
    if (!audibility) {
        ZEVO_ASSERT_FAILED("audibility");
        return ZEVO_ERR_INVALID_PARAM;
    }
    // Without this an idle group would report the gains from when it was last live.
    ZEVO_CHECK_RESULT(refreshIdleGains());
    *audibility = (mFlags & CHANNELCONTROL_FLAG_GROUP_PAUSED) ? 0.0f : mAudibility;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelGroupI::setPitch(float pitch)
{
    ZEVO_CHECK_RESULT(setPitchCommon(pitch));
    ZEVO_CHECK_RESULT(propagatePitch());
    // The head gets the group's own pitch, not the combined one: groups above apply theirs at
    // their own heads, and the combined value is for the voices.
    if (mDSPHead)
        ZEVO_CHECK_RESULT(mDSPHead->setPitch(mPitch, true));
    return ZEVO_OK;
}

// The wet level is stored first and then turned into a connection, so a level set while the slot
// has no unit is kept for when updateReverbInstance() runs again.
ZEVO_RESULT ChannelGroupI::setReverbProperties(int instance, float wet)
{
    if (isMaster()) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "ChannelGroupI::setReverbProperties",
                 "Cannot set reverb properties on the master channel group, it would cause a circular dependency "
                 "as global reverb feeds into it.\n");
        return ZEVO_ERR_DSP_CONNECTION;
    }
    ZEVO_CHECK_RESULT(setReverbCommon(instance, wet));
    return updateReverbInstance(instance);
}

ZEVO_RESULT ChannelGroupI::updateReverbInstance(int instance)
{
    // The unsigned comparison also refuses negative indices, as -1 becomes a very large number.
    if ((unsigned int)instance > 3)
        return ZEVO_ERR_REVERB_INSTANCE;
    DSPI* reverb = mSystem ? mSystem->mReverbGlobal[instance].mDSP : nullptr;
    // A reference into the array, so that both the connection made below and the nulls are stored
    // in the group.
    DSPConnectionI*& connection = mReverbConnection[instance];
    // The slot's unit feeds the master group: the master never sends into it.
    if (!reverb || !mDSPFader || isMaster()) {
        // The slot's unit went with its own connections: nothing is left to disconnect.
        connection = nullptr;
        return ZEVO_OK;
    }
    const float wet = mReverbWet[instance];
    // A send exists only while its level is not zero. The first non-zero level makes the
    // connection, later ones just change its mix, and 0 removes it so that the fader no longer
    // feeds the reverb.
    if (wet != 0.0f) {
        if (!connection)
            ZEVO_CHECK_RESULT(reverb->addInput(mDSPFader, &connection, 2, false, nullptr));
        return ZEVO_TRACE(connection->setMix(wet, 64, !mDSPFader->isMixerOwned(), false));
    }
    if (connection) {
        ZEVO_CHECK_RESULT(reverb->disconnectFrom(mDSPFader, connection));
        connection = nullptr;
    }
    return ZEVO_OK;
}

// Brings a group and its descendants into line with one reverb slot, as needed when the unit in
// that slot changes.
ZEVO_RESULT ChannelGroupI::updateReverbInstanceTree(int instance)
{
    ZEVO_CHECK_RESULT(updateReverbInstance(instance));
    for (LinkedListNode* n = mGroupHead.getNext(); n != &mGroupHead; n = n->getNext())
        ZEVO_CHECK_RESULT(groupOf(n)->updateReverbInstanceTree(instance));
    return ZEVO_OK;
}

ZEVO_RESULT ChannelGroupI::setMode(unsigned int mode)
{
    DSPI* fader = nullptr;
    ZEVO_CHECK_RESULT(getDSP(ZEVO_CHANNELCONTROL_DSP_FADER, &fader));
    mMode = mergeChannelModeBits(mMode, mode);
    // If both bits are given, 2D wins. If neither is, the current choice stays, since only the
    // merged bits change.
    if (mode & CHANNEL_MODE_2D) {
        mMode &= ~(unsigned int)CHANNEL_MODE_3D;
        mMode |= CHANNEL_MODE_2D;
        // The gains worked out from position go back to neutral, because nothing recomputes them
        // for a 2D group and applyVolume() would go on using the last ones.
        mDistanceGain = 1.0f;
        mConeGain = 1.0f;
        mDopplerFactor = 1.0f;
        mGeometryOcclusion[0] = 0.0f;
        ZEVO_CHECK_RESULT(fader->setChannelFormat(0, 0, 0));
    } else if (mode & CHANNEL_MODE_3D) {
        mMode &= ~(unsigned int)CHANNEL_MODE_2D;
        mMode |= CHANNEL_MODE_3D;
        ZEVO_CHECK_RESULT(fader->setChannelFormat(0, 1, 2));
    }
    // The internal bits are replaced by those in the argument, not merged, so leaving them out
    // clears them. getMode() hides them from callers.
    mMode = (mMode & ~CHANNELGROUP_MODE_INTERNAL) | (mode & CHANNELGROUP_MODE_INTERNAL);
    // The 3D bit counts as own work, so liveness must be settled before the next call, which
    // leaves idle groups off the list.
    ZEVO_CHECK_RESULT(refreshLive());
    return addToUpdateList();
}

ZEVO_RESULT ChannelGroupI::getMode(unsigned int* mode)
{
    if (!mode)
        return ZEVO_ERR_INVALID_PARAM;
    *mode = mMode & ~CHANNELGROUP_MODE_INTERNAL;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelGroupI::isPlaying(bool* playing)
{
    if (!playing)
        return ZEVO_ERR_INVALID_PARAM;
    *playing = false;
    LinkedListNode* n = mChannelHead.getNext();
    for (int i = 0; i < mNumChannels; i++, n = n->getNext()) {
        // The stored count and the list must agree. Meeting the head early means the list is
        // shorter than the count, and stopping here keeps the head from being read as a voice.
        if (n == &mChannelHead)
            return ZEVO_ERR_INVALID_PARAM;
        bool channelPlaying = false;
        // A voice that returns an error counts as not playing, while an error from a child group
        // ends the query.
        if (channelOf(n)->isPlaying(&channelPlaying) == ZEVO_OK && channelPlaying) {
            *playing = true;
            return ZEVO_OK;
        }
    }
    for (LinkedListNode* g = mGroupHead.getNext(); g != &mGroupHead; g = g->getNext()) {
        bool groupPlaying = false;
        ZEVO_CHECK_RESULT(groupOf(g)->isPlaying(&groupPlaying));
        if (groupPlaying) {
            *playing = true;
            return ZEVO_OK;
        }
    }
    return ZEVO_OK;
}

ZEVO_RESULT ChannelGroupI::setOutputLevels(float fl, float fr, float c, float lfe, float sl, float sr, float bl,
                                           float br, bool)
{
    const float levels[8] = { fl, fr, c, lfe, sl, sr, bl, br };
    ZEVO_CHECK_RESULT(checkChannelOutputLevels(levels));
    const int n = mSystem ? mSystem->mSpeakerModeChannels : 2;
    // Bounds the channel count by the 32 by 32 stack matrix below. Without a system, two channels
    // are assumed.
    if (n < 1 || n > 32)
        return ZEVO_ERR_INVALID_PARAM;
    float matrix[32 * 32];
    // Input and output counts are equal, so for more than one channel the matrix is a diagonal:
    // each speaker keeps its own signal at its own level.
    ZEVO_CHECK_RESULT(buildChannelLevelMatrix(levels, n, n, matrix, 32));
    DSPI* fader = nullptr;
    ZEVO_CHECK_RESULT(getDSP(ZEVO_CHANNELCONTROL_DSP_FADER, &fader));
    ZEVO_CHECK_RESULT(fader->setChannelFormat(0, n, mSystem ? mSystem->mSpeakerMode : 0));
    return setMixMatrix(matrix, n, n, 32, true);
}

ZEVO_RESULT ChannelGroupI::setMixMatrix(const float* matrix, int outputs, int inputs, int inHop, bool store)
{
    // A null matrix asks for removal of the current one, so with none stored there is nothing to
    // do.
    if (!matrix && !mMixMatrix.mData)
        return ZEVO_OK;
    ZEVO_CHECK_RESULT(setMixMatrixCommon(matrix, outputs, inputs, inHop, store));
    DSPI* fader = nullptr;
    ZEVO_CHECK_RESULT(getDSP(ZEVO_CHANNELCONTROL_DSP_FADER, &fader));
    DSPConnectionI* connection = ((DSPFader*)fader)->mConnection;
    if (!connection)
        return ZEVO_ERR_DSP_NOTFOUND;
    if (!matrix)
        return connection->removeMixMatrix(connection->mApiVolume, !fader->isMixerOwned());
    return connection->setMixMatrix(matrix, outputs, inputs, inHop, 64, !fader->isMixerOwned());
}

// Either output may be null. A group without a parent chain reports its own clock as the parent
// clock, so callers can schedule against it in both cases.
ZEVO_RESULT ChannelGroupI::getDSPClock(unsigned long long* clock, unsigned long long* parentClock)
{
    if (!mDSPTail)
        return ZEVO_ERR_DSP_NOTFOUND;
    if (clock)
        *clock = mDSPTail->dspClock();
    if (parentClock)
        *parentClock = (mParent && mParent->mDSPTail) ? mParent->mDSPTail->dspClock() : mDSPTail->dspClock();
    return ZEVO_OK;
}

// The master group's chain changes under the graph lock: a mixer thread takes the master head together with the
// queued graph edits, under that lock, so that it never starts a block from a head whose edits it lacks (a silent
// block) nor reads the pointer while it changes. Other groups' heads are not read by the mixer.
SystemI* ChannelGroupI::masterChainSystem()
{
    // A null result means that the chain edit needs no graph lock for this group.
    return mSystem && mSystem->mMasterChannelGroup == this ? mSystem : nullptr;
}

ZEVO_RESULT ChannelGroupI::addDSP(int index, DSPI* unit)
{
    {
        // The inner scope ends the lock before liveness is refreshed, since that may walk up the
        // tree and recompute gains.
        GraphLock lock(masterChainSystem());
        ZEVO_CHECK_RESULT(ChannelControlI::addDSP(index, unit));
    }
    int type = 0;
    if (unit->getType(&type) == ZEVO_OK && type == CHANNELGROUP_DSP_TYPE_RETURN)
        mReturnUnit = unit;
    // The new unit may be an object panner, which makes an otherwise idle group live; removing it
    // can do the reverse.
    return refreshLive();
}

ZEVO_RESULT ChannelGroupI::removeDSP(DSPI* unit)
{
    {
        GraphLock lock(masterChainSystem());
        ZEVO_CHECK_RESULT(ChannelControlI::removeDSP(unit));
    }
    // A null unit stands for removing the caller's units as a whole, so the remembered return unit
    // goes with them.
    if (!unit || unit == mReturnUnit)
        mReturnUnit = nullptr;
    return refreshLive();
}

ZEVO_RESULT ChannelGroupI::setDSPIndex(DSPI* unit, int index)
{
    GraphLock lock(masterChainSystem());
    // Reordering leaves the set of units as it was, so liveness needs no refresh here.
    return ChannelControlI::setDSPIndex(unit, index);
}

ZEVO_RESULT ChannelGroupI::setOcclusion(float direct, float reverb)
{
    // Checked before clamping because a NaN fails both comparisons and would come through the
    // clamp unchanged.
    if (!channelFloatIsValid(direct) || !channelFloatIsValid(reverb))
        return ZEVO_ERR_INVALID_FLOAT;
    mUserOcclusion[0] = direct < 0.0f ? 0.0f : (direct > 1.0f ? 1.0f : direct);
    mUserOcclusion[1] = reverb < 0.0f ? 0.0f : (reverb > 1.0f ? 1.0f : reverb);
    return setGeometryOcclusion(direct, reverb, false);
}

ZEVO_RESULT ChannelGroupI::setGeometryOcclusion(float direct, float reverb, bool setTargets)
{
    const float d = direct < 0.0f ? 0.0f : (direct > 1.0f ? 1.0f : direct);
    const float r = reverb < 0.0f ? 0.0f : (reverb > 1.0f ? 1.0f : reverb);
    mGeometryOcclusion[0] = d;
    mGeometryOcclusion[1] = r;
    // Targets move only when the caller asks. A plain refresh, such as the one for children below,
    // leaves a pending target as it is.
    if (setTargets) {
        mGeometryOcclusionTarget[0] = d;
        mGeometryOcclusionTarget[1] = r;
    }
    // Combines downwards like volume: a geometry occlusion of 0.5 under a parent factor of 0.8,
    // with no user occlusion, gives 0.5 * 0.8 = 0.4.
    mDirectOcclusionFactor = (1.0f - d) * (mParent ? mParent->mDirectOcclusionFactor : 1.0f) * (1.0f - mUserOcclusion[0]);
    mReverbOcclusionFactor = (1.0f - r) * (mParent ? mParent->mReverbOcclusionFactor : 1.0f) * (1.0f - mUserOcclusion[1]);
    for (LinkedListNode* n = mGroupHead.getNext(); n != &mGroupHead; n = n->getNext()) {
        ChannelGroupI* child = groupOf(n);
        // Children pass in their own stored values, so nothing about them changes except the
        // factors taken from the parent.
        ZEVO_CHECK_RESULT(child->setGeometryOcclusion(child->mGeometryOcclusion[0], child->mGeometryOcclusion[1], false));
    }
    return ZEVO_OK;
}

ZEVO_RESULT ChannelGroupI::getOcclusion(float* direct, float* reverb)
{
    if (direct)
        *direct = mGeometryOcclusion[0];
    if (reverb)
        *reverb = mGeometryOcclusion[1];
    return ZEVO_OK;
}

// A null argument leaves that end alone. When the head changes, the delay, pitch and active state
// have to move with it, as they belong to whichever unit is first in the chain.
ZEVO_RESULT ChannelGroupI::setDSPHeadTail(DSPI* head, DSPI* tail)
{
    const bool paused = (mFlags & CHANNELCONTROL_FLAG_PAUSED) != 0;
    DSPI* oldHead = mDSPHead;
    if (head)
        mDSPHead = head;
    if (tail)
        mDSPTail = tail;
    if (head && head != oldHead && oldHead) {
        // The delay the caller set, kept here: the old head's own fields are the mixer's, which may not have
        // taken the latest one yet.
        ZEVO_CHECK_RESULT(head->setDelay(mDelayStart, mDelayEnd, mDelayStopVoices != 0));
        ZEVO_CHECK_RESULT(head->setPitch(mPitch, true));
        // The old head is now an inner unit or on its way out, so it returns to neutral. If it
        // kept a pitch of 2.0, both units would carry it.
        ZEVO_CHECK_RESULT(oldHead->setPitch(1.0f, true));
        ZEVO_CHECK_RESULT(oldHead->setDelay(0, 0, false));
        ZEVO_CHECK_RESULT(head->setActive(!paused, true));
        ZEVO_CHECK_RESULT(oldHead->setActive(true, true));
    }
    return ZEVO_OK;
}

ZEVO_RESULT ChannelGroupI::isVirtual(bool* isVirtual)
{
    if (!isVirtual)
        return ZEVO_ERR_INVALID_PARAM;
    *isVirtual = false;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelGroupI::getNumSourceChannels(int* count)
{
    if (!count)
        return ZEVO_ERR_INVALID_PARAM;
    *count = 1;
    if (mDSPFader) {
        unsigned int mask = 0;
        int channels = 0;
        int mode = 0;
        ZEVO_CHECK_RESULT(mDSPFader->getChannelFormat(&mask, &channels, &mode));
        *count = channels ? channels : 1;
    }
    return ZEVO_OK;
}

ZEVO_RESULT ChannelGroupI::addToUpdateList()
{
    // A group that plays nothing joins the list when it comes to life (refreshLive), and takes its gains
    // then.
    if (!mLive) {
        mGainsStale = true;
        return ZEVO_OK;
    }
    // The link test lets this be called repeatedly without a second entry in the list.
    if (mSystem && !mUpdateNode.isLinked())
        mSystem->mChannelGroupUpdateHead.addTail(&mUpdateNode);
    setFlagBits(CHANNELCONTROL_FLAG_KEEP_UPDATING);
    return ZEVO_OK;
}

bool ChannelGroupI::wantsUpdates() const
{
    // Read atomically since the fade state can be changed by another thread; the relaxed order
    // suffices for a yes or no that is asked again later.
    const bool fading = mDSPFader && !__atomic_load_n(&((DSPFader*)mDSPFader)->mNoFadePoints, __ATOMIC_RELAXED);
    const bool needsWork = (mFlags & CHANNELCONTROL_FLAG_RETURN_BUS) || (mMode & CHANNEL_MODE_3D)
                           || !mGainModifierHead.isEmpty() || fading;
    // Internal mode keeps a group off the list even if it has per-update work.
    return needsWork && !(mMode & CHANNELGROUP_MODE_INTERNAL);
}

ZEVO_RESULT ChannelGroupI::checkUpdateList()
{
    if (wantsUpdates() && mLive)
        return addToUpdateList();
    // A live group leaves in two steps. The first call without work clears the flag and keeps the
    // node linked, so one more update passes; the next call finds the flag clear and unlinks it.
    // An idle group is unlinked at once.
    if ((mFlags & CHANNELCONTROL_FLAG_KEEP_UPDATING) && mLive)
        clearFlagBits(CHANNELCONTROL_FLAG_KEEP_UPDATING);
    else
        mUpdateNode.removeNode();
    return ZEVO_OK;
}

ZEVO_RESULT ChannelGroupI::update(int elapsedMs, bool synchronous)
{
    if (!mLive) {
        // The place where a group that went idle really leaves the list, as refreshLive() only
        // cleared its flag.
        mUpdateNode.removeNode();
        return ZEVO_OK;
    }
    ZEVO_CHECK_RESULT(updateGainModifiers(false));
    if (mMode & CHANNEL_MODE_3D)
        ZEVO_CHECK_RESULT(update3D(elapsedMs, synchronous));
    const float parentVolume = mParent ? mParent->mCombinedVolume : 1.0f;
    for (int i = 0; i < mNumDSPs; i++) {
        DSPI* unit = nullptr;
        if (getDSP(i, &unit) != ZEVO_OK)
            continue;
        int type = 0;
        if (unit->getType(&type) == ZEVO_OK && type == CHANNELGROUP_DSP_TYPE_OBJECTPAN)
            ZEVO_CHECK_RESULT(unit->setParameterFloat(8, parentVolume));
    }
    // Reached only when the steps above succeeded, so after an error the change stays marked for
    // the next update.
    clearFlagBits(CHANNELCONTROL_FLAG_3D_CHANGED);
    return ZEVO_OK;
}

// ---- Speaker levels ----

ZEVO_RESULT buildChannelLevelMatrix(const float levels[8], int sourceChannels, int outputChannels, float* matrix,
                                    int hop)
{
    // Rows are outputs and columns are sources, with rows hop floats apart, so hop must be at
    // least the source count.
    if (sourceChannels < 1 || outputChannels < 1 || sourceChannels > 32 || outputChannels > 32 || !matrix)
        return ZEVO_ERR_INVALID_PARAM;
    // Clears just the used part of each row; the floats between the source count and hop are left
    // as they were.
    for (int o = 0; o < outputChannels; o++)
        for (int i = 0; i < sourceChannels; i++)
            matrix[o * hop + i] = 0.0f;
    if (sourceChannels == 1) {
        // A mono source goes to each speaker at that speaker's level. Outputs past the eighth have
        // no level and stay silent.
        for (int o = 0; o < outputChannels && o < 8; o++)
            matrix[o * hop] = levels[o];
    } else if (sourceChannels == outputChannels) {
        // With equal counts channels keep to themselves. Those past the eighth pass at 1.0, so
        // with 12 channels, 8 to 11 are unchanged.
        for (int i = 0; i < sourceChannels; i++)
            matrix[i * hop + i] = i < 8 ? levels[i] : 1.0f;
    } else if (outputChannels == 2) {
        // Folds down to stereo by parity: even sources go left with the first level, odd ones
        // right with the second. Source 3 lands in row 1, column 3, with levels[1].
        for (int i = 0; i < sourceChannels; i++)
            matrix[(i & 1) * hop + i] = levels[i & 1];
    } else {
        // Other shapes, such as 6 sources into 8 outputs, are refused; the matrix has been zeroed
        // by then.
        return ZEVO_ERR_UNSUPPORTED;
    }
    return ZEVO_OK;
}

} // namespace Zevo
