/*
 * Shows a workspace folder as a tree in which folders come before other items, and carries out the
 * moves, merges, sorting and drops made there. setRootFolder fills the tree recursively and
 * connects each item; from then on the signals of folders and banks insert, remove and move rows.
 * User actions change the workspace objects inside an undo macro and leave the rows to those
 * signals. Since rows are folders first while a folder's own list need not be, positions from
 * signals are translated before use. Removals during a reload are held back and settled once
 * loading ends.
 */
#include "WorkspaceBrowserController.h"

#include "Browser/BrowserItemAdapter.h"
#include "Browser/BrowserWidget.h"
#include "Browser/TriggerableMenu.h"
#include "Framework/MakeUniqueName.h"
#include "ManagedObjectDragDropMimeData.h"
#include "Model/Bank.h"
#include "Model/Event.h"
#include "Model/Folder.h"
#include "ManagedObjectDataSet.h"
#include "ManagedObjectDataSetRegistry.h"
#include "UndoMacroScope.h"
#include "Workspace.h"

#include "Framework/TextUtilities.h"

#include <QCollator>
#include <QAction>
#include <QMenu>

#include <algorithm>
#include <utility>

namespace {

// A folder of the browser tree; events are folders of nested events, not of browser items.
Folder* asFolder(QObject* object)
{
    auto* folder = qobject_cast<Folder*>(object);
    return folder && !folder->isLeafItem() ? folder : nullptr;
}

// Stops at the first item that is no folder: folder, event, folder gives 1. It is the border
// between the two groups only for a list that already has its folders first.
int leadingFolderCount(const QList<WorkspaceItem*>& items)
{
    int count = 0;
    while (count < items.size() && asFolder(items.at(count)))
        ++count;
    return count;
}

// Names are compared without regard to case. The except folder is passed over, so that a folder
// already under the parent is not reported as its own namesake.
Folder* subFolderNamed(const Folder* parent, const QString& name, const Folder* except)
{
    for (Folder* folder : parent->subFolders()) {
        if (folder != except && folder->name().compare(name, Qt::CaseInsensitive) == 0)
            return folder;
    }
    return nullptr;
}

QStringList namesOf(const QList<WorkspaceItem*>& items)
{
    QStringList names;
    for (const WorkspaceItem* item : items)
        names.append(item->name());
    return names;
}

} // namespace

// Both groups keep their inner order: event 1, folder A, event 2, folder B becomes A, B, event 1,
// event 2.
QList<WorkspaceItem*> foldersFirst(const QList<WorkspaceItem*>& items)
{
    QList<WorkspaceItem*> folders;
    QList<WorkspaceItem*> others;
    for (WorkspaceItem* item : items) {
        if (asFolder(item))
            folders.append(item);
        else
            others.append(item);
    }
    return folders + others;
}

QString uniqueSiblingName(const QString& name, const QList<WorkspaceItem*>& items, const QString& pattern,
                          WorkspaceItem** existing)
{
    // The output is written only when a name matches, so the caller must set it to null
    // beforehand. With several matches, compared without letter case, the last one stays.
    if (existing) {
        for (WorkspaceItem* item : items) {
            if (item->name().compare(name, Qt::CaseInsensitive) == 0)
                *existing = item;
        }
    }
    return makeUniqueName(name, namesOf(items), pattern);
}

WorkspaceBrowserController::WorkspaceBrowserController(BrowserWidget* browser, ManagedObjectDataSet* dataSet,
                                                       QObject* parent)
    : ManagedObjectBrowserController(browser, dataSet, parent)
{
    view()->setDragEnabled(true);
    view()->setAcceptDrops(true);
    view()->setDropIndicatorShown(true);
    view()->setDragDropMode(QAbstractItemView::DragDrop);
}

WorkspaceBrowserController::~WorkspaceBrowserController()
{
    if (Folder* root = rootFolder())
        disconnectItem(root);
}

// The old root is disconnected while its children can still be reached through it, then the rows
// are cleared, then the new root is filled in. The root has no row of its own: its children go
// under the invalid index. A null folder leaves the pane empty.
void WorkspaceBrowserController::setRootFolder(Folder* folder)
{
    if (Folder* old = rootFolder())
        disconnectItem(old);
    mRoot = folder;
    treeModel()->rebuild();
    if (folder)
        populateItem(folder, QModelIndex());
}

Folder* WorkspaceBrowserController::rootFolder() const
{
    // A static cast is enough because setRootFolder stores a Folder here.
    return static_cast<Folder*>(mRoot.data());
}

