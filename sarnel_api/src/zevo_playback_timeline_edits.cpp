// Edits of a playing timeline's model: each notification of the model's handles is answered so that the
// running timeline follows added, moved and removed placements, sustain points, markers and transitions
// without a restart. Placements act on the stretch already scheduled but not yet audible; everything else
// takes effect in the next scheduling pass, or gives up the transition being played when the edit changes
// where it lands.
#include "zevo.h"
#include "zevo_debug.h"
#include "zevo_playback_event.h"
#include "zevo_playback_instrument.h"
#include "zevo_playback_scheduling.h"
#include "zevo_playback_timeline.h"
#include "zevo_playbacksystem.h"
#include "zevo_timelinemodel.h"

namespace Zevo {

namespace {

// Position 0 is a valid place to start, so "no start inside the range" needs a value of its own.
const uint32_t kNone = 0xFFFFFFFFu;
/// Less than this of a moved timelocked placement left after the scheduled range is not restarted.
const unsigned long long kRestartTicks = 64;

// True for the records after which the cursor moves on. After one of another type, such as
// Sustain, it stands at the record's position.
bool runs(const CursorRecord& record) { return record.type == CursorRecord::Jump || record.type == CursorRecord::Resume; }

} // namespace

// Gives the stretch an edit can still change as timeline positions, from rangeStart up to but not
// including rangeEnd. The start is where the cursor will be once the schedule delay has passed,
// worked out from the latest record; the end is the last point scheduled. If that record lies 480
// samples back at position 500 and scheduling has reached 1200, the range is 980 to 1200. An empty
// range has both ends equal, never the end before the start.
void TimelineInstance::getScheduledRange(uint32_t* rangeStart, uint32_t* rangeEnd, CursorRecord* latest) const
{
    // Without records a stand-by Jump at clock 0 is handed out, so that callers can still turn
    // positions into clocks.
    if (mRecords.count() == 0) {
        *latest = CursorRecord(0, mPosition, CursorRecord::Jump);
        *rangeStart = *rangeEnd = mPosition;
        return;
    }
    *latest = latestCursorRecord();
    // A cursor that holds has nothing scheduled ahead of it: the range is empty, at the place
    // where it holds.
    if (!runs(*latest)) {
        *rangeStart = *rangeEnd = latest->position;
        return;
    }
    // The earliest clock at which an edit can still be heard.
    const unsigned long long t = mOwner->clock() + scheduleDelayTicks();
    // A record that only takes effect at or after t gives its own position. The test also keeps
    // the unsigned difference of the clocks from wrapping.
    const uint32_t s = latest->time < t
                           ? addPositions(latest->position, ticksToTimelineSamples(t - latest->time, mPlayback->outputRate()))
                           : latest->position;
    *rangeStart = s;
    *rangeEnd = mLastSchedulePoint > s ? mLastSchedulePoint : s;
}

// Nearly every edit goes through here. Without a model the old length stays and the call succeeds.
ZEVO_RESULT TimelineInstance::refreshLength()
{
    // What the next pass has to do may have changed: it looks again.
    mNextDue = 0;
    return mModel ? ZEVO_TRACE(mModel->length(&mLength)) : ZEVO_OK;
}

// Positions and ids mean something only for the model this instance plays, so a notification from
// another one is an internal error.
ZEVO_RESULT TimelineInstance::checkModel(const TimelineModel* t) const
{
    if (t != mModel) {
        ZEVO_ASSERT_FAILED("mModel == model");
        return ZEVO_ERR_INTERNAL;
    }
    return ZEVO_OK;
}

// Gives up the transition only if the caller's condition holds and the latest record is on the
// transition timeline. In every other case it does nothing and succeeds, so handlers can pass
// their whole test in without checking the state first.
ZEVO_RESULT TimelineInstance::abandonTransition(bool condition)
{
    if (!condition || !mCurrentTransition || mRecords.count() == 0 || !latestCursorRecord().isTransitionTimeline())
        return ZEVO_OK;
    return ZEVO_TRACE(abortTransition());
}

// Registers the placement with the owner in every case and also starts it if it overlaps the
// scheduled range. With a range of 100 to 200, a placement from 50 to 150 begins at 100, one from
// 120 to 300 begins at 120, and one starting at 200 is left to a later pass.
ZEVO_RESULT TimelineInstance::instrumentAdded(TimelineModel* t, const ZEVO_GUID& instrument, uint32_t start,
                                              uint32_t length, bool timelocked)
{
    ZEVO_CHECK_RESULT(checkModel(t));
    if (!guidIsValid(instrument)) {
        ZEVO_ASSERT_FAILED("instrumentID.isValid()");
        return ZEVO_ERR_INTERNAL;
    }
    ZEVO_CHECK_RESULT(refreshLength());
    uint32_t rs = 0, re = 0;
    CursorRecord latest;
    getScheduledRange(&rs, &re, &latest);
    const uint32_t end = addPositions(start, length);
    uint32_t begin = kNone;
    if (start < rs && rs < end)
        begin = rs;
    else if (rs <= start && start < re)
        begin = start;
    // Within what is scheduled it starts at once (a timelocked one not while the cursor holds at a sustain).
    const bool now = begin != kNone && mOwner->playbackState() >= PlaybackState_Playing
                     && (!timelocked || latest.type != CursorRecord::Sustain);
    // When nothing starts now the scheduler gets 0 as its begin, so kNone never reaches it as a
    // position.
    Scheduler scheduler(this, now ? begin : 0, end, latest.time, latest.position, rs, re, mTagCounter,
                        &mOwner->triggered(), &mOwner->timelocked(), mOwner->factory());
    // Taken from the placement's own start, not from begin: a timelocked instrument entered
    // halfway has to sound as if it had run since its start.
    const unsigned long long timelockedStart =
        now && timelocked ? regionStartClock(start, latest.time, latest.position) : 0;
    ZEVO_CHECK_RESULT(mOwner->addTimelineCondition(instrument, &scheduler, timelocked, timelockedStart, now));
    // Scheduling has already gone past an end inside the range and would not meet it again, so the
    // stop is planned here. An end exactly at re belongs to the next pass.
    if (now && rs <= end && end < re)
        ZEVO_CHECK_RESULT(mOwner->deactivateOnTimeline(instrument, clockForPosition(end, latest.time, latest.position),
                                                       timelocked, false));
    return ZEVO_OK;
}

ZEVO_RESULT TimelineInstance::onAddTimelockedInstrument(TimelineModel* t, const ZEVO_GUID& instrument, int position,
                                                        int length)
{
    return ZEVO_TRACE(instrumentAdded(t, instrument, (uint32_t)position, (uint32_t)length, true));
}

ZEVO_RESULT TimelineInstance::onAddTriggeredInstrument(TimelineModel* t, const ZEVO_GUID& instrument, int position,
                                                       int length)
{
    return ZEVO_TRACE(instrumentAdded(t, instrument, (uint32_t)position, (uint32_t)length, false));
}

// Tells two edits apart: with the same start only the end is adjusted, while a new start means
// stopping and starting again. The length is refreshed before the playback state is looked at, so
// that a stopped timeline knows its new length too.
ZEVO_RESULT TimelineInstance::onRepositionTimelockedInstrument(TimelineModel* t, const ZEVO_GUID& instrument,
                                                               int oldPosition, int oldLength, int position, int length)
{
    ZEVO_CHECK_RESULT(refreshLength());
    if (mOwner->playbackState() < PlaybackState_Playing)
        return ZEVO_OK;
    ZEVO_CHECK_RESULT(checkModel(t));
    if (!guidIsValid(instrument)) {
        ZEVO_ASSERT_FAILED("instrument.isValid()");
        return ZEVO_ERR_INTERNAL;
    }
    uint32_t rs = 0, re = 0;
    CursorRecord latest;
    getScheduledRange(&rs, &re, &latest);
    // Timelocked instruments do not run while the cursor holds, so there is no clock to move them
    // to.
    if (latest.type == CursorRecord::Sustain)
        return ZEVO_OK;
    const uint32_t start = (uint32_t)position;
    const uint32_t end = addPositions(start, (uint32_t)length);
    // The clock that belongs to the new start. It may lie in the past when the cursor is already
    // inside the placement.
    const unsigned long long startTime = regionStartClock(start, latest.time, latest.position);
    InstrumentInstance* instance = mOwner->timelocked().findNewestInstance(instrument);
    if ((uint32_t)oldPosition == start) {
        if (oldLength == length)
            return ZEVO_OK;
        // Only its end moves: a sounding instance keeps playing up to the new end.
        if (instance)
            return ZEVO_TRACE(instance->setEndTime(clockForPosition(end, latest.time, latest.position)));
        // Nothing sounds, but the new end may reach past the cursor. With rs at 1000, a placement
        // at 200 lengthened from 500 to 1200 now ends at 1400: it starts at 1000, with the clock
        // of position 200 as its start time.
        if (!(start <= rs && rs < end))
            return ZEVO_OK;
        Scheduler scheduler(this, rs, end, latest.time, latest.position, rs, re, mTagCounter, &mOwner->triggered(),
                            &mOwner->timelocked(), mOwner->factory());
        return ZEVO_TRACE(mOwner->activateOnTimeline(instrument, &scheduler, true, startTime, false));
    }
    // Its start moves: what plays stops once the edit can be heard, and it starts again from its new place.
    ZEVO_CHECK_RESULT(mOwner->deactivateOnTimeline(instrument, mOwner->clock() + scheduleDelayTicks(), true, true));
    // The guard applies only to a placement that began before the range. If 64 ticks make 64
    // samples and rs is 1000, one ending at 1050 stays silent, while one ending at 1100 starts
    // again at 1000.
    const uint32_t guard = ticksToTimelineSamples(kRestartTicks, mPlayback->outputRate());
    uint32_t begin = kNone;
    if (start < rs && addPositions(rs, guard) < end)
        begin = rs;
    else if (rs <= start && start < re)
        begin = start;
    // With kNone the placement either lies behind the cursor or ends too soon, and stays stopped,
    // or it starts at or after re and is left to a later pass.
    if (begin != kNone) {
        Scheduler scheduler(this, begin, end, latest.time, latest.position, rs, re, mTagCounter, &mOwner->triggered(),
                            &mOwner->timelocked(), mOwner->factory());
        ZEVO_CHECK_RESULT(mOwner->activateOnTimeline(instrument, &scheduler, true, startTime, false));
    }
    // As for an added placement, an end that scheduling has already passed gets its stop here. An
    // end at rs needs none, as nothing was started for it.
    if (rs < end && end < re)
        ZEVO_CHECK_RESULT(mOwner->deactivateOnTimeline(instrument, clockForPosition(end, latest.time, latest.position),
                                                       true, true));
    return ZEVO_OK;
}

// Compares the old and the new place with the scheduled range. An instrument that plays on and is
// still covered is not triggered again, one that drops out is stopped, and one that comes in is
// started. For a timelocked placement the offset matters as well, which is why that handler
// restarts it instead.
ZEVO_RESULT TimelineInstance::onRepositionTriggeredInstrument(TimelineModel* t, const ZEVO_GUID& instrument,
                                                              int oldPosition, int oldLength, int position, int length)
{
    ZEVO_CHECK_RESULT(checkModel(t));
    if (!guidIsValid(instrument)) {
        ZEVO_ASSERT_FAILED("instrumentID.isValid()");
        return ZEVO_ERR_INTERNAL;
    }
    ZEVO_CHECK_RESULT(refreshLength());
    if (mOwner->playbackState() < PlaybackState_Playing)
        return ZEVO_OK;
    uint32_t rs = 0, re = 0;
    CursorRecord latest;
    getScheduledRange(&rs, &re, &latest);
    const uint32_t oldStart = (uint32_t)oldPosition;
    const uint32_t oldEnd = addPositions(oldStart, (uint32_t)oldLength);
    const uint32_t start = (uint32_t)position;
    const uint32_t end = addPositions(start, (uint32_t)length);
    // The second half also holds for an empty range: with the cursor held at 1000, a placement
    // from 500 to 3000 counts as in range.
    const bool wasInRange = (rs <= oldStart && oldStart < re) || (oldStart <= rs && rs < oldEnd);
    // Its stop has not been planned inside the range yet.
    const bool playingOn = wasInRange && !(rs < oldEnd && oldEnd < re);
    // With a range of 1000 to 2000, an old placement from 500 to 3000 plays on. One from 500 to
    // 1500 has its stop planned already, so it counts as ended and is started again if its new
    // place is in range.
    const bool isInRange = (rs <= start && start < re) || (start <= rs && rs < end);
    if (playingOn && !isInRange) {
        // The stop is planned for the moment the edit can be heard; after that the newest instance
        // is taken out of the triggered set.
        ZEVO_CHECK_RESULT(mOwner->deactivateOnTimeline(instrument, mOwner->clock() + scheduleDelayTicks(), false, true));
        if (InstrumentInstance* instance = mOwner->triggered().findNewestInstance(instrument))
            ZEVO_CHECK_RESULT(mOwner->triggered().destroyInstance(instance));
    }
    if (!playingOn && isInRange) {
        // A start before the range is moved up to rs, since what lies before it can no longer be
        // changed.
        const uint32_t begin = start < rs ? rs : start;
        Scheduler scheduler(this, begin, end, latest.time, latest.position, rs, re, mTagCounter, &mOwner->triggered(),
                            &mOwner->timelocked(), mOwner->factory());
        ZEVO_CHECK_RESULT(mOwner->activateOnTimeline(instrument, &scheduler, false, 0, true));
    }
    // Runs for an instrument that plays on as well as for one just started, as both need a stop at
    // the new end.
    if (rs < end && end < re)
        ZEVO_CHECK_RESULT(mOwner->deactivateOnTimeline(instrument, clockForPosition(end, latest.time, latest.position),
                                                       false, true));
    return ZEVO_OK;
}

// No range is worked out for a removal: taking the condition from the owner is the whole edit,
// here and for triggered instruments.
ZEVO_RESULT TimelineInstance::onRemoveTimelockedInstrument(TimelineModel* t, const ZEVO_GUID& instrument)
{
    ZEVO_CHECK_RESULT(checkModel(t));
    ZEVO_CHECK_RESULT(refreshLength());
    return ZEVO_TRACE(mOwner->removeTimelineCondition(instrument, true));
}

ZEVO_RESULT TimelineInstance::onRemoveTriggeredInstrument(TimelineModel* t, const ZEVO_GUID& instrument)
{
    ZEVO_CHECK_RESULT(checkModel(t));
    if (!guidIsValid(instrument)) {
        ZEVO_ASSERT_FAILED("instrument.isValid()");
        return ZEVO_ERR_INTERNAL;
    }
    ZEVO_CHECK_RESULT(refreshLength());
    return ZEVO_TRACE(mOwner->removeTimelineCondition(instrument, false));
}

// Only asks for a new pass; what is already scheduled is not touched.
ZEVO_RESULT TimelineInstance::onAddSustainPoint(TimelineModel*, int) { return ZEVO_TRACE(refreshLength()); }

// Only the point at exactly the held position releases the cursor. Removing another one leaves the
// hold as it is.
ZEVO_RESULT TimelineInstance::onRemoveSustainPoint(TimelineModel*, int position)
{
    ZEVO_CHECK_RESULT(refreshLength());
    // The point the cursor holds at is gone: it moves on as after a key-off.
    if (isSustaining() && latestCursorRecord().position == (uint32_t)position)
        return ZEVO_TRACE(releaseSustain());
    return ZEVO_OK;
}

ZEVO_RESULT TimelineInstance::onCreateNamedMarker(TimelineModel*, const NamedMarker*)
{
    return ZEVO_TRACE(refreshLength());
}

// Gives up a transition that leads to this marker, found by id. The length is left to
// onDestroyNamedMarker.
ZEVO_RESULT TimelineInstance::onDestroyingNamedMarker(TimelineModel*, const NamedMarker* marker)
{
    return ZEVO_TRACE(abandonTransition(marker && mCurrentTransition && mCurrentTransition->mDestination == marker->mID));
}

ZEVO_RESULT TimelineInstance::onDestroyNamedMarker(TimelineModel*, const NamedMarker*)
{
    return ZEVO_TRACE(refreshLength());
}

ZEVO_RESULT TimelineInstance::onCreateTransitionRegion(TimelineModel*, const TransitionRegion*)
{
    return ZEVO_TRACE(refreshLength());
}

// Clears each pointer to the region that is kept here: the current transition, the contexts of the
// records and that of mCurrent. One left behind would dangle once the region is destroyed.
ZEVO_RESULT TimelineInstance::onDestroyingTransitionRegion(TimelineModel*, const TransitionRegion* region)
{
    if (!region)
        return ZEVO_OK;
    if (mCurrentTransition && mCurrentTransition->mID == region->mID) {
        // Has to come before the pointer is cleared, because abandonTransition does nothing
        // without a current transition. The pointer is cleared even when nothing had to be
        // aborted.
        ZEVO_CHECK_RESULT(abandonTransition(true));
        mCurrentTransition = nullptr;
    }
    // Records that play it keep their context, without the entry that goes now.
    for (int i = 0; i < mRecords.count(); i++) {
        // A record may have no context. Where there is one, a null entry makes
        // enterTransitionControllers return without touching the controllers.
        TransitionContext* context = mRecords[i].context;
        if (context && context->entry == region)
            context->entry = nullptr;
    }
    // mCurrent is held apart from the list of records, so the loop above does not cover its
    // context.
    if (mCurrent.context && mCurrent.context->entry == region)
        mCurrent.context->entry = nullptr;
    return ZEVO_OK;
}

ZEVO_RESULT TimelineInstance::onDestroyTransitionRegion(TimelineModel*, const TransitionRegion*)
{
    return ZEVO_TRACE(refreshLength());
}

// Another tempo marker may apply at the cursor now, so the remembered one is dropped instead of
// adjusted.
ZEVO_RESULT TimelineInstance::onCreateTempoMarker(TimelineModel*, const TempoMarker*)
{
    mCurrentTempoMarker = -1;
    return ZEVO_OK;
}

ZEVO_RESULT TimelineInstance::onDestroyTempoMarker(TimelineModel*, const TempoMarker*)
{
    mCurrentTempoMarker = -1;
    return ZEVO_OK;
}

// Matters to playback only if the current transition leads to this marker; otherwise the new
// length is all there is to take over.
ZEVO_RESULT TimelineInstance::onSetMarkerPosition(TimelineModel*, const NamedMarker* marker, int position)
{
    ZEVO_CHECK_RESULT(refreshLength());
    if (!marker || !mCurrentTransition || mCurrentTransition->mDestination != marker->mID)
        return ZEVO_OK;
    // Once the destination plays the landing cannot move; before, the transition lands at the new place.
    if (mTransitionFlags & 4)
        return ZEVO_TRACE(abandonTransition(true));
    // The landing is kept twice, in the context of the record and in mTransitionDestination. Both
    // have to change together, as enterTransitionControllers works from the one in the context.
    if (mRecords.count() > 0 && latestCursorRecord().context)
        latestCursorRecord().context->destination = (uint32_t)position;
    mTransitionDestination = (uint32_t)position;
    return ZEVO_OK;
}

// Before the destination plays, a new length gives up nothing: applyControllerOverrides reads the
// length from the region each time.
ZEVO_RESULT TimelineInstance::onSetTransitionLength(TimelineModel*, const TransitionRegion* region, int)
{
    return ZEVO_TRACE(abandonTransition(region && mCurrentTransition == region && (mTransitionFlags & 4)));
}

// The lead-out is part of the landing point: with a destination at 1000 and a lead-out of 200,
// controllers head for their value at 1200.
ZEVO_RESULT TimelineInstance::onSetLeadOutLength(TimelineModel*, const TransitionRegion* region, int)
{
    ZEVO_CHECK_RESULT(refreshLength());
    return ZEVO_TRACE(abandonTransition(region && mCurrentTransition == region && (mTransitionFlags & 4)));
}

// A missing marker is an error here, because taking the destination away has its own notification,
// onClearTransitionDestination.
ZEVO_RESULT TimelineInstance::onSetTransitionDestination(TimelineModel*, const TransitionRegion* region,
                                                         const NamedMarker* marker)
{
    if (!marker || !guidIsValid(marker->mID)) {
        ZEVO_ASSERT_FAILED("destinationID.isValid()");
        return ZEVO_ERR_INTERNAL;
    }
    ZEVO_CHECK_RESULT(refreshLength());
    if (!region || mCurrentTransition != region)
        return ZEVO_OK;
    if (mTransitionFlags & 4)
        return ZEVO_TRACE(abandonTransition(true));
    // The position comes from the playing model's own marker with this id, not from the marker
    // passed in.
    const NamedMarker* destination = mModel->findMarker(marker->mID);
    if (!destination) {
        ZEVO_ASSERT_FAILED("marker");
        return ZEVO_ERR_INTERNAL;
    }
    if (mRecords.count() > 0 && latestCursorRecord().context)
        latestCursorRecord().context->destination = destination->mPosition;
    mTransitionDestination = destination->mPosition;
    return ZEVO_OK;
}

// Without a destination there is nowhere to land, so the transition is given up however far it has
// come.
ZEVO_RESULT TimelineInstance::onClearTransitionDestination(TimelineModel*, const TransitionRegion* region)
{
    ZEVO_CHECK_RESULT(refreshLength());
    return ZEVO_TRACE(abandonTransition(region && mCurrentTransition == region));
}

ZEVO_RESULT TimelineInstance::onSetTransitionRange(TimelineModel*, const TransitionRegion* region, int, int)
{
    ZEVO_CHECK_RESULT(refreshLength());
    // Only while the source still plays its lead-in does the range decide anything.
    return ZEVO_TRACE(abandonTransition(region && mCurrentTransition == region && !(mTransitionFlags & 2)));
}

// Positions of these placements count along the transition timeline and cannot be compared with
// the scheduled range. The condition is therefore added with an inactive scheduler and nothing
// starts here.
ZEVO_RESULT TimelineInstance::onAddTransitionTriggeredInstrument(TimelineModel*, const TransitionRegion*,
                                                                 const ZEVO_GUID& instrument, int, int)
{
    return ZEVO_TRACE(mOwner->addTimelineCondition(instrument, Scheduler::inactive(), false, 0, false));
}

ZEVO_RESULT TimelineInstance::onRemoveTransitionTriggeredInstrument(TimelineModel*, const TransitionRegion*,
                                                                    const ZEVO_GUID& instrument)
{
    return ZEVO_TRACE(mOwner->removeTimelineCondition(instrument, false));
}

// Same as for triggered ones; the start clock of 0 has no meaning while nothing is started.
ZEVO_RESULT TimelineInstance::onAddTransitionTimelockedInstrument(TimelineModel*, const TransitionRegion*,
                                                                  const ZEVO_GUID& instrument, int, int)
{
    return ZEVO_TRACE(mOwner->addTimelineCondition(instrument, Scheduler::inactive(), true, 0, false));
}

ZEVO_RESULT TimelineInstance::onRemoveTransitionTimelockedInstrument(TimelineModel*, const TransitionRegion*,
                                                                     const ZEVO_GUID& instrument)
{
    return ZEVO_TRACE(mOwner->removeTimelineCondition(instrument, true));
}

} // namespace Zevo
