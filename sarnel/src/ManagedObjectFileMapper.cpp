#include "ManagedObjectFileMapper.h"

#include "ManagedObject.h"
#include "ManagedObjectDataSetRegistry.h"

#include "Entity.h"

#include <QDir>
#include <QRegularExpression>

ManagedObjectFileMapper::ManagedObjectFileMapper(
    ManagedObjectDataSetRegistry* registry, ManagedObject* topLevelObject, const QString& relativePath)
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
    return { absoluteFilePath() };
}

QStringList ManagedObjectFileMapper::dataFilePaths() const
{
    QStringList paths { absoluteFilePath() };
    if (mTopLevelObject)
        paths += mTopLevelObject->dataFilePaths();
    return paths;
}

QString ManagedObjectFileMapper::typeDisplayName() const
{
    if (!mTopLevelObject || !mTopLevelObject->entity())
        return QString();
    static const QRegularExpression sWord(QStringLiteral("([A-Z])([a-z]*)"));
    QString words = mTopLevelObject->entity()->name();
    words.replace(sWord, QStringLiteral("\\1\\2 "));
    return (words + mTopLevelObject->stringPropertyValue("name")).trimmed();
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
