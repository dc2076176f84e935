#include "Modulator.h"

AutomatableObject* Modulator::objectBeingModulated() const
{
    const QList<AutomatableObject*> objects
        = relationshipDestinations<AutomatableObject>("objectBeingModulated");
    return objects.isEmpty() ? nullptr : objects.first();
}

AutomatableObject* Modulator::owner() const
{
    AutomatableObject* object = objectBeingModulated();
    return object ? object->owner() : nullptr;
}
