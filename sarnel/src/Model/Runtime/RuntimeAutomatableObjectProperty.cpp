#include "RuntimeAutomatableObjectProperty.h"

#include "Model/AutomatableObject.h"

RuntimeAutomatableObjectProperty::RuntimeAutomatableObjectProperty(
    const QString& propertyName, AutomatableObject* object)
    : RuntimeObject(QUuid(), object)
    , mPropertyName(propertyName)
{
}

void RuntimeAutomatableObjectProperty::setValueKind(int kind)
{
    mValueKind = kind;
    updateValidity();
}
