#include "ClearUnsavedDataDirectoryState.h"

ClearUnsavedDataDirectoryState::ClearUnsavedDataDirectoryState(UnitOfWork* owner, const QDir& folder)
    : WorkState(owner)
    , mFolder(folder)
{
}

void ClearUnsavedDataDirectoryState::doWork(QString& error)
{
    Q_UNUSED(error)
    emit statusChanged(tr("Clearing unsaved data directory:"));
    if (mFolder.exists())
        mFolder.removeRecursively();
    advanceProgress(1);
}
