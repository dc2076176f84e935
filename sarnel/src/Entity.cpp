#include "Entity.h"

#include "Model.h"
#include "PropertyDescription.h"
#include "RelationshipDescription.h"

#include <QRegularExpression>

namespace {

Entity::Instantiator sInstantiator = nullptr;
Entity::InstanceReleaser sInstanceReleaser = nullptr;

// "{????????-????-????-????-????????????}", built so that no trigraph appears in the source.
QString idWildcard()
{
    const QString q = QStringLiteral("?");
    return QLatin1Char('{') + q.repeated(8) + QLatin1Char('-') + q.repeated(4) + QLatin1Char('-')
        + q.repeated(4) + QLatin1Char('-') + q.repeated(4) + QLatin1Char('-') + q.repeated(12)
        + QLatin1Char('}');
}

} // namespace

Entity::Entity(const EntityDescription& description, Model* model)
    : QObject(model)
    , mDescription(description)
    , mModel(model)
{
    setObjectName(description.name);
}

Entity::~Entity()
{
    qDeleteAll(mProperties);
    qDeleteAll(mRelationships);
}

void Entity::addSuperEntity(Entity* super)
{
    mSuperEntities.append(super);
    // A global entity shared from another model must not list the entities of a model
    // copy, which may be destroyed before it.
    if (super->mModel == mModel)
        super->mDerivedEntities.insert(this);
}

void Entity::appendProperty(PropertyDescription* description)
{
    mProperties.append(description);
    // The last position wins, as in rebuildIndexes.
    mPropertyIndex.insert(description->name, mProperties.size() - 1);
}

void Entity::prependProperty(PropertyDescription* description)
{
    mProperties.prepend(description);
    rebuildIndexes();
}

void Entity::appendRelationship(RelationshipDescription* description)
{
    mRelationships.append(description);
    mRelationshipIndex.insert(description->name, mRelationships.size() - 1);
}

void Entity::moveRelationshipToFront(RelationshipDescription* description)
{
    mRelationships.removeOne(description);
    mRelationships.prepend(description);
    rebuildIndexes();
}

void Entity::setDescriptions(
    const QVector<PropertyDescription*>& properties, const QVector<RelationshipDescription*>& relationships)
{
    mProperties = properties;
    mRelationships = relationships;
    rebuildIndexes();
}

void Entity::rebuildIndexes()
{
    // For duplicate names the later position wins.
    mPropertyIndex.clear();
    for (int i = 0; i < mProperties.size(); ++i)
        mPropertyIndex.insert(mProperties.at(i)->name, i);
    mRelationshipIndex.clear();
    for (int i = 0; i < mRelationships.size(); ++i)
        mRelationshipIndex.insert(mRelationships.at(i)->name, i);
}

int Entity::propertyIndex(const QByteArray& name) const
{
    return mPropertyIndex.value(name, -1);
}

int Entity::relationshipIndex(const QByteArray& name) const
{
    return mRelationshipIndex.value(name, -1);
}

PropertyDescription* Entity::propertyDescription(const QByteArray& name) const
{
    const int index = propertyIndex(name);
    return index < 0 ? nullptr : mProperties.at(index);
}

RelationshipDescription* Entity::relationshipDescription(const QByteArray& name) const
{
    const int index = relationshipIndex(name);
    return index < 0 ? nullptr : mRelationships.at(index);
}

bool Entity::isOfType(const QString& typeName, bool searchSuperEntities) const
{
    if (mDescription.name == typeName)
        return true;
    if (!searchSuperEntities)
        return false;
    for (const Entity* super : mSuperEntities) {
        if (super->isOfType(typeName, true))
            return true;
    }
    return false;
}

QSet<Entity*> Entity::allDerivedEntities() const
{
    QSet<Entity*> result;
    QList<Entity*> pending { const_cast<Entity*>(this) };
    while (!pending.isEmpty()) {
        Entity* entity = pending.takeFirst();
        if (result.contains(entity))
            continue;
        result.insert(entity);
        for (Entity* derived : entity->mDerivedEntities)
            pending.append(derived);
    }
    return result;
}

