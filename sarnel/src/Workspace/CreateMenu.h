#pragma once

#include "Workspace/WorkspaceMenu.h"

// "Create": new event, folder, group and return, answered by the focused view.
class CreateMenu : public WorkspaceMenu
{
public:
    explicit CreateMenu(QMenuBar* menuBar);
};
