#pragma once

#include "RuntimeMarker.h"

// The twins of transition markers and regions, each a transition region of the event's
// runtime timeline. Stand-ins until the runtime bridge builds transition regions: they keep
// the destination link, the chance and a region's quantisation, and create nothing.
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

    RuntimeLinkTo<RuntimeObject> mDestination;

    // The probability while it is enabled, else 100.
    float transitionChance() const
    {
        return isTriggerProbabilityEnabled() ? triggerProbability() : 100.0f;
    }
};

class RuntimeTransitionRegion : public RuntimeTransitionMarker
{
    Q_OBJECT
public:
    using RuntimeTransitionMarker::RuntimeTransitionMarker;

    void setQuantization(int interval) { mInterval = interval; }
    // What the runtime region is given: the multiplier of the unit (1 bars, 2 eighth notes);
    // (0, 0) for "Off" and any value outside the table.
    int quantizationMultiplier() const;
    int quantizationUnit() const;

private:
    int mInterval = 0;
};
