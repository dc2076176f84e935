/*
 * Reads a property through to its stored value while a boolean switch of the same object is on,
 * and as a read-only 100 otherwise. The constructor listens to the switch, so that a flip makes
 * this accessor announce its read-only state and its value anew. The two subclasses only fix the
 * names of the property and its switch.
 */
#include "SwitchedPropertyAccessors.h"

#include "Model/AutomatableObject.h"

SwitchedPropertyAccessor::SwitchedPropertyAccessor(
    AutomatableObject* object, const QByteArray& propertyName, const QByteArray& switchName, QObject* parent)
    : AutomatablePropertyAccessor(object, propertyName, parent)
{
    if (object) {
        mSwitch = object->createPropertyAccessor(switchName, this);
        if (mSwitch) {
            connect(mSwitch, &PropertyAccessor::valueChanged, this,
                &SwitchedPropertyAccessor::updateForProbabilityEnabledChange);
        }
    }
}

bool SwitchedPropertyAccessor::isEnabled() const
{
    // With a null object or no accessor for the switch the property counts as off.
    return mSwitch && mSwitch->value().toBool();
}

bool SwitchedPropertyAccessor::isReadOnly() const
{
    return !isEnabled() || AutomatablePropertyAccessor::isReadOnly();
}

QVariant SwitchedPropertyAccessor::value() const
{
    return isEnabled() ? AutomatablePropertyAccessor::value() : QVariant(100.0f);
}

void SwitchedPropertyAccessor::updateForProbabilityEnabledChange()
{
    emit readOnlyChanged(isReadOnly());
    emit valueChanged(value());
}

DopplerScalePropertyAccessor::DopplerScalePropertyAccessor(AutomatableObject* object, QObject* parent)
    : SwitchedPropertyAccessor(object, "dopplerScale", "dopplerEnabled", parent)
{
}

TriggerProbabilityPropertyAccessor::TriggerProbabilityPropertyAccessor(AutomatableObject* object, QObject* parent)
    : SwitchedPropertyAccessor(object, "triggerProbability", "triggerProbabilityEnabled", parent)
{
}
