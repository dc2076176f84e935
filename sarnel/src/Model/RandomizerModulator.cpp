#include "RandomizerModulator.h"

#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "PropertyDescription.h"

void RandomizerModulator::propertyChanged(ManagedPropertyChangeEvent* event)
{
    Modulator::propertyChanged(event);
    if (event->property()->description()->name == "amount")
        emit amountChanged(amount());
}
