/*
 * Turns each source-control operation into a list of work states and hands that list to run().
 * Previewing a sync goes through createSaveStates, which may ask for the depot location first; the
 * prompts hang on the workCompleted signals, and the submit prompt leads back to checkIn or
 * unlockPendingChanges. The end of an edit session compares the changed object files with those
 * remembered from the session before and checks out or reverts the difference, so mChangedFiles
 * has to carry over between sessions.
 */
#include "SourceControlUnitOfWork.h"

#include "FileSystem.h"
#include "Framework/PathUtilities.h"
#include "ManagedObjectFileMapper.h"
#include "Framework/ScopedLoadTimer.h"
#include "ManagedObjectDataSet.h"
#include "SourceControl/SourceControlDataSet.h"
#include "SourceControl/SourceControlProvider.h"
#include "SourceControl/SourceControlState.h"
#include "SourceControl/SourceControlUserInputDelegate.h"
#include "WorkState.h"

#include <QDir>
#include <QFileInfo>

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
    if (!mDataSet || !mDataSet->currentSourceControlProvider())
        return UnitOfWork::createSaveStates(request);
    if (mDataSet->locationInDepot().isEmpty() && mDelegate) {
        // Answer 1 saves without the workspace step; answer 2 returns an empty list, which
        // previewSync reports as false. Without a delegate nobody can be asked, and the states are
        // built with the location still empty.
        const int answer = mDelegate->promptForLocationInDepot(QDir(request.targetFolder).absolutePath());
        if (answer == 1)
            return UnitOfWork::createSaveStates(request);
        if (answer == 2)
            return {};
    }
    QList<WorkState*> states { new SetupWorkspaceSourceControlState(this, request.targetFolder) };
    states += UnitOfWork::createSaveStates(request);
    return states;
}

void SourceControlUnitOfWork::willFinalizeEditSession()
{
    SourceControlProvider* provider = mDataSet ? mDataSet->currentSourceControlProvider() : nullptr;
    if (!provider)
        return;
    QSet<QString> changed;
    for (const ManagedObjectFileMapper* file : uncommittedFiles()) {
        const QString path = file->absoluteFilePath();
        // Files without a path or not on disk are left out. The corrected case matters because
        // paths are compared as strings, here and as keys of the provider's cache.
        if (!path.isEmpty() && QFileInfo::exists(path))
            changed.insert(correctPathCase(path));
    }
    QStringList checkout;
    for (const QString& path : qAsConst(changed)) {
        // With a and b remembered and b and c changed now, c is checked out, a is reverted and b
        // stays as it is. A file that already has an action in the provider's cache is not opened
        // again.
        if (!mChangedFiles.contains(path) && provider->cachedFileStat(path).action == SourceControlFileStat::None)
            checkout.append(path);
    }
    QStringList revert;
    for (const QString& path : qAsConst(mChangedFiles)) {
        if (!changed.contains(path))
            revert.append(path);
    }
    // A QSet has no defined order; sorting gives the provider the same list for the same files.
    checkout.sort();
    revert.sort();
    if (!checkout.isEmpty())
        provider->checkout(checkout, true);
    if (!revert.isEmpty())
        provider->revert(revert, true);
    mChangedFiles = changed;
}

bool SourceControlUnitOfWork::previewSync(const SaveRequest& target)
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

bool SourceControlUnitOfWork::commitChanges(const SaveRequest& target)
{
    QList<WorkState*> states;
    // The trailing slash makes the path stand for the files below the folder. A save to a new
    // location skips this step.
    if (!target.newLocation && dataSet())
        states.append(new RevertingUnchangedFilesState(
            this, { QStringLiteral("%1/").arg(dataSet()->fileSystem()->sourceDirectory().absolutePath()) }));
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
        // The timer has to live until run() returns, hence the call inside its scope.
        const ScopedLoadTimer timer(QString::fromLatin1(timerName));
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

bool SourceControlUnitOfWork::syncFiles(const QStringList& paths)
{
    return runOne(createSyncSelectedItemsState(paths), nullptr);
}

bool SourceControlUnitOfWork::unlockPendingChanges()
{
    return runOne(createUnlockPendingChangesState(), nullptr);
}
