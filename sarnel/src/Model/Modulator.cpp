/*
 * Binds a modulator to one property of one object and keeps its depth descriptor in step with that
 * property. The binding has two halves, a stored property name and a relationship to the object. A
 * change of either, or of the object's descriptor for that name, ends in
 * updateForModulatedProperty(). The queries look the target up afresh each time, so they need no
 * cached state.
 */
#include "Modulator.h"

#include "LinearCurveStrategy.h"
#include "ManagedProperty.h"
#include "Runtime/RuntimeAutomatableObjectProperty.h"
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
    // The modulator belongs to whoever owns the modulated object, and to nobody while it is
    // unattached.
    AutomatableObject* object = objectBeingModulated();
    return object ? object->owner() : nullptr;
}

RuntimeObject* Modulator::modulatedPropertyTwin() const
{
    AutomatableObject* object = objectBeingModulated();
    return object ? static_cast<RuntimeObject*>(object->runtimeProperty(nameOfPropertyBeingModulated()))
                  : nullptr;
}

RuntimeObject* Modulator::builtInAutomationScale(const QString& propertyName) const
{
    // An amount that modulates decibels runs over another range, so it takes the scale registered
    // as "amountdB"; other names pass through unchanged.
    if (propertyName == QLatin1String("amount") && isModulatingDecibelProperty())
        return AutomatableObject::builtInAutomationScale(QStringLiteral("amountdB"));
    return AutomatableObject::builtInAutomationScale(propertyName);
}

// The depth callback runs only when its descriptor will be used, so none is built in vain.
void Modulator::rebuildAmountDescriptor(const QString& decibelName, const std::function<PropertyDescriptor*()>& depth)
{
    if (!modulatedFloatDescriptor()) {
        // take() hands the descriptor over, so it is deleted here; deleting null does nothing.
        // Without a float target there is no amount to edit.
        delete descriptorSet().take("amount");
        return;
    }
    static const CurveStrategyPointer decibels = std::make_shared<LinearCurveStrategy>(0.0f, 80.0f);
    PropertyDescriptor* descriptor = isModulatingDecibelProperty()
        ? new DecibelPropertyDescriptor(decibelName, 0.0f, decibels, Additive, this)
        : depth();
    descriptorSet().replace("amount", descriptor);
}

void Modulator::attachTo(AutomatableObject* object, const QString& propertyName)
{
    // The name goes first: while no object is attached, propertyChanged() skips the refresh, so
    // adding the object refreshes once with both halves known. In the other order the first
    // refresh would still see the old name.
    setPropertyValue("nameOfPropertyBeingModulated", propertyName);
    addRelationshipDestination("objectBeingModulated", object);
}

FloatPropertyDescriptor* Modulator::modulatedFloatDescriptor() const
{
    AutomatableObject* object = objectBeingModulated();
    if (!object)
        return nullptr;
    // Null also when the property has no descriptor or one that is not a float.
    return qobject_cast<FloatPropertyDescriptor*>(object->descriptor(nameOfPropertyBeingModulated().toLatin1()));
}

bool Modulator::isModulatingDecibelProperty() const
{
    auto* decibels = qobject_cast<DecibelPropertyDescriptor*>(modulatedFloatDescriptor());
    // An exact comparison: a decibel property with any other minimum is not treated as one here.
    // The strip volume, whose curve starts at -80, is the kind meant.
    return decibels && decibels->minimum() == -80.0f;
}

bool Modulator::isModulatingKindFiveProperty() const
{
    FloatPropertyDescriptor* target = modulatedFloatDescriptor();
    return target && target->combiningBehavior() == Multiplicative;
}

bool Modulator::isModulatingPlainProperty() const
{
    // Also true when nothing is modulated, since both tests then fail.
    return !isModulatingDecibelProperty() && !isModulatingKindFiveProperty();
}

void Modulator::updateForDescriptorChange(const QByteArray& propertyName)
{
    // The object reports descriptor changes for its other properties too; those do not concern
    // this modulator.
    if (QString::fromLatin1(propertyName) == nameOfPropertyBeingModulated())
        updateForModulatedProperty();
}

void Modulator::propertyChanged(ManagedPropertyChangeEvent* event)
{
    if (event->property()->description()->name == "nameOfPropertyBeingModulated"
        && objectBeingModulated())
        updateForModulatedProperty();
    AutomatableObject::propertyChanged(event);
}

void Modulator::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    if (event->relationship()->name() == "objectBeingModulated") {
        if (auto* object = qobject_cast<AutomatableObject*>(event->destination())) {
            // UniqueConnection keeps a repeated add from connecting twice, which would refresh
            // twice for each change.
            connect(object, &AutomatableObject::descriptorForPropertyNameChanged, this,
                &Modulator::updateForDescriptorChange, Qt::UniqueConnection);
        }
        updateForModulatedProperty();
    }
    AutomatableObject::destinationAdded(event);
}

void Modulator::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    if (event->relationship()->name() == "objectBeingModulated") {
        if (auto* object = qobject_cast<AutomatableObject*>(event->destination())) {
            // Without this, the former object could still trigger refreshes after the modulator
            // has left it.
            disconnect(object, &AutomatableObject::descriptorForPropertyNameChanged, this,
                &Modulator::updateForDescriptorChange);
        }
        updateForModulatedProperty();
    }
    AutomatableObject::destinationRemoved(event);
}
