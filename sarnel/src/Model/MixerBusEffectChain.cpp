/*
 * Keeps a bus's effect chain and its runtime twin in step. The chain supplies the twin through
 * createRuntimeChain, and the "bus" relationship drives the twin's "bus" link: the link is set
 * when a bus joins and cleared when it leaves, each time before the base class handles the event.
 */
#include "MixerBusEffectChain.h"

#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model/MixerBus.h"
#include "Model/MixerBusFader.h"
#include "Model/Runtime/RuntimeBusEffectChain.h"
#include "Model/Runtime/RuntimeStrip.h"
#include "RelationshipDescription.h"
#include "SchemaNameMatch.h"

RuntimeObject* MixerBusEffectChain::busRuntimeObject() const
{
    return runtimeChain();
}

RuntimeEffectChain* MixerBusEffectChain::createRuntimeChain()
{
    return new RuntimeBusEffectChain(this);
}

MixerBus* MixerBusEffectChain::bus() const
{
    return relationshipDestinations<MixerBus>("bus").value(0);
}

MixerEffect* MixerBusEffectChain::fader() const
{
    // The fader is found by type, not position; a chain without one gives null, which callers have
    // to expect.
    for (MixerEffect* effect : effects()) {
        if (qobject_cast<MixerBusFader*>(effect))
            return effect;
    }
    return nullptr;
}

void MixerBusEffectChain::initialized()
{
    EffectChain::initialized();
}

void MixerBusEffectChain::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    if (sameName(event->relationship()->description()->name, "bus")) {
        auto* own = qobject_cast<MixerBus*>(event->destination());
        // A destination that is not a MixerBus clears the link.
        runtimeChain()->findLink("bus")->setTarget(own ? own->runtimeStrip() : nullptr);
    }
    EffectChain::destinationAdded(event);
}

void MixerBusEffectChain::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    if (sameName(event->relationship()->description()->name, "bus"))
        runtimeChain()->findLink("bus")->setTarget(nullptr);
    EffectChain::destinationRemoved(event);
}
