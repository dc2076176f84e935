#include "WritingPersistentState.h"

#include "FileSystem.h"
#include "ManagedObject.h"
#include "ManagedObjectDataSet.h"
#include "ManagedObjectDataSetRegistry.h"
#include "ManagedObjectFileMapper.h"
#include "RestorePoint.h"
#include "UnitOfWork.h"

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

    QList<ManagedObjectFileMapper*> ordered = mFiles;
    std::stable_sort(ordered.begin(), ordered.end(),
        [](const ManagedObjectFileMapper* a, const ManagedObjectFileMapper* b) {
            return rootId(a) < rootId(b);
        });
    for (ManagedObjectFileMapper* file : qAsConst(ordered)) {
        if (isCancelRequested())
            break;
        emit statusChanged(tr("Writing Data To Disk: writing %1...   (%2/%3)")
                               .arg(file->typeDisplayName())
                               .arg(progress() + 1)
                               .arg(steps()));
        if (!file->save(error))
            break;
        advanceProgress(1);
    }

    if (progress() == steps() && error.isEmpty()) {
        if (dataSet && dataSet->fileSystem())
            dataSet->fileSystem()->removeUnsavedDirectory();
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
    }
}
