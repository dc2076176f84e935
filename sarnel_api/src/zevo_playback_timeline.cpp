/*
 * Plays an event's timeline by planning its content ahead of the output clock. Cursor records tie
 * clocks to timeline positions; a scheduling pass extends the planned stretch, converts positions
 * to clocks through the latest record, and starts or stops instruments there. Sustain points,
 * jumps and transition timelines split a stretch by adding records. A start lays the first record,
 * and a separate first pass must then plan its window. After that, regular updates drop spent
 * records, fire due callbacks, move the reported position, feed the controllers and plan on by the
 * time that has passed.
 */
#include "zevo_playback_timeline.h"

#include "zevo.h"
#include "zevo_autocleanup.h"
#include "zevo_debug.h"
#include "zevo_eventmodel.h"
#include "zevo_curvemodel.h"
#include "zevo_instrumentmodel.h"
#include "zevo_mappingmodel.h"
#include "zevo_objectlookup.h"
#include "zevo_playback_bus.h"
#include "zevo_playback_controller.h"
#include "zevo_playback_event.h"
#include "zevo_playback_nested.h"
#include "zevo_playback_factory.h"
#include "zevo_playback_parameter.h"
#include "zevo_playback_scheduling.h"
#include "zevo_playbacksystem.h"
#include "zevo_sarnel.h"
#include "zevo_timelinemodel.h"

#include <stddef.h>

namespace Zevo {

// The records a game reads in its marker and beat callbacks are these, as the public header declares them.
static_assert(sizeof(TimelineMarkerProperties) == sizeof(ZEVO_SARNEL_TIMELINE_MARKER_RECORD)
                  && offsetof(TimelineMarkerProperties, name) == offsetof(ZEVO_SARNEL_TIMELINE_MARKER_RECORD, name)
                  && offsetof(TimelineMarkerProperties, position)
                         == offsetof(ZEVO_SARNEL_TIMELINE_MARKER_RECORD, position),
              "the marker record is the public one");
static_assert(sizeof(TimelineBeatProperties) == sizeof(ZEVO_SARNEL_TIMELINE_BEAT_RECORD)
                  && offsetof(TimelineBeatProperties, bar) == offsetof(ZEVO_SARNEL_TIMELINE_BEAT_RECORD, bar)
                  && offsetof(TimelineBeatProperties, beat) == offsetof(ZEVO_SARNEL_TIMELINE_BEAT_RECORD, beat)
                  && offsetof(TimelineBeatProperties, position) == offsetof(ZEVO_SARNEL_TIMELINE_BEAT_RECORD, position)
                  && offsetof(TimelineBeatProperties, tempo) == offsetof(ZEVO_SARNEL_TIMELINE_BEAT_RECORD, tempo)
                  && offsetof(TimelineBeatProperties, timeSignatureUpper)
                         == offsetof(ZEVO_SARNEL_TIMELINE_BEAT_RECORD, timesignatureupper)
                  && offsetof(TimelineBeatProperties, timeSignatureLower)
                         == offsetof(ZEVO_SARNEL_TIMELINE_BEAT_RECORD, timesignaturelower),
              "the beat record is the public one");

namespace {

/// Scheduling delay of scheduling kind 2 (events that stream), in ticks.
const long long kStreamingScheduleDelay = 8192;
/// Instantaneous transitions in a row after which a pass stops following them.
const int kMaximumInstantTransitions = 101;
// The greatest position: the limit at which addPositions saturates, and also the mark for no
// position found.
const uint32_t kEnd = 0xFFFFFFFFu;

/// Scheduling tags count up and continue at 0 after the largest.
int32_t nextTag(int32_t tag) { return tag == 0x7FFFFFFF ? 0 : tag + 1; }

} // namespace

// Rounds down, and stops at the greatest 32-bit position instead of wrapping. An output at half of
// TIMELINE_RATE turns 100 ticks into 200 samples; a rate of 0 or less counts as equal to
// TIMELINE_RATE.
uint32_t ticksToTimelineSamples(unsigned long long ticks, int rate)
{
    unsigned long long samples = rate == (int)TIMELINE_RATE || rate <= 0 ? ticks : ticks * TIMELINE_RATE / (unsigned)rate;
    return samples > 0xFFFFFFFFull ? 0xFFFFFFFFu : (uint32_t)samples;
}

// Rounds down as well, so a round trip can lose samples: at half of TIMELINE_RATE, 3 samples
// become 1 tick, and that tick becomes 2 samples.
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

namespace {

void retain(TransitionContext* context)
{
    if (context)
        context->references++;
}

// The record that drops the last reference deletes the context, so a bare pointer to a context is
// valid only while some record still holds it.
void releaseContext(TransitionContext* context)
{
    if (context && --context->references == 0)
        poolDelete(context, ZEVO_SRC, __LINE__);
}

} // namespace

CursorRecord::CursorRecord(unsigned long long time_, uint32_t position_, uint32_t type_, TransitionContext* context_)
    : time(time_), position(position_), type(type_), context(context_)
{
    retain(context);
}

CursorRecord::CursorRecord(const CursorRecord& other)
    : time(other.time), position(other.position), type(other.type), context(other.context)
{
    retain(context);
}

CursorRecord& CursorRecord::operator=(const CursorRecord& other)
{
    // Each update copies the record in force, mostly over itself.
    if (other.context != context) {
        // Counts change only when the pointers differ. With equal contexts, self-assignment
        // included, a sole reference is not dropped and the context stays alive.
        retain(other.context);
        releaseContext(context);
    }
    time = other.time;
    position = other.position;
    type = other.type;
    context = other.context;
    return *this;
}

CursorRecord::~CursorRecord() { releaseContext(context); }

TimelineInstance::TimelineInstance(EventInstance* owner, TimelineModel* model, PlaybackSystem* playback)
    : mOwner(owner), mModel(model), mPlayback(playback)
{
}

long long TimelineInstance::getScheduleDelay() const
{
    // A game's delay counts from the first sample the output can still play: an update on the game's thread
    // reads a clock whose block the output has already mixed (the same block the kinds below allow for).
    if (mDelayOverride != -1)
        return (long long)mDelayOverride + (mPlayback->isAsynchronous() ? 0 : (long long)mPlayback->dspBufferLength());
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
        // One buffer is allowed for when the system runs asynchronously, otherwise two. With a
        // buffer of 1024 and a pitch of 1.5, the synchronous delay is 2 * 1.5 * 1024 = 3072 ticks.
        // Without a master channel group the pitch counts as 1.
        const float m = mPlayback->isAsynchronous() ? 1.0f : 2.0f;
        return (long long)(m * pitch * (float)mPlayback->dspBufferLength());
    }
    default:
        ZEVO_ASSERT_FAILED("false");
        return 0;
    }
}

// A nested event takes the delay of its top event and ignores its own, so that everything planned
// under one top event is put off by the same amount.
long long TimelineInstance::rootScheduleDelay() const
{
    EventInstance* top = mOwner->factory() ? mOwner->factory()->topEvent() : nullptr;
    return top && top != mOwner ? top->timeline().getScheduleDelay() : getScheduleDelay();
}

uint32_t TimelineInstance::getScheduleLookahead() const
{
    EventInstance* top = mOwner->factory() ? mOwner->factory()->topEvent() : nullptr;
    const int32_t override = top && top != mOwner ? top->timeline().mLookaheadOverride : mLookaheadOverride;
    if (override != -1)
        return override > 0 ? (uint32_t)override : 0u;
    return (uint32_t)(mPlayback->mLookAhead > 0 ? mPlayback->mLookAhead : 0);
}

unsigned long long TimelineInstance::scheduleDelayTicks() const
{
    const long long delay = rootScheduleDelay();
    return delay > 0 ? (unsigned long long)delay : 0;
}

// Counts from an anchor, which is a clock and the position played at it. With equal rates and an
// anchor of clock 1000 at position 500, position 700 lies at clock 1200 and position 200 at clock
// 700. A position too far back gives clock 0.
unsigned long long TimelineInstance::clockForPosition(uint32_t position, unsigned long long anchorTime,
                                                      uint32_t anchorPosition) const
{
    const int rate = mPlayback->outputRate();
    if (position >= anchorPosition)
        return anchorTime + timelineSamplesToTicks(position - anchorPosition, rate);
    const unsigned long long back = timelineSamplesToTicks(anchorPosition - position, rate);
    return anchorTime > back ? anchorTime - back : 0;
}

