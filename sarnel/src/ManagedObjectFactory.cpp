/*
 * Makes objects through their entity and hands out an entity's singleton, which is made on request
 * when there is none and then run through one completer shared by the factories.
 */
#include "ManagedObjectFactory.h"

#include "Entity.h"

namespace {

ManagedObjectFactory::NewObjectCompleter sCompleter = nullptr;

} // namespace

ManagedObject* ManagedObjectFactory::create(Entity& entity, const QUuid& id) const
{
    return entity.createInstance(id);
}

ManagedObject* ManagedObjectFactory::singletonInstance(Entity& entity) const
{
    if (ManagedObject* existing = entity.singletonInstance())
        return existing;
    // Without completion a new singleton would miss its required parts.
    if (!sCompleter)
        return nullptr;
    // The completer runs before the caller sees the object.
    ManagedObject* object = entity.createInstance(QUuid::createUuid());
    if (object)
        sCompleter(object);
    return object;
}

void ManagedObjectFactory::setNewObjectCompleter(NewObjectCompleter completer)
{
    sCompleter = completer;
}
