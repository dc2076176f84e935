/*
 * Runs the banks tree, where an event can stand under several banks at once. The selected objects
 * alone therefore don't say which assignment is meant, and several methods look at a row's parent
 * index to find the bank. Footer buttons, window requests and the context menu create the same
 * command classes, so an action behaves alike wherever it starts. Drags carry objects under a
 * format of the tree's own, and a drop on a bank rewrites the dropped events' bank assignments as
 * one undo step. Any other drop goes to the base class.
 */
#include "Browser/BanksBrowserController.h"

#include "Menu.h"
#include "AppStyleProperties.h"
#include "Entity.h"
#include "Framework/SimpleButton.h"
#include "AssetBrowser/AssetCommands.h"
#include "BankBuilderDialog.h"
#include "Browser/BrowserWidget.h"
#include "Browser/ManagedObjectFilterDelegate.h"
#include "Browser/ObjectHelpers.h"
#include "Browser/SourceControlItemDelegate.h"
#include "Browser/TreeModel.h"
#include "Command.h"
#include "Commands/CopyCommands.h"
#include "Commands/CreateCommands.h"
#include "Commands/OpenCommands.h"
#include "ManagedObjectDragDropMimeData.h"
#include "ManagedObjectSelectionModel.h"
#include "Model/Bank.h"
#include "Model/Event.h"
#include "Model/Folder.h"
#include "Model/MasterBank.h"
#include "Model/NewObject.h"
#include "Model/ProjectSettings.h"
#include "UndoMacroScope.h"
#include "Workspace.h"
#include "Workspace/WorkspaceWindow.h"
#include "Workspace/WorkspaceWindowArea.h"
#include "WorkspaceWindowEvent.h"
#include "WorkspaceWindowEventMap.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>

#include <algorithm>
#include <memory>

namespace {

// Compares the entity's name instead of casting to a class; a null object or one without an entity
// counts as no audio table.
bool isAudioTable(const ManagedObject* object)
{
    return object && object->entity() && object->entity()->name() == QLatin1String("AudioTable");
}

} // namespace

// mimeTypes(), mimeData() and the constructor's setDragFormat() have to agree on this text, so all
// three take it from here.
QString banksBrowserDragFormat()
{
    return QStringLiteral("application/x-sarnel-banksbrowser-internal-dragndrop");
}

BanksBrowserController::BanksBrowserController(BrowserWidget* browser, ManagedObjectDataSet* dataSet, QObject* parent)
    : WorkspaceBrowserController(browser, dataSet, parent)
{
    // Each row shows its detail text: an event's path, so that events of one name from different
    // folders can be told apart under a bank.
    auto* delegate = new SourceControlItemDelegate(dataSet, view(), this);
    delegate->setDetailTextEnabled(true);
    view()->setItemDelegate(delegate);
    view()->setFilterDelegate(new ManagedObjectFilterDelegate(dataSet, this));
    setDragFormat(banksBrowserDragFormat());
    // Each release makes a new command, because runFromFooter() deletes the one it is given.
    connect(browser->addFooterButton(tr("New Folder")), &QAbstractButton::released, this,
            [this] { runFromFooter(new NewFolderCommand(this)); });
    connect(browser->addFooterButton(tr("New Bank")), &QAbstractButton::released, this,
            [this] { runFromFooter(new NewBankCommand(this)); });
    // Without a workspace no root folder is set here, and while there is none showContextMenu()
    // and addAudioTable() return without doing anything.
    if (Workspace* project = workspace())
        setRootFolder(qobject_cast<Folder*>(project->masterBankFolder()));
    WorkspaceWindowEventMap::addMapping(browser, WorkspaceWindowEventRequest(WorkspaceWindowEventRequest::NewFolder),
                                        WorkspaceWindowArea::AnyArea, new NewFolderCommand(this));
    // The request for a new event creates a bank in this browser. Both mappings hold for any
    // window area, while the Delete mapping in registerEditCommands() is limited to the browser's.
    WorkspaceWindowEventMap::addMapping(browser, WorkspaceWindowEventRequest(WorkspaceWindowEventRequest::NewEvent),
                                        WorkspaceWindowArea::AnyArea, new NewBankCommand(this));
}

// Takes ownership of the command and deletes it on return, whether or not it ran. The selection is
// cleared before canExecute() is asked, so the check and the run both take place with nothing
// selected.
void BanksBrowserController::runFromFooter(Command* command)
{
    std::unique_ptr<Command> owned(command);
    clearSelection();
    if (owned->canExecute())
        owned->execute();
}

// Items that are not events all pass; an event has to be a plain one, the same test that
// dropMimeData() puts to dragged objects.
bool BanksBrowserController::acceptsItem(const WorkspaceItem* item) const
{
    return !qobject_cast<const Event*>(item) || isPlainEvent(item);
}

