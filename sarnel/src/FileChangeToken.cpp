#include "FileChangeToken.h"

#include "ManagedObject.h"
#include "ManagedObjectFileMapper.h"

FileChangeToken::FileChangeToken(ManagedObjectFileMapper* fileMapper)
{
    if (!fileMapper)
        return;
    const ManagedObject* root = fileMapper->topLevelObject();
    if (root && (root->state() == ManagedObject::Inserted || root->state() == ManagedObject::Removed)) {
        mFileMapper = fileMapper;
        mGeneration = fileMapper->changeGeneration();
    }
}

FileChangeToken::~FileChangeToken()
{
    // Copies share the state of the command's own token; only the last one matters, and
    // marking a file modified twice is harmless.
    if (!ManagedObjectFileMapper::isAlive(mFileMapper))
        return;
    if (currentState() == 0)
        mFileMapper->markModifiedUntilSaved();
}

int FileChangeToken::currentState() const
{
    // A save since the token last moved puts it at the saved point.
    return mFileMapper && mGeneration != mFileMapper->changeGeneration() ? 1 : mState;
}

void FileChangeToken::countUp()
{
    if (!ManagedObjectFileMapper::isAlive(mFileMapper))
        return;
    mState = currentState() == 1 ? 2 : 1;
    mGeneration = mFileMapper->changeGeneration();
    mFileMapper->countModification(+1);
}

void FileChangeToken::countDown()
{
    if (!ManagedObjectFileMapper::isAlive(mFileMapper))
        return;
    mState = currentState() == 1 ? 0 : 1;
    mGeneration = mFileMapper->changeGeneration();
    mFileMapper->countModification(-1);
}
