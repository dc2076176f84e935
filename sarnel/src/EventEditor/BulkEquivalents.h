#pragma once

#include <QList>

class BulkEditModel;
class ManagedObject;

// The objects the bulk edit treats as equivalent to the object and that are of its exact class,
// without the object itself; empty without a model or a result.
QList<ManagedObject*> bulkEquivalentsOf(BulkEditModel* model, ManagedObject* object);
// The same, with the object itself last.
QList<ManagedObject*> bulkEquivalentsWithSelf(BulkEditModel* model, ManagedObject* object);