// Unlike clockForPosition, this does not stop at 0. A region that began 300 ticks before an anchor
// at clock 100 gets a wrapped value, and the unsigned difference of 100 and that value is still
// 300, so the offset into the region survives.
unsigned long long TimelineInstance::regionStartClock(uint32_t position, unsigned long long anchorTime,
                                                      uint32_t anchorPosition) const
{
    const int rate = mPlayback->outputRate();
    if (position >= anchorPosition)
        return anchorTime + timelineSamplesToTicks(position - anchorPosition, rate);
    return anchorTime - timelineSamplesToTicks(anchorPosition - position, rate);
}

unsigned long long TimelineInstance::clockForPosition(uint32_t position) const
{
    if (mRecords.count() == 0)
        return 0;
    const CursorRecord& r = latestCursorRecord();
    return clockForPosition(position, r.time, r.position);
}

uint32_t TimelineInstance::positionAt(unsigned long long clock) const
{
    if (mRecords.count() == 0)
        return 0;
    // Times ascend along the list, so this finds the newest record that has begun at the clock. If
    // none has begun, the oldest is used and positionOn counts back from it.
    int i = mRecords.count() - 1;
    while (i > 0 && mRecords[i].time > clock)
        i--;
    return positionOn(mRecords[i], clock);
}

// A holding record gives its position for any clock. Otherwise the position runs on from the
// record, or back before it: position 500 at clock 1000 gives 300 at clock 800 with equal rates,
// and the result does not go below 0.
uint32_t TimelineInstance::positionOn(const CursorRecord& r, unsigned long long clock) const
{
    if (r.holds() || clock == r.time)
        return r.position;
    const int rate = mPlayback->outputRate();
    if (clock > r.time)
        return addPositions(r.position, ticksToTimelineSamples(clock - r.time, rate));
    const uint32_t back = ticksToTimelineSamples(r.time - clock, rate);
    return r.position > back ? r.position - back : 0;
}

ZEVO_RESULT TimelineInstance::addRecord(unsigned long long time, uint32_t position, uint32_t type,
                                        TransitionContext* context)
{
    // A record replaces those at or after its time.
    while (mRecords.count() > 0 && mRecords[mRecords.count() - 1].time >= time)
        mRecords.erase(mRecords.count() - 1);
    // Record times stay strictly ascending, which the backward searches rely on: with records at
    // 100, 200 and 300, adding one at 200 leaves 100 and the new 200. The temporary record holds
    // the context, so one that no other record holds is freed if the add fails.
    const ZEVO_RESULT result = mRecords.add(CursorRecord(time, position, type, context));
    noteLatestRecord();
    return ZEVO_TRACE(result);
}

ZEVO_RESULT TimelineInstance::createContext(TransitionRegion* region, uint32_t position, TransitionContext** out)
{
    *out = nullptr;
    NamedMarker* destination = mModel->findMarker(region->mDestination);
    if (!destination) {
        ZEVO_ASSERT_FAILED("marker");
        return ZEVO_ERR_INTERNAL;
    }
    TransitionContext* context = poolNew<TransitionContext>(ZEVO_SRC, __LINE__);
    if (!context) {
        ZEVO_ASSERT_FAILED("_memory");
        return ZEVO_ERR_MEMORY;
    }
    context->entry = region;
    context->position = position;
    context->destination = destination->mPosition;
    // Source, transition and destination content carry three successive tags, by which applyFade
    // tells them apart. With the counter at 7 they get 7, 8 and 9, and the counter moves on to 9.
    context->sourceTag = mTagCounter;
    context->transitionTag = nextTag(mTagCounter);
    context->destinationTag = nextTag(context->transitionTag);
    // No record holds the new context yet. The caller has to put it into one, whose last copy then
    // frees it.
    mTagCounter = context->destinationTag;
    *out = context;
    return ZEVO_OK;
}

ZEVO_RESULT TimelineInstance::quantizeTime(unsigned long long clock, const Quantization& quantization,
                                           unsigned long long* out) const
{
    *out = clock;
    if (!mModel || mRecords.count() == 0)
        return ZEVO_OK;
    int i = mRecords.count() - 1;
    while (i > 0 && mRecords[i].time > clock)
        i--;
    const CursorRecord& r = mRecords[i];
    const uint32_t position = positionAt(clock);
    uint32_t quantized = position;
    ZEVO_CHECK_RESULT(mModel->quantize(position, quantization, &quantized));
    // A cursor that holds stands still: the grid point comes no nearer.
    if (r.holds())
        return ZEVO_OK;
    *out = clockForPosition(quantized, r.time, r.position);
    // Both conversions round down, so the grid point can come out slightly before the clock asked
    // for; the result is held to that clock or later.
    if (*out < clock)
        *out = clock;
    return ZEVO_OK;
}

Scheduler TimelineInstance::makeScheduler()
{
    const unsigned long long now = mOwner->clock() + scheduleDelayTicks();
    unsigned long long anchorTime = now;
    uint32_t anchorPosition = 0;
    if (mRecords.count() > 0) {
        anchorTime = latestCursorRecord().time;
        anchorPosition = latestCursorRecord().position;
    }
    const uint32_t position = mRecords.count() > 0 ? positionAt(now) : 0;
    if (mRecords.count() > 0 && latestCursorRecord().holds()) {
        // A held cursor makes no progress, so counting from its record's clock would take the time
        // spent holding for movement. The anchor is set to this moment instead.
        anchorTime = now;
        anchorPosition = position;
    }
    return Scheduler(this, position, 0, anchorTime, anchorPosition, 0, 0, -2, &mOwner->triggered(),
                     &mOwner->timelocked(), mOwner->factory());
}

// Clears the state of an earlier run but keeps mPosition, and adds the first record at now plus
// the delay. No content is planned yet: beginScheduling has to follow.
ZEVO_RESULT TimelineInstance::start(unsigned long long now)
{
    mRecords.clear();
    noteLatestRecord();
    mCurrentTransition = nullptr;
    mTransitionFlags = 0;
    mTransitionPosition = 0;
    mTransitionCursor = 0;
    mAbortTransition = false;
    mCurrent = CursorRecord();
    mMarkerRecords.clear();
    mCurrentTempoMarker = -1;
    // Playback begins where a seek made while stopped left the position (0 after a reset).
    const uint32_t from = mPosition;
    // A nested instance begins where its owner's start clock lies on its own clock.
    const unsigned long long delay = mOwner->nestedOwner() ? mOwner->nestedOwner()->localStartDelay() : scheduleDelayTicks();
    ZEVO_CHECK_RESULT(addRecord(now + delay, from, CursorRecord::Jump));
    mPosition = from;
    mLastSchedulePoint = from;
    // Key-offs that came before the start are carried over once, so each can let this run pass one
    // sustain point.
    mKeyOffCounter = mKeyOffsBeforeStart;
    mKeyOffsBeforeStart = 0;
    mTagCounter++;
    // Passed time is measured from here and not from the record's later clock, so planning goes on
    // during the scheduling delay.
    mElapsedOrigin = now;
    mElapsedScheduled = 0;
    mLength = 0;
    if (mModel)
        ZEVO_CHECK_RESULT(mModel->length(&mLength));
    mRunning = true;
    noteLatestRecord();
    for (LinkedListNode* n = mControllers.getNext(); n != &mControllers; n = n->getNext()) {
        ControllerInstance* controller = static_cast<ControllerInstance*>(n->getData());
        ZEVO_CHECK_RESULT(controller->setEnabled(true));
        ZEVO_CHECK_RESULT(controller->setBlend(0.0f, ControllerInstance::Blend_None));
        ZEVO_CHECK_RESULT(controller->setTimeInput(mPosition));
    }
    return ZEVO_OK;
}

// Unlike start, this sets the position back to 0, so a seek made before the reset is forgotten,
// while one made after it decides where the next start begins.
void TimelineInstance::reset()
{
    mCurrentTransition = nullptr;
    mCurrent = CursorRecord();
    mTransitionCursor = 0;
    mAbortTransition = false;
    mMarkerRecords.clear();
    mCurrentTempoMarker = -1;
    mTransitionFlags = 0;
    mTransitionPosition = 0;
    mRunning = false;
    mPosition = 0;
    mLastSchedulePoint = 0;
    mRecords.clear();
    noteLatestRecord();
    for (LinkedListNode* n = mControllers.getNext(); n != &mControllers; n = n->getNext())
        static_cast<ControllerInstance*>(n->getData())->clearInput();
}

void TimelineInstance::addController(ControllerInstance* controller) { mControllers.addTail(&controller->mOwnerNode); }

void TimelineInstance::removeController(const ZEVO_GUID& controllerId)
{
    poolDelete(findController(mControllers, controllerId), ZEVO_SRC, __LINE__);
}

void TimelineInstance::releaseControllers()
{
    // Both observer nodes leave their lists first, so that no change to the model reaches this
    // object while its controllers are being destroyed.
    ControllerOwnerObserver::observerNode()->removeNode();
    TimelineModelObserver::observerNode()->removeNode();
    destroyControllerList(mControllers);
}