// A bank's row gives that bank, and an event's row gives the bank of the row above it. The lookup
// needs the index, not the object: an event under banks A and B has a row in each, and only the
// parent tells them apart. Rows of other kinds and an invalid index give null.
Bank* BanksBrowserController::bankForIndex(const QModelIndex& index) const
{
    if (!index.isValid())
        return nullptr;
    ManagedObject* object = objectForIndex(index);
    if (auto* bank = qobject_cast<Bank*>(object))
        return bank;
    if (qobject_cast<Event*>(object))
        return bankForIndex(index.parent());
    return nullptr;
}

// Pairs each selected event row with the bank it stands under. A multimap is needed since one
// event may be selected in several places: event E selected under banks A and B gives the pairs
// E-A and E-B. Events whose parent row is not a bank are left out.
QMultiMap<ManagedObject*, ManagedObject*> BanksBrowserController::selectedEventsWithBanks() const
{
    QMultiMap<ManagedObject*, ManagedObject*> assignments;
    for (const QModelIndex& index : selectedIndexes()) {
        ManagedObject* object = objectForIndex(index);
        auto* bank = qobject_cast<Bank*>(objectForIndex(index.parent()));
        if (qobject_cast<Event*>(object) && bank)
            assignments.insert(object, bank);
    }
    return assignments;
}

// The command receives the selection as it stands at this call, so a changed selection needs a new
// registration.
void BanksBrowserController::registerEditCommands()
{
    WorkspaceWindowEventMap::addMapping(browser(), WorkspaceWindowEventRequest(WorkspaceWindowEventRequest::Delete),
                                        WorkspaceWindowArea::BrowserArea,
                                        new DeleteOrRemoveFromBankCommand(selectedTopLevelObjects(), selectedEventsWithBanks()));
}

// Besides the tree's own rows this admits the events browser's format, which lets events be
// dragged from there onto a bank.
QStringList BanksBrowserController::mimeTypes() const
{
    return { banksBrowserDragFormat(), appStyleString(QStringLiteral("MimeType.EventsBrowser")) };
}

QMimeData* BanksBrowserController::mimeData(const QModelIndexList& indexes) const
{
    // The drag is built from the current selection, not from the indexes passed in. A master bank
    // among the selected top-level objects yields null, so nothing is dragged, not even the other
    // rows selected with it.
    Q_UNUSED(indexes);
    if (!::selectedTopLevelObjects<MasterBank>(this).isEmpty())
        return nullptr;
    auto* data = new ManagedObjectDragDropMimeData;
    const QList<WorkspaceItem*> items = ::selectedTopLevelObjects<WorkspaceItem>(this);
    data->setObjects(banksBrowserDragFormat(), QList<ManagedObject*>(items.begin(), items.end()));
    return data;
}

// Assigns dragged events to the bank at the drop's parent row, or to the bank above it when that
// row is an event. Returning true also covers drops that were recognised but change nothing.
bool BanksBrowserController::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                          const QModelIndex& parent)
{
    if (action == Qt::IgnoreAction || column > 0)
        return true;
    auto* drag = workspace() ? ManagedObjectDragDropMimeData::castForTarget(data, workspace(), true) : nullptr;
    Bank* bank = bankForIndex(parent);
    if (!drag || !bank)
        return WorkspaceBrowserController::dropMimeData(data, action, row, column, parent);
    QList<ManagedObject*> events;
    for (ManagedObject* object : drag->objects()) {
        if (isPlainEvent(object))
            events.append(object);
    }
    // Objects that are not plain events were dropped from the list above. If this check on the
    // rest fails, the drop ends as handled with no assignment changed and no undo step opened.
    if (!allTopLevelEvents(events))
        return true;
    UndoMacroScope macro(tr("Change Bank Assignment"));
    for (ManagedObject* object : qAsConst(events)) {
        auto* event = static_cast<Event*>(object);
        // Without Ctrl the drop moves the event: it first leaves every bank it is in, the target
        // included. With Ctrl those assignments stay and the target bank is added.
        if (!(QApplication::keyboardModifiers() & Qt::ControlModifier)) {
            for (ManagedObject* other : event->banks())
                static_cast<Bank*>(other)->removeEvent(event);
        }
        // Row 0 under a bank with an audio table is the table's.
        const int position = row < 0 ? bank->events().size() : row - (bank->audioTable() ? 1 : 0);
        // Row 3 of a bank with an audio table means event position 2. A negative row means the
        // end, and the event count is read after the removal above, so an event already in this
        // bank still lands last and not one past the end.
        bank->insertEvent(position, event);
    }
    return true;
}

