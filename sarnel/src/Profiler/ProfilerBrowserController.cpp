/*
 * Fills the browser tab that lists profiler sessions and builds its context menu. The constructor
 * wires two ways of creating a folder or session: footer buttons, which go through
 * createFromFooter, and window event mappings, which hold their own command objects. The menu is
 * rebuilt from the current selection on every request, so each entry is chosen for exactly what is
 * selected then. Several entries fall back to the root folder when nothing is selected, which is
 * why showing the menu needs one.
 */
#include "Profiler/ProfilerBrowserController.h"

#include "AppStyleProperties.h"
#include "AssetBrowser/AssetCommands.h"
#include "Browser/BrowserWidget.h"
#include "Command.h"
#include "Commands/CopyCommands.h"
#include "Commands/CreateCommands.h"
#include "Commands/PackageProject.h"
#include "Commands/PasteCommand.h"
#include "Commands/PasteDestination.h"
#include "Commands/ProfilerImport.h"
#include "Framework/SimpleButton.h"
#include "Model/Folder.h"
#include "ProfilerSession.h"
#include "Workspace.h"
#include "Workspace/WorkspaceWindowArea.h"
#include "WorkspaceWindowEvent.h"
#include "WorkspaceWindowEventMap.h"

#include <QContextMenuEvent>
#include <QMenu>

#include <algorithm>
#include <memory>

ProfilerBrowserController::ProfilerBrowserController(
    BrowserWidget* browser, ManagedObjectDataSet* dataSet, QObject* parent)
    : WorkspaceBrowserController(browser, dataSet, parent)
{
    setDragFormat(appStyleStringOr(QStringLiteral("MimeType.ProfilerBrowser"), QString()));
    connect(browser->addFooterButton(QStringLiteral("New Folder")), &QAbstractButton::released, this,
        [this] { createFromFooter(false); });
    connect(browser->addFooterButton(QStringLiteral("New Session")), &QAbstractButton::released, this,
        [this] { createFromFooter(true); });
    // value(0) yields null when the project has no such folder, so the root may be set to null
    // here.
    if (Workspace* project = workspace())
        setRootFolder(project->relationshipDestinations<Folder>("profilerSessionFolder").value(0));
    WorkspaceWindowEventMap::addMapping(browser,
        WorkspaceWindowEventRequest(WorkspaceWindowEventRequest::NewFolder), WorkspaceWindowArea::AnyArea,
        new NewFolderCommand(this));
    WorkspaceWindowEventMap::addMapping(browser,
        WorkspaceWindowEventRequest(WorkspaceWindowEventRequest::NewEvent), WorkspaceWindowArea::AnyArea,
        new NewSessionCommand(this));
}

void ProfilerBrowserController::createFromFooter(bool session)
{
    // Must come before the command is built and run: the command gets only this controller, and
    // with nothing selected it creates at the top of the tree.
    clearSelection();
    std::unique_ptr<Command> command;
    if (session)
        command.reset(new NewSessionCommand(this));
    else
        command.reset(new NewFolderCommand(this));
    if (command->canExecute())
        command->execute();
}

void ProfilerBrowserController::showContextMenu(QContextMenuEvent* event)
{
    // createContextMenu puts the root folder into its lists and calls items() on it when nothing
    // is selected, so a null root must stop here.
    if (!rootFolder())
        return;
    // The browser is the menu's parent and would keep it alive, so the pointer deletes it as soon
    // as the blocking exec returns.
    std::unique_ptr<QMenu> menu(createContextMenu(browser()));
    menu->exec(event->globalPos());
    event->accept();
}

QMenu* ProfilerBrowserController::createContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    const QList<ManagedObject*> selected = selectedObjects();
    const QList<ManagedObject*> topmost = selectedTopLevelObjects();
    addCommandAction(menu, new OpenInFileSystemCommand(selected), true);
    // New items need one clear place: no selection or a single object that is not a session
    // qualifies, while one session or two folders do not.
    if (topmost.isEmpty() || (topmost.size() == 1 && !qobject_cast<ProfilerSession*>(topmost.first()))) {
        addCommandAction(menu, new NewSessionCommand(this), true);
        addCommandAction(menu, new NewFolderCommand(this), true);
    }
    addCommandAction(menu, new PackageProjectCommand(selected), true);
    addCommandAction(menu,
        new ImportProfilerSessionsCommand(
            selected.isEmpty() ? QList<ManagedObject*> { rootFolder() } : selected),
        true);
    if (!topmost.isEmpty()) {
        menu->addSeparator();
        auto* first = qobject_cast<WorkspaceItem*>(topmost.first());
        Folder* firstFolder = first ? first->folder() : nullptr;
        if (firstFolder && allInFolder(topmost, firstFolder))
            menu->addAction(tr("Move into New Folder"), this, &WorkspaceBrowserController::moveIntoNewFolder);
        // Offered as soon as one object lies outside the root folder, even if others are already
        // there.
        if (!allInFolder(topmost, rootFolder())) {
            QAction* top = menu->addAction(tr("Move to Top Level"));
            // The triggered signal carries only a checked flag, so the destination travels in the
            // action's data, stored as a plain QObject pointer.
            top->setData(QVariant::fromValue(static_cast<QObject*>(rootFolder())));
            connect(top, &QAction::triggered, this, &WorkspaceBrowserController::moveIntoExistingFolder);
        }
        addMoveToMenu(menu);
    }
    menu->addSeparator();
    addCommandAction(menu, new CopyCommand(selected), true);
    ManagedObject* pasteTarget = selected.isEmpty() ? rootFolder() : selected.first();
    addCommandAction(
        menu, new PasteFromClipboardCommand(new WorkspaceItemPasteDestination(pasteTarget)), true);
    addCommandAction(menu, new DeleteCommand(selected), true);
    QList<ManagedObject*> sortable = selected;
    if (sortable.isEmpty())
        sortable.append(rootFolder());
    // allFolders is tested first because the static_cast below relies on it. One folder with two
    // items is enough: sizes 1 and 3 offer sorting, sizes 0 and 1 do not.
    if (allFolders(sortable) && std::any_of(sortable.begin(), sortable.end(), [](ManagedObject* object) {
            return static_cast<Folder*>(object)->items().size() > 1;
        })) {
        menu->addSeparator();
        menu->addAction(tr("Sort by Name"), this, &WorkspaceBrowserController::sortItems);
    }
    menu->addSeparator();
    addCommandAction(menu, new RecoverCommand(selected), true);
    return menu;
}
