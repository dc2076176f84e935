#pragma once

#include "UnitOfWork.h"

#include <QSet>
#include <QStringList>

class SourceControlDataSet;
class SourceControlUserInputDelegate;

// The source-control layer of a project's unit of work: each operation strings work states
// together and runs them behind the progress dialog. The states come from the factories.
class SourceControlUnitOfWork : public UnitOfWork
{
public:
    SourceControlUnitOfWork(ManagedObjectDataSet* objects, SourceControlDataSet* dataSet,
        SourceControlUserInputDelegate* delegate, QObject* parent = nullptr);

    SourceControlDataSet* sourceControlDataSet() const { return mDataSet; }
    SourceControlUserInputDelegate* delegate() const { return mDelegate; }

    // With a provider, the workspace set-up first and then the plain save states, after asking
    // for the project's location in the depot when it is unknown; an empty list when the user
    // abandons the save.
    QList<WorkState*> createSaveStates(const SaveRequest& request) override;

    // Saves, then previews the sync; the conflict prompt follows. False for an abandoned save.
    bool previewSync(const SaveRequest& target);
    // Reverts unchanged files (a saved project), syncs, generates the submit list; the submit
    // prompt follows.
    bool commitChanges(const SaveRequest& target);
    bool checkIn();
    bool revertProject();
    bool syncProject();
    bool syncFiles(const QStringList& paths);
    bool unlockPendingChanges();

    virtual WorkState* createSyncPreviewState() = 0;
    virtual WorkState* createSyncWorkspaceState() = 0;
    virtual WorkState* createRevertProjectState() = 0;
    virtual WorkState* createSyncSelectedItemsState(const QStringList& paths) = 0;
    virtual WorkState* createGenerateSubmitChangeListState() = 0;
    virtual WorkState* createSubmitChangesState() = 0;
    virtual WorkState* createUnlockPendingChangesState() = 0;

protected:
    // Checks out (or adds) the object files the edits changed, and reverts, unchanged only, those
    // no longer changed.
    void willFinalizeEditSession() override;

private:
    bool runOne(WorkState* state, const char* timerName);

    // Absolute paths, as the provider's cache keys them.
    QSet<QString> mChangedFiles;

    SourceControlDataSet* mDataSet;
    SourceControlUserInputDelegate* mDelegate;
};
