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

protected:
    void doExecute() override;

private:
    bool saveAs();

    QString mTargetPath;
    bool mSaveAs;
};
