#include "MigrationTask.h"

void FileMoveMap::insert(const QString& from, const QString& to)
{
    mForward.insert(from, to);
    mBackward.insert(to, from);
}

void FileMoveMap::clear()
{
    mForward.clear();
    mBackward.clear();
}

MigrationTask::MigrationTask()
    : projectDirectory(QString())
    , stagingDirectory(QString())
{
}
