/*
 * Gives the fader its own runtime twin and drops changes of the stored bypass, while the base
 * class handles the changes of other properties.
 */
#include "MixerBusFader.h"

#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "Model/Runtime/RuntimeEffect.h"
#include "PropertyDescription.h"

void MixerBusFader::initialized()
{
    MixerEffect::initialized();
    setRuntimeEffect(new RuntimeBusFader(id(), this));
}

void MixerBusFader::propertyChanged(ManagedPropertyChangeEvent* event)
{
    // The stored bypass changes nothing: the fader always runs.
    if (event->property()->description()->name == "bypass")
        return;
    MixerEffect::propertyChanged(event);
}
