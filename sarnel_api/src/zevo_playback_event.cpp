#include "zevo_playback_event.h"

#include "zevo.h"
#include "zevo_autocleanup.h"
#include "zevo_channelgroupi.h"
#include "zevo_debug.h"
#include "zevo_dsp_connectioni.h"
#include "zevo_dsp_fader.h"
#include "zevo_eventmodel.h"
#include "zevo_objectlookup.h"
#include "zevo_os_misc.h"
#include "zevo_parametermodel.h"
#include "zevo_playback_bus.h"
#include "zevo_playback_controller.h"
#include "zevo_playback_nested.h"
#include "zevo_playback_parameter.h"
#include "zevo_playback_snapshot.h"
#include "zevo_playbacksystem.h"
#include "zevo_property.h"
#include "zevo_snapshotmodel.h"
#include "zevo_systemi.h"
#include "zevo_threadsafe.h"
#include "zevo_timelinemodel.h"

#include <algorithm>

namespace Zevo {

namespace {

/// Milliseconds after which a start that waited for sample data is worth a warning.
const uint32_t kSampleWaitWarningMs = 50;
/// Seconds after the stop clock after which a DSP graph that does not go idle is worth a warning.
const float kIdleWarningSeconds = 10.0f;

uint32_t nowMs()
{
    unsigned int ms = 0;
    ZEVO_OS_Time_GetMs(&ms);
    return ms;
}

} // namespace

EventInstance::EventInstance(EventModel* model, TimelineModel* timeline, ObjectLookup* lookup,
                             PlaybackSystem* playback, int index, BusInstance* inputBus)
    : mPlayback(playback), mModel(model), mLookup(lookup), mInstanceIndex(index), mInputBus(inputBus),
      mTimeline(this, timeline, playback)
{
    mTimelockedInstrumentManager.mOwner = this;
    mTriggeredInstrumentManager.mOwner = this;
    mContainerNode.setData(this);
    if (playback)
        mModulators.mRate = playback->outputRate();
}

EventInstance::~EventInstance()
{
    if (mStopListSlot >= 0) {
        DynamicArray<EventInstance*>* list = mPlayback->stopList();
        if (list && mStopListSlot < list->count() && (*list)[mStopListSlot] == this)
            (*list)[mStopListSlot] = nullptr;
    }
    if (mRevisitSlot >= 0)
        mPlayback->forgetRevisit(this);
    if (mLeaveSlot >= 0)
        mPlayback->forgetLeave(this);
    if (mHeldSlot >= 0 && mParentContainer)
        mParentContainer->remove(this);
    if (mTimelockedInstrumentManager.close() != ZEVO_OK)
        ZEVO_ASSERT_FAILED("mTimelockedInstrumentManager.close() == ZEVO_OK");
    if (mTriggeredInstrumentManager.close() != ZEVO_OK)
        ZEVO_ASSERT_FAILED("mTriggeredInstrumentManager.close() == ZEVO_OK");
    poolDelete(mSnapshotInstance, ZEVO_SRC, __LINE__);
    mSnapshotInstance = nullptr;
    if (mFactory)
        destroyContent();
    if (mPreloaded && unloadSoundData() != ZEVO_OK)
        ZEVO_ASSERT_FAILED("unloadSoundData() == ZEVO_OK");
}

unsigned long long EventInstance::clock() const { return mMasterTrack ? mMasterTrack->clock() : 0; }

int EventInstance::channelPriority() const { return mPriorityOverride >= 0 ? mPriorityOverride : mModel->mPriority; }

void EventInstance::updatePublicState()
{
    switch (mPlaybackState) {
    case PlaybackState_Stopped:
        mPublicState = PublicState_Stopped;
        break;
    case PlaybackState_DelayedForSampleData:
        mPublicState = PublicState_Starting;
        break;
    case PlaybackState_Playing:
        mPublicState = mTimeline.isSustaining() ? PublicState_Sustaining : PublicState_Playing;
        break;
    default:
        mPublicState = PublicState_Stopping;
        break;
    }
    if (mCallbackInterface)
        mCallbackInterface->statePublished(this, mPublicState);
}

ZEVO_RESULT EventInstance::fireCallback(uint32_t type, void* parameter)
{
    if (!mCallbackInterface)
        return ZEVO_OK;
    return ZEVO_TRACE(mCallbackInterface->eventCallback(this, type, parameter));
}

ZEVO_RESULT EventInstance::setCallbackInterface(CallbackInterface* iface)
{
    if (mCallbackInterface && iface) {
        ZEVO_ASSERT_FAILED("!mCallbackInterface || !iface");
        return ZEVO_ERR_INVALID_PARAM;
    }
    // The plug-ins it reported to the interface it leaves report their end there first (a nested instance whose
    // instrument lets go of it plays on alone).
    if (mCallbackInterface && !iface)
        ZEVO_CHECK_RESULT(firePluginsDestroyed());
    mCallbackInterface = iface;
    return ZEVO_OK;
}

ZEVO_RESULT EventInstance::leaveNestedOwner(EventInstance* above)
{
    mHandsBackTo = above;
    return ZEVO_TRACE(setCallbackInterface(nullptr));
}

ZEVO_RESULT EventInstance::loadSoundData()
{
    if (mPreloaded) {
        ZEVO_ASSERT_FAILED("!mPreloaded");
        return ZEVO_ERR_INTERNAL;
    }
    mPreloaded = true;
    ZEVO_RESULT result = mModel->mAPIData.acquireForInstance(mPlayback, mLookup);
    if (result != ZEVO_OK) {
        // The reference was counted before the load failed; give it back so that nothing stays held.
        mPreloaded = false;
        mModel->mAPIData.releaseForInstance(mLookup);
    }
    return ZEVO_TRACE(result);
}

ZEVO_RESULT EventInstance::unloadSoundData()
{
    if (!mPreloaded) {
        ZEVO_ASSERT_FAILED("mPreloaded");
        return ZEVO_ERR_INTERNAL;
    }
    ZEVO_CHECK_RESULT(mModel->mAPIData.releaseForInstance(mLookup));
    mPreloaded = false;
    return ZEVO_OK;
}

ZEVO_RESULT EventInstance::start()
{
    // Started or stopped from inside the update (a bus's voice limit, a nested start): a parked instance is
    // brought up to date first, as a command would have it.
    if (mParked)
        ZEVO_CHECK_RESULT(mPlayback->wakeParked());
    ZEVO_CHECK_RESULT(unhold());
    bool restart = false;
    if (mPlaybackState != PlaybackState_Stopped) {
        mRestarting = true;
        restart = mPlaybackState != PlaybackState_DelayedForSampleData;
        ZEVO_CHECK_RESULT(stopImmediate(true));
        if (mPlaybackState != PlaybackState_Stopped)
            ZEVO_ASSERT_FAILED("mPlaybackState == PlaybackState_Stopped");
    }
    bool ok = false;
    ZEVO_CHECK_RESULT(canStart(&ok));
    if (ok && mInputBus)
        ZEVO_CHECK_RESULT(mInputBus->canStartEvent(this, &ok));
    if (!ok) {
        updatePublicState();
        return ZEVO_TRACE(fireCallback(EventCallback_StartFailed, nullptr));
    }
    mStartCounter = mPlayback->nextStartCounter();
    mModel->mAPIData.mLastStartClock = mPlayback->lastUpdateClock();
    if (mInputBus) {
        ZEVO_CHECK_RESULT(mInputBus->addPolyphonyEvent(this, true));
        mPolyphonyRegistered = true;
    }
    ZEVO_CHECK_RESULT(mParentContainer->add(this));
    if (!restart)
        ZEVO_CHECK_RESULT(fireCallback(EventCallback_Starting, nullptr));
    const ZEVO_RESULT begun = beginPlayback(restart);
    if (begun == ZEVO_OK)
        return ZEVO_OK;
    // A start that cannot be carried out in full (an allocation failing while its content is scheduled) is
    // taken back: the instance does not play part of its content with nothing said, the game hears START_FAILED.
    if (mPlaybackState != PlaybackState_Stopped)
        ZEVO_CHECK_RESULT(stopImmediate(true));
    ZEVO_CHECK_RESULT(fireCallback(EventCallback_StartFailed, nullptr));
    return ZEVO_TRACE(begun);
}

ZEVO_RESULT EventInstance::canStart(bool* ok)
{
    *ok = false;
    const unsigned long long last = mModel->mAPIData.mLastStartClock;
    if (last != ~0ull) {
        const unsigned long long cooldown =
            (unsigned long long)(mModel->mTriggerCooldown * (float)mPlayback->outputRate());
        if (mPlayback->lastUpdateClock() < last + cooldown)
            return ZEVO_OK;
    }
    if (!mParentContainer) {
        ZEVO_ASSERT_FAILED("mParentContainer");
        return ZEVO_ERR_INTERNAL;
    }
    // Counted only as far as the limit: fewer started instances than the limit cannot reach it.
    const int limit = mParentContainer->maximumPolyphony();
    int active = 0;
    if (limit <= mParentContainer->playingCount())
        active = mParentContainer->countActive(limit);
    if (active >= limit) {
        switch (mParentContainer->polyphonyLimitBehavior()) {
        case PolyphonyLimitBehavior::None:
            return ZEVO_OK;
        case PolyphonyLimitBehavior::StealOldest:
        case PolyphonyLimitBehavior::StealQuietest:
            ZEVO_CHECK_RESULT(mParentContainer->stealForStart());
            break;
        default:
            break;
        }
    }
    *ok = true;
    return ZEVO_OK;
}

ZEVO_RESULT EventInstance::connectToInputBus()
{
    if (!mInputBus || !mMasterTrack || mMasterTrack->output())
        return ZEVO_OK;
    ZEVO_CHECK_RESULT(mMasterTrack->connectOutput(mInputBus));
    mInputBus->mRefCount++;
    return ZEVO_OK;
}

ZEVO_RESULT EventInstance::leaveMixIfIdle(bool* done)
{
    *done = true;
    if (mPlaybackState != PlaybackState_Stopped || mReleaseWhenStopped || !mInputBus || !mMasterTrack
        || mMasterTrack->output() != mInputBus)
        return ZEVO_OK;
    bool idle = false;
    ZEVO_CHECK_RESULT(isIdle(&idle));
    *done = idle;
    return idle ? ZEVO_TRACE(mMasterTrack->leaveOutput()) : ZEVO_OK;
}

ZEVO_RESULT EventInstance::beginPlayback(bool restart)
{
    if (mLeaveSlot >= 0)
        mPlayback->forgetLeave(this);
    ZEVO_CHECK_RESULT(connectToInputBus());
    // A nested instance's sample data belongs to its root event, which waited for it.
    if (mCallbackInterface && !mNestedOwner) {
        uint32_t loading = SampleLoadingState_Loaded;
        if (mPreloaded)
            ZEVO_CHECK_RESULT(mModel->mAPIData.getSampleLoadingState(&loading));
        if (loading == SampleLoadingState_Loading) {
            if (mPlaybackState != PlaybackState_DelayedForSampleData && mPlaybackState != PlaybackState_Stopped)
                ZEVO_ASSERT_FAILED("mPlaybackState == PlaybackState_DelayedForSampleData || mPlaybackState == "
                                   "PlaybackState_Stopped");
            if (mPlaybackState == PlaybackState_Stopped) {
                mPlaybackState = PlaybackState_DelayedForSampleData;
                mSampleWaitStart = nowMs();
                updatePublicState();
            }
            return ZEVO_OK;
        }
        if (mPlaybackState == PlaybackState_DelayedForSampleData) {
            const uint32_t waited = nowMs() - mSampleWaitStart;
            if (waited >= kSampleWaitWarningMs)
                debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "EventInstance::update",
                         "Event %s waited %d milliseconds for sample data to load.  Preload sample data to avoid "
                         "this delay.\n",
                         GuidText(mModel->id()).c_str(), (int)waited);
        }
    }
    ChannelGroup* group = mMasterTrack->channelGroup();
    ZEVO_CHECK_RESULT(group->removeFadePoints(0, ~0ull));
    mDopplerScale = mModel->mDopplerScale * 0.01f;
    ZEVO_CHECK_RESULT(update3DAttributes());
    mListenerChangesSeen = mPlayback->listenerChangeCount();
    ZEVO_CHECK_RESULT(resetPositionDependentEffects());
    mPlaybackState = PlaybackState_Playing;
    ZEVO_CHECK_RESULT(syncClock());
    ZEVO_CHECK_RESULT(applyRoutingState());
    const unsigned long long now = clock();
    mLastUpdateClock = now;
    const unsigned long long startClock = now + mTimeline.scheduleDelayTicks();
    ZEVO_CHECK_RESULT(mTimelockedInstrumentManager.stopAll(startClock));
    ZEVO_CHECK_RESULT(mTriggeredInstrumentManager.stopAll(startClock));
    mTimelockedInstrumentManager.mClock = now;
    mTriggeredInstrumentManager.mClock = now;
    mModulators.setCurrentClock(now);
    ZEVO_CHECK_RESULT(mModulators.start(now));
    ZEVO_CHECK_RESULT(startContent());
    // The parameters' automation holds before anything is scheduled: what an instrument reads as it is
    // scheduled (its trigger chance, its initial seek) is the automated value, as what it hears later is.
    for (int i = 0; i < mParameterLayouts.count(); i++)
        ZEVO_CHECK_RESULT(mParameterLayouts[i]->activateControllers());
    ZEVO_CHECK_RESULT(mTimeline.start(now));
    ZEVO_CHECK_RESULT(mTimeline.beginScheduling());
    for (int i = 0; i < mParameterLayouts.count(); i++)
        ZEVO_CHECK_RESULT(mParameterLayouts[i]->startInstruments());
    // The first start: the track effects have heard nothing yet, and take the values the automation now gives
    // them as they would have taken them authored, without a glide from the values they were made with.
    if (!mEffectsSettled && mMasterTrack) {
        mEffectsSettled = true;
        ZEVO_CHECK_RESULT(mMasterTrack->settleTrackEffects());
    }
    updatePublicState();
    return ZEVO_TRACE(fireCallback(restart ? EventCallback_Restarted : EventCallback_Started, nullptr));
}

