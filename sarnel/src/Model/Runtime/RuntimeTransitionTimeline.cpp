/*
 * Drives the transition timeline that belongs to a marker's transition region: its lengths,
 * instruments, fades and controller overrides. It owns no runtime timeline, so every push resolves
 * the handle afresh through the transition marker link. Modules split into two paths: transition
 * modules get a fade curve, others are placed as time-locked or triggered instruments. Curves
 * split likewise into drawn fades and overrides of main timeline controllers. Seeking and playhead
 * reading use the audition's transition cursor, matched by region id.
 */
#include "RuntimeTransitionTimeline.h"

#include "RuntimeAutomationCurve.h"
#include "RuntimeEvent.h"
#include "RuntimeGuid.h"
#include "RuntimeMarker.h"
#include "RuntimeModule.h"
#include "RuntimeTransitionModule.h"
#include "ZevoErrors.h"

#include "zevo_playback_event.h"

RuntimeTransitionTimeline::RuntimeTransitionTimeline(const QUuid& id, QObject* owner)
    : RuntimeTimeline(id, owner)
{
    // The base constructor has already renamed "owner", so the link is found under its second name
    // here.
    renameLink("ownerOfMasterTimeline", "ownerOfTransitionTimeline");
    registerLink("transitionMarker", mTransitionMarker);
}

Zevo::TransitionTimelineHandle RuntimeTransitionTimeline::transitionTimelineHandle() const
{
    auto* marker = qobject_cast<RuntimeMarker*>(mTransitionMarker.target());
    // The region's handle converts to that of its transition timeline; without a marker the result
    // is empty.
    return marker ? marker->transitionRegionHandle() : Zevo::TransitionTimelineHandle();
}

Zevo::TimelineHandle RuntimeTransitionTimeline::timelineHandle() const
{
    RuntimeObject* marker = mTransitionMarker.target();
    // Two links away: from this timeline to its marker, then to the timeline the marker sits on.
    // What is created through this handle therefore lands on the main timeline.
    auto* main = twinCast<RuntimeTimeline>(marker ? marker->linkTarget("timeline") : nullptr);
    return main ? main->timelineHandle() : Zevo::TimelineHandle();
}

void RuntimeTransitionTimeline::setLength(double seconds)
{
    // Stored even while invalid, so that createRuntime can push it later. At 48000 samples a
    // second, 0.5 s is pushed as 24000.
    mLength = seconds;
    if (isValid())
        LOG_ZEVO_ERROR(transitionTimelineHandle().setLength(int(samplePosition(seconds))));
}

void RuntimeTransitionTimeline::setLeadInLength(double seconds)
{
    mLeadInLength = seconds;
    if (isValid())
        LOG_ZEVO_ERROR(transitionTimelineHandle().setLeadInLength(int(samplePosition(seconds))));
}

void RuntimeTransitionTimeline::setLeadOutLength(double seconds)
{
    mLeadOutLength = seconds;
    if (isValid())
        LOG_ZEVO_ERROR(transitionTimelineHandle().setLeadOutLength(int(samplePosition(seconds))));
}

void RuntimeTransitionTimeline::createRuntime(Zevo::Manager* runtime)
{
    setLength(mLength);
    setLeadInLength(mLeadInLength);
    setLeadOutLength(mLeadOutLength);
    RuntimeParameter::createRuntime(runtime);
}

void RuntimeTransitionTimeline::destroyRuntime()
{
    RuntimeParameter::destroyRuntime();
    // Zeroed through the handle, not through the setters, which would overwrite the stored lengths
    // that the next createRuntime needs.
    LOG_ZEVO_ERROR(transitionTimelineHandle().setLength(0));
    LOG_ZEVO_ERROR(transitionTimelineHandle().setLeadInLength(0));
    LOG_ZEVO_ERROR(transitionTimelineHandle().setLeadOutLength(0));
}

void RuntimeTransitionTimeline::addModule(RuntimeModule* module)
{
    if (auto* transition = qobject_cast<RuntimeTransitionModule*>(module)) {
        // The curve has to exist before points go in, as this call fills the handle they are
        // inserted through.
        transition->createFadeCurve(transitionTimelineHandle());
        transition->resetFadeCurvePoints();
        return;
    }
    const quint32 start = samplePosition(module->start());
    const quint32 length = samplePosition(module->length());
    if (module->isAsync()) {
        LOG_ZEVO_ERROR(transitionTimelineHandle().addTriggeredInstrument(module->instrumentHandle(), start, length));
    } else {
        LOG_ZEVO_ERROR(transitionTimelineHandle().addTimelockedInstrument(module->instrumentHandle(), start, length));
        mTimeLocked.insert(module);
    }
}

