#pragma once

#include "Model/MixerGroup.h"

// The project mixer's master bus: every other bus routes into it, directly or through groups.
class MixerMaster : public MixerGroup
{
    Q_OBJECT
public:
    Q_INVOKABLE MixerMaster() = default;

    MixerBus* masterBus() const override { return const_cast<MixerMaster*>(this); }
    Mixer* mixer() const override;
    // Every bus routed into the master, at any depth; the master itself left out.
    QSet<MixerBus*> routedStrips() const { return allInputs(); }

protected:
    RuntimeStrip* createRuntimeStrip() override;
};
