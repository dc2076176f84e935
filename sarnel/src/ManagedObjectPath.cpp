#include "ManagedObjectPath.h"

#include "Entity.h"
#include "ManagedObject.h"
#include "ManagedRelationship.h"
#include "Model.h"

QPair<ManagedObject*, ManagedRelationship*> ManagedObjectPath::resolve(
    ManagedObject* origin, const QByteArray& dottedPath, bool load)
{
    ManagedObject* current = origin;
    ManagedRelationship* lastRelationship = nullptr;
    Model* model = origin ? origin->model() : nullptr;
    for (const QByteArray& name : dottedPath.split('.')) {
        if (model) {
            if (Entity* entity = model->entity(QString::fromLatin1(name))) {
                current = entity->singletonInstance();
                continue;
            }
        }
        ManagedRelationship* relationship = current ? current->relationship(name) : nullptr;
        if (!relationship)
            return { nullptr, lastRelationship };
        lastRelationship = relationship;
        if (!relationship->isToOne()) {
            current = nullptr;
            continue;
        }
        const QList<ManagedObject*> destinations = relationship->destinations(load);
        current = destinations.isEmpty() ? nullptr : destinations.first();
    }
    return { current, lastRelationship };
}
