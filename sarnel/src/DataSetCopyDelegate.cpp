/*
 * Copies objects into the given model under fresh ids, while referenced objects are passed on as
 * they are, not copied.
 */
#include "DataSetCopyDelegate.h"

#include "Entity.h"
#include "ManagedObject.h"
#include "Model.h"

#include <QUuid>

DataSetCopyDelegate::DataSetCopyDelegate(Model* model)
    : mModel(model)
{
}

ManagedObjectPtr DataSetCopyDelegate::copyObject(ManagedObject* source)
{
    // The entity is looked up by name in the target model; without a counterpart there the copy is
    // null.
    Entity* entity = mModel && source->entity() ? mModel->entity(source->entity()->name()) : nullptr;
    if (!entity)
        return ManagedObjectPtr();
    ManagedObjectPtr copy(entity->createInstance(QUuid::createUuid()));
    if (copy)
        copyPropertyValues(source, copy.data());
    return copy;
}

ManagedObjectPtr DataSetCopyDelegate::referenceObject(ManagedRelationship*, ManagedObject* referenced)
{
    return ManagedObjectPtr(referenced);
}
