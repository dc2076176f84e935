// The controls an event instance takes from the public interface: pitch, volume, pause, listener mask,
// reverb sends, channel priority and the other properties, timeline position and 3D attributes.
#include "zevo.h"
#include "zevo_debug.h"
#include "zevo_eventmodel.h"
#include "zevo_playback_attributes.h"
#include "zevo_playback_bus.h"
#include "zevo_playback_event.h"
#include "zevo_playbacksystem.h"

#include <climits>

namespace Zevo {

namespace {

/// Gives every channel below `group` the priority, depth first, child groups before the group's channels.
ZEVO_RESULT setPriorityBelow(ChannelGroup* group, int priority)
{
    int groups = 0;
    ZEVO_CHECK_RESULT(group->getNumGroups(&groups));
    for (int i = 0; i < groups; i++) {
        ChannelGroup* child = nullptr;
        ZEVO_CHECK_RESULT(group->getGroup(i, &child));
        ZEVO_CHECK_RESULT(setPriorityBelow(child, priority));
    }
    int channels = 0;
    ZEVO_CHECK_RESULT(group->getNumChannels(&channels));
    for (int i = 0; i < channels; i++) {
        Channel* channel = nullptr;
        ZEVO_CHECK_RESULT(group->getChannel(i, &channel));
        ZEVO_CHECK_RESULT(channel->setPriority(priority));
    }
    return ZEVO_OK;
}

ChannelGroup* groupOf(const EventInstance* instance)
{
    return instance->masterTrack() ? instance->masterTrack()->channelGroup() : nullptr;
}

} // namespace

ZEVO_RESULT EventInstance::setVolume(float volume)
{
    if (!mMasterTrack)
        return ZEVO_OK;
    return ZEVO_TRACE(mMasterTrack->setVolume(volume));
}

ZEVO_RESULT EventInstance::setPaused(bool paused)
{
    if (paused == mPaused)
        return ZEVO_OK;
    ZEVO_CHECK_RESULT(unhold());
    mPauseSettled = false;
    ChannelGroup* group = groupOf(this);
    if (!group) {
        mPaused = paused;
        return ZEVO_OK;
    }
    // Before playback, or still at the very start, there is nothing to fade.
    if (mPlaybackState < PlaybackState_Playing || (mPaused && mTimeline.getPosition() == 0)) {
        ZEVO_CHECK_RESULT(group->setPaused(paused));
        unsigned long long start = 0, end = 0;
        bool stopChannels = false;
        ZEVO_CHECK_RESULT(group->getDelay(&start, &end, &stopChannels));
        ZEVO_CHECK_RESULT(group->setDelay(start, 0, false));
        ZEVO_CHECK_RESULT(group->removeFadePoints(0, ~0ull));
        mPaused = paused;
        return ZEVO_OK;
    }
    // A playing instance ramps over 64 ticks placed behind the audio already scheduled; the update pauses the
    // group once the fade-out has run out.
    const unsigned long long kRamp = 64;
    if (!paused) {
        // The listeners may have moved in the updates that did not walk it.
        const uint32_t listenerChanges = mPlayback->listenerChangeCount();
        if (isDirty() || mPlayback->listenersChanged() || listenerChanges != mListenerChangesSeen)
            ZEVO_CHECK_RESULT(update3DAttributes());
        mListenerChangesSeen = listenerChanges;
        ZEVO_CHECK_RESULT(resetPositionDependentEffects());
        ZEVO_CHECK_RESULT(group->setPaused(false));
    }
    unsigned long long clock = 0, parentClock = 0;
    ZEVO_CHECK_RESULT(group->getDSPClock(&clock, &parentClock));
    const long long delay = mTimeline.rootScheduleDelay() - (long long)kRamp;
    const unsigned long long at = parentClock + (delay > 0 ? (unsigned long long)delay : 0);
    if (paused) {
        ZEVO_CHECK_RESULT(group->setFadePointRamp(at + kRamp, 0.0f));
        ZEVO_CHECK_RESULT(group->setDelay(0, at + kRamp, false));
    } else {
        ZEVO_CHECK_RESULT(group->removeFadePoints(0, ~0ull));
        ZEVO_CHECK_RESULT(group->addFadePoint(0, 0.0f));
        ZEVO_CHECK_RESULT(group->setFadePointRamp(at + kRamp, 1.0f));
        ZEVO_CHECK_RESULT(group->setDelay(at, 0, false));
    }
    mPaused = paused;
    return ZEVO_OK;
}

ZEVO_RESULT EventInstance::holdWhilePaused()
{
    ChannelGroup* group = groupOf(this);
    if (!group) {
        ZEVO_ASSERT_FAILED("cg");
        return ZEVO_ERR_INTERNAL;
    }
    unsigned long long clock = 0, parentClock = 0, start = 0, end = 0;
    bool stopChannels = false;
    ZEVO_CHECK_RESULT(group->getDSPClock(&clock, &parentClock));
    ZEVO_CHECK_RESULT(group->getDelay(&start, &end, &stopChannels));
    if (end >= parentClock)
        return ZEVO_OK;
    bool paused = false;
    ZEVO_CHECK_RESULT(group->getPaused(&paused));
    if (!paused)
        ZEVO_CHECK_RESULT(group->setPaused(true));
    mPauseSettled = true;
    return ZEVO_OK;
}

ZEVO_RESULT EventInstance::setReverbLevel(int index, float level)
{
    if (!ZEVO_ASSERT(index >= 0 && index < 4))
        return ZEVO_ERR_INVALID_PARAM;
    mReverbLevels[index] = level;
    ChannelGroup* group = groupOf(this);
    if (group && mPlaybackState > PlaybackState_DelayedForSampleData)
        return ZEVO_TRACE(group->setReverbProperties(index, level));
    return ZEVO_OK;
}

ZEVO_RESULT EventInstance::setChannelPriority(int priority)
{
    if (priority == mPriorityOverride)
        return ZEVO_OK;
    mPriorityOverride = priority;
    ChannelGroup* group = groupOf(this);
    return group ? ZEVO_TRACE(setPriorityBelow(group, channelPriority())) : ZEVO_OK;
}

namespace {

/// `value` truncated to a whole number, held within int's range (a cast of a float beyond it is undefined).
int wholeNumber(float value)
{
    if (!(value > -2147483648.0f))
        return value != value ? 0 : INT_MIN;
    if (value >= 2147483647.0f)
        return INT_MAX;
    return (int)value;
}

} // namespace

ZEVO_RESULT EventInstance::setProperty(int index, float value)
{
    if (index < 0 || index >= ZEVO_SARNEL_EVENT_PROPERTY_MAX) {
        ZEVO_ASSERT_FAILED("false");
        return ZEVO_ERR_INTERNAL;
    }
    mPropertyValues[index] = value;
    if (index == ZEVO_SARNEL_EVENT_PROPERTY_CHANNELPRIORITY)
        return ZEVO_TRACE(setChannelPriority(wholeNumber(value)));
    // The scheduling values reach the timeline as whole numbers (-1: its own again): the delay in output samples,
    // the look-ahead in timeline samples. The distances go to the master track's pan effects (their parameters 12
    // and 13; a negative value restores the effect's own).
    if (index == ZEVO_SARNEL_EVENT_PROPERTY_SCHEDULE_DELAY || index == ZEVO_SARNEL_EVENT_PROPERTY_SCHEDULE_LOOKAHEAD) {
        const int whole = wholeNumber(value);
        mPropertyValues[index] = (float)whole;
        if (index == ZEVO_SARNEL_EVENT_PROPERTY_SCHEDULE_DELAY)
            mTimeline.mDelayOverride = whole;
        else
            mTimeline.mLookaheadOverride = whole;
        return ZEVO_OK;
    }
    if (mMasterTrack && index == ZEVO_SARNEL_EVENT_PROPERTY_MINIMUM_DISTANCE)
        return ZEVO_TRACE(mMasterTrack->setPannerDistance(12, value));
    if (mMasterTrack && index == ZEVO_SARNEL_EVENT_PROPERTY_MAXIMUM_DISTANCE)
        return ZEVO_TRACE(mMasterTrack->setPannerDistance(13, value));
    return ZEVO_OK;
}

ZEVO_RESULT EventInstance::setTimelinePosition(uint64_t samples)
{
    return ZEVO_TRACE(mTimeline.setPosition(samples > 0xFFFFFFFFull ? 0xFFFFFFFFu : (uint32_t)samples));
}

} // namespace Zevo