ManagedObject* WorkspaceBrowserController::rootObject() const
{
    return mRoot.data();
}

// Asked before a row is made for an item; here everything gets one.
bool WorkspaceBrowserController::acceptsItem(const WorkspaceItem*) const
{
    return true;
}

void WorkspaceBrowserController::insertItem(WorkspaceItem* item, int row, const QModelIndex& parent)
{
    if (!item || !acceptsItem(item))
        return;
    treeModel()->insertItems(row, { BrowserItemAdapter::create(item) }, parent);
    // insertItems appends when the row lies past the end, so the actual row has to be worked out:
    // asked for row 9 with 3 rows present, the count is now 4 and the item sits at 3.
    const int at = std::min(row, treeModel()->rowCount(parent) - 1);
    populateItem(item, treeModel()->index(at, 0, parent));
}

// Expects the item's row to exist already, or the invalid index for the root. Connects the item,
// adds rows for what it contains and calls itself for each of them. Calling it again for a
// connected item adds no second set of connections.
void WorkspaceBrowserController::populateItem(WorkspaceItem* item, const QModelIndex& index)
{
    // A connection that is no longer valid belonged to an earlier object at the same address.
    QMetaObject::Connection& named = mItemConnections[item];
    // The reference writes the new connection back into the map. It is used up before the
    // recursion below adds further entries to the same map.
    if (!named)
        named = connect(item, &WorkspaceItem::nameChanged, this, [this, item] { emitDataChangedForItem(item); });
    // The plain cast is intended here: an event is a folder too, and its nested events also get
    // rows.
    if (auto* folder = qobject_cast<Folder*>(item)) {
        // One insertion for all children: the view lays its rows out once per folder.
        QList<WorkspaceItem*> children;
        QList<TreeItem*> rows;
        for (WorkspaceItem* child : foldersFirst(folder->items())) {
            // Both lists grow together, so the child at position i belongs to row first + i in the
            // loop below.
            if (child && acceptsItem(child)) {
                children.append(child);
                rows.append(BrowserItemAdapter::create(child));
            }
        }
        const int first = treeModel()->rowCount(index);
        treeModel()->insertItems(first, rows, index);
        for (int row = 0; row < children.size(); ++row)
            populateItem(children.at(row), treeModel()->index(first + row, 0, index));
        // Fetched after the recursion, which adds entries to this map. One stored handle speaks
        // for all three connections, as they are made together and disconnectItem cuts them
        // together.
        QMetaObject::Connection& inserted = mContainerConnections[folder];
        if (!inserted) {
            inserted = connect(folder, &Folder::workspaceItemInserted, this,
                               [this, folder](int row, WorkspaceItem* child) { insertWorkspaceItem(folder, row, child); });
            connect(folder, &Folder::workspaceItemRemoved, this,
                    [this, folder](WorkspaceItem* child) { removeWorkspaceItem(folder, child); });
            connect(folder, &Folder::workspaceItemMoved, this,
                    [this, folder](int from, int to) { moveWorkspaceItem(folder, from, to); });
        }
    } else if (auto* bank = qobject_cast<Bank*>(item)) {
        // The audio table comes before the events. The counter advances even when insertItem
        // declines an item; the next one then asks for a row past the end and is appended, so no
        // gap arises.
        int row = 0;
        if (auto* table = qobject_cast<WorkspaceItem*>(bank->audioTable()))
            insertItem(table, row++, index);
        for (ManagedObject* event : bank->events())
            insertItem(qobject_cast<WorkspaceItem*>(event), row++, index);
        QMetaObject::Connection& inserted = mContainerConnections[bank];
        if (!inserted) {
            inserted = connect(bank, &Bank::workspaceItemInserted, this, [this, bank](int at, ManagedObject* child) {
                insertWorkspaceItem(bank, at, qobject_cast<WorkspaceItem*>(child));
            });
            connect(bank, &Bank::workspaceItemRemoved, this,
                    [this, bank](ManagedObject* child) { removeWorkspaceItem(bank, child); });
            connect(bank, &Bank::workspaceItemMoved, this,
                    [this, bank](int from, int to) { moveWorkspaceItem(bank, from, to); });
        }
    }
}