ZEVO_RESULT EventInstance::stop(StopMode mode, bool suppressStoppedCallback)
{
    if (mParked)
        ZEVO_CHECK_RESULT(mPlayback->wakeParked());
    ZEVO_CHECK_RESULT(unhold());
    ZEVO_CHECK_RESULT(unregisterPolyphony());
    const bool delayed = mPlaybackState == PlaybackState_DelayedForSampleData;
    if (mode == StopMode_Immediate || delayed)
        return ZEVO_TRACE(stopImmediate(suppressStoppedCallback));
    if (mPlaybackState != PlaybackState_Playing)
        return ZEVO_OK;
    return mode == StopMode_AllowFadeOut ? ZEVO_TRACE(beginRelease()) : ZEVO_TRACE(scheduleStop());
}

ZEVO_RESULT EventInstance::stopImmediate(bool suppressStoppedCallback)
{
    if (mParked)
        ZEVO_CHECK_RESULT(mPlayback->wakeParked());
    ZEVO_CHECK_RESULT(unhold());
    ZEVO_CHECK_RESULT(unregisterPolyphony());
    ZEVO_CHECK_RESULT(mTimelockedInstrumentManager.close());
    ZEVO_CHECK_RESULT(mTriggeredInstrumentManager.close());
    mTimeline.reset();
    mPlaybackState = PlaybackState_Stopped;
    if (mFactory)
        ZEVO_CHECK_RESULT(stopContent());
    if (mSnapshotInstance)
        ZEVO_CHECK_RESULT(mSnapshotInstance->setActive(false));
    mFinished = false;
    mIdleWarningLogged = false;
    ZEVO_CHECK_RESULT(applyRoutingState());
    if (mParentContainer)
        mParentContainer->remove(this);
    // Ended and kept, its master track (its voices stopped) leaves the mix once the mixer has found it idle, as
    // one stopped with its fade-out does, so that an instance kept for reuse costs the mixer nothing meanwhile
    // however it stopped. Left at once, its units would keep the volume and pan they last heard and ramp from
    // them on the next start.
    if (!suppressStoppedCallback && !mReleaseWhenStopped && mInputBus && mMasterTrack
        && mMasterTrack->output() == mInputBus)
        mPlayback->leaveWhenIdle(this);
    updatePublicState();
    if (suppressStoppedCallback)
        return ZEVO_OK;
    // The owner may end with it: it looks again in this update, whether the walk has passed it or not.
    if (mNestedOwner)
        mPlayback->revisitOwner(mNestedOwner->owner());
    ZEVO_CHECK_RESULT(fireCallback(EventCallback_Stopped, nullptr));
    if (mReleaseWhenStopped)
        return ZEVO_TRACE(destroy());
    return ZEVO_OK;
}

