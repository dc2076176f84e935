#pragma once

#include "PersistenceTestSupport.h"

#include <QColor>
#include <QStringList>

namespace persistence_test {

// A value of the property's type that differs from its default, varied by `seed`. An Enum or
// Flags property whose class declares its enumeration gets one of the enumeration's values (flags
// a combination of two); none when the enumeration has no other value than the default.
QVariant nonDefaultValue(const Entity& entity, const PropertyDescription* description, int seed);

// Concrete entities that a project file can hold (not abstract, not global settings, not
// the built-in ones), sorted by name.
QList<Entity*> storableEntities(const Model* model);

// Builds a project with every storable entity at least once: each new object is linked
// under an object already in the graph (through an embedding or owning relationship), the
// graph is completed from the schema and every property gets a non-default value.
// Returns the entities that found no place (empty on success).
// `only`, when not empty, limits the new objects to those entities.
QStringList buildFullProject(Project& project, const QSet<QString>& only = {});

// Creates a minimal complete project: the workspace and what the schema requires of it.
ManagedObject* buildMinimalProject(Project& project);

// Adds `count` event folders under the master event folder, named "Folder NNNNN".
QList<ManagedObject*> addEventFolders(Project& project, int count);

// Plain-data copy of one object: property values and destination ids by name.
struct ObjectSnapshot
{
    QString entity;
    // The object file that held the object (not compared).
    QString file;
    QMap<QByteArray, QVariant> properties;
    QMap<QByteArray, QList<QUuid>> orderedRelationships;
    QMap<QByteArray, QSet<QUuid>> unorderedRelationships;
};

// Snapshots of every object that belongs to a file of the project.
QMap<QUuid, ObjectSnapshot> snapshotProject(Project& project, bool persistentOnly = false);
ObjectSnapshot snapshotObject(ManagedObject* object, bool persistentOnly);

} // namespace persistence_test
