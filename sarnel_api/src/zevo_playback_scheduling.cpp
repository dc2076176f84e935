/*
 * Takes one trigger of an instrument through to a start, end and offset on the DSP clock. schedule
 * is the entry: it checks the polyphony count, asks calculateStartPosition for a position and
 * clock, works out the end and offset, and hands the result to the triggered or the timelocked
 * manager. calculateStartPosition in turn uses compensation to relate clocks below the top-level
 * event to that event's own rate. A trigger dropped by chance, delay or polyphony returns ZEVO_OK
 * without scheduling, so a caller can tell it from a start only by TriggerState::mInstanceCount,
 * which rises after a successful start.
 */
#include "zevo_playback_scheduling.h"

#include "zevo.h"
#include "zevo_debug.h"
#include "zevo_instrumentmodel.h"
#include "zevo_playback_bus.h"
#include "zevo_playback_event.h"
#include "zevo_playback_factory.h"
#include "zevo_playback_instrument.h"
#include "zevo_playback_timeline.h"
#include "zevo_playbacksystem.h"

namespace Zevo {

namespace {
/// The trigger chance property of instruments.
const uint32_t kTriggerChanceIndex = 8;
} // namespace

// The timeline, managers and factory are kept as plain pointers and not freed here, so they must
// outlive the scheduler.
Scheduler::Scheduler(TimelineInstance* timeline, uint32_t startPosition, uint32_t endPosition,
                     unsigned long long anchorTime, uint32_t anchorPosition, uint32_t rangeLow, uint32_t rangeHigh,
                     int32_t tag, InstrumentInstanceManager* triggered, InstrumentInstanceManager* timelocked,
                     InstanceFactory* factory)
    : mTimeline(timeline), mStartPosition(startPosition), mEndPosition(endPosition), mAnchorTime(anchorTime),
      mAnchorPosition(anchorPosition), mRangeLow(rangeLow), mRangeHigh(rangeHigh), mTag(tag),
      mTriggeredManager(triggered), mTimelockedManager(timelocked), mFactory(factory)
{
}

Scheduler* Scheduler::inactive()
{
    // Built on the first call and shared by every caller. Its factory and timeline are null, and
    // calculateStartPosition uses both unchecked.
    static Scheduler scheduler(nullptr, 0, 0, 0, 0, 0, 0, -1, nullptr, nullptr, nullptr);
    return &scheduler;
}

// The flag is separate from the value because an override whose unit is 0 counts too: it switches
// off the instrument's own quantization.
void Scheduler::setQuantization(const Quantization& quantization)
{
    mQuantizationOverride = quantization;
    mHasQuantizationOverride = true;
}

// Walks from the event's group up to, but not including, the top event's group, or to the root
// when there is no top group. Each pending delay is scaled by the pitches of the groups inside it,
// which is why it is added before the group's own pitch is multiplied in. With an inner group of
// pitch 2 waiting 100 ticks and an outer one of pitch 0.5 waiting 50, the sum is 100 + 50 * 2 =
// 200 and the pitch 1. When the event is its own top event the loop does not run, leaving 1 and 0.
ZEVO_RESULT Scheduler::compensation(float* pitch, float* delaySum) const
{
    *pitch = 1.0f;
    *delaySum = 0.0f;
    EventInstance* event = mFactory->event();
    EventInstance* top = mFactory->topEvent();
    ChannelGroup* group = event && event->masterTrack() ? event->masterTrack()->channelGroup() : nullptr;
    ChannelGroup* stop = top && top->masterTrack() ? top->masterTrack()->channelGroup() : nullptr;
    while (group && group != stop) {
        unsigned long long own = 0, parentClock = 0, start = 0;
        ZEVO_CHECK_RESULT(group->getDSPClock(&own, &parentClock));
        ZEVO_CHECK_RESULT(group->getDelay(&start, nullptr, nullptr));
        if (start != 0 && start > parentClock)
            *delaySum += (float)(start - parentClock) * *pitch;
        float p = 1.0f;
        ZEVO_CHECK_RESULT(group->getPitch(&p));
        *pitch *= p;
        ZEVO_CHECK_RESULT(group->getParentGroup(&group));
    }
    return ZEVO_OK;
}

ZEVO_RESULT Scheduler::calculateStartPosition(InstrumentModel* model, uint32_t* position, unsigned long long* startClock,
                                              bool* scheduled)
{
    *scheduled = false;
    *position = 0;
    *startClock = 0;
    PlaybackSystem* playback = mFactory->playback();
    float chance = 100.0f;
    ZEVO_CHECK_RESULT(mFactory->calculateAutomationForProperty(model, kTriggerChanceIndex, &chance));
    // A chance of 100 or more skips the draw. With a chance of 25, a draw of 40 ends here with
    // *scheduled still false.
    if (chance < 100.0f && playback->getRandomFloat(0.0f, 100.0f) > chance)
        return ZEVO_OK;
    uint32_t delayed = mStartPosition;
    if (model->mTriggerDelayMaximum > 0.0f) {
        const float d = playback->getRandomFloat(model->mTriggerDelayMinimum, model->mTriggerDelayMaximum);
        // The delay is in milliseconds and positions count 48 kHz samples, so 250 becomes 12000.
        delayed = addPositions(delayed, (uint32_t)(d * 48000.0f * 0.001f));
    }
    const unsigned long long target = mTimeline->clockForPosition(delayed, mAnchorTime, mAnchorPosition);
    const Quantization q = mHasQuantizationOverride ? mQuantizationOverride : model->mQuantization;
    unsigned long long start = target;
    if (q.unit != 0 || mTag == -2) {
        float g = 1.0f, sum = 0.0f;
        ZEVO_CHECK_RESULT(compensation(&g, &sum));
        EventInstance* event = mFactory->event();
        EventInstance* top = mFactory->topEvent();
        const unsigned long long now = event->clock();
        // The base is the earliest clock to start from: now plus the top event's schedule delay,
        // less the delays still pending in the groups. It is computed signed because the
        // subtraction can go below zero, and is then held at 0.
        const long long baseSigned =
            (long long)now + top->timeline().getScheduleDelay() - (long long)(sum + 0.5f);
        const unsigned long long base = baseSigned > 0 ? (unsigned long long)baseSigned : 0;
        float startDelta = (float)((double)target - (double)base);
        if (startDelta < 0.0f)
            startDelta = 0.0f;
        // Written as a negated comparison so that a NaN delta is refused as well.
        if (!(startDelta < kMaximumStartDelta)) {
            ZEVO_ASSERT_FAILED("startDelta < 48000 * 60 * 10");
            return ZEVO_ERR_INTERNAL;
        }
        float quantized = startDelta;
        if (q.unit != 0) {
            // The top event's grid runs at its own rate, so the delta is divided by the pitch
            // product before quantizing and multiplied back after. With base 1000, target 1500 and
            // g = 2, the delta 500 goes in as 250; if the grid answers 300, the start is 1000 +
            // 600 = 1600.
            ZEVO_CHECK_RESULT(top->quantizeDelay(startDelta / g, q, &quantized));
            quantized *= g;
        }
        start = base + (unsigned long long)(quantized + 0.5f);
        // A start in the past is logged but kept as it is.
        if (start < now) {
            const ZEVO_GUID id = model->id();
            debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "Scheduler::calculateStartPosition",
                     "Scheduling time in the past.  Time values = (%u,%u,%u,%llu,%f,%f,%llu,%f,%f,%d,%llu,%llu).  "
                     "Instrument = {%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}.\n",
                     mStartPosition, delayed, mEndPosition, target, (double)g, (double)sum, base, (double)startDelta,
                     (double)quantized, (int)q.unit, start, now, id.Data1, id.Data2, id.Data3, id.Data4[0],
                     id.Data4[1], id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
        }
    }
    // An end of 0 means open-ended. Otherwise a trigger delay that reaches the end drops the
    // start: with an end at 10000, a delayed position of 12000 is not scheduled.
    if (mEndPosition == 0 || delayed < mEndPosition) {
        *scheduled = true;
        *position = delayed;
        *startClock = start;
    }
    return ZEVO_OK;
}

ZEVO_RESULT Scheduler::schedule(TriggerState* state)
{
    InstrumentModel* model = state->mInstrument;
    bool steal = false;
    // At the limit, None gives up quietly and StealOldest stops older instances further down;
    // other behaviours go on without stealing.
    if (state->mInstanceCount >= model->mMaximumPolyphony) {
        if (model->mPolyphonyLimitBehavior == PolyphonyLimitBehavior::None)
            return ZEVO_OK;
        steal = model->mPolyphonyLimitBehavior == PolyphonyLimitBehavior::StealOldest;
    }
    uint32_t position = 0;
    unsigned long long start = 0;
    bool scheduled = false;
    ZEVO_CHECK_RESULT(calculateStartPosition(model, &position, &start, &scheduled));
    if (!scheduled)
        return ZEVO_OK;
    const int rate = mFactory->playback()->outputRate();
    unsigned long long end = 0;
    // The end clock is set only when the end lies in the half-open range from mRangeLow to
    // mRangeHigh; otherwise the manager receives 0.
    if (mEndPosition != 0 && mRangeLow <= mEndPosition && mEndPosition < mRangeHigh) {
        if (mEndPosition == position) {
            ZEVO_ASSERT_FAILED("mEndPosition != startPosition");
            return ZEVO_ERR_INTERNAL;
        }
        end = start + timelineSamplesToTicks(mEndPosition - mStartPosition, rate);
        // A region shorter than one tick would end on its start clock, so it gets at least one
        // tick.
        if (end < start + 1)
            end = start + 1;
    }
    InstrumentInstanceManager* manager = state->mIsTimelocked ? mTimelockedManager : mTriggeredManager;
    uint32_t offset = 0;
    if (state->mIsTimelocked) {
        // Taken modulo 2^64: a region that began before clock 0 holds a wrapped start time.
        const unsigned long long since = start - state->mTimelockedStartTime;
        // Read as signed, the difference tells early from late. With a region start of 6000, a
        // start of 5000 gives -1000 and is moved to 6000 with offset 0, while a start of 7000
        // keeps its clock and skips 1000 ticks of content, converted to timeline samples.
        if ((long long)since < 0)
            start = state->mTimelockedStartTime;
        else
            offset = ticksToTimelineSamples(since, rate);
    }
    // Done after the timelocked adjustment because the manager is given the final start clock.
    if (steal)
        ZEVO_CHECK_RESULT(manager->stopOldestForPolyphony(model->id(), start, model->mMaximumPolyphony));
    ZEVO_CHECK_RESULT(manager->scheduleInstrument(model, mTag, start, end, offset, 0.0f, nullptr));
    state->mInstanceCount++;
    return ZEVO_OK;
}

} // namespace Zevo
