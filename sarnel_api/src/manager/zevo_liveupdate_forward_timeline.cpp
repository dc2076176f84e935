// Forwarding of timeline edits: instruments on the timeline, sustain points, markers, transition regions and
// their transition timelines. A marker, region or transition timeline travels as its id inside the timeline.
#include "zevo_liveupdate_forwarding.h"

#include "zevo_timelinemodel.h"

namespace Zevo {

using namespace Forwarding;

// Forwards edits of a timeline as one command each, always led by the timeline's id, and returns
// the result of the send. Instruments are named by an InstrumentHandle whether they are
// time-locked or triggered, so the command type alone picks the list. Markers and regions are
// announced by a create command that holds just their id; name, position, range, tempo and the
// rest follow through the setters. Creation therefore has to be forwarded before any setter that
// names the id, and a marker or region must still exist when its destruction is notified.
ZEVO_RESULT LiveUpdateTimelineObserver::onAddTimelockedInstrument(TimelineModel* t, const ZEVO_GUID& instrument,
                                                                  int position, int length)
{
    return send<TimelineTimeLockedInstrumentListAddCommand>(mLiveUpdate, sent(t->id()),
                                                            mixin<InstrumentHandle>(instrument), position, length);
}

// The two unnamed ints are not forwarded; the new position and length are. Called with 0, 480, 960
// and 240, the message holds 960 and 240 and names the placement by the instrument id.
ZEVO_RESULT LiveUpdateTimelineObserver::onRepositionTimelockedInstrument(TimelineModel* t, const ZEVO_GUID& instrument,
                                                                         int, int, int position, int length)
{
    return send<TimelineTimeLockedInstrumentListRepositionCommand>(
        mLiveUpdate, sent(t->id()), mixin<InstrumentHandle>(instrument), position, length);
}

// Removal gives no position, so the instrument id has to be enough to single out the placement in
// this list.
ZEVO_RESULT LiveUpdateTimelineObserver::onRemoveTimelockedInstrument(TimelineModel* t, const ZEVO_GUID& instrument)
{
    return send<TimelineTimeLockedInstrumentListRemoveCommand>(mLiveUpdate, sent(t->id()),
                                                               mixin<InstrumentHandle>(instrument));
}

// Takes the same arguments as onAddTimelockedInstrument; the command type is what tells the
// triggered list from the time-locked one.
ZEVO_RESULT LiveUpdateTimelineObserver::onAddTriggeredInstrument(TimelineModel* t, const ZEVO_GUID& instrument,
                                                                 int position, int length)
{
    return send<TimelineTriggeredInstrumentListAddCommand>(mLiveUpdate, sent(t->id()),
                                                           mixin<InstrumentHandle>(instrument), position, length);
}

ZEVO_RESULT LiveUpdateTimelineObserver::onRepositionTriggeredInstrument(TimelineModel* t, const ZEVO_GUID& instrument,
                                                                        int, int, int position, int length)
{
    return send<TimelineTriggeredInstrumentListRepositionCommand>(
        mLiveUpdate, sent(t->id()), mixin<InstrumentHandle>(instrument), position, length);
}

// This has to be the call for the list the instrument was added to, since nothing else in the
// message tells the two lists apart.
ZEVO_RESULT LiveUpdateTimelineObserver::onRemoveTriggeredInstrument(TimelineModel* t, const ZEVO_GUID& instrument)
{
    return send<TimelineTriggeredInstrumentListRemoveCommand>(mLiveUpdate, sent(t->id()),
                                                              mixin<InstrumentHandle>(instrument));
}

// A sustain point has no id: its position is its identity. Moving one from 1000 to 2000 therefore
// takes a remove with 1000 and an add with 2000.
ZEVO_RESULT LiveUpdateTimelineObserver::onAddSustainPoint(TimelineModel* t, int position)
{
    return send<TimelineSustainPointListAddCommand>(mLiveUpdate, sent(t->id()), position);
}

// The position has to equal the one sent when the point was added, as the message offers nothing
// else to find it by.
ZEVO_RESULT LiveUpdateTimelineObserver::onRemoveSustainPoint(TimelineModel* t, int position)
{
    return send<TimelineSustainPointListRemoveCommand>(mLiveUpdate, sent(t->id()), position);
}

// The marker's name and position are not included, even if they are already set; they go out
// through onSetMarkerName and onSetMarkerPosition.
ZEVO_RESULT LiveUpdateTimelineObserver::onCreateNamedMarker(TimelineModel* t, const NamedMarker* marker)
{
    return send<TimelineCreateNamedMarkerCommand>(mLiveUpdate, sent(t->id()), marker->mID);
}

// Reads mID from the marker, so it has to run before the model frees the marker.
ZEVO_RESULT LiveUpdateTimelineObserver::onDestroyingNamedMarker(TimelineModel* t, const NamedMarker* marker)
{
    return send<NamedMarkerDestroyCommand>(mLiveUpdate, sent(t->id()), marker->mID);
}

// Like a marker, a region starts as a bare id: its range, destination, conditions and chance each
// need their own notification.
ZEVO_RESULT LiveUpdateTimelineObserver::onCreateTransitionRegion(TimelineModel* t, const TransitionRegion* region)
{
    return send<TimelineCreateTransitionRegionCommand>(mLiveUpdate, sent(t->id()), region->mID);
}

// One command covers the region; instruments and curves of its transition timeline are not removed
// one by one from here.
ZEVO_RESULT LiveUpdateTimelineObserver::onDestroyingTransitionRegion(TimelineModel* t, const TransitionRegion* region)
{
    return send<TransitionRegionDestroyCommand>(mLiveUpdate, sent(t->id()), region->mID);
}

// Tempo markers have their own create, destroy and position commands, so it is the command that
// tells whether an id means a tempo marker or a named marker.
ZEVO_RESULT LiveUpdateTimelineObserver::onCreateTempoMarker(TimelineModel* t, const TempoMarker* marker)
{
    return send<TimelineCreateTempoMarkerCommand>(mLiveUpdate, sent(t->id()), marker->mID);
}

ZEVO_RESULT LiveUpdateTimelineObserver::onDestroyTempoMarker(TimelineModel* t, const TempoMarker* marker)
{
    return send<TempoMarkerDestroyCommand>(mLiveUpdate, sent(t->id()), marker->mID);
}

// The marker stays identified by mID, so a rename does not touch transition destinations, which
// are sent as that id and not as a name.
ZEVO_RESULT LiveUpdateTimelineObserver::onSetMarkerName(TimelineModel* t, const NamedMarker* marker, const char* name)
{
    return send<NamedMarkerSetNameCommand>(mLiveUpdate, sent(t->id()), marker->mID, text(name));
}

ZEVO_RESULT LiveUpdateTimelineObserver::onSetMarkerPosition(TimelineModel* t, const NamedMarker* marker, int position)
{
    return send<NamedMarkerSetPositionCommand>(mLiveUpdate, sent(t->id()), marker->mID, position);
}

// A transition timeline has no id of its own in the messages; the region's id stands for it. The
// region's range is a separate setting, sent by onSetTransitionRange.
ZEVO_RESULT LiveUpdateTimelineObserver::onSetTransitionLength(TimelineModel* t, const TransitionRegion* region,
                                                              int length)
{
    return send<TransitionTimelineSetLengthCommand>(mLiveUpdate, sent(t->id()), region->mID, length);
}

// Lead-in, lead-out and length go out as three separate commands and are not checked against each
// other here.
ZEVO_RESULT LiveUpdateTimelineObserver::onSetLeadInLength(TimelineModel* t, const TransitionRegion* region, int length)
{
    return send<TransitionTimelineSetLeadInLengthCommand>(mLiveUpdate, sent(t->id()), region->mID, length);
}

ZEVO_RESULT LiveUpdateTimelineObserver::onSetLeadOutLength(TimelineModel* t, const TransitionRegion* region, int length)
{
    return send<TransitionTimelineSetLeadOutLengthCommand>(mLiveUpdate, sent(t->id()), region->mID, length);
}

// An override is keyed by its controller within the region's transition timeline, which is why
// destroying it needs the controller but not the curve.
ZEVO_RESULT LiveUpdateTimelineObserver::onCreateControllerOverride(TimelineModel* t, const TransitionRegion* region,
                                                                   const ZEVO_GUID& controller, const ZEVO_GUID& curve)
{
    return send<TransitionTimelineCreateControllerOverrideCommand>(mLiveUpdate, sent(t->id()), region->mID,
                                                                   sent(controller), curve);
}

ZEVO_RESULT LiveUpdateTimelineObserver::onDestroyControllerOverride(TimelineModel* t, const TransitionRegion* region,
                                                                    const ZEVO_GUID& controller)
{
    return send<TransitionTimelineDestroyControllerOverrideCommand>(mLiveUpdate, sent(t->id()), region->mID,
                                                                    sent(controller));
}

// Keyed by bus. The lead-in and lead-out curves of one bus have separate commands, so creating one
// says nothing about the other.
ZEVO_RESULT LiveUpdateTimelineObserver::onCreateLeadInCurve(TimelineModel* t, const TransitionRegion* region,
                                                            const ZEVO_GUID& bus, const ZEVO_GUID& curve)
{
    return send<TransitionTimelineCreateLeadInCurveCommand>(mLiveUpdate, sent(t->id()), region->mID, sent(bus), curve);
}

ZEVO_RESULT LiveUpdateTimelineObserver::onDestroyLeadInCurve(TimelineModel* t, const TransitionRegion* region,
                                                             const ZEVO_GUID& bus)
{
    return send<TransitionTimelineDestroyLeadInCurveCommand>(mLiveUpdate, sent(t->id()), region->mID, sent(bus));
}

ZEVO_RESULT LiveUpdateTimelineObserver::onCreateLeadOutCurve(TimelineModel* t, const TransitionRegion* region,
                                                             const ZEVO_GUID& bus, const ZEVO_GUID& curve)
{
    return send<TransitionTimelineCreateLeadOutCurveCommand>(mLiveUpdate, sent(t->id()), region->mID, sent(bus), curve);
}

// Names the lead-out curve alone; a lead-in curve of the same bus needs its own call to
// onDestroyLeadInCurve.
ZEVO_RESULT LiveUpdateTimelineObserver::onDestroyLeadOutCurve(TimelineModel* t, const TransitionRegion* region,
                                                              const ZEVO_GUID& bus)
{
    return send<TransitionTimelineDestroyLeadOutCurveCommand>(mLiveUpdate, sent(t->id()), region->mID, sent(bus));
}

// No bus or controller is named: the mapping is sent for the transition timeline as a whole.
ZEVO_RESULT LiveUpdateTimelineObserver::onAssignCurveMapping(TimelineModel* t, const TransitionRegion* region,
                                                             const ZEVO_GUID& mapping)
{
    return send<TransitionTimelineAssignCurveMappingCommand>(mLiveUpdate, sent(t->id()), region->mID, sent(mapping));
}

// One timeline id covers both the region and the marker, so the destination has to be a marker of
// the same timeline. The marker is dereferenced; having no destination is expressed by
// onClearTransitionDestination, not by a null pointer.
ZEVO_RESULT LiveUpdateTimelineObserver::onSetTransitionDestination(TimelineModel* t, const TransitionRegion* region,
                                                                   const NamedMarker* marker)
{
    return send<TransitionRegionSetDestinationCommand>(mLiveUpdate, sent(t->id()), region->mID, marker->mID);
}

ZEVO_RESULT LiveUpdateTimelineObserver::onClearTransitionDestination(TimelineModel* t, const TransitionRegion* region)
{
    return send<TransitionRegionClearDestinationCommand>(mLiveUpdate, sent(t->id()), region->mID);
}

// Both ends go out together, so moving one needs the current value of the other. Their order is
// not checked.
ZEVO_RESULT LiveUpdateTimelineObserver::onSetTransitionRange(TimelineModel* t, const TransitionRegion* region,
                                                             int start, int end)
{
    return send<TransitionRegionSetRangeCommand>(mLiveUpdate, sent(t->id()), region->mID, start, end);
}

// A condition has no id; parameter, minimum and maximum describe it in full.
ZEVO_RESULT LiveUpdateTimelineObserver::onAddParameterCondition(TimelineModel* t, const TransitionRegion* region,
                                                                const ZEVO_GUID& parameter, float min, float max)
{
    return send<TransitionRegionAddParameterConditionCommand>(mLiveUpdate, sent(t->id()), region->mID,
                                                              sent(parameter), min, max);
}

// The bounds are sent as well as the parameter, so 0 to 1 and 2 to 3 on the same parameter can be
// told apart. They have to be the values the condition was added with; changing a range means
// removing the old condition and adding the new one.
ZEVO_RESULT LiveUpdateTimelineObserver::onRemoveParameterCondition(TimelineModel* t, const TransitionRegion* region,
                                                                   const ZEVO_GUID& parameter, float min, float max)
{
    return send<TransitionRegionRemoveParameterConditionCommand>(mLiveUpdate, sent(t->id()), region->mID,
                                                                 sent(parameter), min, max);
}

ZEVO_RESULT LiveUpdateTimelineObserver::onSetTransitionQuantization(TimelineModel* t, const TransitionRegion* region,
                                                                    int multiplier, int unit)
{
    return send<TransitionRegionSetQuantizationCommand>(mLiveUpdate, sent(t->id()), region->mID, multiplier, unit);
}

// Covers this region alone. If a new index shifts other regions, those need notifications of their
// own.
ZEVO_RESULT LiveUpdateTimelineObserver::onSetTransitionPriorityIndex(TimelineModel* t, const TransitionRegion* region,
                                                                     int index)
{
    return send<TransitionRegionSetPriorityIndexCommand>(mLiveUpdate, sent(t->id()), region->mID, index);
}

ZEVO_RESULT LiveUpdateTimelineObserver::onSetTransitionChance(TimelineModel* t, const TransitionRegion* region,
                                                              float chance)
{
    return send<TransitionRegionSetTransitionChanceCommand>(mLiveUpdate, sent(t->id()), region->mID, chance);
}

ZEVO_RESULT LiveUpdateTimelineObserver::onSetAllowImmediateTransitions(TimelineModel* t, const TransitionRegion* region,
                                                                       bool allow)
{
    return send<TransitionRegionSetAllowImmediateTransitionsCommand>(mLiveUpdate, sent(t->id()), region->mID, allow);
}

// The address has three levels: the timeline, the region whose transition timeline is meant, and
// the instrument.
ZEVO_RESULT LiveUpdateTimelineObserver::onAddTransitionTriggeredInstrument(TimelineModel* t,
                                                                           const TransitionRegion* region,
                                                                           const ZEVO_GUID& instrument, int position,
                                                                           int length)
{
    return send<TransitionTimelineAddTriggeredInstrumentCommand>(
        mLiveUpdate, sent(t->id()), region->mID, mixin<InstrumentHandle>(instrument), position, length);
}

ZEVO_RESULT LiveUpdateTimelineObserver::onRemoveTransitionTriggeredInstrument(TimelineModel* t,
                                                                              const TransitionRegion* region,
                                                                              const ZEVO_GUID& instrument)
{
    return send<TransitionTimelineRemoveTriggeredInstrumentCommand>(mLiveUpdate, sent(t->id()), region->mID,
                                                                    mixin<InstrumentHandle>(instrument));
}

// Unlike onRepositionTriggeredInstrument, this has no unnamed values to drop; the position and
// length it receives are both sent.
ZEVO_RESULT LiveUpdateTimelineObserver::onRepositionTransitionTriggeredInstrument(TimelineModel* t,
                                                                                  const TransitionRegion* region,
                                                                                  const ZEVO_GUID& instrument,
                                                                                  int position, int length)
{
    return send<TransitionTimelineRepositionTriggeredInstrumentCommand>(
        mLiveUpdate, sent(t->id()), region->mID, mixin<InstrumentHandle>(instrument), position, length);
}

ZEVO_RESULT LiveUpdateTimelineObserver::onAddTransitionTimelockedInstrument(TimelineModel* t,
                                                                            const TransitionRegion* region,
                                                                            const ZEVO_GUID& instrument, int position,
                                                                            int length)
{
    return send<TransitionTimelineAddTimelockedInstrumentCommand>(
        mLiveUpdate, sent(t->id()), region->mID, mixin<InstrumentHandle>(instrument), position, length);
}

// The region id is part of the address, so a placement of the same instrument on the main timeline
// or in another region is not what this message names.
ZEVO_RESULT LiveUpdateTimelineObserver::onRemoveTransitionTimelockedInstrument(TimelineModel* t,
                                                                               const TransitionRegion* region,
                                                                               const ZEVO_GUID& instrument)
{
    return send<TransitionTimelineRemoveTimelockedInstrumentCommand>(mLiveUpdate, sent(t->id()), region->mID,
                                                                     mixin<InstrumentHandle>(instrument));
}

ZEVO_RESULT LiveUpdateTimelineObserver::onRepositionTransitionTimelockedInstrument(TimelineModel* t,
                                                                                   const TransitionRegion* region,
                                                                                   const ZEVO_GUID& instrument,
                                                                                   int position, int length)
{
    return send<TransitionTimelineRepositionTimelockedInstrumentCommand>(
        mLiveUpdate, sent(t->id()), region->mID, mixin<InstrumentHandle>(instrument), position, length);
}

// Named markers use another position command, so an mID has to be sent with the one for its own
// kind.
ZEVO_RESULT LiveUpdateTimelineObserver::onSetTempoMarkerPosition(TimelineModel* t, const TempoMarker* marker,
                                                                 int position)
{
    return send<TempoMarkerSetPositionCommand>(mLiveUpdate, sent(t->id()), marker->mID, position);
}

// Tempo and time signature are sent apart, so a marker that changes both gives two messages.
ZEVO_RESULT LiveUpdateTimelineObserver::onSetTempo(TimelineModel* t, const TempoMarker* marker, float tempo)
{
    return send<TempoMarkerSetTempoCommand>(mLiveUpdate, sent(t->id()), marker->mID, tempo);
}

ZEVO_RESULT LiveUpdateTimelineObserver::onSetTimeSignature(TimelineModel* t, const TempoMarker* marker,
                                                           const TimeSignature* signature)
{
    // The signature is taken apart into two integers, upper first: 6/8 goes out as 6, then 8. Both
    // have the same type, so swapping them would compile and send 8/6.
    return send<TempoMarkerSetTimeSignatureCommand>(mLiveUpdate, sent(t->id()), marker->mID,
                                                    (int32_t)signature->upper, (int32_t)signature->lower);
}

} // namespace Zevo
