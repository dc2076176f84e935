/*
 * Fills in what new or repaired objects lack, working from their schema. Completion loads the
 * objects, generates parts for relationships that name an entity, then resolves paths for the
 * others; paths come last because one may run through a part just generated. Both passes share one
 * list of counted pointers, which grows as parts are created, and both use the same test for a
 * relationship that still lacks its destination.
 */
#include "ObjectGraphBatch.h"

#include "Entity.h"
#include "LoadObjectsOperation.h"
#include "ManagedObject.h"
#include "ManagedObjectChangeBatch.h"
#include "ManagedObjectPath.h"
#include "ManagedRelationship.h"
#include "RelationshipDescription.h"

bool isDestinationMissing(ManagedRelationship* relationship, ManagedObject** placeholder)
{
    const ManagedObjectChangeBatch batch;
    const RequirementCheck check = batch.checkRequirement(relationship);
    if (check.satisfied || (check.blocker && check.blocker->entity()))
        return false;
    // May hand back null even when the result is true; on a false result the caller's variable is
    // left untouched.
    if (placeholder)
        *placeholder = check.blocker;
    return true;
}

bool canRebuildRelationship(const RelationshipDescription* description)
{
    return description->autoGenerateEntity || !description->autoGeneratePath.isEmpty();
}

ObjectGraphBatch::ObjectGraphBatch(const QList<ManagedObject*>& objects)
    : mObjects(objects)
{
}

ObjectGraphBatch::ObjectGraphBatch(ManagedObject* object)
    : mObjects { object }
{
}

bool ObjectGraphBatch::complete()
{
    // Each run starts again from the original objects, so parts listed by an earlier run drop out.
    mCompleted.clear();
    for (ManagedObject* object : qAsConst(mObjects))
        mCompleted.append(object);
    QList<ManagedObject*> toLoad;
    for (const ManagedObjectPtr& object : qAsConst(mCompleted))
        toLoad.append(object.data());
    LoadObjectsOperation load(toLoad);
    load.execute();
    // Paths are not tried once generation has failed, and nothing here takes back the edits made
    // before a failure.
    return generateByEntity() && connectByPath();
}

bool ObjectGraphBatch::generateByEntity()
{
    // The size is read again on each turn because generated parts are appended and need their own
    // relationships completed: one object whose part needs a part of its own takes the list from 1
    // to 3.
    for (int i = 0; i < mCompleted.size(); ++i) {
        ManagedObject* object = mCompleted.at(i).data();
        for (ManagedRelationship* relationship : object->relationships()) {
            if (!isDestinationMissing(relationship))
                continue;
            Entity* entity = relationship->description()->autoGenerateEntity;
            if (!entity)
                continue;
            ManagedObjectPtr generated;
            if (entity->isSingleton())
                generated = entity->singletonInstance();
            if (!generated)
                generated = entity->createInstance(QUuid::createUuid());
            if (!generated)
                return false;
            mCompleted.append(generated);
            object->addRelationshipDestination(relationship->name(), generated.data());
        }
    }
    return true;
}

bool ObjectGraphBatch::connectByPath()
{
    bool changed = true;
    while (changed) {
        changed = false;
        const QList<ManagedObjectPtr> pass = mCompleted;
        for (const ManagedObjectPtr& object : pass) {
            for (ManagedRelationship* relationship : object->relationships()) {
                if (!isDestinationMissing(relationship))
                    continue;
                const QByteArray& path = relationship->description()->autoGeneratePath;
                if (path.isEmpty())
                    continue;
                ManagedObject* reached = ManagedObjectPath::resolve(object.data(), path, true).first;
                // A path that ends nowhere, or at a placeholder without an entity, fails the whole
                // completion, whereas a missing destination without a path is merely skipped.
                if (!reached || !reached->entity())
                    return false;
                // Only a link actually made counts as a change, so a path whose link is already
                // there (a to-many relationship) cannot repeat forever.
                const bool wasLinked = relationship->contains(reached);
                object->addRelationshipDestination(relationship->name(), reached);
                if (!wasLinked && relationship->contains(reached))
                    changed = true;
            }
        }
    }
    return true;
}

bool initializeNewObject(ManagedObject* object)
{
    ObjectGraphBatch batch(object);
    return batch.complete();
}
