#include "ValidateProjectCommand.h"

#include "CommandLine.h"
#include "Framework/CommandLineOutput.h"

ValidateProjectCommand::ValidateProjectCommand(const QString& projectPath, QObject* parent)
    : Command(nullptr, parent)
    , mProjectPath(projectPath)
{
}

ValidateProjectCommand::ValidateProjectCommand(Workspace* workspace, QObject* parent)
    : Command(workspace, parent)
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
    if (isCommandLineMode())
        printCommandLineText(tr("Validating project \"%1\"...").arg(mProjectPath));
    printErrorToCommandLine(tr("Project validation is not available in this build."));
    setSucceeded(false);
}
