#include "BuiltInEffect.h"

#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "Model/NumericPropertyDescriptor.h"
#include "Model/Runtime/RuntimeBuiltInEffect.h"
#include "PropertyDescription.h"
#include "SchemaEnumerations.h"

#include <algorithm>

#include <QHash>
#include <QMetaEnum>
#include <QMetaMethod>
#include <QMutex>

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

// The last one-argument signal "<name>Changed" of the class, -1 for none. Found once per class
// and name: every forwarded property of every effect read asks, and scanning the methods each
// time was a large share of building effects.
int changedSignalIndex(const QMetaObject* meta, const QByteArray& name)
{
    static QMutex sMutex;
    static QHash<const QMetaObject*, QHash<QByteArray, int>> sIndexes;
    QMutexLocker lock(&sMutex);
    QHash<QByteArray, int>& indexes = sIndexes[meta];
    const auto found = indexes.constFind(name);
    if (found != indexes.constEnd())
        return found.value();
    const QByteArray signalName = name + "Changed";
    int index = -1;
    for (int i = meta->methodCount() - 1; i >= 0; --i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Signal && method.parameterCount() == 1
            && method.name() == signalName) {
            index = i;
            break;
        }
    }
    indexes.insert(name, index);
    return index;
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

namespace {

// A value of the effect's enumeration named by the signal's parameter type: a stored number
// outside its values (a project file may hold any) goes to the nearest end, since the signal's
// receivers take it as the enumeration.
int enumerationValue(const QMetaObject* meta, const QByteArray& typeName, int value)
{
    const int colon = typeName.lastIndexOf(':');
    if (colon < 0)
        return value;
    const int index = meta->indexOfEnumerator(typeName.mid(colon + 1).constData());
    if (index < 0)
        return value;
    const QMetaEnum enumeration = meta->enumerator(index);
    if (enumeration.keyCount() == 0 || enumeration.valueToKey(value))
        return value;
    int lowest = enumeration.value(0);
    int highest = lowest;
    for (int i = 1; i < enumeration.keyCount(); ++i) {
        lowest = std::min(lowest, enumeration.value(i));
        highest = std::max(highest, enumeration.value(i));
    }
    return std::clamp(value, lowest, highest);
}

} // namespace

bool BuiltInEffect::emitChangedSignal(const QByteArray& name, const QVariant& value)
{
    const QMetaObject* meta = metaObject();
    const int index = changedSignalIndex(meta, name);
    if (index < 0)
        return false;
    const QMetaMethod method = meta->method(index);
    const QByteArray type = method.parameterTypes().constFirst();
    // Enumerations travel as the int they are stored as.
    float f = 0.0f;
    bool b = false;
    int n = 0;
    QString s;
    QByteArray bytes;
    void* data = &n;
    switch (method.parameterType(0)) {
    case QMetaType::Float:
        f = value.toFloat();
        data = &f;
        break;
    case QMetaType::Bool:
        b = value.toBool();
        data = &b;
        break;
    case QMetaType::QString:
        s = value.toString();
        data = &s;
        break;
    case QMetaType::QByteArray:
        bytes = value.toByteArray();
        data = &bytes;
        break;
    default:
        n = enumerationValue(meta, type, value.toInt());
        break;
    }
    return method.invoke(this, Qt::DirectConnection, QGenericArgument(type.constData(), data));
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
