/*
 * Links menus and their actions to a workspace window through widget parents: menu, then menu bar,
 * then window. Nothing is stored, so each lookup gives the window as parented at that moment, or
 * null. bindMenuCommand registers a command under the same window that actions of the menu later
 * find through workspaceWindowForAction.
 */
#include "Workspace/WorkspaceMenu.h"

#include "Command.h"
#include "Workspace/WorkspaceWindow.h"
#include "Workspace/WorkspaceWindowEventAction.h"
#include "WorkspaceWindowEventMap.h"

#include <QEvent>
#include <QMenuBar>

WorkspaceMenu::WorkspaceMenu(QMenuBar* menuBar)
    : QMenu(menuBar)
{
    menuBar->addMenu(this);
}

WorkspaceWindow* WorkspaceMenu::workspaceWindow() const
{
    QWidget* bar = parentWidget();
    return bar ? qobject_cast<WorkspaceWindow*>(bar->parentWidget()) : nullptr;
}

bool WorkspaceMenu::event(QEvent* event)
{
    const bool handled = QMenu::event(event);
    if (event->type() == QEvent::WindowActivate && !isVisible()) {
        if (WorkspaceWindow* window = workspaceWindow())
            window->activateWindow();
    }
    return handled;
}

WorkspaceWindow* workspaceWindowForAction(const QAction* action)
{
    // Climbs from the menu that is the action's parent, so a submenu must have its outer menu as
    // parent widget. A null action ends the loop at once.
    for (QWidget* widget = action ? qobject_cast<QMenu*>(action->parent()) : nullptr; widget;
         widget = widget->parentWidget()) {
        if (auto* menu = qobject_cast<WorkspaceMenu*>(widget))
            return menu->workspaceWindow();
    }
    return nullptr;
}

void bindMenuCommand(WorkspaceMenu* menu, Command* command, int requestId, int area, const QKeySequence& shortcut)
{
    const WorkspaceWindowEventRequest request(requestId);
    // Read before addMapping hands the command over to the map.
    const QString text = command->text();
    WorkspaceWindowEventMap::addMapping(menu->workspaceWindow(), request, area, command);
    menu->addAction(new WorkspaceWindowEventMappingAction(text, request, shortcut, menu));
}
