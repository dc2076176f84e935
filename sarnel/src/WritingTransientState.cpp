#include "WritingTransientState.h"

#include "ManagedObjectFileMapper.h"

WritingTransientState::WritingTransientState(UnitOfWork* owner, const QList<ManagedObjectFileMapper*>& files)
    : WorkState(owner)
    , mFiles(files)
{
}

void WritingTransientState::doWork(QString& error)
{
    emit statusChanged(tr("Writing Settings To Disk:"));
    for (ManagedObjectFileMapper* file : qAsConst(mFiles)) {
        if (isCancelRequested())
            break;
        emit statusChanged(tr("Writing Settings To Disk: writing %1...   (%2/%3)")
                               .arg(file->typeDisplayName())
                               .arg(progress() + 1)
                               .arg(steps()));
        if (!file->writeUserFile(error))
            break;
        advanceProgress(1);
    }
}
