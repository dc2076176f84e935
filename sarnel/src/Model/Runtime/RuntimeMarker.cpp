/*
 * Carries timeline markers into the runtime: named markers, tempo markers, sustain points and loop
 * regions. Setters keep the value in the twin and push it only while the twin is valid, so values
 * set earlier wait there until createRuntime pushes them. Where createRuntime does so by calling
 * the setters again, the twin must already count as valid at that point. Positions are kept in
 * seconds and converted to samples as they are pushed.
 */
#include "RuntimeMarker.h"

#include "RuntimeGuid.h"
#include "RuntimeTimeline.h"
#include "ZevoErrors.h"

RuntimeTimeline* RuntimeMarker::runtimeTimeline() const
{
    return twinCast<RuntimeTimeline>(mTimeline.target());
}

Zevo::TimelineHandle RuntimeMarker::timelineHandle() const
{
    // A transition timeline answers the main timeline's handle.
    RuntimeTimeline* timeline = runtimeTimeline();
    return timeline ? timeline->timelineHandle() : Zevo::TimelineHandle();
}

void RuntimeMarker::setTriggerProbabilityEnabled(bool enabled)
{
    mProbabilityEnabled = enabled;
    updateTransitionChance();
}

void RuntimeMarker::setTriggerProbability(float probability)
{
    mProbability = probability;
    updateTransitionChance();
}

void RuntimeMarker::updateTransitionChance()
{
    if (!isValid())
        return;
    Zevo::TransitionRegionHandle region = transitionRegionHandle();
    // Only a marker whose region has a valid id is given a chance; for others the probability just
    // stays stored.
    if (Zevo::guidIsValid(region.regionId()))
        LOG_ZEVO_ERROR(region.setTransitionChance(transitionChance()));
}

// Named markers.

void RuntimeNamedMarker::setPosition(double seconds)
{
    RuntimeMarker::setPosition(seconds);
    if (isValid())
        LOG_ZEVO_ERROR(mNamedMarkerHandle.setPosition(int(samples(seconds))));
}

void RuntimeNamedMarker::setName(const QString& name)
{
    if (isValid())
        LOG_ZEVO_ERROR(mNamedMarkerHandle.setName(name.toLatin1().constData()));
    RuntimeMarker::setName(name);
}

void RuntimeNamedMarker::createRuntime(Zevo::Manager*)
{
    LOG_ZEVO_ERROR(timelineHandle().createNamedMarker(QUuid_toZevoGuid(id()), &mNamedMarkerHandle));
    setPosition(position());
    setName(name());
}

void RuntimeNamedMarker::destroyRuntime()
{
    LOG_ZEVO_ERROR(mNamedMarkerHandle.destroy());
    mNamedMarkerHandle = Zevo::NamedMarkerHandle();
}

// Tempo markers.

void RuntimeTempoMarker::setPosition(double seconds)
{
    RuntimeMarker::setPosition(seconds);
    if (isValid())
        LOG_ZEVO_ERROR(mMarkerHandle.setPosition(samples(seconds)));
}

void RuntimeTempoMarker::setTempo(float bpm)
{
    RuntimeMarker::setTempo(bpm);
    if (isValid())
        LOG_ZEVO_ERROR(mMarkerHandle.setTempo(bpm));
}

void RuntimeTempoMarker::setTimeSignature(int numerator, int denominator)
{
    RuntimeMarker::setTimeSignature(numerator, denominator);
    if (isValid())
        LOG_ZEVO_ERROR(mMarkerHandle.setTimeSignature(numerator, denominator));
}

void RuntimeTempoMarker::createRuntime(Zevo::Manager*)
{
    LOG_ZEVO_ERROR(timelineHandle().createTempoMarker(QUuid_toZevoGuid(id()), &mMarkerHandle));
    setPosition(position());
    setTempo(tempo());
    setTimeSignature(numerator(), denominator());
}

void RuntimeTempoMarker::destroyRuntime()
{
    LOG_ZEVO_ERROR(mMarkerHandle.destroy());
    mMarkerHandle = Zevo::TempoMarkerHandle();
}

// Sustain points.

void RuntimeSustainPoint::setPosition(double seconds)
{
    if (isValid()) {
        Zevo::TimelineSustainPointListHandle points = timelineHandle().sustainPoints();
        // The point is removed by its sample position, so this has to happen while position()
        // still returns the old value; storing the new one first would leave the old point in the
        // list.
        LOG_ZEVO_ERROR(points.remove(samples(position())));
        LOG_ZEVO_ERROR(points.add(samples(seconds)));
    }
    RuntimeMarker::setPosition(seconds);
}

void RuntimeSustainPoint::createRuntime(Zevo::Manager*)
{
    LOG_ZEVO_ERROR(timelineHandle().sustainPoints().add(samples(position())));
}

void RuntimeSustainPoint::destroyRuntime()
{
    // Finds the point by the stored position, which must therefore still be the one last added.
    LOG_ZEVO_ERROR(timelineHandle().sustainPoints().remove(samples(position())));
}

// Loop regions.

void RuntimeLoopRegion::setPosition(double seconds)
{
    RuntimeMarker::setPosition(seconds);
    if (!isValid())
        return;
    LOG_ZEVO_ERROR(mMarkerHandle.setPosition(int(samples(seconds))));
    // The end is derived from the start, so it has to follow: a 3 s loop moved from 2 s to 4 s
    // gets its end moved from 5 s to 7 s.
    pushEnd();
}

void RuntimeLoopRegion::setLength(double seconds)
{
    RuntimeMarker::setLength(seconds);
    if (isValid())
        pushEnd();
}

// The loop is a named marker at its start and a transition region of zero width at its end, with
// that marker as the region's destination.
void RuntimeLoopRegion::pushEnd()
{
    const quint32 end = samples(position() + length());
    LOG_ZEVO_ERROR(mTransitionRegionHandle.setRange(end, end));
}

void RuntimeLoopRegion::setPriority(int priority)
{
    RuntimeMarker::setPriority(priority);
    if (isValid())
        mTransitionRegionHandle.setPriorityIndex(priority);
}

void RuntimeLoopRegion::createRuntime(Zevo::Manager*)
{
    Zevo::TimelineHandle timeline = timelineHandle();
    // Marker and region share the twin's id; the marker is made first because the region needs it
    // as its destination.
    LOG_ZEVO_ERROR(timeline.createNamedMarker(QUuid_toZevoGuid(id()), &mMarkerHandle));
    LOG_ZEVO_ERROR(timeline.createTransitionRegion(QUuid_toZevoGuid(id()), &mTransitionRegionHandle));
    LOG_ZEVO_ERROR(mTransitionRegionHandle.setDestination(mMarkerHandle));
    setPosition(position());
    setLength(length());
    setPriority(priority());
    // A probability set while the twin was invalid was only stored, so it is pushed here.
    updateTransitionChance();
}

void RuntimeLoopRegion::destroyRuntime()
{
    // The region goes first, since the marker is still its destination.
    LOG_ZEVO_ERROR(mTransitionRegionHandle.destroy());
    LOG_ZEVO_ERROR(mMarkerHandle.destroy());
    mMarkerHandle = Zevo::NamedMarkerHandle();
}
