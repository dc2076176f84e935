#include "MigrationTask.h"

void FileMoveMap::insert(const QString& from, const QString& to)
{
    mForward.insert(from, to);
    mBackward.insert(to, from);
}

void FileMoveMap::record(const QString& from, const QString& to)
{
    const QString first = mBackward.value(from, from);
    mForward.insert(first, to);
    mBackward.insert(to, first);
}

void FileMoveMap::remove(const QString& path)
{
    const QString first = mBackward.value(path, path);
    const QString latest = mForward.value(first);
    mForward.remove(first);
    mBackward.remove(latest);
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

void MigrationTask::beginStep(const QString& destination, int fileCount)
{
    target = destination;
    stepFileCount = fileCount;
    stepFilesDone = 0;
    lastReportedPercentage = 0;
}

void MigrationTask::fileDone()
{
    ++stepFilesDone;
    const int percent = stepFileCount > 0 ? int(float(stepFilesDone) / float(stepFileCount) * 100.0f) : 0;
    emit progressMade(percent - lastReportedPercentage, stepCount * 100);
    lastReportedPercentage = percent;
}