ZEVO_RESULT EventInstance::beginRelease()
{
    // Instruments whose envelopes have a release stage play it out before the stop is scheduled.
    ZEVO_CHECK_RESULT(syncClock());
    ZEVO_CHECK_RESULT(mModulators.keyOff(clock()));
    const unsigned long long at = clock() + mTimeline.scheduleDelayTicks();
    for (InstrumentInstanceManager* manager : { &mTimelockedInstrumentManager, &mTriggeredInstrumentManager })
        for (int i = 0; i < manager->count(); i++)
            manager->at(i)->releaseModulators(at);
    mPlaybackState = PlaybackState_Releasing;
    updatePublicState();
    return ZEVO_OK;
}

ZEVO_RESULT EventInstance::unregisterPolyphony()
{
    if (!mPolyphonyRegistered)
        return ZEVO_OK;
    mPolyphonyRegistered = false;
    return mInputBus ? ZEVO_TRACE(mInputBus->removePolyphonyEvent(this)) : ZEVO_OK;
}

bool EventInstance::eventModulatorsReleasing() const
{
    return mModulators.isKeyedOff() && mModulators.anyNeedsRelease() && !mModulators.allFinished();
}

bool EventInstance::instrumentsReleasing() const
{
    for (const InstrumentInstanceManager* manager : { &mTimelockedInstrumentManager, &mTriggeredInstrumentManager })
        for (int i = 0; i < manager->count(); i++)
            if (manager->at(i)->isReleasing())
                return true;
    return false;
}

ZEVO_RESULT EventInstance::scheduleStop()
{
    ZEVO_CHECK_RESULT(syncClock());
    // The block of lead lets sounding instruments stop on a block's edge; with none left there is nothing to
    // wait for but the graph's idle.
    if (mTimelockedInstrumentManager.count() == 0 && mTriggeredInstrumentManager.count() == 0) {
        mStopClock = clock();
        mPlaybackState = PlaybackState_WaitingForIdle;
        updatePublicState();
        return ZEVO_OK;
    }
    mStopClock = clock() + mPlayback->dspBufferLength();
    ZEVO_CHECK_RESULT(mTimelockedInstrumentManager.stopAll(mStopClock));
    ZEVO_CHECK_RESULT(mTriggeredInstrumentManager.stopAll(mStopClock));
    mPlaybackState = PlaybackState_StopScheduled;
    updatePublicState();
    return ZEVO_OK;
}

ZEVO_RESULT EventInstance::syncClock()
{
    if (mPlaybackState == PlaybackState_Stopped || !mMasterTrack)
        return ZEVO_OK;
    return ZEVO_TRACE(mMasterTrack->refreshClock());
}

ZEVO_RESULT EventInstance::isIdle(bool* idle) const
{
    *idle = true;
    return mMasterTrack ? ZEVO_TRACE(mMasterTrack->isIdle(idle)) : ZEVO_OK;
}

