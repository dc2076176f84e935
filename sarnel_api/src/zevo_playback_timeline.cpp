#include "zevo_playback_timeline.h"

#include "zevo.h"
#include "zevo_debug.h"
#include "zevo_eventmodel.h"
#include "zevo_instrumentmodel.h"
#include "zevo_objectlookup.h"
#include "zevo_playback_bus.h"
#include "zevo_playback_event.h"
#include "zevo_playbacksystem.h"
#include "zevo_timelinemodel.h"

namespace Zevo {

namespace {

/// Scheduling delay of scheduling kind 2 (events that stream), in ticks.
const long long kStreamingScheduleDelay = 8192;

} // namespace

uint32_t ticksToTimelineSamples(unsigned long long ticks, int rate)
{
    unsigned long long samples = rate == (int)TIMELINE_RATE || rate <= 0 ? ticks : ticks * TIMELINE_RATE / (unsigned)rate;
    return samples > 0xFFFFFFFFull ? 0xFFFFFFFFu : (uint32_t)samples;
}

unsigned long long timelineSamplesToTicks(uint32_t samples, int rate)
{
    if (rate == (int)TIMELINE_RATE || rate <= 0)
        return samples;
    return (unsigned long long)samples * (unsigned)rate / TIMELINE_RATE;
}

uint32_t addPositions(uint32_t a, uint32_t b)
{
    const unsigned long long sum = (unsigned long long)a + b;
    return sum > 0xFFFFFFFFull ? 0xFFFFFFFFu : (uint32_t)sum;
}

TimelineInstance::TimelineInstance(EventInstance* owner, TimelineModel* model, PlaybackSystem* playback)
    : mOwner(owner), mModel(model), mPlayback(playback)
{
}

long long TimelineInstance::getScheduleDelay() const
{
    if (mDelayOverride != -1)
        return mDelayOverride;
    switch (mOwner->model()->effectiveSchedulingMode()) {
    case 0:
    case 4:
        return 0;
    case 2:
        return kStreamingScheduleDelay;
    case 1:
    case 3: {
        float pitch = 1.0f;
        BusInstance* master = mOwner->masterTrack();
        if (master && master->channelGroup() && master->channelGroup()->getPitch(&pitch) != ZEVO_OK) {
            ZEVO_ASSERT_FAILED("masterTrack->channelGroup()->getPitch(&pitch) == ZEVO_OK");
            return 0;
        }
        const float m = mPlayback->isAsynchronous() ? 1.0f : 2.0f;
        return (long long)(m * pitch * (float)mPlayback->dspBufferLength());
    }
    default:
        ZEVO_ASSERT_FAILED("false");
        return 0;
    }
}

unsigned long long TimelineInstance::scheduleDelayTicks() const
{
    const long long delay = getScheduleDelay();
    return delay > 0 ? (unsigned long long)delay : 0;
}

unsigned long long TimelineInstance::clockForPosition(uint32_t position) const
{
    const int rate = mPlayback->outputRate();
    if (position >= mCursorPosition)
        return mCursorClock + timelineSamplesToTicks(position - mCursorPosition, rate);
    const unsigned long long back = timelineSamplesToTicks(mCursorPosition - position, rate);
    return mCursorClock > back ? mCursorClock - back : 0;
}

ZEVO_RESULT TimelineInstance::start(unsigned long long now)
{
    mCursorClock = now + scheduleDelayTicks();
    mCursorPosition = 0;
    mPosition = 0;
    mScheduledTo = 0;
    mScheduledAll = false;
    mLength = 0;
    if (mModel)
        ZEVO_CHECK_RESULT(mModel->length(&mLength));
    // Markers, beats, sustain points and transitions are not played yet: said once per timeline instance.
    if (mModel && !mUnplayedLogged
        && (mModel->mNamedMarkers.count() > 0 || mModel->mTempoMarkers.count() > 0 || mModel->mSustainPoints.count() > 0
            || !mModel->mTransitionRegions.isEmpty())) {
        debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "TimelineInstance::start",
                 "Timeline %s: markers, beats, sustain points and transitions are not played yet\n",
                 GuidText(mModel->id()).c_str());
        mUnplayedLogged = true;
    }
    mRunning = true;
    return ZEVO_OK;
}

void TimelineInstance::reset()
{
    mRunning = false;
    mPosition = 0;
    mScheduledTo = 0;
    mScheduledAll = false;
}

ZEVO_RESULT TimelineInstance::beginScheduling() { return ZEVO_TRACE(update(mCursorClock)); }

ZEVO_RESULT TimelineInstance::setPosition(uint32_t position)
{
    if (!mRunning)
        return ZEVO_OK;
    const unsigned long long seekClock = mOwner->clock() + scheduleDelayTicks();
    ZEVO_CHECK_RESULT(mOwner->timelocked().stopAll(seekClock));
    mCursorClock = seekClock;
    mCursorPosition = position;
    mPosition = position;
    mScheduledTo = position;
    mScheduledAll = false;
    mSeeking = true;
    ZEVO_RESULT result = update(seekClock);
    mSeeking = false;
    return ZEVO_TRACE(result);
}

