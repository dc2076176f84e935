#pragma once

#include "Model/EffectChain.h"

class MixerBus;

// The effect chain of a bus: its first effect is the bus fader. Besides its effect twin it
// has a second twin linked to the bus's twin, after whose effects the panner runs.
class MixerBusEffectChain : public EffectChain
{
    Q_OBJECT
public:
    Q_INVOKABLE MixerBusEffectChain() = default;
    ~MixerBusEffectChain() override;

    MixerBus* bus() const;
    MixerEffect* fader() const;
    MixerBus* mixerBus() const override { return bus(); }
    RuntimeObject* busRuntimeObject() const { return mBusTwin; }

    void initialized() override;
    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;

private:
    RuntimeObject* mBusTwin = nullptr;
};
