/*
 * Defaults for a copy delegate, which accept every object and do nothing at the end, and a value
 * copier that matches properties by name.
 */
#include "ObjectCopyDelegate.h"

#include "ManagedObject.h"
#include "ManagedProperty.h"
#include "PropertyDescription.h"

#include <QUuid>

bool ObjectCopyDelegate::acceptsObject(ManagedObject*) const
{
    return true;
}

void ObjectCopyDelegate::copyFinished(const ObjectCopyResult&) { }

void copyPropertyValues(ManagedObject* source, ManagedObject* copy)
{
    for (ManagedProperty* property : source->properties()) {
        const QVariant value = property->storedValue();
        if (!value.isValid())
            continue;
        ManagedProperty* target = copy->property(property->description()->name);
        // Source and copy may differ in entity; a value without a namesake is dropped.
        if (!target)
            continue;
        const bool guid = property->description()->dataType == DataType::Guid;
        target->applyValue(guid ? QVariant(QUuid::createUuid()) : value);
    }
}
