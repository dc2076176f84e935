#pragma once

#include "SourceControl/SourceControlState.h"

#include <QHash>

class SourceControlUserInputDelegate;

// Locks the pending changes and builds the submit list that the submit dialog shows.
class GenerateSubmitChangeListState : public SourceControlState
{
    Q_OBJECT

public:
    GenerateSubmitChangeListState(SourceControlUnitOfWork* unit, SourceControlUserInputDelegate* delegate);
    int steps() const override { return 2; }
    void doWork(QString& error) override;
    // Files opened for add that are missing or empty are reverted and deleted.
    void revertEmptyAddedFiles();

private:
    SourceControlUserInputDelegate* mDelegate;
};

// Submits the items the user kept, with a partial form of a file whose held-back members would
// otherwise be missing on the server, unlocks, and puts the partial files back.
class SubmitChangesState : public SourceControlState
{
    Q_OBJECT

public:
    SubmitChangesState(SourceControlUnitOfWork* unit, SourceControlUserInputDelegate* delegate);
    int steps() const override { return 1; }
    void doWork(QString& error) override;

private:
    // Puts every partial file back from its backup; false (with the message) on the first failure.
    bool restorePartialFiles(QString& error);

    SourceControlUserInputDelegate* mDelegate;
    QHash<QString, QString> mPartialFiles;
};

// Gives the locks of the pending changes back, keeping the ones the user set explicitly.
class UnlockPendingChangesState : public SourceControlState
{
    Q_OBJECT

public:
    using SourceControlState::SourceControlState;
    int steps() const override { return 1; }
    void doWork(QString& error) override;
};
