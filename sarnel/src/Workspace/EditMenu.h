#pragma once

#include "Workspace/WorkspaceMenu.h"

// "Edit": undo, redo and the editing requests answered by the focused view, and the
// preferences.
class EditMenu : public WorkspaceMenu
{
    Q_OBJECT
public:
    explicit EditMenu(QMenuBar* menuBar);

public slots:
    void openPreferencesDialog();
};