// Cuts every connection from the item to this controller and forgets the stored handles, so a
// later populateItem connects afresh. It reaches nested items through the container's current
// list, so it has to run while they are still listed.
void WorkspaceBrowserController::disconnectItem(WorkspaceItem* item)
{
    disconnect(item, nullptr, this, nullptr);
    mItemConnections.remove(item);
    mContainerConnections.remove(item);
    if (auto* folder = qobject_cast<Folder*>(item)) {
        for (WorkspaceItem* child : folder->items())
            disconnectItem(child);
    } else if (auto* bank = qobject_cast<Bank*>(item)) {
        for (ManagedObject* event : bank->events()) {
            if (auto* child = qobject_cast<WorkspaceItem*>(event))
                disconnectItem(child);
        }
    }
}

// An invalid result has two meanings, the root or a container without a row. Callers compare the
// container with the root to tell them apart.
QModelIndex WorkspaceBrowserController::containerIndex(const ManagedObject* container) const
{
    return container == mRoot.data() ? QModelIndex() : findIndex(container);
}

int WorkspaceBrowserController::rowInFolder(const QObject* container, const WorkspaceItem* item, int position)
{
    // Rows show a folder's items folders first, also where the folder's own list does not.
    const auto* folder = asFolder(const_cast<QObject*>(container));
    // With the list event 1, folder, event 2, the folder at position 1 gets row 0 and event 1 at
    // position 0 gets row 1. For banks and for events with nested events the position is already
    // the row.
    return folder ? int(foldersFirst(folder->items()).indexOf(const_cast<WorkspaceItem*>(item))) : position;
}

// Containers that have no row are ignored; their items come in when the container itself is
// populated.
void WorkspaceBrowserController::insertWorkspaceItem(ManagedObject* container, int row, WorkspaceItem* item)
{
    const QModelIndex parent = containerIndex(container);
    if (parent.isValid() || container == mRoot.data()) {
        insertItem(item, rowInFolder(container, item, row), parent);
        const TreeItem* parentItem = itemForIndex(parent);
        // The parent takes the expansion its item remembers, or is opened when it has no item. The
        // root is left out because it has no row to expand.
        if (parent.isValid())
            view()->setExpanded(parent, parentItem ? parentItem->isExpanded() : true);
    }
}

namespace {
// The items the folder or bank lists, in its order.
QList<WorkspaceItem*> itemsOf(ManagedObject* container)
{
    if (auto* folder = qobject_cast<Folder*>(container))
        return folder->items();
    // The table goes first, matching the rows populateItem makes for a bank.
    QList<WorkspaceItem*> items;
    if (auto* bank = qobject_cast<Bank*>(container)) {
        if (auto* table = qobject_cast<WorkspaceItem*>(bank->audioTable()))
            items.append(table);
        for (ManagedObject* event : bank->events()) {
            if (auto* item = qobject_cast<WorkspaceItem*>(event))
                items.append(item);
        }
    }
    return items;
}
} // namespace

void WorkspaceBrowserController::removeWorkspaceItem(ManagedObject* container, ManagedObject* item)
{
    const QModelIndex parent = containerIndex(container);
    if (!parent.isValid() && container != mRoot.data())
        return;
    const QModelIndex index = findIndex(item, parent);
    if (!index.isValid())
        return;
    // A reload detaches the objects of the files it reads and links them again without a signal:
    // the row waits for the load's end, when the container tells whether the item is still there.
    ManagedObjectDataSetRegistry* registry = dataSet() ? dataSet()->registry() : nullptr;
    if (registry && registry->isLoading()) {
        // Only the first entry queues the call, since one pass settles the whole list. This works
        // because settling empties the list before it starts.
        if (mLeftWhileLoading.isEmpty())
            QMetaObject::invokeMethod(this, &WorkspaceBrowserController::settleItemsLeftWhileLoading, Qt::QueuedConnection);
        mLeftWhileLoading.append({ ManagedObjectPtr(container), ManagedObjectPtr(item) });
        return;
    }
    removeIndex(index);
    if (auto* workspaceItem = qobject_cast<WorkspaceItem*>(item))
        disconnectItem(workspaceItem);
}

