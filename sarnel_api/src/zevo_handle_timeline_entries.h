// What the timeline handles share: instrument placements on a timeline or transition timeline, the tempo
// marker order and the transition region order.
#pragma once

#include "zevo_timelinemodel.h"

namespace Zevo {

class TimelineHandle;

/// The checks that finding or creating a timeline record begin with, in order: `out` ("outText", 31), the
/// record id ("idText", 31), the timeline ("timeline", 30).
ZEVO_RESULT beginTimelineRecord(TimelineHandle* timeline, const ZEVO_GUID& id, const void* out, const char* outText,
                                const char* idText, TimelineModel** model);

/// The index of the instrument's placement, or -1.
int timelineEntryIndex(const DynamicArray<TimelineEntry>& list, const ZEVO_GUID& instrument);
/// Places {instrument, start, length} in instrument id order, then start; after an equal pair.
ZEVO_RESULT insertTimelineEntry(DynamicArray<TimelineEntry>* list, const ZEVO_GUID& instrument, uint32_t start,
                                uint32_t length);
/// The tempo marker order: position, then id bytes.
bool tempoMarkerBefore(const TempoMarker& a, const TempoMarker& b);
/// Inserts by position, then id, after equal ones.
ZEVO_RESULT insertTempoMarker(DynamicArray<TempoMarker>* markers, const TempoMarker& marker);
/// Links the region by priority index, then id; an equal one is refused (31).
ZEVO_RESULT linkTransitionRegion(TimelineModel* timeline, TransitionRegion* region);

} // namespace Zevo
