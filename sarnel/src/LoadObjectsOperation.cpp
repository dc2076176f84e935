/*
 * Filters the given objects at construction, keeping those not loaded whose registry has lazy
 * loading on, and run() passes them on in a single call.
 */
#include "LoadObjectsOperation.h"

#include "ManagedObject.h"
#include "ManagedObjectDataSetRegistry.h"

LoadObjectsOperation::LoadObjectsOperation(ManagedObject* object)
{
    keepLoadable(object);
}

LoadObjectsOperation::LoadObjectsOperation(const QList<ManagedObject*>& objects)
{
    for (ManagedObject* object : objects)
        keepLoadable(object);
}

void LoadObjectsOperation::keepLoadable(ManagedObject* object)
{
    if (!object || object->state() != ManagedObject::NotLoaded)
        return;
    const ManagedObjectDataSetRegistry* registry = object->dataSetRegistry();
    if (registry && registry->lazyLoading() != 0)
        mObjects.append(object);
}

void LoadObjectsOperation::run()
{
    // The first object's registry loads the whole list, so the objects must share one registry.
    if (ManagedObjectDataSetRegistry* registry = mObjects.first()->dataSetRegistry())
        registry->loadObjects(mObjects);
}
