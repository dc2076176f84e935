#pragma once

#include "ManagedObjectPtr.h"

#include <QList>

// Completes new or repaired objects from the schema: creates the missing parts whose
// relationship names an entity to generate, then connects the missing references
// whose relationship names a path, until nothing changes.
class ObjectGraphBatch
{
public:
    explicit ObjectGraphBatch(const QList<ManagedObject*>& objects);
    explicit ObjectGraphBatch(ManagedObject* object);

    // True when every step succeeded. Inside an open undo macro the edits are undoable.
    bool complete();

    const QList<ManagedObjectPtr>& completed() const { return mCompleted; }

private:
    bool generateByEntity();
    bool connectByPath();

    QList<ManagedObject*> mObjects;
    QList<ManagedObjectPtr> mCompleted;
};

class ManagedRelationship;
class RelationshipDescription;

// The relationship's requirement does not hold and nothing with an entity stands in its way:
// its destination is missing, or only a placeholder of an object that was not found is there
// (handed back through `placeholder` when asked).
bool isDestinationMissing(ManagedRelationship* relationship, ManagedObject** placeholder = nullptr);
// Object completion can rebuild a missing destination: the relationship names an entity to
// generate or a path to connect.
bool canRebuildRelationship(const RelationshipDescription* description);

// Completes a newly created object (lazy loading, required and generated relationships).
bool initializeNewObject(ManagedObject* object);
