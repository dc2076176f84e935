/*
 * Builds lists of an object's counterparts from a bulk edit's result, the second function
 * extending the first's list.
 */
#include "EventEditor/BulkEquivalents.h"

#include "BulkEditModel.h"
#include "BulkEditResult.h"
#include "ManagedObject.h"

QList<ManagedObject*> bulkEquivalentsOf(BulkEditModel* model, ManagedObject* object)
{
    QList<ManagedObject*> all;
    if (!model || !object)
        return all;
    if (const BulkEditResultPointer result = model->resultForObject(object)) {
        for (ManagedObject* equivalent : result->equivalentObjects()) {
            // Comparing meta-objects is an exact match: a subclass with its own Q_OBJECT is
            // dropped, where qobject_cast would accept it.
            if (equivalent != object && equivalent->metaObject() == object->metaObject())
                all.append(equivalent);
        }
    }
    return all;
}

QList<ManagedObject*> bulkEquivalentsWithSelf(BulkEditModel* model, ManagedObject* object)
{
    QList<ManagedObject*> all = bulkEquivalentsOf(model, object);
    if (object)
        all.append(object);
    return all;
}