ZEVO_RESULT TimelineInstance::onAddController(ControllerOwner*, const ZEVO_GUID& controllerId)
{
    ControllerInstance* controller = nullptr;
    ZEVO_CHECK_RESULT(mPlayback->createControllerInstance(controllerId, mOwner, &controller));
    if (!controller)
        return ZEVO_OK;
    addController(controller);
    // A controller added during playback gets the current position at once. Before a start it gets
    // none, as start feeds it then.
    if (mRunning)
        ZEVO_CHECK_RESULT(controller->setTimeInput(mPosition));
    return ZEVO_TRACE(controller->setEnabled(mOwner->playbackState() >= PlaybackState_Playing));
}

ZEVO_RESULT TimelineInstance::onRemoveController(ControllerOwner*, const ZEVO_GUID& controllerId)
{
    removeController(controllerId);
    return ZEVO_OK;
}

ZEVO_RESULT TimelineInstance::feedControllers(uint32_t position)
{
    for (LinkedListNode* n = mControllers.getNext(); n != &mControllers; n = n->getNext())
        ZEVO_CHECK_RESULT(static_cast<ControllerInstance*>(n->getData())->setTimeInput(position));
    return ZEVO_OK;
}

ZEVO_RESULT TimelineInstance::beginScheduling() { return ZEVO_TRACE(performScheduling(mPosition, 0, 0)); }

ZEVO_RESULT TimelineInstance::setPosition(uint32_t position) { return ZEVO_TRACE(seek(position, nullptr)); }

ZEVO_RESULT TimelineInstance::setTransitionCursorPosition(const ZEVO_GUID& entry, uint32_t position)
{
    TransitionRegion* region = nullptr;
    if (mModel)
        for (LinkedListNode* node = mModel->mTransitionRegions.getNext(); node != &mModel->mTransitionRegions;
             node = node->getNext())
            if (static_cast<TransitionRegion*>(node->getData())->mID == entry)
                region = static_cast<TransitionRegion*>(node->getData());
    if (!region)
        return ZEVO_ERR_INVALID_PARAM;
    if (!mRunning)
        return ZEVO_OK;
    TransitionContext* context = nullptr;
    ZEVO_CHECK_RESULT(createContext(region, position < region->mLength ? position : region->mLength, &context));
    // The context lives while a record holds it; until the seek adds its record this one does.
    const CursorRecord holder(0, 0, CursorRecord::TransitionSeek, context);
    return ZEVO_TRACE(seek(region->mStart, context));
}

ZEVO_RESULT TimelineInstance::seek(uint32_t position, TransitionContext* context)
{
    // Not playing yet (or waiting for sample data): the start begins from here.
    if (!mRunning) {
        // Only a plain position is kept for a later start; one inside a transition is dropped.
        if (!context)
            mPosition = position;
        return ZEVO_OK;
    }
    const unsigned long long now = mOwner->clock();
    // The old content is stopped at this clock and the new record begins at it. The stops below
    // all use this one value, so that old and new meet there.
    const unsigned long long seekClock = now + scheduleDelayTicks();
    if (mModel) {
        ZEVO_CHECK_RESULT(mOwner->deactivateInstrumentsOnTimeline(seekClock, mModel->mTimeLockedInstruments, true));
        ZEVO_CHECK_RESULT(mOwner->deactivateInstrumentsOnTimeline(seekClock, mModel->mTriggeredInstruments, false));
    }
    ZEVO_CHECK_RESULT(mOwner->timelocked().stopAll(seekClock));
    // A transition timeline being played is left; its instruments stop at the seek.
    if (mCurrentTransition) {
        ZEVO_CHECK_RESULT(mOwner->deactivateInstrumentsOnTimeline(seekClock, mCurrentTransition->mTriggeredInstruments, false));
        ZEVO_CHECK_RESULT(mOwner->deactivateInstrumentsOnTimeline(seekClock, mCurrentTransition->mTimeLockedInstruments, true));
        mCurrentTransition = nullptr;
        mTransitionFlags = 0;
        mTransitionPosition = 0;
    }
    // Callbacks planned beyond the seek are not heard.
    while (mMarkerRecords.count() > 0 && mMarkerRecords[mMarkerRecords.count() - 1].time > seekClock)
        ZEVO_CHECK_RESULT(mMarkerRecords.erase(mMarkerRecords.count() - 1));
    // The tempo search only moves forward, so after a jump it has to begin again before the first
    // tempo marker.
    mCurrentTempoMarker = -1;
    // What is heard until the seek takes effect lies one scheduling delay behind the new position.
    const uint32_t delaySamples = ticksToTimelineSamples(scheduleDelayTicks(), mPlayback->outputRate());
    // For a position of 5000 and a delay of 1000 samples the controllers get 4000; for a position
    // of 600 they get 0.
    ZEVO_CHECK_RESULT(feedControllers(delaySamples < position ? position - delaySamples : 0));
    ZEVO_CHECK_RESULT(addRecord(seekClock, position, context ? CursorRecord::TransitionSeek : CursorRecord::Jump,
                                context));
    // The seek leaves any sustain point behind it and skips none ahead.
    mKeyOffCounter = 0;
    mPosition = position;
    mLastSchedulePoint = position;
    mElapsedOrigin = now;
    mElapsedScheduled = 0;
    if (context) {
        // Into a transition timeline: scheduling goes on inside it, the source only for what is left of
        // its lead-in.
        beginTransitionScheduling(*context, position, seekClock, context->position);
        const TransitionRegion* n = context->entry;
        // Past the lead-in the source has nothing more to play, and its instruments were stopped
        // above. Bit 2 keeps endLeadIn from running for it again.
        if (context->position >= (n->mLeadInLength < n->mLength ? n->mLeadInLength : n->mLength))
            mTransitionFlags |= 2;
    }
    return ZEVO_TRACE(performScheduling(position, 1, 0));
}

ZEVO_RESULT TimelineInstance::keyOff()
{
    if (!mRunning) {
        mKeyOffsBeforeStart++;
        return ZEVO_OK;
    }
    // Counted before the release, because the pass that follows must find a key-off to spend on
    // the very point it is held at. If nothing is held, the count stays and lets a later sustain
    // point be passed.
    mKeyOffCounter++;
    if (!isSustaining())
        return ZEVO_OK;
    return ZEVO_TRACE(releaseSustain());
}

ZEVO_RESULT TimelineInstance::releaseSustain()
{
    // This has to be a copy, since addRecord may erase the record it was read from.
    const CursorRecord held = latestCursorRecord();
    const unsigned long long now = mOwner->clock();
    // A hold can be planned before it is heard. With a hold at clock 5000, a key-off at 3000 and a
    // delay of 512, the timeline resumes at 5000; the Resume record then replaces the Sustain
    // record of the same time, and there is no stop at all.
    const unsigned long long resume = now + scheduleDelayTicks() > held.time ? now + scheduleDelayTicks() : held.time;
    ZEVO_CHECK_RESULT(addRecord(resume, held.position, CursorRecord::Resume));
    mElapsedOrigin = now;
    mElapsedScheduled = 0;
    return ZEVO_TRACE(performScheduling(held.position, 1, 0));
}

ZEVO_RESULT TimelineInstance::update(unsigned long long now)
{
    if (!mRunning)
        return ZEVO_OK;
    if (mAbortTransition) {
        // The transition is re-planned from where it began.
        mAbortTransition = false;
        if (!latestCursorRecord().isTransitionTimeline()) {
            ZEVO_ASSERT_FAILED("latestCursorRecord().isTransitionTimeline()");
            return ZEVO_ERR_INTERNAL;
        }
        mTransitionPosition = 0;
        ZEVO_CHECK_RESULT(seek(latestCursorRecord().position, nullptr));
    }
    // Records that lie behind the one in force are no longer needed.
    int current = mRecords.count() - 1;
    while (current > 0 && mRecords[current].time > now)
        current--;
    if (current > 0) {
        // followCurrentRecord takes mRecords[0] for the record in force, which this makes true.
        // mCurrent keeps its own reference, so a context it still uses outlives the erased record.
        for (int i = 0; i < current; i++)
            mRecords.erase(0);
        noteLatestRecord();
    }
    ZEVO_CHECK_RESULT(fireMarkers(now));
    ZEVO_CHECK_RESULT(followCurrentRecord(now));
    // Inside a transition timeline the controllers follow the transition instead of the main position.
    if (mCurrent.isTransitionTimeline()) {
        if (!mCurrent.context) {
            ZEVO_ASSERT_FAILED("context");
            return ZEVO_ERR_INTERNAL;
        }
        if (mCurrent.context->entry)
            ZEVO_CHECK_RESULT(applyControllerOverrides(*mCurrent.context));
    } else {
        ZEVO_CHECK_RESULT(feedControllers(mPosition));
    }
    // The total since the origin is converted and the part already counted is subtracted, so
    // rounding does not add up. At 1.5 samples a tick, four updates of one tick each plan 1, 2, 1
    // and 2 samples; converting each tick alone would give 4 in all instead of 6.
    const unsigned long long elapsed = now > mElapsedOrigin ? now - mElapsedOrigin : 0;
    const uint32_t total = ticksToTimelineSamples(elapsed, mPlayback->outputRate());
    const uint32_t amount = total - mElapsedScheduled;
    mElapsedScheduled = total;
    if (isSustaining() || amount == 0)
        return ZEVO_OK;
    return ZEVO_TRACE(performScheduling(mLastSchedulePoint, 2, amount));
}

