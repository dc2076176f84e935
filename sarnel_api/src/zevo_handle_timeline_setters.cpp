// Setters of a timeline's records: named and tempo markers, transition regions and their transition
// timelines. Each resolves the record, checks, writes and tells the timeline's observers.
#include "zevo_handle_timeline_entries.h"
#include "zevo_idlist.h"
#include "zevo_modelhandle.h"

namespace Zevo {

// Resolves the marker first, so a handle whose timeline or marker is gone fails before anything is
// written. The other setters that go through find() keep the same order: resolve, check, write,
// notify. An error at one step ends the call there.
ZEVO_RESULT NamedMarkerHandle::setName(const char* name)
{
    KeyedRecord<TimelineModel, NamedMarker> info;
    ZEVO_CHECK_RESULT(find(&info));
    // A name that assign() refuses ends the call here, so the observers hear only of a name that
    // was stored.
    ZEVO_CHECK_RESULT(info.record->mName.assign(name));
    ZEVO_CHECK_RESULT(info.model->mTimelineObservers.notify(
        Functor::call(&TimelineModelObserver::onSetMarkerName)(info.model, info.record, name)));
    return ZEVO_OK;
}

// Writes the position in place; unlike TempoMarkerHandle::setPosition, it moves no record within
// its list. The field is unsigned, while the observers get the caller's int.
ZEVO_RESULT NamedMarkerHandle::setPosition(int position)
{
    KeyedRecord<TimelineModel, NamedMarker> info;
    ZEVO_CHECK_RESULT(find(&info));
    info.record->mPosition = (uint32_t)position;
    ZEVO_CHECK_RESULT(info.model->mTimelineObservers.notify(
        Functor::call(&TimelineModelObserver::onSetMarkerPosition)(info.model, info.record, position)));
    return ZEVO_OK;
}

// Searches the array by hand instead of calling find(), because a move needs the marker's index.
// The array must stay sorted by tempoMarkerBefore. With markers at 0, 100 and 200, moving the
// middle one to 150 only rewrites its slot; moving it to 250 puts it behind its neighbour at 200,
// so it is erased and inserted again, giving 0, 200, 250.
ZEVO_RESULT TempoMarkerHandle::setPosition(unsigned int position)
{
    TimelineModel* timeline = model();
    ZEVO_HANDLE_CHECK(timeline, "timeline", ZEVO_ERR_INVALID_HANDLE);
    DynamicArray<TempoMarker>& markers = timeline->mTempoMarkers;
    int index = 0;
    while (index < markers.count() && !(markers[index].mID == markerId()))
        index++;
    ZEVO_HANDLE_CHECK(index < markers.count(), "markerItr.isValid()", ZEVO_ERR_INVALID_HANDLE);
    // A full copy, since erase() may shift another marker into this slot and the tempo and time
    // signature must survive the move.
    TempoMarker copy = markers[index];
    // An unchanged position skips the reordering, yet the observers are still told.
    if (copy.mPosition != position) {
        // Both get the new position: the array slot for the case where the marker stays, the copy
        // for the comparisons and for reinsertion.
        markers[index].mPosition = position;
        copy.mPosition = position;
        // The rest of the array is already in order, so comparing with the two neighbours is
        // enough. The index tests keep the first and last marker from reading outside the array.
        // Markers at the same position are ordered by id bytes, so landing exactly on a
        // neighbour's position can also force a move.
        const bool broken = (index > 0 && tempoMarkerBefore(copy, markers[index - 1])) ||
                            (index + 1 < markers.count() && tempoMarkerBefore(markers[index + 1], copy));
        if (broken) {
            // Erase comes before insert, so that the marker is never in the array twice and the
            // insertion place is found among the other markers only.
            ZEVO_CHECK_RESULT(markers.erase(index));
            ZEVO_CHECK_RESULT(insertTempoMarker(&markers, copy));
        }
    }
    // The record may have moved: tell with the id's copy.
    ZEVO_CHECK_RESULT(timeline->mTimelineObservers.notify(
        Functor::call(&TimelineModelObserver::onSetTempoMarkerPosition)(timeline, &copy, (int)position)));
    return ZEVO_OK;
}

ZEVO_RESULT TempoMarkerHandle::setTempo(float tempo)
{
    KeyedRecord<TimelineModel, TempoMarker> info;
    ZEVO_CHECK_RESULT(find(&info));
    // Zero passes. A NaN fails, because it compares false with everything.
    ZEVO_HANDLE_CHECK(tempo >= 0, "tempo >= 0", ZEVO_ERR_INVALID_PARAM);
    info.record->mTempo = tempo;
    ZEVO_CHECK_RESULT(
        info.model->mTimelineObservers.notify(Functor::call(&TimelineModelObserver::onSetTempo)(info.model, info.record, tempo)));
    return ZEVO_OK;
}

ZEVO_RESULT TempoMarkerHandle::setTimeSignature(int upper, int lower)
{
    KeyedRecord<TimelineModel, TempoMarker> info;
    ZEVO_CHECK_RESULT(find(&info));
    // Both parts must be at least 1, so 0/4 and 4/0 are refused and the casts to unsigned below
    // cannot change a value.
    ZEVO_HANDLE_CHECK(upper > 0 && lower > 0, "upper > 0 && lower > 0", ZEVO_ERR_INVALID_PARAM);
    info.record->mTimeSignature.upper = (uint32_t)upper;
    info.record->mTimeSignature.lower = (uint32_t)lower;
    // The observers get a pointer to the stored signature, not a copy, so both parts have to be
    // written before this call.
    ZEVO_CHECK_RESULT(info.model->mTimelineObservers.notify(Functor::call(&TimelineModelObserver::onSetTimeSignature)(
        info.model, info.record, &info.record->mTimeSignature)));
    return ZEVO_OK;
}

ZEVO_RESULT TransitionRegionHandle::setDestination(const NamedMarkerHandle& destination)
{
    KeyedRecord<TimelineModel, TransitionRegion> info;
    ZEVO_CHECK_RESULT(find(&info));
    // A region can only lead to a marker of its own timeline. Only the marker id is stored, so a
    // marker of another timeline could not be told apart later.
    ZEVO_HANDLE_CHECK(destination.Handle<TimelineModel>::id() == Handle<TimelineModel>::id(),
                      "destination.Handle<TimelineModel>::id() == Handle<TimelineModel>::id()", ZEVO_ERR_INVALID_PARAM);
    info.record->mDestination = destination.markerId();
    // The marker is not looked up: the observers get a record that carries its id.
    NamedMarker marker;
    marker.mID = destination.markerId();
    ZEVO_CHECK_RESULT(info.model->mTimelineObservers.notify(
        Functor::call(&TimelineModelObserver::onSetTransitionDestination)(info.model, info.record, &marker)));
    return ZEVO_OK;
}

ZEVO_RESULT TransitionRegionHandle::setRange(unsigned int start, unsigned int end)
{
    KeyedRecord<TimelineModel, TransitionRegion> info;
    ZEVO_CHECK_RESULT(find(&info));
    // An empty range is accepted: 400 to 400 passes, while 401 to 400 is refused with the old
    // range intact.
    ZEVO_HANDLE_CHECK(start <= end, "start <= end", ZEVO_ERR_INVALID_PARAM);
    info.record->mStart = start;
    info.record->mEnd = end;
    // One notification covers both ends, sent after both are written, so an observer that reads
    // the record doesn't see a new start with an old end.
    ZEVO_CHECK_RESULT(info.model->mTimelineObservers.notify(
        Functor::call(&TimelineModelObserver::onSetTransitionRange)(info.model, info.record, (int)start, (int)end)));
    return ZEVO_OK;
}

// Multiplier and unit change together under one notification; neither is checked against a range
// here.
ZEVO_RESULT TransitionRegionHandle::setQuantization(int multiplier, int unit)
{
    KeyedRecord<TimelineModel, TransitionRegion> info;
    ZEVO_CHECK_RESULT(find(&info));
    info.record->mQuantization.multiplier = (uint32_t)multiplier;
    info.record->mQuantization.unit = (uint32_t)unit;
    ZEVO_CHECK_RESULT(info.model->mTimelineObservers.notify(
        Functor::call(&TimelineModelObserver::onSetTransitionQuantization)(info.model, info.record, multiplier, unit)));
    return ZEVO_OK;
}

// The region list is sorted by priority index, then id, so a new index means taking the region out
// and linking it again. With priorities 0, 1 and 2, changing the first to 5 leaves 1, 2 and then
// links the region at the end: 1, 2, 5.
ZEVO_RESULT TransitionRegionHandle::setPriorityIndex(int index)
{
    TimelineModel* timeline = model();
    ZEVO_HANDLE_CHECK(timeline, "timeline", ZEVO_ERR_INVALID_HANDLE);
    ZEVO_HANDLE_CHECK(0 <= index, "0 <= index", ZEVO_ERR_INVALID_PARAM);
    TransitionRegion* region = nullptr;
    // The list is circular and its head holds no region, so the walk ends on returning to the head
    // or as soon as a region is found.
    for (LinkedListNode* n = timeline->mTransitionRegions.getNext(); n != &timeline->mTransitionRegions && !region;
         n = n->getNext())
        if (static_cast<TransitionRegion*>(n->getData())->mID == mRegion)
            region = static_cast<TransitionRegion*>(n->getData());
    ZEVO_HANDLE_CHECK(region != 0, "region != 0", ZEVO_ERR_INVALID_HANDLE);
    // The region must leave the list before it is linked again: linkTransitionRegion refuses an
    // equal region, and with an unchanged index it would meet itself.
    region->mNode.removeNode();
    region->mPriorityIndex = index;
    ZEVO_CHECK_RESULT(linkTransitionRegion(timeline, region));
    ZEVO_CHECK_RESULT(timeline->mTimelineObservers.notify(
        Functor::call(&TimelineModelObserver::onSetTransitionPriorityIndex)(timeline, region, index)));
    return ZEVO_OK;
}

// The chance is stored and passed on exactly as given, with no range check.
ZEVO_RESULT TransitionRegionHandle::setTransitionChance(float chance)
{
    KeyedRecord<TimelineModel, TransitionRegion> info;
    ZEVO_CHECK_RESULT(find(&info));
    info.record->mTransitionChance = chance;
    ZEVO_CHECK_RESULT(info.model->mTimelineObservers.notify(
        Functor::call(&TimelineModelObserver::onSetTransitionChance)(info.model, info.record, chance)));
    return ZEVO_OK;
}

ZEVO_RESULT TransitionRegionHandle::setAllowImmediateTransitions(bool allow)
{
    KeyedRecord<TimelineModel, TransitionRegion> info;
    ZEVO_CHECK_RESULT(find(&info));
    info.record->mAllowImmediateTransitions = allow ? 1 : 0;
    ZEVO_CHECK_RESULT(info.model->mTimelineObservers.notify(
        Functor::call(&TimelineModelObserver::onSetAllowImmediateTransitions)(info.model, info.record, allow)));
    return ZEVO_OK;
}

namespace {

/// One length of a transition timeline: write the field and tell the observer operation.
ZEVO_RESULT setTransitionLength(TransitionRegionHandle* handle, uint32_t TransitionRegion::*field,
                                ZEVO_RESULT (TimelineModelObserver::*op)(TimelineModel*, const TransitionRegion*, int),
                                int length)
{
    // Nothing ties `field` to `op`, so a caller must pass a matching pair; otherwise the observers
    // would be told of a different length than the one written.
    KeyedRecord<TimelineModel, TransitionRegion> info;
    ZEVO_CHECK_RESULT(handle->find(&info));
    info.record->*field = (uint32_t)length;
    ZEVO_CHECK_RESULT(info.model->mTimelineObservers.notify(Functor::call(op)(info.model, info.record, length)));
    return ZEVO_OK;
}

} // namespace

// Changes mLength alone; the lead-in and lead-out lengths keep their values.
ZEVO_RESULT TransitionRegionHandle::setLength(int length)
{
    return setTransitionLength(this, &TransitionRegion::mLength, &TimelineModelObserver::onSetTransitionLength, length);
}

ZEVO_RESULT TransitionRegionHandle::setLeadInLength(int length)
{
    return setTransitionLength(this, &TransitionRegion::mLeadInLength, &TimelineModelObserver::onSetLeadInLength, length);
}

ZEVO_RESULT TransitionRegionHandle::setLeadOutLength(int length)
{
    return setTransitionLength(this, &TransitionRegion::mLeadOutLength, &TimelineModelObserver::onSetLeadOutLength, length);
}

} // namespace Zevo
