/*
 * Looks up, through Qt's meta-object system, the enumeration behind a schema property and tests
 * numbers against it. An invalid QMetaEnum means that nothing is known about the values, so a
 * failed lookup makes both checks accept everything.
 */
#include "PropertyEnumeration.h"

#include "Entity.h"
#include "PropertyDescription.h"

#include <QMetaObject>
#include <QMetaProperty>

QMetaEnum propertyEnumeration(const Entity& entity, const PropertyDescription& description)
{
    if (description.dataType != DataType::Enum && description.dataType != DataType::Flags)
        return QMetaEnum();
    const QMetaObject* type = entity.classMetaObject();
    const int index = type ? type->indexOfProperty(description.name.constData()) : -1;
    // Reached with -1 both when the entity has no class meta-object and when the class declares no
    // property of that name.
    if (index < 0)
        return QMetaEnum();
    const QMetaProperty property = type->property(index);
    return property.isEnumType() || property.isFlagType() ? property.enumerator() : QMetaEnum();
}

bool isEnumerationValue(const QMetaEnum& enumeration, int value)
{
    if (!enumeration.isValid())
        return true;
    if (!enumeration.isFlag())
        return enumeration.valueToKey(value) != nullptr;
    // Flag keys 1, 2 and 4 give the mask 7: 5 passes, while 8 has a bit outside it and fails.
    uint known = 0;
    for (int i = 0; i < enumeration.keyCount(); ++i)
        known |= uint(enumeration.value(i));
    return (uint(value) & ~known) == 0;
}

bool isEnumerationValue(const QMetaEnum& enumeration, const QVariant& value)
{
    if (!enumeration.isValid())
        return true;
    // Text that does not convert to an integer leaves ok false and is refused.
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok && isEnumerationValue(enumeration, number);
}

QString enumerationName(const QMetaEnum& enumeration)
{
    return QStringLiteral("%1::%2").arg(
        QLatin1String(enumeration.scope()), QLatin1String(enumeration.name()));
}
