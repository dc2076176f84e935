#pragma once

#include "Command.h"

// The base of the commands that act on one project as a whole (import, rearrange, path-conflict
// repair, save, revert, build, GUID export, validation): bound to the project's Workspace, with
// the outcome of the last run in `succeeded`, which the code that ran it reads afterwards.
class WorkspaceCommand : public Command
{
    Q_OBJECT
public:
    explicit WorkspaceCommand(Workspace* workspace, QObject* parent = nullptr);
};