void WorkspaceBrowserController::settleItemsLeftWhileLoading()
{
    ManagedObjectDataSetRegistry* registry = dataSet() ? dataSet()->registry() : nullptr;
    if (registry && registry->isLoading()) {
        // Events are served in the middle of a load: the next turn of the loop looks again.
        QMetaObject::invokeMethod(this, &WorkspaceBrowserController::settleItemsLeftWhileLoading, Qt::QueuedConnection);
        return;
    }
    // The list is taken out and emptied in one step, so a removal noted from here on finds it
    // empty and queues a new pass.
    const QList<QPair<ManagedObjectPtr, ManagedObjectPtr>> left = std::exchange(mLeftWhileLoading, {});
    QList<ManagedObject*> containers;
    // Collects each container once, so its items are compared with its current list in a single
    // round even if many of them left.
    for (const auto& [container, item] : left) {
        if (!containers.contains(container.data()))
            containers.append(container.data());
    }
    for (ManagedObject* container : qAsConst(containers)) {
        // Looked up anew for each container, because rows removed for an earlier one may have
        // shifted this one or taken it away.
        const QModelIndex parent = containerIndex(container);
        if (!parent.isValid() && container != mRoot.data())
            continue;
        const QList<WorkspaceItem*> listed = itemsOf(container);
        // Rows of items gone for good go; those back in place stay as they were, with their
        // expansion and selection.
        for (const auto& [owner, item] : left) {
            if (owner.data() != container || listed.contains(qobject_cast<WorkspaceItem*>(item.data())))
                continue;
            const QModelIndex index = findIndex(item.data(), parent);
            // Only a row directly under the container counts. A hit further down belongs to
            // another container and must stay.
            if (!index.isValid() || index.parent() != parent)
                continue;
            removeIndex(index);
            if (auto* workspaceItem = qobject_cast<WorkspaceItem*>(item.data()))
                disconnectItem(workspaceItem);
        }
        // Items the container lists without a row (read anew as other objects) get one.
        for (WorkspaceItem* child : listed) {
            if (!child || !acceptsItem(child))
                continue;
            // A row that stayed is reported as changed, since the load may have altered what it
            // shows.
            const QModelIndex index = findIndex(child, parent);
            if (!index.isValid() || index.parent() != parent)
                insertItem(child, rowInFolder(container, child, int(listed.indexOf(child))), parent);
            else
                emitDataChangedForItem(child);
        }
    }
}

// In a folder the item is taken from its new position in the list and its present row is looked
// up, as the signal's positions are not rows. With the list event 1, folder, event 2 and event 2
// moved to the front, the signal says 2 to 0, but the rows change from 2 to 1 because the folder
// stays on top.
void WorkspaceBrowserController::moveWorkspaceItem(ManagedObject* container, int from, int to)
{
    const QModelIndex parent = containerIndex(container);
    if (!parent.isValid() && container != mRoot.data())
        return;
    const auto* folder = asFolder(container);
    auto* moved = folder ? folder->items().value(to) : nullptr;
    // Banks and events come here, their positions being rows already, and so does a folder whose
    // list has nothing at the new position.
    if (!moved) {
        treeModel()->moveItem(from, to, parent);
        return;
    }
    const QModelIndex row = findIndex(moved, parent);
    if (row.isValid() && row.parent() == parent)
        treeModel()->moveItem(row.row(), rowInFolder(folder, moved, to), parent);
}

void WorkspaceBrowserController::emitDataChangedForItem(WorkspaceItem* item)
{
    const QModelIndex index = findIndex(item);
    if (index.isValid())
        emit treeModel()->dataChanged(index, index);
}

QList<Folder*> WorkspaceBrowserController::selectedFolders() const
{
    // The leading colons pick the free function template; the inherited member of the same name
    // would hide it.
    return ::selectedObjects<Folder>(this);
}

Folder* WorkspaceBrowserController::folderForIndex(const QModelIndex& index) const
{
    return asFolder(objectForIndex(index));
}

// Unlike folderForIndex this falls back on the root, both for the invalid index and for a row that
// is no folder, so the result is null only without a root.
Folder* WorkspaceBrowserController::folderAtIndex(const QModelIndex& index) const
{
    Folder* folder = folderForIndex(index);
    return folder ? folder : rootFolder();
}

// The emptiness test is needed because all_of is true for an empty list.
bool WorkspaceBrowserController::allFolders(const QList<ManagedObject*>& items)
{
    return !items.isEmpty()
        && std::all_of(items.begin(), items.end(), [](ManagedObject* item) { return asFolder(item); });
}

// An event counts as top level when the folder holding it is not itself an event; an empty list
// gives false.
bool WorkspaceBrowserController::allTopLevelEvents(const QList<ManagedObject*>& items)
{
    return !items.isEmpty() && std::all_of(items.begin(), items.end(), [](ManagedObject* item) {
        auto* event = qobject_cast<Event*>(item);
        return event && !qobject_cast<Event*>(event->folder());
    });
}

