#pragma once

#include "SourceControl/SourceControlState.h"

#include <QSet>
#include <QStringList>

class SourceControlUserInputDelegate;

// Locks the pending changes and finds the files whose local and server changes conflict; the
// conflict prompt follows.
class SyncPreviewState : public SourceControlState
{
    Q_OBJECT

public:
    SyncPreviewState(SourceControlUnitOfWork* unit, SourceControlUserInputDelegate* delegate);
    int steps() const override { return 2; }
    void doWork(QString& error) override;

private:
    SourceControlUserInputDelegate* mDelegate;
};

// Syncs the whole project folder, resolving conflicts as the user chose in the conflict dialog.
class SyncWorkspaceState : public SourceControlState
{
    Q_OBJECT

public:
    SyncWorkspaceState(SourceControlUnitOfWork* unit, const QDir& cacheFolder, SourceControlUserInputDelegate* delegate);
    int steps() const override { return 1; }
    void doWork(QString& error) override;
    // Refuses a migrated project with changes on the server; loads the files the sync will touch.
    bool canSync(QString& error);
    // True (with the message) when the project file's have and head revisions carry different
    // schema models.
    bool projectVersionChanged(QString& error);

private:
    QDir mCacheFolder;
    SourceControlUserInputDelegate* mDelegate;
};

// Syncs the object files of the selected objects and the files they need; refuses when any of
// them has an unresolved conflict.
class SyncSelectedItemsState : public SourceControlState
{
    Q_OBJECT

public:
    SyncSelectedItemsState(SourceControlUnitOfWork* unit, const QStringList& paths);
    int steps() const override { return 2; }
    void doWork(QString& error) override;
    // The paths whose cached state needs a merge; false when there are none.
    bool findConflicts(const QStringList& paths, QStringList& conflicts) const;

private:
    QStringList mPaths;
};
