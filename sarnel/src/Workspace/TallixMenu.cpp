/*
 * Logs a usage event, then requests the Audio Bin through a window event scoped to the workspace
 * of this menu's window, with the tab name as an argument. Without a window the scope is built
 * from a null workspace.
 */
#include "Workspace/TallixMenu.h"

#include "Analytics.h"
#include "Workspace.h"
#include "Workspace/WorkspaceWindow.h"
#include "WorkspaceWindowEvent.h"

TallixMenu::TallixMenu(QMenuBar* menuBar)
    : WorkspaceMenu(menuBar)
{
    setTitle(tr("&Tallix"));
    addAction(tr("Jump to Tallix"), this, &TallixMenu::jumpToTallix);
}

void TallixMenu::jumpToTallix()
{
    Analytics::sendEvent(QStringLiteral("tallix"), QStringLiteral("jumpTo"));
    WorkspaceWindow* own = workspaceWindow();
    sendWorkspaceWindowEvent(WorkspaceWindowEventScope(own ? own->workspace() : nullptr),
        WorkspaceWindowEventRequest::OpenWindow, WorkspaceWindow::AudioBin,
        { { QStringLiteral("switchToBrowserTab"), QStringLiteral("Tallix") } });
}
