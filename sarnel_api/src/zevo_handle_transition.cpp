// A transition region through its handle: the parameter conditions under which it may happen, its
// destination, the instruments of its transition timeline and the mapping of that timeline's lead curves.
#include "zevo_handle_ranges.h"
#include "zevo_handle_timeline_entries.h"
#include "zevo_idlist.h"
#include "zevo_instrumentmodel.h"
#include "zevo_modelhandle.h"
#include "zevo_parametermodel.h"

namespace Zevo {

// Adds a condition to the region's sorted list. A second condition for the same parameter is
// logged as a warning but still added, so one parameter may have several ranges;
// removeParameterCondition then has to choose between them.
ZEVO_RESULT TransitionRegionHandle::addParameterCondition(const ParameterHandle& parameter, float minimum, float maximum)
{
    KeyedRecord<TimelineModel, TransitionRegion> info;
    ZEVO_CHECK_RESULT(find(&info));
    // A NaN bound passes, as the comparison is written.
    ZEVO_HANDLE_CHECK(!(minimum > maximum), "min <= max", ZEVO_ERR_INVALID_PARAM);
    ParameterHandle param = parameter;
    ZEVO_HANDLE_CHECK(param.isValid(), "param.isValid()", ZEVO_ERR_INVALID_PARAM);
    const ZEVO_GUID id = param.id();
    DynamicArray<ParameterCondition>& conditions = info.record->mConditions;
    int index = 0;
    // Passes every entry that sorts at or before the new one and stops at the first that sorts
    // after it. An equal entry is passed too, so the new one lands behind it. If nothing sorts
    // after it, index ends at count() and the condition is appended.
    for (; index < conditions.count(); index++) {
        const ParameterCondition& c = conditions[index];
        if (c.parameter == id)
            debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "TransitionRegionHandle::addParameterCondition",
                     "Adding duplicate parameter condition %s with range (%f,%f), already has a range (%f,%f)\n",
                     GuidText(id).c_str(), (double)minimum, (double)maximum, (double)c.minimum, (double)c.maximum);
        if (!RangeEntry::atOrBefore(c.parameter, c.minimum, c.maximum, id, minimum, maximum))
            break;
    }
    const ParameterCondition condition = { id, minimum, maximum };
    ZEVO_CHECK_RESULT(conditions.insert(index, condition));
    ZEVO_CHECK_RESULT(info.model->mTimelineObservers.notify(Functor::call(
        &TimelineModelObserver::onAddParameterCondition)(info.model, info.record, id, minimum, maximum)));
    return ZEVO_OK;
}

