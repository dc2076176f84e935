#include "Modulator.h"

#include "DecibelPropertyDescriptor.h"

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

bool Modulator::isModulatingDecibelProperty() const
{
    AutomatableObject* object = objectBeingModulated();
    const auto* decibel = object
        ? qobject_cast<DecibelPropertyDescriptor*>(object->descriptor(nameOfPropertyBeingModulated().toLatin1()))
        : nullptr;
    return decibel && decibel->minimum() == -80.0f;
}
