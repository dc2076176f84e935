/*
 * Tells an object's kind by its model entity instead of its C++ class, and answers false for a
 * null object or one without an entity.
 */
#include "EntityKind.h"

#include "Entity.h"
#include "ManagedObject.h"

bool isOfEntity(const ManagedObject* object, const char* entity)
{
    return object && object->entity() && object->entity()->isOfType(QString::fromLatin1(entity), true);
}

bool isExactlyOfEntity(const ManagedObject* object, const char* entity)
{
    return object && object->entity() && object->entity()->name() == QLatin1String(entity);
}
