/*
 * Object access for the conversion policies, made directly and outside the undo history. Reads go
 * through valueOf, which falls back to the schema's default, and the typed readers convert its
 * result, so an unknown property reads as 0 or an empty string. Values and links that the
 * destination's schema has no place for are reported to the current MigrationContext, and the
 * conversion carries on.
 */
#include "MorvikMigrationObjects.h"

#include "Entity.h"
#include "LightWeightMigrationPolicy.h"
#include "ManagedObject.h"
#include "ManagedProperty.h"
#include "ManagedRelationship.h"
#include "MigrationContext.h"
#include "PropertyDescription.h"

#include <QUuid>

namespace MorvikMigration {

QVariant valueOf(const ManagedObject* object, const QByteArray& name)
{
    const ManagedProperty* property = object ? object->property(name) : nullptr;
    if (!property)
        return QVariant();
    // An unset property reads as its default, so a caller that must tell the two apart has to ask
    // isSet itself, as migrateSound does for a scatterer's start and length.
    return property->isSet() ? property->storedValue() : property->description()->defaultValue;
}

int intOf(const ManagedObject* object, const QByteArray& name)
{
    return valueOf(object, name).toInt();
}

float floatOf(const ManagedObject* object, const QByteArray& name)
{
    return valueOf(object, name).toFloat();
}

QString textOf(const ManagedObject* object, const QByteArray& name)
{
    return valueOf(object, name).toString();
}

void set(ManagedObject* object, const QByteArray& property, const QVariant& value)
{
    if (object && !object->property(property)) {
        // The schema has no place for it: the user is told, the conversion goes on.
        if (MigrationContext* context = MigrationContext::current())
            context->noteUncarriedValue(object, property, value);
        return;
    }
    LightWeightMigrationPolicy::setMigratedValue(object, property, value);
}

void link(ManagedObject* object, const QByteArray& relationship, ManagedObject* destination)
{
    // A null end is dropped without a report, so callers can pass on the result of a failed lookup
    // or create; only a missing relationship is reported.
    if (!object || !destination)
        return;
    if (ManagedRelationship* found = object->relationship(relationship)) {
        found->addDestinationWithoutUndo(destination);
        return;
    }
    if (MigrationContext* context = MigrationContext::current())
        context->noteUncarriedValue(object, relationship,
            destination->entity() ? destination->entity()->name() : QStringLiteral("an object"));
}

ManagedObject* first(const ManagedObject* object, const QByteArray& relationship)
{
    return LightWeightMigrationPolicy::firstDestination(object, relationship);
}

QList<ManagedObject*> all(const ManagedObject* object, const QByteArray& relationship)
{
    QList<ManagedObject*> result;
    const ManagedRelationship* found = object ? object->relationship(relationship) : nullptr;
    if (found) {
        // The result is a separate list, so a caller may change the relationship while walking it.
        for (const ManagedObjectPtr& destination : found->storedDestinations())
            result.append(destination.data());
    }
    return result;
}

ManagedObject* create(MigrationContext& context, const char* entity)
{
    return context.createDestinationObject(QString::fromLatin1(entity), QUuid::createUuid());
}

ManagedObject* firstDestinationOfType(const ManagedObject* object, const QByteArray& relationship,
    const QString& entityName)
{
    for (ManagedObject* destination : all(object, relationship)) {
        if (LightWeightMigrationPolicy::isOfType(destination, entityName))
            return destination;
    }
    return nullptr;
}

} // namespace MorvikMigration