bool TimelineInstance::quietUntil(unsigned long long* wake) const
{
    // Only the continuing pass over a stretch where nothing is due (see `performScheduling`) on one plain
    // record, with no controllers to feed.
    if (!mRunning || mAbortTransition || mSustaining || mCurrentTransition || !mCurrentIsLatest || mRecords.count() != 1
        || mCurrent.isTransitionTimeline() || mCurrent.holds() || mControllers.getNext() != &mControllers
        || mSchedulingMode != 2 || mNextDue == 0 || mCurrent.type == CursorRecord::Resume
        || mNextDue <= mLastSchedulePoint || mLastSchedulePoint >= mLength)
        return false;
    // Only lowers the caller's value, so several sources can share one wake clock. When the method
    // returns false, the value is untouched.
    auto lower = [wake](unsigned long long clock) {
        if (clock < *wake)
            *wake = clock;
    };
    if (mMarkerRecords.count() > 0)
        lower(mMarkerRecords[0].time);
    // The schedule point moves on by the samples elapsed since the origin; rounded down, the clock at which it
    // reaches `position` is never later than the update that gets there.
    const int rate = mPlayback->outputRate();
    // With equal rates, an origin at clock 1000, 500 samples already counted and a target 300 past
    // the schedule point, this gives clock 1800. A sum beyond 32 bits gives the largest clock and
    // so sets no limit.
    auto reachedAt = [&](uint32_t position) {
        const unsigned long long samples = (unsigned long long)mElapsedScheduled + (position - mLastSchedulePoint);
        return samples > 0xFFFFFFFFull ? ~0ull : mElapsedOrigin + timelineSamplesToTicks((uint32_t)samples, rate);
    };
    lower(reachedAt(mNextDue));
    lower(reachedAt(mLength));
    return true;
}

ZEVO_RESULT TimelineInstance::followCurrentRecord(unsigned long long now)
{
    // The same sole record as at the last update, outside a transition: only the position moves.
    if (mCurrentIsLatest && !mCurrent.isTransitionTimeline()) {
        mPosition = positionOn(mCurrent, now);
        mTransitionCursor = 0;
        return ZEVO_OK;
    }
    const CursorRecord& record = mRecords[0];
    const bool entering = record.isTransitionTimeline() && record.context && record.context != mCurrent.context;
    if (mCurrent.context && mCurrent.context != record.context) {
        // Leaving a transition: its destination plays at full gain from now on.
        const TransitionContext left = *mCurrent.context;
        // The old context was copied first because this assignment may drop the last reference to
        // it.
        mCurrent = record;
        static const LinkedListNode none;
        ZEVO_CHECK_RESULT(leaveTransitionControllers());
        ZEVO_CHECK_RESULT(applyFade(mOwner->timelocked(), left, none, left.destinationTag, 0.0f, true));
        ZEVO_CHECK_RESULT(applyFade(mOwner->triggered(), left, none, left.destinationTag, 0.0f, true));
    }
    if (entering)
        ZEVO_CHECK_RESULT(enterTransitionControllers(record));
    mCurrent = record;
    mCurrentIsLatest = mRecords.count() == 1;
    mPosition = positionAt(now);
    mTransitionCursor = 0;
    if (!record.isTransitionTimeline())
        return ZEVO_OK;
    if (!record.context) {
        ZEVO_ASSERT_FAILED("context");
        return ZEVO_ERR_INTERNAL;
    }
    const TransitionContext& context = *record.context;
    const TransitionRegion* entry = context.entry;
    if (!entry)
        return ZEVO_OK;
    if (now < record.time) {
        mTransitionCursor = context.position;
        return ZEVO_OK;
    }
    mTransitionCursor = addPositions(context.position, ticksToTimelineSamples(now - record.time, mPlayback->outputRate()));
    // During the lead-out the reported position already runs through the destination.
    const uint32_t out = entry->mLeadOutLength < entry->mLength ? entry->mLeadOutLength : entry->mLength;
    // With length 1000, lead-out 200 and destination 5000, a cursor at 850 reports 5050. At 1000
    // it reaches 5200, which is where the Jump record that ends the transition takes over, so the
    // reported position does not leap.
    if (mTransitionCursor >= entry->mLength - out)
        mPosition = addPositions(context.destination, mTransitionCursor - (entry->mLength - out));
    return ZEVO_TRACE(applyLeadGains(context));
}

ZEVO_RESULT TimelineInstance::getTransitionCursorPosition(ZEVO_GUID* entry, uint32_t* position) const
{
    *entry = NULL_GUID;
    *position = 0;
    if (!mRunning || !mCurrent.isTransitionTimeline())
        return ZEVO_OK;
    if (!mCurrent.context) {
        ZEVO_ASSERT_FAILED("context");
        return ZEVO_ERR_INTERNAL;
    }
    if (mCurrent.context->entry)
        *entry = mCurrent.context->entry->mID;
    *position = mTransitionCursor;
    return ZEVO_OK;
}

ZEVO_RESULT TimelineInstance::abortTransition()
{
    if (!mRunning || mRecords.count() == 0 || !latestCursorRecord().isTransitionTimeline()) {
        ZEVO_ASSERT_FAILED("latestCursorRecord().isTransitionTimeline()");
        return ZEVO_ERR_INTERNAL;
    }
    // Only noted here: the next update does the seek, and this call changes no record or
    // instrument.
    mAbortTransition = true;
    return ZEVO_OK;
}

ZEVO_RESULT TimelineInstance::setLoopCount(int count)
{
    if (count < -1) {
        ZEVO_ASSERT_FAILED("count == 0 || count == -1");
        return ZEVO_ERR_INVALID_PARAM;
    }
    // Two states are kept, -1 for looping and 0 for everything from 0 up, so a count of 3 is
    // stored as 0.
    mLoopCount = count < 0 ? -1 : 0;
    return ZEVO_OK;
}

ZEVO_RESULT TimelineInstance::willReachEnd(bool* out)
{
    *out = false;
    if (mLoopCount == -1)
        return ZEVO_OK;
    if (mLength < mLastSchedulePoint) {
        *out = true;
        return ZEVO_OK;
    }
    SearchResult next;
    // The extra 1 takes the end position itself into the search. Chance is ignored, so a
    // transition that merely might be taken is enough to answer false, as is a sustain point that
    // no counted key-off lets pass.
    ZEVO_CHECK_RESULT(searchNextEvent(mLastSchedulePoint, addPositions(mLength, 1), true, &next));
    *out = !next.found;
    return ZEVO_OK;
}

bool TimelineInstance::isFinished() const
{
    if (!mRunning)
        return true;
    if (mLoopCount == -1)
        return false;
    // Both positions must have reached the end. The schedule point runs ahead of what is heard, so
    // going by it alone would report the end while planned content is still to play.
    return !isSustaining() && !mCurrentTransition && mLastSchedulePoint >= mLength && mPosition >= mLength;
}

