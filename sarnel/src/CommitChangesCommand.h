#pragma once

#include "SourceControlCommand.h"

// "Sync Latest, Merge && Commit...": saves and syncs the project (an unsaved one first gets a
// place to be saved), and once the user has chosen how conflicts are resolved, offers the
// project's changes for submission.
class CommitChangesCommand : public SourceControlCommand
{
    Q_OBJECT
public:
    explicit CommitChangesCommand(SourceControlDataSet* dataSet, QObject* parent = nullptr);

    QString text() const override;
    // The folder the last run saved and synced.
    QString location() const { return mLocation; }

public slots:
    // Goes on with the submission for the command's location.
    bool promptCommitChanges();

protected:
    void doExecute() override;

private:
    QString mLocation;
};
