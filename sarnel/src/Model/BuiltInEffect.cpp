#include "BuiltInEffect.h"

#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "Model/NumericPropertyDescriptor.h"
#include "Model/Runtime/RuntimeBuiltInEffect.h"
#include "PropertyDescription.h"
#include "SchemaEnumerations.h"

#include <QMetaMethod>

namespace {

// The value as the kind of the property: float, int (enumerations too), bool or bytes.
QVariant valueOfKind(const PropertyDescription* description, const QVariant& value)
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
    registerPropertyDescriptors();
}

CurveStrategyPointer BuiltInEffect::classValueCurve(const QByteArray& name)
{
    if (!descriptorSet().descriptor(name))
        registerPropertyDescriptors();
    auto* numeric = qobject_cast<NumericPropertyDescriptor*>(descriptorSet().descriptor(name));
    return numeric ? numeric->valueCurve() : CurveStrategyPointer();
}

void BuiltInEffect::registerPropertyDescriptors()
{
    descriptorSet().addAll(descriptorTable());
}

bool BuiltInEffect::forwardsProperty(const QByteArray& name) const
{
    return descriptorTable().count(name) > 0;
}

QVariant BuiltInEffect::valueForTwin(const QByteArray& name, const QVariant& value) const
{
    const ManagedProperty* property = this->property(name);
    return property ? valueOfKind(property->description(), value) : value;
}

void BuiltInEffect::sendToTwin(const QString& name, const QVariant& value)
{
    if (RuntimeBuiltInEffect* twin = runtimeBuiltInEffect())
        twin->setPropertyValue(name, value);
}

bool BuiltInEffect::emitChangedSignal(const QByteArray& name, const QVariant& value)
{
    const QMetaObject* meta = metaObject();
    const QByteArray signalName = name + "Changed";
    for (int i = meta->methodCount() - 1; i >= 0; --i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() != QMetaMethod::Signal || method.parameterCount() != 1
            || method.name() != signalName)
            continue;
        const QByteArray type = method.parameterTypes().constFirst();
        // Enumerations travel as the int they are stored as.
        float f = value.toFloat();
        bool b = value.toBool();
        int n = value.toInt();
        QString s = value.toString();
        QByteArray bytes = value.toByteArray();
        void* data = &n;
        if (method.parameterType(0) == QMetaType::Float)
            data = &f;
        else if (method.parameterType(0) == QMetaType::Bool)
            data = &b;
        else if (method.parameterType(0) == QMetaType::QString)
            data = &s;
        else if (method.parameterType(0) == QMetaType::QByteArray)
            data = &bytes;
        return method.invoke(this, Qt::DirectConnection, QGenericArgument(type.constData(), data));
    }
    return false;
}

void BuiltInEffect::propertyForwarded(const QByteArray& name, const QVariant& value)
{
    emitChangedSignal(name, value);
}

void BuiltInEffect::propertyChanged(ManagedPropertyChangeEvent* event)
{
    const QByteArray name = event->property()->description()->name;
    if (forwardsProperty(name)) {
        sendToTwin(QString::fromLatin1(name), valueForTwin(name, event->value()));
        propertyForwarded(name, valueOfKind(event->property()->description(), event->value()));
    }
    // Bypass, and the output format for anything but float parameters.
    MixerEffect::propertyChanged(event);
}
