// What a timeline holds, through handles: its time-locked and triggered instruments and its sustain points.
#include "zevo_handle_timeline_entries.h"
#include "zevo_idlist.h"
#include "zevo_instrumentmodel.h"
#include "zevo_modelhandle.h"
#include "zevo_timelinemodel.h"

namespace Zevo {

// The flag handed over here decides which of the timeline's two lists the handle works on, and
// which observer operations it calls.
TimelineInstrumentListHandle TimelineHandle::timeLockedInstruments() const
{
    return TimelineInstrumentListHandle(mID, mLookup, true);
}

TimelineInstrumentListHandle TimelineHandle::triggeredInstruments() const
{
    return TimelineInstrumentListHandle(mID, mLookup, false);
}

TimelineSustainPointListHandle TimelineHandle::sustainPoints() const { return TimelineSustainPointListHandle(mID, mLookup); }

// Returns 0 when the timeline is missing or its length cannot be worked out, so a caller cannot
// tell a failure from a length of 0.
uint32_t TimelineHandle::calculateLength()
{
    TimelineModel* timeline = model();
    ZEVO_HANDLE_CHECK(timeline != NULL, "timeline != NULL", 0);
    uint32_t length = 0;
    if (timeline->length(&length) != ZEVO_OK)
        return 0;
    return length;
}

// Gives the position of the first entry for the instrument, or -1. The list is scanned from the
// front, so the result does not depend on its order.
int timelineEntryIndex(const DynamicArray<TimelineEntry>& list, const ZEVO_GUID& id)
{
    for (int i = 0; i < list.count(); i++)
        if (list[i].instrument == id)
            return i;
    return -1;
}

// Keeps the list ordered by id bytes, then by start; an equal entry goes behind the one already
// there. With (A, 0) and (B, 10) in the list, (B, 5) stops at index 1 and lands before (B, 10),
// while (B, 10) runs on to index 2.
ZEVO_RESULT insertTimelineEntry(DynamicArray<TimelineEntry>* entries, const ZEVO_GUID& id, uint32_t start, uint32_t length)
{
    int index = 0;
    while (index < entries->count()) {
        const TimelineEntry& e = (*entries)[index];
        const int c = guidCompareBytes(e.instrument, id);
        if (c > 0 || (c == 0 && e.start > start))
            break;
        index++;
    }
    const TimelineEntry entry = { id, start, length };
    ZEVO_CHECK_RESULT(entries->insert(index, entry));
    return ZEVO_OK;
}

// Resolves the timeline afresh and returns a pointer into it, or null when it is gone; the callers
// turn null into ZEVO_ERR_INVALID_HANDLE.
DynamicArray<TimelineEntry>* TimelineInstrumentListHandle::list()
{
    TimelineModel* timeline = model();
    ZEVO_HANDLE_CHECK(timeline != 0, "timeline != 0", nullptr);
    return mTimeLocked ? &timeline->mTimeLockedInstruments : &timeline->mTriggeredInstruments;
}

ZEVO_RESULT TimelineInstrumentListHandle::add(const InstrumentHandle& instrumentHandle, uint32_t start, uint32_t length)
{
    DynamicArray<TimelineEntry>* entries = list();
    if (!entries)
        return ZEVO_ERR_INVALID_HANDLE;
    TimelineModel* timeline = model();
    InstrumentModel* instrument = resolveThrough<InstrumentModel>(mLookup, instrumentHandle);
    ZEVO_HANDLE_CHECK(instrument != 0, "instrument != 0", ZEVO_ERR_INVALID_HANDLE);
    // An instrument sits on one timeline at most, and not on a timeline while it has a parent
    // instrument. It has to be detached before it can be added elsewhere.
    ZEVO_HANDLE_CHECK(!guidIsValid(instrument->timeline()), "!instrument->timeline().isValid()", ZEVO_ERR_INVALID_PARAM);
    ZEVO_HANDLE_CHECK(!guidIsValid(instrument->parentInstrument()), "!instrument->parentInstrument().isValid()",
                      ZEVO_ERR_INVALID_PARAM);
    const ZEVO_GUID id = instrument->id();
    // The instrument names no timeline, so finding it in the list means the two sides disagree;
    // that is why this is an internal error and not a bad parameter.
    ZEVO_HANDLE_CHECK(timelineEntryIndex(*entries, id) < 0, "!list->contains(instrument->id())", ZEVO_ERR_INTERNAL);
    ZEVO_CHECK_RESULT(insertTimelineEntry(entries, id, start, length));
    // Set before the attach is propagated, so the instrument already names its timeline and is
    // listed there. remove() runs the same steps in reverse.
    instrument->mTimeline = timeline->id();
    ZEVO_CHECK_RESULT(propagateStructureChange(StructureChange_Attach, instrument, timeline, mLookup));
    ZEVO_RESULT (TimelineModelObserver::*op)(TimelineModel*, const ZEVO_GUID&, int, int) =
        mTimeLocked ? &TimelineModelObserver::onAddTimelockedInstrument : &TimelineModelObserver::onAddTriggeredInstrument;
    ZEVO_CHECK_RESULT(timeline->mTimelineObservers.notify(Functor::call(op)(timeline, id, (int)start, (int)length)));
    return ZEVO_OK;
}

ZEVO_RESULT TimelineInstrumentListHandle::remove(const InstrumentHandle& instrumentHandle)
{
    DynamicArray<TimelineEntry>* entries = list();
    if (!entries)
        return ZEVO_ERR_INVALID_HANDLE;
    TimelineModel* timeline = model();
    InstrumentModel* instrument = resolveThrough<InstrumentModel>(mLookup, instrumentHandle);
    ZEVO_HANDLE_CHECK(instrument != 0, "instrument != 0", ZEVO_ERR_INVALID_HANDLE);
    ZEVO_HANDLE_CHECK(instrument->timeline() == mID, "instrument->timeline() == id()", ZEVO_ERR_INVALID_PARAM);
    // The timeline id also matches for an instrument in this timeline's other list or in one of
    // its transition regions. It is then missing from this list, and the call ends with
    // ZEVO_ERR_INTERNAL.
    const int index = timelineEntryIndex(*entries, instrument->id());
    ZEVO_HANDLE_CHECK(index >= 0, "it.isValid()", ZEVO_ERR_INTERNAL);
    // Propagated while the entry and the instrument's timeline id are both still in place; if it
    // fails, the instrument stays on the timeline.
    ZEVO_CHECK_RESULT(propagateStructureChange(StructureChange_Detach, instrument, timeline, mLookup));
    ZEVO_CHECK_RESULT(entries->erase(index));
    instrument->mTimeline = NULL_GUID;
    ZEVO_RESULT (TimelineModelObserver::*op)(TimelineModel*, const ZEVO_GUID&) =
        mTimeLocked ? &TimelineModelObserver::onRemoveTimelockedInstrument : &TimelineModelObserver::onRemoveTriggeredInstrument;
    ZEVO_CHECK_RESULT(timeline->mTimelineObservers.notify(Functor::call(op)(timeline, instrument->id())));
    return ZEVO_OK;
}

// Changes the entry where it stands. The list stays sorted without a move, because ids come first
// in the order and add() lets an id in only once.
ZEVO_RESULT TimelineInstrumentListHandle::reposition(const InstrumentHandle& instrumentHandle, uint32_t start, uint32_t length)
{
    DynamicArray<TimelineEntry>* entries = list();
    if (!entries)
        return ZEVO_ERR_INVALID_HANDLE;
    TimelineModel* timeline = model();
    InstrumentModel* instrument = resolveThrough<InstrumentModel>(mLookup, instrumentHandle);
    ZEVO_HANDLE_CHECK(instrument != 0, "instrument != 0", ZEVO_ERR_INVALID_HANDLE);
    ZEVO_HANDLE_CHECK(instrument->timeline() == mID, "instrument->timeline() == id()", ZEVO_ERR_INVALID_PARAM);
    const int index = timelineEntryIndex(*entries, instrument->id());
    ZEVO_HANDLE_CHECK(index >= 0, "it.isValid()", ZEVO_ERR_INTERNAL);
    TimelineEntry& entry = (*entries)[index];
    // Copied out because entry refers to the stored record, which is about to be overwritten, and
    // the observers get the old place along with the new.
    const uint32_t oldStart = entry.start;
    const uint32_t oldLength = entry.length;
    entry.start = start;
    entry.length = length;
    ZEVO_RESULT (TimelineModelObserver::*op)(TimelineModel*, const ZEVO_GUID&, int, int, int, int) =
        mTimeLocked ? &TimelineModelObserver::onRepositionTimelockedInstrument
                    : &TimelineModelObserver::onRepositionTriggeredInstrument;
    ZEVO_CHECK_RESULT(timeline->mTimelineObservers.notify(
        Functor::call(op)(timeline, instrument->id(), (int)oldStart, (int)oldLength, (int)start, (int)length)));
    return ZEVO_OK;
}

// Keeps the points in ascending order and lets equal positions stand side by side: adding 200 to
// 100, 200, 300 passes 100 and 200 and inserts at index 2.
ZEVO_RESULT TimelineSustainPointListHandle::add(uint32_t position)
{
    TimelineModel* m = model();
    ZEVO_HANDLE_CHECK(m != 0, "m != 0", ZEVO_ERR_INVALID_HANDLE);
    int index = 0;
    while (index < m->mSustainPoints.count() && m->mSustainPoints[index] <= position)
        index++;
    ZEVO_CHECK_RESULT(m->mSustainPoints.insert(index, position));
    ZEVO_CHECK_RESULT(m->mTimelineObservers.notify(Functor::call(&TimelineModelObserver::onAddSustainPoint)(m, (int)position)));
    return ZEVO_OK;
}

ZEVO_RESULT TimelineSustainPointListHandle::remove(uint32_t position)
{
    TimelineModel* m = model();
    ZEVO_HANDLE_CHECK(m != 0, "m != 0", ZEVO_ERR_INVALID_HANDLE);
    // Stops at the first match, so of several points at one position a single one goes per call.
    int index = 0;
    while (index < m->mSustainPoints.count() && m->mSustainPoints[index] != position)
        index++;
    ZEVO_CHECK_RESULT(m->mSustainPoints.erase(index));
    ZEVO_CHECK_RESULT(
        m->mTimelineObservers.notify(Functor::call(&TimelineModelObserver::onRemoveSustainPoint)(m, (int)position)));
    return ZEVO_OK;
}

// Frees an instrument from whatever places it: first the timeline, if it has one, then its
// parameter layouts. Finding it on neither is no error.
ZEVO_RESULT InstrumentHandle::detachFromTimelineAndLayouts()
{
    InstrumentModel* instrument = mixinModel();
    ZEVO_HANDLE_CHECK(instrument != 0, "m != 0", ZEVO_ERR_INVALID_HANDLE);
    ObjectLookup* lookup = mixinLookup();
    if (guidIsValid(instrument->timeline())) {
        TimelineModel* timelineModel = lookup->get<TimelineModel>(instrument->timeline());
        ZEVO_HANDLE_CHECK(timelineModel != 0, "timelineModel != 0", ZEVO_ERR_INTERNAL);
        const ZEVO_GUID id = instrument->id();
        // The timeline's own lists, or the transition timeline of one of its regions.
        TransitionRegion* holder = nullptr;
        // The instrument stores only the timeline's id, so the list that holds it must be searched
        // for. The timeline's own two lists come first, and the regions are looked at only if both
        // miss.
        bool timeLocked = timelineEntryIndex(timelineModel->mTimeLockedInstruments, id) >= 0;
        if (!timeLocked && timelineEntryIndex(timelineModel->mTriggeredInstruments, id) < 0) {
            // The regions form a ring through the list head, so coming back to the head ends the
            // walk. It also ends at the first region that holds the instrument, which keeps
            // timeLocked as found for that region.
            for (LinkedListNode* n = timelineModel->mTransitionRegions.getNext();
                 n != &timelineModel->mTransitionRegions && !holder; n = n->getNext()) {
                TransitionRegion* region = static_cast<TransitionRegion*>(n->getData());
                timeLocked = timelineEntryIndex(region->mTimeLockedInstruments, id) >= 0;
                if (timeLocked || timelineEntryIndex(region->mTriggeredInstruments, id) >= 0)
                    holder = region;
            }
        }
        if (holder) {
            TransitionTimelineHandle transition(timelineModel->id(), lookup, holder->mID);
            ZEVO_CHECK_RESULT(timeLocked ? transition.removeTimelockedInstrument(*this)
                                         : transition.removeTriggeredInstrument(*this));
        } else {
            // Reached as well when no list holds the instrument: timeLocked is then false, and
            // remove() reports the mismatch as ZEVO_ERR_INTERNAL.
            ZEVO_CHECK_RESULT(TimelineInstrumentListHandle(timelineModel->id(), lookup, timeLocked).remove(*this));
        }
    }
    // The loop goes on until no layout is left, so the range of 0 to 0 need not match a placement.
    // It relies on each removal in the end taking the layout out of mParameterLayouts.
    while (instrument->mParameterLayouts.count() > 0)
        ZEVO_CHECK_RESULT(ParameterLayoutInstrumentListHandle(instrument->mParameterLayouts[0], lookup).remove(*this, 0.0f, 0.0f));
    return ZEVO_OK;
}

} // namespace Zevo
