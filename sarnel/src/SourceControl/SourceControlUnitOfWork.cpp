#include "SourceControlUnitOfWork.h"

#include "FileSystem.h"
#include "Framework/ScopedLoadTimer.h"
#include "ManagedObjectDataSet.h"
#include "SourceControl/SourceControlDataSet.h"
#include "SourceControl/SourceControlState.h"
#include "SourceControl/SourceControlUserInputDelegate.h"
#include "WorkState.h"

SourceControlUnitOfWork::SourceControlUnitOfWork(ManagedObjectDataSet* objects, SourceControlDataSet* dataSet,
    SourceControlUserInputDelegate* delegate, QObject* parent)
    : UnitOfWork(objects, parent)
    , mDataSet(dataSet)
    , mDelegate(delegate)
{
    if (mDelegate) {
        mDelegate->setUnitOfWork(this);
        connect(mDelegate, &SourceControlUserInputDelegate::submitCancelled, this, &UnitOfWork::cancel);
    }
}

QList<WorkState*> SourceControlUnitOfWork::createSaveStates(const SaveRequest& request)
{
    const bool unsaved = dataSet() && dataSet()->fileSystem()->isUnsavedProject();
    if (!mDataSet || !mDataSet->currentSourceControlProvider() || !(unsaved || !request.newLocation))
        return UnitOfWork::createSaveStates(request);
    if (mDataSet->locationInDepot().isEmpty() && mDelegate) {
        const int answer = mDelegate->verifyWorkspaceMapping(request.targetFolder);
        if (answer == 1)
            return UnitOfWork::createSaveStates(request);
        if (answer == 2)
            return {};
    }
    QList<WorkState*> states = UnitOfWork::createSaveStates(request);
    states.append(new SetupWorkspaceSourceControlState(this, request.targetFolder));
    return states;
}

bool SourceControlUnitOfWork::saveAndPreviewSync(const SaveRequest& target)
{
    QList<WorkState*> states = createSaveStates(target);
    if (states.isEmpty())
        return false;
    WorkState* preview = createSyncPreviewState();
    if (mDelegate)
        connect(preview, &WorkState::workCompleted, mDelegate,
            &SourceControlUserInputDelegate::promptForItemsConflictResolutionMethod);
    states.append(preview);
    return run(states);
}

bool SourceControlUnitOfWork::prepareSubmit(const SaveRequest& target)
{
    QList<WorkState*> states;
    if (!target.newLocation && dataSet())
        states.append(new RevertingUnchangedFilesState(
            this, QStringLiteral("%1/").arg(dataSet()->fileSystem()->sourceDirectory().absolutePath())));
    states.append(createSyncWorkspaceState());
    WorkState* generate = createGenerateSubmitChangeListState();
    if (mDelegate)
        connect(generate, &WorkState::workCompleted, mDelegate, &SourceControlUserInputDelegate::promptForItemsToSubmit);
    states.append(generate);
    return run(states);
}

bool SourceControlUnitOfWork::runOne(WorkState* state, const char* timerName)
{
    if (timerName) {
        ScopedLoadTimer timer(QLatin1String(timerName));
        return run({ state });
    }
    return run({ state });
}

bool SourceControlUnitOfWork::checkIn()
{
    return runOne(createSubmitChangesState(), "Checking in project changes");
}

bool SourceControlUnitOfWork::revertProject()
{
    return runOne(createRevertProjectState(), "Reverting project");
}

bool SourceControlUnitOfWork::syncProject()
{
    return runOne(createSyncWorkspaceState(), "Syncing project");
}

bool SourceControlUnitOfWork::syncSelected(const QStringList& paths)
{
    return runOne(createSyncSelectedItemsState(paths), nullptr);
}

bool SourceControlUnitOfWork::unlockPendingChanges()
{
    return runOne(createUnlockPendingChangesState(), nullptr);
}
