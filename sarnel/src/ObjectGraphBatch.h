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

// Completes a newly created object (lazy loading, required and generated relationships).
bool initializeNewObject(ManagedObject* object);
