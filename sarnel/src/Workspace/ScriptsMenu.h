#pragma once

#include "Workspace/WorkspaceMenu.h"

#include <QList>

class MenuBarScriptable;
class QShortcut;
class ScriptSystem;

// "Scripts": the menu items that user scripts register, shown while the menu is open, with
// their shortcuts live while it is closed; "Reload" reloads the scripts and is always last.
class ScriptsMenu : public WorkspaceMenu
{
    Q_OBJECT
public:
    explicit ScriptsMenu(QMenuBar* menuBar);

    QAction* reloadAction() const { return mReloadAction; }
    const QList<QShortcut*>& scriptShortcuts() const { return mScriptShortcuts; }

public slots:
    void installMenuItems();
    void uninstallMenuItems();
    void refreshShortcuts();

private:
    ScriptSystem* scriptSystem() const;
    // Looked up each time: a reload may replace it.
    MenuBarScriptable* menuBarScriptable() const;

    QAction* mReloadAction;
    QList<QShortcut*> mScriptShortcuts;
};
