#pragma once

#include "RuntimeMarker.h"

class RuntimeNamedMarker;

// The twin of a transition marker: a zero-length transition region at the marker that jumps
// to its destination named marker, immediately when the chance allows. Its transition
// timeline (lead-in, lead-out, transition sounds) is addressed through the same region.
class RuntimeTransitionMarker : public RuntimeMarker
{
    Q_OBJECT
public:
    RuntimeTransitionMarker(const QUuid& id, QObject* owner)
        : RuntimeMarker(id, owner)
    {
        registerLink("destination", mDestination);
    }
    // The destination link goes first, then the marker's own.
    ~RuntimeTransitionMarker() override { mDestination.setTarget(nullptr); }

    // The destination's named marker twin.
    RuntimeLinkTo<RuntimeObject> mDestination;

    Zevo::TransitionRegionHandle transitionRegionHandle() const override { return mTransitionRegionHandle; }
    void setPosition(double seconds) override;
    void setPriority(int priority) override;

protected:
    void createRuntime(Zevo::Manager* manager) override;
    void destroyRuntime() override;
    // Creates the region and points it at the destination.
    void createRegion();
    void destroyRegion();
    // The destination marker's runtime marker.
    Zevo::NamedMarkerHandle destinationHandle() const;

    Zevo::TransitionRegionHandle mTransitionRegionHandle;
};

// The twin of a transition region: a transition region over the region's extent, quantized,
// jumping to its destination.
class RuntimeTransitionRegion : public RuntimeTransitionMarker
{
    Q_OBJECT
public:
    using RuntimeTransitionMarker::RuntimeTransitionMarker;

    void setPosition(double seconds) override;
    void setLength(double seconds) override;
    void setPriority(int priority) override;
    // The model's quantization interval.
    void setQuantization(int interval);
    // What the runtime region is given: the multiplier of the unit (1 bars, 2 eighth notes);
    // (0, 0) for "Off" and any value outside the table.
    int quantizationMultiplier() const;
    int quantizationUnit() const;

protected:
    void createRuntime(Zevo::Manager* manager) override;

private:
    void pushRange();
    void pushQuantization(int interval);

    int mInterval = 0;
};
