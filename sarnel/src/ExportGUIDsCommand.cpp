#include "ExportGUIDsCommand.h"

#include "CommandLine.h"
#include "Framework/CommandLineOutput.h"

ExportGUIDsCommand::ExportGUIDsCommand(Workspace* workspace, QObject* parent)
    : Command(workspace, parent)
{
}

bool ExportGUIDsCommand::canExecute() const
{
    if (isCommandLineMode())
        return CommandLine::instance().isSet(CommandLine::ExportGuids);
    return workspace() != nullptr;
}

void ExportGUIDsCommand::doExecute()
{
    printErrorToCommandLine(tr("Exporting GUIDs is not available in this build."));
    setSucceeded(false);
}
