#pragma once

#include "ManagedObjectPtr.h"

#include <QList>
#include <QString>

class ManagedObject;
class ManagedObjectPlaceholderProvider;
class Model;

// The objects of one object file that a migration policy reads beside the file being migrated
// (a bank's build settings, a nested event's timeline): decoded with the step's source schema,
// references among them linked and references into other files standing as objects without
// entity. Nothing enters the migration context; the objects are taken apart with the holder.
class MigrationFileObjects
{
public:
    MigrationFileObjects(const QString& path, Model* model);
    ~MigrationFileObjects();
    MigrationFileObjects(const MigrationFileObjects&) = delete;
    MigrationFileObjects& operator=(const MigrationFileObjects&) = delete;

    // In file order; empty when the file does not decode.
    const QList<ManagedObject*>& objects() const { return mObjects; }

    // Gives every placeholder the provider could not resolve an object without entity of its
    // id, so that a reference into another file keeps its id through the migration.
    static void standInForUnresolved(ManagedObjectPlaceholderProvider& provider);

private:
    QList<ManagedObjectPtr> mHeld;
    QList<ManagedObject*> mObjects;
};
