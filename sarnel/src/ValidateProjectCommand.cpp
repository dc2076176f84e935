/*
 * Checks a project and hands the validator's verdict on through setSucceeded. On the command line
 * it loads the project from a path and prints to the console; otherwise a dialog checks the
 * workspace already held.
 */
#include "ValidateProjectCommand.h"

#include "CommandLine.h"
#include "Framework/CommandLineOutput.h"
#include "ProjectValidator.h"
#include "ProjectValidatorDialog.h"
#include "Workspace.h"
#include "WorkspaceDataSet.h"

#include <memory>

ValidateProjectCommand::ValidateProjectCommand(const QString& projectPath, QObject* parent)
    : WorkspaceCommand(nullptr, parent)
    , mProjectPath(projectPath)
{
}

ValidateProjectCommand::ValidateProjectCommand(Workspace* workspace, QObject* parent)
    : WorkspaceCommand(workspace, parent)
{
}

bool ValidateProjectCommand::canExecute() const
{
    if (isCommandLineMode())
        return !mProjectPath.isEmpty() && CommandLine::instance().isSet(CommandLine::Diagnostic);
    return workspace() != nullptr;
}

void ValidateProjectCommand::doExecute()
{
    // Failure is the starting state, so the early return without a workspace leaves the command
    // marked as failed.
    setSucceeded(false);
    if (!isCommandLineMode()) {
        if (!workspace())
            return;
        ProjectValidatorDialog dialog(workspace());
        setSucceeded(dialog.validate());
        return;
    }
    // A command made from a workspace (a script's) validates that workspace's own project file.
    const QString path = mProjectPath.isEmpty() && workspace() ? workspace()->projectPath() : mProjectPath;
    printCommandLineText(tr("Validating project \"%1\"...").arg(path));
    // An independent load of the project as stored on disk, beside any open copy.
    const auto dataSet = std::make_unique<WorkspaceDataSet>(path, nullptr, WorkspaceDataSet::OpenPurpose::Validating);
    // The validator works on the workspace reached through dataSet; declared after it, the
    // validator is destroyed first and never outlives that workspace.
    ProjectValidatorCommandLine validator(dataSet->workspace());
    setSucceeded(validator.validate());
}
