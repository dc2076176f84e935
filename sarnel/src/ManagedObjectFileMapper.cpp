#include "ManagedObjectFileMapper.h"

#include "ManagedObject.h"
#include "ManagedObjectDataSetRegistry.h"

#include <QDir>

ManagedObjectFileMapper::ManagedObjectFileMapper(ManagedObjectDataSetRegistry* registry,
                                                 ManagedObject* topLevelObject, const QString& relativePath)
    : mRegistry(registry)
    , mTopLevelObject(topLevelObject)
    , mRelativePath(relativePath)
{
}

ManagedObjectFileMapper::~ManagedObjectFileMapper() = default;

QString ManagedObjectFileMapper::absoluteFilePath() const
{
    const QString root = mRegistry ? mRegistry->projectFolder() : QString();
    return root.isEmpty() ? mRelativePath : QDir(root).filePath(mRelativePath);
}

QStringList ManagedObjectFileMapper::allFilePaths() const
{
    return {absoluteFilePath()};
}

QStringList ManagedObjectFileMapper::dataFilePaths() const
{
    QStringList paths{absoluteFilePath()};
    if (mTopLevelObject)
        paths += mTopLevelObject->dataFilePaths();
    return paths;
}

QList<ManagedObject*> ManagedObjectFileMapper::objects() const
{
    QList<ManagedObject*> result;
    if (mTopLevelObject && !mTopLevelObject->isInGraph())
        result.append(mTopLevelObject.data());
    return result;
}

void ManagedObjectFileMapper::countModification(int delta)
{
    if (mModificationCounter == kStickyModified)
        return;
    mModificationCounter += delta;
    if (mRegistry)
        mRegistry->setFileModified(this, mModificationCounter != 0);
}
