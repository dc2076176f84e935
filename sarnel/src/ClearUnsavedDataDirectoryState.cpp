#include "ClearUnsavedDataDirectoryState.h"

#include "FileSystem.h"
#include "ManagedObjectDataSet.h"
#include "UnitOfWork.h"

ClearUnsavedDataDirectoryState::ClearUnsavedDataDirectoryState(UnitOfWork* owner, const QDir& folder)
    : WorkState(owner)
    , mFolder(folder)
{
}

void ClearUnsavedDataDirectoryState::doWork(QString& error)
{
    Q_UNUSED(error)
    emit statusChanged(tr("Clearing unsaved data directory:"));
    ManagedObjectDataSet* dataSet = owner() ? owner()->dataSet() : nullptr;
    FileSystem* files = dataSet ? dataSet->fileSystem() : nullptr;
    // The project's own staging folder keeps what a recording still writes there; the save copied the rest.
    if (files && QDir::cleanPath(files->unsavedDirectory().absolutePath()) == QDir::cleanPath(mFolder.absolutePath()))
        files->removeStagedCopies(true);
    else if (mFolder.exists())
        mFolder.removeRecursively();
    advanceProgress(1);
}
