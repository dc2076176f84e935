/*
 * Answers class questions about objects, by Qt cast for whole lists and by the entity's registered
 * class for a single one.
 */
#include "ObjectHelpers.h"

#include "Entity.h"
#include "ManagedObject.h"
#include "Model/Event.h"
#include "Model/Tag.h"

#include <algorithm>

bool allEvents(const QList<ManagedObject*>& objects)
{
    // all_of is true for an empty list, hence the separate test; a null element makes the answer
    // false.
    return !objects.isEmpty() && std::all_of(objects.begin(), objects.end(), [](ManagedObject* object) {
        return qobject_cast<Event*>(object) != nullptr;
    });
}

bool allTags(const QList<ManagedObject*>& objects)
{
    return !objects.isEmpty() && std::all_of(objects.begin(), objects.end(), [](ManagedObject* object) {
        return qobject_cast<Tag*>(object) != nullptr;
    });
}

bool isPlainEvent(const ManagedObject* object)
{
    const Entity* entity = object ? object->entity() : nullptr;
    return entity && entity->classMetaObject() == &Event::staticMetaObject;
}