ZEVO_RESULT EventInstance::update(float elapsedSeconds)
{
    if (mPlaybackState == PlaybackState_Stopped)
        return ZEVO_OK;
    if (mPlaybackState == PlaybackState_DelayedForSampleData) {
        ZEVO_CHECK_RESULT(beginPlayback(false));
        if (mPlaybackState == PlaybackState_DelayedForSampleData)
            return ZEVO_OK;
    }
    mRestartedThisUpdate = mRestarting;
    mRestarting = false;
    // A deferred instance may have missed the updates in which the listeners changed.
    const uint32_t listenerChanges = mPlayback->listenerChangeCount();
    if (isDirty() || mPlayback->listenersChanged() || listenerChanges != mListenerChangesSeen)
        ZEVO_CHECK_RESULT(update3DAttributes());
    mListenerChangesSeen = listenerChanges;
    const unsigned long long now = clock();
    mLastUpdateClock = now;
    if (!mPaused)
        mModulators.setCurrentClock(now);
    if (mPaused) {
        // Nothing moves on while paused, so the timeline position holds.
        ZEVO_CHECK_RESULT(holdWhilePaused());
    } else if (mPlaybackState == PlaybackState_Playing) {
        mTimelockedInstrumentManager.mClock = now;
        mTriggeredInstrumentManager.mClock = now;
        if (!mParameters.isEmpty())
            ZEVO_CHECK_RESULT(updateParameters(elapsedSeconds));
        ZEVO_CHECK_RESULT(mTimeline.update(now));
        ZEVO_CHECK_RESULT(mTimelockedInstrumentManager.update(now));
        ZEVO_CHECK_RESULT(mTriggeredInstrumentManager.update(now));
        if (mSnapshotInstance)
            ZEVO_CHECK_RESULT(updateSnapshotState());
        bool cut = false;
        ZEVO_CHECK_RESULT(updateWindow(&cut));
        if (cut)
            return ZEVO_OK;
        // A snapshot holds until it is stopped; a nested instance that its owner keeps waits for its parameters.
        if (mTriggeredInstrumentManager.count() == 0 && mTimeline.isFinished() && !mSnapshotInstance) {
            mFinished = true;
            if (mReleaseWhenStopped || mStopWhenIdle || !mayStillTrigger())
                ZEVO_CHECK_RESULT(stop(StopMode_AllowFadeOut, false));
        }
    }
    if (mPlaybackState == PlaybackState_Releasing && !mPaused) {
        // Release stages play on; the instruments end by themselves when theirs are over.
        mTimelockedInstrumentManager.mClock = now;
        mTriggeredInstrumentManager.mClock = now;
        ZEVO_CHECK_RESULT(mTimelockedInstrumentManager.update(now));
        ZEVO_CHECK_RESULT(mTriggeredInstrumentManager.update(now));
    }
    if (mPlaybackState == PlaybackState_Releasing && !instrumentsReleasing() && !eventModulatorsReleasing())
        ZEVO_CHECK_RESULT(scheduleStop());
    if (mPlaybackState == PlaybackState_StopScheduled) {
        ZEVO_CHECK_RESULT(mTimelockedInstrumentManager.stopAll(mStopClock));
        ZEVO_CHECK_RESULT(mTriggeredInstrumentManager.stopAll(mStopClock));
        // Every block before the stop clock has been mixed: the instruments have rendered all they were to.
        if (now >= mStopClock)
            mPlaybackState = PlaybackState_WaitingForIdle;
    }
    if (mPlaybackState == PlaybackState_WaitingForIdle) {
        ZEVO_CHECK_RESULT(mTimelockedInstrumentManager.close());
        ZEVO_CHECK_RESULT(mTriggeredInstrumentManager.close());
        bool idle = false;
        ZEVO_CHECK_RESULT(isIdle(&idle));
        float volume = 1.0f;
        ZEVO_CHECK_RESULT(mMasterTrack->channelGroup()->getVolume(&volume));
        if (idle || volume == 0.0f) {
            ZEVO_CHECK_RESULT(stop(StopMode_Immediate, false));
            // Ended and silent, and kept: its master track leaves the mix until it starts again, as before its
            // first start, so that an instance kept for reuse costs the mixer nothing meanwhile.
            if (idle && mPlaybackState == PlaybackState_Stopped && !mReleaseWhenStopped && mInputBus && mMasterTrack
                && mMasterTrack->output() == mInputBus)
                ZEVO_CHECK_RESULT(mMasterTrack->leaveOutput());
            return ZEVO_OK;
        }
        const float waited = (float)(now - mStopClock) / (float)mPlayback->outputRate();
        if (waited >= kIdleWarningSeconds && !mIdleWarningLogged) {
            debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "EventInstance::update",
                     "Event %s has waited %.1f seconds for DSP graph to go idle - check for plugins that may be "
                     "keeping it active\n",
                     GuidText(mModel->id()).c_str(), (double)waited);
            mIdleWarningLogged = true;
        }
    }
    updatePublicState();
    // Paused and still, it leaves the walk until something reaches it.
    if (mPaused && holdable())
        ZEVO_CHECK_RESULT(mParentContainer->hold(this));
    return ZEVO_OK;
}

bool EventInstance::holdable() const
{
    // A nested instance's owner reaches it without a call; a restart is reported by the update after it.
    return mPauseSettled && mPlaybackState == PlaybackState_Playing && mParentContainer && !mNestedOwner
        && !mInAPICall && !mReleased && !mRestarting && !mRestartedThisUpdate && !mParked && !mVirtual
        && mListenerChangesSeen == mPlayback->listenerChangeCount() && !isDirty()
        && mParentContainer->mayHold();
}

ZEVO_RESULT EventInstance::unhold()
{
    return mHeldSlot >= 0 && mParentContainer ? ZEVO_TRACE(mParentContainer->unhold(this)) : ZEVO_OK;
}

bool EventInstance::parkableUntil(unsigned long long now, unsigned long long* wake) const
{
    return mParameters.isEmpty() && mParameterLayouts.count() == 0 && quietUntil(now, wake);
}

bool EventInstance::deferrableUntil(unsigned long long now, unsigned long long* wake) const
{
    return (!mParameters.isEmpty() || mParameterLayouts.count() > 0) && mPositionDependentEffects.count() == 0
           && mDopplerScale == 0.0f && mListenerChangesSeen == mPlayback->listenerChangeCount()
           && parametersOnlyAutomateSounds() && quietUntil(now, wake);
}

namespace {

void prefetchBytes(const void* block, size_t bytes)
{
    const char* p = static_cast<const char*>(block);
    for (size_t at = 0; at < bytes; at += 64)
        __builtin_prefetch(p + at);
}

} // namespace

void EventInstance::prefetchForTeardown(int step) const
{
    const InstrumentInstanceManager* managers[] = { &mTimelockedInstrumentManager, &mTriggeredInstrumentManager };
    const ChannelGroupI* group = mMasterTrack ? mMasterTrack->mGroupObject : nullptr;
    switch (step) {
    case 0:
        prefetchBytes(this, sizeof(*this));
        break;
    case 1:
        if (mMasterTrack)
            prefetchBytes(mMasterTrack, sizeof(BusInstance));
        if (mCallbackInterface)
            prefetchBytes(mCallbackInterface, 256);
        for (const InstrumentInstanceManager* manager : managers)
            if (manager->count() > 0)
                __builtin_prefetch(manager->instances());
        if (mParameterLayouts.count() > 0)
            __builtin_prefetch(&mParameterLayouts[0]);
        __builtin_prefetch(mParameters.getNext());
        break;
    case 2:
        if (group)
            prefetchBytes(group, sizeof(ChannelGroupI));
        for (const InstrumentInstanceManager* manager : managers)
            for (int i = 0; i < manager->count(); i++)
                prefetchBytes(manager->at(i), sizeof(SoundSourceInstrumentInstance));
        for (int i = 0; i < mParameterLayouts.count(); i++)
            __builtin_prefetch(mParameterLayouts[i]);
        break;
    case 3:
        // The fader is the group's from its creation to its release (the head of its chain may change).
        if (group && group->mDSPFader)
            prefetchBytes(group->mDSPFader, sizeof(DSPFader));
        break;
    default:
        // Then the fader's own connection (from the fader's creation to its release), then that
        // connection's public slot. The connections in and out of the fader are the mixer's to change: not read.
        if (const DSPFader* fader = group ? static_cast<const DSPFader*>(group->mDSPFader) : nullptr) {
            if (const DSPConnectionI* connection = fader->mConnection) {
                if (step == 4)
                    prefetchBytes(connection, sizeof(DSPConnectionI));
                else
                    HandleTable<DSPConnectionI, 12u>::instance().prefetch(
                        __atomic_load_n(&connection->mHandleEntry, __ATOMIC_ACQUIRE));
            }
        }
        break;
    }
}