// Here an empty list gives true, unlike in the two tests above, unless the container is an event,
// which is refused outright.
bool WorkspaceBrowserController::allInFolder(const QList<ManagedObject*>& items, const ManagedObject* container)
{
    if (qobject_cast<const Event*>(container))
        return false;
    return std::all_of(items.begin(), items.end(), [container](ManagedObject* item) {
        auto* workspaceItem = qobject_cast<WorkspaceItem*>(item);
        return workspaceItem && workspaceItem->folder() == container;
    });
}

QList<WorkspaceItem*> WorkspaceBrowserController::sortedByName(const QList<WorkspaceItem*>& items)
{
    QList<WorkspaceItem*> sorted = foldersFirst(items);
    // Splits the list into folders and the rest. Each part is sorted on its own below, so a folder
    // named Z still comes before an event named A, and stable sorting keeps equal names in their
    // old order.
    const auto firstOther = sorted.begin() + leadingFolderCount(sorted);
    // In the order of the user's language ("Ä" beside "A" in German, after "Z" in Swedish), letter
    // case aside.
    const QCollator collator = nameCollator();
    const auto byFoldedName = [&collator](const WorkspaceItem* a, const WorkspaceItem* b) {
        return collator.compare(a->name(), b->name()) < 0;
    };
    std::stable_sort(sorted.begin(), firstOther, byFoldedName);
    std::stable_sort(firstOther, sorted.end(), byFoldedName);
    return sorted;
}

// Orders items as the tree shows them, by their rows from the top level down: path 0, 2 comes
// before path 1, and a folder at path 0 before its child at 0, 2. An item without a row has an
// empty path and goes first.
QList<WorkspaceItem*> WorkspaceBrowserController::sortByTreePosition(const QList<WorkspaceItem*>& items) const
{
    const auto rowPath = [this](const WorkspaceItem* item) {
        QList<int> path;
        // The walk runs from the item upward, so each row is put in front to get the top level
        // first.
        for (QModelIndex index = findIndex(item); index.isValid(); index = index.parent())
            path.prepend(index.row());
        return path;
    };
    QList<QPair<QList<int>, WorkspaceItem*>> keyed;
    for (WorkspaceItem* item : items)
        keyed.append({ rowPath(item), item });
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<WorkspaceItem*> sorted;
    for (const auto& entry : keyed)
        sorted.append(entry.second);
    return sorted;
}

// Keeps folders ahead of other items whatever row is asked for. The row counts the folder's items
// without the moved one. With two folders and one event as the others, an event sent to row 0
// lands at 2, and a folder sent to row 3 lands at 2 as well.
void WorkspaceBrowserController::moveItemIntoFolder(Folder* folder, WorkspaceItem* item, int row)
{
    QList<WorkspaceItem*> others = folder->items();
    others.removeAll(item);
    const int folders = leadingFolderCount(others);
    row = asFolder(item) ? std::min(row, folders) : std::max(row, folders);
    folder->insertItem(std::min(row, int(others.size())), item);
}

// The size is only an upper bound that moveItemIntoFolder trims: a folder ends up behind the last
// folder, another item at the very end.
void WorkspaceBrowserController::appendItemToFolder(Folder* folder, WorkspaceItem* item)
{
    moveItemIntoFolder(folder, item, folder->items().size());
}

// Decides between a move within the same folder, an event move that may meet a namesake, a folder
// merge and a plain move. Refused means the target is not possible for this item. The caller opens
// the undo macro and must react to Cancelled.
WorkspaceBrowserController::MoveResult WorkspaceBrowserController::moveItem(int row, Folder* target,
                                                                            WorkspaceItem* item)
{
    if (!item || !target || item == target)
        return Refused;
    // Walks up from the target, so that a folder cannot be moved into one of its own descendants.
    for (const WorkspaceItem* above = target->folder(); above; above = above->folder()) {
        if (above == item)
            return Refused;
    }
    // Items stay within their top-level folder (events below events, snapshots below snapshots).
    if (item->rootItem() != target->rootItem())
        return Refused;
    if (item->folder() == target) {
        const int current = target->indexOf(item);
        if (row == current)
            return Cancelled;
        // The row is a gap counted with the item still in place. From position 1 to gap 3 the item
        // ends at 2, because taking it out shifts the rest up by one.
        if (current < row)
            --row;
        moveItemIntoFolder(target, item, std::min(row, int(target->items().size())));
        return Moved;
    }
    // Events are handled before the folder test, as asFolder rejects them and they would otherwise
    // be moved without a check for a namesake.
    if (auto* event = qobject_cast<Event*>(item))
        return moveEventResolvingConflict(target, event, row);
    auto* folder = asFolder(item);
    if (!folder) {
        moveItemIntoFolder(target, item, row);
        return Moved;
    }
    // A folder that meets a namesake is offered for merging instead of being moved; the row plays
    // no part then.
    if (Folder* existing = subFolderNamed(target, folder->name(), folder))
        return confirmFolderMerge(folder, existing);
    moveItemIntoFolder(target, item, row);
    return Moved;
}

