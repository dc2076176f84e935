/*
 * Copies the project's sub-folders to a target folder and then makes that folder the file system's
 * source directory. The constructor counts the source files for steps(), doWork notes the old
 * directory in mSource and copies folder by folder, and undo points the file system back at
 * mSource. Copy failures travel as exceptions out of the recursion and end as the error text of
 * doWork.
 */
#include "CloneSourceDirectoryState.h"

#include "Exception.h"
#include "FileOperator.h"
#include "FileSystem.h"
#include "ManagedObjectDataSet.h"
#include "UnitOfWork.h"

#include <QDirIterator>

namespace {

int countFiles(const QDir& folder)
{
    int count = 0;
    QDirIterator it(
        folder.absolutePath(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    return count;
}

// NoDotAndDotDot is essential: with "." or ".." in the listing, copyFolder would call itself
// without end.
const QDir::Filters kFolders = QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot;

} // namespace

CloneSourceDirectoryState::CloneSourceDirectoryState(UnitOfWork* owner, const QDir& target)
    : WorkState(owner)
    , mTarget(target)
{
    if (FileSystem* files = fileSystem())
        mSteps = countFiles(files->sourceDirectory());
}

FileSystem* CloneSourceDirectoryState::fileSystem() const
{
    ManagedObjectDataSet* dataSet = owner() ? owner()->dataSet() : nullptr;
    return dataSet ? dataSet->fileSystem() : nullptr;
}

int CloneSourceDirectoryState::steps() const
{
    return mSteps;
}

void CloneSourceDirectoryState::doWork(QString& error)
{
    emit statusChanged(tr("Cloning data to new location"));
    FileSystem* files = fileSystem();
    if (!files)
        return;
    mSource = files->sourceDirectory();
    try {
        const QStringList folders = mSource.entryList(kFolders);
        for (const QString& name : folders)
            copyFolder(QDir(mSource.filePath(name)), QDir(mTarget.filePath(name)));
        // Reached only when every copy succeeded; after an exception the file system still points
        // at the old folder.
        files->setSourceDirectory(mTarget);
    } catch (const Exception& exception) {
        error = exception.message();
    }
}

void CloneSourceDirectoryState::copyFolder(const QDir& source, const QDir& destination)
{
    const QStringList folders = source.entryList(kFolders);
    for (const QString& name : folders)
        copyFolder(QDir(source.filePath(name)), QDir(destination.filePath(name)));
    const QStringList files = source.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : files) {
        // The folder is made when its first file is about to be copied, so a source folder with no
        // files in it or below it gets no counterpart. mkpath also creates missing parents, which
        // matters because sub-folders are copied before the files beside them.
        if (!destination.exists() && !QDir().mkpath(destination.absolutePath()))
            throw Exception(tr("Sub directory %1 does not exist and failed to create one.")
                                .arg(destination.absolutePath()));
        emit statusChanged(tr("Copying %1").arg(name));
        if (!copyFileReplacing(source.filePath(name), destination.filePath(name), false))
            throw Exception(tr("Failed to copy %1").arg(QFileInfo(source.filePath(name)).absoluteFilePath()));
        advanceProgress(1);
    }
}

void CloneSourceDirectoryState::undo()
{
    if (FileSystem* files = fileSystem(); files && !mSource.path().isEmpty())
        files->setSourceDirectory(mSource);
}
