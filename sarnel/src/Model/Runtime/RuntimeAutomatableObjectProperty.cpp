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

QVariant RuntimeAutomatableObjectProperty::liveValue() const
{
    if (!isValid() || !mRuntimeValue.isValid())
        return QVariant();
    return QVariant(mRuntimeValue.toFloat());
}
