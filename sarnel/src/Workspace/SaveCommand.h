#pragma once

#include "WorkspaceCommand.h"

// "Save" writes the project into its folder; a project never saved, and "Save As...", first
// ask where it goes (or take the path a script gave) and refuse places that hold a project.
// The outcome is `succeeded()`: true only when the project was written.
class SaveCommand : public WorkspaceCommand
{
    Q_OBJECT
public:
    SaveCommand(Workspace* workspace, bool saveAs, const QString& targetPath = QString(), QObject* parent = nullptr);

    QString text() const override;
    // The project belongs to an open data set.
    bool canExecute() const override;
    // Saves of this process that were tried and failed: a command-line run whose script saved reports them.
    static int failedSaves();
    // A script's save: a project the open left files out of is not saved, since the script edited
    // what it could see of it without a word of the rest. The reason is in `refusal` afterwards.
    void refuseIncompleteProject() { mRefuseIncomplete = true; }
    const QString& refusal() const { return mRefusal; }

protected:
    void doExecute() override;

private:
    bool saveAs();

    QString mTargetPath;
    bool mSaveAs;
    bool mRefuseIncomplete = false;
    QString mRefusal;
};
