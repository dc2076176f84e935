#pragma once

#include "EntityDescription.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QUuid>
#include <QVector>

class ManagedObject;
class Model;
class PropertyDescription;
class RelationshipDescription;

// A schema entity at run time: its description, its property and relationship
// descriptions, its place among super and derived entities and the table of its
// live registered instances. Owned by its Model (QObject parent), or shared by
// model copies when global.
class Entity : public QObject, public EntityDataInterface
{
    Q_OBJECT
public:
    // Instantiation kinds.
    enum InstantiationKind
    {
        Generic = 0,
        Registered = 1
    };

    // Creates one object of the entity and initialises it (kind Registered: an instance of
    // the registered class, entered in the instance table; Generic: a plain object). The
    // object is returned unretained; the caller takes the first reference. Installed by the
    // managed object model.
    using Instantiator = ManagedObject* (*)(Entity& entity, const QUuid& id, int kind);
    // Detaches one listed instance from the object graph (and drops what holds it alive);
    // used when a model is destroyed. Installed by the managed object model.
    using InstanceReleaser = void (*)(ManagedObject* object);

    Entity(const EntityDescription& description, Model* model);
    ~Entity() override;

    const EntityDescription& entityDescription() const override { return mDescription; }
    EntityDescription& description() { return mDescription; }
    const EntityDescription& description() const { return mDescription; }

    QString name() const { return mDescription.name; }
    const QMetaObject* classMetaObject() const { return mDescription.classMetaObject; }
    bool isAbstract() const { return mDescription.isAbstract; }
    bool isGlobal() const { return mDescription.isGlobal; }
    bool isSingleton() const { return mDescription.isSingleton; }
    bool isOptional() const { return mDescription.optional; }
    QVariant isLazyLoadSupported() const { return mDescription.isLazyLoadSupported; }
    QVariant filePath() const { return mDescription.filePath; }
    bool isUndoSupported() const { return mDescription.isUndoSupported; }

    Model* model() const { return mModel; }

    const QList<Entity*>& superEntities() const { return mSuperEntities; }
    const QSet<Entity*>& derivedEntities() const { return mDerivedEntities; }
    // Appends `super` to the super entities and, when both belong to one model, this
    // entity to its derived entities.
    void addSuperEntity(Entity* super);

    // Ordered descriptions; the entity owns them.
    const QVector<PropertyDescription*>& properties() const { return mProperties; }
    const QVector<RelationshipDescription*>& relationships() const { return mRelationships; }
    void appendProperty(PropertyDescription* description);
    void prependProperty(PropertyDescription* description);
    void appendRelationship(RelationshipDescription* description);
    // Moves an owned description to the front of the list, or inserts a new one there.
    void moveRelationshipToFront(RelationshipDescription* description);
    // Replaces both lists at once (the entity owns every description of them) and indexes them once.
    void setDescriptions(
        const QVector<PropertyDescription*>& properties, const QVector<RelationshipDescription*>& relationships);
    void rebuildIndexes();

    // Position of a name in the property or relationship list, -1 when absent.
    int propertyIndex(const QByteArray& name) const;
    int relationshipIndex(const QByteArray& name) const;
    const QHash<QByteArray, int>& propertyIndexTable() const { return mPropertyIndex; }
    const QHash<QByteArray, int>& relationshipIndexTable() const { return mRelationshipIndex; }
    PropertyDescription* propertyDescription(const QByteArray& name) const;
    RelationshipDescription* relationshipDescription(const QByteArray& name) const;

    bool isOfType(const QString& typeName, bool searchSuperEntities) const;
    QSet<Entity*> allDerivedEntities() const;
    // True when any property or relationship is stored (storage type Persistent).
    bool hasPersistentData() const;
    // The filePath pattern with "{id}" as a wildcard; for a conditional pattern the path
    // used when the condition holds. Empty without a filePath.
    QString fileNamePattern() const;

    // Object creation through the installed instantiator; null when none is installed.
    ManagedObject* instantiate(const QUuid& id, int kind);
    ManagedObject* createInstance(const QUuid& id) { return instantiate(id, Registered); }
    ManagedObject* createGenericInstance(const QUuid& id) { return instantiate(id, Generic); }
    static void setInstantiator(Instantiator function);
    static Instantiator instantiator();
    static void setInstanceReleaser(InstanceReleaser function);

    // Instance table (holds no reference).
    void addInstance(const QUuid& id, ManagedObject* object);
    // Removes the id's entry when it lists `object`; returns the number removed.
    int removeInstance(const QUuid& id, ManagedObject* object);
    const QHash<QUuid, ManagedObject*>& instanceTable() const { return mInstances; }
    ManagedObject* instanceWithId(const QUuid& id, bool searchDerivedEntities) const;
    QSet<ManagedObject*> instances(bool includeDerivedEntities) const;
    // Counts every entry added to or removed from the table (and, included, the derived entities' tables):
    // a value read again unchanged means the same instances are listed.
    quint64 instanceChanges(bool includeDerivedEntities) const;
    // The first object of the own table (derived entities are not looked at), or null.
    ManagedObject* singletonInstance() const;
    // Detaches every instance still listed.
    void releaseInstances();

private:
    EntityDescription mDescription;
    Model* mModel;
    QList<Entity*> mSuperEntities;
    QSet<Entity*> mDerivedEntities;
    QVector<PropertyDescription*> mProperties;
    QVector<RelationshipDescription*> mRelationships;
    QHash<QByteArray, int> mPropertyIndex;
    QHash<QByteArray, int> mRelationshipIndex;
    QHash<QUuid, ManagedObject*> mInstances;
    quint64 mInstanceChanges = 0;
};
