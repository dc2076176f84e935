#include "WritingTransientState.h"

#include "FileSystem.h"
#include "ManagedObjectDataSet.h"
#include "ManagedObject.h"
#include "ManagedObjectFileMapper.h"
#include "RestorePoint.h"
#include "UnitOfWork.h"

#include <QDirIterator>

#include <algorithm>

namespace {

// The folders below the staging folder's per-user part that the commits left empty, deepest first, and
// the staging folder itself when nothing else is in it.
void removeEmptiedStagingFolders(FileSystem* files)
{
    const QDir staging = files->unsavedDirectory();
    const QString user = staging.filePath(QStringLiteral(".user"));
    if (!QFileInfo(user).isDir()) {
        // A staging folder the failed write emptied is not left in the project.
        QDir().rmdir(staging.absolutePath());
        return;
    }
    QStringList folders;
    QDirIterator it(user, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        folders.append(it.next());
    std::sort(folders.begin(), folders.end(),
        [](const QString& a, const QString& b) { return a.size() > b.size(); });
    folders << user << staging.absolutePath();
    for (const QString& folder : qAsConst(folders))
        QDir().rmdir(folder);
}

} // namespace

WritingTransientState::WritingTransientState(UnitOfWork* owner, const QList<ManagedObjectFileMapper*>& files,
    RestorePoint* restorePoint, const QList<ManagedObjectFileMapper*>& objectFiles)
    : WorkState(owner)
    , mFiles(files)
    , mRestorePoint(restorePoint)
    , mObjectFiles(objectFiles)
{
}

void WritingTransientState::putObjectFilesBack(QString& error)
{
    if (!mRestorePoint || !mRestorePoint->isValid() || error.isEmpty())
        return;
    if (!mRestorePoint->restore()) {
        error += QLatin1Char('\n') + mRestorePoint->errorString();
        return;
    }
    // Put back: nothing of the save stays in the project folder.
    mRestorePoint->destroy();
    for (ManagedObjectFileMapper* file : qAsConst(mObjectFiles))
        file->markModifiedUntilSaved();
}

void WritingTransientState::doWork(QString& error)
{
    writeFiles(error);
    putObjectFilesBack(error);
}

void WritingTransientState::writeFiles(QString& error)
{
    emit statusChanged(tr("Writing Settings To Disk:"));
    ManagedObjectDataSet* dataSet = owner() ? owner()->dataSet() : nullptr;
    FileSystem* files = dataSet ? dataSet->fileSystem() : nullptr;
    // Made before the first write, so that the sync reports any write-back failure of these files.
    FileSystemSync disk(files ? files->sourceDirectory().absolutePath() : QDir::currentPath());
    // Each file is staged, all are made durable at once, then each is put in place.
    // In the order of their root objects' ids, as the object files: a save writes the same files in the same
    // order each time.
    QList<ManagedObjectFileMapper*> ordered = mFiles;
    std::stable_sort(ordered.begin(), ordered.end(), [](const ManagedObjectFileMapper* a, const ManagedObjectFileMapper* b) {
        const QUuid first = a->rootObject() ? a->rootObject()->id() : QUuid();
        const QUuid second = b->rootObject() ? b->rootObject()->id() : QUuid();
        return first < second;
    });
    QList<ManagedObjectFileMapper*> staged;
    for (ManagedObjectFileMapper* file : qAsConst(ordered)) {
        if (isCancelRequested())
            break;
        emit statusChanged(tr("Writing Settings To Disk: writing %1...   (%2/%3)")
                               .arg(file->typeDisplayName())
                               .arg(staged.size() + 1)
                               .arg(steps()));
        // A per-user file that cannot be written stops the save before any is put in place.
        if (!file->stageUserFile(error))
            break;
        staged.append(file);
    }
    // The staged copies, the one cut short too, are of no use once the write failed; the project keeps its
    // per-user files (or gets its earlier ones back).
    const auto dropStaged = [files] {
        if (files && !FileSystem::holdsRecoveryData(files->unsavedDirectory()))
            files->removeStagedCopies(false, QStringLiteral(".user"));
        if (files)
            removeEmptiedStagingFolders(files);
    };
    if (!error.isEmpty() || staged.size() != mFiles.size()) {
        dropStaged();
        return;
    }
    // Few files are synced one by one, so that the save does not wait for what other programs wrote.
    QSet<QString> stagedFiles;
    QSet<QString> stagingFolders;
    QSet<QString> placed;
    const QString projectFolder = files ? files->sourceDirectory().absolutePath() : QString();
    const QString userStaging
        = files ? files->unsavedDirectory().filePath(QStringLiteral(".user")) : QString();
    if (files && staged.size() <= FileSystemSync::kOneByOneLimit
        && FileSystemSync::listFew(userStaging, &stagedFiles, &stagingFolders)) {
        stagingFolders += FileSystemSync::foldersUpTo({ userStaging }, projectFolder);
        for (const ManagedObjectFileMapper* file : qAsConst(staged))
            placed.insert(file->userFilePath());
    } else {
        stagedFiles.clear();
        stagingFolders.clear();
    }
    if (!staged.isEmpty() && !disk.sync(error, stagedFiles, stagingFolders)) {
        dropStaged();
        return;
    }
    for (ManagedObjectFileMapper* file : qAsConst(staged)) {
        if (!file->commitUserFile(error, false)) {
            dropStaged();
            break;
        }
        advanceProgress(1);
    }
    if (!staged.isEmpty() && error.isEmpty())
        disk.sync(error, {},
            placed.isEmpty() ? QSet<QString>() : FileSystemSync::foldersUpTo(placed, projectFolder));
    if (files)
        removeEmptiedStagingFolders(files);
}
