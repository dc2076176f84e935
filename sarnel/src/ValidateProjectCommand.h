#pragma once

#include "Command.h"

#include <QString>

// Validates a project: from the command line by its path, from the menu by its workspace.
//
// Stand-in until project validation exists: its work says that validation is not available
// and leaves the success flag unset.
class ValidateProjectCommand : public Command
{
    Q_OBJECT
public:
    explicit ValidateProjectCommand(const QString& projectPath, QObject* parent = nullptr);
    explicit ValidateProjectCommand(Workspace* workspace, QObject* parent = nullptr);

    // Command line: a path was given and "diagnostic" asked for; windowed: there is a workspace.
    bool canExecute() const override;

protected:
    void doExecute() override;

private:
    QString mProjectPath;
};