void RuntimeTransitionTimeline::removeModule(RuntimeModule* module)
{
    if (auto* transition = qobject_cast<RuntimeTransitionModule*>(module)) {
        transition->destroyFadeCurve(transitionTimelineHandle());
        return;
    }
    // remove() reports whether the module was recorded, so one call both picks the list and
    // forgets the entry. The module's current isAsync() is not asked, since it may have changed
    // since placement.
    if (mTimeLocked.remove(module))
        LOG_ZEVO_ERROR(transitionTimelineHandle().removeTimelockedInstrument(module->instrumentHandle()));
    else
        LOG_ZEVO_ERROR(transitionTimelineHandle().removeTriggeredInstrument(module->instrumentHandle()));
}

// A transition module's default fade follows its new start and length.
void RuntimeTransitionTimeline::repositionModule(RuntimeModule* module)
{
    if (auto* transition = qobject_cast<RuntimeTransitionModule*>(module)) {
        // The reset only inserts points, so without this the fade at the old place would remain
        // beside the new one.
        transition->clearFadeCurvePoints();
        transition->resetFadeCurvePoints();
        return;
    }
    const quint32 start = samplePosition(module->start());
    const quint32 length = samplePosition(module->length());
    if (mTimeLocked.contains(module))
        LOG_ZEVO_ERROR(
            transitionTimelineHandle().repositionTimelockedInstrument(module->instrumentHandle(), start, length));
    else
        LOG_ZEVO_ERROR(
            transitionTimelineHandle().repositionTriggeredInstrument(module->instrumentHandle(), start, length));
}

void RuntimeTransitionTimeline::moduleChanged(RuntimeModule* module)
{
    // Removal has to see the old placement before addModule records the new one. For a transition
    // module this destroys the fade curve and creates it again with the default fade.
    removeModule(module);
    addModule(module);
}

// A drawn fade replaces its module's default fade; any other curve overrides the main
// timeline's automation of its controller while the transition plays.
void RuntimeTransitionTimeline::addCurve(RuntimeAutomationCurve* curve)
{
    if (auto* fade = qobject_cast<RuntimeTransitionFadeCurve*>(curve)) {
        if (RuntimeTransitionModule* module = fade->ownerModule()) {
            // Empties the default fade before the drawn curve is given the same runtime curve, so
            // the two sets of points do not mix.
            module->clearFadeCurvePoints();
            fade->setControllerHandles(Zevo::ControllerHandle(), module->fadeCurveHandle());
        }
        return;
    }
    // The base call comes first because it gives the curve the controller that the override is
    // created for.
    RuntimeTimeline::addCurve(curve);
    Zevo::CurveHandle curveHandle;
    LOG_ZEVO_ERROR(transitionTimelineHandle().createControllerOverride(
        curve->controllerHandle(), QUuid_toZevoGuid(curve->id()), &curveHandle));
    // The base call left the curve handle naming the main timeline's controller; this swaps in the
    // override, so the curve refers to this transition only.
    curve->setControllerHandles(curve->controllerHandle(), curveHandle);
}

void RuntimeTransitionTimeline::removeCurve(RuntimeAutomationCurve* curve)
{
    if (auto* fade = qobject_cast<RuntimeTransitionFadeCurve*>(curve)) {
        // The drawn curve lets go of the runtime curve before the default points return to it.
        fade->setControllerHandles(Zevo::ControllerHandle(), Zevo::CurveHandle());
        if (RuntimeTransitionModule* module = fade->ownerModule())
            module->resetFadeCurvePoints();
        return;
    }
    // Needs the controller handle, which the base call below clears, so the order cannot be
    // swapped.
    LOG_ZEVO_ERROR(transitionTimelineHandle().destroyControllerOverride(curve->controllerHandle()));
    RuntimeTimeline::removeCurve(curve);
}

// Seeks the audition into this transition, paused around the seek when it plays.
void RuntimeTransitionTimeline::applyValue(double seconds)
{
    RuntimeEvent* event = eventTwin();
    Zevo::EventInstance* instance = event ? event->eventInstance() : nullptr;
    if (!instance)
        return;
    // Read before the seek, so an audition that was already paused stays paused afterwards.
    const bool wasPaused = instance->isPaused();
    if (!wasPaused)
        instance->setPaused(true);
    instance->timeline().setTransitionCursorPosition(transitionTimelineHandle().regionId(), samplePosition(seconds));
    if (!wasPaused)
        instance->setPaused(false);
}

// The cursor inside this transition while it plays; otherwise the last reported playhead.
double RuntimeTransitionTimeline::instanceValue()
{
    ZEVO_GUID region = Zevo::NULL_GUID;
    quint32 cursor = 0;
    // Three cases fall back to the playhead: no audition, no transition playing, or a different
    // transition playing. Otherwise a cursor of 24000 at a rate of 48000 reads as 0.5 s.
    if (!transitionCursor(&region, &cursor) || region == Zevo::NULL_GUID
        || region != transitionTimelineHandle().regionId())
        return playheadPosition();
    return double(cursor) / double(sampleRate());
}
