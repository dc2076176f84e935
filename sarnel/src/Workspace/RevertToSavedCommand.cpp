/*
 * Offers a reload of the project from its file: the data set's file system decides whether there
 * is one, and the application-wide controller does the work, given only the workspace's project
 * path.
 */
#include "Workspace/RevertToSavedCommand.h"

#include "AppController.h"
#include "FileSystem.h"
#include "ManagedObjectDataSet.h"
#include "Workspace.h"

RevertToSavedCommand::RevertToSavedCommand(Workspace* workspace, QObject* parent)
    : WorkspaceCommand(workspace, parent)
{
}

QString RevertToSavedCommand::text() const
{
    return tr("Revert to Saved...");
}

bool RevertToSavedCommand::canExecute() const
{
    const ManagedObjectDataSet* dataSet = workspace() ? workspace()->dataSet() : nullptr;
    return dataSet && dataSet->fileSystem() && !dataSet->fileSystem()->isUnsavedProject();
}

void RevertToSavedCommand::doExecute()
{
    AppController::instance()->reloadWorkspaceFile(workspace()->projectPath());
}