WorkspaceBrowserController::MoveResult WorkspaceBrowserController::confirmFolderMerge(Folder* source,
                                                                                      Folder* existing)
{
    switch (confirmMerge(existing->name(), tr("Folder"))) {
    case QMessageBox::Yes: {
        bool emptied = false;
        const MoveResult merged = mergeFolders(source, existing, &emptied);
        // The source goes only when nothing is left in it. Skipped events, subfolders whose merge
        // was declined and items of other kinds keep it alive.
        if (merged == Merged && emptied)
            source->deleteObject();
        return merged;
    }
    case QMessageBox::No:
        return NotMerged;
    default:
        return Cancelled;
    }
}

WorkspaceBrowserController::MoveResult WorkspaceBrowserController::moveEventResolvingConflict(Folder* folder,
                                                                                              Event* event, int row)
{
    // A negative row means the end, which is how mergeFolders calls this.
    if (row < 0)
        row = folder->items().size();
    WorkspaceItem* existing = nullptr;
    const QString proposed = folder->uniqueName(event, &existing);
    // No namesake, or the event itself as the namesake, means no question has to be asked.
    if (!existing || existing == event) {
        moveItemIntoFolder(folder, event, row);
        return Moved;
    }
    switch (askMoveConflict(event->name(), proposed)) {
    case QMessageBox::DestructiveRole: {
        // The position is read before the deletion, since the old event has none afterwards. The
        // moved event takes that place, not the row that was asked for.
        const int at = folder->indexOf(existing);
        existing->deleteObject();
        moveItemIntoFolder(folder, event, at);
        return Replaced;
    }
    case QMessageBox::YesRole:
        // Renamed before the move, so the folder does not hold two events of the same name in
        // between.
        event->setName(proposed);
        moveItemIntoFolder(folder, event, row);
        return MovedWithNewName;
    case QMessageBox::NoRole:
        return Skipped;
    default:
        return Cancelled;
    }
}

// Moves events and folders one by one into the destination, asking at each namesake and descending
// into subfolders that are to be merged. Cancelled at any depth ends all levels at once but takes
// nothing back; undoing what was moved so far is left to the caller's macro. sourceEmptied is
// written only when the loop runs to its end, so the caller has to start it at false.
WorkspaceBrowserController::MoveResult WorkspaceBrowserController::mergeFolders(Folder* source, Folder* destination,
                                                                                bool* sourceEmptied)
{
    for (WorkspaceItem* item : source->items()) {
        if (auto* event = qobject_cast<Event*>(item)) {
            if (moveEventResolvingConflict(destination, event, -1) == Cancelled)
                return Cancelled;
        } else if (auto* folder = asFolder(item)) {
            // The source is excluded because it may lie in the destination and share its child's
            // name; the child would then be merged into the folder it is leaving.
            Folder* existing = subFolderNamed(destination, folder->name(), source);
            if (!existing) {
                appendItemToFolder(destination, folder);
                continue;
            }
            const QMessageBox::StandardButton answer = confirmMerge(existing->name(), tr("Folder"));
            if (answer == QMessageBox::Cancel)
                return Cancelled;
            // After No the subfolder stays where it is, and the source therefore does not count as
            // emptied.
            if (answer == QMessageBox::Yes) {
                bool emptied = false;
                if (mergeFolders(folder, existing, &emptied) == Cancelled)
                    return Cancelled;
                if (emptied)
                    folder->deleteObject();
            }
        }
    }
    if (sourceEmptied)
        *sourceEmptied = source->items().isEmpty();
    return Merged;
}