// Windows are half-open, so an edge on a window's end belongs to the next window. In the window
// from 1000 to 2000, a placement from 1500 to 3000 starts at 1500; one from 500 to 1500 stops at
// 1500, and is started, at 1000, only with includeStarted.
ZEVO_RESULT TimelineInstance::schedulePlacements(unsigned long long anchorTime, uint32_t anchorPosition, uint32_t start,
                                                 uint32_t end, const DynamicArray<TimelineEntry>& placements,
                                                 bool timelocked, bool includeStarted, int32_t tag)
{
    for (int i = 0; i < placements.count(); i++) {
        const TimelineEntry& p = placements[i];
        const uint32_t placementEnd = addPositions(p.start, p.length);
        uint32_t begin = kEnd;
        if (start <= p.start && p.start < end)
            begin = p.start;
        else if (includeStarted && p.start <= start && start < placementEnd)
            begin = start;
        if (begin != kEnd) {
            Scheduler scheduler(this, begin, placementEnd, anchorTime, anchorPosition, start, end, tag,
                                &mOwner->triggered(), &mOwner->timelocked(), mOwner->factory());
            const unsigned long long timelockedStart =
                timelocked ? regionStartClock(p.start, anchorTime, anchorPosition) : 0;
            ZEVO_CHECK_RESULT(mOwner->activateOnTimeline(p.instrument, &scheduler, timelocked, timelockedStart, true));
        }
        // The stop does not depend on a start in the same window. An end that saturated at kEnd is
        // not below any window's end, so such a placement is not stopped here.
        if (start <= placementEnd && placementEnd < end)
            ZEVO_CHECK_RESULT(mOwner->deactivateOnTimeline(
                p.instrument, clockForPosition(placementEnd, anchorTime, anchorPosition), timelocked, true));
    }
    return ZEVO_OK;
}

ZEVO_RESULT TimelineInstance::scheduleContent(unsigned long long anchorTime, uint32_t anchorPosition, uint32_t start,
                                              uint32_t end, bool includeStarted)
{
    if (!mModel)
        return ZEVO_OK;
    // createContext has already moved mTagCounter to the destination's tag, so source content in a
    // lead-in needs the saved tag to be faded as the source.
    const int32_t tag = mCurrentTransition ? mSourceTag : mTagCounter;
    ZEVO_CHECK_RESULT(scheduleMarkers(start, end, anchorTime, anchorPosition));
    ZEVO_CHECK_RESULT(schedulePlacements(anchorTime, anchorPosition, start, end, mModel->mTimeLockedInstruments, true,
                                         includeStarted, tag));
    return ZEVO_TRACE(schedulePlacements(anchorTime, anchorPosition, start, end, mModel->mTriggeredInstruments, false,
                                         includeStarted, tag));
}

// Spends one key-off for each sustain point the pass goes over. searchNextEvent skips as many
// points as there are key-offs, so the count should suffice. The point a pass stops at is
// excluded; it is paid for by the pass that starts on it after the release.
ZEVO_RESULT TimelineInstance::consumeKeyOffs(uint32_t start, uint32_t end)
{
    if (!mModel)
        return ZEVO_OK;
    for (int i = 0; i < mModel->mSustainPoints.count(); i++) {
        const uint32_t s = mModel->mSustainPoints[i];
        if (s < start || s >= end)
            continue;
        if (mKeyOffCounter <= 0) {
            ZEVO_ASSERT_FAILED("mKeyOffCounter > 0");
            return ZEVO_ERR_INTERNAL;
        }
        mKeyOffCounter--;
    }
    return ZEVO_OK;
}

ZEVO_RESULT TimelineInstance::conditionsHold(TransitionRegion* region, bool* hold)
{
    *hold = true;
    for (int i = 0; i < region->mConditions.count(); i++) {
        const ParameterCondition& c = region->mConditions[i];
        ParameterInstance* parameter = mOwner->findParameterInstance(c.parameter);
        // A parameter without a sheet in this event has no instance of the event's own yet: the shared or a
        // new one of the event answers.
        if (!parameter)
            ZEVO_CHECK_RESULT(
                mPlayback->getOrCreateParameterInstance(c.parameter, mOwner->index(), mOwner, &parameter));
        if (!parameter) {
            ZEVO_ASSERT_FAILED("param");
            return ZEVO_ERR_INTERNAL;
        }
        const float v = parameter->value();
        if (v < c.minimum || v > c.maximum)
            *hold = false;
    }
    return ZEVO_OK;
}

ZEVO_RESULT TimelineInstance::transitionPosition(TransitionRegion* region, uint32_t start, uint32_t end,
                                                 bool ignoreChance, bool* exists, uint32_t* position)
{
    *exists = false;
    const float chance = region->mTransitionChance;
    if (chance == 0.0f)
        return ZEVO_OK;
    const bool draw = !ignoreChance && chance < 100.0f;
    if (region->mStart == region->mEnd) {
        if (draw && chance <= mPlayback->getRandomFloat(0.0f, 100.0f))
            return ZEVO_OK;
        *exists = true;
        *position = region->mStart;
        return ZEVO_OK;
    }
    uint32_t q = region->mStart > start ? region->mStart : start;
    if (region->mQuantization.unit == 0) {
        *exists = true;
        *position = q;
        return ZEVO_OK;
    }
    ZEVO_CHECK_RESULT(mModel->quantize(q, region->mQuantization, &q));
    const uint32_t limit = end < region->mEnd ? end : region->mEnd;
    while (q < limit) {
        // Each grid point draws anew. With a chance of 25, a draw of 20 takes the transition and a
        // draw of 30 moves on to the next point. If all draws before the limit fail, the region
        // gives no position in this window.
        if (!draw || chance > mPlayback->getRandomFloat(0.0f, 100.0f)) {
            *exists = true;
            *position = q;
            return ZEVO_OK;
        }
        const uint32_t from = q;
        // Asking from one sample further gives the next grid point. If the position does not move
        // on, as at the greatest one, where addPositions stays put, the loop has to end.
        ZEVO_CHECK_RESULT(mModel->quantize(addPositions(q, 1), region->mQuantization, &q));
        if (q <= from)
            break;
    }
    return ZEVO_OK;
}

ZEVO_RESULT TimelineInstance::searchNextEvent(uint32_t start, uint32_t end, bool ignoreChance, SearchResult* out)
{
    *out = SearchResult();
    if (!mModel)
        return ZEVO_OK;
    // A local copy, since only consumeKeyOffs changes the counter. With one key-off and sustain
    // points at 1000 and 3000 in the window, 1000 is skipped and 3000 holds. Leaving the loop at
    // the first point past the window relies on ascending order.
    int skip = mKeyOffCounter;
    uint32_t sustain = kEnd;
    bool hasSustain = false;
    for (int i = 0; i < mModel->mSustainPoints.count(); i++) {
        const uint32_t s = mModel->mSustainPoints[i];
        if (s >= end)
            break;
        if (s < start)
            continue;
        if (skip == 0) {
            sustain = s;
            hasSustain = true;
            break;
        }
        skip--;
    }
    TransitionRegion* best = nullptr;
    uint32_t bestPosition = kEnd;
    for (LinkedListNode* node = mModel->mTransitionRegions.getNext(); node != &mModel->mTransitionRegions;
         node = node->getNext()) {
        TransitionRegion* region = static_cast<TransitionRegion*>(node->getData());
        const bool marker = region->mStart == region->mEnd;
        // The end is inclusive for markers, so one at the window's start belonged to the window
        // before and is not taken twice. mAllowImmediateTransitions lifts this, so that a cursor
        // arriving exactly on the marker can leave again at once.
        const bool inWindow = marker ? ((region->mAllowImmediateTransitions ? start <= region->mStart : start < region->mStart)
                                        && region->mStart <= end)
                                     : (region->mStart < end && start < region->mEnd);
        if (!inWindow || !guidIsValid(region->mDestination))
            continue;
        bool exists = false;
        uint32_t position = 0;
        ZEVO_CHECK_RESULT(transitionPosition(region, start, end, ignoreChance, &exists, &position));
        if (!exists)
            continue;
        bool hold = false;
        ZEVO_CHECK_RESULT(conditionsHold(region, &hold));
        // Strictly less, so among regions with the same position the first in the model's list
        // wins.
        if (hold && position < bestPosition) {
            best = region;
            bestPosition = position;
        }
    }
    // The transition has to come strictly before the sustain point; at the same position the
    // sustain wins.
    if (best && (!hasSustain || bestPosition < sustain)) {
        out->found = true;
        out->position = bestPosition;
        out->transition = best;
    } else if (hasSustain) {
        out->found = true;
        out->sustain = true;
        out->position = sustain;
    }
    return ZEVO_OK;
}

namespace {

/// Entries of one window waiting to become marker records, in position order; the first 64 need no
/// allocation.
class SortedMarkers
{
public:
    struct Entry
    {
        uint32_t position;
        uint32_t kind;
        int32_t index;
        int32_t beat;
    };

    /// After every entry whose position is not greater: at one position markers keep their order.
    ZEVO_RESULT insert(const Entry& entry)
    {
        int at = count();
        while (at > 0 && get(at - 1).position > entry.position)
            at--;
        if (count() < kInline && mOverflow.count() == 0) {
            for (int i = mInline; i > at; i--)
                mStack[i] = mStack[i - 1];
            mStack[at] = entry;
            mInline++;
            return ZEVO_OK;
        }
        // When the 65th entry arrives, the sorted inline entries are copied over once. From then
        // on count and get read only the array.
        if (mOverflow.count() == 0)
            ZEVO_CHECK_RESULT(mOverflow.append(mStack, mInline));
        return ZEVO_TRACE(mOverflow.insert(at, entry));
    }
    int count() const { return mOverflow.count() > 0 ? mOverflow.count() : mInline; }
    const Entry& get(int i) const { return mOverflow.count() > 0 ? mOverflow[i] : mStack[i]; }

private:
    static const int kInline = 64;
    Entry mStack[kInline];
    int mInline = 0;
    DynamicArray<Entry> mOverflow;
};

} // namespace

