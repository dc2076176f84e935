#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

class ManagedObject;
class MigrationContext;

// Reading and building the objects of the legacy conversion step, outside the undo history.
namespace MorvikMigration {

// The effective value: the stored one or the description's default; invalid without the property.
QVariant valueOf(const ManagedObject* object, const QByteArray& name);
int intOf(const ManagedObject* object, const QByteArray& name);
float floatOf(const ManagedObject* object, const QByteArray& name);
QString textOf(const ManagedObject* object, const QByteArray& name);
void set(ManagedObject* object, const QByteArray& property, const QVariant& value);
// Adds the destination; nothing when either is null or there is no such relationship.
void link(ManagedObject* object, const QByteArray& relationship, ManagedObject* destination);
ManagedObject* first(const ManagedObject* object, const QByteArray& relationship);
QList<ManagedObject*> all(const ManagedObject* object, const QByteArray& relationship);
// A destination object of the entity with a fresh id, registered in the context.
ManagedObject* create(MigrationContext& context, const char* entity);
// The first destination of the relationship whose entity is or derives from `entityName`.
ManagedObject* firstDestinationOfType(const ManagedObject* object, const QByteArray& relationship,
    const QString& entityName);

} // namespace MorvikMigration