// Settles an edit that gave a row the name of an existing one. For events it offers the edited one
// a free name; for folders it offers to merge the edited one into the existing one. Other kinds,
// or a folder paired with something else, are left alone.
void WorkspaceBrowserController::mergeOrReplaceWorkspaceItems(const QModelIndex& edited, const QModelIndex& existing)
{
    ManagedObject* editedObject = objectForIndex(edited);
    ManagedObject* existingObject = objectForIndex(existing);
    if (!editedObject || !existingObject || editedObject == existingObject)
        return;
    if (auto* existingEvent = qobject_cast<Event*>(existingObject)) {
        // Only events are collected, so folders of the same name do not influence the proposed
        // one.
        QList<WorkspaceItem*> siblings;
        if (Folder* folder = existingEvent->folder()) {
            for (WorkspaceItem* item : folder->items()) {
                if (qobject_cast<Event*>(item))
                    siblings.append(item);
            }
        }
        const QString proposed = uniqueSiblingName(existingEvent->name(), siblings, QStringLiteral("%1 (%2)"));
        if (confirmRename(existingEvent->name(), proposed) == QMessageBox::Yes) {
            if (TreeItem* item = itemForIndex(edited))
                item->setData(proposed, 0, Qt::DisplayRole);
        }
        return;
    }
    auto* editedFolder = asFolder(editedObject);
    auto* existingFolder = asFolder(existingObject);
    if (!editedFolder || !existingFolder)
        return;
    if (confirmMerge(existingFolder->name(), tr("Folder")) != QMessageBox::Yes)
        return;
    // Opened only after the user has agreed, so declining creates no undo step. Cancelling a later
    // question cancels the macro along with the moves already made.
    UndoMacroScope macro(tr("Merge into Folder %1").arg(existingFolder->name()));
    bool emptied = false;
    if (mergeFolders(editedFolder, existingFolder, &emptied) == Cancelled) {
        macro.cancel();
        return;
    }
    if (emptied)
        editedFolder->deleteObject();
}

void WorkspaceBrowserController::moveIntoNewFolder()
{
    UndoMacroScope macro(tr("Move into New Folder"));
    const QList<WorkspaceItem*> items = ::selectedTopLevelObjects<WorkspaceItem>(this);
    Folder* root = rootFolder();
    if (items.isEmpty() || !root)
        return;
    // The folder is made under the root and then moved beside the first selected item, whose
    // parent may lie deeper.
    ManagedObjectPtr made = root->createSubFolder();
    auto* folder = asFolder(made.data());
    Folder* parent = items.first()->folder();
    if (!folder || !parent)
        return;
    // The first item's position is only a wish: a new folder asked to stand among events is placed
    // behind the last folder.
    moveItemIntoFolder(parent, folder, parent->indexOf(items.first()));
    for (WorkspaceItem* item : items)
        appendItemToFolder(folder, item);
    folder->setName(folder->newFolderName());
    // The new folder is left out of the names to avoid, as its own present name would count
    // against it. This runs once it sits under its final parent, because those are the siblings it
    // has to differ from.
    QList<WorkspaceItem*> otherFolders;
    for (Folder* sibling : parent->subFolders()) {
        if (sibling != folder)
            otherFolders.append(sibling);
    }
    folder->setName(uniqueSiblingName(folder->newFolderName(), otherFolders, QStringLiteral("%1 (%2)")));
    // Sent last, when the row is in its place and carries its final name.
    emit indexCreated(findIndex(folder));
}

void WorkspaceBrowserController::moveIntoExistingFolder()
{
    // The target folder travels in the data of the menu action, put there by addFolderToMoveMenu.
    // Called other than through such an action, the slot finds no target and does nothing.
    auto* action = qobject_cast<QAction*>(sender());
    auto* target = action ? asFolder(action->data().value<QObject*>()) : nullptr;
    if (!target)
        return;
    UndoMacroScope macro(tr("Move to Folder"));
    for (WorkspaceItem* item : ::selectedTopLevelObjects<WorkspaceItem>(this))
        appendItemToFolder(target, item);
}

// Sorts the selected folders, or the root when none is selected. Only direct children are sorted;
// subfolders keep their inner order unless they are selected too.
void WorkspaceBrowserController::sortItems()
{
    UndoMacroScope macro(tr("Sort by Name"));
    QList<Folder*> folders = selectedFolders();
    if (folders.isEmpty() && rootFolder())
        folders.append(rootFolder());
    for (Folder* folder : folders) {
        const QList<WorkspaceItem*> items = folder->items();
        if (items.size() < 2)
            continue;
        const QList<WorkspaceItem*> sorted = sortedByName(items);
        // Fills the rows from the front. The trimming in moveItemIntoFolder never interferes: when
        // a folder is due at row 2, two sorted folders already stand before it, and other items
        // are due only after all folders have been placed.
        for (int row = 0; row < sorted.size(); ++row) {
            if (folder->indexOf(sorted.at(row)) != row)
                moveItemIntoFolder(folder, sorted.at(row), row);
        }
    }
}

