#include "RestorePoint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

RestorePoint::RestorePoint(const QString& folder)
    : mFolder(folder)
{
}

bool RestorePoint::addFile(const QString& path)
{
    if (mAdded.contains(path))
        return false;
    if (!QDir().mkpath(mFolder))
        return false;
    if (!QFile::copy(path, QDir(mFolder).filePath(QFileInfo(path).fileName())))
        return false;
    mAdded.insert(path);
    return true;
}
