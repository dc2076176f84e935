#pragma once

#include <QMenu>

class Command;
class QAction;
class QKeySequence;
class QMenuBar;
class WorkspaceWindow;

// A menu of a workspace window's menu bar; it adds itself to the bar, so the menus stand in
// the order they are made.
class WorkspaceMenu : public QMenu
{
    Q_OBJECT
public:
    explicit WorkspaceMenu(QMenuBar* menuBar);

    // The window of the menu bar.
    WorkspaceWindow* workspaceWindow() const;

protected:
    // A closed menu never keeps the activation: a platform that hands it over late (after the menu
    // closed) gives it back to the window, whose access keys and shortcuts would otherwise go nowhere.
    bool event(QEvent* event) override;
};

// The workspace window of an action of a workspace menu or of one of its submenus; null when
// the action is in no such menu.
WorkspaceWindow* workspaceWindowForAction(const QAction* action);

// Binds a menu's own command to a request for the menu's window and the area, and adds a
// mapping action of the command's text and the shortcut to the menu; the request map owns the
// command.
void bindMenuCommand(WorkspaceMenu* menu, Command* command, int requestId, int area, const QKeySequence& shortcut);