void WorkspaceBrowserController::addMoveToMenu(QMenu* menu)
{
    QMenu* moveTo = menu->addMenu(tr("Move to"));
    const QList<ManagedObject*> selected = selectedObjects();
    if (Folder* root = rootFolder()) {
        for (Folder* folder : root->subFolders())
            addFolderToMoveMenu(moveTo, folder, selected);
    }
    // With no folder to offer, the entry is hidden instead of opening an empty menu.
    moveTo->menuAction()->setVisible(!moveTo->isEmpty());
}

void WorkspaceBrowserController::addFolderToMoveMenu(QMenu* menu, Folder* folder, const QList<ManagedObject*>& selected)
{
    // Leaves out a selected folder together with everything below it, so the menu does not offer
    // to move a folder into itself or its own subfolders.
    if (selected.contains(folder))
        return;
    auto* submenu = new TriggerableMenu(folder->name(), menu);
    submenu->menuAction()->setData(QVariant::fromValue(static_cast<QObject*>(folder)));
    connect(submenu->menuAction(), &QAction::triggered, this, &WorkspaceBrowserController::moveIntoExistingFolder);
    for (Folder* child : folder->subFolders())
        addFolderToMoveMenu(submenu, child, selected);
    // Whether the folder needs a submenu is known only after its children have been tried, since
    // selected ones add nothing. An empty submenu was never added to the menu, so it can be
    // deleted and replaced with a plain action that carries the same data.
    if (!submenu->isEmpty()) {
        menu->addMenu(submenu);
        return;
    }
    delete submenu;
    QAction* plain = menu->addAction(folder->name());
    plain->setData(QVariant::fromValue(static_cast<QObject*>(folder)));
    connect(plain, &QAction::triggered, this, &WorkspaceBrowserController::moveIntoExistingFolder);
}

Qt::DropActions WorkspaceBrowserController::supportedDropActions() const
{
    // Copy only: after a drop Qt must never remove the dragged rows itself; the model's own
    // signals move them.
    return Qt::CopyAction;
}

// Without a drag format the pane accepts no types and mimeData gives null, so Qt starts no drag
// either.
QStringList WorkspaceBrowserController::mimeTypes() const
{
    return mDragFormat.isEmpty() ? QStringList() : QStringList(mDragFormat);
}

QMimeData* WorkspaceBrowserController::mimeData(const QModelIndexList& indexes) const
{
    if (mDragFormat.isEmpty())
        return nullptr;
    QList<ManagedObject*> objects;
    for (const QModelIndex& index : indexes) {
        if (ManagedObject* object = objectForIndex(index))
            objects.append(object);
    }
    auto* data = new ManagedObjectDragDropMimeData;
    data->setObjects(mDragFormat, objects);
    return data;
}

// Makes the space below the rows a drop target; such a drop has an invalid parent and goes to the
// root folder.
Qt::ItemFlags WorkspaceBrowserController::rootFlags() const
{
    return Qt::ItemIsDropEnabled;
}

// Answers true on every path, also when nothing could be moved. The items are moved in the
// workspace, and the rows follow through its signals.
bool WorkspaceBrowserController::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                              const QModelIndex& parent)
{
    if (action == Qt::IgnoreAction || column > 0 || !workspace())
        return true;
    auto* drag = ManagedObjectDragDropMimeData::castForTarget(data, workspace(), true);
    if (!drag)
        return true;
    QList<WorkspaceItem*> items;
    for (ManagedObject* object : drag->objects()) {
        if (auto* item = qobject_cast<WorkspaceItem*>(object))
            items.append(item);
    }
    if (items.isEmpty())
        return true;
    UndoMacroScope macro(items.size() > 1 ? tr("Rearrange Workspace Items") : tr("Rearrange Workspace Item"));
    Folder* target = folderAtIndex(parent);
    if (!target)
        return true;
    // Qt sends a negative row for a drop onto a row or into the empty space; the items then go to
    // the end of the target.
    if (row < 0)
        row = target->items().size();
    // Tree order keeps the items in the sequence the user sees, whatever order they were selected
    // in. Two items dropped into another folder at row 2 ask for rows 2 and 3.
    for (WorkspaceItem* item : sortByTreePosition(items)) {
        // Cancelled ends the whole drop: the macro is cancelled and the remaining items are not
        // tried. Refused or skipped items do not stop the others.
        if (moveItem(row, target, item) == Cancelled) {
            macro.cancel();
            break;
        }
        ++row;
    }
    return true;
}
