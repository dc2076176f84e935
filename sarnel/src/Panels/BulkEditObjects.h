#pragma once

#include "Command.h"

// The objects of class T that a bulk edit of `object` changes: its equivalents in the model,
// then the object itself; the object alone without a model.
template <typename T> QList<T*> objectsForBulkEdit(const BulkEditModel* model, ManagedObject* object)
{
    QList<T*> objects;
    for (ManagedObject* each : withBulkEditEquivalentsIn(model, object, T::staticMetaObject))
        objects.append(static_cast<T*>(each));
    return objects;
}

// Whether the bulk edit of `object` reaches objects of class T besides the object itself.
template <typename T> bool hasBulkEditEquivalents(const BulkEditModel* model, ManagedObject* object)
{
    return !bulkEditEquivalentsIn(model, object, T::staticMetaObject).isEmpty();
}