ZEVO_RESULT TimelineInstance::scheduleMarkers(uint32_t start, uint32_t end, unsigned long long anchorTime,
                                              uint32_t anchorPosition)
{
    if (!mModel || (mModel->mNamedMarkers.count() == 0 && mModel->mTempoMarkers.count() == 0))
        return ZEVO_OK;
    const uint32_t mask = mOwner->callbackMask();
    SortedMarkers sorted;
    if (mask & EventCallback_TimelineMarker) {
        for (int i = 0; i < mModel->mNamedMarkers.count(); i++) {
            const NamedMarker* marker = mModel->mNamedMarkers[i];
            if (marker->mPosition < start || marker->mPosition >= end || marker->mName.isEmpty())
                continue;
            if (!(latestCursorRecord().position <= marker->mPosition))
                ZEVO_ASSERT_FAILED("latestCursorRecord().position() <= namedMarkers[i].position()");
            ZEVO_CHECK_RESULT(sorted.insert({ marker->mPosition, MarkerRecord::NAMED_MARKER, i, 0 }));
        }
    }
    const DynamicArray<TempoMarker>& tempos = mModel->mTempoMarkers;
    if ((mask & EventCallback_TimelineBeat) && tempos.count() > 0) {
        if (!(mCurrentTempoMarker < tempos.count()))
            ZEVO_ASSERT_FAILED("mCurrentTempoMarker < tempoMarkers.count()");
        // Walks the stretches between tempo markers, each bounded by the next marker or the
        // window's end. mCurrentTempoMarker is -1 before the first marker and keeps its value
        // between passes, so the next window goes on with the tempo in force.
        for (;;) {
            const int next = mCurrentTempoMarker + 1;
            const uint32_t limit = next < tempos.count() ? tempos[next].mPosition : end;
            if (mCurrentTempoMarker >= 0 && mCurrentTempoMarker < tempos.count() && start < limit) {
                const TempoMarker& m = tempos[mCurrentTempoMarker];
                // A tempo that is not above 0 or a signature outside its range has no beat grid.
                if (!(m.mTempo > 0.0f) || m.mTimeSignature.lower < 1 || m.mTimeSignature.lower > 16
                    || m.mTimeSignature.upper < 1) {
                    ZEVO_ASSERT_FAILED("tempoMarker.tempo() != 0.0f");
                    return ZEVO_ERR_INTERNAL;
                }
                const uint32_t from = m.mPosition > start ? m.mPosition : start;
                const uint32_t to = end < limit ? end : limit;
                // A lower value of 4 and a tempo of 120 give 1.152e7 / 4 / 120 = 24000 positions
                // from one beat to the next.
                const double beat = 1.152e7 / (double)m.mTimeSignature.lower / (double)m.mTempo;
                // Begins at or just before the window: with from at 50000, a marker at 0 and beats
                // of 24000, w starts at 2, position 48000 is skipped and 72000 comes next. Each
                // position is computed from w and not from the beat before, so rounding does not
                // build up.
                for (long long w = (long long)((double)(from - m.mPosition) / beat);; w++) {
                    const unsigned long long b = (unsigned long long)((double)w * beat + 0.5) + m.mPosition;
                    if (b < from)
                        continue;
                    if (b >= to)
                        break;
                    if (!(latestCursorRecord().position <= b))
                        ZEVO_ASSERT_FAILED("latestCursorRecord().position() <= position");
                    ZEVO_CHECK_RESULT(sorted.insert(
                        { (uint32_t)b, MarkerRecord::TEMPO_MARKER, mCurrentTempoMarker, (int32_t)w }));
                }
            }
            if (limit >= end)
                break;
            mCurrentTempoMarker++;
        }
    }
    // Positions turn into clocks only after sorting. The checks keep mMarkerRecords in time order,
    // on which fireMarkers and quietUntil rely, as they look at the first record to find the
    // earliest.
    for (int i = 0; i < sorted.count(); i++) {
        const SortedMarkers::Entry& entry = sorted.get(i);
        const unsigned long long time = clockForPosition(entry.position, anchorTime, anchorPosition);
        if (time < latestCursorRecord().time) {
            ZEVO_ASSERT_FAILED("clockGreaterEqual(time, latestRecord.time())");
            return ZEVO_ERR_INTERNAL;
        }
        if (mMarkerRecords.count() > 0 && time < mMarkerRecords[mMarkerRecords.count() - 1].time) {
            ZEVO_ASSERT_FAILED("clockGreaterEqual(time, mMarkerRecords.last().time())");
            return ZEVO_ERR_INTERNAL;
        }
        ZEVO_CHECK_RESULT(mMarkerRecords.add(MarkerRecord { time, entry.position, entry.kind, entry.index, entry.beat }));
    }
    return ZEVO_OK;
}

ZEVO_RESULT TimelineInstance::fireMarkers(unsigned long long now)
{
    while (mMarkerRecords.count() > 0 && mMarkerRecords[0].time <= now) {
        const MarkerRecord record = mMarkerRecords[0];
        if (record.kind == MarkerRecord::NAMED_MARKER) {
            // The record names its marker by index, and the model may have changed since planning.
            // Index and position must both still fit, or the callback is dropped with a warning.
            const bool found = mModel && record.index >= 0 && record.index < mModel->mNamedMarkers.count()
                               && mModel->mNamedMarkers[record.index]->mPosition == record.position;
            if (found) {
                const NamedMarker* marker = mModel->mNamedMarkers[record.index];
                TimelineMarkerProperties properties = { marker->mName.c_str(), (int32_t)(marker->mPosition / 48) };
                ZEVO_CHECK_RESULT(mOwner->fireCallback(EventCallback_TimelineMarker, &properties));
            } else {
                debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "TimelineInstance::update",
                         "Named marker at %u was not found (may have been deleted or moved in live update)\n",
                         record.position);
            }
        } else if (record.kind == MarkerRecord::TEMPO_MARKER) {
            if (!mModel || record.index < 0 || record.index >= mModel->mTempoMarkers.count()) {
                debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "TimelineInstance::update",
                         "Tempo marker was not found (may have been deleted or moved in live update)\n");
            } else {
                const TempoMarker& m = mModel->mTempoMarkers[record.index];
                const int32_t upper = m.mTimeSignature.upper > 0 ? (int32_t)m.mTimeSignature.upper : 1;
                if (record.beat < 0)
                    ZEVO_ASSERT_FAILED("beat >= 0");
                // Bars and beats are reported from 1, counted from the tempo marker: with 4 beats
                // in a bar, beat 5 becomes bar 2, beat 2.
                TimelineBeatProperties properties = { record.beat / upper + 1, record.beat % upper + 1,
                                                      (int32_t)(record.position / 48), m.mTempo,
                                                      (int32_t)m.mTimeSignature.upper, (int32_t)m.mTimeSignature.lower };
                ZEVO_CHECK_RESULT(mOwner->fireCallback(EventCallback_TimelineBeat, &properties));
            }
        }
        ZEVO_CHECK_RESULT(mMarkerRecords.erase(0));
    }
    return ZEVO_OK;
}

uint32_t TimelineInstance::nextDuePosition() const
{
    // The first position at or after the schedule point where a placement begins or ends, a sustain point
    // holds or a transition may be taken (a region the point lies in is due at once).
    const uint32_t from = mLastSchedulePoint;
    uint32_t due = kEnd;
    auto consider = [&](uint32_t position) {
        if (position >= from && position < due)
            due = position;
    };
    for (const DynamicArray<TimelineEntry>* placements : { &mModel->mTimeLockedInstruments, &mModel->mTriggeredInstruments })
        for (int i = 0; i < placements->count(); i++) {
            consider((*placements)[i].start);
            consider(addPositions((*placements)[i].start, (*placements)[i].length));
        }
    for (int i = 0; i < mModel->mSustainPoints.count(); i++)
        consider(mModel->mSustainPoints[i]);
    const uint32_t mask = mOwner->callbackMask();
    if (mask & EventCallback_TimelineMarker)
        for (int i = 0; i < mModel->mNamedMarkers.count(); i++)
            consider(mModel->mNamedMarkers[i]->mPosition);
    // Beats fall all along the grid: every pass plans them.
    if ((mask & EventCallback_TimelineBeat) && mModel->mTempoMarkers.count() > 0)
        consider(from);
    for (LinkedListNode* node = mModel->mTransitionRegions.getNext(); node != &mModel->mTransitionRegions;
         node = node->getNext()) {
        const TransitionRegion* region = static_cast<const TransitionRegion*>(node->getData());
        // A region already entered is due at the schedule point itself, as its conditions may come
        // true before any pass. One not yet reached is due at its start, and for one left behind
        // consider drops the start.
        consider(region->mStart < from && from < region->mEnd ? from : region->mStart);
    }
    return due;
}

