#pragma once

#include "Model/EffectChain.h"

class MixerBus;

// The effect chain of a bus: its first effect is the bus fader. Its chain twin is linked to the
// bus's twin and places the effects in the runtime bus, the panner after all of them.
class MixerBusEffectChain : public EffectChain
{
    Q_OBJECT
public:
    Q_INVOKABLE MixerBusEffectChain() = default;

    MixerBus* bus() const;
    MixerEffect* fader() const;
    MixerBus* mixerBus() const override { return bus(); }
    RuntimeObject* busRuntimeObject() const;

    void initialized() override;
    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;

protected:
    RuntimeEffectChain* createRuntimeChain() override;
};