bool Entity::hasPersistentData() const
{
    for (const PropertyDescription* property : mProperties) {
        if (property->storageType == StorageType::Persistent)
            return true;
    }
    for (const RelationshipDescription* relationship : mRelationships) {
        if (relationship->storageType == StorageType::Persistent)
            return true;
    }
    return false;
}

QString Entity::fileNamePattern() const
{
    if (mDescription.filePath.isNull())
        return QString();
    QString pattern = mDescription.filePath.toString();
    pattern.replace(QLatin1String("{id}"), idWildcard());

    // One per thread: descriptions may be read from the loader's reader thread, and compiling
    // the expression for every call cost more than the match (an open asks once per file kind).
    thread_local const QRegularExpression form(
        QStringLiteral("^((?<condition>.+) \\? (?<true>.+) : (?<false>.+))|^(?<path>.+)"));
    const QRegularExpressionMatch match = form.match(pattern);
    if (!match.hasMatch())
        return QString();
    if (match.capturedStart(QStringLiteral("condition")) >= 0)
        return match.captured(QStringLiteral("true"));
    return match.captured(QStringLiteral("path"));
}

ManagedObject* Entity::instantiate(const QUuid& id, int kind)
{
    if (!sInstantiator)
        return nullptr;
    return sInstantiator(*this, id, kind);
}

void Entity::setInstantiator(Instantiator function)
{
    sInstantiator = function;
}

Entity::Instantiator Entity::instantiator()
{
    return sInstantiator;
}

void Entity::setInstanceReleaser(InstanceReleaser function)
{
    sInstanceReleaser = function;
}

void Entity::addInstance(const QUuid& id, ManagedObject* object)
{
    mInstances.insert(id, object);
    ++mInstanceChanges;
}

int Entity::removeInstance(const QUuid& id, ManagedObject* object)
{
    // An id re-entered for a newer object keeps that object's entry.
    auto it = mInstances.find(id);
    if (it == mInstances.end() || it.value() != object)
        return 0;
    mInstances.erase(it);
    ++mInstanceChanges;
    return 1;
}

ManagedObject* Entity::instanceWithId(const QUuid& id, bool searchDerivedEntities) const
{
    if (ManagedObject* object = mInstances.value(id))
        return object;
    if (searchDerivedEntities) {
        for (const Entity* derived : mDerivedEntities) {
            if (ManagedObject* object = derived->instanceWithId(id, true))
                return object;
        }
    }
    return nullptr;
}

QSet<ManagedObject*> Entity::instances(bool includeDerivedEntities) const
{
    QSet<ManagedObject*> result;
    const QSet<Entity*> entities
        = includeDerivedEntities ? allDerivedEntities() : QSet<Entity*> { const_cast<Entity*>(this) };
    for (const Entity* entity : entities) {
        for (ManagedObject* object : entity->mInstances)
            result.insert(object);
    }
    return result;
}

quint64 Entity::instanceChanges(bool includeDerivedEntities) const
{
    if (!includeDerivedEntities)
        return mInstanceChanges;
    quint64 changes = 0;
    for (const Entity* entity : allDerivedEntities())
        changes += entity->mInstanceChanges;
    return changes;
}

ManagedObject* Entity::singletonInstance() const
{
    return mInstances.isEmpty() ? nullptr : mInstances.begin().value();
}

void Entity::releaseInstances()
{
    const QHash<QUuid, ManagedObject*> snapshot = mInstances;
    for (auto it = snapshot.begin(); it != snapshot.end(); ++it) {
        if (mInstances.value(it.key()) != it.value())
            continue;
        if (sInstanceReleaser)
            sInstanceReleaser(it.value());
        else if (mInstances.remove(it.key()) > 0)
            ++mInstanceChanges;
    }
}