ZEVO_RESULT TimelineInstance::update(unsigned long long now)
{
    if (!mRunning)
        return ZEVO_OK;
    const int rate = mPlayback->outputRate();
    mPosition = now > mCursorClock ? addPositions(mCursorPosition, ticksToTimelineSamples(now - mCursorClock, rate))
                                   : mCursorPosition;
    uint32_t window = ticksToTimelineSamples(scheduleDelayTicks(), rate);
    window = addPositions(window, (uint32_t)(mPlayback->mLookAhead > 0 ? mPlayback->mLookAhead : 0));
    if (window == 0)
        window = 1;
    return ZEVO_TRACE(scheduleUpTo(addPositions(mPosition, window)));
}

ZEVO_RESULT TimelineInstance::scheduleUpTo(uint32_t windowEnd)
{
    if (!mModel || mScheduledAll || windowEnd <= mScheduledTo)
        return ZEVO_OK;
    uint32_t furthest = 0;
    ZEVO_CHECK_RESULT(scheduleEntries(mModel->mTimeLockedInstruments, true, windowEnd, &furthest));
    ZEVO_CHECK_RESULT(scheduleEntries(mModel->mTriggeredInstruments, false, windowEnd, &furthest));
    mScheduledTo = windowEnd;
    mScheduledAll = windowEnd > furthest;
    return ZEVO_OK;
}

ZEVO_RESULT TimelineInstance::scheduleEntries(const DynamicArray<TimelineEntry>& entries, bool timelocked,
                                              uint32_t windowEnd, uint32_t* furthest)
{
    for (int i = 0; i < entries.count(); i++) {
        const TimelineEntry& entry = entries[i];
        *furthest = *furthest > entry.start ? *furthest : entry.start;
        // Entries starting in [scheduled-to, window end); after a seek also those whose region holds the
        // new position: a timelocked one starts part-way, a triggered one from its start.
        const uint32_t end = addPositions(entry.start, entry.length);
        const bool partWay = mSeeking && entry.start < mScheduledTo && end > mScheduledTo;
        if (!partWay && (entry.start < mScheduledTo || entry.start >= windowEnd))
            continue;
        InstrumentModel* model = mOwner->lookup()->get<InstrumentModel>(entry.instrument);
        if (!model) {
            ZEVO_ASSERT_FAILED("instrument");
            return ZEVO_ERR_INTERNAL;
        }
        uint32_t position = entry.start;
        if (!partWay && !admitStart(model, end, &position))
            continue;
        InstrumentInstance* instance = nullptr;
        ZEVO_CHECK_RESULT(createInstrumentInstance(mOwner, model, &instance));
        ZEVO_RESULT result = instance->prepare();
        if (result == ZEVO_OK)
            result = timelocked ? mOwner->timelocked().add(instance) : mOwner->triggered().add(instance);
        else
            destroyInstrumentInstance(instance);
        ZEVO_CHECK_RESULT(result);
        if (!timelocked) {
            // Triggered instruments play their content to its end, whatever the region's length.
            ZEVO_CHECK_RESULT(instance->start(partWay ? mCursorClock : clockForPosition(position), 0));
            continue;
        }
        const unsigned long long stopClock = clockForPosition(end);
        if (partWay) {
            ZEVO_CHECK_RESULT(instance->startPartWay(mCursorClock, entry.length ? stopClock : 0,
                                                     mScheduledTo - entry.start));
            continue;
        }
        ZEVO_CHECK_RESULT(instance->start(clockForPosition(position), entry.length ? stopClock : 0));
    }
    return ZEVO_OK;
}

bool TimelineInstance::admitStart(InstrumentModel* model, uint32_t end, uint32_t* position)
{
    // Trigger chance: a chance of 100 or more never draws.
    if (model->mTriggerChance < 100.0f && mPlayback->getRandomFloat(0.0f, 100.0f) > model->mTriggerChance)
        return false;
    // Trigger delay in milliseconds, drawn between the minimum and the maximum.
    if (model->mTriggerDelayMaximum > 0.0f && model->mTriggerDelayMinimum <= model->mTriggerDelayMaximum) {
        const float delay = mPlayback->getRandomFloat(model->mTriggerDelayMinimum, model->mTriggerDelayMaximum);
        *position = addPositions(*position, (uint32_t)(delay * (float)TIMELINE_RATE * 0.001f));
        if (end != 0 && *position >= end)
            return false;
    }
    if (model->mQuantization.unit != 0 && !mQuantizeLogged) {
        debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "TimelineInstance::schedule",
                 "Instrument %s: quantised starts are not played yet; it starts unquantised\n",
                 GuidText(model->id()).c_str());
        mQuantizeLogged = true;
    }
    return true;
}

bool TimelineInstance::isFinished() const { return !mRunning || (mScheduledAll && mPosition >= mLength); }

} // namespace Zevo