// The menu offers this for a single selected bank without a table. The table is created in the
// root folder, and the bank then refers to it.
void BanksBrowserController::addAudioTable()
{
    auto* bank = qobject_cast<Bank*>(currentObject());
    if (!bank || !rootFolder())
        return;
    // Opened before the table is created, so that creating, naming and assigning it are undone
    // together; if no workspace item comes back, the macro is cancelled.
    UndoMacroScope macro(tr("Add Audio Table"));
    ManagedObjectPtr table = createNewObject(rootFolder(), QStringLiteral("AudioTable"));
    auto* item = qobject_cast<WorkspaceItem*>(table.data());
    if (!item) {
        macro.cancel();
        return;
    }
    item->setName(tr("Audio Table"));
    bank->setAudioTable(item);
}

// Builds for the active platform alone; without project settings or an active platform the list
// handed over is empty. The dialog lives on the stack, so it is gone once build() returns.
void BanksBrowserController::buildBanks()
{
    Workspace* project = workspace();
    if (!project)
        return;
    QList<Platform*> platforms;
    if (auto* settings = qobject_cast<ProjectSettings*>(project->projectSettings())) {
        if (Platform* active = settings->activePlatform())
            platforms.append(active);
    }
    const QList<Bank*> banks = ::selectedObjects<Bank>(this);
    BankBuilderDialog dialog(project, platforms, banks, browser());
    dialog.build();
}

// The caller owns the returned menu. Its entries depend on the selection at the time of the call,
// so a menu is made for each request.
QMenu* BanksBrowserController::createContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    const QList<ManagedObject*> selected = selectedObjects();
    const QList<ManagedObject*> topLevel = selectedTopLevelObjects();
    auto* window = qobject_cast<WorkspaceWindow*>(browser()->window());
    addCommandAction(menu, new OpenInWindowCommand(currentObject(), WorkspaceWindowEventScope(window, currentObject())),
                     true);
    // An empty selection passes both tests, so a click on empty space still offers a new bank or
    // folder. Moving needs at least one selected item and no master bank among them.
    if (::selectedTopLevelObjects<Event>(this).isEmpty()
        && std::none_of(topLevel.begin(), topLevel.end(), [](ManagedObject* object) { return isAudioTable(object); })) {
        addCommandAction(menu, new NewBankCommand(this), true);
        addCommandAction(menu, new NewFolderCommand(this), true);
        if (!::selectedTopLevelObjects<WorkspaceItem>(this).isEmpty() && ::selectedObjects<MasterBank>(this).isEmpty()) {
            menu->addSeparator();
            menu->addAction(tr("Move into New Folder"), this, &WorkspaceBrowserController::moveIntoNewFolder);
            addMoveToMenu(menu);
        }
    }
    const QList<Bank*> banks = ::selectedObjects<Bank>(this);
    // Equal sizes mean that everything selected is a bank: two banks and one event give 2 against
    // 3, and neither the table nor the build entry appears.
    if (!selected.isEmpty() && banks.size() == selected.size()) {
        if (selected.size() == 1) {
            menu->addSeparator();
            if (!banks.first()->audioTable())
                menu->addAction(tr("Add Audio Table"), this, &BanksBrowserController::addAudioTable);
        }
        menu->addSeparator();
        // The selected banks: the window's Build (F7) builds every bank.
        setWindowEntry(menu->addAction(tr("Build..."), this, &BanksBrowserController::buildBanks), QString());
    }
    menu->addSeparator();
    addCommandAction(menu, new CopyPathCommand(selected), true);
    addCommandAction(menu, new CopyGuidCommand(selected), true);
    menu->addSeparator();
    // The window's Delete runs the same command on the same selection.
    setWindowEntry(addCommandAction(menu, new DeleteOrRemoveFromBankCommand(topLevel, selectedEventsWithBanks()), true),
        QStringLiteral("Delete"));
    QList<ManagedObject*> items;
    for (WorkspaceItem* item : ::selectedObjects<WorkspaceItem>(this))
        items.append(item);
    // With nothing selected, sorting applies to the root folder.
    if (items.isEmpty() && rootFolder())
        items.append(rootFolder());
    // The folder check has to come first, as the cast inside the lambda relies on it. At least one
    // of the folders must hold two or more items, otherwise there is nothing to reorder.
    if (allFolders(items) && std::any_of(items.begin(), items.end(), [](ManagedObject* object) {
            return static_cast<Folder*>(object)->items().size() > 1;
        })) {
        menu->addSeparator();
        menu->addAction(tr("Sort by Name"), this, &WorkspaceBrowserController::sortItems);
    }
    menu->addSeparator();
    addCommandAction(menu, new RecoverCommand(selected), true);
    return menu;
}

void BanksBrowserController::showContextMenu(QContextMenuEvent* event)
{
    if (!rootFolder())
        return;
    // exec() blocks until the menu closes, and the pointer then deletes it. The window's keys are
    // put on after the entries exist and before they are shown.
    std::unique_ptr<QMenu> menu(createContextMenu(browser()));
    showWindowKeys(menu.get(), browser());
    menu->exec(event->globalPos());
    event->accept();
}
