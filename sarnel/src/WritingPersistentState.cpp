#include "WritingPersistentState.h"

#include "FileSystem.h"
#include "ManagedObject.h"
#include "ManagedObjectDataSet.h"
#include "ManagedObjectDataSetRegistry.h"
#include "ManagedObjectFileMapper.h"
#include "RestorePoint.h"
#include "UnitOfWork.h"

#include <QDir>

#include <algorithm>

namespace {

QUuid rootId(const ManagedObjectFileMapper* file)
{
    const ManagedObject* root = file->rootObject();
    return root ? root->id() : QUuid();
}

} // namespace

WritingPersistentState::WritingPersistentState(
    UnitOfWork* owner, const QList<ManagedObjectFileMapper*>& files, RestorePoint* restorePoint)
    : WorkState(owner)
    , mFiles(files)
    , mRestorePoint(restorePoint)
{
}

void WritingPersistentState::doWork(QString& error)
{
    emit statusChanged(tr("Writing Data To Disk:"));
    ManagedObjectDataSet* dataSet = owner() ? owner()->dataSet() : nullptr;
    const ManagedObjectDataSetRegistry::LazyLoadingSuspension noLazyLoading(
        dataSet ? dataSet->registry() : nullptr);
    FileSystem* files = dataSet ? dataSet->fileSystem() : nullptr;
    // Made before the first write, so that the sync reports any write-back failure of this save.
    FileSystemSync disk(files ? files->sourceDirectory().absolutePath() : QDir::currentPath());

    QList<ManagedObjectFileMapper*> ordered = mFiles;
    std::stable_sort(ordered.begin(), ordered.end(),
        [](const ManagedObjectFileMapper* a, const ManagedObjectFileMapper* b) {
            return rootId(a) < rootId(b);
        });
    // Every file is staged first, then all are made durable at once, then put in place, and the
    // renames made durable in turn: a crash leaves each file old or new, never half written, and the
    // restore point is removed only once every new file is on disk.
    for (ManagedObjectFileMapper* file : qAsConst(ordered)) {
        if (isCancelRequested())
            break;
        emit statusChanged(tr("Writing Data To Disk: writing %1...   (%2/%3)")
                               .arg(file->typeDisplayName())
                               .arg(progress() + 1)
                               .arg(steps()));
        if (!file->stage(error))
            break;
        advanceProgress(1);
    }
    // A save of few files syncs those files and folders alone, so that it does not wait for what
    // other programs wrote to the same disk.
    const QString projectFolder = files ? files->sourceDirectory().absolutePath() : QString();
    QSet<QString> staged;
    QSet<QString> stagingFolders;
    QSet<QString> placed;
    const bool oneByOne = files && mFiles.size() <= FileSystemSync::kOneByOneLimit
        && FileSystemSync::listFew(files->unsavedDirectory().absolutePath(), &staged, &stagingFolders);
    if (oneByOne) {
        stagingFolders
            += FileSystemSync::foldersUpTo({ files->unsavedDirectory().absolutePath() }, projectFolder);
        for (const ManagedObjectFileMapper* file : qAsConst(mFiles)) {
            // Where the file and the root's own files were and where they go.
            const QStringList paths = file->allFilePaths();
            placed += QSet<QString>(paths.cbegin(), paths.cend());
            placed.insert(file->absoluteFilePath());
        }
    } else {
        staged.clear();
        stagingFolders.clear();
    }
    if (!mFiles.isEmpty() && progress() == steps() && error.isEmpty()
        && disk.sync(error, staged, stagingFolders)) {
        for (ManagedObjectFileMapper* file : qAsConst(ordered)) {
            if (!file->commit(error))
                break;
        }
        if (error.isEmpty())
            disk.sync(
                error, {}, oneByOne ? FileSystemSync::foldersUpTo(placed, projectFolder) : QSet<QString>());
    }

    if (progress() == steps() && error.isEmpty()) {
        // What a recording wrote there stays until the save ends: a later step that fails puts the files
        // it was copied to back as they were.
        if (files)
            files->removeStagedCopies(false);
        int counter = 0;
        for (ManagedObjectFileMapper* file : qAsConst(mFiles)) {
            emit statusChanged(tr("Finalizing state: updating %1...   (%2/%3)")
                                   .arg(file->typeDisplayName())
                                   .arg(++counter)
                                   .arg(steps()));
            file->finishSave();
        }
        return;
    }
    if (mRestorePoint && !mRestorePoint->restore()) {
        if (!error.isEmpty())
            error += QLatin1Char('\n');
        error += mRestorePoint->errorString();
    } else if (mRestorePoint) {
        // Put back: the project folder is as before the save, and nothing of the save stays in it. A restore
        // point that could not be applied stays for the next open to apply.
        mRestorePoint->destroy();
    }
    // The copies this save staged, whole or cut short by the failure, are of no use: the project holds the
    // edits until the next save writes them again. A staging folder with file-move maps is recovery data.
    if (files && !FileSystem::holdsRecoveryData(files->unsavedDirectory()))
        files->removeStagedCopies(false);
}
