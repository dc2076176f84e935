#include "ProfilerSession.h"

#include "FileSystem.h"
#include "ManagedObjectDataSet.h"
#include "ManagedObjectFileMapper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

ProfilerSession::ProfilerSession() = default;

ProfilerSession::~ProfilerSession() = default;

QString ProfilerSession::dataFolder() const
{
    const ManagedObjectFileMapper* mapper = fileMapper();
    // The session's own place in the project, also while its file was read from the staging
    // folder (an imported session): what is written there goes with the next save.
    const ManagedObjectDataSet* data = mapper ? dataSet() : nullptr;
    const FileSystem* files = data ? data->fileSystem() : nullptr;
    const QString pattern = mapper ? mapper->patternPath() : QString();
    if (files && !pattern.isEmpty())
        return QFileInfo(files->sourceDirectory().absoluteFilePath(pattern)).absolutePath();
    const QString file = mapper ? mapper->filePath() : QString();
    return file.isEmpty() ? QString() : QFileInfo(file).absolutePath();
}

QString ProfilerSession::graphDataPath() const
{
    const QString folder = dataFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(graphDataFileName());
}

QByteArray ProfilerSession::graphData() const
{
    if (mHoldsGraphData)
        return mGraphData;
    QFile file(graphDataPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void ProfilerSession::setGraphData(const QByteArray& data)
{
    mGraphData = data;
    mHoldsGraphData = true;
}

QStringList ProfilerSession::ownedFilePaths() const
{
    const QString path = graphDataPath();
    return path.isEmpty() ? QStringList() : QStringList { path };
}

bool ProfilerSession::writeData(QString* errorMessage)
{
    // Data that was only read stays as it is on disk.
    if (!mHoldsGraphData)
        return true;
    const QString path = graphDataPath();
    QSaveFile file(path);
    const bool written = !path.isEmpty() && QDir().mkpath(QFileInfo(path).absolutePath())
        && file.open(QIODevice::WriteOnly) && file.write(mGraphData) == mGraphData.size() && file.commit();
    if (!written) {
        if (errorMessage)
            *errorMessage = QCoreApplication::translate(
                "ProfilerSession", "Failed to write profiler session data for \"%1\" to \"%2\".")
                                .arg(stringPropertyValue("name"), path);
        return false;
    }
    return true;
}