// Plans d samples from position c, piece by piece, until d is used up or a sustain point stops it.
// Modes 0 and 1 open a new window at startPosition; modes 2 and 3 add amount to what is already
// planned. mSchedulingMode also says whether a piece continues the last one: with any value but 2,
// placements that the piece begins inside are started as well.
ZEVO_RESULT TimelineInstance::performScheduling(uint32_t startPosition, uint32_t mode, uint32_t amount)
{
    if (isSustaining())
        return ZEVO_OK;
    // A continuing pass over a stretch where nothing is due only moves the schedule point.
    if (mode == 2 && mSchedulingMode == 2 && !mCurrentTransition && mNextDue != 0
        && latestRecord().type != CursorRecord::Resume && addPositions(mLastSchedulePoint, amount) < mNextDue) {
        // The test is strict because searchNextEvent takes in a transition marker lying exactly on
        // the window's end. The schedule point still has to move, or the next pass would begin too
        // far back.
        mLastSchedulePoint += amount;
        return ZEVO_OK;
    }
    // 0 means not known. It is set again only when a pass ends on a plain stretch, so after any
    // other way out the next pass searches in full.
    mNextDue = 0;
    mSchedulingMode = mode;
    uint32_t c = 0, d = 0;
    if (mode == 2 || mode == 3) {
        c = mLastSchedulePoint;
        d = amount;
    } else {
        c = startPosition;
        // With a delay of 1000 samples and a lookahead of 480, a start at 0 plans up to 1480, and
        // an update 100 samples later adds 1480 to 1580. If both are 0, one sample is planned, so
        // that content at the position itself is found.
        d = addPositions(ticksToTimelineSamples(scheduleDelayTicks(), mPlayback->outputRate()),
                         getScheduleLookahead());
        if (d == 0)
            d = 1;
        mLookaheadWindow = d;
        mLastSchedulePoint = c;
    }
    unsigned long long anchorTime = latestCursorRecord().time;
    uint32_t anchorPosition = latestCursorRecord().position;
    // The hold stopped timelocked instruments, so while a Resume record is the latest, placements
    // that the window begins inside are activated too.
    if (latestCursorRecord().type == CursorRecord::Resume)
        mSchedulingMode = 3;
    int instant = 0;
    while (d > 0) {
        if (mCurrentTransition) {
            ZEVO_CHECK_RESULT(scheduleTransition(&d, &c, &anchorTime, &anchorPosition));
            continue;
        }
        const uint32_t windowEnd = addPositions(c, d);
        SearchResult next;
        ZEVO_CHECK_RESULT(searchNextEvent(c, windowEnd, false, &next));
        const uint32_t x = next.found ? next.position : kEnd;
        if (next.found && (x < c || x > windowEnd))
            ZEVO_ASSERT_FAILED("window.start <= info.position && info.position <= window.end");
        ZEVO_CHECK_RESULT(consumeKeyOffs(c, x < windowEnd ? x : windowEnd));
        if (!next.transition) {
            const uint32_t end = next.sustain ? next.position : windowEnd;
            ZEVO_CHECK_RESULT(scheduleContent(anchorTime, anchorPosition, c, end, mSchedulingMode != 2));
            mLastSchedulePoint = end;
            mSchedulingMode = 2;
            d = 0;
            if (!next.sustain && mModel)
                mNextDue = nextDuePosition();
            if (next.sustain) {
                // The hold is recorded at the sustain point's clock, which can lie ahead of now,
                // so a key-off may arrive before the hold is heard; releaseSustain allows for
                // that.
                const unsigned long long ts = clockForPosition(next.position, anchorTime, anchorPosition);
                ZEVO_CHECK_RESULT(mOwner->deactivateTimelockedInstruments(ts));
                ZEVO_CHECK_RESULT(addRecord(ts, next.position, CursorRecord::Sustain));
            }
            break;
        }
        // No distance since the last transition means a chain that could go on for ever; any
        // stretch planned in between resets the count.
        if (x == c) {
            instant++;
        } else {
            instant = 0;
            ZEVO_CHECK_RESULT(scheduleContent(anchorTime, anchorPosition, c, x, mSchedulingMode != 2));
            mLastSchedulePoint = x;
            d -= x - c;
        }
        const unsigned long long tx = clockForPosition(x, anchorTime, anchorPosition);
        // The destination can lie inside placements that began before it, so what is left of the
        // window has to start those as well.
        mSchedulingMode = 3;
        ZEVO_CHECK_RESULT(beginTransition(next.transition, x, tx, instant, &d, &c, &anchorTime, &anchorPosition));
    }
    return ZEVO_OK;
}

ZEVO_RESULT TimelineInstance::beginTransition(TransitionRegion* region, uint32_t x, unsigned long long tx, int instant,
                                              uint32_t* d, uint32_t* c, unsigned long long* anchorTime,
                                              uint32_t* anchorPosition)
{
    NamedMarker* destination = mModel->findMarker(region->mDestination);
    if (!destination) {
        ZEVO_ASSERT_FAILED("marker");
        return ZEVO_ERR_INTERNAL;
    }
    if (region->mLength > 0) {
        // The transition timeline plays from its start while the main position stands at x.
        TransitionContext* context = nullptr;
        ZEVO_CHECK_RESULT(createContext(region, 0, &context));
        ZEVO_CHECK_RESULT(addRecord(tx, x, CursorRecord::Transition, context));
        beginTransitionScheduling(*context, x, tx, 0);
        *anchorTime = tx;
        *anchorPosition = x;
        return ZEVO_OK;
    }
    // Timelocked instruments are all stopped at the jump, but a triggered one goes on if the
    // destination lies inside its placement. With a placement from 1000 to 5000, a jump to 2000
    // leaves it running and a jump to 6000 stops it.
    ZEVO_CHECK_RESULT(mOwner->deactivateInstrumentsOnTimeline(tx, mModel->mTimeLockedInstruments, true));
    for (int i = 0; i < mModel->mTriggeredInstruments.count(); i++) {
        const TimelineEntry& p = mModel->mTriggeredInstruments[i];
        const bool spans = p.start <= destination->mPosition && destination->mPosition < addPositions(p.start, p.length);
        if (!spans)
            ZEVO_CHECK_RESULT(mOwner->deactivateOnTimeline(p.instrument, tx, false, true));
    }
    *c = destination->mPosition;
    mLastSchedulePoint = *c;
    mCurrentTempoMarker = -1;
    *anchorTime = tx;
    *anchorPosition = *c;
    // Jumps at one clock replace each other in addRecord, so a chain of them leaves a single
    // record, for the last destination.
    if (instant < kMaximumInstantTransitions)
        return ZEVO_TRACE(addRecord(tx, *c, CursorRecord::Jump));
    debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "TimelineInstance::performScheduling",
             "%d instantaneous transitions encountered; bailing out to avoid scheduler hang (last transition "
             "was to '%s')\n",
             kMaximumInstantTransitions, destination->mName.c_str());
    // The way out of an endless chain: the cursor holds at the last destination for what is left
    // of the window, then runs on from the same position. Clearing d ends this pass, and a later
    // pass may follow transitions again.
    ZEVO_CHECK_RESULT(addRecord(tx, *c, CursorRecord::Hold));
    ZEVO_CHECK_RESULT(addRecord(tx + timelineSamplesToTicks(*d, mPlayback->outputRate()), *c, CursorRecord::Jump));
    *d = 0;
    return ZEVO_OK;
}

