// The window an owning event instrument gives the nested instance it plays: a start and an end in the parent
// group's clock, a fade that cuts an instance which would play on past the end, and the prediction whether
// the instance ends by itself, in which case the end only lets it finish.
#include "zevo.h"
#include "zevo_channelgroupi.h"
#include "zevo_debug.h"
#include "zevo_instrumentmodel.h"
#include "zevo_parametermodel.h"
#include "zevo_playback_bus.h"
#include "zevo_playback_event.h"
#include "zevo_playback_parameter.h"
#include "zevo_playback_scheduling.h"

namespace Zevo {

ZEVO_RESULT EventInstance::setStopWhenIdle(bool stopWhenIdle)
{
    mStopWhenIdle = stopWhenIdle;
    if (stopWhenIdle && mFinished && mPlaybackState != PlaybackState_Stopped)
        return ZEVO_TRACE(stop(StopMode_AllowFadeOut, false));
    return ZEVO_OK;
}

ZEVO_RESULT EventInstance::setDelay(unsigned long long startClock, unsigned long long endClock, bool forceFade)
{
    ChannelGroup* group = mMasterTrack ? mMasterTrack->channelGroup() : nullptr;
    if (!group) {
        ZEVO_ASSERT_FAILED("masterTrack");
        return ZEVO_ERR_INTERNAL;
    }
    unsigned long long end = endClock;
    // A new window end replaces the fade of the last one.
    if (mFadeEndClock != 0 && mFadeEndClock != endClock) {
        ZEVO_CHECK_RESULT(group->removeFadePoints(0, ~0ull));
        mFadeEndClock = 0;
    }
    mNaturalEndClock = 0;
    if (endClock != 0) {
        bool finite = false;
        if (!forceFade)
            ZEVO_CHECK_RESULT(hasFiniteLength(&finite));
        if (finite) {
            // It ends by itself: the end only lets it stop at its natural end.
            mNaturalEndClock = endClock;
            end = 0;
        } else {
            mFadeEndClock = endClock;
            ZEVO_CHECK_RESULT(group->setFadePointRamp(endClock, 0.0f));
        }
    }
    return ZEVO_TRACE(group->setDelay(startClock, end, true));
}

ZEVO_RESULT EventInstance::getDelay(unsigned long long* startClock, unsigned long long* endClock) const
{
    ChannelGroup* group = mMasterTrack ? mMasterTrack->channelGroup() : nullptr;
    if (!group) {
        ZEVO_ASSERT_FAILED("masterTrack");
        return ZEVO_ERR_INTERNAL;
    }
    return ZEVO_TRACE(group->getDelay(startClock, endClock, nullptr));
}

ZEVO_RESULT EventInstance::hasFiniteLength(bool* finite)
{
    *finite = false;
    bool reaches = false;
    ZEVO_CHECK_RESULT(mTimeline.willReachEnd(&reaches));
    if (!reaches)
        return ZEVO_OK;
    // A parameter still on its way (seeking or with a velocity) may yet start or stop instruments.
    for (LinkedListNode* node = mParameters.getNext(); node != &mParameters; node = node->getNext()) {
        const ParameterInstance* parameter = static_cast<const ParameterInstance*>(node->getData());
        if (!parameter->hasReachedTarget() || parameter->parameterModel()->mVelocity != 0.0f)
            return ZEVO_OK;
    }
    for (int i = 0; i < mTriggeredInstrumentManager.count(); i++) {
        const InstrumentInstance* instance = mTriggeredInstrumentManager.at(i);
        if (!guidIsValid(instance->instrumentModel()->timeline()) && !instance->hasFiniteLength())
            return ZEVO_OK;
    }
    *finite = true;
    return ZEVO_OK;
}

ZEVO_RESULT EventInstance::setOwnerPitch(float pitch)
{
    if (!(pitch >= 0.0f)) {
        ZEVO_ASSERT_FAILED("pitch >= 0.0f");
        return ZEVO_ERR_INVALID_PARAM;
    }
    mOwnerPitch = pitch;
    return ZEVO_TRACE(applyPitch());
}

ZEVO_RESULT EventInstance::setOwnerVolume(float gain)
{
    if (!(gain >= 0.0f)) {
        ZEVO_ASSERT_FAILED("level >= 0.0f");
        return ZEVO_ERR_INVALID_PARAM;
    }
    if (!mMasterTrack)
        return ZEVO_OK;
    mMasterTrack->mOwnerLevel = gain;
    return ZEVO_TRACE(mMasterTrack->applyVolume());
}

ZEVO_RESULT EventInstance::updateWindow(bool* stopped)
{
    *stopped = false;
    ChannelGroup* group = mMasterTrack ? mMasterTrack->channelGroup() : nullptr;
    if (!group)
        return ZEVO_OK;
    const unsigned long long parentClock = mMasterTrack->mParentClock;
    // Without a window end of its own, a released nested instance follows the end of the group above it.
    bool parentEnded = false;
    if (mFadeEndClock == 0 && mStopWhenIdle) {
        // Every playing instance asks in every update, and the group above seldom has an end: the group and
        // its window are read without the engine's API lock, as this thread owns them, and only an end is
        // then read through the API, in the public clock it is compared in.
        ChannelGroupI* engineParent = nullptr;
        ZEVO_CHECK_RESULT(mMasterTrack->mGroupObject->getParentGroup(&engineParent));
        unsigned long long windowEnd = 0;
        if (engineParent)
            ZEVO_CHECK_RESULT(engineParent->getDelay(nullptr, &windowEnd, nullptr));
        if (windowEnd != 0) {
            ChannelGroup* parent = engineParent->publicHandle();
            unsigned long long start = 0, end = 0, above = 0, aboveParent = 0;
            ZEVO_CHECK_RESULT(parent->getDelay(&start, &end, nullptr));
            if (end != 0) {
                ZEVO_CHECK_RESULT(parent->getDSPClock(&above, &aboveParent));
                parentEnded = aboveParent >= end;
            }
        }
    }
    // The group above stops the instance's group at the end, and every block before it has been mixed: the
    // fade has run out by the first update that sees the end.
    if ((mFadeEndClock != 0 && parentClock >= mFadeEndClock) || parentEnded) {
        *stopped = true;
        return ZEVO_TRACE(stop(StopMode_Immediate, false));
    }
    if (mNaturalEndClock != 0 && parentClock >= mNaturalEndClock)
        mStopWhenIdle = true;
    return ZEVO_OK;
}

bool EventInstance::mayStillTrigger() const
{
    for (LinkedListNode* node = mTriggerStates.getNext(); node != &mTriggerStates; node = node->getNext()) {
        const TriggerState* state = static_cast<const TriggerState*>(node->getData());
        if (!state->mHasTimelineCondition && state->mVariableConditionCount > 0)
            return true;
    }
    return false;
}

} // namespace Zevo
