#pragma once

#include "Workspace/WorkspaceMenu.h"

// "View": the panes of the focused window, the tool-wide editing settings, zoom and track
// height.
class ViewMenu : public WorkspaceMenu
{
    Q_OBJECT
public:
    explicit ViewMenu(QMenuBar* menuBar);
};
