/*
 * Tears down timelines, transition regions and parameter layouts, and works out how far a timeline
 * reaches and where a position lands on its tempo grid. Regions, curves and named markers are held
 * by raw pointer, so the owner runs their destructors and then frees their memory. The length
 * calculation looks up transition destinations among the named markers, while quantizing reads
 * only the tempo markers.
 */
#include "zevo_timelinemodel.h"

#include <math.h>

namespace Zevo {

ControllerOwner::~ControllerOwner()
{
    mControllers.clear();
    mControllerOwnerObservers.detachAll();
}

static void freeCurveList(LinkedListNode& list)
{
    // Unlinking the node before the curve is freed is what moves the loop on, since it always
    // takes the first entry.
    while (!list.isEmpty()) {
        TransitionCurve* curve = static_cast<TransitionCurve*>(list.getNext()->getData());
        curve->mNode.removeNode();
        curve->~TransitionCurve();
        ZEVO_Memory_Free(curve);
    }
}

TransitionRegion::TransitionRegion(const ZEVO_GUID& id) : mID(id) { mNode.setData(this); }

TransitionRegion::~TransitionRegion()
{
    freeCurveList(mControllerOverrides);
    freeCurveList(mLeadInCurves);
    freeCurveList(mLeadOutCurves);
    mNode.removeNode();
}

TimelineModel::~TimelineModel()
{
    // No unlinking here: the region's destructor removes its own node, so the next pass sees the
    // following region.
    while (!mTransitionRegions.isEmpty()) {
        TransitionRegion* region = static_cast<TransitionRegion*>(mTransitionRegions.getNext()->getData());
        region->~TransitionRegion();
        ZEVO_Memory_Free(region);
    }
    for (int i = 0; i < mNamedMarkers.count(); i++) {
        mNamedMarkers[i]->~NamedMarker();
        ZEVO_Memory_Free(mNamedMarkers[i]);
    }
    mNamedMarkers.clear();
    mTempoMarkers.clear();
    mTriggeredInstruments.clear();
    mTimeLockedInstruments.clear();
    mSustainPoints.clear();
    mTimelineObservers.detachAll();
}

NamedMarker* TimelineModel::findMarker(const ZEVO_GUID& id)
{
    for (int i = 0; i < mNamedMarkers.count(); i++)
        if (mNamedMarkers[i]->mID == id)
            return mNamedMarkers[i];
    return nullptr;
}

// The result points into the array itself, so don't keep it across changes to mTempoMarkers.
TempoMarker* TimelineModel::findTempoMarker(const ZEVO_GUID& id)
{
    for (int i = 0; i < mTempoMarkers.count(); i++)
        if (mTempoMarkers[i].mID == id)
            return &mTempoMarkers[i];
    return nullptr;
}

static uint32_t saturatingAdd(uint32_t a, uint32_t b) { return a > 0xFFFFFFFFu - b ? 0xFFFFFFFFu : a + b; }

static uint32_t furthestEntry(const DynamicArray<TimelineEntry>& entries, uint32_t furthest)
{
    for (int i = 0; i < entries.count(); i++) {
        uint32_t end = saturatingAdd(entries[i].start, entries[i].length);
        if (end > furthest)
            furthest = end;
    }
    return furthest;
}

ZEVO_RESULT TimelineModel::length(uint32_t* out)
{
    uint32_t furthest = 0;
    furthest = furthestEntry(mTriggeredInstruments, furthest);
    furthest = furthestEntry(mTimeLockedInstruments, furthest);
    for (int i = 0; i < mSustainPoints.count(); i++)
        if (mSustainPoints[i] > furthest)
            furthest = mSustainPoints[i];
    for (LinkedListNode* n = mTransitionRegions.getNext(); n != &mTransitionRegions; n = n->getNext()) {
        const TransitionRegion* region = static_cast<const TransitionRegion*>(n->getData());
        if (region->mStart > furthest)
            furthest = region->mStart;
        if (region->mEnd > furthest)
            furthest = region->mEnd;
        // A region with a length also counts its lead-out, which plays from the destination
        // marker: a marker at 96000 with a lead-out of 48000 reaches 144000. A destination that
        // isn't found adds nothing.
        if (region->mLength != 0) {
            NamedMarker* destination = findMarker(region->mDestination);
            if (destination) {
                uint32_t end = saturatingAdd(destination->mPosition, region->mLeadOutLength);
                if (end > furthest)
                    furthest = end;
            }
        }
    }
    for (int i = 0; i < mNamedMarkers.count(); i++)
        if (mNamedMarkers[i]->mPosition > furthest)
            furthest = mNamedMarkers[i]->mPosition;
    *out = furthest;
    return ZEVO_OK;
}

ZEVO_RESULT TimelineModel::quantize(uint32_t position, const Quantization& q, uint32_t* quantizedPosition)
{
    if (!ZEVO_ASSERT(quantizedPosition))
        return ZEVO_ERR_INTERNAL;
    if (mTempoMarkers.count() == 0) {
        *quantizedPosition = position;
        return ZEVO_OK;
    }
    const TempoMarker* currentMarker = nullptr;
    const TempoMarker* nextMarker = nullptr;
    // Needs the markers in ascending position, as the search stops at the first one not before
    // `position`. A marker exactly at `position` counts as the next one, and the position then
    // stays where it is.
    for (int i = 0; i < mTempoMarkers.count(); i++) {
        const TempoMarker& m = mTempoMarkers[i];
        if (m.mPosition < position) {
            currentMarker = &m;
        } else {
            nextMarker = &m;
            break;
        }
    }
    if (!currentMarker) {
        if (!ZEVO_ASSERT(nextMarker))
            return ZEVO_ERR_INTERNAL;
        *quantizedPosition = nextMarker->mPosition;
        return ZEVO_OK;
    }
    // Tempo zero has no grid, so the only point to land on is the next marker.
    if (currentMarker->tempo() == 0.0f) {
        *quantizedPosition = nextMarker ? nextMarker->mPosition : position;
        return ZEVO_OK;
    }
    if (!ZEVO_ASSERT(currentMarker->tempo() > 0.0f) || !ZEVO_ASSERT(currentMarker->timeSignature().upper != 0)
        || !ZEVO_ASSERT(currentMarker->timeSignature().lower != 0)
        || !ZEVO_ASSERT(currentMarker->timeSignature().lower <= 16))
        return ZEVO_ERR_INTERNAL;
    double steps = (double)q.multiplier;
    if (q.unit == 1)
        steps = (double)q.multiplier
                * (double)((currentMarker->timeSignature().upper * 8) / currentMarker->timeSignature().lower);
    // Grid step in samples. At tempo 120 in 4/4, one bar gives 4 * 8 / 4 = 8 steps of 12000, so
    // 96000.
    double h = 2880000.0 / (2.0 * (double)currentMarker->tempo()) * steps;
    // A grid step below one sample (or not finite) would never pass the position: leave it where it is.
    if (!(h >= 1.0) || !isfinite(h)) {
        *quantizedPosition = position;
        return ZEVO_OK;
    }
    double origin = (double)currentMarker->mPosition;
    // Starts at the grid line at or before the position and moves up until one reaches it: with a
    // step of 96000 from origin 0, position 100000 tries 96000, then takes 192000.
    double n = trunc(((double)position - origin) / h);
    uint32_t candidate;
    for (;;) {
        // Each line is computed from the origin and rounded once, so rounding errors don't add up.
        // The cap at 0xFFFFFFFF also ends the loop, as no position exceeds it.
        double sum = origin + trunc(n * h + 0.5);
        candidate = sum > 4294967295.0 ? 0xFFFFFFFFu : (uint32_t)sum;
        n += 1.0;
        if (candidate >= position)
            break;
    }
    // The next tempo marker starts a grid of its own, so the result never goes past it.
    if (nextMarker && nextMarker->mPosition < candidate)
        candidate = nextMarker->mPosition;
    *quantizedPosition = candidate;
    return ZEVO_OK;
}

ParameterLayoutModel::~ParameterLayoutModel()
{
    mInstruments.clear();
    mParameterLayoutObservers.detachAll();
}

} // namespace Zevo