bool EventInstance::parametersOnlyAutomateSounds() const
{
    for (LinkedListNode* node = mParameters.getNext(); node != &mParameters; node = node->getNext()) {
        const ParameterInstance* parameter = static_cast<const ParameterInstance*>(node->getData());
        const ParameterModel* model = parameter->parameterModel();
        if (model->mType != 0 || model->mVelocity != 0.0f || model->mSeekSpeed != 0.0f
            || (model->mSeekSpeedAsymmetric && model->mSeekSpeedDown != 0.0f) || !parameter->hasReachedTarget()
            || parameter->findProperty(PropertyIndex::Value))
            return false;
    }
    for (int i = 0; i < mParameterLayouts.count(); i++) {
        const ParameterLayoutInstance* layout = mParameterLayouts[i];
        if (layout->model()->mInstruments.count() > 0)
            return false;
        // Its parameter is one of the event's own (a global one moves without a command on this instance).
        bool own = layout->parameter() == nullptr;
        for (LinkedListNode* node = mParameters.getNext(); !own && node != &mParameters; node = node->getNext())
            own = node->getData() == layout->parameter();
        if (!own)
            return false;
        const LinkedListNode& controllers = layout->controllers();
        for (const LinkedListNode* n = controllers.getNext(); n != &controllers; n = n->getNext()) {
            const AutomationDistributor* target =
                static_cast<const ControllerInstance*>(n->getData())->distributor();
            if (!target || !target->owner() || target->owner()->type() != ModelType_WaveformInstrument
                || !target->property()
                || (target->property()->index() != PropertyIndex::Volume
                    && target->property()->index() != PropertyIndex::Pitch))
                return false;
        }
    }
    return true;
}

bool EventInstance::quietUntil(unsigned long long now, unsigned long long* wake) const
{
    if (mPlaybackState != PlaybackState_Playing || !mVirtual || mPaused || mRestarting || mRestartedThisUpdate
        || mInAPICall || mNestedOwner || mSnapshotInstance || !mMasterTrack || mFadeEndClock != 0
        || !mStopWhenIdle || mLastUpdateClock != now || mMasterTrack->clock() != now
        || mMasterTrack->mParentClock != now || isDirty() || mTriggeredInstrumentManager.count() > 0
        || !mModulators.isEmpty() || !mTimeline.quietUntil(wake))
        return false;
    for (int i = 0; i < mTimelockedInstrumentManager.count(); i++)
        if (!mTimelockedInstrumentManager.at(i)->quietUntil(wake))
            return false;
    if (mNaturalEndClock != 0 && mNaturalEndClock < *wake)
        *wake = mNaturalEndClock;
    // A window end on the group above stops the instance (see `updateWindow`).
    ChannelGroupI* engineParent = nullptr;
    if (!mMasterTrack->mGroupObject || mMasterTrack->mGroupObject->getParentGroup(&engineParent) != ZEVO_OK)
        return false;
    unsigned long long windowEnd = 0;
    if (engineParent && (engineParent->getDelay(nullptr, &windowEnd, nullptr) != ZEVO_OK || windowEnd != 0))
        return false;
    // Two blocks early, so that the update before anything is due is an ordinary one.
    const unsigned long long margin = 2ull * (unsigned long long)mPlayback->dspBufferLength();
    if (*wake <= now + margin)
        return false;
    *wake -= margin;
    return true;
}

ZEVO_RESULT EventInstance::unpark(unsigned long long updateClock, bool clocksRead, unsigned long long clock)
{
    if (!mMasterTrack)
        return ZEVO_OK;
    const unsigned long long own = clocksRead ? mMasterTrack->clock() : clock;
    const unsigned long long parent = clocksRead ? mMasterTrack->mParentClock : clock;
    ZEVO_RESULT result = ZEVO_OK;
    const bool wasInCall = mInAPICall;
    const bool wasReleased = mReleased;
    if (mPlaybackState == PlaybackState_Playing && mLastUpdateClock < updateClock) {
        // Held as in a call, so that an end it reached (none is due before its wake clock) cannot free it here.
        mInAPICall = true;
        mMasterTrack->setClocks(updateClock, updateClock);
        result = update(0.0f);
        mInAPICall = wasInCall;
    }
    if (mMasterTrack)
        mMasterTrack->setClocks(own, parent);
    if (result == ZEVO_OK && !wasInCall && !wasReleased && mReleased)
        result = mPlayback->destroyEventInstance(this);
    return ZEVO_TRACE(result);
}

uint32_t EventInstance::timelinePosition() const
{
    return mParked ? mTimeline.positionAt(mPlayback->walkClock()) : mTimeline.getPosition();
}

ZEVO_RESULT EventInstance::release()
{
    if (mPlaybackState != PlaybackState_Stopped) {
        mReleaseWhenStopped = true;
        return ZEVO_OK;
    }
    return ZEVO_TRACE(destroy());
}

void EventInstance::markForDestruction()
{
    if (!mReleased)
        mPlayback->noteReleasedInstance(this);
    mReleased = true;
}

ZEVO_RESULT EventInstance::destroy()
{
    if (!mReleased)
        mPlayback->noteReleasedInstance(this);
    mReleased = true;
    if (mInAPICall)
        return ZEVO_OK;
    return ZEVO_TRACE(mPlayback->destroyEventInstance(this));
}

void EventInstance::setInAPICall(bool inCall)
{
    if (inCall == mInAPICall)
        return;
    // A call reaches a held instance: it is walked again, and held again by an update that finds it still.
    if (inCall && mHeldSlot >= 0 && unhold() != ZEVO_OK)
        ZEVO_ASSERT_FAILED("unhold() == ZEVO_OK");
    mInAPICall = inCall;
    if (!inCall && mReleased && !mDestroying && mPlayback->destroyEventInstance(this) != ZEVO_OK)
        ZEVO_ASSERT_FAILED("mPlaybackSystem->destroyEventInstance(this) == ZEVO_OK");
}

ZEVO_RESULT EventInstance::setVirtual(bool isVirtual)
{
    if (isVirtual == mVirtual)
        return ZEVO_OK;
    mVirtual = isVirtual;
    return ZEVO_TRACE(applyRoutingState());
}

ZEVO_RESULT EventInstance::applyRoutingState()
{
    // A stopped instance has no channels left, so only a virtual one needs its master track silenced. The
    // mute keeps the group's clock running, so a voice that becomes audible again resumes in time.
    if (!mMasterTrack || !mMasterTrack->channelGroup())
        return ZEVO_OK;
    const bool connected = mPlaybackState != PlaybackState_Stopped && !mVirtual;
    if (connected == mConnected)
        return ZEVO_OK;
    mConnected = connected;
    return ZEVO_TRACE(mMasterTrack->channelGroup()->setMute(mVirtual));
}

