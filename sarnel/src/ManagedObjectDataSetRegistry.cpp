#include "ManagedObjectDataSetRegistry.h"

#include "ManagedObject.h"
#include "ManagedObjectFileMapper.h"
#include "ManagedObjectPlaceholder.h"

ManagedObjectDataSetRegistry::ManagedObjectDataSetRegistry(ManagedObjectDataSet* dataSet)
    : mDataSet(dataSet)
{
}

ManagedObjectDataSetRegistry::~ManagedObjectDataSetRegistry()
{
    qDeleteAll(mFileMappers);
}

void ManagedObjectDataSetRegistry::addFileMapper(
    ManagedObjectFileMapper* fileMapper, const QList<QUuid>& objectIds)
{
    mFileMappers.insert(fileMapper);
    for (const QUuid& id : objectIds)
        mFileMappersById.insert(id, fileMapper);
}

ManagedObjectFileMapper* ManagedObjectDataSetRegistry::fileMapperForObject(const ManagedObject* object) const
{
    return object ? mFileMappersById.value(object->id()) : nullptr;
}

void ManagedObjectDataSetRegistry::loadObjects(const QList<ManagedObject*>& objects)
{
    if (mLazyLoading == 0 || objects.isEmpty())
        return;
    emit lazyLoadInProgress();
    const int previous = mLazyLoading;
    mLazyLoading = 0;
    readObjectFiles(objects);
    mLazyLoading = previous;
}

ManagedObject* ManagedObjectDataSetRegistry::loadObjectWithId(const QUuid& id)
{
    ManagedObject* object = mPlaceholders.placeholderFor(id)->resolvedObject();
    if (object && object->state() == ManagedObject::NotLoaded)
        loadObjects({ object });
    return object;
}

void ManagedObjectDataSetRegistry::reloadFiles(const QSet<QString>&) { }

bool ManagedObjectDataSetRegistry::hasReferringObjects(ManagedRelationship*) const
{
    return false;
}

void ManagedObjectDataSetRegistry::loadReferringObjects(ManagedRelationship*) { }

void ManagedObjectDataSetRegistry::readObjectFiles(const QList<ManagedObject*>&) { }

void ManagedObjectDataSetRegistry::setFileModified(ManagedObjectFileMapper* fileMapper, bool modified)
{
    if (modified)
        mModifiedFiles.insert(fileMapper);
    else
        mModifiedFiles.remove(fileMapper);
}
