#pragma once

#include "MigrationPolicy.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMultiMap>
#include <QUuid>

// The generic policy: carries properties and relationships over by name, with optional
// property and relationship mappings (a "from" or "to" may be a dotted path), and fills
// empty required relationships that name an entity to generate. The base of every other
// policy.
class LightWeightMigrationPolicy : public MigrationPolicy
{
    Q_OBJECT
public:
    struct RelationshipMapping
    {
        QByteArray to;
        QList<QByteArray> froms;
    };

    Q_INVOKABLE LightWeightMigrationPolicy();
    ~LightWeightMigrationPolicy() override;

    QString destinationEntityName(ManagedObject* source, MigrationContext& context) override;
    void configure(QXmlStreamReader& xml) override;
    void migrateProperties(ManagedObject* source, ManagedObject* destination, const MigrationMapping* mapping,
        MigrationContext& context) override;
    void migrateRelationships(ManagedObject* source, ManagedObject* destination, const MigrationMapping* mapping,
        MigrationContext& context) override;
    void completeMigration(ManagedObject* source, ManagedObject* destination, const MigrationMapping* mapping,
        MigrationContext& context) override;
    QVariant migratePropertyValue(
        const ManagedProperty& source, const ManagedProperty& destination, MigrationContext& context) override;
    QList<ManagedObject*> mappedDestinations(
        ManagedRelationship& source, ManagedRelationship& destination, MigrationContext& context) override;

    // Pairs with the same "from" accumulate.
    void addPropertyMapping(const QByteArray& from, const QByteArray& to);
    // Several "from"s may share one "to".
    void addRelationshipMapping(const QByteArray& from, const QByteArray& to);
    void transferDestinations(ManagedRelationship& source, ManagedRelationship& destination, MigrationContext& context);
    void generateRequiredDestination(ManagedRelationship& relationship, MigrationContext& context);
    // Every same-named property, unconverted; an unset value as the source default.
    static void copyAllProperties(ManagedObject* source, ManagedObject* destination);

    const QMultiMap<QByteArray, QByteArray>& directPropertyMappings() const { return mDirectPropertyMappings; }
    const QMultiMap<QByteArray, QByteArray>& pathPropertyMappings() const { return mPathPropertyMappings; }
    const QList<RelationshipMapping>& relationshipMappings() const { return mRelationshipMappings; }
    bool generatesNonEmbeddedRelationships() const { return mGenerateNonEmbeddedRelationships; }

    // Dotted paths: every step must resolve (a to-one link with a destination between names),
    // otherwise null.
    static ManagedObject* resolveObject(ManagedObject* origin, const QByteArray& path);
    static ManagedRelationship* resolveRelationship(ManagedObject* origin, const QByteArray& path);
    // The first stored destination of a relationship of either cardinality; null when the
    // object is null, has no such relationship or it is empty.
    static ManagedObject* firstDestination(const ManagedObject* object, const QByteArray& relationship);
    // True when the object's entity is the named one or derives from it (an object standing
    // for one of another file has no entity and is of no type).
    static bool isOfType(const ManagedObject* object, const QString& entityName);
    // Sets a property of an object the migration builds, outside the undo history; nothing for
    // an unknown property.
    static void setMigratedValue(ManagedObject* object, const QByteArray& property, const QVariant& value);
    // An object without entity standing for the object of that id in another file until
    // references are resolved; the relationship it is added to holds it.
    static ManagedObject* placeholderFor(const QUuid& id);

private:
    void generateRequiredDestination(ManagedRelationship& relationship, MigrationContext& context, int depth);
    // Transfers what the source's relationships at the paths hold into the destination's
    // relationship at the path, then generates a required destination it still lacks.
    void migrateRelationship(ManagedObject* source, ManagedObject* destination, const QByteArray& toPath,
        const QList<QByteArray>& fromPaths, MigrationContext& context);

    QMultiMap<QByteArray, QByteArray> mDirectPropertyMappings;
    QMultiMap<QByteArray, QByteArray> mPathPropertyMappings;
    QList<RelationshipMapping> mRelationshipMappings;
    // Position in mRelationshipMappings of the mapping of each "to".
    QHash<QByteArray, int> mMappingIndexByTo;
    bool mGenerateNonEmbeddedRelationships = false;
};