// Sets the gain of each instance with the given tag by the first curve that targets its output.
// Instances without such a curve, and all of them on a reset, get a gain of 1, so no gain from an
// earlier update is left on them.
ZEVO_RESULT TimelineInstance::applyFade(InstrumentInstanceManager& manager, const TransitionContext& context,
                                        const LinkedListNode& curves, int32_t tag, float cursor, bool reset)
{
    MappingModel* mapping = nullptr;
    if (!reset && context.entry && guidIsValid(context.entry->mCurveMapping))
        mapping = mOwner->lookup()->get<MappingModel>(context.entry->mCurveMapping);
    for (int i = 0; i < manager.count(); i++) {
        InstrumentInstance* instance = manager.at(i);
        if (instance->mTag != tag)
            continue;
        float gain = 1.0f;
        const ZEVO_GUID track = instance->instrumentModel()->output();
        for (LinkedListNode* node = curves.getNext(); !reset && node != &curves; node = node->getNext()) {
            const TransitionCurve* curve = static_cast<const TransitionCurve*>(node->getData());
            if (curve->mTarget != track)
                continue;
            CurveModel* model = mOwner->lookup()->get<CurveModel>(curve->mCurve);
            if (!model) {
                ZEVO_ASSERT_FAILED("curve");
                return ZEVO_ERR_INTERNAL;
            }
            gain = model->evaluate((uint32_t)cursor);
            if (mapping)
                gain = mapping->map(gain);
            break;
        }
        ZEVO_CHECK_RESULT(instance->setFadeVolume(gain));
    }
    return ZEVO_OK;
}

ZEVO_RESULT TimelineInstance::applyLeadGains(const TransitionContext& context)
{
    // Inside a transition timeline the lead-in curves set the source's gain and the lead-out curves the
    // destination's, by the bus each instrument plays into.
    const TransitionRegion& entry = *context.entry;
    // One cursor, counted from the start of the transition timeline, serves both sets of curves;
    // the lead-out curves are not measured from the lead-out's own start.
    const float cursor = (float)mTransitionCursor;
    ZEVO_CHECK_RESULT(applyFade(mOwner->timelocked(), context, entry.mLeadInCurves, context.sourceTag, cursor, false));
    ZEVO_CHECK_RESULT(applyFade(mOwner->triggered(), context, entry.mLeadInCurves, context.sourceTag, cursor, false));
    ZEVO_CHECK_RESULT(
        applyFade(mOwner->timelocked(), context, entry.mLeadOutCurves, context.destinationTag, cursor, false));
    return ZEVO_TRACE(
        applyFade(mOwner->triggered(), context, entry.mLeadOutCurves, context.destinationTag, cursor, false));
}

// Copies what scheduling needs into members, as planning runs ahead of the record that update
// follows. The anchor is the transition position played at the given clock: 0 when a transition is
// taken, the requested position after a seek into one.
void TimelineInstance::beginTransitionScheduling(const TransitionContext& context, uint32_t source,
                                                 unsigned long long time, uint32_t anchor)
{
    mCurrentTransition = context.entry;
    mTransitionPosition = anchor;
    mTransitionAnchor = anchor;
    // Bit 1: the transition's own placements have had their first step. Bit 2: the lead-in is
    // over. Bit 4: the destination has begun in the lead-out.
    mTransitionFlags = 0;
    mTransitionTime = time;
    mTransitionSource = source;
    mTransitionDestination = context.destination;
    mSourceTag = context.sourceTag;
    mTransitionTag = context.transitionTag;
    mDestinationTag = context.destinationTag;
}

unsigned long long TimelineInstance::transitionClock(uint32_t position) const
{
    return clockForPosition(position, mTransitionTime, mTransitionAnchor);
}

// Stops what is left of the source at the clock where the lead-in ends, which can lie ahead. Bit 2
// records that this is done, since the destination's instruments come from the same model lists
// and a later call would reach them too.
ZEVO_RESULT TimelineInstance::endLeadIn()
{
    TransitionRegion* n = mCurrentTransition;
    const unsigned long long t = transitionClock(n->mLeadInLength < n->mLength ? n->mLeadInLength : n->mLength);
    ZEVO_CHECK_RESULT(mOwner->deactivateInstrumentsOnTimeline(t, mModel->mTriggeredInstruments, false));
    ZEVO_CHECK_RESULT(mOwner->deactivateInstrumentsOnTimeline(t, mModel->mTimeLockedInstruments, true));
    mTransitionFlags |= 2;
    return ZEVO_OK;
}

// Plans one step, at most up to the next edge of lead-in or lead-out, and leaves the rest to the
// caller's loop. With length 1000, lead-in 300, lead-out 200 and a window of 500, the first call
// plans 0 to 300 and the second 300 to 500; the later edges are 800 and 1000.
ZEVO_RESULT TimelineInstance::scheduleTransition(uint32_t* d, uint32_t* c, unsigned long long* anchorTime,
                                                 uint32_t* anchorPosition)
{
    TransitionRegion* n = mCurrentTransition;
    const uint32_t len = n->mLength;
    const uint32_t in = n->mLeadInLength < len ? n->mLeadInLength : len;
    const uint32_t out = n->mLeadOutLength < len ? n->mLeadOutLength : len;
    const uint32_t outStart = len - out;
    const uint32_t tp = mTransitionPosition;
    const unsigned long long t = mTransitionTime;
    const uint32_t ta = mTransitionAnchor;
    if (in <= tp && !(mTransitionFlags & 2))
        ZEVO_CHECK_RESULT(endLeadIn());
    uint32_t step = tp < in ? in - tp : tp < outStart ? outStart - tp : tp < len ? len - tp : 0;
    step = step < *d ? step : *d;
    if (step > 0) {
        if (!(mTransitionFlags & 2)) {
            // Lead-in: the source plays on from where the transition began.
            const uint32_t from = addPositions(mTransitionSource, tp);
            ZEVO_CHECK_RESULT(scheduleContent(t, addPositions(mTransitionSource, ta), from, addPositions(from, step),
                                              mSchedulingMode != 2));
            mSchedulingMode = 2;
        }
        if (outStart <= tp) {
            // Lead-out: the destination begins so that its lead-out point plays when the transition ends.
            const unsigned long long destinationTime = transitionClock(len);
            // The anchor lies at the transition's end, and earlier positions are counted back from
            // it. With length 1000, lead-out 200 and destination 5000, position 5200 plays at the
            // end and 5000 at transition position 800.
            const uint32_t destinationAnchor = addPositions(mTransitionDestination, out);
            const uint32_t from = addPositions(mTransitionDestination, tp - outStart);
            const bool includeStarted = !(mTransitionFlags & 4);
            if (!(mTransitionFlags & 4))
                mCurrentTempoMarker = -1;
            ZEVO_CHECK_RESULT(scheduleMarkers(from, addPositions(from, step), destinationTime, destinationAnchor));
            ZEVO_CHECK_RESULT(schedulePlacements(destinationTime, destinationAnchor, from, addPositions(from, step),
                                                 mModel->mTimeLockedInstruments, true, includeStarted, mDestinationTag));
            ZEVO_CHECK_RESULT(schedulePlacements(destinationTime, destinationAnchor, from, addPositions(from, step),
                                                 mModel->mTriggeredInstruments, false, includeStarted, mDestinationTag));
            mTransitionFlags |= 4;
        }
        const bool includeStarted = !(mTransitionFlags & 1);
        ZEVO_CHECK_RESULT(schedulePlacements(t, ta, tp, addPositions(tp, step), n->mTimeLockedInstruments, true,
                                             includeStarted, mTransitionTag));
        ZEVO_CHECK_RESULT(schedulePlacements(t, ta, tp, addPositions(tp, step), n->mTriggeredInstruments, false,
                                             includeStarted, mTransitionTag));
        mTransitionFlags |= 1;
        mTransitionPosition = addPositions(tp, step);
        *d -= step;
    }
    mSchedulingMode = 2;
    if (mTransitionPosition < len) {
        if (step == 0)
            *d = 0;
        return ZEVO_OK;
    }
    if (!(mTransitionFlags & 2))
        ZEVO_CHECK_RESULT(endLeadIn());
    const unsigned long long te = transitionClock(len);
    const uint32_t np = addPositions(mTransitionDestination, out);
    *c = np;
    mLastSchedulePoint = np;
    // If the lead-out has started the destination's placements, planning just continues. Without a
    // lead-out, placements that np lies inside still have to be started.
    mSchedulingMode = (mTransitionFlags & 4) ? 2 : 3;
    *anchorTime = te;
    *anchorPosition = np;
    ZEVO_CHECK_RESULT(addRecord(te, np, CursorRecord::Jump));
    ZEVO_CHECK_RESULT(mOwner->deactivateInstrumentsOnTimeline(te, n->mTriggeredInstruments, false));
    ZEVO_CHECK_RESULT(mOwner->deactivateInstrumentsOnTimeline(te, n->mTimeLockedInstruments, true));
    // Content planned after the end keeps the destination's tag, so followCurrentRecord reaches it
    // too when it sets the gains back to 1.
    mTagCounter = mDestinationTag;
    mTransitionPosition = 0;
    mTransitionFlags = 0;
    mCurrentTransition = nullptr;
    return ZEVO_OK;
}

} // namespace Zevo
