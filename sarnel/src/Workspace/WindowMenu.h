#pragma once

#include "Workspace/WorkspaceMenu.h"

#include <QSet>

// "Window": minimize, zoom, cycle and raise windows, show a window of each kind, and the list
// of every open workspace window of every project, ordered by title.
class WindowMenu : public WorkspaceMenu
{
    Q_OBJECT
public:
    explicit WindowMenu(QMenuBar* menuBar);

    const QSet<QAction*>& windowActions() const { return mWindowActions; }

public slots:
    void repopulateWindowList();
    void updateCheckedWindow();
    void activateMainWindowFromMenu();
    void showWindowMinimized();
    void showWindowMaximized();
    void cycleActiveWindow();
    void bringAllToFront();
    void closeWindow();

private:
    QSet<QAction*> mWindowActions;
    QAction* mWindowListEnd;
    bool mActivating = false;
};