// Removes one condition of the parameter: the one whose range lies nearest to the given bounds, so
// they need not match exactly. No condition for the parameter gives ZEVO_ERR_INVALID_PARAM.
ZEVO_RESULT TransitionRegionHandle::removeParameterCondition(const ParameterHandle& parameter, float minimum, float maximum)
{
    KeyedRecord<TimelineModel, TransitionRegion> info;
    ZEVO_CHECK_RESULT(find(&info));
    DynamicArray<ParameterCondition>& conditions = info.record->mConditions;
    if (conditions.count() == 0)
        return ZEVO_ERR_INVALID_PARAM;
    const ZEVO_GUID id = parameter.id();
    int best = -1;
    float bestDistance = RangeEntry::kFarthest;
    for (int i = 0; i < conditions.count(); i++) {
        if (!(conditions[i].parameter == id))
            continue;
        const float distance = RangeEntry::distance(conditions[i].minimum, conditions[i].maximum, minimum, maximum);
        // The strict comparison lets the earliest entry win a tie: for distances 0.5, 0.2 and 0.2
        // at indices 0, 1 and 2, best goes to 0, then to 1, and stays there.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    // Still -1 when the list has conditions but none was chosen, as when all belong to other
    // parameters.
    if (best < 0)
        return ZEVO_ERR_INVALID_PARAM;
    ZEVO_CHECK_RESULT(conditions.erase(best));
    // The observers get the bounds the caller asked for, which may differ from those of the erased
    // entry.
    ZEVO_CHECK_RESULT(info.model->mTimelineObservers.notify(Functor::call(
        &TimelineModelObserver::onRemoveParameterCondition)(info.model, info.record, id, minimum, maximum)));
    return ZEVO_OK;
}

// The null id stands for no destination. Clearing has its own observer call, so observers need not
// recognise a null marker in onSetTransitionDestination.
ZEVO_RESULT TransitionRegionHandle::clearDestination()
{
    KeyedRecord<TimelineModel, TransitionRegion> info;
    ZEVO_CHECK_RESULT(find(&info));
    info.record->mDestination = NULL_GUID;
    ZEVO_CHECK_RESULT(info.model->mTimelineObservers.notify(
        Functor::call(&TimelineModelObserver::onClearTransitionDestination)(info.model, info.record)));
    return ZEVO_OK;
}

// Places a free instrument on one of the region's two lists and marks it as belonging to the
// timeline. All checks come before the first write, so a refused instrument is left unchanged.
ZEVO_RESULT TransitionRegionHandle::addInstrument(bool timeLocked, const InstrumentHandle& instrumentHandle, uint32_t start,
                                                  uint32_t length)
{
    KeyedRecord<TimelineModel, TransitionRegion> info;
    ZEVO_CHECK_RESULT(find(&info));
    InstrumentModel* instrument = resolveThrough<InstrumentModel>(mLookup, instrumentHandle);
    ZEVO_HANDLE_CHECK(instrument != 0, "instrument != 0", ZEVO_ERR_INVALID_HANDLE);
    // An instrument has one owner at most: it may be neither on a timeline already nor inside a
    // parent instrument. To move it from elsewhere, it has to be removed there first, which clears
    // its timeline.
    ZEVO_HANDLE_CHECK(!guidIsValid(instrument->timeline()), "!instrument->timeline().isValid()", ZEVO_ERR_INVALID_PARAM);
    ZEVO_HANDLE_CHECK(!guidIsValid(instrument->parentInstrument()), "!instrument->parentInstrument().isValid()",
                      ZEVO_ERR_INVALID_PARAM);
    DynamicArray<TimelineEntry>* list =
        timeLocked ? &info.record->mTimeLockedInstruments : &info.record->mTriggeredInstruments;
    const ZEVO_GUID id = instrument->id();
    // Each instrument appears at most once on a list. Later removals and moves look a placement up
    // by instrument id alone, so a second one could not be addressed.
    ZEVO_HANDLE_CHECK(timelineEntryIndex(*list, id) < 0, "!list->contains(instrument->id())", ZEVO_ERR_INTERNAL);
    ZEVO_CHECK_RESULT(insertTimelineEntry(list, id, start, length));
    // Set only after the insertion succeeded. The instrument records the timeline's id, not the
    // region's, so this field alone doesn't tell which region or list holds it.
    instrument->mTimeline = info.model->id();
    // The two operations share one signature, so a member pointer picks the right one and a single
    // notify call serves both lists.
    ZEVO_RESULT (TimelineModelObserver::*op)(TimelineModel*, const TransitionRegion*, const ZEVO_GUID&, int, int) =
        timeLocked ? &TimelineModelObserver::onAddTransitionTimelockedInstrument
                   : &TimelineModelObserver::onAddTransitionTriggeredInstrument;
    ZEVO_CHECK_RESULT(info.model->mTimelineObservers.notify(
        Functor::call(op)(info.model, info.record, id, (int)start, (int)length)));
    return ZEVO_OK;
}

/// The region, the instrument and the index of its placement on the region's list, for a removal or a move:
/// the instrument must sit on the region's timeline and on that list.
ZEVO_RESULT TransitionRegionHandle::findPlacement(bool timeLocked, const InstrumentHandle& instrumentHandle,
                                                  KeyedRecord<TimelineModel, TransitionRegion>* info,
                                                  InstrumentModel** instrument, DynamicArray<TimelineEntry>** list,
                                                  int* index)
{
    // The output parameters are filled step by step, so callers may use them only when the result
    // is ZEVO_OK.
    ZEVO_CHECK_RESULT(find(info));
    *instrument = resolveThrough<InstrumentModel>(mLookup, instrumentHandle);
    ZEVO_HANDLE_CHECK(*instrument != 0, "instrument != 0", ZEVO_ERR_INVALID_HANDLE);
    // This proves only that the instrument is on the same timeline; it may still sit in another
    // region or on the other list, which the index check below catches.
    ZEVO_HANDLE_CHECK((*instrument)->timeline() == info->model->id(), "instrument->timeline() == info.timeline->id()",
                      ZEVO_ERR_INVALID_PARAM);
    *list = timeLocked ? &info->record->mTimeLockedInstruments : &info->record->mTriggeredInstruments;
    *index = timelineEntryIndex(**list, (*instrument)->id());
    // Fails, for example, when an instrument added as triggered is looked up with timeLocked set
    // to true.
    ZEVO_HANDLE_CHECK(*index >= 0, "it.isValid()", ZEVO_ERR_INTERNAL);
    return ZEVO_OK;
}

// Undoes addInstrument. timeLocked must name the list the instrument was added to, or
// findPlacement fails and nothing changes.
ZEVO_RESULT TransitionRegionHandle::removeInstrument(bool timeLocked, const InstrumentHandle& instrumentHandle)
{
    KeyedRecord<TimelineModel, TransitionRegion> info;
    InstrumentModel* instrument = nullptr;
    DynamicArray<TimelineEntry>* list = nullptr;
    int index = -1;
    ZEVO_CHECK_RESULT(findPlacement(timeLocked, instrumentHandle, &info, &instrument, &list, &index));
    ZEVO_CHECK_RESULT(list->erase(index));
    // Without this reset addInstrument would go on refusing the instrument, as it accepts only one
    // with no timeline.
    instrument->mTimeline = NULL_GUID;
    ZEVO_RESULT (TimelineModelObserver::*op)(TimelineModel*, const TransitionRegion*, const ZEVO_GUID&) =
        timeLocked ? &TimelineModelObserver::onRemoveTransitionTimelockedInstrument
                   : &TimelineModelObserver::onRemoveTransitionTriggeredInstrument;
    ZEVO_CHECK_RESULT(info.model->mTimelineObservers.notify(Functor::call(op)(info.model, info.record, instrument->id())));
    return ZEVO_OK;
}

// Overwrites start and length in place without sorting again. The list is ordered by instrument id
// first, and addInstrument admits each id once, so a new start cannot change the order.
ZEVO_RESULT TransitionRegionHandle::repositionInstrument(bool timeLocked, const InstrumentHandle& instrumentHandle,
                                                         uint32_t start, uint32_t length)
{
    KeyedRecord<TimelineModel, TransitionRegion> info;
    InstrumentModel* instrument = nullptr;
    DynamicArray<TimelineEntry>* list = nullptr;
    int index = -1;
    ZEVO_CHECK_RESULT(findPlacement(timeLocked, instrumentHandle, &info, &instrument, &list, &index));
    (*list)[index].start = start;
    (*list)[index].length = length;
    ZEVO_RESULT (TimelineModelObserver::*op)(TimelineModel*, const TransitionRegion*, const ZEVO_GUID&, int, int) =
        timeLocked ? &TimelineModelObserver::onRepositionTransitionTimelockedInstrument
                   : &TimelineModelObserver::onRepositionTransitionTriggeredInstrument;
    ZEVO_CHECK_RESULT(info.model->mTimelineObservers.notify(
        Functor::call(op)(info.model, info.record, instrument->id(), (int)start, (int)length)));
    return ZEVO_OK;
}

// The public add, remove and reposition methods differ only in the flag they pass on: true selects
// mTimeLockedInstruments, false mTriggeredInstruments, each with its own observer operations.
ZEVO_RESULT TransitionRegionHandle::addTimelockedInstrument(const InstrumentHandle& instrument, uint32_t start, uint32_t length)
{
    return addInstrument(true, instrument, start, length);
}

ZEVO_RESULT TransitionRegionHandle::addTriggeredInstrument(const InstrumentHandle& instrument, uint32_t start, uint32_t length)
{
    return addInstrument(false, instrument, start, length);
}

ZEVO_RESULT TransitionRegionHandle::removeTimelockedInstrument(const InstrumentHandle& instrument)
{
    return removeInstrument(true, instrument);
}

// Finds only instruments that were added through addTriggeredInstrument.
ZEVO_RESULT TransitionRegionHandle::removeTriggeredInstrument(const InstrumentHandle& instrument)
{
    return removeInstrument(false, instrument);
}

ZEVO_RESULT TransitionRegionHandle::repositionTimelockedInstrument(const InstrumentHandle& instrument, uint32_t start,
                                                                   uint32_t length)
{
    return repositionInstrument(true, instrument, start, length);
}

// Replaces both values, so a caller that wants to change only the start must pass the current
// length again.
ZEVO_RESULT TransitionRegionHandle::repositionTriggeredInstrument(const InstrumentHandle& instrument, uint32_t start,
                                                                  uint32_t length)
{
    return repositionInstrument(false, instrument, start, length);
}

// Assigns a mapping only to a region that has none yet; this method doesn't replace an existing
// one.
ZEVO_RESULT TransitionRegionHandle::assignCurveMapping(const ZEVO_GUID* mapping)
{
    KeyedRecord<TimelineModel, TransitionRegion> info;
    ZEVO_CHECK_RESULT(find(&info));
    TransitionRegion& transitionTimeline = *info.record;
    // Checked before the pointer is read further down; a null mapping doesn't act as a request to
    // clear.
    ZEVO_HANDLE_CHECK(mapping, "mapping", ZEVO_ERR_INVALID_PARAM);
    ZEVO_HANDLE_CHECK(!guidIsValid(transitionTimeline.mCurveMapping), "!transitionTimeline.mCurveMapping.isValid()",
                      ZEVO_ERR_INVALID_PARAM);
    // The mapping must come before any lead curves: one curve in either the lead-in or the
    // lead-out list is enough to refuse it.
    ZEVO_HANDLE_CHECK(transitionTimeline.mLeadInCurves.isEmpty(), "transitionTimeline.mLeadInCurves.isEmpty()",
                      ZEVO_ERR_INVALID_PARAM);
    ZEVO_HANDLE_CHECK(transitionTimeline.mLeadOutCurves.isEmpty(), "transitionTimeline.mLeadOutCurves.isEmpty()",
                      ZEVO_ERR_INVALID_PARAM);
    transitionTimeline.mCurveMapping = *mapping;
    ZEVO_CHECK_RESULT(info.model->mTimelineObservers.notify(
        Functor::call(&TimelineModelObserver::onAssignCurveMapping)(info.model, info.record, *mapping)));
    return ZEVO_OK;
}

} // namespace Zevo
