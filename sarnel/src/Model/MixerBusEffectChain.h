#pragma once

#include "Model/EffectChain.h"

class MixerBus;

// The effect chain of a bus: its first effect is the bus fader.
class MixerBusEffectChain : public EffectChain
{
    Q_OBJECT
public:
    Q_INVOKABLE MixerBusEffectChain() = default;

    MixerBus* bus() const;
    MixerEffect* fader() const;
};
