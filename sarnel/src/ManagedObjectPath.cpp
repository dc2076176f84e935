/*
 * Resolves dotted paths in two steps: the text is split into segments that hold each name in both
 * lookup forms, then the segments move a current object along. The overload that takes text splits
 * it on each call.
 */
#include "ManagedObjectPath.h"

#include "Entity.h"
#include "ManagedObject.h"
#include "ManagedRelationship.h"
#include "Model.h"

QPair<ManagedObject*, ManagedRelationship*> ManagedObjectPath::resolve(
    ManagedObject* origin, const QByteArray& dottedPath, bool load)
{
    return resolve(origin, split(dottedPath), load);
}

ManagedObjectPath::Segments ManagedObjectPath::split(const QByteArray& dottedPath)
{
    Segments segments;
    // An empty path still yields one segment, with an empty name.
    for (const QByteArray& name : dottedPath.split('.'))
        segments.append({ name, QString::fromLatin1(name) });
    return segments;
}

QPair<ManagedObject*, ManagedRelationship*> ManagedObjectPath::resolve(
    ManagedObject* origin, const Segments& path, bool load)
{
    ManagedObject* current = origin;
    ManagedRelationship* lastRelationship = nullptr;
    Model* model = origin ? origin->model() : nullptr;
    for (const Segment& segment : path) {
        if (model) {
            // An entity name wins over a relationship of the same name and restarts the walk at
            // its singleton, even in mid-path.
            if (Entity* entity = model->entity(segment.entityName)) {
                current = entity->singletonInstance();
                continue;
            }
        }
        ManagedRelationship* relationship = current ? current->relationship(segment.name) : nullptr;
        if (!relationship)
            return { nullptr, lastRelationship };
        lastRelationship = relationship;
        // A to-many relationship leaves no current object but is still returned as the last one;
        // only an entity name can carry the walk on.
        if (!relationship->isToOne()) {
            current = nullptr;
            continue;
        }
        if (load)
            relationship->loadDestinations();
        const QList<ManagedObjectPtr>& destinations = relationship->storedDestinations();
        current = destinations.isEmpty() ? nullptr : destinations.first().data();
    }
    return { current, lastRelationship };
}
