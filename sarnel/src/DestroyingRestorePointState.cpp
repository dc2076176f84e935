#include "DestroyingRestorePointState.h"

#include "RestorePoint.h"

DestroyingRestorePointState::DestroyingRestorePointState(UnitOfWork* owner, RestorePoint* restorePoint)
    : WorkState(owner)
    , mRestorePoint(restorePoint)
{
}

void DestroyingRestorePointState::doWork(QString& error)
{
    Q_UNUSED(error)
    emit statusChanged(tr("Destroying restore point:"));
    mRestorePoint->destroy();
    advanceProgress(1);
}
