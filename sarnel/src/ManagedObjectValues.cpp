// Typed reads of managed object properties.
#include "ManagedObject.h"

#include "ManagedProperty.h"

// A name the object does not have gives an invalid variant. A property that exists but was never
// set still gives its description's default, because value() falls back to it.
QVariant ManagedObjectValues::effectiveValue(const ManagedObject* object, const QByteArray& name)
{
    const ManagedProperty* property = object->property(name);
    return property ? property->value() : QVariant();
}

template <> QVariant ManagedObject::propertyValue<QVariant>(const QByteArray& name) const
{
    const QVariant value = ManagedObjectValues::effectiveValue(this, name);
    // A value that is itself a variant arrives wrapped in a second one. One layer is taken off, so
    // the caller gets, say, the int 3 and not a variant holding a variant.
    if (value.userType() == qMetaTypeId<QVariant>())
        return value.value<QVariant>();
    return value;
}

float ManagedObject::floatPropertyValue(const QByteArray& name) const
{
    return propertyValue<float>(name);
}

int ManagedObject::intPropertyValue(const QByteArray& name) const
{
    return propertyValue<int>(name);
}

double ManagedObject::doublePropertyValue(const QByteArray& name) const
{
    return propertyValue<double>(name);
}

bool ManagedObject::boolPropertyValue(const QByteArray& name) const
{
    return propertyValue<bool>(name);
}

QString ManagedObject::stringPropertyValue(const QByteArray& name) const
{
    // toString converts as well as reads: an int property of 5 gives "5", and an unknown name
    // gives an empty string.
    return ManagedObjectValues::effectiveValue(this, name).toString();
}

QStringList ManagedObject::stringListPropertyValue(const QByteArray& name) const
{
    return propertyValue<QStringList>(name);
}

QUuid ManagedObject::uuidPropertyValue(const QByteArray& name) const
{
    return propertyValue<QUuid>(name);
}

QByteArray ManagedObject::byteArrayPropertyValue(const QByteArray& name) const
{
    return propertyValue<QByteArray>(name);
}
