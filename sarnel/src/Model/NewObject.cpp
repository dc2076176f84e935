/*
 * Creates an object in a fixed order: instance, placement, completion, then the creation hook; a
 * null owner, model or entity yields a null pointer.
 */
#include "NewObject.h"

#include "Entity.h"
#include "ManagedObject.h"
#include "Model.h"
#include "ObjectGraphBatch.h"

#include <QUuid>

ManagedObjectPtr createNewObject(
    const ManagedObject* owner, const QString& entityName, const std::function<void(ManagedObject*)>& place)
{
    Model* model = owner ? owner->model() : nullptr;
    Entity* entity = model ? model->entity(entityName) : nullptr;
    if (!entity)
        return ManagedObjectPtr();
    ManagedObjectPtr object(entity->createInstance(QUuid::createUuid()));
    if (!object)
        return object;
    if (place)
        place(object.data());
    initializeNewObject(object.data());
    // Runs last, so the hook sees the object placed and completed.
    object->objectCreated();
    return object;
}
