#include "Model.h"

#include "Entity.h"
#include "ModelManager.h"
#include "PropertyDescription.h"
#include "RelationshipDescription.h"

#include <QFileInfo>

namespace {

Model::DestructionHook sDestructionHook = nullptr;

EntityDescription builtInDescription(const QString& name, bool isAbstract, bool lazyLoad)
{
    EntityDescription description;
    description.name = name;
    description.classMetaObject = ModelManager::managedObjectMetaObject(name);
    if (!description.classMetaObject)
        description.classMetaObject = ModelManager::managedObjectMetaObject(QStringLiteral("ManagedObject"));
    description.isAbstract = isAbstract;
    description.isLazyLoadSupported = lazyLoad;
    return description;
}

} // namespace

Model::Model(const QString& name)
    : mName(name)
{
    setObjectName(name);
    auto* base = new Entity(builtInDescription(QStringLiteral("ManagedObject"), true, false), this);
    addEntity(base);
    auto* obsolete = new Entity(builtInDescription(QStringLiteral("ObsoleteObject"), false, true), this);
    obsolete->addSuperEntity(base);
    addEntity(obsolete);
}

Model::Model(const Model& other)
    : QObject()
    , mName(other.mName)
{
    setObjectName(mName);
    for (auto it = other.mEntities.begin(); it != other.mEntities.end(); ++it) {
        Entity* source = it.value();
        Entity* copy = source;
        if (!source->isGlobal()) {
            copy = new Entity(source->description(), this);
            for (const PropertyDescription* property : source->properties())
                copy->appendProperty(new PropertyDescription(*property));
            for (const RelationshipDescription* relationship : source->relationships())
                copy->appendRelationship(new RelationshipDescription(*relationship));
            copy->rebuildIndexes();
        }
        mEntities.insert(it.key(), copy);
        if (source == other.mRootEntity)
            mRootEntity = copy;
    }
    for (auto it = other.mEntities.begin(); it != other.mEntities.end(); ++it) {
        const Entity* source = it.value();
        if (source->isGlobal())
            continue;
        Entity* copy = mEntities.value(it.key());
        for (const Entity* super : source->superEntities()) {
            Entity* copiedSuper = mEntities.value(super->name());
            if (!copiedSuper)
                continue;
            copy->addSuperEntity(copiedSuper);
        }
    }
    resolveDescriptions();
}

Model::~Model()
{
    for (Entity* entity : qAsConst(mEntities)) {
        if (entity->parent() == this)
            entity->releaseInstances();
    }
    if (sDestructionHook)
        sDestructionHook(this);
    mEntities.clear();
    mRootEntity = nullptr;
}

void Model::addEntity(Entity* entity)
{
    mEntities.insert(entity->name(), entity);
}

Model::FolderMap Model::folderMap() const
{
    FolderMap map;
    for (const Entity* entity : mEntities) {
        const QString pattern = entity->fileNamePattern();
        if (pattern.isEmpty())
            continue;
        const QFileInfo info(QStringLiteral("./") + pattern);
        map[info.path()].insert(info.suffix());
    }
    return map;
}

void Model::setDestructionHook(DestructionHook hook)
{
    sDestructionHook = hook;
}

Model::DestructionHook Model::destructionHook()
{
    return sDestructionHook;
}
