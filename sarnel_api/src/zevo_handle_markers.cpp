// The records of a timeline that are no models of their own, through handles: named and tempo markers,
// transition regions, and the curves of a region's transition timeline (one per controller or bus).
#include "zevo_curvemodel.h"
#include "zevo_handle_timeline_entries.h"
#include "zevo_idlist.h"
#include "zevo_modelhandle.h"
#include "zevo_timelinemodel.h"

namespace Zevo {

namespace {

// Puts the lower mPriorityIndex first and falls back on the bytes of mID when the priorities are
// equal, so two regions with different IDs get a definite order. A region is never before itself,
// and linkTransitionRegion relies on that to recognise an equal entry.
bool regionBefore(const TransitionRegion& a, const TransitionRegion& b)
{
    if (a.mPriorityIndex != b.mPriorityIndex)
        return a.mPriorityIndex < b.mPriorityIndex;
    return guidCompareBytes(a.mID, b.mID) < 0;
}

} // namespace

// Orders by position, then by the ID bytes, so several tempo markers may share one position and
// still have a repeatable order.
bool tempoMarkerBefore(const TempoMarker& a, const TempoMarker& b)
{
    if (a.mPosition != b.mPosition)
        return a.mPosition < b.mPosition;
    return guidCompareBytes(a.mID, b.mID) < 0;
}

// Inserts a marker into an array that is expected to be sorted by tempoMarkerBefore already. It
// does not look for an equal ID, so the caller has to do that first, as createTempoMarker does.
ZEVO_RESULT insertTempoMarker(DynamicArray<TempoMarker>* markers, const TempoMarker& marker)
{
    int index = 0;
    // Passes every entry that the new marker does not precede, so an equal entry stays in front of
    // it. With positions 0, 100 and 200, a marker at 150 stops at index 2 and pushes 200 back; one
    // at 300 reaches count() and is appended.
    while (index < markers->count() && !tempoMarkerBefore(marker, (*markers)[index]))
        index++;
    ZEVO_CHECK_RESULT(markers->insert(index, marker));
    return ZEVO_OK;
}

// Links the region into the timeline's circular list at its sorted place. mTransitionRegions
// itself is the sentinel, so an empty list is one whose next node is the head. The region must
// have its ID and priority set beforehand, because they decide the place. On an error nothing has
// been linked and the caller still owns the region.
ZEVO_RESULT linkTransitionRegion(TimelineModel* timeline, TransitionRegion* region)
{
    LinkedListNode& head = timeline->mTransitionRegions;
    LinkedListNode* current = head.getNext();
    // Stops at the first region that is not before the new one. With priorities 1, 3 and 5, a new
    // region of priority 4 stops at 5 and is linked between 3 and 5.
    for (; current != &head; current = current->getNext()) {
        const TransitionRegion* other = static_cast<TransitionRegion*>(current->getData());
        if (!regionBefore(*other, *region))
            break;
    }
    // The entry found is not before the new region; if the new region is not before it either,
    // both have the same priority and ID, and the insert is refused.
    if (current != &head && !regionBefore(*region, *static_cast<TransitionRegion*>(current->getData()))) {
        ZEVO_ASSERT_FAILED("current == &mHead || *element < *current");
        return ZEVO_ERR_INVALID_PARAM;
    }
    // When the loop ran to the end, current is the head, and adding before the head of a circular
    // list appends at the tail. This also covers the empty list.
    current->addBefore(&region->mNode);
    return ZEVO_OK;
}

// Adds an empty named marker under an ID the timeline does not yet hold, tells the observers and
// then fills the handle. Named markers are held by pointer and sorted by ID, unlike tempo markers,
// which are held by value and sorted by position.
ZEVO_RESULT TimelineHandle::createNamedMarker(const ZEVO_GUID& markerID, NamedMarkerHandle* hMarker)
{
    TimelineModel* timeline = nullptr;
    ZEVO_CHECK_RESULT(beginTimelineRecord(this, markerID, hMarker, "hMarker", "markerID.isValid()", &timeline));
    ZEVO_HANDLE_CHECK(!timeline->findMarker(markerID), "it->id() != markerID", ZEVO_ERR_INVALID_PARAM);
    // Finds the first marker whose ID bytes are not below the new ID. Equality was ruled out
    // above, so this is the one place that keeps the array sorted.
    int index = 0;
    while (index < timeline->mNamedMarkers.count() && guidCompareBytes(timeline->mNamedMarkers[index]->mID, markerID) < 0)
        index++;
    NamedMarker* marker = allocModel<NamedMarker>(ZEVO_SRC, __LINE__);
    ZEVO_HANDLE_CHECK(marker, "_memory", ZEVO_ERR_MEMORY);
    marker->mID = markerID;
    // The result is kept in a variable because a failed insert leaves the marker owned by nobody;
    // it has to be destroyed and freed before the error is passed on.
    ZEVO_RESULT inserted = timeline->mNamedMarkers.insert(index, marker);
    if (inserted != ZEVO_OK) {
        marker->~NamedMarker();
        ZEVO_Memory_Free(marker);
        ZEVO_CHECK_RESULT(inserted);
    }
    // The marker is in the array by now, so an observer that searches the timeline for it will
    // find it. The handle is filled only after the observers have succeeded.
    ZEVO_CHECK_RESULT(
        timeline->mTimelineObservers.notify(Functor::call(&TimelineModelObserver::onCreateNamedMarker)(timeline, marker)));
    *hMarker = NamedMarkerHandle(timeline->id(), mLookup, markerID);
    return ZEVO_OK;
}

// Adds a tempo marker that has only its ID set here; its position is whatever the TempoMarker
// constructor leaves, and that value decides where insertTempoMarker puts it.
ZEVO_RESULT TimelineHandle::createTempoMarker(const ZEVO_GUID& markerID, TempoMarkerHandle* hMarker)
{
    TimelineModel* timeline = nullptr;
    ZEVO_CHECK_RESULT(beginTimelineRecord(this, markerID, hMarker, "hMarker", "markerID.isValid()", &timeline));
    ZEVO_HANDLE_CHECK(!timeline->findTempoMarker(markerID), "it->id() != markerID", ZEVO_ERR_INVALID_PARAM);
    TempoMarker marker;
    marker.mID = markerID;
    ZEVO_CHECK_RESULT(insertTempoMarker(&timeline->mTempoMarkers, marker));
    // Looks the marker up again because the array stores entries by value: the observers must get
    // the stored element, not the local variable that dies with this call.
    ZEVO_CHECK_RESULT(timeline->mTimelineObservers.notify(
        Functor::call(&TimelineModelObserver::onCreateTempoMarker)(timeline, timeline->findTempoMarker(markerID))));
    *hMarker = TempoMarkerHandle(timeline->id(), mLookup, markerID);
    return ZEVO_OK;
}

// Adds a transition region under a new ID. The duplicate search walks the whole list and compares
// IDs alone, since linkTransitionRegion would accept the same ID under another priority.
ZEVO_RESULT TimelineHandle::createTransitionRegion(const ZEVO_GUID& regionID, TransitionRegionHandle* hRegion)
{
    TimelineModel* timeline = nullptr;
    ZEVO_CHECK_RESULT(beginTimelineRecord(this, regionID, hRegion, "hRegion", "regionID.isValid()", &timeline));
    for (LinkedListNode* n = timeline->mTransitionRegions.getNext(); n != &timeline->mTransitionRegions; n = n->getNext())
        ZEVO_HANDLE_CHECK(!(static_cast<TransitionRegion*>(n->getData())->mID == regionID), "it->id() != regionID",
                          ZEVO_ERR_INVALID_PARAM);
    TransitionRegion* region = allocModel<TransitionRegion>(ZEVO_SRC, __LINE__, regionID);
    ZEVO_HANDLE_CHECK(region, "_memory", ZEVO_ERR_MEMORY);
    // Until it is linked, the region belongs to this method, so a refusal has to destroy and free
    // it before returning the error.
    ZEVO_RESULT linked = linkTransitionRegion(timeline, region);
    if (linked != ZEVO_OK) {
        region->~TransitionRegion();
        ZEVO_Memory_Free(region);
        ZEVO_CHECK_RESULT(linked);
    }
    ZEVO_CHECK_RESULT(timeline->mTimelineObservers.notify(
        Functor::call(&TimelineModelObserver::onCreateTransitionRegion)(timeline, region)));
    *hRegion = TransitionRegionHandle(timeline->id(), mLookup, regionID);
    return ZEVO_OK;
}

// Removes the marker in two announced stages: observers hear of it while it is still in the
// timeline, and again when it is out but not yet freed. The handle is reset only when everything
// succeeded.
ZEVO_RESULT NamedMarkerHandle::destroy()
{
    TimelineModel* timeline = model();
    ZEVO_HANDLE_CHECK(timeline, "timeline", ZEVO_ERR_INVALID_HANDLE);
    int index = 0;
    while (index < timeline->mNamedMarkers.count() && !(timeline->mNamedMarkers[index]->mID == markerId()))
        index++;
    ZEVO_HANDLE_CHECK(index < timeline->mNamedMarkers.count(), "markerItr.isValid()", ZEVO_ERR_INVALID_HANDLE);
    // Keeps the pointer, since erasing the slot further down takes away the array's reference but
    // the object is still needed for the second notification.
    NamedMarker* marker = timeline->mNamedMarkers[index];
    ZEVO_CHECK_RESULT(timeline->mTimelineObservers.notify(
        Functor::call(&TimelineModelObserver::onDestroyingNamedMarker)(timeline, marker)));
    // Regions name their destination by ID, so those aimed at this marker are set to NULL_GUID;
    // otherwise they would keep the ID of a marker that no longer exists.
    for (LinkedListNode* n = timeline->mTransitionRegions.getNext(); n != &timeline->mTransitionRegions; n = n->getNext()) {
        TransitionRegion* region = static_cast<TransitionRegion*>(n->getData());
        if (region->mDestination == marker->mID)
            region->mDestination = NULL_GUID;
    }
    ZEVO_CHECK_RESULT(timeline->mNamedMarkers.erase(index));
    // The observers see the record once more before it is freed.
    ZEVO_RESULT told = timeline->mTimelineObservers.notify(
        Functor::call(&TimelineModelObserver::onDestroyNamedMarker)(timeline, marker));
    marker->~NamedMarker();
    ZEVO_Memory_Free(marker);
    ZEVO_CHECK_RESULT(told);
    reset();
    return ZEVO_OK;
}

// Sends a single notification, after the removal, where the named marker's destroy sends one
// before it as well.
ZEVO_RESULT TempoMarkerHandle::destroy()
{
    TimelineModel* timeline = model();
    ZEVO_HANDLE_CHECK(timeline, "timeline", ZEVO_ERR_INVALID_HANDLE);
    int index = 0;
    while (index < timeline->mTempoMarkers.count() && !(timeline->mTempoMarkers[index].mID == markerId()))
        index++;
    ZEVO_HANDLE_CHECK(index < timeline->mTempoMarkers.count(), "markerItr.isValid()", ZEVO_ERR_INVALID_HANDLE);
    // Copies the marker before the erase, which ends the life of the array element. The observers
    // receive the address of this local copy, so it is valid only during the notification.
    const TempoMarker removed = timeline->mTempoMarkers[index];
    ZEVO_CHECK_RESULT(timeline->mTempoMarkers.erase(index));
    ZEVO_CHECK_RESULT(timeline->mTimelineObservers.notify(
        Functor::call(&TimelineModelObserver::onDestroyTempoMarker)(timeline, &removed)));
    reset();
    return ZEVO_OK;
}

// Takes the region apart in a fixed order: first notification, instruments, unlinking, second
// notification, freeing. An error before the unlinking leaves the region in the timeline, possibly
// with some instruments already removed.
ZEVO_RESULT TransitionRegionHandle::destroy()
{
    KeyedRecord<TimelineModel, TransitionRegion> info;
    ZEVO_CHECK_RESULT(find(&info));
    TimelineModel* timeline = info.model;
    TransitionRegion* region = info.record;
    ZEVO_CHECK_RESULT(timeline->mTimelineObservers.notify(
        Functor::call(&TimelineModelObserver::onDestroyingTransitionRegion)(timeline, region)));
    // Takes the first entry again on every pass because the removal shortens the array. This and
    // the next loop run while the region is still linked, since the removal methods work through
    // this same handle.
    while (region->mTriggeredInstruments.count() > 0)
        ZEVO_CHECK_RESULT(removeTriggeredInstrument(
            MixinValue<InstrumentHandle>(region->mTriggeredInstruments[0].instrument, mLookup)));
    while (region->mTimeLockedInstruments.count() > 0)
        ZEVO_CHECK_RESULT(removeTimelockedInstrument(
            MixinValue<InstrumentHandle>(region->mTimeLockedInstruments[0].instrument, mLookup)));
    region->mNode.removeNode();
    // The observers see the unlinked record once more before it is freed with its conditions and curve entries.
    ZEVO_RESULT told = timeline->mTimelineObservers.notify(
        Functor::call(&TimelineModelObserver::onDestroyTransitionRegion)(timeline, region));
    region->~TransitionRegion();
    ZEVO_Memory_Free(region);
    ZEVO_CHECK_RESULT(told);
    reset();
    return ZEVO_OK;
}

namespace {

// Linear search of one curve list for a controller or bus ID. The list head serves as the end
// mark, so an empty list gives nullptr at once.
TransitionCurve* findCurveEntry(LinkedListNode* list, const ZEVO_GUID& key)
{
    for (LinkedListNode* n = list->getNext(); n != list; n = n->getNext()) {
        TransitionCurve* entry = static_cast<TransitionCurve*>(n->getData());
        if (entry->mTarget == key)
            return entry;
    }
    return nullptr;
}

/// The sorted value-list insert: key order, an equal key refused (31).
ZEVO_RESULT insertCurveEntry(LinkedListNode* list, const ZEVO_GUID& key, const ZEVO_GUID& curve)
{
    LinkedListNode* current = list->getNext();
    while (current != list && guidCompareBytes(static_cast<TransitionCurve*>(current->getData())->mTarget, key) < 0)
        current = current->getNext();
    ZEVO_HANDLE_CHECK(current == list || !(static_cast<TransitionCurve*>(current->getData())->mTarget == key),
                      "current == &mHead || value < current->mData", ZEVO_ERR_INVALID_PARAM);
    // Allocated only after the key has been accepted, so a refused key leaves nothing to free.
    TransitionCurve* entry = allocModel<TransitionCurve>(ZEVO_SRC, __LINE__);
    ZEVO_HANDLE_CHECK(entry, "_memory", ZEVO_ERR_MEMORY);
    // The node must point back to its entry before it is linked, because the list walks reach an
    // entry only by casting the node's data.
    entry->mNode.setData(entry);
    entry->mTarget = key;
    entry->mCurve = curve;
    current->addBefore(&entry->mNode);
    return ZEVO_OK;
}

} // namespace

// Common path for the three curve lists. The key is a controller ID for overrides and a bus ID for
// lead curves. With createModel false, only the ID of a curve is recorded and out is left
// untouched.
ZEVO_RESULT TransitionRegionHandle::createCurve(CurveList which, const ZEVO_GUID& key, const ZEVO_GUID& curveID,
                                                bool createModel, CurveHandle* out)
{
    KeyedRecord<TimelineModel, TransitionRegion> info;
    ZEVO_CHECK_RESULT(find(&info));
    TimelineModel* timeline = info.model;
    TransitionRegion* region = info.record;
    // Values other than overrides and lead-in select the lead-out list; the notification below
    // branches the same way, so list and event match.
    LinkedListNode* list = which == CurveList_Overrides ? &region->mControllerOverrides
                           : which == CurveList_LeadIn  ? &region->mLeadInCurves
                                                        : &region->mLeadOutCurves;
    // The duplicate test comes before the factory call, so a key already in use does not cause a
    // curve model to be created.
    ZEVO_HANDLE_CHECK(!findCurveEntry(list, key),
                      which == CurveList_Overrides ? "itr->controller != controller.id()" : "itr->bus != bus.id()",
                      ZEVO_ERR_INVALID_PARAM);
    if (createModel) {
        CurveFactory* factory = mLookup->get<CurveFactory>(NULL_GUID);
        ZEVO_HANDLE_CHECK(factory, "factory", ZEVO_ERR_INTERNAL);
        // An override's points follow its controller; lead curves have no owner and read through the region's
        // curve mapping.
        const ZEVO_GUID owner = which == CurveList_Overrides ? key : NULL_GUID;
        ZEVO_CHECK_RESULT(factory->create(curveID, owner, nullptr));
        if (out)
            *out = CurveHandle(curveID, mLookup, which == CurveList_Overrides ? NULL_GUID : region->mCurveMapping);
    }
    ZEVO_CHECK_RESULT(insertCurveEntry(list, key, curveID));
    if (which == CurveList_Overrides)
        ZEVO_CHECK_RESULT(timeline->mTimelineObservers.notify(
            Functor::call(&TimelineModelObserver::onCreateControllerOverride)(timeline, region, key, curveID)));
    else if (which == CurveList_LeadIn)
        ZEVO_CHECK_RESULT(timeline->mTimelineObservers.notify(
            Functor::call(&TimelineModelObserver::onCreateLeadInCurve)(timeline, region, key, curveID)));
    else
        ZEVO_CHECK_RESULT(timeline->mTimelineObservers.notify(
            Functor::call(&TimelineModelObserver::onCreateLeadOutCurve)(timeline, region, key, curveID)));
    return ZEVO_OK;
}

// Counterpart of createCurve. With releaseCurve false, the region drops its entry but the curve
// model is not released here.
ZEVO_RESULT TransitionRegionHandle::destroyCurve(CurveList which, const ZEVO_GUID& key, bool releaseCurve)
{
    KeyedRecord<TimelineModel, TransitionRegion> info;
    ZEVO_CHECK_RESULT(find(&info));
    TimelineModel* timeline = info.model;
    TransitionRegion* region = info.record;
    LinkedListNode* list = which == CurveList_Overrides ? &region->mControllerOverrides
                           : which == CurveList_LeadIn  ? &region->mLeadInCurves
                                                        : &region->mLeadOutCurves;
    TransitionCurve* entry = findCurveEntry(list, key);
    ZEVO_HANDLE_CHECK(entry, "itr.isValid()", ZEVO_ERR_INVALID_PARAM);
    // Has to come before the entry is freed, because the curve's ID is read from it. If the
    // release fails, the entry stays in the list.
    if (releaseCurve)
        ZEVO_CHECK_RESULT(CurveHandle(entry->mCurve, mLookup).releaseModel());
    entry->mNode.removeNode();
    entry->~TransitionCurve();
    ZEVO_Memory_Free(entry);
    // The entry is gone by now, so the observers are told the key alone.
    if (which == CurveList_Overrides)
        ZEVO_CHECK_RESULT(timeline->mTimelineObservers.notify(
            Functor::call(&TimelineModelObserver::onDestroyControllerOverride)(timeline, region, key)));
    else if (which == CurveList_LeadIn)
        ZEVO_CHECK_RESULT(timeline->mTimelineObservers.notify(
            Functor::call(&TimelineModelObserver::onDestroyLeadInCurve)(timeline, region, key)));
    else
        ZEVO_CHECK_RESULT(timeline->mTimelineObservers.notify(
            Functor::call(&TimelineModelObserver::onDestroyLeadOutCurve)(timeline, region, key)));
    return ZEVO_OK;
}

// This form creates the curve model as well and can hand back a handle to it; curve may be null
// when no handle is wanted.
ZEVO_RESULT TransitionRegionHandle::createControllerOverride(const ControllerHandle& controller, const ZEVO_GUID& curveID,
                                                             CurveHandle* curve)
{
    return createCurve(CurveList_Overrides, controller.id(), curveID, true, curve);
}

ZEVO_RESULT TransitionRegionHandle::createLeadInCurve(const BusWithInputsHandle& bus, const ZEVO_GUID& curveID, CurveHandle* curve)
{
    return createCurve(CurveList_LeadIn, bus.id(), curveID, true, curve);
}

ZEVO_RESULT TransitionRegionHandle::createLeadOutCurve(const BusWithInputsHandle& bus, const ZEVO_GUID& curveID, CurveHandle* curve)
{
    return createCurve(CurveList_LeadOut, bus.id(), curveID, true, curve);
}

// This form lets the caller choose: pass false when a curve with this ID is created elsewhere and
// only the link to the controller is to be recorded.
ZEVO_RESULT TransitionRegionHandle::createControllerOverride(const ControllerHandle& controller, const ZEVO_GUID& curveID,
                                                             bool createCurveModel)
{
    return createCurve(CurveList_Overrides, controller.id(), curveID, createCurveModel, nullptr);
}

ZEVO_RESULT TransitionRegionHandle::createLeadInCurve(const BusWithInputsHandle& bus, const ZEVO_GUID& curveID, bool createCurveModel)
{
    return createCurve(CurveList_LeadIn, bus.id(), curveID, createCurveModel, nullptr);
}

ZEVO_RESULT TransitionRegionHandle::createLeadOutCurve(const BusWithInputsHandle& bus, const ZEVO_GUID& curveID, bool createCurveModel)
{
    return createCurve(CurveList_LeadOut, bus.id(), curveID, createCurveModel, nullptr);
}

ZEVO_RESULT TransitionRegionHandle::destroyControllerOverride(const ControllerHandle& controller, bool releaseCurve)
{
    return destroyCurve(CurveList_Overrides, controller.id(), releaseCurve);
}

ZEVO_RESULT TransitionRegionHandle::destroyLeadInCurve(const BusWithInputsHandle& bus, bool releaseCurve)
{
    return destroyCurve(CurveList_LeadIn, bus.id(), releaseCurve);
}

ZEVO_RESULT TransitionRegionHandle::destroyLeadOutCurve(const BusWithInputsHandle& bus, bool releaseCurve)
{
    return destroyCurve(CurveList_LeadOut, bus.id(), releaseCurve);
}

} // namespace Zevo