int EventInstanceContainer::maximumPolyphony() const { return mEventModel->mMaximumPolyphony; }

uint32_t EventInstanceContainer::polyphonyLimitBehavior() const { return mEventModel->mPolyphonyLimitBehavior; }

ZEVO_RESULT EventInstanceContainer::add(EventInstance* instance)
{
    if (isFiled(instance))
        return ZEVO_OK;
    if (!mRegistered)
        ZEVO_CHECK_RESULT(instance->playback()->registerContainer(this));
    // One stopped while virtual stays so until a walk makes it audible again.
    if (instance->isVirtual())
        mMayHoldVirtual = true;
    mTailFrom = -1;
    ZEVO_CHECK_RESULT(mParking.add(Parking()));
    const ZEVO_RESULT result = mSortedByImportance.add(instance);
    if (result != ZEVO_OK) {
        mParking.erase(mParking.count() - 1);
        return ZEVO_TRACE(result);
    }
    instance->mStartedSlot = mSortedByImportance.count() - 1;
    mListChanges++;
    return ZEVO_OK;
}

bool EventInstanceContainer::isFiled(const EventInstance* instance) const
{
    const int slot = instance->mStartedSlot;
    return slot >= 0 && slot < mSortedByImportance.count() && mSortedByImportance[slot] == instance;
}

int EventInstanceContainer::countActive(int limit) const
{
    // A held instance plays, paused.
    int active = mHeld.count();
    EventInstance* const* items = mSortedByImportance.data();
    for (int i = 0; i < mSortedByImportance.count() && active < limit; i++) {
        const int32_t state = items[i] ? items[i]->playbackState() : PlaybackState_Stopped;
        if (state == PlaybackState_DelayedForSampleData || state == PlaybackState_Playing)
            active++;
    }
    return active;
}

void EventInstanceContainer::compact()
{
    if (mHoles == 0)
        return;
    EventInstance** items = mSortedByImportance.data();
    Parking* entries = mParking.data();
    const int n = mSortedByImportance.count();
    int kept = 0;
    int walkIndex = -1;
    for (int i = 0; i < n; i++) {
        if (i == mWalkIndex)
            walkIndex = kept;
        if (!items[i])
            continue;
        if (kept != i) {
            items[kept] = items[i];
            entries[kept] = entries[i];
            items[kept]->mStartedSlot = kept;
        }
        kept++;
    }
    mWalkIndex = walkIndex >= 0 ? walkIndex : kept;
    mSortedByImportance.resize(kept);
    mParking.resize(kept);
    mHoles = 0;
    mTailFrom = -1;
}

bool EventInstanceContainer::mayHold() const
{
    // Within a virtualising limit nothing is ranked; beyond it every started instance is, each update.
    return polyphonyLimitBehavior() != PolyphonyLimitBehavior::Virtualize
        || playingCount() <= maximumPolyphony();
}

ZEVO_RESULT EventInstanceContainer::hold(EventInstance* instance)
{
    if (instance->mHeldSlot >= 0 || !isFiled(instance))
        return ZEVO_OK;
    // Room first: taken out of the started list, it must find its place here.
    ZEVO_CHECK_RESULT(mHeld.reserve(mHeld.count() + 1));
    PlaybackSystem* playback = instance->playback();
    remove(instance);
    mHeld.add(instance);
    instance->mHeldSlot = mHeld.count() - 1;
    playback->noteHeld(1);
    return ZEVO_OK;
}

namespace {

/// Takes `instance` out of `held` in constant time (the last one takes its place).
void dropHeld(DynamicArray<EventInstance*>& held, EventInstance* instance)
{
    const int slot = instance->mHeldSlot;
    instance->mHeldSlot = -1;
    if (slot < 0 || slot >= held.count() || held[slot] != instance) {
        ZEVO_ASSERT_FAILED("held[slot] == instance");
        return;
    }
    EventInstance* last = held[held.count() - 1];
    held[slot] = last;
    last->mHeldSlot = slot;
    held.erase(held.count() - 1);
    if (last == instance)
        instance->mHeldSlot = -1;
    instance->playback()->noteHeld(-1);
}

} // namespace

ZEVO_RESULT EventInstanceContainer::unhold(EventInstance* instance)
{
    if (instance->mHeldSlot < 0)
        return ZEVO_OK;
    dropHeld(mHeld, instance);
    return ZEVO_TRACE(add(instance));
}

ZEVO_RESULT EventInstanceContainer::unholdAll()
{
    while (mHeld.count() > 0)
        ZEVO_CHECK_RESULT(unhold(mHeld[mHeld.count() - 1]));
    return ZEVO_OK;
}

void EventInstanceContainer::remove(EventInstance* instance)
{
    if (instance->mHeldSlot >= 0)
        dropHeld(mHeld, instance);
    if (isFiled(instance)) {
        const int i = instance->mStartedSlot;
        if (mParking[i].wake != 0)
            (mParking[i].deferred ? mDeferredCount : mParkedCount)--;
        mParking[i] = Parking();
        instance->setParked(false);
        instance->mStartedSlot = -1;
        mSortedByImportance[i] = nullptr;
        mHoles++;
        mTailFrom = -1;
        mListChanges++;
    }
    if (startedCount() == 0) {
        mSortedByImportance.resize(0);
        mParking.resize(0);
        mHoles = 0;
        if (mRegistered)
            instance->playback()->unregisterContainer(this);
    }
}

namespace {

/// Sorts most important first: later starts for stealing the oldest, louder ones for the quietest; equals keep
/// their order. Each instance's key is read once, not per comparison (a parked one's is the one kept beside
/// it), and a list already in order (what most updates find) is left as it is without sorting. Every key
/// read is kept in `parking`, which is ordered with the list.
bool sortInstances(DynamicArray<EventInstance*>& list, DynamicArray<EventInstanceContainer::Parking>& parking,
                   bool byStartOrder)
{
    bool ordered = true;
    {
        // The audibilities are read from the engine's objects under one hold of its update lock.
        AutoUpdateLock lock;
        System* system = list.count() > 0 ? list[0]->playback()->mSystem : nullptr;
        if (!byStartOrder && system && lock.set((SystemI*)system) != ZEVO_OK)
            ZEVO_ASSERT_FAILED("lock.set(system) == ZEVO_OK");
        // Raw storage: with thousands parked this runs over them reading nothing else.
        EventInstanceContainer::Parking* entries = parking.data();
        EventInstance* const* items = list.data();
        const int n = list.count() < parking.count() ? list.count() : parking.count();
        for (int i = 0; i < n; i++) {
            EventInstanceContainer::Parking& entry = entries[i];
            if (byStartOrder)
                entry.key = (float)items[i]->startCounter();
            else if (entry.wake == 0)
                entry.key = items[i]->audibility();
            if (i > 0 && entry.key > entries[i - 1].key)
                ordered = false;
        }
    }
    if (ordered)
        return false;
    struct Keyed
    {
        EventInstance* instance;
        EventInstanceContainer::Parking parking;
    };
    DynamicArray<Keyed> keyed;
    if (keyed.reserve(list.count()) != ZEVO_OK) {
        ZEVO_ASSERT_FAILED("keyed.reserve(list.count()) == ZEVO_OK");
        return false;
    }
    for (int i = 0; i < list.count(); i++)
        keyed.add(Keyed { list[i], parking[i] });
    std::stable_sort(keyed.data(), keyed.data() + keyed.count(),
                     [](const Keyed& a, const Keyed& b) { return a.parking.key > b.parking.key; });
    for (int i = 0; i < list.count(); i++) {
        list[i] = keyed[i].instance;
        list[i]->mStartedSlot = i;
        parking[i] = keyed[i].parking;
    }
    return true;
}

} // namespace

