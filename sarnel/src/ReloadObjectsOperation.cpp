#include "ReloadObjectsOperation.h"

#include "ManagedObject.h"
#include "ManagedObjectDataSetRegistry.h"
#include "ManagedObjectFileMapper.h"

#include <QSet>

ReloadObjectsOperation::ReloadObjectsOperation(ManagedObject* object)
{
    if (object && (object->state() == ManagedObject::Inserted || object->state() == ManagedObject::Removed)
        && object->dataSetRegistry())
        mObjects.append(object);
}

void ReloadObjectsOperation::run()
{
    ManagedObjectDataSetRegistry* registry = mObjects.first()->dataSetRegistry();
    QSet<QString> paths;
    // The files as they lie on disk; an object that was never saved has none and stays as it is.
    for (ManagedObject* object : qAsConst(mObjects)) {
        if (ManagedObjectFileMapper* mapper = registry->fileMapperForObject(object))
            paths.insert(mapper->filePath());
    }
    registry->reloadFiles(paths);
}
