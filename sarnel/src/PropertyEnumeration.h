#pragma once

#include <QMetaEnum>
#include <QVariant>

class Entity;
class PropertyDescription;

// The enumeration an Enum or Flags property takes its values from: the enumeration type that the
// entity's model class declares for the property of that name. Invalid for a property of another data
// type, and for one whose class declares it as a plain integer or not at all (its values are then
// not known here).
QMetaEnum propertyEnumeration(const Entity& entity, const PropertyDescription& description);

// True when the value is one of the enumeration's values, or for flags a combination of them (no
// flag set included). An invalid enumeration accepts every value.
bool isEnumerationValue(const QMetaEnum& enumeration, int value);

// True when the value read for a property (the text of an object file) is an integer the
// enumeration has; an invalid enumeration accepts every value.
bool isEnumerationValue(const QMetaEnum& enumeration, const QVariant& value);

// "Scope::Name" of the enumeration, for messages.
QString enumerationName(const QMetaEnum& enumeration);
