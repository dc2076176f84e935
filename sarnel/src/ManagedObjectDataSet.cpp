/*
 * Ties a model to its open content and takes the two apart again in a fixed order. The constructor
 * makes the data set the model's current one, and initialize then gives it a registry and tells
 * the file system which folders hold object files. Singletons are checked by hasRequiredSingletons
 * and repaired by recoverSingletons, which creates missing ones, hands existing ones to
 * keepOneSingleton and ends with the same check.
 */
#include "ManagedObjectDataSet.h"

#include "Entity.h"
#include "FileSystem.h"
#include "ManagedObject.h"
#include "ManagedObjectDataSetRegistry.h"
#include "ManagedRelationship.h"
#include "Model.h"
#include "ObjectGraphBatch.h"
#include "UndoStack.h"
#include "UnitOfWork.h"

#include <QUuid>

ManagedObjectDataSet::ManagedObjectDataSet(Model* model, QObject* parent)
    : QObject(parent)
    , mModel(model)
    , mUndoStack(new UndoStack(this))
    , mFileSystem(new FileSystem(this))
{
    if (mModel)
        mModel->setCurrentDataSet(this);
}

ManagedObjectDataSet::~ManagedObjectDataSet()
{
    // Listeners hear of the closing first, while the root object, undo stack and registry still
    // exist.
    emit closing();
    mRootObject.reset();
    // The undo history holds references to objects: drop it before the registry goes.
    mUndoStack->clear();
    delete mRegistry;
    mRegistry = nullptr;
    // Another data set may have become the model's current one since; its place is then left
    // alone.
    if (mModel && mModel->currentDataSet() == this)
        mModel->setCurrentDataSet(nullptr);
}

void ManagedObjectDataSet::setRegistry(ManagedObjectDataSetRegistry* registry)
{
    // Setting the registry already held must end here, as the delete below would destroy the one
    // about to be stored.
    if (registry == mRegistry)
        return;
    delete mRegistry;
    mRegistry = registry;
}

void ManagedObjectDataSet::initialize(UnitOfWork* unitOfWork)
{
    mUnitOfWork = unitOfWork;
    if (mUnitOfWork && !mUnitOfWork->dataSet())
        mUnitOfWork->setDataSet(this);
    setRegistry(new ManagedObjectDataSetRegistry(this));
    mFileSystem->addContentType(1, ContentTypeRegistration { QStringLiteral(".user"), {} });
    if (!mModel)
        return;
    const Model::FolderMap folders = mModel->folderMap();
    for (auto it = folders.cbegin(); it != folders.cend(); ++it) {
        QString folder = it.key();
        // A leading "./" is cut off, so "./Banks" is registered as "Banks".
        if (folder.startsWith(QLatin1String("./")))
            folder = folder.mid(2);
        mFileSystem->addContentType(0, ContentTypeRegistration { folder, it.value().values() });
    }
}

bool ManagedObjectDataSet::hasUnsavedChanges() const
{
    // An edit of objects without undo leaves the undo stack clean; it is a change all the same.
    return !mUndoStack->isClean() || mFileSystem->mappingFileExists() || (mUnitOfWork && mUnitOfWork->hasUnrecordedWork());
}

bool ManagedObjectDataSet::hasRequiredSingletons() const
{
    if (!mModel)
        return false;
    for (Entity* entity : mModel->entities()) {
        if (!entity->isSingleton() || entity->isOptional())
            continue;
        const QSet<ManagedObject*> instances = entity->instances(false);
        if (instances.size() != 1)
            return false;
        // Being the one instance is not enough: it must also be in the object graph and have a
        // mapper for its file.
        ManagedObject* instance = entity->singletonInstance();
        if (!instance || !instance->isInGraph() || !instance->fileMapper())
            return false;
    }
    return true;
}

bool ManagedObjectDataSet::recoverSingletons()
{
    if (!mRootObject || !mModel)
        return false;
    QList<ManagedObject*> collected;
    // Holds the objects until the method returns, so that a singleton just created has a holder
    // while the batch completes.
    QList<ManagedObjectPtr> keep;
    for (Entity* entity : mModel->entities()) {
        if (!entity->isSingleton() || entity->isGlobal())
            continue;
        const QSet<ManagedObject*> instances = entity->instances(false);
        ManagedObject* object
            = instances.isEmpty() ? entity->createInstance(QUuid::createUuid()) : keepOneSingleton(instances);
        if (object) {
            keep.append(ManagedObjectPtr(object));
            collected.append(object);
        }
    }
    ObjectGraphBatch batch(collected);
    if (!batch.complete())
        return false;
    return hasRequiredSingletons();
}

ManagedObject* ManagedObjectDataSet::keepOneSingleton(const QSet<ManagedObject*>& instances)
{
    // The instance with the highest reference count stays. With counts 2, 5 and 5 it is the first
    // 5 met, and the order of a QSet is not fixed.
    ManagedObject* kept = nullptr;
    for (ManagedObject* instance : instances) {
        if (!kept || instance->referenceCount() > kept->referenceCount())
            kept = instance;
    }
    if (!kept)
        return nullptr;
    QList<ManagedObjectPtr> removed;
    for (ManagedObject* instance : instances) {
        if (instance == kept)
            continue;
        removed.append(ManagedObjectPtr(instance));
        // Gathered before nullify is called, while the links can still be followed.
        QList<ManagedObject*> destinations;
        for (ManagedRelationship* relationship : instance->relationships())
            destinations += relationship->destinations(true);
        ManagedObject::nullify(instance);
        if (instance->entity())
            instance->entity()->removeInstance(instance->id(), instance);
        instance->setState(ManagedObject::Removed);
        instance->updateConnectedToGraph();
        for (ManagedObject* destination : qAsConst(destinations)) {
            ObjectGraphBatch batch(destination);
            batch.complete();
        }
    }
    // Called for its effect: it finds or makes the mapper that hasRequiredSingletons asks for.
    if (mRegistry)
        mRegistry->mapperForObject(kept);
    return kept;
}
