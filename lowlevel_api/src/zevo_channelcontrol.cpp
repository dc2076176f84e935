// Public ChannelControl, Channel and ChannelGroup methods.
#include "zevo.h"

#include "zevo_api_frame.h"
#include "zevo_channeli.h"
#include "zevo_systemi.h"
#include "zevo_threadsafe.h"

namespace Zevo {

namespace {

uint32_t channelHandle(const void* handle) { return (uint32_t)(uintptr_t)handle; }

bool isChannelHandle(const void* handle) { return ((uintptr_t)handle & 1u) != 0; }

} // namespace

ZEVO_RESULT ChannelControl::getSystemObject(System** system)
{
    ZEVO_RESULT result;
    SystemI* owner = nullptr;
    if (isChannelHandle(this)) {
        ChannelI* channel = nullptr;
        result = ChannelI::validate(channelHandle(this), &channel, nullptr);
        if (result == ZEVO_OK)
            owner = channel->mSystem;
    } else {
        ChannelGroupI* group = nullptr;
        result = ChannelGroupI::validate(this, &group, nullptr);
        if (result == ZEVO_OK)
            owner = group->mSystem;
    }
    if (result == ZEVO_OK) {
        if (!system)
            result = ZEVO_ERR_INVALID_PARAM;
        else
            *system = (System*)owner;
    }
    return ZEVO_REPORT(result, ZEVO_ERROR_OBJECT_CHANNELCONTROL, this, "ChannelControl::getSystemObject",
                       (void*)system);
}

ZEVO_RESULT Channel::getCurrentSound(Sound** sound)
{
    ChannelI* channel = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = ChannelI::validate(channelHandle(this), &channel, &lock);
    if (result == ZEVO_OK) {
        SoundI* current = nullptr;
        result = channel->getCurrentSound(sound ? &current : nullptr);
        if (result == ZEVO_OK)
            *sound = (Sound*)current;
    } else if (sound) {
        *sound = nullptr;
    }
    return ZEVO_REPORT(result, ZEVO_ERROR_OBJECT_CHANNEL, this, "Channel::getCurrentSound", (void*)sound);
}

ZEVO_RESULT ChannelGroup::release()
{
    ChannelGroupI* group = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = ChannelGroupI::validate(this, &group, &lock);
    if (result == ZEVO_OK)
        result = group->release();
    return ZEVO_REPORT0(result, ZEVO_ERROR_OBJECT_CHANNELGROUP, this, "ChannelGroup::release");
}

ZEVO_RESULT ChannelGroup::getNumGroups(int* numGroups)
{
    ChannelGroupI* group = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = ChannelGroupI::validate(this, &group, &lock);
    if (result == ZEVO_OK)
        result = group->getNumGroups(numGroups);
    return ZEVO_REPORT(result, ZEVO_ERROR_OBJECT_CHANNELGROUP, this, "ChannelGroup::getNumGroups", numGroups);
}

ZEVO_RESULT ChannelGroup::getNumChannels(int* numChannels)
{
    ChannelGroupI* group = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = ChannelGroupI::validate(this, &group, &lock);
    if (result == ZEVO_OK)
        result = group->getNumChannels(numChannels);
    return ZEVO_REPORT(result, ZEVO_ERROR_OBJECT_CHANNELGROUP, this, "ChannelGroup::getNumChannels", numChannels);
}

ZEVO_RESULT ChannelGroup::getParentGroup(ChannelGroup** parent)
{
    ChannelGroupI* group = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = ChannelGroupI::validate(this, &group, &lock);
    if (result == ZEVO_OK) {
        ChannelGroupI* found = nullptr;
        result = group->getParentGroup(parent ? &found : nullptr);
        if (result == ZEVO_OK)
            *parent = (ChannelGroup*)found;
    }
    return ZEVO_REPORT(result, ZEVO_ERROR_OBJECT_CHANNELGROUP, this, "ChannelGroup::getParentGroup", (void*)parent);
}

} // namespace Zevo
