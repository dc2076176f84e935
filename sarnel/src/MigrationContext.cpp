#include "MigrationContext.h"

#include "Entity.h"
#include "ManagedObject.h"
#include "ManagedObjectDecoder.h"
#include "ManagedRelationship.h"
#include "MigrationTask.h"
#include "Model.h"
#include "ModelManager.h"
#include "ManagedProperty.h"

#include <QDir>

#include <algorithm>

namespace {

// Breaks every link of the object (reference cycles would keep the graph alive).
void detach(ManagedObject* object)
{
    for (ManagedRelationship* relationship : object->relationships())
        relationship->setStoredDestinations({});
}

thread_local MigrationContext* tCurrentContext = nullptr;

} // namespace

MigrationContext* MigrationContext::current()
{
    return tCurrentContext;
}

void MigrationContext::noteUncarriedValue(const ManagedObject* object, const QByteArray& property, const QVariant& value)
{
    if (!object || !mTask.noteUncarriedValues)
        return;
    const ManagedProperty* name = object->property("name");
    const QString entity = object->entity() ? object->entity()->name() : QString();
    mTask.noteUncarriedValue(entity, name ? name->value().toString() : QString(), QString::fromLatin1(property), value);
}

MigrationContext::MigrationContext(MigrationTask& task)
    : mTask(task)
{
    mOuter = tCurrentContext;
    tCurrentContext = this;
    const ModelManager* manager = task.manager ? task.manager : ModelManager::instance();
    mSourceModel.reset(manager->createModelCopy(task.source));
    mDestinationModel.reset(manager->createModelCopy(task.target));
}

MigrationContext::~MigrationContext()
{
    if (tCurrentContext == this)
        tCurrentContext = mOuter;
    clear();
}

void MigrationContext::addSourceManagedObjectToContext(ManagedObject* object)
{
    if (!object || !object->entity())
        return;
    QList<ManagedObject*>& ofEntity = mSourcesByEntity[object->entity()->name()];
    if (!ofEntity.contains(object)) {
        ofEntity.append(object);
        mSourceOrder.append(object);
        mHeld.append(ManagedObjectPtr(object));
    }
    mSourcesById.insert(object->id(), ManagedObjectPtr(object));
    mStates.insert(object, 0);
}

void MigrationContext::addSourceManagedObjectToContext(const QList<ManagedObject*>& objects)
{
    for (ManagedObject* object : objects)
        addSourceManagedObjectToContext(object);
}

void MigrationContext::addDestinationObject(ManagedObject* object, const QUuid& sourceId)
{
    if (!object || !object->entity())
        return;
    mDestinationsById.insert(object->id(), ManagedObjectPtr(object));
    const QString entityName = object->entity()->name();
    auto it = mDestinationsByEntity.find(entityName);
    if (it == mDestinationsByEntity.end()) {
        it = mDestinationsByEntity.insert(entityName, {});
        mDestinationEntityOrder.append(entityName);
    }
    if (!it->contains(object)) {
        it->append(object);
        mDestinationOrder.append(object);
        mHeld.append(ManagedObjectPtr(object));
    }
    if (!sourceId.isNull())
        mDestinationsBySource[sourceId].append(object);
}

ManagedObject* MigrationContext::createDestinationObject(const QString& entityName, const QUuid& id)
{
    Entity* entity = mDestinationModel ? mDestinationModel->entity(entityName) : nullptr;
    ManagedObjectPtr object(entity ? entity->createGenericInstance(id) : nullptr);
    if (!object)
        return nullptr;
    addDestinationObject(object.data(), QUuid());
    return object.data();
}

QList<ManagedObject*> MigrationContext::sourceObjectsOfType(const QString& entityName, bool includeDerivedTypes) const
{
    Entity* entity = mSourceModel ? mSourceModel->entity(entityName) : nullptr;
    if (!entity)
        return mSourcesByEntity.value(entityName);
    QList<ManagedObject*> result;
    for (const QString& name : entityNamesOfType(entityName, entity, includeDerivedTypes))
        result.append(mSourcesByEntity.value(name));
    return result;
}

const QStringList& MigrationContext::entityNamesOfType(
    const QString& entityName, Entity* entity, bool includeDerivedTypes) const
{
    // Asked for each mapping of every file: the schema is fixed, so each list is made once.
    const QPair<QString, bool> key(entityName, includeDerivedTypes);
    auto found = mEntityNamesOfType.find(key);
    if (found != mEntityNamesOfType.end())
        return found.value();
    QStringList names { entityName };
    if (includeDerivedTypes) {
        const QSet<Entity*> derived = entity->allDerivedEntities();
        for (Entity* each : derived)
            names.append(each->name());
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
    }
    return mEntityNamesOfType.insert(key, names).value();
}

QList<ManagedObject*> MigrationContext::destinationObjectsOfType(const QString& typeName) const
{
    QList<ManagedObject*> result;
    if (!mDestinationModel)
        return result;
    for (const QString& name : mDestinationEntityOrder) {
        const Entity* entity = mDestinationModel->entity(name);
        if (entity && entity->isOfType(typeName, true))
            result.append(mDestinationsByEntity.value(name));
    }
    return result;
}

ManagedObject* MigrationContext::firstDestinationObjectOfType(const QString& typeName) const
{
    const QList<ManagedObject*> all = destinationObjectsOfType(typeName);
    return all.isEmpty() ? nullptr : all.first();
}

QList<ManagedObject*> MigrationContext::destinationObjectsForSource(
    const ManagedObject* source, const QString& typeName) const
{
    QList<ManagedObject*> result;
    if (!source)
        return result;
    for (ManagedObject* object : mDestinationsBySource.value(source->id())) {
        if (typeName.isEmpty() || (object->entity() && object->entity()->isOfType(typeName, true)))
            result.append(object);
    }
    return result;
}

ManagedObject* MigrationContext::destinationObjectForSource(const ManagedObject* source, const QString& typeName) const
{
    const QList<ManagedObject*> all = destinationObjectsForSource(source, typeName);
    return all.isEmpty() ? nullptr : all.first();
}

std::shared_ptr<const ManagedObjectDecoder> MigrationContext::decodedFile(const QString& path)
{
    const QString key = QDir::cleanPath(path);
    auto found = mDecodedFiles.find(key);
    if (found == mDecodedFiles.end())
        found = mDecodedFiles.insert(key, std::make_shared<const ManagedObjectDecoder>(path, mSourceModel.get()));
    return found.value();
}

void MigrationContext::forgetDecodedFile(const QString& path)
{
    mDecodedFiles.remove(QDir::cleanPath(path));
}

void MigrationContext::clear()
{
    for (ManagedObject* object : qAsConst(mSourceOrder))
        detach(object);
    mSourceOrder.clear();
    mSourcesByEntity.clear();
    mStates.clear();
    mSourcesById.clear();
    for (ManagedObject* object : qAsConst(mDestinationOrder))
        detach(object);
    mDestinationOrder.clear();
    mDestinationsBySource.clear();
    mDestinationsByEntity.clear();
    mDestinationEntityOrder.clear();
    mDestinationsById.clear();
    mHeld.clear();
}
