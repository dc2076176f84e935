#pragma once

#include "SchemaEnumerations.h"

#include <QByteArray>
#include <QVariant>

class Entity;

// One property of one schema entity.
class PropertyDescription
{
public:
    // Position in the entity's property list; -1 until resolved.
    int index = -1;
    QByteArray name;
    DataType::Type dataType = DataType::Invalid;
    StorageType::Type storageType = StorageType::Invalid;
    PropertyType::Type propertyType = PropertyType::Invalid;
    // The text as read; after resolution converted to dataType, or invalid for no default.
    QVariant defaultValue;
    bool isSearchable = false;

    // Index from the entity's property name table (-1 when absent); the default text
    // converted to the data type (an empty text gives no default).
    void resolve(const Entity& owner);
};
