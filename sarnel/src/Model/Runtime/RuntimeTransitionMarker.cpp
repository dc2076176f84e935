/*
 * Keeps a transition region on the runtime timeline for each marker or region twin. Setters store
 * their value first and push it only while the twin is valid; createRuntime makes the region and
 * then pushes the stored values. The region twin shares creation and teardown with the marker
 * twin, but gives the region a real extent and a quantization.
 */
#include "RuntimeTransitionMarker.h"

#include "RuntimeGuid.h"
#include "RuntimeMarker.h"
#include "RuntimeModule.h"
#include "ZevoErrors.h"

// An unset destination, or one that is not a named marker twin, gives an empty handle.
Zevo::NamedMarkerHandle RuntimeTransitionMarker::destinationHandle() const
{
    auto* destination = qobject_cast<RuntimeNamedMarker*>(mDestination.target());
    return destination ? destination->namedMarkerHandle() : Zevo::NamedMarkerHandle();
}

void RuntimeTransitionMarker::setPosition(double seconds)
{
    RuntimeMarker::setPosition(seconds);
    // Start and end are the same sample, which makes the region zero-length.
    if (isValid())
        LOG_ZEVO_ERROR(mTransitionRegionHandle.setRange(samples(seconds), samples(seconds)));
}

void RuntimeTransitionMarker::setPriority(int priority)
{
    RuntimeMarker::setPriority(priority);
    if (isValid())
        LOG_ZEVO_ERROR(mTransitionRegionHandle.setPriorityIndex(priority));
}

void RuntimeTransitionMarker::createRegion()
{
    LOG_ZEVO_ERROR(timelineHandle().createTransitionRegion(QUuid_toZevoGuid(id()), &mTransitionRegionHandle));
    LOG_ZEVO_ERROR(mTransitionRegionHandle.setDestination(destinationHandle()));
}

void RuntimeTransitionMarker::destroyRegion()
{
    // The destination is detached while the handle still names a live region.
    LOG_ZEVO_ERROR(mTransitionRegionHandle.clearDestination());
    LOG_ZEVO_ERROR(mTransitionRegionHandle.destroy());
}

void RuntimeTransitionMarker::createRuntime(Zevo::Manager*)
{
    createRegion();
    LOG_ZEVO_ERROR(mTransitionRegionHandle.setAllowImmediateTransitions(true));
    setPosition(position());
    setPriority(priority());
    updateTransitionChance();
}

void RuntimeTransitionMarker::destroyRuntime()
{
    destroyRegion();
}

// Transition regions.

int RuntimeTransitionRegion::quantizationMultiplier() const
{
    return RuntimeModule::quantizationForInterval(mInterval).second;
}

int RuntimeTransitionRegion::quantizationUnit() const
{
    return RuntimeModule::quantizationForInterval(mInterval).first;
}

void RuntimeTransitionRegion::setPosition(double seconds)
{
    // Bypasses RuntimeTransitionMarker::setPosition, whose push would shrink the region to zero
    // length.
    RuntimeMarker::setPosition(seconds);
    if (isValid())
        pushRange();
}

void RuntimeTransitionRegion::setLength(double seconds)
{
    RuntimeMarker::setLength(seconds);
    if (isValid())
        pushRange();
}

void RuntimeTransitionRegion::pushRange()
{
    // The end is converted from the summed seconds, not from two converted parts, so rounding does
    // not add up. At 48000 samples a second, position 2 s and length 0.5 s give 96000 to 120000.
    LOG_ZEVO_ERROR(mTransitionRegionHandle.setRange(samples(position()), samples(position() + length())));
}

void RuntimeTransitionRegion::setPriority(int priority)
{
    RuntimeMarker::setPriority(priority);
    if (isValid())
        mTransitionRegionHandle.setPriorityIndex(priority);
}

void RuntimeTransitionRegion::setQuantization(int interval)
{
    if (isValid())
        pushQuantization(interval);
    mInterval = interval;
}

void RuntimeTransitionRegion::pushQuantization(int interval)
{
    const QPair<int, int> quantization = RuntimeModule::quantizationForInterval(interval);
    // The pair holds the unit first, while the runtime call takes the multiplier first.
    LOG_ZEVO_ERROR(mTransitionRegionHandle.setQuantization(quantization.second, quantization.first));
}

void RuntimeTransitionRegion::createRuntime(Zevo::Manager*)
{
    createRegion();
    pushRange();
    pushQuantization(mInterval);
    setPriority(priority());
    updateTransitionChance();
}
