#include "MixerBusEffectChain.h"

#include "Model/MixerBus.h"
#include "Model/MixerBusFader.h"

MixerBus* MixerBusEffectChain::bus() const
{
    return relationshipDestinations<MixerBus>("bus").value(0);
}

MixerEffect* MixerBusEffectChain::fader() const
{
    for (MixerEffect* effect : effects()) {
        if (qobject_cast<MixerBusFader*>(effect))
            return effect;
    }
    return nullptr;
}
