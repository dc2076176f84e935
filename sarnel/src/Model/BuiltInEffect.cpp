#include "BuiltInEffect.h"

#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "Model/Runtime/RuntimeBuiltInEffect.h"
#include "PropertyDescription.h"
#include "SchemaEnumerations.h"

namespace {

// The value as the kind of the property: float, int (enumerations too), bool or bytes.
QVariant forwardedValue(const PropertyDescription* description, const QVariant& value)
{
    switch (description->dataType) {
    case DataType::Float:
    case DataType::Double:
        return QVariant(value.toFloat());
    case DataType::Int:
    case DataType::UInt:
    case DataType::Enum:
    case DataType::Flags:
        return QVariant(value.toInt());
    case DataType::Bool:
        return QVariant(value.toBool());
    case DataType::ByteArray:
        return QVariant(value.toByteArray());
    default:
        return value;
    }
}

} // namespace

BuiltInEffect::BuiltInEffect(int typeIndex)
    : mTypeIndex(typeIndex)
{
}

RuntimeBuiltInEffect* BuiltInEffect::runtimeBuiltInEffect() const
{
    return qobject_cast<RuntimeBuiltInEffect*>(runtimeEffect());
}

void BuiltInEffect::initialized()
{
    MixerEffect::initialized();
    setRuntimeEffect(new RuntimeBuiltInEffect(id(), mTypeIndex, this));
    descriptorSet().addAll(descriptorTable());
}

void BuiltInEffect::propertyForwarded(const QByteArray&, const QVariant&)
{
}

void BuiltInEffect::propertyChanged(ManagedPropertyChangeEvent* event)
{
    const PropertyDescription* description = event->property()->description();
    if (forwardsProperty(description->name)) {
        const QVariant value = forwardedValue(description, event->value());
        if (RuntimeBuiltInEffect* twin = runtimeBuiltInEffect())
            twin->setPropertyValue(QString::fromLatin1(description->name), value);
        propertyForwarded(description->name, value);
    }
    // Bypass, and the output format for anything but float parameters.
    MixerEffect::propertyChanged(event);
}
