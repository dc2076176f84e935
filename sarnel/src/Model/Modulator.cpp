#include "Modulator.h"

#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model/DecibelPropertyDescriptor.h"
#include "PropertyDescription.h"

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

void Modulator::bindToProperty(AutomatableObject* object, const QString& propertyName)
{
    setPropertyValue("nameOfPropertyBeingModulated", propertyName);
    addRelationshipDestination("objectBeingModulated", object);
}

FloatPropertyDescriptor* Modulator::modulatedFloatDescriptor() const
{
    AutomatableObject* object = objectBeingModulated();
    if (!object)
        return nullptr;
    return qobject_cast<FloatPropertyDescriptor*>(object->descriptor(nameOfPropertyBeingModulated().toLatin1()));
}

bool Modulator::isModulatingDecibelProperty() const
{
    auto* decibels = qobject_cast<DecibelPropertyDescriptor*>(modulatedFloatDescriptor());
    return decibels && decibels->minimum() == -80.0f;
}

bool Modulator::isModulatingMultiplicativeProperty() const
{
    FloatPropertyDescriptor* target = modulatedFloatDescriptor();
    return target && target->combiningBehavior() == Multiplicative;
}

bool Modulator::isRelativeModulation() const
{
    return !isModulatingDecibelProperty() && !isModulatingMultiplicativeProperty();
}

void Modulator::propertyChanged(ManagedPropertyChangeEvent* event)
{
    if (event->property()->description()->name == "nameOfPropertyBeingModulated"
        && objectBeingModulated())
        updateForDescriptorChange();
    AutomatableObject::propertyChanged(event);
}

void Modulator::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    if (event->relationship()->name() == "objectBeingModulated") {
        if (auto* object = qobject_cast<AutomatableObject*>(event->destination())) {
            connect(object, &AutomatableObject::descriptorForPropertyNameChanged, this,
                &Modulator::updateForDescriptorChange, Qt::UniqueConnection);
        }
        updateForDescriptorChange();
    }
    AutomatableObject::destinationAdded(event);
}

void Modulator::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    if (event->relationship()->name() == "objectBeingModulated") {
        if (ManagedObject* object = event->destination())
            disconnect(object, nullptr, this, nullptr);
        updateForDescriptorChange();
    }
    AutomatableObject::destinationRemoved(event);
}
