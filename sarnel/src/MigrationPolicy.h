#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

class ManagedObject;
class ManagedProperty;
class ManagedRelationship;
class MigrationContext;
class QXmlStreamReader;
struct MigrationMapping;

// Decides, for the source objects a mapping of a migration step hands it, which destination
// entity each becomes and how its properties and relationships are carried over. Concrete
// policies are registered by class name and made with no arguments; one instance serves a
// mapping for the life of the process, so no per-run state may outlive finalize().
class MigrationPolicy : public QObject
{
    Q_OBJECT
public:
    MigrationPolicy();
    ~MigrationPolicy() override;

    // The destination entity name for a source object; empty drops the object.
    virtual QString destinationEntityName(ManagedObject* source, MigrationContext& context) = 0;
    // Reads the policy's own element, the reader positioned on its start tag; ends after it.
    virtual void configure(QXmlStreamReader& xml);
    virtual void prepare(MigrationContext& context, const MigrationMapping& mapping);
    // The three passes of a step; `mapping` is null for an object no mapping takes.
    virtual void migrateProperties(ManagedObject* source, ManagedObject* destination,
        const MigrationMapping* mapping, MigrationContext& context)
        = 0;
    virtual void migrateRelationships(ManagedObject* source, ManagedObject* destination,
        const MigrationMapping* mapping, MigrationContext& context)
        = 0;
    virtual void completeMigration(ManagedObject* source, ManagedObject* destination,
        const MigrationMapping* mapping, MigrationContext& context)
        = 0;
    virtual void finalize(MigrationContext& context);
    virtual QVariant migratePropertyValue(
        const ManagedProperty& source, const ManagedProperty& destination, MigrationContext& context)
        = 0;
    virtual QList<ManagedObject*> mappedDestinations(
        ManagedRelationship& source, ManagedRelationship& destination, MigrationContext& context)
        = 0;
};
