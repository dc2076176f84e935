#include "WorkspaceWindowController.h"

WorkspaceWindowController::WorkspaceWindowController(WorkspaceDataSet* dataSet)
    : mDataSet(dataSet)
{
}

bool WorkspaceWindowController::closeWorkspace(bool closeInstantly)
{
    return false;
}

void WorkspaceWindowController::raiseFirstWindow()
{
}
