/*
 * Fills the menu with script items just before it opens and takes them out when it hides, so that
 * a closed menu holds "Reload" alone. Items and shortcuts both come from a MenuBarScriptable found
 * below the script system, which is reached through the window's controller and data set.
 * Shortcuts are rebuilt apart from the menu, when scripts are reloaded or the registered items
 * change.
 */
#include "Workspace/ScriptsMenu.h"

#include "ScriptSystem.h"
#include "Workspace/MenuBarScriptable.h"
#include "Workspace/WorkspaceWindow.h"
#include "WorkspaceDataSet.h"
#include "WorkspaceWindowController.h"

#include <QShortcut>

ScriptsMenu::ScriptsMenu(QMenuBar* menuBar)
    : WorkspaceMenu(menuBar)
{
    setTitle(tr("&Scripts"));
    mReloadAction = addAction(tr("Reload"));
    ScriptSystem* scripts = scriptSystem();
    if (scripts) {
        connect(mReloadAction, &QAction::triggered, scripts, &ScriptSystem::reloadScripts);
        connect(scripts, &ScriptSystem::scriptsReloaded, this, &ScriptsMenu::refreshShortcuts);
    }
    connect(this, &QMenu::aboutToShow, this, &ScriptsMenu::installMenuItems);
    connect(this, &QMenu::aboutToHide, this, &ScriptsMenu::uninstallMenuItems);
    refreshShortcuts();
}

ScriptSystem* ScriptsMenu::scriptSystem() const
{
    WorkspaceWindow* own = workspaceWindow();
    WorkspaceDataSet* dataSet = own && own->controller() ? own->controller()->dataSet() : nullptr;
    return dataSet ? dataSet->scriptSystem() : nullptr;
}

MenuBarScriptable* ScriptsMenu::menuBarScriptable() const
{
    ScriptSystem* scripts = scriptSystem();
    return scripts ? scripts->findChild<MenuBarScriptable*>() : nullptr;
}

void ScriptsMenu::installMenuItems()
{
    MenuBarScriptable* items = menuBarScriptable();
    // Without registered items the menu holds "Reload" alone.
    if (!items || items->descriptions().isEmpty())
        return;
    // Removing the action does not delete it; adding it again after the script items puts it last.
    removeAction(mReloadAction);
    items->populateMenu(this);
    addSeparator();
    addAction(mReloadAction);
}

void ScriptsMenu::uninstallMenuItems()
{
    // "Reload" leaves first so that the loop, which deletes what it finds, spares it. The loop
    // walks the list copy that actions() returns, so removing actions does not disturb it.
    removeAction(mReloadAction);
    for (QAction* action : actions()) {
        removeAction(action);
        // The menu hides before a chosen item's signal is delivered.
        if (QMenu* sub = action->menu())
            sub->deleteLater();
        action->deleteLater();
    }
    addAction(mReloadAction);
}

void ScriptsMenu::refreshShortcuts()
{
    MenuBarScriptable* items = menuBarScriptable();
    // This slot runs again for the same object; the unique connection keeps one change from
    // causing several refreshes.
    if (items)
        connect(items, &MenuBarScriptable::menuItemsChanged, this, &ScriptsMenu::refreshShortcuts, Qt::UniqueConnection);
    // Later, as the shortcut that ran an item may be the one delivering its signal now.
    for (QShortcut* shortcut : qAsConst(mScriptShortcuts)) {
        // The old shortcut lives on until the event loop deletes it; disabled, it cannot clash
        // with a new one on the same keys.
        shortcut->setEnabled(false);
        shortcut->deleteLater();
    }
    mScriptShortcuts.clear();
    if (items && workspaceWindow())
        mScriptShortcuts = items->createShortcuts(workspaceWindow());
}
