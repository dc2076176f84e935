/*
 * Creates an event's runtime timeline and keeps instruments, curves and the playhead in step with
 * it. Placements arrive in seconds and go out as sample positions to one of two lists, time-locked
 * or triggered; mTimeLocked remembers which, so later moves and removals find the right one.
 * assignToEvent has to come before any placement, because it fills the handle the lists are
 * reached through. Seeks and playhead reads go through the event twin's audition instance.
 */
#include "RuntimeTimeline.h"

#include "RuntimeAutomationCurve.h"
#include "RuntimeAutomationTrack.h"
#include "RuntimeEvent.h"
#include "RuntimeGuid.h"
#include "RuntimeModule.h"
#include "SoundSystem.h"
#include "ZevoErrors.h"

#include "zevo_playback_event.h"
#include "zevo_runtime_manager.h"

#include <algorithm>

RuntimeTimeline::RuntimeTimeline(const QUuid& id, QObject* owner)
    : RuntimeParameter(id, owner)
{
    // RuntimeTransitionTimeline renames this link once more by the name given here, so the two
    // strings have to match.
    renameLink("owner", "ownerOfMasterTimeline");
}

void RuntimeTimeline::assignToEvent(Zevo::EventHandle& eventHandle)
{
    if (Zevo::Manager* runtime = runtimeManager())
        LOG_ZEVO_ERROR(runtime->createTimeline(QUuid_toZevoGuid(id()), &mTimelineHandle));
    LOG_ZEVO_ERROR(eventHandle.assignTimeline(mTimelineHandle));
}

Zevo::TimelineHandle RuntimeTimeline::timelineHandle() const
{
    return Zevo::TimelineHandle(mTimelineHandle.id(), mTimelineHandle.lookup());
}

Zevo::TimelineInstance* RuntimeTimeline::timelineInstance() const
{
    RuntimeEvent* event = eventTwin();
    Zevo::EventInstance* instance = event ? event->eventInstance() : nullptr;
    return instance ? &instance->timeline() : nullptr;
}

bool RuntimeTimeline::isTimeLocked(RuntimeModule* module) const
{
    return std::find(mTimeLocked.begin(), mTimeLocked.end(), module) != mTimeLocked.end();
}

void RuntimeTimeline::addModule(RuntimeModule* module)
{
    const quint32 start = samplePosition(module->start());
    const quint32 length = samplePosition(module->length());
    if (module->isAsync()) {
        LOG_ZEVO_ERROR(mTimelineHandle.triggeredInstruments().add(module->instrumentHandle(), start, length));
    } else {
        LOG_ZEVO_ERROR(mTimelineHandle.timeLockedInstruments().add(module->instrumentHandle(), start, length));
        // A module is recorded at most once, so the single erase in removeModule is enough to
        // forget it.
        if (!isTimeLocked(module))
            mTimeLocked.push_back(module);
    }
    emit lengthChanged();
}

// Taken off the list it was added to, whatever the module says now.
void RuntimeTimeline::removeModule(RuntimeModule* module)
{
    const auto placed = std::find(mTimeLocked.begin(), mTimeLocked.end(), module);
    if (placed != mTimeLocked.end()) {
        mTimeLocked.erase(placed);
        LOG_ZEVO_ERROR(mTimelineHandle.timeLockedInstruments().remove(module->instrumentHandle()));
    } else {
        LOG_ZEVO_ERROR(mTimelineHandle.triggeredInstruments().remove(module->instrumentHandle()));
    }
    emit lengthChanged();
}

// Goes by mTimeLocked, not isAsync(): the instrument is moved on the list that holds it, even if
// the module's mode has changed since it was placed.
void RuntimeTimeline::repositionModule(RuntimeModule* module)
{
    const quint32 start = samplePosition(module->start());
    const quint32 length = samplePosition(module->length());
    if (isTimeLocked(module))
        LOG_ZEVO_ERROR(mTimelineHandle.timeLockedInstruments().reposition(module->instrumentHandle(), start, length));
    else
        LOG_ZEVO_ERROR(mTimelineHandle.triggeredInstruments().reposition(module->instrumentHandle(), start, length));
    emit lengthChanged();
}

// A change between triggered and time-locked moves the instrument to the other list.
void RuntimeTimeline::moduleChanged(RuntimeModule* module)
{
    // Removal comes first, while mTimeLocked still tells the old list: a module turned async
    // leaves the time-locked list here, then addModule reads isAsync() and puts it on the
    // triggered one.
    removeModule(module);
    addModule(module);
}

void RuntimeTimeline::addCurve(RuntimeAutomationCurve* curve)
{
    RuntimeAutomationTrack* track = curve->automationTrack();
    if (!track)
        return;
    track->acquireMasterTimelineController(this);
    const Zevo::ControllerHandle& controller = track->masterTimelineController();
    // The controller doubles as the curve, whose handle is built from the controller's own id and
    // lookup.
    curve->setControllerHandles(controller, Zevo::CurveHandle(controller.id(), controller.lookup()));
}

void RuntimeTimeline::removeCurve(RuntimeAutomationCurve* curve)
{
    // Cleared before the track releases the controller, so that the curve no longer refers to it.
    curve->setControllerHandles(Zevo::ControllerHandle(), Zevo::CurveHandle());
    if (RuntimeAutomationTrack* track = curve->automationTrack())
        track->releaseMasterTimelineController();
}

void RuntimeTimeline::applyValue(double seconds)
{
    if (RuntimeEvent* event = eventTwin())
        event->setTimelinePosition(seconds);
}

// While a transition plays the main timeline stands still: its playhead keeps the last
// reported place.
double RuntimeTimeline::instanceValue()
{
    ZEVO_GUID region = Zevo::NULL_GUID;
    quint32 cursor = 0;
    Zevo::TimelineInstance* timeline = transitionCursor(&region, &cursor);
    if (!timeline || region != Zevo::NULL_GUID)
        return playheadPosition();
    // Samples to seconds: position 96000 at a rate of 48000 reads as 2.0.
    return double(timeline->getPosition()) / double(sampleRate());
}

Zevo::TimelineInstance* RuntimeTimeline::transitionCursor(ZEVO_GUID* region, quint32* position) const
{
    Zevo::TimelineInstance* timeline = timelineInstance();
    // Without an audition the out values stay untouched, so callers initialise them.
    if (timeline)
        LOG_ZEVO_ERROR(timeline->getTransitionCursorPosition(region, position));
    return timeline;
}

int RuntimeTimeline::sampleRate() const
{
    // A reported rate of 0 or less falls back too, which keeps it usable as a divisor.
    return soundSystem() && soundSystem()->outputSampleRate() > 0 ? soundSystem()->outputSampleRate() : 48000;
}
