#include "CreatingRestorePointState.h"

#include "ManagedObject.h"
#include "ManagedObjectFileMapper.h"
#include "RestorePoint.h"

CreatingRestorePointState::CreatingRestorePointState(UnitOfWork* owner, const QList<ManagedObjectFileMapper*>& files,
    RestorePoint* restorePoint, const QStringList& userFiles)
    : WorkState(owner)
    , mFiles(files)
    , mRestorePoint(restorePoint)
    , mUserFiles(userFiles)
{
}

void CreatingRestorePointState::doWork(QString& error)
{
    emit statusChanged(tr("Creating restore point:"));
    // An object file of a project's file system is written to its staged copy and committed by replacing the
    // saved file: the restore point may keep the saved file by a link.
    QSet<QString> replacedWhole;
    for (const ManagedObjectFileMapper* file : qAsConst(mFiles)) {
        if (file->contentFile().fileSystem())
            replacedWhole.insert(file->filePath());
    }
    mRestorePoint->setFilesReplacedWhole(replacedWhole);
    for (ManagedObjectFileMapper* file : qAsConst(mFiles)) {
        if (isCancelRequested())
            break;
        emit statusChanged(tr("Creating restore point: backing up %1...   (%2/%3)")
                               .arg(file->typeDisplayName())
                               .arg(progress() + 1)
                               .arg(steps()));
        ManagedObject* root = file->rootObject();
        const bool added = root ? root->addFilesToRestorePoint(mRestorePoint)
                                : file->addFilesToRestorePoint(mRestorePoint);
        if (!added) {
            error = mRestorePoint->errorString();
            break;
        }
        advanceProgress(1);
    }
    // The per-user files as they are (or that they are not there), after the object files, which may already
    // have added a few of them.
    if (progress() == steps() && error.isEmpty()) {
        for (const QString& path : qAsConst(mUserFiles)) {
            if (!mRestorePoint->holds(path) && !mRestorePoint->addFile(path)) {
                error = mRestorePoint->errorString();
                break;
            }
        }
    }
    // The backup is complete only now: from here on an interrupted save is rolled back.
    if (progress() == steps() && mRestorePoint->isValid() && !mRestorePoint->commit())
        error = mRestorePoint->errorString();
    if (progress() != steps() || !error.isEmpty())
        mRestorePoint->destroy();
}
