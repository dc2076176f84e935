#pragma once

#include "WorkspaceCommand.h"

#include <QString>

// Validates a project: on the command line the project file as stored on disk, opened on its own;
// in the windowed tool the open project, with a progress dialog.
class ValidateProjectCommand : public WorkspaceCommand
{
    Q_OBJECT
public:
    explicit ValidateProjectCommand(const QString& projectPath, QObject* parent = nullptr);
    explicit ValidateProjectCommand(Workspace* workspace, QObject* parent = nullptr);

    QString text() const override { return tr("Validate Project..."); }
    // Command line: a path was given and "diagnostic" asked for; windowed: there is a workspace.
    bool canExecute() const override;

protected:
    void doExecute() override;

private:
    QString mProjectPath;
};
