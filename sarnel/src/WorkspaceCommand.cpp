/*
 * Passes the project and the parent object on to Command.
 */
#include "WorkspaceCommand.h"

WorkspaceCommand::WorkspaceCommand(Workspace* workspace, QObject* parent)
    : Command(workspace, parent)
{
}
