#include "WorkspaceWindowController.h"

#include "WorkspaceDataSet.h"

WorkspaceWindowController::WorkspaceWindowController(WorkspaceDataSet* dataSet)
    : mDataSet(dataSet)
{
}

bool WorkspaceWindowController::closeWorkspace(bool closeInstantly)
{
    // Without windows there is nobody to ask about unsaved changes: such a project stays open.
    if (!closeInstantly && mDataSet && mDataSet->hasUnsavedChanges())
        return false;
    emit allWindowsClosed();
    return true;
}

void WorkspaceWindowController::raiseFirstWindow()
{
}