ZEVO_RESULT EventInstanceContainer::stealForStart()
{
    // The held ones count and may be stolen: they are ranked with the others.
    ZEVO_CHECK_RESULT(unholdAll());
    compact();
    if (sortInstances(mSortedByImportance, mParking, polyphonyLimitBehavior() == PolyphonyLimitBehavior::StealOldest)) {
        mListChanges++;
        mTailFrom = -1;
    }
    const int m = maximumPolyphony();
    int counted = 0;
    for (int i = 0; i < mSortedByImportance.count(); i++) {
        EventInstance* evt = mSortedByImportance[i];
        // A place left by one that a stop took out.
        if (!evt)
            continue;
        const int32_t state = evt->playbackState();
        if (state != PlaybackState_DelayedForSampleData && state != PlaybackState_Playing)
            continue;
        counted++;
        if (counted >= m)
            ZEVO_CHECK_RESULT(evt->stop(StopMode_NextBlock, false));
    }
    return ZEVO_OK;
}

ZEVO_RESULT EventInstanceContainer::readParentClocks()
{
    // A parked instance's clocks are read again in the update its wake clock comes (an awake one's wake
    // clock is 0).
    compact();
    const int n = mSortedByImportance.count();
    if (n == 0)
        return ZEVO_OK;
    if (mParking.count() != n) {
        ZEVO_ASSERT_FAILED("mParking.count() == mSortedByImportance.count()");
        for (int i = 0; i < n; i++)
            ZEVO_CHECK_RESULT(mSortedByImportance[i]->syncClock());
        return ZEVO_ERR_INTERNAL;
    }
    const unsigned long long now = mSortedByImportance[0]->playback()->sampledClock();
    const Parking* entries = mParking.data();
    EventInstance* const* items = mSortedByImportance.data();
    const int end = walkedCount(now);
    for (int i = 0; i < end; i++)
        if (entries[i].wake <= now && items[i])
            ZEVO_CHECK_RESULT(items[i]->syncClock());
    return ZEVO_OK;
}

ZEVO_RESULT EventInstanceContainer::updateInstances(float elapsedSeconds)
{
    compact();
    PlaybackSystem* playback = mSortedByImportance.count() > 0 ? mSortedByImportance[0]->playback() : nullptr;
    const unsigned long long now = playback ? playback->sampledClock() : 0;
    int i = 0;
    while (i < mSortedByImportance.count()) {
        // Past the parked ones whose wake clock lies ahead, reading nothing else (and none of the tail that
        // is known to be parked until later), and past the places of those taken out during this walk.
        const Parking* entries = mParking.data();
        EventInstance* const* items = mSortedByImportance.data();
        const int n = walkedCount(now);
        while (i < n && (!items[i] || entries[i].wake > now))
            i++;
        if (i >= n)
            break;
        mWalkIndex = i;
        EventInstance* current = items[i];
        if (mParking[i].wake != 0) {
            // Its clocks were read for this update: it catches up with the last update it skipped first.
            mParking[i].wake = 0;
            (mParking[i].deferred ? mDeferredCount : mParkedCount)--;
            current->setParked(false);
            ZEVO_CHECK_RESULT(current->unpark(playback->previousWalkClock(), true, 0));
            // A compaction meanwhile moved the walk's place with it.
            i = mWalkIndex;
            if (i >= mSortedByImportance.count() || mSortedByImportance[i] != current)
                continue;
        }
        ZEVO_CHECK_RESULT(current->update(elapsedSeconds));
        i = mWalkIndex;
        if (i < mSortedByImportance.count() && mSortedByImportance[i] != current)
            continue;
        i++;
    }
    mWalkIndex = mSortedByImportance.count();
    compact();
    return ZEVO_OK;
}

ZEVO_RESULT EventInstanceContainer::wakeParked(int walk, unsigned long long updateClock,
                                               unsigned long long previousClock, unsigned long long clock,
                                               bool deferred)
{
    if (mParkedCount == 0 && (!deferred || mDeferredCount == 0))
        return ZEVO_OK;
    compact();
    mTailFrom = -1;
    // Taken out first: bringing one up to date must not see the list change under the walk.
    DynamicArray<EventInstance*> woken;
    DynamicArray<unsigned long long> at;
    for (int i = 0; i < mSortedByImportance.count(); i++) {
        if (mParking[i].wake == 0 || (mParking[i].deferred && !deferred))
            continue;
        mParking[i].wake = 0;
        (mParking[i].deferred ? mDeferredCount : mParkedCount)--;
        mSortedByImportance[i]->setParked(false);
        const bool passed = walk > 0 || (walk == 0 && i < mWalkIndex);
        ZEVO_CHECK_RESULT(woken.add(mSortedByImportance[i]));
        ZEVO_CHECK_RESULT(at.add(passed ? updateClock : previousClock));
    }
    for (int i = 0; i < woken.count(); i++)
        ZEVO_CHECK_RESULT(woken[i]->unpark(at[i], false, clock));
    return ZEVO_OK;
}

