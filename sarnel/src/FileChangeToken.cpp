#include "FileChangeToken.h"

#include "ManagedObject.h"
#include "ManagedObjectFileMapper.h"

FileChangeToken::FileChangeToken(ManagedObjectFileMapper* fileMapper)
{
    if (!fileMapper)
        return;
    const ManagedObject* root = fileMapper->topLevelObject();
    if (root && (root->state() == ManagedObject::Inserted || root->state() == ManagedObject::Removed))
        mFileMapper = fileMapper;
}

void FileChangeToken::countUp()
{
    if (mFileMapper)
        mFileMapper->countModification(+1);
}

void FileChangeToken::countDown()
{
    if (mFileMapper)
        mFileMapper->countModification(-1);
}
