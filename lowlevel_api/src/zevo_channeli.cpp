#include "zevo_channeli.h"

#include "zevo_autocleanup.h"
#include "zevo_debug.h"
#include "zevo_string.h"
#include "zevo_systemi.h"
#include "zevo_threadsafe.h"

#include <new>

namespace Zevo {

ChannelI::ChannelI()
    : mSystem(nullptr), mIndex(0), mHandleCurrent(0), mChannelGroup(nullptr), mSound(nullptr)
{
    mNode.setData(this);
}

ZEVO_RESULT ChannelI::init(int index, SystemI* system)
{
    mIndex = index;
    mSystem = system;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelI::getCurrentSound(SoundI** sound)
{
    if (!sound)
        return ZEVO_ERR_INVALID_PARAM;
    *sound = mSound;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelI::validate(uint32_t handle, ChannelI** channel, AutoUpdateLock* lock)
{
    if (!channel)
        return ZEVO_ERR_INVALID_PARAM;
    *channel = nullptr;
    uint32_t generation = (handle >> 1) & 0xFFFFu;
    int index = (int)((handle >> 17) & 0xFFFu);
    int slot = (int)((handle >> 29) & 7u);
    if (!(handle & 1u) || generation == 0)
        return ZEVO_ERR_INVALID_HANDLE;
    SystemI* system = nullptr;
    if (SystemI::getInstance(slot, &system) != ZEVO_OK || !system)
        return ZEVO_ERR_INVALID_HANDLE;
    if (!system->mChannelPool)
        return ZEVO_ERR_NOT_STARTED;
    if (index >= system->mNumChannels)
        return ZEVO_ERR_INVALID_HANDLE;
    if (lock)
        ZEVO_CHECK_RESULT(lock->set(system));

    ChannelI* entry = &system->mChannelPool[index];
    if (generation != 0xFFFFu && entry->mHandleCurrent != handle) {
        uint64_t current = (entry->mHandleCurrent >> 1) & 0xFFFFu;
        uint64_t difference = current - (uint64_t)generation;
        return difference < 2 ? ZEVO_ERR_INVALID_HANDLE : ZEVO_ERR_CHANNEL_REUSED;
    }
    *channel = entry;
    return ZEVO_OK;
}

ChannelGroupI::ChannelGroupI() : mCheck(ZEVO_CHANNELGROUP_CHECK), mSystem(nullptr), mName(nullptr), mParent(nullptr)
{
    mNode.setData(this);
    mSystemNode.setData(this);
}

ZEVO_RESULT ChannelGroupI::validate(const void* handle, ChannelGroupI** group, AutoUpdateLock* lock)
{
    if (!group)
        return ZEVO_ERR_INVALID_PARAM;
    *group = (ChannelGroupI*)handle;
    if (!handle || ((uintptr_t)handle & 3u) || ((const ChannelGroupI*)handle)->mCheck != ZEVO_CHANNELGROUP_CHECK) {
        *group = nullptr;
        return ZEVO_ERR_INVALID_HANDLE;
    }
    if (lock)
        ZEVO_CHECK_RESULT(lock->set((*group)->mSystem));
    return ZEVO_OK;
}

ZEVO_RESULT ChannelGroupI::create(SystemI* system, const char* name, ChannelGroupI** out)
{
    if (!out)
        return ZEVO_ERR_INVALID_PARAM;
    *out = nullptr;
    ChannelGroupI* group = ZEVO_NEW(ChannelGroupI);
    if (!group)
        return ZEVO_ERR_MEMORY;
    group->mSystem = system;
    if (name) {
        group->mName = stringDuplicate(name);
        if (!group->mName) {
            ZEVO_DELETE(group);
            return ZEVO_ERR_MEMORY;
        }
    }
    system->mChannelGroupHead.addHead(&group->mSystemNode);
    *out = group;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelGroupI::release()
{
    if (mSystem && mSystem->mMasterChannelGroup == this)
        return ZEVO_ERR_INVALID_HANDLE;
    return releaseInternal();
}

ZEVO_RESULT ChannelGroupI::releaseInternal()
{
    // Children move up to the parent, as when a group leaves the tree.
    while (!mGroupHead.isEmpty()) {
        ChannelGroupI* child = (ChannelGroupI*)mGroupHead.getNext()->getData();
        child->mNode.removeNode();
        child->mParent = mParent;
        if (mParent)
            mParent->mGroupHead.addTail(&child->mNode);
    }
    mNode.removeNode();
    mSystemNode.removeNode();
    if (mSystem && mSystem->mMasterChannelGroup == this)
        mSystem->mMasterChannelGroup = nullptr;
    if (mName)
        ZEVO_Memory_Free(mName);
    mCheck = 0;
    ZEVO_DELETE(this);
    return ZEVO_OK;
}

ZEVO_RESULT ChannelGroupI::getNumGroups(int* count)
{
    if (!count)
        return ZEVO_ERR_INVALID_PARAM;
    *count = mGroupHead.count();
    return ZEVO_OK;
}

ZEVO_RESULT ChannelGroupI::getNumChannels(int* count)
{
    if (!count)
        return ZEVO_ERR_INVALID_PARAM;
    // Channels join groups only when they play, which the channel layer does.
    *count = 0;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelGroupI::getParentGroup(ChannelGroupI** group)
{
    if (!group)
        return ZEVO_ERR_INVALID_PARAM;
    *group = mParent;
    return ZEVO_OK;
}

} // namespace Zevo