ZEVO_RESULT EventInstanceContainer::applyVirtualization()
{
    // A virtualising limit that the started instances exceed (by a start, or a limit set since) ranks them
    // all.
    if (mHeld.count() > 0 && !mayHold())
        ZEVO_CHECK_RESULT(unholdAll());
    compact();
    if (mSortedByImportance.count() == 0 || polyphonyLimitBehavior() != PolyphonyLimitBehavior::Virtualize)
        return ZEVO_OK;
    const int n = mSortedByImportance.count();
    const int m = maximumPolyphony();
    // Within the limit every instance is audible: only one left virtual needs the walk.
    if (n <= m && !mMayHoldVirtual)
        return ZEVO_OK;
    if (m < n) {
        mMayHoldVirtual = true;
        if (sortInstances(mSortedByImportance, mParking, false)) {
            mListChanges++;
            mTailFrom = -1;
        }
    }
    // The same list in the same order under the same limit as at the last walk: each instance is already
    // audible or virtual as it would be made now.
    if (mVirtualizedAt != mListChanges || mVirtualizedLimit != m) {
        // One made audible updates again, brought up to this update first: a parked one wakes the others with
        // it, a deferred one alone.
        PlaybackSystem* playback = mSortedByImportance[0]->playback();
        for (int i = 0; i < n && i < m; i++)
            if (mParking[i].wake != 0 && !mParking[i].deferred) {
                ZEVO_CHECK_RESULT(
                    wakeParked(1, playback->walkClock(), playback->walkClock(), playback->sampledClock(), false));
                break;
            }
        mTailFrom = -1;
        DynamicArray<EventInstance*> promoted;
        for (int i = 0; i < n && i < m; i++)
            if (mParking[i].wake != 0 && mParking[i].deferred) {
                mParking[i].wake = 0;
                mDeferredCount--;
                mSortedByImportance[i]->setParked(false);
                ZEVO_CHECK_RESULT(promoted.add(mSortedByImportance[i]));
            }
        for (int i = 0; i < promoted.count(); i++)
            ZEVO_CHECK_RESULT(promoted[i]->unpark(playback->walkClock(), false, playback->sampledClock()));
        compact();
        if (mSortedByImportance.count() != n) {
            ZEVO_ASSERT_FAILED("mSortedByImportance.count() == n");
            return ZEVO_ERR_INTERNAL;
        }
        for (int i = 0; i < n; i++)
            ZEVO_CHECK_RESULT(mSortedByImportance[i]->setVirtual(i >= m));
        mVirtualizedAt = mListChanges;
        mVirtualizedLimit = m;
    }
    mMayHoldVirtual = m < n;
    // The virtual ones with nothing due until a clock ahead skip their updates until then.
    PlaybackSystem* playback = mSortedByImportance[0]->playback();
    const bool parking = playback->parkingAllowed();
    const bool deferral = playback->deferralAllowed();
    const unsigned long long now = playback->sampledClock();
    // A tail known to be parked until later has no instance to park.
    if (m < n && (parking || deferral) && !(mTailFrom == m && mTailWake > now)) {
        Parking* entries = mParking.data();
        for (int i = m; i < n; i++) {
            if (entries[i].wake != 0)
                continue;
            EventInstance* instance = mSortedByImportance[i];
            unsigned long long wake = ~0ull;
            if (parking && instance->parkableUntil(now, &wake)) {
                entries[i].wake = wake;
                entries[i].deferred = false;
                mParkedCount++;
                playback->noteParked(this);
                instance->setParked(true);
            } else if (deferral && instance->deferrableUntil(now, &(wake = ~0ull))) {
                entries[i].wake = wake;
                entries[i].deferred = true;
                entries[i].since = playback->walkCount();
                mDeferredCount++;
                playback->noteDeferred(this);
                instance->setParked(true);
            }
        }
    }
    // The earliest wake clock of the virtual ones, 0 while one is awake.
    if (m < n && !(mTailFrom == m && mTailWake > now)) {
        const Parking* entries = mParking.data();
        unsigned long long earliest = ~0ull;
        for (int i = m; i < n && earliest != 0; i++)
            if (entries[i].wake < earliest)
                earliest = entries[i].wake;
        mTailWake = earliest;
        mTailFrom = earliest != 0 ? m : -1;
    }
    return ZEVO_TRACE(refreshDeferred());
}

namespace {

/// Walks after which a deferred instance's automation is worked out again, and how many may be in one update.
const uint32_t kRefreshAfterWalks = 8;
const int kRefreshesPerUpdate = 16;

} // namespace

ZEVO_RESULT EventInstanceContainer::refreshDeferred()
{
    if (mDeferredCount == 0)
        return ZEVO_OK;
    compact();
    const int n = mParking.count() < mSortedByImportance.count() ? mParking.count() : mSortedByImportance.count();
    if (n == 0)
        return ZEVO_OK;
    PlaybackSystem* playback = mSortedByImportance[0]->playback();
    const uint32_t walks = playback->walkCount();
    const unsigned long long now = playback->sampledClock();
    const unsigned long long margin = 2ull * (unsigned long long)playback->dspBufferLength();
    Parking* entries = mParking.data();
    EventInstance* const* items = mSortedByImportance.data();
    int budget = kRefreshesPerUpdate;
    int i = mRefreshCursor < n ? mRefreshCursor : 0;
    for (int seen = 0; seen < n && budget > 0; seen++, i = i + 1 < n ? i + 1 : 0) {
        Parking& entry = entries[i];
        if (!entry.deferred || entry.wake <= 1 || walks - entry.since < kRefreshAfterWalks)
            continue;
        // Its sounds take the values set since; a new pitch may bring their ends closer: it wakes two blocks
        // before the earliest, or in the next update (any clock has passed 1) when that is nearer.
        unsigned long long wake = ~0ull;
        bool quiet = false;
        ZEVO_CHECK_RESULT(items[i]->refreshAutomation(&wake, &quiet));
        entry.since = walks;
        if (!quiet || wake <= now + margin)
            entry.wake = 1;
        else if (wake - margin < entry.wake)
            entry.wake = wake - margin;
        if (entry.wake < mTailWake)
            mTailWake = entry.wake;
        budget--;
    }
    mRefreshCursor = i;
    return ZEVO_OK;
}

ZEVO_RESULT EventInstance::refreshAutomation(unsigned long long* wake, bool* quiet)
{
    // Held as in a call: nothing the automation does may end the instance here.
    const bool wasInCall = mInAPICall;
    mInAPICall = true;
    ZEVO_RESULT result = ZEVO_OK;
    {
        PropertyUpdateBatch batch;
        for (LinkedListNode* node = mParameters.getNext(); result == ZEVO_OK && node != &mParameters;
             node = node->getNext())
            result = static_cast<ParameterInstance*>(node->getData())->applyPendingValue();
        const ZEVO_RESULT closed = batch.close();
        if (result == ZEVO_OK)
            result = closed;
    }
    mInAPICall = wasInCall;
    ZEVO_CHECK_RESULT(result);
    *quiet = true;
    for (int i = 0; i < mTimelockedInstrumentManager.count(); i++)
        if (!mTimelockedInstrumentManager.at(i)->quietUntil(wake))
            *quiet = false;
    return ZEVO_OK;
}

ZEVO_RESULT EventInstance::createSnapshotInstance()
{
    SnapshotModel* model = mLookup->get<SnapshotModel>(mModel->snapshot());
    if (!model) {
        ZEVO_ASSERT_FAILED("snapshot");
        return ZEVO_ERR_INTERNAL;
    }
    return ZEVO_TRACE(mPlayback->snapshotManager()->createInstance(model, this, mFactory, &mSnapshotInstance));
}

ZEVO_RESULT EventInstance::updateSnapshotState()
{
    // Active unless the master track still waits for a start delay that lies ahead.
    ChannelGroup* group = mMasterTrack ? mMasterTrack->channelGroup() : nullptr;
    unsigned long long start = 0;
    if (group)
        ZEVO_CHECK_RESULT(group->getDelay(&start, nullptr, nullptr));
    const bool waiting = start != 0 && start > mMasterTrack->mParentClock;
    return ZEVO_TRACE(mSnapshotInstance->setActive(!waiting));
}

} // namespace Zevo
