#pragma once

#include "Workspace/WorkspaceMenu.h"

// "Tallix": brings up the Audio Bin window of the project on the web asset service's tab.
class TallixMenu : public WorkspaceMenu
{
    Q_OBJECT
public:
    explicit TallixMenu(QMenuBar* menuBar);

public slots:
    void jumpToTallix();
};
